/*
 * Judges the built-in synthesizer by the loudness of the blocks it renders into plain buffers:
 * near zero before a note, audible on both channels after a note-on, near zero again once a reset
 * has had time to work.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/midi/MidiDevices.h"
#include "platform/midi/Synth.h"

namespace tcr {
namespace {

// Root mean square over [from, to). The range must not be empty, because its length is the
// divisor.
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
    // The status byte is the lowest: 0x90, then key 0x3C (60), then velocity 0x7F (127).
    synth->ShortMsg(0x007F3C90); // note on, middle C, full velocity
    synth->Render(l.data(), r.data(), kBlock);
    EXPECT_GT(Rms(l, 0, kBlock), 0.005);
    EXPECT_GT(Rms(r, 0, kBlock), 0.005);
    synth->Reset();
    for (int i = 0; i < 5; ++i) // the reverb's tail dies away
        synth->Render(l.data(), r.data(), kBlock);
    // The passes overwrite the same buffers, so this measures only the fifth block, 400 to 500 ms
    // after the reset.
    EXPECT_LT(Rms(l, 0, kBlock), 1e-4);
}

} // namespace
} // namespace tcr
