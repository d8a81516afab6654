// TMyStringList: the values of a selector (artists, makers, folders, custom
// texts). HeadCount fixed entries stay on top (added with Add before any
// AddSorted); after them the entries stay unique and in order, both
// ignoring the case of "a".."z", as they are added with AddSorted.
#pragma once

#include "platform/core/StringList.h"

#include <string_view>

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
};

} // namespace tcr
