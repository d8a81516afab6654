/*
 * Checks the midiOut and midiIn calls against devices made for testing, in two halves. The first
 * uses TestDeviceFixture: what is sent to the recording output is read back with
 * RecordedMidiMessages, failures are set in advance, and input is injected and returns through a
 * callback. The second registers a device kind whose writes block at the shared g_gate and wraps
 * it with QueueSends, so a test can hold the device stuck and see what a sender gets meanwhile.
 * The calls expect an order: open, prepare a header before a long send, close once nothing is
 * outstanding. Some checks break it on purpose to see the error code.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/midi/DeviceImpl.h"
#include "platform/midi/Messages.h"
#include "platform/midi/MidiDevices.h"
#include "tests/support/TestDeviceFixture.h"
#include "platform/midi/SendQueue.h"

namespace tcr {
namespace {

using TestDevices = TestDeviceFixture;

// A failed query gives a marker instead of a name, so callers can compare one string for both
// outcomes.
std::string OutName(UINT id)
{
    MIDIOUTCAPS caps{};
    if (midiOutGetDevCaps(id, &caps, sizeof caps) != MMSYSERR_NOERROR)
        return "<none>";
    return caps.szPname;
}

TEST_F(TestDevices, NumberingAndNames)
{
    EXPECT_EQ(midiOutGetNumDevs(), 2u);
    EXPECT_EQ(OutName(MIDI_MAPPER), "MIDI Mapper");
    // MIDI_MAPPER is the all-ones id; it is not counted among the two devices above.
    EXPECT_EQ(OutName(static_cast<UINT>(-1)), "MIDI Mapper");
    EXPECT_EQ(OutName(0), "Recording Output");
    EXPECT_EQ(OutName(1), "Refusing Output");
    MIDIOUTCAPS caps{};
    // Ids run from 0 to the count less one, so 2 is the first bad output id and 1 the first bad
    // input id below.
    EXPECT_EQ(midiOutGetDevCaps(2, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(midiInGetNumDevs(), 1u);
    MIDIINCAPS in{};
    ASSERT_EQ(midiInGetDevCaps(0, &in, sizeof in), MMSYSERR_NOERROR);
    EXPECT_STREQ(in.szPname, "Test Input");
    EXPECT_EQ(midiInGetDevCaps(1, &in, sizeof in), MMSYSERR_BADDEVICEID);
    // The forced failure belongs to device 0 alone; the mapper must still give its name.
    FailRecordingOutput(MidiOutCall::GetDevCaps, MMSYSERR_NODRIVER);
    EXPECT_EQ(OutName(0), "<none>");
    EXPECT_EQ(OutName(MIDI_MAPPER), "MIDI Mapper");
}

TEST(MidiErrorTexts, KnownAndUnknownCodes)
{
    char text[128];
    EXPECT_EQ(midiOutGetErrorText(MMSYSERR_BADDEVICEID, text, sizeof text), MMSYSERR_NOERROR);
    EXPECT_STRNE(text, "");
    // An unknown code is reported as an error, yet the buffer is filled with a text all the same.
    EXPECT_EQ(midiOutGetErrorText(12345, text, sizeof text), MMSYSERR_BADERRNUM);
    EXPECT_STREQ(text, "Specified error number is out of range");
    // Eight bytes hold seven characters and the terminator, so the text is cut to "Specifi" and
    // still ends in a null.
    char small[8];
    midiOutGetErrorText(12345, small, sizeof small);
    EXPECT_STREQ(small, "Specifi");
    EXPECT_NE(MidiErrorText(MIDIERR_NOSOUNDFONT).find("TCR95_SOUNDFONT"), std::string::npos);
}

TEST_F(TestDevices, ShortMessagesAreRecordedMaskedWithTimeAndThread)
{
    HMIDIOUT out = 0;
    ASSERT_EQ(midiOutOpen(&out, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    ASSERT_NE(out, 0u);
    EXPECT_EQ(midiOutShortMsg(out, 0x00643C90), MMSYSERR_NOERROR);
    // The low byte 0xB0 is the status and stays; both 0xFF data bytes become 0x7F and the top byte
    // is cleared, which gives 0x007F7FB0.
    std::thread other([&] { EXPECT_EQ(midiOutShortMsg(out, 0xFFFFFFB0), MMSYSERR_NOERROR); });
    // Taken before the join, because a joined std::thread no longer has an id.
    const auto otherId = other.get_id();
    other.join();
    auto rec = RecordedMidiMessages();
    ASSERT_EQ(rec.size(), 2u);
    EXPECT_EQ(rec[0].msg, 0x00643C90u);
    EXPECT_EQ(rec[0].thread, std::this_thread::get_id());
    EXPECT_EQ(rec[1].msg, 0x007F7FB0u) << "data bytes masked to 7 bits, nothing above them";
    EXPECT_EQ(rec[1].thread, otherId);
    // Equal times are allowed, as both sends may fall within one clock tick.
    EXPECT_LE(rec[0].time, rec[1].time);
    EXPECT_EQ(rec[0].handle, out);
    EXPECT_EQ(midiOutClose(out), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutShortMsg(out, 0x90), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(midiOutClose(out), MMSYSERR_INVALHANDLE);
}

TEST_F(TestDevices, RefusingAndFailingOpens)
{
    // Starts as a nonzero value so that the check below proves a failed open writes 0 to the
    // handle.
    HMIDIOUT out = 99;
    EXPECT_EQ(midiOutOpen(&out, kRefusingOutputId, 0, 0, CALLBACK_NULL), MMSYSERR_ALLOCATED);
    EXPECT_EQ(out, 0u);
    SetRefusingOutputError(MIDIERR_NODEVICE);
    EXPECT_EQ(midiOutOpen(&out, kRefusingOutputId, 0, 0, CALLBACK_NULL), MIDIERR_NODEVICE);
    FailRecordingOutput(MidiOutCall::Open, MMSYSERR_NOTENABLED);
    EXPECT_EQ(midiOutOpen(&out, kRecordingOutputId, 0, 0, CALLBACK_NULL), MMSYSERR_NOTENABLED);
    EXPECT_EQ(midiOutOpen(&out, 2, 0, 0, CALLBACK_NULL), MMSYSERR_BADDEVICEID);
    // All the callback type bits together name no callback kind, so the open is refused for its
    // flags.
    EXPECT_EQ(midiOutOpen(&out, 0, 0, 0, 0x00070000), MMSYSERR_INVALFLAG);
    EXPECT_EQ(midiOutOpen(&out, 0, 123456789, 0, CALLBACK_WINDOW), MMSYSERR_INVALPARAM)
        << "not a window";
}

TEST_F(TestDevices, LongMessagesComeBackThroughTheWindow)
{
    std::vector<std::pair<UINT, WPARAM>> msgs;
    std::vector<MIDIHDR*> done;
    // For a finished long message the third argument carries the header's address. The handler
    // fills the local vectors by reference, so the window is deallocated before they go out of
    // scope.
    HWND wnd = AllocateHWnd([&](UINT m, WPARAM w, LPARAM l) {
        msgs.emplace_back(m, w);
        if (m == MM_MOM_DONE)
            done.push_back(reinterpret_cast<MIDIHDR*>(l));
    });
    HMIDIOUT out = 0;
    ASSERT_EQ(midiOutOpen(&out, 0, wnd, 0, CALLBACK_WINDOW), MMSYSERR_NOERROR);
    char a[] = {char(0xF0), 0x7E, 0x7F, 0x09, 0x01, char(0xF7)};
    // The second note, 62, has no status byte of its own. The recording is compared with these
    // exact five bytes, so the message must not be expanded on its way.
    char b[] = {char(0x90), 60, 100, 62, 100}; // running status
    MIDIHDR ha{}, hb{};
    ha.lpData = a;
    ha.dwBufferLength = sizeof a;
    hb.lpData = b;
    hb.dwBufferLength = sizeof b;
    EXPECT_EQ(midiOutLongMsg(out, &ha, sizeof ha), MIDIERR_UNPREPARED);
    // Held messages stay unfinished until the release, so the two STILLPLAYING checks do not
    // depend on timing.
    HoldRecordedLongMessages(true);
    for (MIDIHDR* h : {&ha, &hb}) {
        ASSERT_EQ(midiOutPrepareHeader(out, h, sizeof *h), MMSYSERR_NOERROR);
        ASSERT_EQ(midiOutLongMsg(out, h, sizeof *h), MMSYSERR_NOERROR);
    }
    EXPECT_EQ(midiOutUnprepareHeader(out, &ha, sizeof ha), MIDIERR_STILLPLAYING);
    EXPECT_EQ(midiOutClose(out), MIDIERR_STILLPLAYING);
    ReleaseRecordedLongMessages();
    // The notifications are posted, not called directly, so they arrive only when messages are
    // processed; the loop repeats until a pass handles none.
    while (ProcessPostedMessages() != 0) {
    }
    ASSERT_EQ(done, (std::vector<MIDIHDR*>{&ha, &hb}));
    EXPECT_TRUE(ha.dwFlags & MHDR_DONE);
    EXPECT_EQ(midiOutUnprepareHeader(out, &ha, sizeof ha), MMSYSERR_NOERROR);
    auto rec = RecordedMidiMessages();
    ASSERT_EQ(rec.size(), 2u);
    EXPECT_EQ(rec[0].bytes, std::vector<std::uint8_t>(a, a + sizeof a));
    EXPECT_EQ(rec[1].bytes, std::vector<std::uint8_t>(b, b + sizeof b));
    EXPECT_EQ(midiOutClose(out), MMSYSERR_NOERROR);
    while (ProcessPostedMessages() != 0) {
    }
    // One open, two done and one close. The close is posted too, hence the second round of
    // processing above.
    ASSERT_EQ(msgs.size(), 4u);
    EXPECT_EQ(msgs.front(), std::make_pair(MM_MOM_OPEN, WPARAM{out}));
    EXPECT_EQ(msgs.back(), std::make_pair(MM_MOM_CLOSE, WPARAM{out}));
    DeallocateHWnd(wnd);
}

TEST_F(TestDevices, CloseWaitsForSendsAndThenRefusesThem)
{
    HMIDIOUT out = 0;
    ASSERT_EQ(midiOutOpen(&out, 0, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    std::atomic<bool> go{true};
    std::atomic<int> afterClose{0};
    std::atomic<bool> closed{false};
    std::vector<std::thread> senders;
    for (int t = 0; t < 3; ++t)
        senders.emplace_back([&] {
            while (go) {
                // Read before the send: if the close had already returned by then, a successful
                // send is certainly too late. Read afterwards, it would also count sends that
                // began before the close.
                const bool wasClosed = closed.load();
                const MMRESULT r = midiOutShortMsg(out, 0x00403C90);
                if (wasClosed && r == MMSYSERR_NOERROR)
                    ++afterClose;
            }
        });
    // Gives the senders time to write something; with a count of 0 the checks below would prove
    // nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(midiOutClose(out), MMSYSERR_NOERROR);
    closed = true;
    const auto count = RecordedMidiMessages().size();
    // The senders keep trying on the closed handle during this pause, so a late write would show
    // as a larger count.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    go = false;
    for (auto& s : senders)
        s.join();
    EXPECT_GT(count, 0u);
    EXPECT_EQ(RecordedMidiMessages().size(), count) << "nothing written after the close returned";
    EXPECT_EQ(afterClose.load(), 0);
}

// Filled by the callback; the test itself touches it only before the open and after the close.
std::vector<std::pair<UINT, DWORD_PTR>> g_input;
// Holds the thread of the latest callback, so it is read after the injected data and before the
// close, which calls back again.
std::atomic<std::thread::id> g_inputThread;

void InputCallback(std::uintptr_t, UINT msg, DWORD_PTR instance, DWORD_PTR p1, DWORD_PTR)
{
    EXPECT_EQ(instance, 77u);
    g_input.emplace_back(msg, p1);
    g_inputThread = std::this_thread::get_id();
}

TEST_F(TestDevices, InjectedInputArrivesOnItsOwnThreadWhileStarted)
{
    g_input.clear();
    HMIDIIN in = 0;
    ASSERT_EQ(midiInOpen(&in, kTestInputId, reinterpret_cast<DWORD_PTR>(&InputCallback), 77,
                         CALLBACK_FUNCTION),
              MMSYSERR_NOERROR);
    InjectMidiInput(0x00403C90); // not started yet: dropped
    // Lets the dropped message be dealt with while the input is still stopped; otherwise the start
    // could overtake it.
    WaitMidiInputIdle();
    ASSERT_EQ(midiInStart(in), MMSYSERR_NOERROR);
    InjectMidiInput(0x00003C90);
    InjectMidiInput(0x000000FE);
    WaitMidiInputIdle();
    EXPECT_NE(g_inputThread.load(), std::this_thread::get_id());
    EXPECT_EQ(midiInStop(in), MMSYSERR_NOERROR);
    InjectMidiInput(0x00403C80);
    WaitMidiInputIdle();
    EXPECT_EQ(midiInClose(in), MMSYSERR_NOERROR);
    EXPECT_EQ(midiInStart(in), MMSYSERR_INVALHANDLE);
    // 0x00403C90, injected before the start, and 0x00403C80, injected after the stop, must both be
    // absent.
    const std::vector<std::pair<UINT, DWORD_PTR>> want{
        {MIM_OPEN, 0}, {MIM_DATA, 0x00003C90}, {MIM_DATA, 0xFE}, {MIM_CLOSE, 0}};
    EXPECT_EQ(g_input, want);
}

} // namespace
} // namespace tcr

namespace tcr::mididev {
namespace {

// A device whose every write waits until the test opens its gate, as a
// sequencer port does while the receiving client does not read; it is
// wrapped as the sequencer's outputs are.
struct Gate {
    // Guards the fields below, which the test and the thread writing to the device share.
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
    MMRESULT shortResult = MMSYSERR_NOERROR;
    std::vector<DWORD> got; // what reached the device; 0 for a reset, 1 for a long message
};
// Global because the device is created inside the device kind's open function, where a test has no
// hold on it.
Gate g_gate;

class GatedDevice final : public OutDevice {
public:
    MMRESULT ShortMsg(DWORD msg) override { return Pass(msg); }
    MMRESULT LongMsg(MIDIHDR*, bool& done) override
    {
        // Reports the header as finished when the call returns. While the call waits at the gate
        // the header must not yet be marked done, which the first test below checks.
        done = true;
        return Pass(1);
    }
    MMRESULT Reset() override { return Pass(0); }

private:
    MMRESULT Pass(DWORD what)
    {
        std::unique_lock guard(g_gate.lock);
        // Waiting releases the lock, so OpenGate and Got can take it meanwhile. The message is
        // noted only afterwards, so got lists just what has passed the gate.
        g_gate.changed.wait(guard, [] { return g_gate.open; });
        g_gate.got.push_back(what);
        // Short messages carry a status byte of 0x80 or more, so they cannot be mistaken for the
        // markers 0 and 1, which always succeed.
        return what > 1 ? g_gate.shortResult : MMSYSERR_NOERROR;
    }
};

const DeviceKind kGatedKind = {
    "gated",
    [](std::vector<DeviceInfo>& devices) { devices.push_back({"Gated Output"}); },
    nullptr,
    [](const DeviceInfo&, OutSink& sink, HMIDIOUT, MMRESULT& error) {
        // The gated device is reached only through the queue; a null result is turned into an
        // out-of-memory error for the open.
        auto device = QueueSends(std::make_unique<GatedDevice>(), sink);
        error = device ? MMSYSERR_NOERROR : MMSYSERR_NOMEM;
        return device;
    },
    nullptr,
    nullptr,
};

void OpenGate(bool open)
{
    {
        // Changed under the lock, or the change could slip in between a waiter's test of the flag
        // and its sleep, and the wakeup would be lost.
        std::lock_guard guard(g_gate.lock);
        g_gate.open = open;
    }
    g_gate.changed.notify_all();
}

class QueuedSends : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseDeviceKinds({&kGatedKind});
        std::lock_guard guard(g_gate.lock);
        g_gate.open = false;
        g_gate.shortResult = MMSYSERR_NOERROR;
        g_gate.got.clear();
    }
    void TearDown() override
    {
        // A test that ended early may leave a write waiting in Pass; it has to get through before
        // the device kinds are replaced.
        OpenGate(true);
        UseDeviceKinds({});
    }
    std::vector<DWORD> Got()
    {
        std::lock_guard guard(g_gate.lock);
        return g_gate.got;
    }
};

TEST_F(QueuedSends, ASenderNeverWaitsForTheDeviceAndEverythingArrivesInOrder)
{
    HMIDIOUT out = 0;
    ASSERT_EQ(midiOutOpen(&out, 0, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    std::vector<DWORD> sent;
    // The key number differs in each message, so a swapped or lost one shows: for i = 60 the value
    // is 0x00643C90.
    for (DWORD i = 0; i < 100; ++i)
        sent.push_back(0x90 | (i << 8) | (100u << 16));
    // As the timer thread sends, with the device stuck.
    auto sends = std::async(std::launch::async, [&] {
        // Keeps the last nonzero result; one refused send among the hundred is enough to fail the
        // check.
        MMRESULT worst = MMSYSERR_NOERROR;
        for (DWORD msg : sent)
            if (const MMRESULT r = midiOutShortMsg(out, msg))
                worst = r;
        return worst;
    });
    // The gate is still shut here, so a send that waited for the device could not finish however
    // long the limit.
    ASSERT_EQ(sends.wait_for(std::chrono::seconds(10)), std::future_status::ready)
        << "a send waited for the device";
    EXPECT_EQ(sends.get(), MMSYSERR_NOERROR);
    char bytes[] = {char(0xF0), 0x7E, 0x7F, 0x09, 0x01, char(0xF7)};
    MIDIHDR hdr{};
    hdr.lpData = bytes;
    hdr.dwBufferLength = sizeof bytes;
    ASSERT_EQ(midiOutPrepareHeader(out, &hdr, sizeof hdr), MMSYSERR_NOERROR);
    ASSERT_EQ(midiOutLongMsg(out, &hdr, sizeof hdr), MMSYSERR_NOERROR);
    EXPECT_EQ(hdr.dwFlags & MHDR_DONE, 0u) << "not played yet";
    // The close refuses at once instead of waiting for the stuck long message, and the handle
    // stays usable.
    EXPECT_EQ(midiOutClose(out), MIDIERR_STILLPLAYING);

    // The reset waits for all before it; then the header is back.
    OpenGate(true);
    EXPECT_EQ(midiOutReset(out), MMSYSERR_NOERROR);
    // The hundred short messages, then 1 for the long message and 0 for the reset, in the order
    // sent.
    std::vector<DWORD> want = sent;
    want.push_back(1);
    want.push_back(0);
    EXPECT_EQ(Got(), want);
    EXPECT_NE(hdr.dwFlags & MHDR_DONE, 0u);
    EXPECT_EQ(midiOutUnprepareHeader(out, &hdr, sizeof hdr), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutClose(out), MMSYSERR_NOERROR);
}

TEST_F(QueuedSends, AFullQueueAndAVanishedDeviceAreReportedToTheSender)
{
    HMIDIOUT out = 0;
    ASSERT_EQ(midiOutOpen(&out, 0, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    // The writer holds one message at the gate; the queue takes the rest up
    // to its size.
    int busy = 0;
    for (std::size_t i = 0; i < kSendQueueCapacity + 10; ++i)
        if (midiOutShortMsg(out, 0x90 | (60u << 8)) == MIDIERR_NOTREADY)
            ++busy;
    // If the writer has already taken a message, the queue accepts its capacity plus one and 9
    // sends are refused; if it has not yet done so, 10 are.
    EXPECT_GE(busy, 9);
    EXPECT_LE(busy, 10);
    // The port goes away: the next sends hear of it.
    {
        std::lock_guard guard(g_gate.lock);
        g_gate.shortResult = MIDIERR_NODEVICE;
    }
    OpenGate(true);
    // Returns after the messages queued before it have reached the device, so the failure is known
    // by the next send.
    midiOutReset(out);
    EXPECT_EQ(midiOutShortMsg(out, 0x80 | (60u << 8)), MIDIERR_NODEVICE);
    // A vanished device must not keep the handle from being closed.
    EXPECT_EQ(midiOutClose(out), MMSYSERR_NOERROR);
}

} // namespace
} // namespace tcr::mididev
