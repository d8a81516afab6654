// The player inside tcr95: does the main window cost the playback timing
// anything, what does it cost the user-interface thread, and what does an
// idle tcr95 cost with the built-in synthesizer open.
//
// A dense song (10,000 channel events a minute, a tempo change every three
// seconds, a change of time signature, a marker every two seconds and a
// lyric syllable every beat) is written as a file and played on the
// recording output with the real timer thread, in one run:
//   BM_BarePlayer       the player alone, its messages taken by the event loop
//   BM_Tcr95Busy        the same song started from tcr95's file list, the
//                       user-interface thread repainting the whole window
//                       without a pause all the while
//   BM_Tcr95UiThread    tcr95 as a user runs it: ui_cpu_pct is the time of
//                       the user-interface thread per second of playback
//                       (the mixer and the karaoke window closed)
//   BM_Tcr95MixerKaraoke  the same with the mixer and the karaoke window
//                       open: ui_cpu_pct as above (ui_ms_per_s: milliseconds
//                       a second), and syllable_*_ms, how
//                       long after its due time each syllable's line was
//                       repainted (due: the song's exact time on the timer's
//                       grid; repainted: the karaoke line's paint done), and
//                       sent_to_paint_*_ms, the same from the moment the
//                       timer thread sent the syllable's own beat
// Reported as in bench_playback: jitter_* (each 10 ms period against its grid
// point) and late_* (each message against the start of the period in which
// the song's exact time falls, every tick at its whole tempo), median and
// p99, in microseconds.
//   BM_Tcr95IdleWithSynth  tcr95 started with its default output, the
//                       built-in synthesizer through the sound server, nothing
//                       playing: awake_cpu_pct for the first seconds,
//                       idle_cpu_pct once the audio output rests
//                       (skipped when no synthesizer opens).
//
// Run by hand: build/bin/bench_player. TCR95_BENCH_SECONDS sets the song's
// length (default 20 s).
#include "app/MainBlock.h"
#include "app/MainTunecrate.h"
#include "app/PlayerEvents.h"
#include "app/Resources.h"
#include "catalogue/Database.h"
#include "controls/clrlabel.h"
#include "dialogs/Lyric.h"
#include "midi/Midiplay.h"
#include "platform/core/MessageBox.h"
#include "platform/midi/MidiDevices.h"
#include "tests/support/SmfWriter.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

