// How a record takes what a read of its file found: the scan's fill and the
// refresh of a quick-scanned or dropped record.
#include "catalogue/SongInfo.h"

#include <gtest/gtest.h>

using namespace tcr;

namespace {

// A successful read whose values show how each is stored. 125999 ms must become 125 seconds, cut
// and not rounded to 126, and the 45 characters of the maker must become 40. Each call gives a
// fresh copy, so a test can change single fields.
TSongInfo Found()
{
    TSongInfo i;
    i.Ok = true;
    i.TotalTime = 125999;
    i.FirstTrackName = "First Track";
    i.Maker = std::string(45, 'm');
    i.Title = "From The Rule";
    i.TypeFlags = mfGS | mfKaraoke;
    i.Filedate = 0x2A3B4C5D;
    return i;
}

TEST(RecordRefresh, TakesLengthMakerTypeTitleAndDateAndKeepsTheUsersFields)
{
    TMidiFile r;
    r.Init();
    // mfXG is not among the found type bits, so its survival shows that they are ORed in and not
    // assigned.
    r.Flags = mfQuickScanned | mfMarked | mfXG;
    r.Artist = "Artist";
    r.Comment = "Comment";
    r.Size = 1234;
    UpdateMidiFileInfo(r, Found(), true);
    EXPECT_EQ(r.Length, 125);
    EXPECT_EQ(r.Maker, std::string(40, 'm'));
    EXPECT_EQ(r.Title, "From The Rule");
    EXPECT_EQ(r.Flags, mfMarked | mfXG | mfGS | mfKaraoke); // bits added, none cleared but the quick mark
    EXPECT_EQ(r.Date, 0x2A3B4C5D);
    EXPECT_EQ(r.Artist, "Artist");
    EXPECT_EQ(r.Comment, "Comment");
    EXPECT_EQ(r.Size, 1234);
}

TEST(RecordRefresh, TitleAndDateAreTakenOnlyWhereNothingBetterIsThere)
{
    struct Case {
        const char* what;
        std::uint8_t flags;
        bool useTitle;
        std::int32_t date, filedate;
        const char* title, *wantTitle;
        std::int32_t wantDate;
    } cases[] = {
        {"the user's title stays", mfUserTitle, true, 0, 5, "Mine", "Mine", 5},
        {"without Attempt Title", 0, false, 0, 5, "Old", "Old", 5},
        {"a date stays", 0, true, 77, 5, "Old", "From The Rule", 77},
        {"a file without a date", 0, true, 0, -1, "Old", "From The Rule", 0},
    };
    // A record date of 0 counts as missing and takes the file's date, while 77 is kept. A file
    // date of -1 means none was found, so the record stays at 0.
    for (const Case& c : cases) {
        TMidiFile r;
        r.Init();
        r.Flags = c.flags;
        r.Title = c.title;
        r.Date = c.date;
        TSongInfo i = Found();
        i.Filedate = c.filedate;
        UpdateMidiFileInfo(r, i, c.useTitle);
        EXPECT_EQ(r.Title, c.wantTitle) << c.what;
        EXPECT_EQ(r.Date, c.wantDate) << c.what;
    }
    TMidiFile r;
    // The title is wanted but the rule found none: an empty result must not wipe the title already
    // there.
    TSongInfo noRule = Found();
    noRule.Title.clear();
    r.Title = "Kept";
    UpdateMidiFileInfo(r, noRule, true);
    EXPECT_EQ(r.Title, "Kept");
}

TEST(ScannedRecord, TheTrackNameIsTheTitleUnlessTheRuleFindsOne)
{
    TMidiFile r;
    TSongInfo i = Found();
    i.Title.clear();
    // Here the scan differs from the refresh: without a title from the rule it falls back to the
    // first track's name.
    FillScannedRecord(r, i, true);
    EXPECT_EQ(r.Title, "First Track");
    FillScannedRecord(r, Found(), true);
    EXPECT_EQ(r.Title, "From The Rule");
    TMidiFile plain;
    // With titles off, the track name is not used either, but the length is still filled.
    FillScannedRecord(plain, Found(), false);
    EXPECT_EQ(plain.Title, "");
    EXPECT_EQ(plain.Length, 125);
}

} // namespace
