// TimerEvent on the real timer thread and midiHandler on the test input's
// thread, writing to the recording output and posting to a message window
// that this (user-interface) thread pumps, while it changes the control
// record meanwhile.
#include "platform/midi/Messages.h"
#include "platform/midi/MidiDevices.h"
#include "platform/timer/Timer.h"
#include "tests/midihook/HookTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace tcr::test {
namespace {

using namespace std::chrono_literals;

void PostForHook(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    PostMessage(wnd, msg, wParam, lParam);
}

std::int64_t Ns(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// The player's timer callback with the start of every call stamped, so
// that a note can be matched with the period that sent it. Only the timer
// thread writes; the test reads after the timer is killed.
struct StampedTimer {
    TMidiControl* ctl = nullptr;
    std::array<std::atomic<std::int64_t>, 2048> starts{};
    std::atomic<int> calls{0};
};

void StampedTimerEvent(UINT id, UINT msg, DWORD_PTR user, DWORD_PTR a, DWORD_PTR b) {
    auto* t = reinterpret_cast<StampedTimer*>(user);
    const int n = t->calls.load(std::memory_order_relaxed);
    if (n < int(t->starts.size()))
        t->starts[std::size_t(n)].store(MonotonicNs(), std::memory_order_relaxed);
    t->calls.store(n + 1, std::memory_order_relaxed);
    TimerEvent(id, msg, reinterpret_cast<DWORD_PTR>(t->ctl), a, b);
}

TEST(PlaybackThread, SongPlaysInTimeOnTheRecordingOutputWhileInputIsEchoed) {
    UseTestMidiDevices(true);
    HMIDIOUT out = 0;
    ASSERT_EQ(midiOutOpen(&out, kRecordingOutputId, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    const TMidiHookCalls calls{&PostForHook, &midiOutShortMsg};
    MidiHookSetServices(&calls);

    bool ended = false;
    int inputs = 0;
    const DWORD drumHit = Short(0x99, 0x24, 0x64);
    const HWND wnd = AllocateHWnd([&](UINT msg, WPARAM wParam, LPARAM) {
        if (msg == MPM_SONGEND)
            ended = true;
        if (msg == MPM_INPUT) {
            ++inputs;
            EXPECT_EQ(wParam, drumHit); // as received, before the drum map
        }
    });

    TMidiStream events;
    TMidiControl ctl;
    InitControl(ctl, events);
    ctl.Wnd = wnd;
    ctl.Out = out;
    ctl.Denominator = 0; // no beat-offs between the notes
    ctl.InputNotify = true;
    ctl.EnableDrumMap = true;
    ctl.DrumChannel = 9;
    ctl.DrumMap[0x24] = 0x26;
    constexpr int kNotes = 20;
    constexpr int kStep = 48; // ticks: 50 ms at 1041.67 us per tick
    for (int i = 0; i < kNotes; ++i)
        events.Add(i * kStep, 0x90, static_cast<std::uint8_t>(40 + i), 100, 0);

    HMIDIIN in = 0;
    ASSERT_EQ(midiInOpen(&in, kTestInputId, reinterpret_cast<DWORD_PTR>(&midiHandler),
                         reinterpret_cast<DWORD_PTR>(&ctl), CALLBACK_FUNCTION),
              MMSYSERR_NOERROR);
    ASSERT_EQ(midiInStart(in), MMSYSERR_NOERROR);
    ClearRecordedMidiMessages();

    // The timer thread starts with the first timer of the process; start it
    // first, as the first song of a run does, so that its start-up is not
    // counted against the song.
    std::atomic<bool> warm{false};
    ASSERT_NE(timeSetEvent(1, 0, [](UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
        reinterpret_cast<std::atomic<bool>*>(user)->store(true);
    }, reinterpret_cast<DWORD_PTR>(&warm), TIME_ONESHOT), 0u);
    while (!warm.load())
        std::this_thread::sleep_for(1ms);

    StampedTimer timer;
    timer.ctl = &ctl;
    const std::int64_t start = MonotonicNs();
    const UINT id = timeSetEvent(10, 0, &StampedTimerEvent, reinterpret_cast<DWORD_PTR>(&timer), TIME_PERIODIC);
    ASSERT_NE(id, 0u);
    // The song lasts about a second; a loaded machine may take longer to
    // deliver its periods, which this test does not count against it.
    const auto giveUp = std::chrono::steady_clock::now() + 20s;
    int injected = 0;
    for (int i = 0; !ended && std::chrono::steady_clock::now() < giveUp; ++i) {
        ProcessPostedMessages();
        if (i % 3 == 0) {
            InjectMidiInput(drumHit);
            ++injected;
        }
        ctl.ChannelOn[5] = (i % 2) != 0;
        ctl.Transpose = i % 3;
        ctl.MuteMSBBank = (i % 2) == 0;
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(ended);
    ASSERT_EQ(timeKillEvent(id), TIMERR_NOERROR);
    WaitMidiInputIdle();
    midiInStop(in);
    midiInClose(in);
    ProcessPostedMessages();
    ctl.Out = 0;
    midiOutClose(out);

    std::vector<RecordedMidiMessage> notes, thru;
    for (const RecordedMidiMessage& m : RecordedMidiMessages()) {
        if (!m.isLong && (m.msg & 0xFF) == 0x90)
            notes.push_back(m);
        if (!m.isLong && (m.msg & 0xFF) == 0x99)
            thru.push_back(m);
    }
    ASSERT_EQ(notes.size(), std::size_t(kNotes));
    // How late the notes are in real time depends on when the machine lets
    // the timer thread run, so the timing is judged against the periods the
    // timer delivered: each note goes out in the period whose song position
    // first reaches it, never before its time, and the periods themselves
    // keep their grid. Only the median lateness is held to real time, which
    // a stall of the machine at one note does not move.
    const int periods = std::min(timer.calls.load(), int(timer.starts.size()));
    constexpr std::int64_t kPeriodNs = 10'000'000;
    std::vector<std::int64_t> lateness;
    for (int i = 0; i < kNotes; ++i) {
        EXPECT_EQ(notes[i].msg, Short(0x90, 40 + i, 100));
        // The tempo map's time of the note: ticks x 500,000 / 480 us.
        const std::int64_t songTime = std::int64_t(i) * kStep * 500000 / 480 * 1000;
        const std::int64_t due = start + songTime;
        const std::int64_t at = Ns(notes[i].time);
        EXPECT_GE(at, due) << "note " << i << " came early";
        lateness.push_back(at - due);
        // Period k (from 1) plays the song up to k x 10 ms.
        const int period = std::max<std::int64_t>(1, (songTime + kPeriodNs - 1) / kPeriodNs);
        ASSERT_LE(period, periods) << "note " << i << " after the last period";
        EXPECT_GE(at, timer.starts[std::size_t(period - 1)].load()) << "note " << i << " came a period early";
        if (period < periods) { // the last note may come in the last period
            EXPECT_LT(at, timer.starts[std::size_t(period)].load()) << "note " << i << " came a period late";
        }
    }
    for (int k = 1; k <= periods; ++k)
        EXPECT_GE(timer.starts[std::size_t(k - 1)].load(), start + k * kPeriodNs) << "period " << k << " came early";
    std::nth_element(lateness.begin(), lateness.begin() + kNotes / 2, lateness.end());
    EXPECT_LT(lateness[kNotes / 2], kPeriodNs) << "the notes came late";
    EXPECT_EQ(thru.size(), std::size_t(injected));
    for (const RecordedMidiMessage& m : thru)
        EXPECT_EQ(m.msg, Short(0x99, 0x26, 0x64));
    EXPECT_EQ(inputs, injected);

    // Nothing runs after the kill.
    ended = false;
    std::this_thread::sleep_for(30ms);
    ProcessPostedMessages();
    EXPECT_FALSE(ended) << "the timer ran after its kill";

    DeallocateHWnd(wnd);
    MidiHookSetServices(nullptr);
    UseTestMidiDevices(false);
}

} // namespace
} // namespace tcr::test