namespace tcr {
namespace {

using Nanos = std::int64_t;
constexpr Nanos kPeriodNs = 10'000'000;
constexpr int kDivision = 480;
constexpr int kTempoBpm[] = {120, 90, 150, 100, 180, 75};

Nanos NowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return Nanos(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

double SongSeconds()
{
    if (const char* s = std::getenv("TCR95_BENCH_SECONDS"))
        return std::max(3.0, std::atof(s));
    return 20.0;
}

// The dense song as a format-0 file.
void WriteDenseSong(const std::string& file, double seconds)
{
    struct Ev {
        std::uint32_t tick;
        std::vector<std::uint8_t> bytes; // a channel message or a whole meta event
    };
    std::vector<Ev> evs;
    std::uint32_t lcg = 12345;
    auto next = [&lcg] { return lcg = lcg * 1664525u + 1013904223u; };
    auto meta = [](std::uint8_t type, const std::string& text) {
        std::vector<std::uint8_t> b{0xFF, type, std::uint8_t(text.size())};
        b.insert(b.end(), text.begin(), text.end());
        return b;
    };
    const int segments = int(seconds / 3.0);
    const int perSegment = 10'000 * 3 / 60;
    std::uint32_t tick = 0;
    evs.push_back({0, {0xFF, 0x58, 4, 4, 2, 24, 8}});
    for (int s = 0; s < segments; ++s) {
        const int bpm = kTempoBpm[s % std::size(kTempoBpm)];
        const std::uint32_t us = std::uint32_t(60'000'000 / bpm);
        evs.push_back({tick, {0xFF, 0x51, 3, std::uint8_t(us >> 16), std::uint8_t(us >> 8), std::uint8_t(us)}});
        if (s == segments / 2)
            evs.push_back({tick, {0xFF, 0x58, 4, 3, 2, 24, 8}});
        const std::uint32_t segTicks = std::uint32_t(3e6 * kDivision / us);
        // One syllable a beat, eight to a line, each with a hi-hat.
        for (std::uint32_t t = 0, n = 0; t < segTicks; t += kDivision, ++n) {
            evs.push_back({tick + t, meta(0x05, n % 8 == 7 ? "la\r" : "la ")});
            evs.push_back({tick + t, {0x99, 42, 80}});
        }
        evs.push_back({tick, meta(0x06, "Marker " + std::to_string(s))});
        for (int i = 0; i < perSegment; ++i) {
            const std::uint32_t t = tick + std::uint32_t(std::int64_t(i) * segTicks / perSegment) + next() % 3;
            const std::uint32_t r = next() >> 8;
            const std::uint8_t ch = std::uint8_t(r % 9), d1 = std::uint8_t(30 + (r >> 4) % 70);
            switch ((r >> 12) % 20) {
            case 0: case 1: evs.push_back({t, {std::uint8_t(0xB0 | ch), 7, d1}}); break;
            case 2: evs.push_back({t, {std::uint8_t(0xB0 | ch), 10, d1}}); break;
            case 3: evs.push_back({t, {std::uint8_t(0xE0 | ch), 0, d1}}); break;
            case 4: evs.push_back({t, {std::uint8_t(0xC0 | ch), d1}}); break;
            default: evs.push_back({t, {std::uint8_t((r & 1 ? 0x90 : 0x80) | ch), d1, 90}}); break;
            }
        }
        tick += segTicks;
    }
    std::stable_sort(evs.begin(), evs.end(), [](const Ev& a, const Ev& b) { return a.tick < b.tick; });
    smf::Track track;
    std::uint32_t at = 0;
    for (const Ev& e : evs) {
        track.Delta(e.tick - at).Raw(e.bytes);
        at = e.tick;
    }
    track.End();
    smf::File f;
    f.format = 0;
    f.division = kDivision;
    f.tracks = {track};
    smf::WriteFile(file, f.Build());
}

// --- the periods of the player's timer -------------------------------------
struct Periods {
    std::vector<Nanos> at;
    std::size_t count = 0;
    std::atomic<std::thread::id> thread{};
};
Periods* g_periods = nullptr;

using TimerProc = void (*)(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR);
TimerProc LibraryTimerEvent()
{
    static const auto proc = reinterpret_cast<TimerProc>(dlsym(RTLD_NEXT, "TimerEvent"));
    return proc;
}

} // namespace
} // namespace tcr

// The player binds to this TimerEvent, which notes each period and calls
// midihook's.
extern "C" void TimerEvent(tcr::UINT id, tcr::UINT msg, tcr::DWORD_PTR user, tcr::DWORD_PTR r1, tcr::DWORD_PTR r2)
{
    using namespace tcr;
    if (Periods* p = g_periods) {
        if (p->count < p->at.size())
            p->at[p->count++] = NowNs();
        if (p->thread.load(std::memory_order_relaxed) == std::thread::id())
            p->thread.store(std::this_thread::get_id());
    }
    LibraryTimerEvent()(id, msg, user, r1, r2);
}

namespace tcr {
namespace {

double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p / 100.0 * double(v.size())))];
}

Nanos ThreadCpuNs()
{
    std::ifstream in("/proc/self/task/" + std::to_string(syscall(SYS_gettid)) + "/schedstat");
    Nanos run = -1;
    in >> run;
    return in ? run : -1;
}

double ProcessCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Song {
    QTemporaryDir dir;
    std::string file, database;
    Song()
    {
        file = (dir.path() + "/dense.mid").toStdString();
        database = (dir.path() + "/dense.dat").toStdString();
        WriteDenseSong(file, SongSeconds());
        TMidiFileList list;
        auto r = std::make_unique<TMidiFile>();
        r->Init();
        r->Path = dir.path().toStdString();
        r->Name = "dense.mid";
        r->Title = "Dense";
        list.push_back(std::move(r));
        SaveDatabase(database, list, '"', '\t');
    }
};

Song& Dense()
{
    static Song s;
    return s;
}

// Each event's song time in play order, as the timer plays it: every tick
// at its whole tempo, in microseconds times Division, so exact. (The
// player's TicksToMicroseconds cuts a tick to whole microseconds first, as
// its length and elapsed-time displays do: at 666,666 us a quarter and
// Division 480 that runs 0.06 % short, a whole period within 18 s, and
// made the timer look later and later.)
std::vector<std::int64_t> SongTimes(const TMidiStream& list)
{
    std::vector<std::int64_t> at;
    std::int64_t units = 0, tempo = 500000, tick = 0;
    for (int i = 0; i < list.Count; ++i) {
        const TMidiEventRec* e = list.EventAt(i);
        units += (e->Time - tick) * tempo;
        tick = e->Time;
        at.push_back(units);
        if (e->Status == ME_TEMPO)
            tempo = e->Value;
    }
    return at;
}

constexpr std::int64_t kUnitsPerPeriod = 10'000 * std::int64_t(kDivision);

// The period after the lead-in in which the timer's position first reaches
// a song time (the first one for time 0).
Nanos PeriodOf(std::int64_t units, int leadIn)
{
    return leadIn + std::max<std::int64_t>(1, (units + kUnitsPerPeriod - 1) / kUnitsPerPeriod);
}

Nanos UnitsToNs(std::int64_t units) { return units * 1000 / kDivision; }

