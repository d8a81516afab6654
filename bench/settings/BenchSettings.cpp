// Settings with a section of 100,000 keys (a long custom selector list):
// reading every value of the section in key order, as the start-up does,
// and erasing and writing the section, as the close does. The yardstick
// is the plain work on the same bytes: splitting the file into lines, and
// writing the same text to the same file. "x_plain" is the ratio.
//   bench_settings ; BENCH_DIR picks the folder (default: the temporary folder).
#include "platform/core/IniFile.h"
#include "platform/core/Paths.h"
#include "platform/core/ReplaceFile.h"
#include "platform/core/StringList.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <unistd.h>
#include <vector>

using namespace tcr;

namespace {

constexpr int Keys = 100000;

std::string Folder()
{
    const char* d = std::getenv("BENCH_DIR");
    return IncludeTrailingPathDelimiter(d && *d ? d : std::filesystem::temp_directory_path().string());
}

std::string Value(int i)
{
    return "custom selector text number " + std::to_string(i);
}

const std::string& File()
{
    static const std::string path = [] {
        const std::string p = Folder() + "tcr95-bench-" + std::to_string(::getpid()) + ".ini";
        std::string text = "[General]\r\nLastDatabase=/home/user/songs.dat\r\n\r\n[CustomList]\r\n";
        for (int i = 0; i < Keys; ++i)
            text += std::to_string(i) + "=" + Value(i) + "\r\n";
        text += "\r\n[Midi]\r\nDrumChannel=9\r\n";
        WriteFileAtomic(p, text);
        return p;
    }();
    return path;
}

// Seconds of one run of work, the best of three.
double Seconds(const std::function<void()>& work)
{
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

void PlainRead()
{
    std::string data;
    ReadWholeFile(File(), data);
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < data.size()) {
        std::size_t e = data.find('\n', at);
        if (e == std::string::npos)
            e = data.size();
        lines.emplace_back(data, at, e - at);
        at = e + 1;
    }
    benchmark::DoNotOptimize(lines.size());
}

// Runs work once per iteration and reports its time against the yardstick's.
void Measure(benchmark::State& state, const std::function<void()>& work, const std::function<void()>& yardstick)
{
    const double plain = Seconds(yardstick);
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        work();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["plain_ms"] = plain * 1e3;
    state.counters["x_plain"] = total / double(state.iterations()) / plain;
}

void BM_ReadSection(benchmark::State& state)
{
    Measure(
        state,
        [&] {
            TIniFile ini(File());
            TStringList keys, values;
            ini.ReadSection("CustomList", keys);
            for (int i = 0; i < keys.Count(); ++i)
                values.Add(ini.ReadString("CustomList", keys[i], ""));
            if (values.Count() != Keys)
                state.SkipWithError("keys missing");
        },
        PlainRead);
}

void BM_WriteSection(benchmark::State& state)
{
    const std::string out = Folder() + "tcr95-bench-out-" + std::to_string(::getpid()) + ".ini";
    std::string text;
    ReadWholeFile(File(), text);
    WriteFileAtomic(out, text);
    Measure(
        state,
        [&] {
            TIniFile ini(out);
            ini.EraseSection("CustomList");
            for (int i = 0; i < Keys; ++i)
                ini.WriteString("CustomList", std::to_string(i), Value(i));
            ini.WriteInteger("Midi", "DrumChannel", 9);
            ini.UpdateFile();
        },
        [&] {
            PlainRead();
            WriteFileAtomic(out, text);
        });
    ::unlink(out.c_str());
}

} // namespace

BENCHMARK(BM_ReadSection)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteSection)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ::unlink(File().c_str());
    return 0;
}
