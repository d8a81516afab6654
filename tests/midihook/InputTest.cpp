// midiHandler (MIDI thru with the drum map), CircbufPutEvent, and the
// library's exports.
#include "platform/midi/MidiDevices.h"
#include "tests/midihook/HookTestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace tcr::test {
namespace {

constexpr UINT kMimData = MIM_DATA;
constexpr UINT kMimLongData = MIM_LONGDATA;

class InputTest : public HookTest {
protected:
    // SetUp calls Fresh virtually, so these settings are in place before each test body as well as
    // after each explicit call.
    void Fresh() override {
        HookTest::Fresh();
        // Channels count from 0, so 9 is the low digit of status 0x99 and 0x89. The two entries
        // below are the only ones that differ from the identity map.
        ctl.DrumChannel = 9;
        ctl.DrumMap[36] = 40;
        ctl.DrumMap[60] = 61;
    }
};

struct InputCase {
    const char* what;
    bool drumMap;
    bool notify;
    bool output;
    UINT msg;
    DWORD param1;
    std::optional<DWORD> echo; // what reaches the output
    bool reported;             // MPM_INPUT with the message as received
};

TEST_F(InputTest, InputIsEchoedWithDrumNotesMappedAndReported) {
    // In the first case 0x24 is note 36 on channel 9, so the echo carries 40 with the velocity
    // kept. Note 60 on channel 0 stays 60 although the map holds 61 for it, and in the controller
    // case 36 is a controller number, not a note.
    const InputCase cases[] = {
        {"drum note-on mapped", true, true, true, kMimData, Short(0x99, 0x24, 0x64),
         Short(0x99, 40, 0x64), true},
        {"drum note-off mapped", true, true, true, kMimData, Short(0x89, 0x24, 0),
         Short(0x89, 40, 0), true},
        {"other channel unchanged", true, true, true, kMimData, Short(0x90, 60, 100),
         Short(0x90, 60, 100), true},
        {"drum controller unchanged", true, true, true, kMimData, Short(0xB9, 36, 100),
         Short(0xB9, 36, 100), true},
        {"drum map off", false, true, true, kMimData, Short(0x99, 0x24, 0x64),
         Short(0x99, 0x24, 0x64), true},
        {"not listening", true, false, true, kMimData, Short(0x99, 60, 1), Short(0x99, 61, 1),
         false},
        {"active sensing", true, true, true, kMimData, 0xFE, std::nullopt, false},
        {"timing clock", true, true, true, kMimData, 0xF8, std::nullopt, false},
        {"no output open", true, true, false, kMimData, Short(0x99, 0x24, 0x64), std::nullopt,
         false},
        {"long input ignored", true, true, true, kMimLongData, Short(0x99, 0x24, 0x64),
         std::nullopt, false},
    };
    for (const InputCase& c : cases) {
        // Without a new record and empty lists, a case would see the messages of the one before
        // it, and a closed output would stay closed.
        Fresh();
        ctl.EnableDrumMap = c.drumMap;
        ctl.InputNotify = c.notify;
        if (!c.output)
            ctl.Out = 0;
        // The control record travels as the integer instance argument. The time stamp 12345 must
        // not show up in what is posted.
        midiHandler(0x11, c.msg, reinterpret_cast<DWORD_PTR>(&ctl), c.param1, 12345);
        const std::vector<Sent> sent = Recorder::Instance().SentList();
        // The count is asserted because the element is read next; a wrong count ends the whole
        // test, not just this case.
        ASSERT_EQ(sent.size(), c.echo ? 1u : 0u) << c.what;
        if (c.echo) {
            EXPECT_EQ(sent[0].out, kOut);
            EXPECT_EQ(sent[0].msg, *c.echo) << c.what;
        }
        const std::vector<Posted> posted = Recorder::Instance().PostedList();
        ASSERT_EQ(posted.size(), c.reported ? 1u : 0u) << c.what;
        if (c.reported) {
            EXPECT_EQ(posted[0].wnd, kWnd);
            EXPECT_EQ(posted[0].msg, MPM_INPUT);
            // The report holds the message as it came in, with note 36, even when the echo was
            // mapped to 40.
            EXPECT_EQ(posted[0].wParam, c.param1) << c.what;
            EXPECT_EQ(posted[0].lParam, 0);
        }
    }
}

TEST_F(InputTest, ThruGetsNoneOfThePlaybackTreatments) {
    ctl.SynthFlag = false;
    ctl.Volume = 40;
    ctl.Transpose = 7;
    ctl.ChannelOn[2] = false;
    ctl.MuteMSBBank = true;
    // Both messages are on channel 2, which is switched off above, and the second is controller 0,
    // the high byte of a bank select. Each must still come out unchanged.
    for (DWORD m : {Short(0x92, 60, 100), Short(0xB2, 0, 1)})
        midiHandler(0x11, kMimData, reinterpret_cast<DWORD_PTR>(&ctl), m, 0);
    EXPECT_EQ(Recorder::Instance().SentMessages(),
              (std::vector<DWORD>{Short(0x92, 60, 100), Short(0xB2, 0, 1)}));
    EXPECT_TRUE(Recorder::Instance().PostedList().empty());
}

using Slot = std::array<unsigned char, 12>;

TEST(Circbuf, PutsUntilFullAndWrapsTheWritePosition) {
    Slot slots[2] = {};
    TCircbufRec buf{};
    // Distinct patterns in the reserved fields show at the end whether a put wrote outside the
    // fields it owns.
    buf.Reserved1 = 0x11111111;
    buf.Reserved2 = 0x22222222;
    buf.Reserved3 = 0x33333333;
    buf.Reserved4 = 0x4444;
    buf.BufferStart = &slots[0];
    // The end points one past the last slot. A write position that reaches it has to go back to
    // the start within the same put.
    buf.BufferEnd = &slots[2];
    buf.WritePosition = &slots[0];
    buf.Capacity = 2;
    buf.Count = 0;

    const TMidiEventRec first{100, 0x90, 60, 100, 0};
    const TMidiEventRec second{200, 0x51, 0, 0, 500000};
    const TMidiEventRec third{300, 0x80, 60, 0, 0};
    EXPECT_TRUE(CircbufPutEvent(&buf, &first));
    EXPECT_EQ(buf.WritePosition, &slots[1]);
    EXPECT_TRUE(CircbufPutEvent(&buf, &second));
    EXPECT_EQ(buf.WritePosition, buf.BufferStart);
    EXPECT_EQ(buf.Count, 2);
    // The write position equals the start both when the buffer is empty and when it is full, so
    // only Count against Capacity can tell that this put must be refused.
    EXPECT_FALSE(CircbufPutEvent(&buf, &third));
    EXPECT_EQ(buf.Count, 2);
    EXPECT_EQ(buf.WritePosition, buf.BufferStart);
    EXPECT_EQ(std::memcmp(&slots[0], &first, 12), 0);
    EXPECT_EQ(std::memcmp(&slots[1], &second, 12), 0);
    EXPECT_EQ(buf.Reserved1, 0x11111111);
    EXPECT_EQ(buf.Reserved2, 0x22222222);
    EXPECT_EQ(buf.Reserved3, 0x33333333);
    EXPECT_EQ(buf.Reserved4, 0x4444);

    // The owner takes one out; the next put goes to the slot after the last.
    buf.Count = 1;
    // The write position is still at slot 0, so the third event replaces the first and the
    // position moves on to slot 1.
    EXPECT_TRUE(CircbufPutEvent(&buf, &third));
    EXPECT_EQ(std::memcmp(&slots[0], &third, 12), 0);
    EXPECT_EQ(buf.WritePosition, &slots[1]);
}

TEST(Circbuf, ZeroCapacityAndMissingArgumentsPutNothing) {
    TCircbufRec buf{};
    const TMidiEventRec event{};
    // With capacity 0 and count 0 the buffer is full from the start, so its null pointers must not
    // be written through.
    EXPECT_FALSE(CircbufPutEvent(&buf, &event));
    EXPECT_FALSE(CircbufPutEvent(nullptr, &event));
    // Now there is room, so the refusal below can come only from the missing event.
    buf.Capacity = 1;
    EXPECT_FALSE(CircbufPutEvent(&buf, nullptr));
    EXPECT_EQ(buf.Count, 0);
}

} // namespace
} // namespace tcr::test