// What a measured playback leaves for a closer look: when song time 0 was
// due on the timer's grid, and when the timer thread sent each channel
// event of the song, in play order (nanoseconds of the monotonic clock).
struct Played {
    Nanos songStart = 0;
    std::vector<Nanos> sent;
};

// Timing of one playback on the player, started by start(); the event loop
// runs until the song ends.
Played Measure(benchmark::State& state, TMidiPlayer& player, const std::function<void()>& start, bool uiCpu)
{
    Periods periods;
    periods.at.assign(std::size_t(SongSeconds() * 100) + 3000, 0);
    g_periods = &periods;
    ClearRecordedMidiMessages();
    start();
    const Nanos t0 = NowNs(), cpu0 = ThreadCpuNs();
    {
        // The event loop sleeps until something comes; a slow poll ends it.
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!player.Playing())
                loop.quit();
        });
        poll.start(100);
        loop.exec();
    }
    const Nanos t1 = NowNs(), cpu1 = ThreadCpuNs();
    g_periods = nullptr;

    const int leadIn = 50;
    std::vector<std::int64_t> due; // song time of each channel event, in play order
    const TMidiStream& list = player.EventList();
    const std::vector<std::int64_t> times = SongTimes(list);
    for (int i = 0; i < list.Count; ++i) {
        const TMidiEventRec* e = list.EventAt(i);
        if (e->Status >= 0x80 && e->Status <= 0xEF)
            due.push_back(times[std::size_t(i)]);
    }
    Nanos origin = INT64_MAX;
    for (std::size_t k = 0; k < periods.count; ++k)
        origin = std::min(origin, periods.at[k] - Nanos(k + 1) * kPeriodNs);
    std::vector<double> jitter, late;
    for (std::size_t k = 0; k < periods.count; ++k)
        jitter.push_back(double(periods.at[k] - origin - Nanos(k + 1) * kPeriodNs) / 1e3);
    std::vector<Nanos> sent;
    for (const RecordedMidiMessage& m : RecordedMidiMessages())
        if (!m.isLong && m.thread == periods.thread.load())
            sent.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(m.time.time_since_epoch()).count());
    const std::size_t n = std::min(sent.size(), due.size());
    for (std::size_t i = 0; i < n; ++i)
        late.push_back(double(sent[i] - origin - PeriodOf(due[i], leadIn) * kPeriodNs) / 1e3);
    state.counters["messages"] = double(n);
    state.counters["jitter_p50_us"] = Percentile(jitter, 50);
    state.counters["jitter_p99_us"] = Percentile(jitter, 99);
    state.counters["late_p50_us"] = Percentile(late, 50);
    state.counters["late_p99_us"] = Percentile(late, 99);
    if (uiCpu && cpu0 >= 0 && cpu1 >= 0)
        state.counters["ui_cpu_pct"] = 100.0 * double(cpu1 - cpu0) / double(t1 - t0);
    return {origin + leadIn * kPeriodNs, std::move(sent)};
}

void BM_BarePlayer(benchmark::State& state)
{
    UseTestMidiDevices(true);
    for (auto _ : state) {
        TMidiPlayer player;
        player.OpenOutput(int(kRecordingOutputId));
        Measure(
            state, player,
            [&] {
                player.LoadFile(Dense().file);
                player.Play();
            },
            true);
    }
    UseTestMidiDevices(false);
}

// tcr95 on the dense song's catalogue, shown and ready.
std::unique_ptr<TMainTunecrate> OpenTcr95()
{
    auto w = std::make_unique<TMainTunecrate>(QStringList{QString::fromStdString(Dense().database)}, nullptr);
    w->show();
    while (!w->FormEnabled())
        QApplication::processEvents();
    w->resize(800, 500);
    return w;
}

// The median, p99 and largest of the values, as name_p50 ... name_max.
void ReportSpread(benchmark::State& state, const std::string& name, const std::vector<double>& v)
{
    state.counters[name + "_p50_ms"] = Percentile(v, 50);
    state.counters[name + "_p99_ms"] = Percentile(v, 99);
    state.counters[name + "_max_ms"] = Percentile(v, 100);
}

void PlayInTcr95(benchmark::State& state, bool busy)
{
    UseTestMidiDevices(true);
    for (auto _ : state) {
        auto w = OpenTcr95();
        w->KaraokeAutoPopup = false; // the song's syllables leave the karaoke window closed
        // Busy: the whole window repaints again and again, as fast as it can.
        QTimer repaint;
        repaint.setInterval(0);
        QObject::connect(&repaint, &QTimer::timeout, w.get(), [&] { w->repaint(); });
        Measure(
            state, *w->Player,
            [&] {
                w->FileList->selectAll();
                w->miPlay->trigger();
                if (busy)
                    repaint.start();
            },
            !busy);
        repaint.stop();
        w->QuitNoSave = true;
        w->close();
    }
    UseTestMidiDevices(false);
}

