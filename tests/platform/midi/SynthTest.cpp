#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/midi/MidiDevices.h"
#include "platform/midi/Synth.h"

namespace tcr {
namespace {

// Root mean square of the samples from from up to but not including to; a constant 0.5 gives 0.5.
// The range must not be empty, as that divides 0 by 0.
double Rms(const std::vector<float>& v, std::size_t from, std::size_t to)
{
    double sum = 0;
    for (std::size_t i = from; i < to; ++i)
        sum += double(v[i]) * v[i];
    return std::sqrt(sum / double(to - from));
}

TEST(BuiltinSynth, RendersANoteAndIsSilentAfterAReset)
{
    ASSERT_FALSE(FindSoundFont().empty()) << "install timgm6mb-soundfont";
    MMRESULT error = MMSYSERR_ERROR;
    auto synth = BuiltinSynth::Create(false, error, 44100);
    ASSERT_TRUE(synth) << MidiErrorText(error);
    EXPECT_EQ(error, MMSYSERR_NOERROR);
    constexpr std::size_t kBlock = 4410; // 100 ms
    std::vector<float> l(kBlock), r(kBlock);
    synth->Render(l.data(), r.data(), kBlock);
    EXPECT_LT(Rms(l, 0, kBlock), 1e-6) << "silent before any note";
    // Packed from the low byte up: status 0x90, key 0x3C = 60, velocity 0x7F = 127.
    synth->ShortMsg(0x007F3C90); // note on, middle C, full velocity
    synth->Render(l.data(), r.data(), kBlock);
    EXPECT_GT(Rms(l, 0, kBlock), 0.005);
    EXPECT_GT(Rms(r, 0, kBlock), 0.005);
    synth->Reset();
    for (int i = 0; i < 5; ++i) // the reverb's tail dies away
        synth->Render(l.data(), r.data(), kBlock);
    EXPECT_LT(Rms(l, 0, kBlock), 1e-4);
}

// Stop sends all notes off and then All Sound Off on each channel: the notes
// and the reverb and chorus they fed fall silent within a few milliseconds
// (without the effects muted the tail rang on for most of a second); the
// next note has its reverb again, and All Sound Off on a single channel
// leaves the other channels' tails alone.
TEST(BuiltinSynth, AllSoundOffOnEveryChannelSilencesTheEffectsUntilTheNextNote)
{
    MMRESULT error = MMSYSERR_ERROR;
    auto synth = BuiltinSynth::Create(false, error, 44100);
    ASSERT_TRUE(synth) << MidiErrorText(error);
    constexpr std::size_t kBlock = 441; // 10 ms
    std::vector<float> l(kBlock), r(kBlock);
    auto cc = [&](int chan, int number, int value) { synth->ShortMsg(DWORD(0xB0 | chan) | DWORD(number) << 8 | DWORD(value) << 16); };
    auto chord = [&] {
        for (int chan : {0, 1}) {
            synth->ShortMsg(DWORD(0xC0 | chan) | DWORD(chan ? 48 : 0) << 8); // piano, strings
            cc(chan, 91, 127);
            cc(chan, 93, 127);
            for (int key : {60, 64, 67})
                synth->ShortMsg(DWORD(0x90 | chan) | DWORD(key) << 8 | DWORD(110) << 16);
        }
        double level = 0;
        for (int i = 0; i < 50; ++i) {
            synth->Render(l.data(), r.data(), kBlock);
            level = std::max(level, Rms(l, 0, kBlock));
        }
        return level;
    };
    // The loudest 10 ms from 20 ms to 300 ms after the messages, in dB
    // below the level playing before them.
    auto tail = [&](double level) {
        synth->Render(l.data(), r.data(), kBlock);
        synth->Render(l.data(), r.data(), kBlock);
        double loudest = 0;
        for (int i = 0; i < 28; ++i) {
            synth->Render(l.data(), r.data(), kBlock);
            loudest = std::max({loudest, Rms(l, 0, kBlock), Rms(r, 0, kBlock)});
        }
        return 20 * std::log10(loudest / level + 1e-12);
    };
    auto stop = [&](int channels) {
        for (int chan = 0; chan < 16; ++chan) {
            cc(chan, 123, 0);
            cc(chan, 64, 0);
            cc(chan, 66, 0);
        }
        for (int chan = 0; chan < channels; ++chan)
            cc(chan, 120, 0);
    };

    double level = chord();
    ASSERT_GT(level, 0.01);
    stop(16);
    EXPECT_LT(tail(level), -60) << "notes and effects cut by Stop";

    level = chord();
    stop(0);
    EXPECT_GT(tail(level), -40) << "the next song has its reverb: notes off rings out";

    level = chord();
    stop(1); // channel 0 alone: channel 1's voices and the effects go on
    EXPECT_GT(tail(level), -40);
}

TEST(BuiltinSynth, ALongMessageMayHoldChannelMessagesAndSysEx)
{
    MMRESULT error = MMSYSERR_ERROR;
    auto synth = BuiltinSynth::Create(false, error, 22050);
    ASSERT_TRUE(synth) << MidiErrorText(error);
    constexpr std::size_t kBlock = 2205;
    std::vector<float> l(kBlock), r(kBlock);
    // GM system on, then a chord in running status.
    const std::uint8_t bytes[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7,
                                  0xC0, 0,    0x90, 60,   100,  64, 100, 67, 100};
    // The system-exclusive block ends at 0xF7. After program change 0, the single status byte 0x90
    // serves three pairs: keys 60, 64 and 67, each at velocity 100.
    synth->Bytes(bytes, sizeof bytes);
    synth->Render(l.data(), r.data(), kBlock);
    EXPECT_GT(Rms(l, 0, kBlock), 0.005);
    // One 0x80 serves three pairs here too. The closing controller 64 with value 0 lifts the
    // sustain pedal, so no key is held past its note-off.
    const std::uint8_t off[] = {0x80, 60, 0, 64, 0, 67, 0, 0xB0, 64, 0};
    synth->Bytes(off, sizeof off);
    for (int i = 0; i < 40; ++i) // release and reverb die away (2 s)
        synth->Render(l.data(), r.data(), kBlock);
    EXPECT_LT(Rms(l, 0, kBlock), 1e-4);
}

TEST(BuiltinSynth, MasterVolumeScalesTheOutput)
{
    MMRESULT error = MMSYSERR_ERROR;
    auto synth = BuiltinSynth::Create(false, error, 22050);
    ASSERT_TRUE(synth) << MidiErrorText(error);
    constexpr std::size_t kBlock = 2205;
    std::vector<float> l(kBlock), r(kBlock);
    // Sets the master volume, plays one note and returns the level of its first block. The reset
    // and the 30 blocks, 3 s at this rate, keep the tail of one call out of the next.
    auto level = [&](std::uint8_t vv) {
        // The volume is a 14-bit number sent low seven bits first, so vv is the high part and the
        // low part stays 0.
        const std::uint8_t volume[] = {0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x00, vv, 0xF7};
        synth->Bytes(volume, sizeof volume);
        synth->ShortMsg(0x007F3C90);
        synth->Render(l.data(), r.data(), kBlock);
        const double rms = Rms(l, 0, kBlock);
        synth->Reset();
        for (int i = 0; i < 30; ++i)
            synth->Render(l.data(), r.data(), kBlock);
        return rms;
    };
    const double full = level(127), half = level(64), none = level(0);
    EXPECT_GT(full, 0.005);
    // The amplitude follows the setting linearly: 64 / 127 is about 0.504, so ratios from about
    // 0.454 to 0.554 pass.
    EXPECT_NEAR(half / full, 64.0 / 127.0, 0.05);
    EXPECT_LT(none, full * 0.01);
    EXPECT_NEAR(level(127), full, full * 0.05) << "back to full";
}

TEST(BuiltinSynth, TheSoundFontSettingAndAFileThatIsNoSoundFont)
{
    const std::string usual = FindSoundFont();
    ASSERT_FALSE(usual.empty());
    const std::string junk = ::testing::TempDir() + "not-a-soundfont.sf2";
    // The temporary stream is destroyed at the end of this statement, which closes the file before
    // it is read.
    std::ofstream(junk) << "RIFF but not really";
    ::setenv("TCR95_SOUNDFONT", "/nonexistent/x.sf2", 1);
    EXPECT_EQ(FindSoundFont(), usual) << "a missing file falls back to the usual places";
    ::setenv("TCR95_SOUNDFONT", junk.c_str(), 1);
    // The search accepts a file that exists without judging its content; Create is what rejects
    // it.
    EXPECT_EQ(FindSoundFont(), junk);
    // Starts as success, so the check below proves that Create stored the error.
    MMRESULT error = MMSYSERR_NOERROR;
    EXPECT_FALSE(BuiltinSynth::Create(false, error));
    EXPECT_EQ(error, MIDIERR_NOSOUNDFONT);
    EXPECT_NE(MidiErrorText(error).find("soundfont"), std::string::npos);
    ::unsetenv("TCR95_SOUNDFONT");
    std::remove(junk.c_str());
}

} // namespace
} // namespace tcr
