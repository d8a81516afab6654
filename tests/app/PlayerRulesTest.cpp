// The player panel's rules: display texts, beat lights, resets, metronome,
// drive alias, lyric files and ports found by name.
#include "app/DeviceLists.h"
#include "app/PlayerDisplay.h"
#include "app/PlayerRules.h"
#include "platform/core/Gui.h"
#include "platform/core/StringList.h"

#include <gtest/gtest.h>

namespace tcr {
namespace {

TEST(PlayerDisplay, TempoIsTheTempoAsPlayedCutTowardZero)
{
    struct Case {
        double tempo;
        int scale;
        const char* text;
    } cases[] = {
        {120, 100, "120"}, {120, 150, "180"}, {99.9f, 100, "99"}, {99.9, 100, "99"},
        {60000000.0f / 900000, 150, "100"}, // a float tempo just below 66 2/3
        {60000000.0f / 416667, 100, "143"}, // 143.9999 is played as it is
        {120, 0, "0"}, {0, 100, "0"}, {1e300, 1000, "2147483647"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TempoText(c.tempo, c.scale), c.text) << c.tempo << " at " << c.scale;
}

TEST(PlayerDisplay, MeterKeyTypeAndTimes)
{
    EXPECT_EQ(MeterText(6, 8), "6/8");
    struct Key {
        int sharps;
        bool minor;
        const char* text;
    } keys[] = {
        {0, false, "Cmaj"}, {-1, false, "Fmaj"}, {2, false, "Dmaj"}, {7, false, "Dbmaj"}, {-7, false, "Bmaj"},
        {0, true, "Amin"},  {-3, true, "Cmin"},  {1, true, "Emin"},  {3, true, "F#min"}, {-7, true, "Abmin"},
        {8, false, "?"},    {-8, true, "?"},     {127, false, "?"},  {-128, true, "?"},
    };
    for (const Key& k : keys)
        EXPECT_EQ(KeyText(k.sharps, k.minor), k.text) << k.sharps << (k.minor ? " minor" : " major");
    EXPECT_EQ(SynthTypeText(0), "--");
    EXPECT_EQ(SynthTypeText(1), "GM");
    EXPECT_EQ(SynthTypeText(2), "GS");
    EXPECT_EQ(SynthTypeText(3), "XG");
    EXPECT_EQ(ElapsedText(0), "0'00");
    EXPECT_EQ(ElapsedText(75), "1'15");
    EXPECT_EQ(ElapsedText(3600), "60'00");
    EXPECT_EQ(SliderTimeText(75), " 1'15");
    EXPECT_EQ(SliderTimeText(605), "10'05");
}

TEST(PlayerDisplay, BeatLightsByQuarterNoteGroups)
{
    struct Case {
        int num, den;
        std::vector<int> lights; // for beats 0, 1, 2, ...
    } cases[] = {
        {4, 4, {0, 1, 2, 3}},
        {3, 4, {0, 1, 2, 0, 1, 2}},
        {6, 8, {0, 1, 2, 0, 1, 2}},
        {12, 8, {0, 1, 2, 3, -1, -1, 0}},
        {2, 2, {0, 0, 0}},  // a half-note beat has no quarter group: the first light
        {3, 1, {0, 0, 0}},  // den 1 likewise
        {1, 4, {0, 0, 0}},  // a numerator of 1 always lights the first
        {2, 16, {0, 0}},    // fewer beats than a quarter holds
        {0, 0, {0}},        // before any signature
        {5, 4, {0, 1, 2, 3, -1, 0}},
    };
    for (const Case& c : cases)
        for (std::size_t beat = 0; beat < c.lights.size(); ++beat)
            EXPECT_EQ(BeatLight(int(beat), c.num, c.den), c.lights[beat]) << c.num << "/" << c.den << " beat " << beat;
    EXPECT_EQ(BeatLight(-1, 4, 4), -1);
}

// Every byte is 5 pixels wide.
struct FixedMeasure : TTextMeasure {
    int TextWidth(std::string_view text) const override { return int(text.size()) * 5; }
};

TEST(PlayerDisplay, MarkerIsCutWithDotsToThePanelLessEightPixels)
{
    const FixedMeasure m;
    EXPECT_EQ(MarkerCaption("Chorus", m, 38), "Chorus");        // 30 pixels fit in 30
    EXPECT_EQ(MarkerCaption("Chorus 2", m, 38), "Cho...");     // 40 do not
    EXPECT_EQ(MarkerCaption("Chorus 2", m, 48), "Chorus 2");   // a wider panel shows it all
    EXPECT_EQ(MarkerCaption("", m, 0), "");
    EXPECT_EQ(MarkerCaption("Verse", m, 0), "V...");           // at least one character stays
}

TEST(PlayerRules, ResetsAtStartByModeSynthAndFile)
{
    using R = SongReset;
    struct Case {
        int mode, synth;
        bool gm, gs, xg;
        std::vector<R> resets;
    } cases[] = {
        {0, 1, false, false, false, {R::Channel}},
        {0, 1, true, true, false, {R::GM, R::GS}}, // the display ends on the last: GS
        {0, 0, true, true, true, {R::GM, R::GS, R::XG}},
        {0, 2, false, false, true, {R::XG}},
        {1, 2, true, false, false, {R::GS}},       // by the synth, whatever the file holds
        {1, 0, true, false, false, {R::Channel}},
        {1, 3, false, false, false, {R::XG}},
        {1, 4, true, false, false, {}},
        {2, 3, true, false, false, {R::Channel}},
        {3, 1, true, false, false, {}},
        {4, 1, true, false, false, {}},
        {9, 1, true, false, false, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResetsAtStart(c.mode, c.synth, c.gm, c.gs, c.xg), c.resets) << "mode " << c.mode << " synth " << c.synth;
    EXPECT_EQ(ResetsForSynth(0), std::vector<R>{R::Channel});
    EXPECT_EQ(ResetsForSynth(3), std::vector<R>{R::XG});
    EXPECT_TRUE(ResetsForSynth(-1).empty());
}

TEST(PlayerRules, MetronomeAndBankSelect)
{
    EXPECT_TRUE(MetronomeOn(0, true));
    EXPECT_TRUE(MetronomeOn(0, false));
    EXPECT_FALSE(MetronomeOn(1, true));
    EXPECT_TRUE(MetronomeOn(1, false));
    EXPECT_FALSE(MetronomeOn(2, false));
    EXPECT_FALSE(MetronomeOn(7, false));
    EXPECT_TRUE(MuteMSBBankFor(false, 3));
    EXPECT_FALSE(MuteMSBBankFor(true, 3));
    EXPECT_FALSE(MuteMSBBankFor(false, 2));
}

TEST(PlayerRules, DriveAliasReplacesOnlyAnExactFirstCharacter)
{
    EXPECT_EQ(AliasedFileName("c:/midi/a.mid", true, 'c', 'd'), "d:/midi/a.mid");
    EXPECT_EQ(AliasedFileName("C:/midi/a.mid", true, 'c', 'd'), "C:/midi/a.mid");
    EXPECT_EQ(AliasedFileName("c:/midi/a.mid", false, 'c', 'd'), "c:/midi/a.mid");
    // A path of this system starts with its root "/", which a letter never matches.
    EXPECT_EQ(AliasedFileName("/c/a.mid", true, 'c', 'd'), "/c/a.mid");
    EXPECT_EQ(AliasedFileName("", true, 'c', 'd'), "");
}

TEST(PlayerRules, LyricFileTextAndName)
{
    const std::uint8_t lyric[] = {'a', 'b', 13, 'c', 'd', 13, 10, 9, 'e', 13};
    EXPECT_EQ(LyricFileText(lyric, sizeof lyric), "ab\r\ncd\r\ne\r\n");
    EXPECT_EQ(LyricFileText(lyric, 0), "");
    const std::uint8_t high[] = {0xE9, 10, 0};
    EXPECT_EQ(LyricFileText(high, sizeof high), "\xE9\n");
    EXPECT_EQ(LyricFileName("/music/pop/abba.kar"), "abba");
    EXPECT_EQ(LyricFileName("a.b"), "");
    EXPECT_EQ(LoadErrorText("/m/x.mid", "Bad header"),
              "The file /m/x.mid could not be loaded\rbecause of an error: Bad header\r\r"
              "Check if the file is ok and available at the specified path.");
}

TEST(SavedPorts, APortIsFoundAgainByItsName)
{
    TStringList outs; // entry i is device i - 1
    for (const char* n : {"MIDI Mapper", "Synth", "USB Keys", "Wavetable"})
        outs.Add(n);
    struct Case {
        int savedId;
        const char* name;
        int id;
    } cases[] = {
        {2, "Wavetable", 2},   // unchanged
        {1, "Wavetable", 2},   // moved up a number
        {5, "USB Keys", 1},    // saved number beyond the list
        {1, "", 1},            // a file without names keeps the number
        {2, "Gone", 2},        // no such port: the number stands
        {-1, "MIDI Mapper", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindSavedPort(outs, c.savedId, c.name, -1), c.id) << c.savedId << " " << c.name;
    EXPECT_EQ(SavedPortName(outs, 1, -1), "USB Keys");
    EXPECT_EQ(SavedPortName(outs, -1, -1), "MIDI Mapper");
    EXPECT_EQ(SavedPortName(outs, 3, -1), "");
    EXPECT_EQ(SavedPortName(outs, -2, -1), "");
    TStringList ins;
    EXPECT_EQ(FindSavedPort(ins, 1, "Keys", 0), 1);
    EXPECT_EQ(SavedPortName(ins, 1, 0), "");
}

} // namespace
} // namespace tcr
