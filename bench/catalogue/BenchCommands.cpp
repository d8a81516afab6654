// Speed of the catalogue commands on a generated catalogue of 100,000
// records (unique-looking file names, about 5% copies of earlier songs in
// other folders, 20,000 artists): find on each field, the duplicates
// search on each criterion, the cross-match of a 100,000-line list, and
// the export as a table and as a delimited list. Each has its yardstick in
// the same run:
//   find        a plain walk over the same records, touching every field
//   duplicates  the pairwise search on 10,000 records (and the hashed one
//               on the same 10,000)
//   cross-match the per-line scan of a 10,000-line list against 10,000
//               records (and the indexed one on the same)
//   export      writing the same bytes to the same folder in one piece
//   bench_commands [--benchmark_filter=...] ; BENCH_DIR picks the folder of
//   the exported file (default: the temporary folder).
#include "bench/catalogue/Words.h"
#include "catalogue/Duplicates.h"
#include "catalogue/Export.h"
#include "catalogue/Find.h"
#include "catalogue/ListMatch.h"
#include "platform/core/DateTime.h"
#include "platform/core/Paths.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

using namespace tcr;
using tcr::bench::Word;

namespace {

constexpr int Records = 100000;
constexpr int Small = 10000;

TMidiFileList Generate(int count)
{
    std::mt19937 r(2007);
    std::vector<std::string> artists, folders;
    for (int i = 0; i < 20000; ++i)
        artists.push_back(Word(r, 2) + " " + Word(r, 1 + int(r() % 2)));
    for (int i = 0; i < 4000; ++i)
        folders.push_back("/music/" + Word(r, 2) + "/" + Word(r, 1 + int(r() % 2)));
    TMidiFileList list;
    list.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        auto m = std::make_unique<TMidiFile>();
        m->Init();
        m->Path = folders[std::size_t(i / 25) % folders.size()];
        if (i > 100 && r() % 20 == 0) {
            // A copy of an earlier song, in another folder.
            const TMidiFile& earlier = *list[r() % list.size()];
            m->Name = earlier.Name;
            m->Size = earlier.Size;
            m->Artist = earlier.Artist;
            m->Title = earlier.Title;
        } else {
            m->Name = Word(r, 2 + int(r() % 2)) + std::to_string(i % 977) + ".mid";
            m->Size = int(5000 + r() % 90000);
            m->Artist = r() % 5 ? artists[r() % artists.size()] : std::string();
            m->Title = Word(r, 2) + " " + Word(r, 1);
        }
        m->Maker = r() % 3 ? Word(r, 2) : std::string();
        m->Comment = r() % 4 ? std::string() : Word(r, 2) + " " + Word(r, 3);
        m->Date = int(0x2A000000 + (r() % 0x05000000 & 0xFFFF0000));
        m->Added = 0x5A210000;
        m->Length = int(r() % 400);
        m->Flags = std::uint8_t(r() % 32);
        list.push_back(std::move(m));
    }
    return list;
}

const TMidiFileList& Data(int count)
{
    static TMidiFileList big = Generate(Records);
    static TMidiFileList small = Generate(Small);
    return count == Records ? big : small;
}

// A list of one line per record, in another order, with a tenth of the
// lines naming songs the catalogue does not have.
std::vector<std::string> ListOf(const TMidiFileList& records)
{
    std::mt19937 r(42);
    std::vector<std::string> lines;
    lines.reserve(records.size());
    for (const auto& m : records)
        lines.push_back((r() % 10 ? "C:\\MIDI\\" + m->Name : "missing" + std::to_string(r()) + ".mid") + "\t" +
                        m->Artist.str() + "\t" + m->Title.str());
    std::shuffle(lines.begin(), lines.end(), r);
    return lines;
}

std::string Folder()
{
    const char* d = std::getenv("BENCH_DIR");
    return IncludeTrailingPathDelimiter(d && *d ? d : std::filesystem::temp_directory_path().string());
}

