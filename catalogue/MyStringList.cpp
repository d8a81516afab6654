// TMyStringList: ordered unique entries after the heads.
#include "catalogue/MyStringList.h"

#include "platform/core/Text.h"

namespace tcr {

bool TMyStringList::FindSorted(int& index, std::string_view s) const
{
    // The entries after the heads are ascending and unique, so the first
    // entry that is not smaller is the one the linear walk stops at.
    int lo = HeadCount < 0 ? 0 : HeadCount, hi = Count();
    if (lo > hi)
        lo = hi;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (CompareText(Strings(mid), s) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    index = lo;
    return lo < Count() && CompareText(Strings(lo), s) == 0;
}

void TMyStringList::AddSorted(std::string_view s)
{
    std::string t = Trim(s);
    if (t.empty())
        return;
    int index;
    if (FindSorted(index, t))
        return;
    if (index < Count())
        Insert(index, std::move(t));
    else
        Add(std::move(t));
}

} // namespace tcr
