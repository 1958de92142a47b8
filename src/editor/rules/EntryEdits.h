#pragma once
// What an edit may bring into an entry field. The key filter judges the
// characters the edit brings, never those already in the field, so a value
// the board holds outside the filter (a "+" in a number, a blank in the APN)
// stays until the person deletes it; and the field's width is kept on what is
// brought, after the filter has cleaned it, so that whatever fits is kept. A
// value the board holds longer than the width is shown whole: the room is the
// longer of the width and the value the program put in the box (`held`), so
// an edit may shorten it, correct any character of it (a Backspace, then the
// key), never make it longer than it was.
#include <QString>

#include "editor/rules/FieldRules.h"

namespace editor {

// How many characters an edit may bring into a text `length` long when it
// replaces `replaced` of them, in a box given a text `held` long; width 0 is
// no limit.
int EntryRoom(int width, int length, int replaced, int held = 0);

// The characters an edit brings, through the key filter, then cut to the room.
QString CleanInsertion(EntryFilter filter, int width, int length, int replaced, const QString &brought,
                       int held = 0);
// Whether the room cut something of what the filter let through.
bool OverRoom(EntryFilter filter, int width, int length, int replaced, const QString &brought, int held = 0);

// The characters the box takes: the width, or the value held when longer.
int RoomOf(int width, int held);
// The designed tool tip, naming the room the box has where a held value
// makes it more than the width the tip names.
QString RoomToolTip(const QString &designed, int width, int held);

// One edit of a field: `before` became `after` by replacing the characters
// between `head` and `before.size() - tail` with `brought`.
struct EntryEdit {
    int head = 0;
    int tail = 0;
    QString brought;
};

// The edit that made `after` of `before`; `cursor` is where the edit left the
// cursor, at the end of what it brought (used when the texts alone do not say).
EntryEdit DiffEntryEdit(const QString &before, const QString &after, int cursor);

// `after` with only what the edit brought cleaned and cut, and the cursor
// after it; `changed` is false when the edit brought nothing to clean.
struct CleanedEdit {
    QString text;
    int cursor = 0;
    bool changed = false;
    EntryEdit edit;
    QString kept;  // what stays of edit.brought
    bool overRoom = false;  // the room cut what the filter let through
};
CleanedEdit CleanEntryEdit(EntryFilter filter, int width, const QString &before, const QString &after, int cursor,
                           int held = 0);

}  // namespace editor
