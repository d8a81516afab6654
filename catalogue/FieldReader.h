// The field scanner under NextField and the database readers: the field of
// Line that starts at the 0-based index Pos, ended by Delim (with a quote
// character: opened by Quote and ended by the first Quote directly followed
// by Delim). On success Pos is just behind the Delim. False when the field
// does not open with Quote or its Delim is missing.
#pragma once

#include <cstring>
#include <string_view>

namespace tcr {

inline bool ReadField(std::string_view line, std::size_t& pos, char delim, char quote, std::string_view& field)
{
    const std::size_t n = line.size();
    if (pos > n)
        return false;
    if (quote == '\0') {
        const void* hit = pos < n ? std::memchr(line.data() + pos, delim, n - pos) : nullptr;
        if (!hit)
            return false;
        const std::size_t d = std::size_t(static_cast<const char*>(hit) - line.data());
        field = line.substr(pos, d - pos);
        pos = d + 1;
        return true;
    }
    if (pos >= n || line[pos] != quote)
        return false;
    const std::size_t start = pos + 1;
    // The first Delim behind a Quote that is not the opening one.
    std::size_t from = start + 1;
    while (from < n) {
        const void* hit = std::memchr(line.data() + from, delim, n - from);
        if (!hit)
            return false;
        const std::size_t d = std::size_t(static_cast<const char*>(hit) - line.data());
        if (line[d - 1] == quote) {
            field = line.substr(start, d - 1 - start);
            pos = d + 1;
            return true;
        }
        from = d + 1;
    }
    return false;
}

} // namespace tcr
