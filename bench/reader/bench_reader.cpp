// bench_reader: how fast LoadFile reads.
//   BM_LoadDense     a dense song of about 120,000 events (about 470 KB)
//   BM_ScanSmall     1,000 small songs of about 10 KB, read as the folder
//                    scan reads them (LoadFile, GetMaker, GetTitle)
// After the Google Benchmark runs, the same dense file is read by midicsv
// (a separate process writing its text to /dev/null) and by midiinfo (our
// whole process), and both comparisons are printed. Then both programs run
// side by side as whole processes, turn about, on a tiny song (start-up
// alone) and on the dense one: midiinfo is to stay within 2x of midicsv on
// the tiny song and be at least 5x faster on the dense one.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <utility>
#include <vector>

#include "midi/Midiplay.h"
#include "tests/support/SongGen.h"

extern char** environ;

using namespace tcr;

namespace {

std::string TempDir()
{
    static std::string dir = [] {
        char tmpl[] = "/tmp/bench_reader_XXXXXX";
        const char* d = ::mkdtemp(tmpl);
        return std::string(d ? d : "/tmp");
    }();
    return dir;
}

smf::SongOptions DenseOptions()
{
    smf::SongOptions o;
    o.tracks = 16;
    o.eventsPerTrack = 7500;
    o.maxDelta = 250;
    o.sysex = o.lyrics = o.markers = false;
    o.tempos = 4;
    return o;
}

const std::string& DenseFile()
{
    static std::string path = [] {
        std::string p = TempDir() + "/dense.mid";
        smf::WriteFile(p, smf::RandomSong(42, DenseOptions()).Build());
        return p;
    }();
    return path;
}

const std::vector<std::string>& SmallFiles()
{
    static std::vector<std::string> paths = [] {
        std::vector<std::string> out;
        smf::SongOptions o;
        o.tracks = 6;
        o.eventsPerTrack = 420;
        for (int i = 0; i < 1000; ++i) {
            out.push_back(TempDir() + "/small" + std::to_string(i) + ".mid");
            smf::WriteFile(out.back(), smf::RandomSong(std::uint32_t(1000 + i), o).Build());
        }
        return out;
    }();
    return paths;
}

long FileSize(const std::string& p)
{
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? long(st.st_size) : 0;
}

void BM_LoadDense(benchmark::State& state)
{
    TMidiPlayer player;
    const std::string& path = DenseFile();
    std::int64_t events = 0;
    for (auto _ : state) {
        if (!player.LoadFile(path))
            state.SkipWithError("load failed");
        events += player.EventList().Count;
    }
    state.counters["events"] = player.EventList().Count;
    state.counters["events/s"] = benchmark::Counter(double(events), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * FileSize(path));
}
BENCHMARK(BM_LoadDense)->Unit(benchmark::kMillisecond);

void BM_ScanSmall(benchmark::State& state)
{
    TMidiPlayer player;
    const auto& files = SmallFiles();
    std::int64_t n = 0;
    for (auto _ : state) {
        for (const std::string& f : files) {
            if (player.LoadFile(f)) {
                std::string maker = player.GetMaker();
                benchmark::DoNotOptimize(player.GetTitle(maker));
            }
            ++n;
        }
    }
    state.counters["files/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate);
    state.counters["file KB"] = double(FileSize(files[0])) / 1024.0;
}
BENCHMARK(BM_ScanSmall)->Unit(benchmark::kMillisecond);

// Runs a program once with its output to /dev/null; seconds, or -1 when it
// did not start or did not exit with 0.
double RunOnce(const std::vector<std::string>& argv)
{
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (spawned != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    const auto t1 = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::chrono::duration<double>(t1 - t0).count();
}

// Best of n runs.
double BestRun(const std::vector<std::string>& argv, int n)
{
    double best = 1e9;
    for (int i = 0; i < n; ++i) {
        const double t = RunOnce(argv);
        if (t < 0)
            return -1;
        best = std::min(best, t);
    }
    return best;
}

// Two programs run n times each, turn about, so that both see the same
// machine load; the medians of their runs, -1 when one failed.
std::pair<double, double> MedianRunsSideBySide(const std::vector<std::string>& a,
                                               const std::vector<std::string>& b, int n)
{
    std::vector<double> ta, tb;
    for (int i = 0; i < n; ++i) {
        const double x = RunOnce(a);
        const double y = RunOnce(b);
        if (x < 0 || y < 0)
            return {-1, -1};
        ta.push_back(x);
        tb.push_back(y);
    }
    auto median = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    return {median(ta), median(tb)};
}

double BestLoad(int n, int& events)
{
    TMidiPlayer player;
    double best = 1e9;
    for (int i = 0; i < n; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        player.LoadFile(DenseFile());
        auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    }
    events = player.EventList().Count;
    return best;
}

std::string MidiinfoPath()
{
    char self[4096];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return "midiinfo";
    self[n] = 0;
    std::string dir(self);
    return dir.substr(0, dir.rfind('/')) + "/midiinfo";
}

void CompareWithMidicsv()
{
    int events = 0;
    const double load = BestLoad(30, events);
    const double rate = events / load;
    std::printf("\nDense file: %s, %ld bytes, %d events\n", DenseFile().c_str(), FileSize(DenseFile()), events);
    std::printf("  LoadFile in process:  %8.3f ms  %6.1f million events/s  (target >= 25)  %s\n", load * 1e3,
                rate / 1e6, rate >= 25e6 ? "ok" : "BELOW TARGET");
    const double csv = BestRun({"/usr/bin/midicsv", DenseFile(), "/dev/null"}, 5);
    if (csv < 0) {
        std::printf("  midicsv: not available (install midicsv)\n");
        return;
    }
    std::printf("  midicsv process:      %8.3f ms  -> LoadFile is %.1fx faster (target >= 5)  %s\n", csv * 1e3,
                csv / load, csv / load >= 5 ? "ok" : "BELOW TARGET");
    const double info = BestRun({MidiinfoPath(), DenseFile()}, 5);
    if (info > 0)
        std::printf("  midiinfo process:     %8.3f ms  -> whole process %.1fx faster than midicsv\n", info * 1e3,
                    csv / info);

    // Start-up: a song of one empty track, the end-of-track event alone.
    const std::string tiny = TempDir() + "/tiny.mid";
    {
        static const unsigned char song[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
                                             'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0xFF, 0x2F, 0};
        std::FILE* f = std::fopen(tiny.c_str(), "wb");
        if (f) {
            std::fwrite(song, 1, sizeof song, f);
            std::fclose(f);
        }
    }
    constexpr int kRuns = 101;
    std::printf("\nWhole processes side by side, median of %d runs each, turn about:\n", kRuns);
    const auto [csvTiny, infoTiny] =
        MedianRunsSideBySide({"/usr/bin/midicsv", tiny, "/dev/null"}, {MidiinfoPath(), tiny}, kRuns);
    if (csvTiny > 0)
        std::printf("  tiny song (%ld bytes):  midicsv %7.3f ms, midiinfo %7.3f ms -> midiinfo takes %.2fx "
                    "midicsv's time (target <= 2)  %s\n",
                    FileSize(tiny), csvTiny * 1e3, infoTiny * 1e3, infoTiny / csvTiny,
                    infoTiny <= 2 * csvTiny ? "ok" : "ABOVE TARGET");
    const auto [csvDense, infoDense] = MedianRunsSideBySide({"/usr/bin/midicsv", DenseFile(), "/dev/null"},
                                                            {MidiinfoPath(), DenseFile()}, kRuns / 4);
    if (csvDense > 0)
        std::printf("  dense song (%d events): midicsv %7.3f ms, midiinfo %7.3f ms -> midiinfo is %.1fx "
                    "faster (target >= 5)  %s\n",
                    events, csvDense * 1e3, infoDense * 1e3, csvDense / infoDense,
                    csvDense >= 5 * infoDense ? "ok" : "BELOW TARGET");
    ::unlink(tiny.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    CompareWithMidicsv();
    benchmark::Shutdown();
    const std::string dir = TempDir();
    for (const std::string& f : SmallFiles())
        ::unlink(f.c_str());
    ::unlink(DenseFile().c_str());
    ::rmdir(dir.c_str());
    return 0;
}
