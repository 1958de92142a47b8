#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>
#include <QByteArray>
#include <QString>
#include "archive/ArchiveSchema.h"

class ArchiveDb;   // an open archive connection (archive/ArchiveStore.h)
class ArchiveWalks;   // walks over tables without their order's index (archive/ArchiveWalks.h)

// One row of tabParam or tabEventi as a list or lookup returns it.
struct ArchiveRow {
    qint64 ID = 0;
    QString Codice;
    QString Ident;
    QString Data;
    QByteArray Versione;   // tabParam only
    QByteArray Dati;       // Parametri (tabParam) or Eventi (tabEventi), byte for byte
    bool HasNull = false;  // some column of the row holds no value
};

// Archive connection bookkeeping and the duplicate-Ident mode.
struct ArchiveState {
    // The open connection, or none; a new one replaces (and releases) the old.
    std::shared_ptr<ArchiveDb> DbConn;
    // The rows of the last list or lookup; empty once the operation closed it.
    std::vector<ArchiveRow> DbRs;
    QString DbPath;
    QString DbSql;
    int DbRecordCount = 0;

    // The row last read by the archive window; empty before a read.
    QString DbIdent;
    QString DbCodice;
    QString DbData;
    QByteArray DbVersione;

    // When set, DbPath is rebuilt to this file instead of the one beside the
    // program (tests point the archive at a file of their own).
    QString DbPathOverride;
    // The archive's file name beside the program (the simulated board has a
    // file of its own, so its sets never mix with those of real boards).
    QString DbFileName = QString::fromLatin1(ArchiveSchema::kFileName);

    // True from start-up on, never changed: the archive window unlocks its
    // identity fields by it.
    bool ModificaIdentitaAbilitata = true;

    // Files of an earlier version that could not take the archive's indexes
    // (a full disk, a folder where the journal cannot be written, a name
    // already taken): used without them, never tried again while the
    // program runs. Kept across windows on purpose.
    std::set<QString> IndexesRefused;
    // Told when an earlier archive's indexes start being built (true) and
    // when the build has ended (false): it holds the program a while. The
    // window that waits shows it, else the main window's status.
    std::function<void(bool building)> OnIndexBuild;
    // The walks over files without the grid's order index, kept for the run
    // while each file stays as it was walked. Kept across windows on purpose.
    std::shared_ptr<ArchiveWalks> KeptWalks;

    int16_t ChiamanteArchivio = 0;   // which window opened the archive window (1 parameters, 3/4 events)
    bool ArchivioParametri = false;  // the archive window shows tabParam

    // What the parameter window's inline panel (frameWARN) has pending: the
    // question or notice it shows, the board, set and archive file that one
    // concerns, and the duplicate-Ident mode a failed save leaves for the
    // archive window. One owner, one reset (`Panel = {}`): every command of
    // the parameter window asks archive::PanelRule what it may do with it.
    struct PanelPending {
        int16_t WarnQuestion = 0;   // 0 none, 1 save, 2 not valid, 3 copy, 4 notice, 5 duplicate
        // What a question names: "Sì" stores exactly this set under this
        // code and Ident, into the archive file it was asked on, whatever
        // the editor, the boxes or the archive in use show by then.
        QString Codice;
        QString Ident;
        QByteArray Versione;
        QByteArray Parametri;
        QString DbPath;
        // The words the panel shows it in (the held-file form, the retry
        // after a refused "Sì"): a question asked again keeps them.
        QString Words;
        // Duplicate-Ident mode: the archive window opens to delete the row
        // that holds IdentDuplicatoValore before the set is saved again.
        bool IdentDuplicato = false;
        QString IdentDuplicatoValore;
        int32_t CodiceDuplicato = 0;
    } Panel;
    // The question after a read that a PROGRAM run closed as it started:
    // asked again when the run does not end well (the set as read was not
    // stored), forgotten when it does.
    PanelPending QuestionBeforeRun;
};
