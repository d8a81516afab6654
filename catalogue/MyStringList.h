// TMyStringList: the values of a selector (artists, makers, folders, custom
// texts). HeadCount fixed entries stay on top (added with Add before any
// AddSorted); after them the entries stay unique and in order, both
// ignoring the case of "a".."z", as they are added with AddSorted.
// New entries are held in a hash set and merged into place, all at once,
// when the list is next looked at, so rebuilding a selector from a large
// catalogue costs a hash lookup per record and one sort.
#pragma once

#include "platform/core/StringList.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tcr {

class TMyStringList : public TStringList {
public:
    int HeadCount = 0;

    // Adds S, trimmed, in its place, unless it is empty or already present
    // (the entry there keeps its own case).
    void AddSorted(std::string_view s);
    // Looks S up after the heads: True with Index on the equal entry, False
    // with Index where S belongs.
    bool FindSorted(int& index, std::string_view s) const;

protected:
    void SettleNow() const override;

private:
    bool InRegion(std::string_view s, int& index) const;
    bool InPending(std::string_view s, std::uint64_t hash) const;
    void AddPending(std::string_view s, std::uint64_t hash);

    // Entries not merged yet, with an open-addressing table over them
    // (slot value = index + 1, 0 = free) keyed by a case-folded hash.
    mutable std::vector<std::string> pending_;
    mutable std::vector<std::uint64_t> pendingHash_;
    mutable std::vector<std::uint32_t> slots_;
    mutable int pendingHeads_ = 0;
    // The last text added or found, as it was written (the rebuild adds runs
    // of the same folder).
    std::string last_;
    unsigned long long lastChange_ = ~0ull;
    int lastHeads_ = 0;
};

} // namespace tcr
