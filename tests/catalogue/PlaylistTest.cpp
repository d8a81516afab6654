// Playlist captions, the ".mpl" file and the transport's choice of entry.
#include "catalogue/Playlist.h"

#include "platform/core/Paths.h"
#include "platform/core/StringList.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <unistd.h>
#include <sys/stat.h>

namespace tcr {
namespace {

// The caller owns the record. Playlist entries hold its bare address, so the catalogue it is moved
// into must outlive the lists that refer to it.
std::unique_ptr<TMidiFile> Rec(const char* path, const char* name, const char* title = "", const char* artist = "")
{
    auto r = std::make_unique<TMidiFile>();
    r->Init();
    r->Path = path;
    r->Name = name;
    r->Title = title;
    r->Artist = artist;
    return r;
}

std::string Contents(const std::string& file)
{
    std::string data;
    // ASSERT_TRUE cannot be used in a function that returns a value, so a failed read is recorded
    // here and the test carries on with whatever data holds.
    EXPECT_TRUE(ReadWholeFile(file, data));
    return data;
}

// The length of three counts the joining dash: "W" gives "W-", two characters, and falls back to
// the file name, while "Wa" gives "Wa-" and stays.
TEST(PlaylistCaption, TitleAndArtistOrTheFileNameWhenShorterThanThree)
{
    struct Case {
        const char* title;
        const char* artist;
        const char* caption;
    } cases[] = {
        {"Waterloo", "ABBA", "Waterloo-ABBA"},
        {"", "", "song.mid"},
        {"W", "", "song.mid"},
        {"", "A", "song.mid"},
        {"Wa", "", "Wa-"},
        {"", "AB", "-AB"},
    };
    for (const Case& c : cases) {
        auto r = Rec("/m", "song.mid", c.title, c.artist);
        EXPECT_EQ(PlaylistCaption(*r), c.caption) << c.title << "|" << c.artist;
    }
}

// A leading slash marks the line as a Unix path, where backslash and colon are ordinary name
// characters. The separator belongs to neither part, so "c:song.mid" gives the folder "c"; a file
// in the root keeps "/" as its folder, and a bare name has an empty one.
TEST(PlaylistLine, SplitsAtTheLastSlashAndAtBackslashOrColonOnlyForWindowsLines)
{
    struct Case {
        const char* line;
        const char* folder;
        const char* name;
    } cases[] = {
        {"/music/pop/abba.mid", "/music/pop", "abba.mid"},
        {"/music/a:b/c d:e.mid", "/music/a:b", "c d:e.mid"},
        {"/music/back\\slash.mid", "/music", "back\\slash.mid"},
        {"//root.mid", "/", "root.mid"},
        {"c:\\midi\\pop\\abba.mid", "c:\\midi\\pop", "abba.mid"},
        {"c:song.mid", "c", "song.mid"},
        {"bare.mid", "", "bare.mid"},
    };
    for (const Case& c : cases) {
        const PlaylistLine l = SplitPlaylistLine(c.line);
        EXPECT_EQ(l.folder, c.folder) << c.line;
        EXPECT_EQ(l.name, c.name) << c.line;
    }
}

TEST(PlaylistFile, RoundTripKeepsNamesWithColonsAndSpacesAndDropsRenamedRecords)
{
    test::TempDir tmp;
    TMidiFileList db;
    db.push_back(Rec("/music/live: 1999", "one two.mid", "One", "X"));
    db.push_back(Rec("/music/pop", "a:b.kar", "AB", ""));
    db.push_back(Rec("/music/pop", "gone.mid", "Gone", "Y"));
    TStringList items;
    AddPlaylistEntry(items, db[0].get());
    AddPlaylistEntry(items, db[1].get());
    AddPlaylistEntry(items, db[0].get()); // the same song twice
    AddPlaylistEntry(items, db[2].get());
    // The extension in capitals is accepted as well.
    const std::string file = tmp / "list.MPL";
    ASSERT_TRUE(SavePlaylist(items, file));
    EXPECT_EQ(Contents(file), "/music/live: 1999/one two.mid\r\n/music/pop/a:b.kar\r\n"
                             "/music/live: 1999/one two.mid\r\n/music/pop/gone.mid\r\n");

    // Renamed after saving, so the fourth line of the file no longer names any record and is
    // skipped: four lines give three entries.
    db[2]->Name = "renamed.mid";
    TStringList loaded;
    // Loading replaces the list, so this entry must be gone afterwards.
    loaded.Add("old entry");
    ASSERT_TRUE(LoadPlaylist(loaded, db, file));
    ASSERT_EQ(loaded.Count(), 3);
    EXPECT_EQ(loaded.Objects(0), db[0].get());
    EXPECT_EQ(loaded.Objects(1), db[1].get());
    EXPECT_EQ(loaded.Objects(2), db[0].get());
    // The file holds only paths; captions are built again from the records found.
    EXPECT_EQ(loaded[0], "One-X");
    EXPECT_EQ(loaded[1], "AB-");
}

TEST(PlaylistFile, ReadsWindowsLinesLoneLineEndsAndMatchesEveryTwinRecordCaseSensitively)
{
    test::TempDir tmp;
    TMidiFileList db;
    db.push_back(Rec("c:\\midi", "abba.mid"));
    db.push_back(Rec("/m", "x.mid"));
    db.push_back(Rec("/m", "x.mid")); // two records of one file
    db.push_back(Rec("/M", "X.mid"));
    const std::string file = tmp / "w.mpl";
    // Mixes CR LF, a blank line, a lone LF, a lone CR and a last line without an end. The line
    // under /nowhere has no record and adds nothing.
    test::WriteAll(file, "c:\\midi\\abba.mid\r\n\r\n/m/x.mid\n/nowhere/y.mid\r/M/X.mid");
    TStringList items;
    ASSERT_TRUE(LoadPlaylist(items, db, file));
    // Four lines with text give four entries: one for the Windows path, two for the twins, none
    // for the unknown file and one for /M/X.mid, which must not match the lower-case twins.
    ASSERT_EQ(items.Count(), 4);
    EXPECT_EQ(items.Objects(0), db[0].get());
    EXPECT_EQ(items.Objects(1), db[1].get());
    EXPECT_EQ(items.Objects(2), db[2].get());
    EXPECT_EQ(items.Objects(3), db[3].get());
}

TEST(PlaylistFile, FailuresReportFalseAndLeaveTheEntriesAndTheOldFile)
{
    test::TempDir tmp;
    TMidiFileList db;
    db.push_back(Rec("/m", "x.mid"));
    TStringList items;
    AddPlaylistEntry(items, db[0].get());

    // Wrong extension: nothing read, nothing written.
    EXPECT_FALSE(SavePlaylist(items, tmp / "list.txt"));
    EXPECT_FALSE(FileExists(tmp / "list.txt"));
    EXPECT_FALSE(LoadPlaylist(items, db, tmp / "list.txt"));
    // Missing file and a folder of that name.
    EXPECT_FALSE(LoadPlaylist(items, db, tmp / "missing.mpl"));
    // The extension is right here, so the call has to fail on the folder itself and not on the
    // name check.
    std::filesystem::create_directory(tmp / "folder.mpl");
    EXPECT_FALSE(LoadPlaylist(items, db, tmp / "folder.mpl"));
    EXPECT_FALSE(SavePlaylist(items, tmp / "folder.mpl"));
    // A folder that does not exist.
    EXPECT_FALSE(SavePlaylist(items, tmp / "no/such/x.mpl"));
    // A folder that cannot be written: the old file stays.
    const std::string kept = tmp / "ro/kept.mpl";
    std::filesystem::create_directory(tmp / "ro");
    // Written while the folder still allows it; mode 0555 below then forbids creating or replacing
    // files in it.
    test::WriteAll(kept, "old\r\n");
    ::chmod((tmp / "ro").c_str(), 0555);
    // Root passes the access check despite the mode, and the save would then succeed, so the
    // expectation holds only for other users.
    if (::access((tmp / "ro").c_str(), W_OK) != 0) { // root writes anyway
        EXPECT_FALSE(SavePlaylist(items, kept));
        EXPECT_EQ(Contents(kept), "old\r\n");
    }
    ::chmod((tmp / "ro").c_str(), 0755);
    // The failed loads above neither cleared the list nor added to it.
    EXPECT_EQ(items.Count(), 1);
}

TEST(PlaylistTransport, PreviousNextSongEndAndIntroScan)
{
    struct Case {
        int selected, count;
        // Expected results are entry indexes, with -1 meaning that there is nothing to play.
        int prev, next, endNoRepeat, endRepeat;
    } cases[] = {
        {0, 0, -1, -1, -1, -1},  // empty: nothing, also with Repeat
        {-1, 0, -1, -1, -1, -1},
        {0, 1, -1, -1, -1, 0},   // one entry: Repeat plays it again
        {0, 3, -1, 1, 1, 1},
        {1, 3, 0, 2, 2, 2},
        {2, 3, 1, -1, -1, 0},
        {-1, 3, -1, 0, 0, 0},    // nothing selected: the first entry follows
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PreviousEntry(c.selected, c.count), c.prev) << c.selected << "/" << c.count;
        EXPECT_EQ(NextEntry(c.selected, c.count), c.next) << c.selected << "/" << c.count;
        // In these rows this differs from NextEntry only with Repeat on and the last entry
        // selected: for 2 of 3 the next index would be 3, past the end, so it wraps to 0.
        EXPECT_EQ(EntryAfterSongEnd(c.selected, c.count, false), c.endNoRepeat) << c.selected << "/" << c.count;
        EXPECT_EQ(EntryAfterSongEnd(c.selected, c.count, true), c.endRepeat) << c.selected << "/" << c.count;
    }
    // Intro time 10: moves on once 11 seconds show, never from the last entry.
    EXPECT_EQ(EntryAfterIntro(true, 10, 10, 0, 3), -1);
    // The seconds must exceed the intro time: 10 against 10 stays, 11 moves from entry 0 to 1.
    EXPECT_EQ(EntryAfterIntro(true, 11, 10, 0, 3), 1);
    // With the first argument false the same numbers give -1, so time alone does not move the
    // playlist on.
    EXPECT_EQ(EntryAfterIntro(false, 11, 10, 0, 3), -1);
    EXPECT_EQ(EntryAfterIntro(true, 50, 10, 2, 3), -1);
}

} // namespace
} // namespace tcr
