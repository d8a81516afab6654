// Playback timing on the real timer thread.
//
// The player plays a dense song (10,000 channel events a minute, a tempo
// change every three seconds, a change of time signature) on the recording
// output with the real timer thread, this thread pumping the player's posted
// messages as the user-interface thread does. Reported, against the times
// the tempo map gives:
//   jitter_*   deviation of each 10 ms timer period from its grid point
//   late_*     how far each message came after the start of the period in
//              which the tempo map says it is due (negative: a period early)
//   timer_cpu_pct   CPU time of the timer thread, percent of one core
// once on an idle machine and once with a busy thread on every core. A
// plain clock_nanosleep loop shows the machine's own wake-up jitter beside
// them.
//
// TCR95_BENCH_SECONDS sets the song's length (default 20 s).
#include "midi/Midiplay.h"
#include "MidiHook.h"
#include "platform/midi/Messages.h"
#include "platform/midi/MidiDevices.h"
#include "platform/timer/Timer.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

namespace tcr {
namespace {

using Nanos = std::int64_t;
constexpr Nanos kPeriodNs = 10'000'000;
constexpr int kDivision = 480;
constexpr int kEventsPerMinute = 10'000;
constexpr double kSegmentSeconds = 3.0;
constexpr int kTempoBpm[] = {120, 90, 150, 100, 180, 75};

Nanos NowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return Nanos(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

double SongSeconds() {
    if (const char* s = std::getenv("TCR95_BENCH_SECONDS"))
        return std::max(3.0, std::atof(s));
    return 20.0;
}

// ---------------------------------------------------------------------------
// The song and its tempo map.

struct TempoSegment {
    std::int64_t startTick;
    double startUs;    // song time at startTick
    std::int32_t usPerQuarter;
};

struct Song {
    std::vector<TempoSegment> tempo;
    std::vector<double> dueUs; // song time of each channel event, in list order

    double TickToUs(std::int64_t tick) const {
        auto it = std::upper_bound(tempo.begin(), tempo.end(), tick,
                                   [](std::int64_t t, const TempoSegment& s) { return t < s.startTick; });
        const TempoSegment& s = *(it - 1);
        return s.startUs + double(tick - s.startTick) * s.usPerQuarter / kDivision;
    }
};

// Fills the event list: channel messages of several kinds spread evenly (with
// a little jitter) over each tempo segment.
Song BuildSong(TMidiStream& events, double seconds) {
    Song song;
    std::uint32_t lcg = 12345;
    auto next = [&lcg] { return lcg = lcg * 1664525u + 1013904223u; };
    const int perSegment = int(kEventsPerMinute * kSegmentSeconds / 60.0);
    const int segments = int(seconds / kSegmentSeconds);
    std::int64_t tick = 0;
    double us = 0;
    events.Add(0, ME_TIMESIG, 4, 4, 0);
    for (int s = 0; s < segments; ++s) {
        const int bpm = kTempoBpm[s % std::size(kTempoBpm)];
        const std::int32_t usPerQuarter = 60'000'000 / bpm;
        song.tempo.push_back({tick, us, usPerQuarter});
        events.Add(std::int32_t(tick), ME_TEMPO, 0, 0, usPerQuarter);
        if (s == segments / 2)
            events.Add(std::int32_t(tick), ME_TIMESIG, 3, 4, 0);
        const std::int64_t segTicks = std::int64_t(kSegmentSeconds * 1e6 * kDivision / usPerQuarter);
        for (int i = 0; i < perSegment; ++i) {
            const std::int64_t t = tick + std::int64_t(i) * segTicks / perSegment + next() % 3;
            const std::uint32_t r = next() >> 8;
            const std::uint8_t ch = std::uint8_t(r % 9);
            const std::uint8_t d1 = std::uint8_t(30 + (r >> 4) % 70);
            switch ((r >> 12) % 20) {
            case 0: case 1: events.Add(std::int32_t(t), std::uint8_t(0xB0 | ch), 7, d1, 0); break;
            case 2: events.Add(std::int32_t(t), std::uint8_t(0xB0 | ch), 10, d1, 0); break;
            case 3: events.Add(std::int32_t(t), std::uint8_t(0xE0 | ch), 0, d1, 0); break;
            case 4: events.Add(std::int32_t(t), std::uint8_t(0xC0 | ch), d1, 0, 0); break;
            default:
                events.Add(std::int32_t(t), std::uint8_t((r & 1 ? 0x90 : 0x80) | ch), d1, 90, 0);
                break;
            }
        }
        // The stretch's whole ticks: a few microseconds short of three
        // seconds where Division does not divide its tempo.
        tick += segTicks;
        us += double(segTicks) * usPerQuarter / kDivision;
    }
    events.Sort();
    for (int i = 0; i < events.Count; ++i) {
        const TMidiEventRec* e = events.EventAt(i);
        if (e->Status >= 0x80 && e->Status <= 0xEF)
            song.dueUs.push_back(song.TickToUs(e->Time));
    }
    return song;
}

// ---------------------------------------------------------------------------
// The periods of the player's timer.
//
// The player hands midihook's TimerEvent to the timer itself. This program
// defines a TimerEvent of its own, which the player's reference binds to; it
// notes the time of the period and calls the library's.

struct Periods {
    std::vector<Nanos> at; // written by the timer thread only
    std::size_t count = 0;
    std::atomic<pid_t> tid{0};
    std::atomic<std::thread::id> thread{};
};
Periods* g_periods = nullptr;

using TimerProc = void (*)(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR);

TimerProc LibraryTimerEvent() {
    static const auto proc = reinterpret_cast<TimerProc>(dlsym(RTLD_NEXT, "TimerEvent"));
    return proc;
}

} // namespace
} // namespace tcr

extern "C" void TimerEvent(tcr::UINT id, tcr::UINT msg, tcr::DWORD_PTR user, tcr::DWORD_PTR r1,
                           tcr::DWORD_PTR r2) {
    using namespace tcr;
    if (Periods* p = g_periods) {
        if (p->count < p->at.size())
            p->at[p->count++] = NowNs();
        if (p->tid.load(std::memory_order_relaxed) == 0) {
            p->thread.store(std::this_thread::get_id());
            p->tid.store(pid_t(syscall(SYS_gettid)));
        }
    }
    LibraryTimerEvent()(id, msg, user, r1, r2);
}

namespace tcr {
namespace {

// Run time of a thread of this process in nanoseconds (the scheduler's own
// count), or -1.
Nanos ThreadCpuNs(pid_t tid) {
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/schedstat");
    Nanos run = -1;
    in >> run;
    return in ? run : -1;
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, std::size_t(p / 100.0 * double(v.size())));
    return v[i];
}

void Play(benchmark::State& state, bool loaded) {
    const double seconds = SongSeconds();
    if (!LibraryTimerEvent()) {
        state.SkipWithError("midihook's TimerEvent not found");
        return;
    }
    UseTestMidiDevices(true);
    for (auto _ : state) {
        TMidiPlayer player;
        if (!player.OpenOutput(int(kRecordingOutputId))) {
            state.SkipWithError("no recording output");
            break;
        }
        player.Clear();
        const Song song = BuildSong(player.EventList(), seconds);
        player.LoadEvents(kDivision);
        const int leadIn = player.ControlRecord().StartDelay.load();

        Periods periods;
        periods.at.assign(std::size_t(seconds * 100) + 2000, 0);
        g_periods = &periods;
        ClearRecordedMidiMessages();

        std::atomic<bool> stopBusy{false};
        std::vector<std::thread> busy;
        if (loaded) {
            const unsigned n = std::max(1u, std::thread::hardware_concurrency());
            for (unsigned i = 0; i < n; ++i)
                busy.emplace_back([&stopBusy] {
                    volatile std::uint64_t x = 0;
                    while (!stopBusy.load(std::memory_order_relaxed))
                        x = x + 1;
                });
        }

        // The user-interface thread's part: woken by each burst of posts, as
        // the program's event loop is, the player's windows handle the
        // messages (tempo, signatures, the song's end) as they come.
        std::counting_semaphore<1 << 20> posted(0);
        SetPostedMessageWakeup(
            [](void* sem) { static_cast<std::counting_semaphore<1 << 20>*>(sem)->release(); }, &posted);
        player.Play();
        Nanos cpuStartAt = 0, cpu0 = -1;
        while (player.Playing()) {
            (void)posted.try_acquire_for(std::chrono::milliseconds(20));
            ProcessPostedMessages();
            if (cpu0 < 0 && periods.tid.load() != 0) {
                cpuStartAt = NowNs();
                cpu0 = ThreadCpuNs(periods.tid.load());
            }
        }
        SetPostedMessageWakeup(nullptr, nullptr);
        const Nanos cpu1 = ThreadCpuNs(periods.tid.load());
        const Nanos cpuEndAt = NowNs();
        stopBusy = true;
        for (std::thread& t : busy)
            t.join();
        g_periods = nullptr; // the timers are killed: Stop has run

        // The grid: the phase of the least late period.
        Nanos origin = INT64_MAX;
        for (std::size_t k = 0; k < periods.count; ++k)
            origin = std::min(origin, periods.at[k] - Nanos(k + 1) * kPeriodNs);
        std::vector<double> jitterUs;
        for (std::size_t k = 0; k < periods.count; ++k)
            jitterUs.push_back(double(periods.at[k] - origin - Nanos(k + 1) * kPeriodNs) / 1e3);
        // The song starts after the lead-in; a message due at song time u
        // belongs to the first period whose position reaches u.
        std::vector<Nanos> sentAt;
        for (const RecordedMidiMessage& m : RecordedMidiMessages())
            if (!m.isLong && m.thread == periods.thread.load())
                sentAt.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     m.time.time_since_epoch()).count());
        std::vector<double> lateUs;
        const std::size_t sent = std::min(sentAt.size(), song.dueUs.size());
        for (std::size_t i = 0; i < sent; ++i) {
            const Nanos dueNs = Nanos(song.dueUs[i] * 1e3);
            const Nanos period = leadIn + std::max<Nanos>(1, (dueNs + kPeriodNs - 1) / kPeriodNs);
            lateUs.push_back(double(sentAt[i] - origin - period * kPeriodNs) / 1e3);
        }

