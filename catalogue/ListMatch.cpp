// Catalogue lists: reading, splitting, preview and cross-match.
#include "catalogue/ListMatch.h"

#include "platform/core/Text.h"

#include <unordered_map>

namespace tcr {

namespace {

bool IsBlankOrControl(char c)
{
    // Without the cast, bytes from 128 up would be negative where char is signed, and accented
    // letters at the ends of a field would be trimmed as blanks.
    return static_cast<unsigned char>(c) <= 32;
}

std::string_view TrimView(std::string_view s)
{
    while (!s.empty() && IsBlankOrControl(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlankOrControl(s.back()))
        s.remove_suffix(1);
    return s;
}

// Names compared as SameText does: only A-Z fold.
struct FoldHash {
    // Must fold exactly as FoldEqual compares: names that are equal there need equal hashes here,
    // or the map would miss them.
    std::size_t operator()(std::string_view s) const
    {
        std::size_t h = 1469598103934665603ull;
        for (char c : s)
            h = (h ^ static_cast<unsigned char>(LowCaseChar(c))) * 1099511628211ull;
        return h;
    }
};
struct FoldEqual {
    bool operator()(std::string_view a, std::string_view b) const { return SameText(a, b); }
};

// The work of one matching record: mark, count, and in import mode take
// the line's artist and title. False when a needed field is missing.
bool Apply(TMidiFile& r, const std::vector<std::string>& fields, const TListLayout& layout, bool findMode,
           TMatchResult& out)
{
    r.Flags |= mfUserTitle;
    ++out.Matched;
    out.Found.push_back(&r);
    // Find mode needs no artist or title column, so a layout without them does not fail here.
    if (findMode)
        return true;
    // Gives null for a column that is not set (negative) or lies beyond the line's fields, such as
    // column 3 of a line with fields 0 to 2.
    auto field = [&](int col) -> const std::string* {
        return col >= 0 && std::size_t(col) < fields.size() ? &fields[std::size_t(col)] : nullptr;
    };
    const std::string* artist = field(layout.ArtistCol);
    if (!artist)
        return false;
    r.Artist = *artist;
    const std::string* title = field(layout.TitleCol);
    if (!title)
        return false;
    r.Title = *title;
    return true;
}

// The run over the lines that both searches share; Matches(name, each)
// hands every record whose name equals Name to Each, in catalogue order.
template <class Matches>
TMatchResult Run(const std::vector<std::string>& lines, const TListLayout& layout, bool findMode,
                 TMatchProgress* progress, Matches matches)
{
    TMatchResult out;
    std::vector<std::string> fields;
    // FirstRow counts from 1: row 3 starts at index 2, and 0 or less starts at the first line.
    const int first = layout.FirstRow < 1 ? 0 : layout.FirstRow - 1;
    for (std::size_t i = std::size_t(first); i < lines.size(); ++i) {
        // Asked before the line is touched, so a stop leaves the results of the earlier lines
        // complete.
        if (progress && !progress->Line(int(i), out.Matched)) {
            out.Stopped = true;
            break;
        }
        SplitListLine(fields, lines[i], layout.Qualifier, layout.Delimiter);
        if (layout.FileCol < 0 || std::size_t(layout.FileCol) >= fields.size()) {
            out.Failed = true;
            break;
        }
        // A view into Fields, valid until the next line is split.
        const std::string_view name = ListFileName(fields[std::size_t(layout.FileCol)]);
        bool ok = true;
        // The result goes to both sides: returned, it makes Matches stop at the first failing
        // record; kept in Ok, it ends the run over the lines.
        matches(name, [&](TMidiFile& r) { return ok = Apply(r, fields, layout, findMode, out); });
        if (!ok) {
            out.Failed = true;
            break;
        }
    }
    return out;
}

} // namespace

// Blank lines are dropped, so FirstRow counts only the lines kept here. Those are stored
// untrimmed, because a leading tab may be a delimiter behind an empty first field.
std::vector<std::string> ReadListLines(std::string_view data)
{
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < data.size()) {
        std::size_t end = data.find_first_of("\r\n", pos);
        // The last line may lack a line end. Pos then moves past the end of the data and the loop
        // is over.
        if (end == std::string_view::npos)
            end = data.size();
        const std::string_view line = data.substr(pos, end - pos);
        if (!TrimView(line).empty())
            lines.emplace_back(line);
        // CR LF ends one line; a lone CR or LF ends one too.
        pos = end + (data.substr(end, 2) == "\r\n" ? 2 : 1);
    }
    return lines;
}

// Splits at qualifier, delimiter, qualifier taken as one separator. With " and a comma, the line
// "a,b","c" loses its first quote, is cut at "," into a,b and c", and the last quote is then
// removed. The comma inside the first field survives because no quotes surround it.
void SplitListLine(std::vector<std::string>& fields, std::string_view line, std::string_view qualifier,
                   char delimiter)
{
    fields.clear();
    const std::string_view q = qualifier.substr(0, 1);
    std::string sep(q);
    sep += delimiter;
    sep += q;
    std::string_view rest = line;
    if (!q.empty() && !rest.empty() && rest.front() == q.front())
        rest.remove_prefix(1);
    for (std::size_t at; (at = rest.find(sep)) != std::string_view::npos;) {
        fields.emplace_back(TrimView(rest.substr(0, at)));
        rest.remove_prefix(at + sep.size());
    }
    if (!q.empty() && !rest.empty())
        rest.remove_suffix(1);
    // What is left is always a field, so N separators give N + 1 fields and an empty line gives
    // one empty field.
    fields.emplace_back(TrimView(rest));
}

// Cuts a folder or drive off in either style: "C:\MIDI\song.mid" gives "song.mid". A field that
// ends in a separator gives an empty name.
std::string_view ListFileName(std::string_view field)
{
    const std::size_t at = field.find_last_of("\\:/");
    return at == std::string_view::npos ? field : field.substr(at + 1);
}

TListPreview PreviewList(const std::vector<std::string>& lines, const TListLayout& layout, int maxRows)
{
    TListPreview p;
    const std::size_t first = layout.FirstRow < 1 ? 0 : std::size_t(layout.FirstRow - 1);
    std::vector<std::string> fields;
    bool complete = true;
    for (std::size_t i = first; i < lines.size() && p.Rows.size() < std::size_t(maxRows); ++i) {
        SplitListLine(fields, lines[i], layout.Qualifier, layout.Delimiter);
        std::array<std::string, 3> row;
        const int cols[3] = {layout.FileCol, layout.ArtistCol, layout.TitleCol};
        for (int c = 0; c < 3; ++c) {
            if (cols[c] >= 0 && std::size_t(cols[c]) < fields.size()) {
                row[std::size_t(c)] = fields[std::size_t(cols[c])];
            } else {
                // One missing column anywhere in the rows shown makes the preview incomplete, but
                // the row is still listed with the placeholder.
                row[std::size_t(c)] = NoDataText;
                complete = false;
            }
        }
        p.Rows.push_back(std::move(row));
    }
    // A preview without rows does not count as complete.
    p.Complete = complete && !p.Rows.empty();
    return p;
}

TMatchResult CrossMatch(const TMidiFileList& records, const std::vector<std::string>& lines,
                        const TListLayout& layout, bool findMode, TMatchProgress* progress)
{
    // Each name's first record, and each record's next of the same name.
    std::unordered_map<std::string_view, int, FoldHash, FoldEqual> firstOf(records.size());
    // Chains records of equal name by index. Names "A", "b", "a" give firstOf 0 for "A", next[0] =
    // 2 and last[0] = 2; last is kept only at the chain's first record and shows where to append.
    // The map's keys are views of the records' names, so no name may change during the run; Apply
    // leaves them alone.
    std::vector<int> next(records.size(), -1), last(records.size(), -1);
    for (int i = 0; i < int(records.size()); ++i) {
        auto [it, added] = firstOf.try_emplace(std::string_view(records[std::size_t(i)]->Name), i);
        const int head = it->second;
        if (!added)
            next[std::size_t(last[std::size_t(head)])] = i;
        last[std::size_t(head)] = i;
    }
    return Run(lines, layout, findMode, progress, [&](std::string_view name, auto each) {
        const auto it = firstOf.find(name);
        if (it == firstOf.end())
            return;
        // Chains run from lower to higher index, which keeps catalogue order, and end at -1.
        for (int i = it->second; i >= 0; i = next[std::size_t(i)])
            if (!each(*records[std::size_t(i)]))
                return;
    });
}

// Does the same work without an index: every line is compared with the records one by one, in the
// same order and with the same early stop as CrossMatch.
TMatchResult CrossMatchPerLine(const TMidiFileList& records, const std::vector<std::string>& lines,
                               const TListLayout& layout, bool findMode, TMatchProgress* progress)
{
    return Run(lines, layout, findMode, progress, [&](std::string_view name, auto each) {
        for (const auto& r : records)
            if (SameText(r->Name, name) && !each(*r))
                return;
    });
}

} // namespace tcr
