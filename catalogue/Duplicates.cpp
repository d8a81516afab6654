// The duplicates search, by hash and by pairs.
#include "catalogue/Duplicates.h"

#include <functional>
#include <string_view>
#include <unordered_map>

namespace tcr {

namespace {

bool Eligible(const TMidiFile& r, TDupCriterion c)
{
    return c != TDupCriterion::ArtistAndTitle || (!r.Artist.empty() && !r.Title.empty());
}

// Whether B is a duplicate of A (A the earlier record).
bool Same(const TMidiFile& a, const TMidiFile& b, TDupCriterion c)
{
    switch (c) {
    case TDupCriterion::Filename:
        return a.Name == b.Name;
    case TDupCriterion::FilenameAndSize:
        return a.Size == b.Size && a.Name == b.Name;
    case TDupCriterion::ArtistAndTitle:
        return Eligible(a, c) && a.Artist == b.Artist && a.Title == b.Title;
    }
    return false;
}

std::size_t Hash(const TMidiFile& r, TDupCriterion c)
{
    const std::hash<std::string_view> h;
    switch (c) {
    case TDupCriterion::Filename:
        return h(r.Name);
    case TDupCriterion::FilenameAndSize:
        return h(r.Name) ^ (std::hash<std::int32_t>()(r.Size) * 0x9E3779B97F4A7C15ull);
    case TDupCriterion::ArtistAndTitle:
        return h(r.Artist.view()) * 31 + h(r.Title.view());
    }
    return 0;
}

void ClearMarks(const TMidiFileList& records)
{
    for (const auto& r : records)
        r->Flags = static_cast<std::uint8_t>(r->Flags & ~mfMarked);
}

// Adds J to the results (after I, when J is I's first duplicate).
void AddDuplicate(TDupResult& out, TMidiFile* i, TMidiFile* j, bool& first, TDupProgress* progress)
{
    j->Flags |= mfMarked;
    if (first) {
        out.Found.push_back(i);
        first = false;
    }
    out.Found.push_back(j);
    if (progress)
        progress->Found(static_cast<int>(out.Found.size()));
}

// The outer walk that both searches share: every record but the last that
// no earlier record matched starts a comparison; Later(i, each) hands each
// later duplicate of record i to Each.
template <class Later>
TDupResult Walk(const TMidiFileList& records, TDupProgress* progress, Later later)
{
    TDupResult out;
    const int n = static_cast<int>(records.size());
    const int step = DupProgressStep(n);
    for (int i = 0; i < n - 1; ++i) {
        TMidiFile* ri = records[std::size_t(i)].get();
        if (ri->Flags & mfMarked)
            continue;
        if (progress && !progress->Visit(i)) {
            out.Stopped = true;
            break;
        }
        if (progress && i % step == 0)
            progress->Step();
        bool first = true;
        later(i, [&](TMidiFile* rj) { AddDuplicate(out, ri, rj, first, progress); });
    }
    return out;
}

} // namespace

int DupProgressStep(int records)
{
    return records > 200 ? 100 : 1;
}

TDupResult FindDuplicatesPairwise(const TMidiFileList& records, TDupCriterion criterion, TDupProgress* progress)
{
    ClearMarks(records);
    const std::size_t n = records.size();
    return Walk(records, progress, [&](int i, auto each) {
        const TMidiFile& ri = *records[std::size_t(i)];
        for (std::size_t j = std::size_t(i) + 1; j < n; ++j)
            if (Same(ri, *records[j], criterion))
                each(records[j].get());
    });
}

TDupResult FindDuplicates(const TMidiFileList& records, TDupCriterion criterion, TDupProgress* progress)
{
    ClearMarks(records);
    // Each record's next equal record, in catalogue order (-1: none).
    const int n = static_cast<int>(records.size());
    std::vector<int> next(std::size_t(n), -1);
    {
        auto hash = [&](int i) { return Hash(*records[std::size_t(i)], criterion); };
        auto equal = [&](int a, int b) { return Same(*records[std::size_t(a)], *records[std::size_t(b)], criterion); };
        // The key is a group's earliest record; the value its latest so far.
        std::unordered_map<int, int, decltype(hash), decltype(equal)> last(std::size_t(n), hash, equal);
        for (int i = 0; i < n; ++i) {
            if (!Eligible(*records[std::size_t(i)], criterion))
                continue;
            auto [it, added] = last.try_emplace(i, i);
            if (!added) {
                next[std::size_t(it->second)] = i;
                it->second = i;
            }
        }
    }
    return Walk(records, progress, [&](int i, auto each) {
        for (int j = next[std::size_t(i)]; j >= 0; j = next[std::size_t(j)])
            each(records[std::size_t(j)].get());
    });
}

} // namespace tcr
