/*
 * Checks the catalogue record: what Init sets and leaves, where its texts are cut, and the type
 * code table and exception classes beside it. Each test builds the records it needs. The global
 * StartupStamp is the one state shared between them, so the first test puts it back to 0 when
 * done.
 */
#include "catalogue/MidiFile.h"

#include <gtest/gtest.h>
#include <string>

using namespace tcr;

TEST(MidiFile, InitGivesTheDefaults)
{
    // Set before Init runs, because Added is expected to equal it afterwards; a nonzero value
    // tells that apart from a field merely zeroed.
    StartupStamp = 0x5A8F6B21;
    TMidiFile r;
    r.Size = 5;
    r.Transpose = 3;
    r.Artist = "kept";
    r.Init();
    EXPECT_EQ(r.Length, -1);
    EXPECT_EQ(r.Added, StartupStamp);
    EXPECT_EQ(r.Date, 0);
    EXPECT_EQ(r.Channels, 0xFFFF);
    EXPECT_EQ(r.Tempo, 100);
    EXPECT_EQ(r.Volume, 127);
    EXPECT_EQ(r.Flags, 0);
    EXPECT_EQ(r.Size, 5);        // left as it was
    EXPECT_EQ(r.Transpose, 3);
    EXPECT_EQ(r.Artist, "kept");
    TMidiFile fresh;
    fresh.Init();
    EXPECT_TRUE(fresh.Path.empty() && fresh.Name.empty() && fresh.Maker.empty() && fresh.Title.empty() &&
                fresh.Comment.empty());
    EXPECT_EQ(fresh.Played, 0);
    EXPECT_EQ(fresh.Transpose, 0);
    StartupStamp = 0;
}

TEST(MidiFile, ShortTextsAreCutOnAssignmentPathAndNameAreNot)
{
    TMidiFile r;
    const std::string a45(45, 'a'), c85(85, 'c'), long300(300, 'p');
    r.Artist = a45;
    r.Comment = c85;
    r.Maker = std::string_view(a45);
    r.Title = a45.c_str();
    r.Path = long300;
    r.Name = long300;
    EXPECT_EQ(r.Artist.str(), a45.substr(0, 40));
    EXPECT_EQ(r.Maker.size(), 40u);
    EXPECT_EQ(r.Title.size(), 40u);
    EXPECT_EQ(r.Comment.str(), c85.substr(0, 80));
    EXPECT_EQ(r.Path.size(), 300u);
    EXPECT_EQ(r.Name.size(), 300u);
    // The prefix has 9 characters and the cut artist 40, so the 49 fit within the 80 of Comment.
    r.Comment = "Corrupt: " + r.Artist; // texts join like strings
    EXPECT_EQ(r.Comment.size(), 49u);
}

TEST(MidiFile, TypeCodesFollowTheirRule)
{
    for (int i = 0; i < 32; ++i) {
        std::string expect;
        auto add = [&](const char* part) { expect += (expect.empty() ? "" : ",") + std::string(part); };
        // Soft karaoke wins when both karaoke bits are set, so the two codes never appear
        // together.
        if (i & mfSoftKaraoke)
            add("SK");
        else if (i & mfKaraoke)
            add("K");
        if (i & mfGM)
            add("GM");
        if (i & mfGS)
            add("GS");
        if (i & mfXG)
            add("XG");
        EXPECT_EQ(TypeCodes[i], expect) << i;
        EXPECT_LE(TypeCodes[i].size(), 16u);
    }
    // 0x23 is 35, past the 32 entries walked above, so flags must be masked before they index the
    // table.
    EXPECT_EQ(TypeCodes[0x23 & mfTypeMask], "SK");
    EXPECT_EQ(TypeCodes[0x9D & mfTypeMask], "K,GM,GS,XG");
    EXPECT_EQ(ColumnNames[0], "Filename");
    EXPECT_EQ(ColumnNames[11], "Played");
}

TEST(MidiFile, ExceptionFamily)
{
    EXPECT_THROW(throw EScanError("x"), EStreamError);
    EXPECT_THROW(throw EInComp("x"), Exception);
    EXPECT_THROW(throw EDup("x"), Exception);
    EXPECT_THROW(throw EIgnore("x"), Exception);
}
