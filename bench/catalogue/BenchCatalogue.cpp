// Catalogue speed: LoadDatabase and SaveDatabase of a generated database of
// 100,000 records with realistic field lengths (records/s, MB/s, peak
// memory), and building the selector lists (artists with 2 heads, makers
// with 1, folders, custom texts) from those records with 20,000 distinct
// artists, record by record with AddSorted as the selector rebuild does.
//   bench_catalogue [--benchmark_filter=...] ; BENCH_DIR picks the folder of
//   the database file (default: the temporary folder).
#include "bench/catalogue/Words.h"
#include "catalogue/Database.h"
#include "catalogue/MyStringList.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "platform/core/Text.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <sys/resource.h>
#include <unistd.h>

using namespace tcr;
using tcr::bench::Word;

namespace {

constexpr int Records = 100000;
// Must not exceed Records: the first Artists records take one artist each, which is how every
// artist gets used.
constexpr int Artists = 20000;

TMidiFileList Generate()
{
    // The fixed seed makes the data repeat from run to run, so that timings can be compared.
    std::mt19937 r(1995);
    std::vector<std::string> artists, makers, folders;
    std::set<std::string> distinct;
    while (artists.size() < std::size_t(Artists)) {
        std::string a = Word(r, 2) + " " + Word(r, 1 + int(r() % 2));
        // Names are compared in upper case, so two artists never differ by case alone; a repeated
        // name is dropped and drawn again until 20,000 are found.
        if (distinct.insert(UpperCase(a)).second)
            artists.push_back(a);
    }
    // 30 makers, of which every third (i = 0, 3, 6 and so on) has the suffix.
    for (int i = 0; i < 30; ++i)
        makers.push_back(Word(r, 2) + (i % 3 ? "" : " Music"));
    for (int i = 0; i < 4000; ++i)
        folders.push_back("/music/" + Word(r, 2) + "/" + Word(r, 1 + int(r() % 2)));
    std::vector<std::string> comments;
    for (int i = 0; i < 500; ++i)
        comments.push_back(Word(r, 2) + " " + Word(r, 2) + " " + Word(r, 1));
    TMidiFileList list;
    list.reserve(Records);
    for (int i = 0; i < Records; ++i) {
        auto m = std::make_unique<TMidiFile>();
        m->Init();
        // Some written in another case.
        // Every artist at least once, the rest favouring the first quarter.
        std::string artist = artists[std::size_t(i < Artists ? i : r() % (r() % 2 ? Artists : Artists / 4))];
        // About one artist in ten is turned to capitals, which gives the lists case variants of
        // the same name to deal with. The cast is needed because toupper is undefined for negative
        // char values.
        if (r() % 10 == 0)
            for (char& c : artist)
                c = char(std::toupper(static_cast<unsigned char>(c)));
        m->Artist = artist;
        // 25 records in a row share a folder: record 60 gets folders[2]. 100,000 / 25 = 4,000 is
        // just the number of folders, so each entry is used for one block.
        m->Path = folders[std::size_t(i / 25 % folders.size())];
        m->Name = Word(r, 2 + int(r() % 2)) + ".mid";
        m->Title = Word(r, 2) + " " + Word(r, 1);
        m->Maker = r() % 3 ? makers[r() % makers.size()] : std::string();
        // One draw decides the comment: 0 (an eighth) gives the corrupt text, 1 and 2 (a quarter)
        // one of the 500 comments, 3 to 7 none.
        const unsigned c = r() % 8;
        m->Comment = c == 0 ? std::string("Corrupt: Bad header")
                            : c < 3 ? comments[r() % comments.size()] : std::string();
        m->Size = int(5000 + r() % 90000);
        // The upper end, 0x2EFFFFFF, stays below the sign bit, so the conversion to int keeps the
        // value.
        m->Date = int(0x2A000000 + r() % 0x05000000);
        m->Added = 0x5A000000;
        m->Length = int(r() % 400);
        m->Flags = std::uint8_t(r() % 32);
        list.push_back(std::move(m));
    }
    return list;
}

// Generated on first use and then shared read-only by the benchmarks.
const TMidiFileList& Data()
{
    static TMidiFileList list = Generate();
    return list;
}

std::string Folder()
{
    // An empty BENCH_DIR counts as unset. Callers append a file name directly, so the result has
    // to end in a delimiter.
    const char* d = std::getenv("BENCH_DIR");
    return IncludeTrailingPathDelimiter(d && *d ? d : std::filesystem::temp_directory_path().string());
}

// The file is written on the first call and reused later. The process id in its name keeps two
// runs at the same time from writing to one file.
const std::string& SavedFile()
{
    static const std::string path = [] {
        const std::string p = Folder() + "tcr95-bench-" + std::to_string(::getpid()) + ".dat";
        SaveDatabase(p, Data(), '"', '\t');
        return p;
    }();
    return path;
}

void ReportPeak(benchmark::State& state, double bytes)
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    // Linux gives ru_maxrss in kilobytes, so 102,400 shows as 100. It is the peak of the whole
    // process so far, including the generated records and earlier benchmarks, not of this
    // benchmark alone.
    state.counters["peak_rss_MB"] = double(u.ru_maxrss) / 1024.0;
    state.counters["file_MB"] = bytes / 1e6;
    // The counter is multiplied by the number of passes and divided by the time: passes of 0.05 s
    // each show as 2,000,000 records/s.
    state.counters["records/s"] = benchmark::Counter(double(Records), benchmark::Counter::kIsIterationInvariantRate);
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}

