// Start-up with a large catalogue until the main window is enabled, and the
// browser's refills on it: a selector switch, a header sort, the selector
// lists' rebuild, Select All (goal: under 100 ms on 100,000 rows). Run by
// hand: build/bin/bench_app
#include "app/MainBlock.h"
#include "app/Browser.h"
#include "app/MainTunecrate.h"
#include "app/Resources.h"
#include "catalogue/Database.h"
#include "platform/core/MessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QTreeView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

namespace {

constexpr int kRecords = 100000;

// The temporary folders are members, so the database file exists exactly as long as this object
// does.
struct Catalogue {
    QTemporaryDir config, program;
    std::string file;
    Catalogue()
    {
        // From here on, code that looks up XDG_CONFIG_HOME finds an empty temporary folder instead
        // of the user's own settings.
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        tcr::ProgramDir = program.path() + "/";
        file = (program.path() + "/large.dat").toStdString();
        tcr::TMidiFileList list;
        list.reserve(kRecords);
        for (int i = 0; i < kRecords; ++i) {
            auto r = std::make_unique<tcr::TMidiFile>();
            r->Init();
            r->Path = "/home/user/midi/collection/folder" + std::to_string(i % 3000);
            r->Name = "song" + std::to_string(i) + ".mid";
            // 7919 shares no factor with 2000, so 2000 records in a row get 2000 different artists
            // in scattered order: records 0, 1 and 2 get 0, 1919 and 1838. The largest product,
            // 99,999 * 7919, still fits an int.
            r->Artist = "Artist " + std::to_string((i * 7919) % 2000);
            r->Title = "Title of song number " + std::to_string(i);
            r->Maker = "Maker " + std::to_string(i % 500);
            r->Comment = i % 10 == 0 ? "live" : "";
            r->Size = 20000 + (i * 37) % 90000;
            r->Length = 60 + i % 300;
            r->Flags = static_cast<std::uint8_t>(i % 32);
            list.push_back(std::move(r));
        }
        tcr::SaveDatabase(file, list, '"', '\t');
    }
};

// Built on the first call and shared by the benchmarks after that, so the 100,000 records are
// generated and saved once.
Catalogue& Large()
{
    static Catalogue c;
    return c;
}

// The window becomes enabled through the event loop, so events are pumped here until it is; there
// is no time limit.
std::unique_ptr<tcr::TMainTunecrate> Open()
{
    auto w = std::make_unique<tcr::TMainTunecrate>(QStringList{QString::fromStdString(Large().file)}, nullptr);
    w->show();
    while (!w->FormEnabled())
        QApplication::processEvents();
    return w;
}

// QuitNoSave has to be set before close() is called. The pointer is taken by reference so that the
// window is destroyed here and the caller is left with null.
void Close(std::unique_ptr<tcr::TMainTunecrate>& w)
{
    w->QuitNoSave = true;
    w->close();
    w.reset();
}

void BM_StartupUntilEnabled(benchmark::State& state)
{
    // Generates the catalogue before the first timed pass; otherwise Open() would do it inside the
    // measurement.
    Large();
    for (auto _ : state) {
        auto w = Open();
        // Closing and destroying the window is kept out of the start-up time.
        state.PauseTiming();
        Close(w);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupUntilEnabled)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SelectorSwitch(benchmark::State& state)
{
    auto w = Open();
    int value = 2;
    // One pass is two switches and a pick: to the artists, one row of their list, and back to all.
    for (auto _ : state) {
        w->SelCombo->setCurrentIndex(tcr::skArtists);
        w->SelComboChange(nullptr);
        // Starts at row 2 and moves on by one each pass, wrapping at the end of the list, which
        // must not be empty.
        w->SelList->setCurrentRow(value++ % w->SelList->count());
        w->SelListClick();
        w->SelCombo->setCurrentIndex(tcr::skAll);
        w->SelComboChange(nullptr);
    }
    Close(w);
}
BENCHMARK(BM_SelectorSwitch)->Unit(benchmark::kMillisecond);

void BM_HeaderSort(benchmark::State& state)
{
    auto w = Open();
    int column = 0;
    for (auto _ : state)
        w->HeaderSectionClick(column++ % 12);
    Close(w);
}
BENCHMARK(BM_HeaderSort)->Unit(benchmark::kMillisecond);

void BM_RebuildSelectorLists(benchmark::State& state)
{
    auto w = Open();
    for (auto _ : state)
        w->RebuildSelectorLists();
    Close(w);
}
BENCHMARK(BM_RebuildSelectorLists)->Unit(benchmark::kMillisecond);

// Select All on the "All" list of the whole catalogue (100,000 rows):
// every row selected, the status line's count and size, the list
// repainted. The yardstick is the refill of the same list.
void BM_SelectAll(benchmark::State& state)
{
    auto w = Open();
    w->SelCombo->setCurrentIndex(tcr::skAll);
    w->SelComboChange(nullptr);
    // The refill is timed once by hand, with its events processed, and reported beside the result
    // as refill_ms.
    const auto refill = std::chrono::steady_clock::now();
    w->FillFileList();
    QApplication::processEvents();
    const double plain = std::chrono::duration<double>(std::chrono::steady_clock::now() - refill).count();
    for (auto _ : state) {
        w->miSelectAllClick();
        QApplication::processEvents();
        // The check and the clearing are not timed. The selection has to be cleared, or the next
        // pass would select rows that are already selected.
        state.PauseTiming();
        if (w->SelectedRows().size() != std::size_t(kRecords))
            state.SkipWithError("not every row selected");
        w->FileList->clearSelection();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(kRecords);
    state.counters["refill_ms"] = plain * 1e3;
    Close(w);
}
BENCHMARK(BM_SelectAll)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Must precede the application object, which loads the platform plugin. A platform set by the
    // caller is kept; otherwise no display is needed.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // Takes the benchmark's own flags out of argc and argv before the application sees them.
    benchmark::Initialize(&argc, argv);
    tcr::TApplication app(argc, argv);
    tcr::InitAppResources();
    tcr::InitialiseApplication(app);
    // Answers message boxes at once, so that none waits for a click during a run.
    tcr::SetMessageBoxHandler([](const tcr::MessageBoxCall&) { return tcr::IDOK; });
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
