#include "editor/rules/EntryEdits.h"

#include <algorithm>
#include <climits>

namespace editor {

int EntryRoom(int width, int length, int replaced)
{
    if (width <= 0)
        return INT_MAX;
    const int kept = length - replaced;
    return std::max(0, std::max(width, length) - kept);
}

QString CleanInsertion(EntryFilter filter, int width, int length, int replaced, const QString &brought)
{
    QString kept = FilterEntryText(filter, brought);
    const int room = EntryRoom(width, length, replaced);
    if (kept.size() > room)
        kept.truncate(room);
    return kept;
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

CleanedEdit CleanEntryEdit(EntryFilter filter, int width, const QString &before, const QString &after, int cursor)
{
    CleanedEdit c;
    c.edit = DiffEntryEdit(before, after, cursor);
    const int replaced = int(before.size()) - c.edit.head - c.edit.tail;
    c.kept = CleanInsertion(filter, width, int(before.size()), replaced, c.edit.brought);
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
