/*
 * Drives TMidiOutput against test devices, from choosing one through opening and sending to
 * closing. What it sends lands in a record that the tests read back, while finished long messages
 * are announced by posted messages and stay pending until the test pumps them. The device can be
 * told to refuse a call or to hold long messages. A refused open is only noted in LastError, but
 * wrong use and refused sends or closes raise EmidioutputError, which Raised turns into text to
 * compare.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "midi/MidiOut.h"
#include "platform/midi/Messages.h"
#include "platform/midi/MidiDevices.h"
#include "tests/support/TestDeviceFixture.h"

namespace tcr {
namespace {

void Drain()
{
    // Repeats until a pass handles nothing, since handling one message may post another.
    while (ProcessPostedMessages() != 0) {
    }
}

using MidiOutTest = TestDeviceFixture;

// The message of the EmidioutputError that f raises, or "" when none.
template <class F>
std::string Raised(F f)
{
    // Only EmidioutputError is caught; an exception of another type goes on and fails the test.
    try {
        f();
    } catch (const EmidioutputError& e) {
        return e.what();
    }
    return "";
}

TEST_F(MidiOutTest, SelectingByNumberAndByName)
{
    TMidiOutput out;
    EXPECT_EQ(out.DeviceID(), 0);
    // -1 is a real choice, the MIDI Mapper, and does not mean that no device is selected.
    out.SetDeviceID(-1);
    EXPECT_EQ(out.DeviceID(), -1);
    EXPECT_EQ(out.ProductName(), "MIDI Mapper");
    EXPECT_EQ(out.Technology, MOD_MAPPER);
    out.SetDeviceID(0);
    EXPECT_EQ(out.ProductName(), "Recording Output");
    out.SetProductName("Refusing Output");
    EXPECT_EQ(out.DeviceID(), 1);
    out.SetProductName("MIDI Mapper");
    EXPECT_EQ(out.DeviceID(), -1);
    EXPECT_EQ(Raised([&] { out.SetProductName("recording output"); }),
              "MIDI output Device recording output not installed")
        << "names compare case-sensitively";
    EXPECT_EQ(out.DeviceID(), -1);
}

TEST_F(MidiOutTest, InvalidDeviceNumbersKeepTheSelection)
{
    TMidiOutput out;
    out.SetDeviceID(0);
    // The outputs are 0 and 1 and the mapper is -1, so 2 and -2 are the nearest numbers outside
    // the range on either side.
    for (int id : {2, 3, 1000, -2, -100}) {
        EXPECT_EQ(Raised([&] { out.SetDeviceID(id); }), "Invalid device ID") << id;
        EXPECT_EQ(out.DeviceID(), 0);
        EXPECT_EQ(out.ProductName(), "Recording Output");
    }
}

TEST_F(MidiOutTest, ARefusedOpenSetsLastErrorAndRaisesNothing)
{
    TMidiOutput out;
    // Selecting this device works; the refusal comes only at Open.
    out.SetDeviceID(kRefusingOutputId);
    out.Open();
    EXPECT_EQ(out.LastError, MMSYSERR_ALLOCATED);
    EXPECT_EQ(out.Handle, 0u);
    EXPECT_EQ(out.State, TMidiOutputState::Closed);
    EXPECT_EQ(out.GetErrorText(out.LastError), MidiErrorText(MMSYSERR_ALLOCATED));
    out.SetDeviceID(0); // still closed: may change
    out.Open();
    EXPECT_EQ(out.LastError, 0);
    EXPECT_NE(out.Handle, 0u);
    EXPECT_EQ(out.State, TMidiOutputState::Open);
}

TEST_F(MidiOutTest, OpenDeviceRefusesChangesAndSendsMessages)
{
    TMidiOutput out;
    // Opens through the mapper, yet the messages below are still found in the record.
    out.SetDeviceID(-1);
    out.Open();
    ASSERT_EQ(out.LastError, 0);
    const HMIDIOUT handle = out.Handle;
    out.Open(); // already open: keeps its handle
    EXPECT_EQ(out.Handle, handle);
    EXPECT_EQ(Raised([&] { out.SetDeviceID(0); }), "Change to DeviceID while device was open");
    EXPECT_EQ(Raised([&] { out.SetProductName("Recording Output"); }),
              "Change to ProductName while device was open");
    out.SendShortMsg(0x90, 60, 100);
    out.SendEvent({0xB0, 7, 90, 0, nullptr});
    const std::uint8_t sysex[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    // An event with a data length goes out as a long message; the one above, with length 0, goes
    // out as a short one.
    out.SendEvent({0, 0, 0, sizeof sysex, sysex});
    out.SendLongMsg(sysex, 0); // nothing
    out.Close();
    EXPECT_EQ(out.Handle, 0u);
    EXPECT_EQ(out.State, TMidiOutputState::Closed);
    const auto rec = RecordedMidiMessages();
    // Two short messages, the sysex and the reset made by Close; the send of length 0 left no
    // entry.
    ASSERT_EQ(rec.size(), 4u);
    // The status is in the lowest byte and the data bytes follow upwards: 0x90, then 60 as 0x3C,
    // then 100 as 0x64.
    EXPECT_EQ(rec[0].msg, 0x00643C90u);
    EXPECT_EQ(rec[1].msg, 0x005A07B0u);
    EXPECT_EQ(rec[2].bytes, std::vector<std::uint8_t>(sysex, sysex + sizeof sysex));
    EXPECT_TRUE(rec[3].isLong && rec[3].bytes.empty()) << "the close resets the device";
    EXPECT_EQ(Raised([&] { out.SendEvent({0x90, 60, 0, 0, nullptr}); }),
              "MIDI Output device not open");
    out.Close(); // closed already: only clears the handle
    EXPECT_EQ(out.State, TMidiOutputState::Closed);
    Drain();
}

TEST_F(MidiOutTest, TwoLongMessagesAreEachReleasedByTheirOwnDone)
{
    TMidiOutput out;
    int events = 0;
    TMidiOutput* sender = nullptr;
    out.Onmidioutput = [&](TMidiOutput* s) {
        ++events;
        sender = s;
    };
    out.SetDeviceID(0);
    out.Open();
    // Clears the open notice out of the queue, so that each ProcessPostedMessages(1) below handles
    // exactly one done message.
    Drain(); // MM_MOM_OPEN
    std::uint8_t buffer[] = {0xF0, 0x41, 0x10, 0x42, 0x12, 0xF7};
    out.SendLongMsg(buffer, sizeof buffer);
    buffer[1] = 0x43; // the caller's buffer may be reused at once
    out.SendLongMsg(buffer, sizeof buffer);
    EXPECT_EQ(out.PendingLongMessages(), 2u);
    EXPECT_EQ(events, 0) << "released only through the window";
    ProcessPostedMessages(1);
    EXPECT_EQ(out.PendingLongMessages(), 1u);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(sender, &out);
    ProcessPostedMessages(1);
    EXPECT_EQ(out.PendingLongMessages(), 0u);
    EXPECT_EQ(events, 2);
    const auto rec = RecordedMidiMessages();
    ASSERT_EQ(rec.size(), 2u);
    // Still 0x41 although the buffer was changed before the second send, so the first message kept
    // its own bytes.
    EXPECT_EQ(rec[0].bytes[1], 0x41);
    EXPECT_EQ(rec[1].bytes[1], 0x43);
}

TEST_F(MidiOutTest, RefusedCallsRaiseTheDeviceText)
{
    TMidiOutput out;
    out.SetDeviceID(0);
    out.Open();
    const std::uint8_t bytes[] = {0x90, 60, 100};
    struct Case {
        MidiOutCall call;
        MMRESULT code;
    };
    // Prepare and LongMsg fail at different steps of the same SendLongMsg, and neither may leave a
    // header pending.
    for (const Case& c : {Case{MidiOutCall::ShortMsg, MIDIERR_NOTREADY},
                          Case{MidiOutCall::Prepare, MMSYSERR_NOMEM},
                          Case{MidiOutCall::LongMsg, MIDIERR_NOTREADY}}) {
        FailRecordingOutput(c.call, c.code);
        const std::string text = Raised([&] {
            if (c.call == MidiOutCall::ShortMsg)
                out.SendShortMsg(0x90, 60, 100);
            else
                out.SendLongMsg(bytes, sizeof bytes);
        });
        EXPECT_EQ(text, MidiErrorText(c.code));
        EXPECT_EQ(out.LastError, c.code);
        EXPECT_EQ(out.PendingLongMessages(), 0u) << "a refused header goes at once";
        // A failure stays in force until it is lifted, so without this the next case could fail
        // for the wrong reason.
        FailRecordingOutput(c.call, MMSYSERR_NOERROR);
    }
    // Close resets the device first, so a refused reset stops it while the output is still open
    // and a second Close can succeed.
    FailRecordingOutput(MidiOutCall::Reset, MMSYSERR_ERROR);
    EXPECT_EQ(Raised([&] { out.Close(); }), MidiErrorText(MMSYSERR_ERROR));
    EXPECT_EQ(out.State, TMidiOutputState::Open) << "a failed close changes nothing";
    FailRecordingOutput(MidiOutCall::Reset, MMSYSERR_NOERROR);
    out.Close();
    EXPECT_EQ(out.State, TMidiOutputState::Closed);
    EXPECT_EQ(out.GetErrorText(54321), "Specified error number is out of range");
}

TEST_F(MidiOutTest, HeadersStillHeldAtDestructionAreFreed)
{
    HoldRecordedLongMessages(true);
    // Held by pointer so that the test chooses the moment of destruction, with both headers still
    // out.
    auto out = std::make_unique<TMidiOutput>();
    out->SetDeviceID(0);
    out->Open();
    const std::uint8_t bytes[] = {0xF0, 0x01, 0xF7};
    out->SendLongMsg(bytes, sizeof bytes);
    out->SendLongMsg(bytes, sizeof bytes);
    EXPECT_EQ(out->PendingLongMessages(), 2u);
    out.reset(); // closes (the reset hands the headers back) and frees them
    Drain();     // the late MM_MOM_DONE find no window
}

TEST_F(MidiOutTest, ACloseWhileAnotherThreadSendsLeavesNothingAfterIt)
{
    TMidiOutput out;
    out.SetDeviceID(0);
    out.Open();
    // Copied before the thread starts, because Close clears out.Handle while the thread is still
    // sending.
    const HMIDIOUT handle = out.Handle;
    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};
    std::thread timer([&] { // as the callback library does, straight to the handle
        while (!stop) {
            if (midiOutShortMsg(handle, 0x00403C90) == MMSYSERR_NOERROR)
                ++sent;
            std::this_thread::yield();
        }
    });
    // Waits until sends are getting through, so that the close falls in the middle of the traffic.
    while (sent < 50)
        std::this_thread::yield();
    out.Close();
    const auto atClose = RecordedMidiMessages();
    // Gives the thread time to go on trying the closed handle; a message that still got through
    // would make the second list longer.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    stop = true;
    timer.join();
    const auto after = RecordedMidiMessages();
    EXPECT_EQ(after.size(), atClose.size());
    std::size_t shorts = 0;
    // The reset at the close is recorded as a long message, so only the short ones are counted
    // against sent.
    for (const auto& m : after)
        shorts += m.isLong ? 0 : 1;
    EXPECT_EQ(shorts, static_cast<std::size_t>(sent.load()))
        << "every send that succeeded reached the device, none after the close";
}

} // namespace
} // namespace tcr
