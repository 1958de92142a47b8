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

// The grid lists a table by the code's numeric value (0 for a code that is
// not all digits), rows of one code in the order they were stored.
// One text for the queries and the index, so that the index serves them.
#define ARCHIVE_CODE_ORDER \
    "(CASE WHEN Codice GLOB '[0-9]*' AND NOT Codice GLOB '*[^0-9]*' THEN CAST(Codice AS INTEGER) ELSE 0 END)"
inline constexpr const char *kCodeOrder = ARCHIVE_CODE_ORDER;

// Indexes that keep every lookup and the grid's pages at the cost of the
// rows they return. A code matches in either of its forms (000111 and 111),
// so the code is indexed as the lookups compare it: without its leading
// zeros. Added to an archive of an earlier version when it is opened for
// writing; the rows themselves are never touched.
struct Index {
    const char *Name;
    const char *Create;
};
inline constexpr Index kIndexes[] = {
    {"tabParam_Codice",
     "CREATE INDEX IF NOT EXISTS tabParam_Codice ON tabParam (ltrim(Codice, '0'), Ident COLLATE NOCASE)"},
    {"tabParam_Ordine", "CREATE INDEX IF NOT EXISTS tabParam_Ordine ON tabParam (" ARCHIVE_CODE_ORDER ")"},
    {"tabEventi_Codice",
     "CREATE INDEX IF NOT EXISTS tabEventi_Codice ON tabEventi (ltrim(Codice, '0'), Ident COLLATE NOCASE)"},
    {"tabEventi_Ident", "CREATE INDEX IF NOT EXISTS tabEventi_Ident ON tabEventi (Ident COLLATE NOCASE)"},
    {"tabEventi_Ordine", "CREATE INDEX IF NOT EXISTS tabEventi_Ordine ON tabEventi (" ARCHIVE_CODE_ORDER ")"},
};
#undef ARCHIVE_CODE_ORDER

} // namespace ArchiveSchema
