// Small text routines shared across the program: trimming a folder's
// trailing separator, digits, capitalising the words of a title, shuffling
// a string list, reading one field of a delimited line, shortening a text
// to a pixel width with "...", and setting a grid's column widths from
// percentages and pixel sizes.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace tcr {

class TStringList;
class TTextMeasure;
class TGrid;

// Removes one trailing "/" (the root "/" stays as it is).
void RemoveTrailingBackslash(std::string& s);

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Trims codes 0..32, lower-cases "A".."Z", then upper-cases the first letter
// and every "a".."z" that follows a word separator (any character below "A"
// but the apostrophe, and "[", "\", "]", "^", "_", "`"). At most 255 bytes
// are taken, as the short text it works on holds.
std::string CapitalizeWords(std::string_view s);

// Puts the entries (with their objects) in random order.
void ShuffleStrings(TStringList& list);

// Reads the field of Line that starts at Pos (1-based) and leaves Pos on the
// first character of the next field. Quote is '\0' for none. The field must
// end with Delim inside Line (with a quote: Quote followed by Delim); else
// EConvertError with an empty message. The whole field is returned.
void NextField(std::string_view line, int& pos, char delim, char quote, std::string& field);

// Shortens S to MaxWidth pixels as measured, with "..." at its end (at its
// start when FromLeft); a text that fits stays as it is; at least one
// character of S is kept.
void FitTextToWidth(std::string& s, const TTextMeasure& measure, int maxWidth, bool fromLeft);

// Every column but the last: Widths[i] below 100 is a percentage of the
// client width, otherwise Widths[i] - 100 pixels. The last column takes
// the rest, less one pixel for each grid line.
void SetGridColWidths(TGrid& grid, std::span<const int> widths);
inline void SetGridColWidths(TGrid& grid, std::initializer_list<int> widths)
{
    SetGridColWidths(grid, std::span<const int>(widths.begin(), widths.size()));
}

} // namespace tcr
