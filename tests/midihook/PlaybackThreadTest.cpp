// TimerEvent on the real timer thread and midiHandler on the test input's
// thread, writing to the recording output and posting to a message window
// that this (user-interface) thread pumps, while it changes the control
// record meanwhile.
#include "platform/midi/Messages.h"
#include "platform/midi/MidiDevices.h"
#include "platform/timer/Timer.h"
#include "tests/midihook/HookTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace tcr::test {
namespace {

using namespace std::chrono_literals;

void PostForHook(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    PostMessage(wnd, msg, wParam, lParam);
}

std::int64_t Ns(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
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

    const std::int64_t start = MonotonicNs();
    const UINT id = timeSetEvent(10, 0, &TimerEvent, reinterpret_cast<DWORD_PTR>(&ctl), TIME_PERIODIC);
    ASSERT_NE(id, 0u);
    int injected = 0;
    for (int i = 0; i < 400 && !ended; ++i) {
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
    for (int i = 0; i < kNotes; ++i) {
        EXPECT_EQ(notes[i].msg, Short(0x90, 40 + i, 100));
        // The tempo map's time of the note: ticks x 500,000 / 480 us.
        const std::int64_t due = start + std::int64_t(i) * kStep * 500000 / 480 * 1000;
        EXPECT_GE(Ns(notes[i].time), due) << "note " << i << " came early";
        // One period, and room for a busy machine.
        EXPECT_LT(Ns(notes[i].time) - due, 10'000'000 + 40'000'000) << "note " << i << " came late";
    }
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
