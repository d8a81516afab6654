/*
 * Keeps a copy of a settings text and searches it afresh on each call, with no index. The
 * constructor ends the lines with zero bytes; ReadString then has FindSection give the offset
 * behind the section's header and FindKey search on from there. Both answer with offsets or -1,
 * and their loops do not run on an empty text.
 */
#include "setup/Inifile.h"

#include <cstring>
#include <limits>

namespace tcr::setup {

namespace {
char Upper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

std::int32_t Length(const char* text)
{
    const std::size_t n = std::strlen(text);
    return n > std::size_t(std::numeric_limits<std::int32_t>::max()) ? std::numeric_limits<std::int32_t>::max()
                                                                      : std::int32_t(n);
}
} // namespace

TInifile::TInifile(const char* data, std::size_t size)
{
    // The settings text is a few hundred bytes; anything past what a signed
    // 32-bit size can count is not read.
    const std::size_t limit = std::size_t(std::numeric_limits<std::int32_t>::max()) - 1;
    Size = std::int32_t(size > limit ? limit : size);
    Buffer = new char[std::size_t(Size) + 1];
    // With nothing to copy, data may be null, which memcpy must not get.
    if (Size > 0)
        std::memcpy(Buffer, data, std::size_t(Size));
    Buffer[Size] = '\0';
    for (std::int32_t i = 0; i < Size; ++i) {
        if (Buffer[i] == '\r')
            Buffer[i] = '\0';
    }
}

TInifile::~TInifile()
{
    delete[] Buffer;
}

bool TInifile::MatchesAt(std::int32_t at, const char* text, std::int32_t length) const
{
    // Subtracting keeps the test free of overflow, where at + length could exceed 32 bits.
    if (at < 0 || length > Size - at)
        return false;
    for (std::int32_t k = 0; k < length; ++k) {
        if (Upper(Buffer[at + k]) != Upper(text[k]))
            return false;
    }
    return true;
}

std::int32_t TInifile::FindSection(const char* name) const
{
    const std::int32_t length = Length(name);
    std::int32_t i = 0;
    while (i < Size - 1) {
        if (Buffer[i] == '[' && MatchesAt(i + 1, name, length)) {
            const std::int32_t close = i + 1 + length;
            // For FILES with its bracket at offset 0, the name fills 1 to 5, the closing bracket
            // is at 6 and the answer is 7.
            if (close < Size && Buffer[close] == ']')
                return close + 1;
            i = close; // the name matched but is not closed: go on behind it
            continue;
        }
        ++i;
    }
    return -1;
}

std::int32_t TInifile::FindKey(const char* key, std::int32_t start) const
{
    const std::int32_t length = Length(key);
    for (std::int32_t q = start < 0 ? 0 : start; q < Size - 1; ++q) {
        if (Buffer[q] == '\n' && Buffer[q + 1] == '[')
            return -1; // the next section begins
        // The equals sign must follow the key at once; a 7-letter key found at offset 20 has it at
        // 27 and its value at 28.
        if (MatchesAt(q, key, length) && q + length < Size && Buffer[q + length] == '=')
            return q + length + 1;
    }
    return -1;
}

const char* TInifile::ReadString(const char* section, const char* key, const char* defaultValue) const
{
    const std::int32_t a = FindSection(section);
    if (a == -1)
        return defaultValue;
    const std::int32_t b = FindKey(key, a);
    if (b == -1)
        return defaultValue;
    // The pointer is valid only while this reader lives.
    return Buffer + b;
}

} // namespace tcr::setup
