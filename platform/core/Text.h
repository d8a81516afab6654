// Text helpers of the class library that the catalogue and the GUI share:
// case folding and comparison of 8-bit texts (only "a" to "z" fold, as the
// class library's CompareText does), trimming of control characters and
// blanks, and the integer conversions with the class library's rules.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tcr {

// "a".."z" <-> "A".."Z"; every other byte unchanged.
constexpr char UpCaseChar(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }
constexpr char LowCaseChar(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);

// Compares byte codes after folding "a".."z" to upper case; a prefix sorts
// first. Negative, zero or positive.
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);
// Plain byte comparison (the case-sensitive counterpart).
int CompareStr(std::string_view a, std::string_view b);

// Remove leading and/or trailing characters of code 0 to 32.
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

std::string IntToStr(long long value);
std::string IntToHex(unsigned long long value, int digits);

// The class library's integer conversion: optional leading blanks, then an
// optional sign and decimal digits, or "$" (or "0x") and hexadecimal digits,
// and nothing after them. Decimal values must fit in 32 signed bits; up to
// eight hexadecimal digits are taken as a 32-bit pattern.
bool TryStrToInt(std::string_view s, std::int32_t& value);
// Raises EConvertError "'<s>' is not a valid integer value".
std::int32_t StrToInt(std::string_view s);
std::int32_t StrToIntDef(std::string_view s, std::int32_t def);

} // namespace tcr
