// The MIDI options dialog's value limits, drum names and learning input.
#include "dialogs/MidiValues.h"

#include <gtest/gtest.h>

namespace tcr {
namespace {

// Checks by table and by single calls how typed text becomes a number and how a number becomes a
// drum name. Text with no leading number falls back to the old value, and a number outside the
// limits moves to the nearer one. The two tests share no state.
TEST(MidiOptionsValues, LimitsKeepTheOldValueForAnEmptyField)
{
    struct Case {
        const char* text;
        int old, lo, hi, value;
    } cases[] = {
        {"", 30, 0, 127, 30},   {"abc", 30, 0, 127, 30}, {"64", 30, 0, 127, 64},
        {"200", 30, 0, 127, 127}, {"999", 1, 0, 127, 127}, {"0", 9, 1, 16, 1},
        {"17", 9, 1, 16, 16},   {" 12", 0, 0, 100, 12},  {"12x", 0, 0, 100, 12},
        {"99999999999999999", 0, 0, 127, 127},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LimitedValue(c.text, c.old, c.lo, c.hi), c.value) << '"' << c.text << '"';
    // The fallback is limited as well: an old value of 300 comes back as 127.
    EXPECT_EQ(MidiDataValue("", 300), 127);
    EXPECT_EQ(MidiDataValue("130", 5), 127);
}

TEST(MidiOptionsValues, DrumRowsAndNoteOnInput)
{
    EXPECT_EQ(DrumRowText(0), "0: undefined");
    EXPECT_EQ(DrumRowText(26), "26: undefined");
    EXPECT_EQ(DrumRowText(27), "27: High Q");
    EXPECT_EQ(DrumRowText(38), "38: Snare Drum 1");
    EXPECT_EQ(DrumRowText(58), "58: Vibra - slap");
    EXPECT_EQ(DrumRowText(88), "88: Applause");
    EXPECT_EQ(DrumRowText(89), "89: undefined");
    EXPECT_EQ(DrumRowText(127), "127: undefined");
    // The status is the low byte and the note the one above it: 0x7F2699 has status 0x99 and note
    // 0x26, which is 38.
    EXPECT_EQ(NoteOnNumber(0x7F2699), 38);
    EXPECT_EQ(NoteOnNumber(0x002890), 40); // velocity 0 counts too
    EXPECT_EQ(NoteOnNumber(0x402689), -1); // note off
    EXPECT_EQ(NoteOnNumber(0xFE), -1);     // active sensing
}

} // namespace
} // namespace tcr
