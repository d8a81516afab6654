// Class-library text helpers: folding, comparison, trimming, integers.
#include "platform/core/Text.h"

#include "platform/core/Exceptions.h"

#include <cstdio>
#include <cstring>

namespace tcr {

// Folding replaces bytes one for one, so the result has as many bytes as the input, and bytes
// above 127 pass through unchanged.
std::string UpperCase(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        c = UpCaseChar(c);
    return r;
}

std::string LowerCase(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        c = LowCaseChar(c);
    return r;
}

int CompareText(std::string_view a, std::string_view b)
{
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    std::size_t i = 0;
    // Equal runs of eight bytes need no folding.
    while (i + 8 <= n && std::memcmp(a.data() + i, b.data() + i, 8) == 0)
        i += 8;
    // Starts at the first block of eight that differs, or at the last few bytes, and folds only
    // where the raw bytes differ.
    for (; i < n; ++i) {
        if (a[i] == b[i])
            continue;
        // Unsigned, so that bytes above 127 sort after ASCII even where char is signed. Folding
        // upwards also sets the order against punctuation: "a" becomes 65 and sorts before "_"
        // (95).
        const unsigned char x = static_cast<unsigned char>(UpCaseChar(a[i]));
        const unsigned char y = static_cast<unsigned char>(UpCaseChar(b[i]));
        if (x != y)
            return int(x) - int(y);
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool SameText(std::string_view a, std::string_view b)
{
    // Folding keeps lengths, so texts of different length are ruled out without looking at their
    // bytes.
    return a.size() == b.size() && CompareText(a, b) == 0;
}

int CompareStr(std::string_view a, std::string_view b)
{
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]);
        const unsigned char y = static_cast<unsigned char>(b[i]);
        if (x != y)
            return int(x) - int(y);
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

namespace {
// Without the cast, bytes above 127 would be negative where char is signed and would be trimmed as
// blanks.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }
} // namespace

std::string Trim(std::string_view s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    // Stopping at b keeps e from passing it: a text of blanks only ends with b equal to e and
    // gives an empty string.
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return std::string(s.substr(b, e - b));
}

std::string TrimLeft(std::string_view s)
{
    std::size_t b = 0;
    while (b < s.size() && IsBlank(s[b]))
        ++b;
    return std::string(s.substr(b));
}

std::string TrimRight(std::string_view s)
{
    std::size_t e = s.size();
    while (e > 0 && IsBlank(s[e - 1]))
        --e;
    return std::string(s.substr(0, e));
}

std::string IntToStr(long long value)
{
    return std::to_string(value);
}

std::string IntToHex(unsigned long long value, int digits)
{
    char buf[32];
    // The digit count is a minimum width: 255 with 4 digits gives "00FF", while a longer value is
    // never cut. The limit of 16 keeps the text within buf.
    std::snprintf(buf, sizeof buf, "%0*llX", digits < 0 ? 0 : (digits > 16 ? 16 : digits), value);
    return buf;
}

// Writes value only on success; on failure the caller's variable keeps what it held.
bool TryStrToInt(std::string_view s, std::int32_t& value)
{
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    bool hex = false;
    bool negative = false;
    // A prefix and a sign exclude each other: "-$10" takes the sign here and then fails at "$" in
    // the decimal loop. A lone "0" is no prefix and is read as decimal.
    if (i < s.size() && s[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    } else if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    // Catches empty and blank texts as well as a sign or prefix with no digits after it.
    if (i >= s.size())
        return false;
    if (hex) {
        // Leading zeros count too, so nine digits fail whatever their value; eight fill v exactly
        // and no shift loses bits.
        if (s.size() - i > 8)
            return false;
        std::uint32_t v = 0;
        for (; i < s.size(); ++i) {
            const char c = s[i];
            unsigned d;
            if (c >= '0' && c <= '9')
                d = unsigned(c - '0');
            else if (c >= 'a' && c <= 'f')
                d = unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                d = unsigned(c - 'A' + 10);
            else
                return false;
            v = (v << 4) | d;
        }
        // The pattern is kept as it is, so "$FFFFFFFF" gives -1.
        value = static_cast<std::int32_t>(v);
        return true;
    }
    std::int64_t v = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
        // Tested after each digit, so v cannot overflow however long the text is. The bound is one
        // above the largest positive result because the sign is applied only later: "-2147483648"
        // must get through.
        if (v > 2147483648LL)
            return false;
    }
    if (negative)
        v = -v;
    if (v > 2147483647LL)
        return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

std::int32_t StrToInt(std::string_view s)
{
    std::int32_t v;
    if (!TryStrToInt(s, v))
        throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
    return v;
}

std::int32_t StrToIntDef(std::string_view s, std::int32_t def)
{
    std::int32_t v;
    // v has no value after a failed conversion, so it is read only when the call returned true.
    return TryStrToInt(s, v) ? v : def;
}

} // namespace tcr
