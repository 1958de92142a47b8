#include "editor/rules/EntryEdits.h"

#include <algorithm>
#include <climits>

namespace editor {

int RoomOf(int width, int held)
{
    return width <= 0 ? 0 : std::max(width, held);
}

int EntryRoom(int width, int length, int replaced, int held)
{
    if (width <= 0)
        return INT_MAX;
    // Judged on the value the box was given, not on what is left of it
    // after a key: a Backspace in a held 16-digit number leaves room for
    // the digit that corrects it.
    const int kept = length - replaced;
    return std::max(0, std::max(RoomOf(width, held), length) - kept);
}

QString CleanInsertion(EntryFilter filter, int width, int length, int replaced, const QString &brought, int held)
{
    QString kept = FilterEntryText(filter, brought);
    const int room = EntryRoom(width, length, replaced, held);
    if (kept.size() > room)
        kept.truncate(room);
    return kept;
}

bool OverRoom(EntryFilter filter, int width, int length, int replaced, const QString &brought, int held)
{
    return FilterEntryText(filter, brought).size() > EntryRoom(width, length, replaced, held);
}

QString RoomToolTip(const QString &designed, int width, int held)
{
    const int room = RoomOf(width, held);
    if (room <= width)
        return designed;
    // The number of characters the tip names, as a whole number.
    const QString w = QString::number(width);
    for (qsizetype at = designed.indexOf(w); at >= 0; at = designed.indexOf(w, at + 1)) {
        const bool before = at > 0 && designed.at(at - 1).isDigit();
        const bool after = at + w.size() < designed.size() && designed.at(at + w.size()).isDigit();
        if (!before && !after)
            return designed.left(at) + QString::number(room) + designed.mid(at + w.size());
    }
    return designed;
}

EntryEdit DiffEntryEdit(const QString &before, const QString &after, int cursor)
{
    EntryEdit e;
    const int most = int(std::min(before.size(), after.size()));
    // What follows the cursor was there before: the edit ends at the cursor.
    if (cursor >= 0 && cursor <= after.size() && after.size() - cursor <= most
        && before.endsWith(QStringView(after).mid(cursor))) {
        e.tail = int(after.size()) - cursor;
    } else {
        while (e.tail < most && before.at(before.size() - 1 - e.tail) == after.at(after.size() - 1 - e.tail))
            ++e.tail;
    }
    const int headMost = most - e.tail;
    while (e.head < headMost && before.at(e.head) == after.at(e.head))
        ++e.head;
    e.brought = after.mid(e.head, after.size() - e.tail - e.head);
    return e;
}

CleanedEdit CleanEntryEdit(EntryFilter filter, int width, const QString &before, const QString &after, int cursor,
                           int held)
{
    CleanedEdit c;
    c.edit = DiffEntryEdit(before, after, cursor);
    const int replaced = int(before.size()) - c.edit.head - c.edit.tail;
    c.kept = CleanInsertion(filter, width, int(before.size()), replaced, c.edit.brought, held);
    c.overRoom = OverRoom(filter, width, int(before.size()), replaced, c.edit.brought, held);
    c.changed = c.kept != c.edit.brought;
    c.text = after.left(c.edit.head) + c.kept + after.right(c.edit.tail);
    c.cursor = c.edit.head + int(c.kept.size());
    if (!c.changed) {
        c.text = after;
        c.cursor = cursor;
    }
    return c;
}

}  // namespace editor
