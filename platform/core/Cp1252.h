// Windows-1252 <-> Unicode with our own table. Catalogue texts stay
// Windows-1252 bytes; the GUI converts at its edge. Bytes 0x80..0x9F map to
// their Windows characters; the five bytes Windows leaves undefined (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) map to the control characters of the same code,
// so every byte string survives a round trip. Characters Windows-1252
// cannot hold, and malformed UTF-8, become "?".
#pragma once

#include <string>
#include <string_view>

namespace tcr {

char32_t Cp1252ToUnicode(unsigned char c);
// False (and '?') when the character has no Windows-1252 byte.
bool UnicodeToCp1252(char32_t u, char& out);

std::string Cp1252ToUtf8(std::string_view text);
std::string Utf8ToCp1252(std::string_view text);
std::u16string Cp1252ToUtf16(std::string_view text);
std::string Utf16ToCp1252(std::u16string_view text);

} // namespace tcr
