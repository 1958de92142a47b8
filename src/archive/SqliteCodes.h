#pragma once

// The database engine's result codes that the archive tells apart (primary
// codes, and the one extended code it needs).
namespace archive::sqlite {

constexpr int kSqliteConstraint = 19;           // primary code: any constraint
constexpr int kSqliteConstraintUnique = 2067;    // extended code: a unique index
constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;
constexpr int kSqliteReadOnly = 8;
constexpr int kSqliteIoErr = 10;
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteFull = 13;
constexpr int kSqliteCantOpen = 14;
constexpr int kSqliteNotADb = 26;

}  // namespace archive::sqlite
