#pragma once
#include <cstdint>
#include <QString>

// Archive connection bookkeeping and the duplicate-Ident mode.
struct ArchiveState {
    QString DbPath;
    QString DbSql;
    bool IdentDuplicato = false;
    QString IdentDuplicatoValore;
    int32_t CodiceDuplicato = 0;
};
