// TMyStringList: ordered unique entries after the heads.
#include "catalogue/MyStringList.h"

#include "platform/core/Text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tcr {

namespace {

// Bytes are compared as unsigned, since a signed char would make those from 128 up negative and
// trim them as if they were blanks.
std::string_view TrimView(std::string_view s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= 32)
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32)
        --e;
    return s.substr(b, e - b);
}

// "a".."z" of eight bytes at once to upper case.
std::uint64_t FoldWord(std::uint64_t x)
{
    constexpr std::uint64_t ones = 0x0101010101010101ull, high = 0x8080808080808080ull;
    const std::uint64_t low7 = x & ~high;
    // With the top bits masked off no sum carries into the next byte: the most is 127 + 31 = 158.
    // For 'k', 107 + 31 = 138 sets the high bit and 107 + 5 = 112 does not, so it is lower case;
    // that bit moved down two places is 0x20, which turns 'k' into 'K'. Bytes from 128 up stay as
    // they are.
    const std::uint64_t geA = low7 + (0x80 - 'a') * ones; // high bit: byte >= 'a'
    const std::uint64_t gtZ = low7 + (0x80 - 'z' - 1) * ones; // high bit: byte > 'z'
    const std::uint64_t lower = geA & ~gtZ & ~x & high;
    return x ^ (lower >> 2);
}

// Texts that differ only in the case of a-z must hash alike, or InPending would miss a duplicate.
// The last 0 to 7 bytes are padded with zeros; the length in the seed sets such padding apart from
// real zero bytes.
std::uint64_t FoldHash(std::string_view s)
{
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ s.size();
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, s.data() + i, 8);
        h = (h ^ FoldWord(w)) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    std::uint64_t w = 0;
    if (i < s.size())
        std::memcpy(&w, s.data() + i, s.size() - i);
    h = (h ^ FoldWord(w)) * 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 29);
}

} // namespace

bool TMyStringList::InPending(std::string_view s, std::uint64_t hash) const
{
    if (slots_.empty())
        return false;
    const std::size_t mask = slots_.size() - 1;
    // The table size is a power of two, so the mask wraps the probe. AddPending leaves at least
    // half the slots free, so the search for an absent text ends.
    for (std::size_t i = std::size_t(hash) & mask;; i = (i + 1) & mask) {
        const std::uint32_t slot = slots_[i];
        if (slot == 0)
            return false;
        if (pendingHash_[slot - 1] == hash && SameText(pending_[slot - 1], s))
            return true;
    }
}

void TMyStringList::AddPending(std::string_view s, std::uint64_t hash)
{
    // 32 entries fit 64 slots; the 33rd gives 66 > 64 and doubles the table. The stored hashes
    // then place the old entries again.
    if ((pending_.size() + 1) * 2 > slots_.size()) {
        // Grow the table to keep it at most half full.
        slots_.assign(slots_.empty() ? 64 : slots_.size() * 2, 0);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t k = 0; k < pending_.size(); ++k) {
            std::size_t i = std::size_t(pendingHash_[k]) & mask;
            while (slots_[i] != 0)
                i = (i + 1) & mask;
            slots_[i] = std::uint32_t(k + 1);
        }
    }
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = std::size_t(hash) & mask;
    while (slots_[i] != 0)
        i = (i + 1) & mask;
    pending_.emplace_back(s);
    pendingHash_.push_back(hash);
    slots_[i] = std::uint32_t(pending_.size());
}

bool TMyStringList::InRegion(std::string_view s, int& index) const
{
    // The entries after the heads are ascending and unique, so the first
    // entry that is not smaller is where a walk from the heads would stop.
    const auto& items = RawItems();
    const int count = static_cast<int>(items.size());
    int lo = std::clamp(HeadCount, 0, count), hi = count;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (CompareText(items[std::size_t(mid)].text, s) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    index = lo;
    return lo < count && CompareText(items[std::size_t(lo)].text, s) == 0;
}

bool TMyStringList::FindSorted(int& index, std::string_view s) const
{
    // Pending entries must be merged first: InRegion does not see them, and Index would not fit
    // the merged list.
    Settle();
    return InRegion(s, index);
}

void TMyStringList::AddSorted(std::string_view s)
{
    const std::string_view t = TrimView(s);
    if (t.empty())
        return;
    // The shortcut holds only while neither the list nor HeadCount has changed since; the
    // comparison is exact, so another spelling takes the full check.
    if (t == last_ && lastChange_ == ChangeCount() && lastHeads_ == HeadCount)
        return;
    // Pending entries belong after the heads that were fixed when they were added, so they are
    // merged under that count before a new one applies.
    if (!pending_.empty() && pendingHeads_ != HeadCount)
        Settle();
    const std::uint64_t hash = FoldHash(t);
    int index;
    if (!InPending(t, hash) && !InRegion(t, index)) {
        AddPending(t, hash);
        pendingHeads_ = HeadCount;
        MarkUnsettled();
        Changed();
    }
    last_.assign(t);
    lastChange_ = ChangeCount();
    lastHeads_ = HeadCount;
}

void TMyStringList::SettleNow() const
{
    if (pending_.empty())
        return;
    // The table is emptied together with the texts, as its slots index into them. The pending
    // texts are unique, so the sort meets no ties.
    std::vector<std::string> fresh = std::move(pending_);
    pending_.clear();
    pendingHash_.clear();
    slots_.clear();
    std::sort(fresh.begin(), fresh.end(),
              [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });

    // Merge them with the ordered region after the heads.
    auto& items = const_cast<TMyStringList*>(this)->RawItems();
    const std::size_t from = std::size_t(std::clamp(pendingHeads_, 0, static_cast<int>(items.size())));
    std::vector<Item> merged;
    merged.reserve(items.size() + fresh.size());
    std::move(items.begin(), items.begin() + std::ptrdiff_t(from), std::back_inserter(merged));
    std::size_t k = 0;
    for (std::size_t i = from; i < items.size(); ++i) {
        // AddSorted checked both places, so a fresh text never equals one already in the region.
        // Existing items are moved whole and keep their objects; new ones get none.
        while (k < fresh.size() && CompareText(fresh[k], items[i].text) < 0)
            merged.push_back(Item{std::move(fresh[k++]), nullptr});
        merged.push_back(std::move(items[i]));
    }
    while (k < fresh.size())
        merged.push_back(Item{std::move(fresh[k++]), nullptr});
    items = std::move(merged);
}

} // namespace tcr
