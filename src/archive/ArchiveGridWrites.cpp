// The listing after a write of this program's own: a deleted row taken out
// of the counts the listing made, so that the grid keeps every other row's
// place without counting the table again.
#include "archive/ArchiveGrid.h"

#include <algorithm>

void ArchiveGridSource::forget(qint64 id, int place)
{
    if (place < 0)
        return;
    if (counted_ > 0)
        --counted_;
    // The sums of the ranges after the one that held the row.
    if (!ranges_.empty()) {
        auto it = std::upper_bound(ranges_.begin(), ranges_.end(), qlonglong(place));
        for (; it != ranges_.end(); ++it)
            --*it;
    }
    if (ordered_) {
        size_t i = size_t(place) + (hiddenAt_ >= 0 && hiddenAt_ <= place ? 1 : 0);
        if (i >= order_.size() || order_[i].id != id) {
            const auto found = std::find_if(order_.begin(), order_.end(), [&](const Entry &e) { return e.id == id; });
            if (found == order_.end())
                return;
            i = size_t(found - order_.begin());
        }
        order_.erase(order_.begin() + long(i));
        placeHidden();
    }
}
