// Shared text routines: folder separators, title capitals, shuffling,
// delimited fields, fitting texts to a width and grid column widths.
#include "catalogue/TextRoutines.h"

#include "catalogue/FieldReader.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Gui.h"
#include "platform/core/StringList.h"
#include "platform/core/Text.h"

#include <chrono>
#include <random>

namespace tcr {

void RemoveTrailingBackslash(std::string& s)
{
    // The size test keeps the root "/". Only one separator goes: "a//" becomes "a/".
    if (s.size() > 1 && s.back() == '/')
        s.pop_back();
}

namespace {
bool IsWordSeparator(char c)
{
    // As a signed char, a byte from 128 up would be negative and pass for a separator below "A".
    // Digits do count as separators, so "2nd" becomes "2Nd", while "don't" keeps its small t.
    const unsigned char u = static_cast<unsigned char>(c);
    return (u < 'A' && c != '\'') || (u >= '[' && u <= '`');
}
} // namespace

std::string CapitalizeWords(std::string_view s)
{
    // The cut comes before the trim, so leading blanks use up part of the 255 bytes.
    if (s.size() > 255)
        s = s.substr(0, 255);
    std::string r = LowerCase(Trim(s));
    if (r.empty())
        return r;
    // The first letter has no separator before it, so the loop below would miss it.
    if (r[0] >= 'a' && r[0] <= 'z')
        r[0] = UpCaseChar(r[0]);
    for (std::size_t i = 0; i + 1 < r.size(); ++i)
        if (IsWordSeparator(r[i]) && r[i + 1] >= 'a' && r[i + 1] <= 'z')
            r[i + 1] = UpCaseChar(r[i + 1]);
    return r;
}

void ShuffleStrings(TStringList& list)
{
    // Ends the update on every way out, the early return and an exception included.
    struct Update {
        TStringList& l;
        explicit Update(TStringList& list) : l(list) { l.BeginUpdate(); }
        ~Update() { l.EndUpdate(); }
    } update(list);
    const int n = list.Count();
    // With an empty list the range 0 to n - 1 below would be invalid.
    if (n < 2)
        return;
    std::mt19937 random(static_cast<std::mt19937::result_type>(
        std::chrono::steady_clock::now().time_since_epoch().count() ^
        std::chrono::system_clock::now().time_since_epoch().count()));
    std::uniform_int_distribution<int> pick(0, n - 1);
    for (int i = 0; i < n; ++i)
        list.Exchange(i, pick(random));
}

void NextField(std::string_view line, int& pos, char delim, char quote, std::string& field)
{
    // Pos counts from 1 and p from 0; a Pos below 1 starts at the first character.
    std::size_t p = pos < 1 ? 0 : std::size_t(pos - 1);
    std::string_view f;
    if (!ReadField(line, p, delim, quote, f))
        throw EConvertError("");
    // Reached only on success: when the field cannot be read, both field and pos keep their old
    // values.
    field.assign(f);
    pos = static_cast<int>(p + 1);
}

void FitTextToWidth(std::string& s, const TTextMeasure& measure, int maxWidth, bool fromLeft)
{
    if (measure.TextWidth(s) <= maxWidth)
        return;
    std::size_t n = s.size();
    // The dots are measured along with the text. The loop stops at one byte, so in a very narrow
    // space the result can still be wider than maxWidth.
    while (n > 1 && measure.TextWidth(s + "...") > maxWidth) {
        if (fromLeft)
            s.erase(0, 1);
        else
            s.pop_back();
        --n;
    }
    if (fromLeft)
        s.insert(0, "...");
    else
        s += "...";
}

void SetGridColWidths(TGrid& grid, std::span<const int> widths)
{
    const int cols = grid.ColCount();
    if (cols < 1)
        return;
    const long long client = grid.ClientWidth();
    long long used = 0;
    for (int i = 0; i < cols - 1 && std::size_t(i) < widths.size(); ++i) {
        // With a client width of 400 and three columns, widths of 25 and 180 give 100 and 80
        // pixels, and the last column gets 400 - 180 - 2 = 218. Entries beyond the last column but
        // one are ignored.
        const long long w = widths[std::size_t(i)] < 100 ? client * widths[std::size_t(i)] / 100
                                                         : static_cast<long long>(widths[std::size_t(i)]) - 100;
        grid.SetColWidth(i, static_cast<int>(w));
        used += w;
    }
    grid.SetColWidth(cols - 1, static_cast<int>(client - used - (cols - 1)));
}

} // namespace tcr