namespace tcr::test {
namespace {

// The program binds the callbacks by name at load time.
TEST(MidihookLibrary, ExportsItsCallbacksByName) {
    const char* bin = std::getenv("TCR95_BIN_DIR");
    if (!bin)
        GTEST_SKIP() << "TCR95_BIN_DIR is not set";
    const std::string path = std::string(bin) + "/libmidihook.so";
    // RTLD_NOLOAD gives a handle only if the library is already in the process. A null result
    // therefore means that this test runs with a different copy, and comparing addresses would
    // prove nothing.
    void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(lib, nullptr) << path << " is not the library this test is linked with";
    // Equal addresses show that the plain, unmangled name leads to the same function the test was
    // linked with.
    EXPECT_EQ(dlsym(lib, "TimerEvent"), reinterpret_cast<void*>(&TimerEvent));
    EXPECT_EQ(dlsym(lib, "SecEvent"), reinterpret_cast<void*>(&SecEvent));
    EXPECT_EQ(dlsym(lib, "CircbufPutEvent"), reinterpret_cast<void*>(&CircbufPutEvent));
    EXPECT_EQ(dlsym(lib, "midiHandler"), reinterpret_cast<void*>(&midiHandler));
    EXPECT_EQ(dlsym(lib, "MidiHookSetServices"), reinterpret_cast<void*>(&MidiHookSetServices));
    // Gives back only the reference dlopen took; the library stays loaded because the test is
    // linked with it.
    dlclose(lib);
}

} // namespace
} // namespace tcr::test
