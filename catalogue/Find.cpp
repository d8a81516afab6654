// The text search.
#include "catalogue/Find.h"

#include "platform/core/Text.h"

#include <algorithm>
#include <functional>
#include <string>

namespace tcr {

namespace {

// Lowers just the part added here; what Out already held stays as it was, so the "Any Field" case
// can put the stored name and folder first.
void AppendLower(std::string& out, std::string_view s)
{
    const std::size_t at = out.size();
    out.append(s);
    for (std::size_t i = at; i < out.size(); ++i)
        out[i] = LowCaseChar(out[i]);
}

} // namespace

std::vector<TMidiFile*> FindRecords(const TMidiFileList& records, TFindField field, std::string_view text)
{
    std::vector<TMidiFile*> found;
    if (text.empty())
        return found;
    const std::string s = LowerCase(text);
    // The searcher keeps iterators into S, so S must stay alive and unchanged for the whole loop.
    // Its skip table is built once and serves every record.
    const std::boyer_moore_horspool_searcher searcher(s.begin(), s.end());
    std::string t;
    for (const auto& p : records) {
        const TMidiFile& r = *p;
        // One buffer is used for all records; clearing it drops the last record's text but spares
        // a new string each time.
        t.clear();
        switch (field) {
        case TFindField::AnyField:
            t.append(r.Name);
            t.append(r.Path);
            AppendLower(t, r.Artist);
            AppendLower(t, r.Title);
            AppendLower(t, r.Maker);
            AppendLower(t, r.Comment);
            break;
        case TFindField::Filename: AppendLower(t, r.Name); break;
        case TFindField::Directory: AppendLower(t, r.Path); break;
        case TFindField::Artist: AppendLower(t, r.Artist); break;
        case TFindField::Title: AppendLower(t, r.Title); break;
        case TFindField::Maker: AppendLower(t, r.Maker); break;
        case TFindField::Comment: AppendLower(t, r.Comment); break;
        }
        // A text shorter than S cannot hold it, so the search is not even started.
        if (t.size() >= s.size() && std::search(t.begin(), t.end(), searcher) != t.end())
            found.push_back(p.get());
    }
    return found;
}

} // namespace tcr