void BM_LoadDatabase(benchmark::State& state)
{
    const std::string& file = SavedFile();
    // One list serves all passes. The size test below also demands that each load replaces the old
    // contents; if it appended, the second pass would hold 200,000.
    TMidiFileList list;
    for (auto _ : state) {
        if (!LoadDatabase(nullptr, file, list, 100, nullptr) || list.size() != std::size_t(Records))
            state.SkipWithError("load failed");
        benchmark::ClobberMemory();
    }
    ReportPeak(state, double(FileSizeOf(file)));
}

void BM_SaveDatabase(benchmark::State& state)
{
    // A name of its own, so that saving does not overwrite the file the load benchmark reads.
    const std::string file = Folder() + "tcr95-bench-save-" + std::to_string(::getpid()) + ".dat";
    for (auto _ : state)
        if (!SaveDatabase(file, Data(), '"', '\t'))
            state.SkipWithError("save failed");
    ReportPeak(state, double(FileSizeOf(file)));
    ::unlink(file.c_str());
}

// The artists' two heads and the makers' one are entries that come from no record; the benchmark
// subtracts them from its counts.
struct Selectors {
    TMyStringList artists, makers, folders, customs;
    Selectors()
    {
        artists.HeadCount = 2;
        artists.Add("[Unknown]");
        artists.Add("[Title Known]");
        makers.HeadCount = 1;
        makers.Add("[Unknown]");
    }
};

// As the selector rebuild reads the records: one AddSorted per field.
void BM_SelectorLists(benchmark::State& state)
{
    const TMidiFileList& data = Data();
    for (auto _ : state) {
        // New lists for each pass, so that every pass sorts into empty ones; setting them up and
        // destroying them is part of the time.
        Selectors s;
        for (const auto& m : data) {
            s.makers.AddSorted(m->Maker);
            s.artists.AddSorted(m->Artist);
            s.folders.AddSorted(m->Path);
            s.customs.AddSorted(m->Comment);
        }
        // Reading the lists merges what was added.
        benchmark::DoNotOptimize(s.artists.Count() + s.makers.Count() + s.folders.Count() + s.customs.Count());
        state.counters["artists"] = s.artists.Count() - 2;
        state.counters["makers"] = s.makers.Count() - 1;
        state.counters["folders"] = s.folders.Count();
        state.counters["customs"] = s.customs.Count();
    }
}

} // namespace

BENCHMARK(BM_LoadDatabase)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_SaveDatabase)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_SelectorLists)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    // Messages go to stderr and are answered at once, so an error shows without stopping the run.
    SetMessageBoxHandler([](const MessageBoxCall& c) {
        std::fprintf(stderr, "%s: %s\n", c.caption.c_str(), c.text.c_str());
        return IDOK;
    });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ::unlink(SavedFile().c_str());
    return 0;
}