void BM_Find(benchmark::State& state)
{
    const TMidiFileList& db = Data(Records);
    const auto field = static_cast<TFindField>(state.range(0));
    std::size_t found = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(found = FindRecords(db, field, "kalo").size());
    state.counters["found"] = double(found);
}

// The yardstick: every field of every record read once.
void BM_FindYardstickWalk(benchmark::State& state)
{
    const TMidiFileList& db = Data(Records);
    for (auto _ : state) {
        std::size_t sum = 0;
        for (const auto& m : db)
            sum += m->Name.size() + m->Path.size() + m->Artist.size() + m->Title.size() + m->Maker.size() +
                   m->Comment.size() + std::size_t(m->Name.empty() ? 0 : m->Name[0]);
        benchmark::DoNotOptimize(sum);
    }
}

template <TDupResult (*Search)(const TMidiFileList&, TDupCriterion, TDupProgress*)>
void BM_Duplicates(benchmark::State& state)
{
    const TMidiFileList& db = Data(int(state.range(1)));
    const auto criterion = static_cast<TDupCriterion>(state.range(0));
    std::size_t found = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(found = Search(db, criterion, nullptr).Found.size());
    state.counters["found"] = double(found);
}

template <TMatchResult (*Match)(const TMidiFileList&, const std::vector<std::string>&, const TListLayout&, bool,
                                TMatchProgress*)>
void BM_CrossMatch(benchmark::State& state)
{
    const TMidiFileList& db = Data(int(state.range(0)));
    const std::vector<std::string> lines = ListOf(db);
    int matched = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(matched = Match(db, lines, TListLayout{}, false, nullptr).Matched);
    state.counters["matched"] = matched;
}

void BM_Export(benchmark::State& state)
{
    const TMidiFileList& db = Data(Records);
    std::vector<const TMidiFile*> refs;
    for (const auto& m : db)
        refs.push_back(m.get());
    TExportOptions opt;
    opt.Readable = state.range(0) != 0;
    opt.Filesize = opt.Type = opt.Scandate = true;
    const std::string file = Folder() + "tcr95-bench-export-" + std::to_string(::getpid()) + ".txt";
    for (auto _ : state) {
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        TFdSink sink(fd);
        if (fd < 0 || !ExportRecords(sink, refs, opt, "21/12/2024") || !sink.Flush() || ::close(fd) != 0)
            state.SkipWithError("export failed");
    }
    state.counters["file_MB"] = double(FileSizeOf(file)) / 1e6;
    state.SetBytesProcessed(FileSizeOf(file) * state.iterations());
    ::unlink(file.c_str());
}

// The yardstick: the bytes of the table export written in one piece.
void BM_ExportYardstickWrite(benchmark::State& state)
{
    const TMidiFileList& db = Data(Records);
    std::vector<const TMidiFile*> refs;
    for (const auto& m : db)
        refs.push_back(m.get());
    TExportOptions opt;
    opt.Filesize = opt.Type = opt.Scandate = true;
    TStringSink text;
    ExportRecords(text, refs, opt, "21/12/2024");
    const std::string file = Folder() + "tcr95-bench-write-" + std::to_string(::getpid()) + ".txt";
    for (auto _ : state) {
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || !WriteAll(fd, text.Text) || ::close(fd) != 0)
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(std::int64_t(text.Text.size()) * state.iterations());
    ::unlink(file.c_str());
}

} // namespace

BENCHMARK(BM_Find)->ArgName("field")->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FindYardstickWalk)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_Duplicates, FindDuplicates)
    ->ArgNames({"criterion", "records"})
    ->ArgsProduct({{0, 1, 2}, {Small, Records}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_TEMPLATE(BM_Duplicates, FindDuplicatesPairwise)
    ->ArgNames({"criterion", "records"})
    ->ArgsProduct({{0, 1, 2}, {Small}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_TEMPLATE(BM_CrossMatch, CrossMatch)
    ->ArgName("records_and_lines")
    ->Arg(Small)
    ->Arg(Records)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_TEMPLATE(BM_CrossMatch, CrossMatchPerLine)
    ->ArgName("records_and_lines")
    ->Arg(Small)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(BM_Export)->ArgName("table")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportYardstickWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
