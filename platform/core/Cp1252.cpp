// Windows-1252 conversion tables and UTF-8 / UTF-16 coding.
#include "platform/core/Cp1252.h"

namespace tcr {

namespace {
// 0x80..0x9F.
constexpr char16_t High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Encodes one code point in one to four bytes: the lead byte carries the length and the top bits,
// each later byte six more. 0x20AC becomes E2 82 AC. The value is not checked here;
// Cp1252ToUnicode supplies nothing above 0x2122.
void AppendUtf8(std::string& out, char32_t u)
{
    if (u < 0x80) {
        out += char(u);
    } else if (u < 0x800) {
        out += char(0xC0 | (u >> 6));
        out += char(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        out += char(0xE0 | (u >> 12));
        out += char(0x80 | ((u >> 6) & 0x3F));
        out += char(0x80 | (u & 0x3F));
    } else {
        out += char(0xF0 | (u >> 18));
        out += char(0x80 | ((u >> 12) & 0x3F));
        out += char(0x80 | ((u >> 6) & 0x3F));
        out += char(0x80 | (u & 0x3F));
    }
}
} // namespace

char32_t Cp1252ToUnicode(unsigned char c)
{
    return (c >= 0x80 && c < 0xA0) ? char32_t(High[c - 0x80]) : char32_t(c);
}

bool UnicodeToCp1252(char32_t u, char& out)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
        out = char(u);
        return true;
    }
    // The table is searched backwards, so the index found gives the byte: 0x20AC sits at index 0
    // and becomes 0x80. The control 0x81 is found at its own index, while U+0080 has no entry and
    // ends as '?'.
    for (int i = 0; i < 32; ++i) {
        if (High[i] == u) {
            out = char(0x80 + i);
            return true;
        }
    }
    out = '?';
    return false;
}

std::string Cp1252ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char c : text)
        AppendUtf8(out, Cp1252ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::string Utf8ToCp1252(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            out += char(b);
            ++i;
            continue;
        }
        int len;
        char32_t u;
        // C0 and C1 could only begin overlong forms and F5 upwards would pass 0x10FFFF, so they
        // join stray continuation bytes in the last branch: one '?' for each byte.
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
            u = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            u = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            u = b & 0x07;
        } else {
            out += '?';
            ++i;
            continue;
        }
        int k = 1;
        // Afterwards k is the number of bytes consumed; k < len means the text ended or a byte
        // that is no continuation came too early.
        for (; k < len && i + std::size_t(k) < s.size(); ++k) {
            const unsigned char cb = static_cast<unsigned char>(s[i + std::size_t(k)]);
            if ((cb & 0xC0) != 0x80)
                break;
            u = (u << 6) | (cb & 0x3F);
        }
        const bool overlong = (len == 3 && u < 0x800) || (len == 4 && u < 0x10000);
        if (k < len || overlong || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) {
            out += '?';
            // The byte that broke the sequence is not skipped but read afresh, so E2 82 41 gives
            // "?A". As k is at least 1, the loop still advances.
            i += std::size_t(k); // skip what was consumed of the bad sequence
            continue;
        }
        char c;
        // The result can be ignored because c is set to '?' on failure.
        UnicodeToCp1252(u, c);
        out += c;
        i += std::size_t(len);
    }
    return out;
}

std::u16string Cp1252ToUtf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (char c : text)
        out += char16_t(Cp1252ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::string Utf16ToCp1252(std::u16string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t u = s[i];
        // Taking both halves together gives one '?' for the pair. A lone surrogate falls through
        // to UnicodeToCp1252 and becomes '?' there.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            ++i; // a character outside the basic plane: never in Windows-1252
            out += '?';
            continue;
        }
        char c;
        UnicodeToCp1252(u, c);
        out += c;
    }
    return out;
}

} // namespace tcr