        state.counters["periods"] = double(periods.count);
        state.counters["messages"] = double(sent);
        state.counters["missing"] = double(song.dueUs.size()) - double(sent);
        state.counters["jitter_p50_us"] = Percentile(jitterUs, 50);
        state.counters["jitter_p99_us"] = Percentile(jitterUs, 99);
        state.counters["jitter_max_us"] = Percentile(jitterUs, 100);
        state.counters["late_p1_us"] = Percentile(lateUs, 1);
        state.counters["late_p50_us"] = Percentile(lateUs, 50);
        state.counters["late_p99_us"] = Percentile(lateUs, 99);
        state.counters["late_max_us"] = Percentile(lateUs, 100);
        if (cpu0 >= 0 && cpu1 >= 0 && cpuEndAt > cpuStartAt)
            state.counters["timer_cpu_pct"] = 100.0 * double(cpu1 - cpu0) / double(cpuEndAt - cpuStartAt);
    }
    UseTestMidiDevices(false);
}

// The machine's own floor: a plain thread sleeping to 10 ms deadlines with
// clock_nanosleep, as the timer thread does, with no timer service around it.
void BM_BaselineSleepLoop(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<double> jitterUs;
        std::thread sleeper([&jitterUs] {
            sched_param param{};
            param.sched_priority = 10;
            pthread_setschedparam(pthread_self(), SCHED_FIFO, &param); // where allowed
            prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
            Nanos deadline = NowNs();
            for (int k = 0; k < 500; ++k) {
                deadline += kPeriodNs;
                const timespec ts{time_t(deadline / 1'000'000'000), long(deadline % 1'000'000'000)};
                clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
                jitterUs.push_back(double(NowNs() - deadline) / 1e3);
            }
        });
        sleeper.join();
        state.counters["jitter_p50_us"] = Percentile(jitterUs, 50);
        state.counters["jitter_p99_us"] = Percentile(jitterUs, 99);
        state.counters["jitter_max_us"] = Percentile(jitterUs, 100);
    }
}

void BM_PlaybackIdle(benchmark::State& state) { Play(state, false); }
void BM_PlaybackAllCoresBusy(benchmark::State& state) { Play(state, true); }

BENCHMARK(BM_BaselineSleepLoop)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlaybackIdle)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlaybackAllCoresBusy)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace tcr

BENCHMARK_MAIN();
