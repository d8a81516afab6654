/*
 * Checks three edits of catalogue records: one info text written into a group of records, long
 * texts cut to their field, and drive letters rewritten in folder paths. The text edits take an
 * array of record pointers and report whether a record was written; the drive edit walks a whole
 * list and changes its paths in place.
 */
#include "catalogue/RecordEdit.h"

#include <gtest/gtest.h>

using namespace tcr;

TEST(RecordEdit, InfoTextIsWrittenWhereItDiffersAndOnlyATitleMarksTheRecord)
{
    TMidiFile a, b;
    a.Artist = "ABBA";
    b.Artist = "abba";
    TMidiFile* both[] = {&a, &b};
    // Case counts: only b changes.
    EXPECT_TRUE(ApplyInfoText(both, TInfoField::Artist, "ABBA"));
    EXPECT_EQ(b.Artist, "ABBA");
    EXPECT_FALSE(ApplyInfoText(both, TInfoField::Artist, "ABBA"));
    EXPECT_TRUE(ApplyInfoText(both, TInfoField::Comment, "live"));
    // ORed, the flags show a mark on either record: neither the artist nor the comment edit may
    // set one.
    EXPECT_EQ(a.Flags | b.Flags, 0);
    EXPECT_TRUE(ApplyInfoText(both, TInfoField::Title, "SOS"));
    // ANDed, the title mark must be on both records.
    EXPECT_EQ(a.Flags & b.Flags, mfUserTitle);
    EXPECT_EQ(a.Title, "SOS");
}

TEST(RecordEdit, LongTextsAreCutToTheFieldAndWrittenAgainAtTheNextExit)
{
    TMidiFile r;
    TMidiFile* one[] = {&r};
    const std::string title(45, 'x');
    EXPECT_TRUE(ApplyInfoText(one, TInfoField::Title, title));
    EXPECT_EQ(r.Title, std::string(40, 'x'));
    // The stored text differs from the edit's, so it is written again.
    EXPECT_TRUE(ApplyInfoText(one, TInfoField::Title, title));
    EXPECT_EQ(r.Title, std::string(40, 'x'));
    // Windows-1252 keeps one byte a character: 85 characters become 80.
    const std::string comment(85, '\xe9');
    ApplyInfoText(one, TInfoField::Comment, comment);
    EXPECT_EQ(r.Comment, std::string(80, '\xe9'));
}

TEST(RecordEdit, DriveMappingChangesOnlyFoldersBeginningWithTheExactLetter)
{
    TMidiFileList db;
    for (const char* p : {"c:\\midi", "C:\\MIDI", "", "/c/music", "cdrom"}) {
        auto m = std::make_unique<TMidiFile>();
        m->Path = p;
        db.push_back(std::move(m));
    }
    // Only the first character is compared, and its case counts: "cdrom" has no colon and still
    // becomes "ddrom".
    MapDrivePaths(db, 'c', 'd');
    std::vector<std::string> paths;
    for (const auto& m : db)
        paths.push_back(m->Path);
    EXPECT_EQ(paths, (std::vector<std::string>{"d:\\midi", "C:\\MIDI", "", "/c/music", "ddrom"}));
}
