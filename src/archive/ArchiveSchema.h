#pragma once
// The layout of the archive file, shared by the build step that delivers an
// empty archive and by the store that checks what it opens.

namespace ArchiveSchema {

inline constexpr const char *kFileName = "DBZorlLocal.mdb";
// The sets of the simulated board are kept apart from those of real boards.
inline constexpr const char *kSimFileName = "DBZorlLocal-simulata.mdb";

// The first 16 bytes of every SQLite database file.
inline constexpr char kHeader[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                     'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};

// Texts as TEXT; the version, the parameter blob and the event memory as
// BLOB so that every byte value comes back as stored.
inline constexpr const char *kCreateTabParam =
    "CREATE TABLE tabParam ("
    " ID INTEGER PRIMARY KEY AUTOINCREMENT,"
    " Codice TEXT,"
    " Ident TEXT UNIQUE COLLATE NOCASE,"   // hexadecimal text: 00ab12cd is 00AB12CD
    " Data TEXT,"
    " Versione BLOB,"
    " Parametri BLOB)";

inline constexpr const char *kCreateTabEventi =
    "CREATE TABLE tabEventi ("
    " ID INTEGER PRIMARY KEY AUTOINCREMENT,"
    " Codice TEXT,"
    " Ident TEXT,"
    " Data TEXT,"
    " Eventi BLOB)";

} // namespace ArchiveSchema
