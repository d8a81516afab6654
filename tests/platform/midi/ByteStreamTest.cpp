// How the device layer reads MIDI byte streams and ALSA events.
#include <gtest/gtest.h>

#include <alsa/asoundlib.h>
#include <unistd.h>

#include <vector>

#include "platform/midi/AlsaDecode.h"
#include "platform/midi/DeviceImpl.h"
#include "platform/midi/MidiDevices.h"

namespace tcr::mididev {
namespace {

// Collects what the two callbacks of SplitMidiBytes deliver. Short and exclusive messages are kept
// apart, so the order between the two kinds isn't recorded.
struct Split {
    std::vector<DWORD> shorts;
    std::vector<std::vector<std::uint8_t>> sysex;
};

Split SplitOf(const std::vector<std::uint8_t>& bytes)
{
    Split s;
    // The bytes of an exclusive message are copied inside the callback, so the result doesn't
    // depend on how long the pointer stays valid.
    SplitMidiBytes(
        bytes.data(), bytes.size(), [&](DWORD m) { s.shorts.push_back(m); },
        [&](const std::uint8_t* p, std::size_t n) { s.sysex.emplace_back(p, p + n); });
    return s;
}

TEST(SplitMidiBytes, ChannelMessagesSysExAndDamagedStreams)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::vector<DWORD> shorts;
        std::size_t sysexCount;
    };
    // A short message is packed with the status in the low byte and the data bytes above it: 0x90,
    // 60, 100 becomes 0x643C90. Under running status the next pair, 62 and 90, reuses 0x90 and
    // gives 0x5A3E90. Incomplete messages are dropped without a report, and an exclusive message
    // counts only once its 0xF7 has arrived.
    const Case cases[] = {
        {"running status", {0x90, 60, 100, 62, 90, 0xC1, 5, 7}, {0x643C90, 0x5A3E90, 0x05C1, 0x07C1}, 0},
        {"sysex between notes", {0x90, 60, 1, 0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7, 0x80, 60, 0}, {0x013C90, 0x3C80}, 1},
        {"real-time inside a message", {0x90, 0xF8, 60, 100}, {0xF8, 0x643C90}, 0},
        {"stray data first", {1, 2, 0xB0, 7, 100}, {0x6407B0}, 0},
        {"cut short at the end", {0x90, 60}, {}, 0},
        {"interrupted by a status", {0x90, 60, 0xE0, 0, 64}, {0x4000E0}, 0},
        {"unterminated sysex", {0xF0, 1, 2, 0x90, 60, 100}, {0x643C90}, 0},
        {"system common", {0xF2, 1, 2, 0xF6, 0xF3, 4}, {0x0201F2, 0xF6, 0x04F3}, 0},
    };
    for (const Case& c : cases) {
        const Split s = SplitOf(c.bytes);
        EXPECT_EQ(s.shorts, c.shorts) << c.what;
        EXPECT_EQ(s.sysex.size(), c.sysexCount) << c.what;
    }
    // The table compares only the number of exclusive messages; this checks that the contents
    // include both the opening 0xF0 and the closing 0xF7.
    const Split s = SplitOf({0xF0, 0x41, 0x10, 0xF7});
    ASSERT_EQ(s.sysex.size(), 1u);
    EXPECT_EQ(s.sysex[0], (std::vector<std::uint8_t>{0xF0, 0x41, 0x10, 0xF7}));
}

// The event is zeroed, so channel and data are 0 unless a test sets them.
snd_seq_event_t Event(snd_seq_event_type_t type)
{
    snd_seq_event_t ev{};
    ev.type = type;
    return ev;
}

