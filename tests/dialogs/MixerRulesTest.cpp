// The mixer's program strip texts, its master bars and the per-song memory
// that Store and Recall keep in a record.
#include "dialogs/MixerRules.h"

#include "catalogue/MidiFile.h"

#include <gtest/gtest.h>

namespace tcr {
namespace {

// Checks the mixer's arithmetic without a window: program numbers to group names, bar positions to
// player values and back, and a song record to a mix and back. The bars run against their values,
// so a low position means a high tempo, volume or transposition. Values are limited on the way out
// of a record, while storing writes them as given.
TEST(MixerRules, ProgramGroupsAndDrumKits)
{
    const char* melodic[16] = {"Piano", "ChPrc", "Organ", "Guitar", "Bass",  "String", "Ens.",  "Brass",
                               "Reed",  "Pipe",  "SLead", "SPad",   "SynFx", "Ethnic", "Perc.", "Fx"};
    // A melodic group spans eight programs, so both ends are tried: for g = 4, programs 32 and 39
    // both read "Bass".
    for (int g = 0; g < 16; ++g) {
        EXPECT_EQ(ProgramGroupText(8 * g, false), melodic[g]);
        EXPECT_EQ(ProgramGroupText(8 * g + 7, false), melodic[g]);
    }
    struct Case {
        int program;
        const char* drum;
    } drums[] = {
        {0, "Std"},    {8, "Room"},  {16, "Power"}, {24, "Elect."}, {25, "Tr808"}, {26, "Elect."},
        {32, "Jazz"},  {40, "Brush"}, {48, "Orch."}, {56, "Fx"},     {57, "Std"},   {127, "Std"},
    };
    for (const Case& c : drums)
        EXPECT_EQ(ProgramGroupText(c.program, true), c.drum) << c.program;
    // Numbers outside 0..127 give an empty text rather than a neighbouring group, for drums and
    // melodic channels alike.
    for (int p : {-1, 128, 255})
        for (bool drum : {false, true})
            EXPECT_EQ(ProgramGroupText(p, drum), "") << p;
}

TEST(MixerRules, MasterBars)
{
    struct Case {
        int position, tempo, snapped;
        const char* text;
    } tempo[] = {
        {120, 105, 100, "100%"}, {100, 125, 125, "125%"}, {25, 200, 200, "200%"}, {200, 25, 25, "25%"},
        {125, 100, 100, "100%"}, {134, 91, 100, "100%"},  {116, 109, 100, "100%"},
        {135, 90, 90, "90%"},    {115, 110, 110, "110%"},
    };
    // Position and tempo add up to 225, so 120 means 105. Snapping takes in 91 to 109 only; 90 and
    // 110 keep their own value.
    for (const Case& c : tempo) {
        EXPECT_EQ(TempoFromBar(c.position), c.tempo) << c.position;
        EXPECT_EQ(SnappedTempo(c.tempo), c.snapped) << c.position;
        EXPECT_EQ(TempoScaleText(c.snapped), c.text) << c.position;
        EXPECT_EQ(TempoBarPosition(c.tempo), c.position);
    }
    struct Trans {
        int position, semitones;
        const char* text;
    } trans[] = {{0, 0, "+00"}, {5, -5, "-05"}, {-12, 12, "+12"}, {24, -24, "-24"}, {-24, 24, "+24"}};
    for (const Trans& c : trans) {
        EXPECT_EQ(TransposeFromBar(c.position), c.semitones);
        EXPECT_EQ(TransposeText(c.position), c.text);
    }
    // Volume is 127 minus the position, so position 27 stands for 100.
    EXPECT_EQ(VolumeFromBar(0), 127);
    EXPECT_EQ(VolumeFromBar(127), 0);
    EXPECT_EQ(VolumeBarPosition(100), 27);
}

TEST(MixerRules, RecallClampsADamagedRecordAndStoreWritesTheFields)
{
    TMidiFile rec;
    rec.Init();
    EXPECT_EQ(RecalledMemory(rec), TMixerMemory{});

    struct Case {
        int transpose, tempo, volume;
        TMixerMemory recalled;
    } cases[] = {
        {100, 105, 300, {0xFFFF, 24, 105, 127}},
        {-100, 1000, -5, {0xFFFF, -24, 200, 0}},
        {7, 0, 64, {0xFFFF, 7, 25, 64}},
    };
    // Channels is left as Init set it, so the recalled mask stays 0xFFFF while the other three
    // fields are limited.
    for (const Case& c : cases) {
        rec.Transpose = c.transpose;
        rec.Tempo = c.tempo;
        rec.Volume = c.volume;
        EXPECT_EQ(RecalledMemory(rec), c.recalled) << c.transpose << " " << c.tempo << " " << c.volume;
    }

    StoreMemory({0x0201, -3, 105, 90}, rec);
    EXPECT_EQ(rec.Channels, 0x0201);
    EXPECT_EQ(rec.Transpose, -3);
    EXPECT_EQ(rec.Tempo, 105); // the bar's value, not the 100 it plays at
    EXPECT_EQ(rec.Volume, 90);
    EXPECT_EQ(RecalledMemory(rec), (TMixerMemory{0x0201, -3, 105, 90}));
}

} // namespace
} // namespace tcr