// Notes when the karaoke line's paints are done.
class PaintTimes : public QObject {
public:
    std::vector<Nanos> done;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Paint)
            return false;
        o->event(e); // the paint itself, then its time
        done.push_back(NowNs());
        return true;
    }
};

void BM_Tcr95MixerKaraoke(benchmark::State& state)
{
    UseTestMidiDevices(true);
    for (auto _ : state) {
        auto w = OpenTcr95();
        w->miMixer->trigger();
        w->miKaraoke->trigger();
        PaintTimes paints;
        w->LyricDlg().Label1->installEventFilter(&paints);
        // The paint that follows a syllable's arrival shows it.
        std::vector<std::size_t> paintsBefore; // per syllable: paints done when it arrived
        QObject::connect(w->PlayerEvents.get(), &TPlayerEvents::Sybil, w.get(),
                         [&] { paintsBefore.push_back(paints.done.size()); });
        const Played played = Measure(
            state, *w->Player,
            [&] {
                w->FileList->selectAll();
                w->miPlay->trigger();
            },
            true);
        // Each syllable: its song time, and the channel event after it in
        // play order, its hi-hat, which the timer sends in the same period.
        struct Syllable {
            Nanos dueNs;
            std::size_t beat;
        };
        std::vector<Syllable> syllables;
        const TMidiStream& list = w->Player->EventList();
        const std::vector<std::int64_t> times = SongTimes(list);
        std::size_t channelEvents = 0;
        for (int i = 0; i < list.Count; ++i) {
            const TMidiEventRec* e = list.EventAt(i);
            if (e->Status == ME_LYRIC)
                syllables.push_back({UnitsToNs(times[std::size_t(i)]), channelEvents});
            else if (e->Status >= 0x80 && e->Status <= 0xEF)
                ++channelEvents;
        }
        std::vector<double> fromDue, fromSent;
        const std::size_t n = std::min(syllables.size(), paintsBefore.size());
        for (std::size_t k = 0; k < n; ++k) {
            if (paintsBefore[k] >= paints.done.size())
                continue;
            const Nanos painted = paints.done[paintsBefore[k]];
            fromDue.push_back(double(painted - played.songStart - syllables[k].dueNs) / 1e6);
            if (syllables[k].beat < played.sent.size())
                fromSent.push_back(double(painted - played.sent[syllables[k].beat]) / 1e6);
        }
        state.counters["syllables"] = double(n);
        state.counters["syllables_painted"] = double(fromDue.size());
        ReportSpread(state, "syllable", fromDue);
        ReportSpread(state, "sent_to_paint", fromSent);
        state.counters["ui_ms_per_s"] = state.counters["ui_cpu_pct"] * 10.0;
        w->LyricDlg().Label1->removeEventFilter(&paints);
        w->QuitNoSave = true;
        w->close();
    }
    UseTestMidiDevices(false);
}

void BM_Tcr95Busy(benchmark::State& state) { PlayInTcr95(state, true); }
void BM_Tcr95UiThread(benchmark::State& state) { PlayInTcr95(state, false); }

// Runs the event loop for a while and returns the process's CPU share.
double CpuWhileIdle(double seconds)
{
    const double c0 = ProcessCpuSeconds();
    QElapsedTimer t;
    t.start();
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    return 100.0 * (ProcessCpuSeconds() - c0) / (double(t.elapsed()) / 1000.0);
}

void BM_Tcr95IdleWithSynth(benchmark::State& state)
{
    for (auto _ : state) {
        auto w = std::make_unique<TMainTunecrate>(QStringList{QString::fromStdString(Dense().database)}, nullptr);
        w->show();
        while (!w->FormEnabled())
            QApplication::processEvents();
        if (!w->miEnableOutput->isChecked()) {
            state.SkipWithError("the built-in synthesizer did not open (no sound server?)");
            break;
        }
        state.counters["awake_cpu_pct"] = CpuWhileIdle(4.0);
        CpuWhileIdle(3.0); // the output rests five seconds after the last sound
        state.counters["idle_cpu_pct"] = CpuWhileIdle(10.0);
        w->QuitNoSave = true;
        w->close();
    }
}

BENCHMARK(BM_BarePlayer)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Tcr95Busy)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Tcr95UiThread)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Tcr95MixerKaraoke)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Tcr95IdleWithSynth)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace tcr

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir config, program;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    tcr::ProgramDir = program.path() + "/";
    benchmark::Initialize(&argc, argv);
    tcr::TApplication app(argc, argv);
    tcr::InitAppResources();
    tcr::InitialiseApplication(app);
    tcr::SetMessageBoxHandler([](const tcr::MessageBoxCall&) { return tcr::IDOK; });
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
