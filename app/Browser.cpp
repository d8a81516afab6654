/*
 * Picks, orders and describes the records of the browser's list, keeping no state between calls.
 * FilterRecords runs MatchesSelector over a catalogue list and hands back borrowed pointers, which
 * SortRecords can then reorder. Both SortRecords overloads go through SortByColumn, which compares
 * folded keys for text columns and falls back on CompareRecords for the number columns.
 * CompareRecords, IsTextColumn, ColumnText and HeaderCaption share one column numbering from 0 to
 * 11, so a changed column has to be changed in all of them.
 */
#include "app/Browser.h"

#include "catalogue/TextRoutines.h"
#include "platform/core/Text.h"

#include <algorithm>

namespace tcr {

namespace {
// Built from comparisons, since a - b could overflow for large values; Three(3, 5) gives 0 - 1 =
// -1.
template <class T> int Three(T a, T b)
{
    return (a > b) - (a < b);
}

bool StartsWithText(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}
} // namespace

bool MatchesSelector(int kind, const std::string& value, const TMidiFile& rec)
{
    switch (kind) {
    case skAll:
        return true;
    // "[Unknown]" needs artist and title both empty, "[Title Known]" an empty artist beside a
    // title. When neither applies, the value is still compared as an artist's name.
    case skArtists: {
        const std::string_view artist = rec.Artist.view();
        const std::string_view title = rec.Title.view();
        if (value == "[Unknown]" && artist.empty() && title.empty())
            return true;
        if (value == "[Title Known]" && artist.empty() && !title.empty())
            return true;
        return SameText(artist, value);
    }
    // Makers must match exactly, while artists go through SameText.
    case skMakers: {
        const std::string_view maker = rec.Maker.view();
        return (value == "[Unknown]" && maker.empty()) || maker == value;
    }
    case skDirectories:
        return rec.Path == value;
    // Each name tests its own flag, so a record can appear under several types. "None of above"
    // looks at the low five bits alone: Flags 0x20 still counts as none.
    case skTypes:
        if (value == "SoftKaraoke") return rec.Flags & mfSoftKaraoke;
        if (value == "Karaoke") return rec.Flags & mfKaraoke;
        if (value == "GM") return rec.Flags & mfGM;
        if (value == "GS") return rec.Flags & mfGS;
        if (value == "XG") return rec.Flags & mfXG;
        if (value == "None of above") return (rec.Flags & 0x1F) == 0;
        return false;
    case skCustom:
        return StartsWithText(rec.Comment.view(), value);
    default:
        return false;
    }
}

// The rows point into records that list owns, so they hold only until those records are freed.
std::vector<TMidiFile*> FilterRecords(const RecordList& list, int kind, const std::string& value)
{
    std::vector<TMidiFile*> rows;
    if (kind == skFindResult)
        return rows;
    if (kind == skAll) {
        rows.reserve(list.size());
        for (const auto& rec : list)
            rows.push_back(rec.get());
        return rows;
    }
    for (const auto& rec : list)
        if (MatchesSelector(kind, value, *rec))
            rows.push_back(rec.get());
    return rows;
}

// A column outside 0 to 11 makes all records equal, so a stable sort leaves the list as it was.
int CompareRecords(const TMidiFile& a, const TMidiFile& b, int column)
{
    switch (column) {
    case 0: return CompareText(a.Name, b.Name);
    case 1: return CompareText(a.Path, b.Path);
    case 2: return Three(a.Size, b.Size);
    case 3: return CompareText(a.Artist, b.Artist);
    case 4: return CompareText(a.Title, b.Title);
    case 5: return CompareText(a.Comment, b.Comment);
    case 6: return CompareText(a.Maker, b.Maker);
    case 7: return Three(a.Length, b.Length);
    case 8: return Three(a.Flags & 0x1F, b.Flags & 0x1F);
    case 9: return Three(a.Date, b.Date);
    case 10: return Three(a.Added, b.Added);
    case 11: return Three(a.Played, b.Played);
    default: return 0;
    }
}

namespace {
bool IsTextColumn(int column)
{
    return column == 0 || column == 1 || (column >= 3 && column <= 6);
}

// Meant for the columns IsTextColumn accepts; the default branch stands for column 6.
std::string_view ColumnText(const TMidiFile& r, int column)
{
    switch (column) {
    case 0: return r.Name;
    case 1: return r.Path;
    case 3: return r.Artist.view();
    case 4: return r.Title.view();
    case 5: return r.Comment.view();
    default: return r.Maker.view();
    }
}

// Sorts the list (pointers or owning pointers) by the column. Text columns
// fold each text once and compare the folded bytes, which orders exactly
// as CompareText does.
template <class List> void SortByColumn(List& list, int column)
{
    if (!IsTextColumn(column)) {
        std::stable_sort(list.begin(), list.end(), [column](const auto& a, const auto& b) {
            return CompareRecords(*a, *b, column) < 0;
        });
        return;
    }
    // Each folded text is paired with its old index: names "b", "A" give ("B", 0), ("A", 1), which
    // sort to the indices 1, 0.
    std::vector<std::pair<std::string, std::size_t>> keys(list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
        keys[i] = {UpperCase(ColumnText(*list[i], column)), i};
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    List sorted;
    sorted.reserve(list.size());
    // Every index occurs once, so no element is moved from twice. For an owning list only the
    // pointers move; the records keep their addresses.
    for (auto& k : keys)
        sorted.push_back(std::move(list[k.second]));
    list = std::move(sorted);
}
} // namespace

void SortRecords(RecordRefs& list, int column)
{
    SortByColumn(list, column);
}

void SortRecords(RecordList& list, int column)
{
    SortByColumn(list, column);
}

std::string SelectionText(std::int64_t count, std::int64_t total)
{
    const char* unit = "Bytes";
    // The division drops the fraction: 300000 bytes give 292 KBytes, and exactly 5000000 still
    // gives 4882 KBytes.
    if (total > 5000000) {
        total /= 1048576;
        unit = "MBytes";
    } else if (total > 250000) {
        total /= 1024;
        unit = "KBytes";
    }
    return std::to_string(count) + " Files (" + std::to_string(total) + " " + unit + ") Selected";
}

std::string OneFileText(const TMidiFile& rec)
{
    return rec.Path + "/" + rec.Name + " (" + std::to_string(rec.Size) +
           " Bytes) Selected";
}

std::string SelectorCaption(const std::string& kind, const std::string& value, std::int64_t rows,
                            std::int64_t total)
{
    return " " + kind + ": " + value + " (" + std::to_string(rows) + " of " + std::to_string(total) +
           " Files Visible)";
}

std::string HeaderCaption(int column, const TTextMeasure& measure, int sectionWidth)
{
    // Keeps the index into ColumnNames within its range.
    if (column < 0 || column > 11)
        return {};
    std::string caption(ColumnNames[column]);
    FitTextToWidth(caption, measure, sectionWidth - 4, false);
    return caption;
}

} // namespace tcr