TEST(PackSeqEvent, ShortMessagesComeBackRaw)
{
    // Two places are needed because a 14-bit controller event turns into two short messages; the
    // return value tells how many were filled.
    DWORD m[2] = {};
    auto ev = Event(SND_SEQ_EVENT_NOTEON);
    ev.data.note = {9, 36, 0, 0, 0};
    ASSERT_EQ(PackSeqEvent(ev, m), 1);
    // Channel 9 gives status 0x99 and note 36 is 0x24. Turning this into a note-off would change
    // what the sender sent.
    EXPECT_EQ(m[0], 0x002499u) << "velocity 0 stays a note-on";

    ev = Event(SND_SEQ_EVENT_PITCHBEND);
    ev.data.control.channel = 2;
    struct Bend {
        int value;
        DWORD packed;
    };
    // ALSA centres the bend at 0, while the wire format runs from 0 to 16383, so 8192 is added and
    // the sum is split into 7-bit halves. The value 1 becomes 8193, low byte 0x01 and high byte
    // 0x40, which packs with status 0xE2 to 0x4001E2.
    for (const Bend b : {Bend{0, 0x4000E2}, Bend{-8192, 0x0000E2}, Bend{8191, 0x7F7FE2},
                         Bend{1, 0x4001E2}}) {
        ev.data.control.value = b.value;
        ASSERT_EQ(PackSeqEvent(ev, m), 1);
        EXPECT_EQ(m[0], b.packed) << b.value;
    }

    ev = Event(SND_SEQ_EVENT_CONTROLLER);
    ev.data.control.channel = 15;
    ev.data.control.param = 7;
    ev.data.control.value = 100;
    ASSERT_EQ(PackSeqEvent(ev, m), 1);
    EXPECT_EQ(m[0], 0x6407BFu);

    ev = Event(SND_SEQ_EVENT_CONTROL14);
    ev.data.control.param = 7;
    // The value holds 100 in its upper seven bits and 5 in the lower. The upper part goes to
    // controller 7 and the lower to controller 39 (0x27), 32 above it, with the upper part first.
    ev.data.control.value = (100 << 7) | 5;
    ASSERT_EQ(PackSeqEvent(ev, m), 2);
    EXPECT_EQ(m[0], 0x6407B0u);
    EXPECT_EQ(m[1], 0x0527B0u);

    ev = Event(SND_SEQ_EVENT_PGMCHANGE);
    ev.data.control.channel = 1;
    ev.data.control.value = 19;
    ASSERT_EQ(PackSeqEvent(ev, m), 1);
    EXPECT_EQ(m[0], 0x13C1u);

    ASSERT_EQ(PackSeqEvent(Event(SND_SEQ_EVENT_SENSING), m), 1);
    EXPECT_EQ(m[0], 0xFEu);
    ASSERT_EQ(PackSeqEvent(Event(SND_SEQ_EVENT_CLOCK), m), 1);
    EXPECT_EQ(m[0], 0xF8u);
    // Zero means that the event has no short form: exclusive data doesn't fit, and a subscription
    // notice isn't MIDI data.
    EXPECT_EQ(PackSeqEvent(Event(SND_SEQ_EVENT_SYSEX), m), 0);
    EXPECT_EQ(PackSeqEvent(Event(SND_SEQ_EVENT_PORT_SUBSCRIBED), m), 0);
}

TEST(RealDevices, MapperAndSynthesizerAlwaysThere)
{
    // The checks below hold only for the real device list, so a test that left the test devices
    // switched on is caught here first.
    ASSERT_FALSE(UsingTestMidiDevices());
    const UINT outs = midiOutGetNumDevs();
    ASSERT_GE(outs, 1u);
    MIDIOUTCAPS caps{};
    ASSERT_EQ(midiOutGetDevCaps(MIDI_MAPPER, &caps, sizeof caps), MMSYSERR_NOERROR);
    EXPECT_STREQ(caps.szPname, "MIDI Mapper");
    ASSERT_EQ(midiOutGetDevCaps(0, &caps, sizeof caps), MMSYSERR_NOERROR);
    EXPECT_STREQ(caps.szPname, "Built-in Synthesizer");
    EXPECT_EQ(caps.wTechnology, MOD_SWSYNTH);
    // Device numbers start at 0, so the count itself is the first invalid one.
    EXPECT_EQ(midiOutGetDevCaps(outs, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
    // Without the sequencer the synthesizer is the only output and there are no inputs. With it
    // the counts depend on the machine and aren't checked.
    if (::access("/dev/snd/seq", F_OK) != 0) { // no sequencer, as in CI
        EXPECT_EQ(outs, 1u);
        EXPECT_EQ(midiInGetNumDevs(), 0u);
        HMIDIIN in = 0;
        EXPECT_EQ(midiInOpen(&in, 0, 0, 0, CALLBACK_NULL), MMSYSERR_BADDEVICEID);
    }
}

} // namespace
} // namespace tcr::mididev
