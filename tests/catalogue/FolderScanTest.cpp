// The folder scan's walk: records made, skipped, unreadable and missing,
// its options, the folders it does and does not enter, its failures and
// its cancel.
#include "tests/catalogue/ScanFixture.h"

#include "catalogue/MyStringList.h"
#include "catalogue/ScanListing.h"
#include "platform/core/DateTime.h"

#include <chrono>
#include <ctime>
#include <thread>

using namespace tcr;
using namespace tcr::test;

namespace {

// Both kinds of record a scan touches end up with this bit in the tests below: those it makes and
// those it finds again. An expected flags value therefore starts from Marked, with the reader's
// bits or mfQuickScanned added to it.
constexpr std::uint8_t Marked = mfMarked;

// Sets the access and modification times of a file to noon local time on the given day and returns
// that moment, so a test can convert it and compare it with the record's date.
std::time_t SetTime(const std::string& path, int year, int month, int day)
{
    std::tm tm{};
    // struct tm counts years from 1900 and months from 0, so 2001, 7, 14 becomes 101, 6, 14.
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = 12;
    // A negative value makes mktime work out whether summer time applies on that day; a fixed 0 or
    // 1 could move the result by an hour.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    const timeval tv[2] = {{t, 0}, {t, 0}};
    ::utimes(path.c_str(), tv);
    return t;
}

TEST_F(ScanTest, NewSkippedAndCorruptFilesAreRecordedCountedAndListed)
{
    // A recognisable value that must turn up in the Added field of new records. It is put back to
    // 0 at the end, so the checks in between have to be non-fatal: an ASSERT would return before
    // the reset.
    StartupStamp = 0x12345678;
    Song("Music/Song.MID", "ok;Cakewalk;Title Rule;Track One;75500;" + std::to_string(mfGM | mfKaraoke));
    Song("Music/bad.kar", "bad;Midi Header ID");
    Song("Music/readme.txt", "ok");
    Song("Music/Sub/old.mid");
    const std::time_t t = SetTime(At("Music/Song.MID"), 2001, 7, 14);
    // This record exists before the run and its file is on disk, so the file counts as skipped.
    // The artist is set to show that a skip leaves the user's data in place.
    TMidiFile* old = Record(At("Music/Sub"), "old.mid");
    old->Artist = "Someone";

    Run({}, At("Music"));

    // Name order within a folder; the newest record first in the catalogue.
    EXPECT_EQ(Names(scan.Added), (std::vector<std::string>{"Song.MID", "bad.kar"}));
    EXPECT_EQ(Names(scan.Skipped), (std::vector<std::string>{"old.mid"}));
    EXPECT_EQ(Names(scan.Corrupt), (std::vector<std::string>{"bad.kar"}));
    EXPECT_TRUE(scan.Missing.empty());
    // New records go in at the front: Song.MID is put before old.mid, then bad.kar before
    // Song.MID. That is why the checks below use db[1] for the song and db[0] for the broken file.
    EXPECT_EQ(DatabaseNames(), (std::vector<std::string>{"bad.kar", "Song.MID", "old.mid"}));

    const TMidiFile& song = *db[1];
    EXPECT_EQ(song.Path, At("Music")); // case kept, no trailing "/"
    EXPECT_EQ(song.Size, std::int32_t(std::filesystem::file_size(At("Music/Song.MID"))));
    EXPECT_EQ(song.Date, UnixToFileDate(t));
    EXPECT_EQ(song.Added, StartupStamp);
    // The script says 75500 milliseconds and the record holds whole seconds with the fraction
    // dropped; rounding to the nearest would give 76.
    EXPECT_EQ(song.Length, 75);
    EXPECT_EQ(song.Maker, "Cakewalk");
    EXPECT_EQ(song.Title, "Title Rule"); // the title rule wins over the track name
    EXPECT_EQ(song.Flags, Marked | mfGM | mfKaraoke);
    EXPECT_EQ(song.Artist, "");

    // A file that cannot be parsed still gets a record, so it appears in both Added and Corrupt.
    // The reader's reason goes into the comment and the length stays at -1, meaning not measured.
    const TMidiFile& bad = *db[0];
    EXPECT_EQ(bad.Comment, "Corrupt: Midi Header ID");
    EXPECT_EQ(bad.Length, -1);
    EXPECT_EQ(bad.Flags, Marked);

    EXPECT_EQ(old->Flags, Marked);
    EXPECT_EQ(old->Artist, "Someone");
    // Song.MID and bad.kar were read. readme.txt is no song by its name, and old.mid was already
    // known, which without Overwrite means it is not opened.
    EXPECT_EQ(reader.reads, 2);
    StartupStamp = 0;
}

TEST_F(ScanTest, TheTitleComesFromTheFileOnlyWithAttemptTitle)
{
    Song("a.mid", "ok;;;Track Name;0;0");
    Song("b.mid", "ok;;Rule;Track Name;0;0");
    TScanOptions o;
    o.UseTitle = false;
    Run(o);
    // b.mid is added last and so stands first: db[0] is b.mid and db[1] is a.mid, here and after
    // the second run.
    EXPECT_EQ(db[0]->Title, "");
    EXPECT_EQ(db[1]->Title, "");
    // With the records gone, both files are new again. Left in the catalogue they would be skipped
    // unread and their titles would stay empty.
    db.clear();
    Run();
    EXPECT_EQ(db[1]->Title, "Track Name"); // a.mid: no rule title, the first track's name
    EXPECT_EQ(db[0]->Title, "Rule");
}

TEST_F(ScanTest, ARescanAddsNothingAndSkipsEveryFile)
{
    Song("one.mid");
    Song("deep/two.kar");
    Run();
    ASSERT_EQ(db.size(), 2u);
    // Counts the second run alone. The scan's own lists need no such reset, as a run starts them
    // afresh: Added held two records and must now be empty.
    reader.reads = 0;
    Run();
    EXPECT_TRUE(scan.Added.empty());
    EXPECT_EQ(scan.Skipped.size(), 2u);
    EXPECT_EQ(db.size(), 2u);
    EXPECT_EQ(reader.reads, 0);
}

TEST_F(ScanTest, QuickScanMakesRecordsWithoutReading)
{
    // The script offers a value for each field, so the empty maker and title below prove that
    // nothing came from the reader.
    Song("q.mid", "ok;Maker;Title;Track;9000;4");
    TScanOptions o;
    o.Quick = true;
    Run(o);
    ASSERT_EQ(db.size(), 1u);
    EXPECT_EQ(reader.reads, 0);
    EXPECT_EQ(db[0]->Length, -1);
    EXPECT_EQ(db[0]->Flags, Marked | mfQuickScanned);
    EXPECT_EQ(db[0]->Maker, "");
    EXPECT_EQ(db[0]->Title, "");
}

// Overwrite refreshes a record in place. What the file supplies is replaced, channels and tempo go
// back to their defaults, and artist, transpose and play count survive. Such files are listed as
// skipped, not added, even though they are read.
TEST_F(ScanTest, OverwriteReadsFoundFilesAgainAndKeepsWhatTheUserWrote)
{
    Song("good.mid", "ok;Maker;;Track;61000;8");
    Song("broken.mid", "bad;Track Header");
    for (const char* name : {"good.mid", "broken.mid"}) {
        TMidiFile* r = Record(Root(), name);
        r->Artist = "Artist";
        r->Title = "Own Title";
        r->Comment = "Own Comment";
        r->Transpose = -3;
        r->Channels = 5;
        r->Tempo = 80;
        r->Played = 7;
        r->Flags = mfUserTitle | mfXG;
    }
    TScanOptions o;
    o.Overwrite = true;
    Run(o);

    EXPECT_TRUE(scan.Added.empty());
    EXPECT_EQ(Names(scan.Skipped), (std::vector<std::string>{"broken.mid", "good.mid"}));
    EXPECT_EQ(Names(scan.Corrupt), (std::vector<std::string>{"broken.mid"}));
    ASSERT_EQ(db.size(), 2u);
    const TMidiFile& good = *db[0];
    // The script has no rule title, so the track name is used. For broken.mid no title is found,
    // and the user's own title is kept.
    EXPECT_EQ(good.Title, "Track"); // a title found replaces the user's
    EXPECT_EQ(good.Artist, "Artist");
    EXPECT_EQ(good.Comment, "Own Comment");
    EXPECT_EQ(good.Transpose, -3);
    EXPECT_EQ(good.Played, 7);
    EXPECT_EQ(good.Channels, 0xFFFF);
    EXPECT_EQ(good.Tempo, 100);
    EXPECT_EQ(good.Length, 61);
    EXPECT_EQ(good.Flags, Marked | mfGS); // the old bits and mfUserTitle go
    const TMidiFile& broken = *db[1];
    // A failed read replaces the user's comment with the reason, while good.mid keeps its comment.
    EXPECT_EQ(broken.Comment, "Corrupt: Track Header");
    EXPECT_EQ(broken.Title, "Own Title");
    EXPECT_EQ(broken.Length, -1);
}

TEST_F(ScanTest, FoldersThatAreLinksOrHiddenAreNotEntered)
{
    Song("top/in.mid");
    Song("top/.hidden/secret.mid");
    Song("elsewhere/linked.mid");
    // This link points back at its own parent; a walk that followed it would descend into
    // top/loop/loop without end.
    ASSERT_EQ(::symlink(At("top").c_str(), At("top/loop").c_str()), 0);
    ASSERT_EQ(::symlink(At("elsewhere").c_str(), At("top/away").c_str()), 0);
    ASSERT_EQ(::symlink(At("elsewhere/linked.mid").c_str(), At("top/link.mid").c_str()), 0);
    Run({}, At("top"));
    // A link to a song is a song; its folder is the link's.
    EXPECT_EQ(DatabaseNames(), (std::vector<std::string>{"link.mid", "in.mid"}));
    EXPECT_EQ(db[0]->Path, At("top"));
}

TEST_F(ScanTest, AFolderNamedLikeASongIsEnteredOnlyWithSubfolders)
{
    Song("x.mid/inner.mid");
    Run();
    EXPECT_EQ(DatabaseNames(), (std::vector<std::string>{"inner.mid"}));
    db.clear();
    TScanOptions o;
    o.Subdirs = false;
    Run(o);
    // Without sub-folders it is a file candidate, and not a readable one.
    ASSERT_EQ(DatabaseNames(), (std::vector<std::string>{"x.mid"}));
    EXPECT_EQ(db[0]->Comment, "Corrupt: File Open");
    EXPECT_EQ(Names(scan.Corrupt), (std::vector<std::string>{"x.mid"}));
}

TEST_F(ScanTest, ASubfolderThatCannotBeEnteredEndsTheWalkNamingItAndKeepsWhatWasAdded)
{
    // Permission bits do not stop root, so the locked folder would be entered and the expected
    // failure would not come.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root enters every folder";
    Song("a.mid");
    Song("b-locked/c.mid");
    Song("d.mid");
    ::chmod(At("b-locked").c_str(), 0);
    // A try block instead of EXPECT_THROW, because the message has to be examined too: it must
    // name the folder.
    try {
        Run();
        ADD_FAILURE() << "the walk went on";
    } catch (const EInOutError& e) {
        EXPECT_NE(std::string(e.what()).find(At("b-locked")), std::string::npos) << e.what();
    }
    ::chmod(At("b-locked").c_str(), 0700);
    // Files and sub-folders are taken in one common name order. d.mid lies in the start folder but
    // sorts after b-locked, so the walk ends before reaching it.
    EXPECT_EQ(DatabaseNames(), (std::vector<std::string>{"a.mid"}));
    EXPECT_EQ(Names(scan.Added), (std::vector<std::string>{"a.mid"}));
}

// A sub-folder removed after its folder was listed cannot be entered
// either, also by root.
TEST_F(ScanTest, ASubfolderGoneBeforeTheWalkReachesItEndsTheWalkTheSameWay)
{
    Song("a/1.mid");
    Song("b/2.mid");
    // Deletes b at the moment the walk enters a. By then the start folder has been listed, so b is
    // still due to be visited but no longer exists.
    struct Remover : TScanProgress {
        std::string victim;
        void FolderEntered(const std::string& path) override
        {
            if (path.size() > 2 && path.substr(path.size() - 2) == "/a")
                std::filesystem::remove_all(victim);
        }
    } remover;
    remover.victim = At("b");
    try {
        scan.Run(Root(), {}, reader, workers, remover);
        ADD_FAILURE() << "the walk went on";
    } catch (const EInOutError& e) {
        EXPECT_NE(std::string(e.what()).find(At("b")), std::string::npos) << e.what();
    }
    EXPECT_EQ(DatabaseNames(), (std::vector<std::string>{"1.mid"}));
}

TEST_F(ScanTest, AFolderThatCannotBeEnteredChangesNothing)
{
    Record("/x", "y.mid");
    Song("seen.mid");
    Run();
    // A start folder that cannot be entered raises EScanError, whereas a sub-folder failing during
    // the walk is caught as EInOutError in the tests above.
    EXPECT_THROW(Run({}, At("no-such-folder")), EScanError);
    EXPECT_EQ(db.size(), 2u);
    // The first run had put seen.mid in Added, so the failed run still clears the lists of the one
    // before; it is the catalogue that stays untouched.
    EXPECT_TRUE(scan.Added.empty());
}

// A record is missing when its folder was walked and no file there matched it. Folder and file
// names are compared with case, so records under b and A are left alone, while PRESENT.MID is
// missing although present.mid exists.
TEST_F(ScanTest, RecordsOfWalkedFoldersWhoseFilesAreGoneAreMissing)
{
    Song("a/present.mid");
    Folder("a/empty");
    Record(At("a"), "gone.mid");
    Record(At("a"), "present.mid");
    Record(At("a/empty"), "lost.mid");
    Record(At("b"), "other.mid");     // a folder not walked
    Record(At("A"), "gone.mid");      // another folder by its case
    Record(At("a"), "PRESENT.MID");   // another file by its case
    Run({}, At("a"));
    // Each folder reports when it ends: the empty sub-folder first.
    EXPECT_EQ(Names(scan.Missing), (std::vector<std::string>{"lost.mid", "gone.mid", "PRESENT.MID"}));
    EXPECT_EQ(Names(scan.Skipped), (std::vector<std::string>{"present.mid"}));
    EXPECT_TRUE(scan.Added.empty());
}

TEST_F(ScanTest, TheFirstOfTwoEqualRecordsIsFoundAndTheOtherIsMissing)
{
    Song("dup.mid");
    TMidiFile* first = Record(Root(), "dup.mid");
    TMidiFile* second = Record(Root(), "dup.mid");
    Run();
    // Compares pointers, since the two records have the same path and name and a comparison by
    // name could not tell them apart.
    EXPECT_EQ(scan.Skipped, (std::vector<TMidiFile*>{first}));
    EXPECT_EQ(scan.Missing, (std::vector<TMidiFile*>{second}));
}

// Cancels as the walk enters the folder whose name is given, or while the
// walk looks at a given file.
struct Canceller : TScanProgress {
    std::string atFolder, atFile;
    bool pressed = false;
    std::vector<std::string> folders;
    void FolderEntered(const std::string& path) override
    {
        folders.push_back(path);
        // An empty atFolder has to be ruled out first, as an empty ending matches any path and
        // would cancel at the first folder. The length test keeps the subtraction below from
        // wrapping round.
        if (!atFolder.empty() && path.size() >= atFolder.size() &&
            path.compare(path.size() - atFolder.size(), atFolder.size(), atFolder) == 0)
            pressed = true;
    }
    bool Aborted() override { return pressed; }
    void FileTaken(const std::string& name) override
    {
        if (name == atFile)
            pressed = true;
    }
};

TEST_F(ScanTest, CancelTakesEffectWhenTheWalkEntersTheNextFolder)
{
    Song("1/a.mid");
    Song("1/b.mid");
    Song("2/c.mid");
    Song("3/d.mid");
    Canceller c;
    c.atFile = "a.mid"; // pressed in folder 1: folder 1 ends, folder 2 is not walked
    try {
        scan.Run(Root(), {}, reader, workers, c);
        ADD_FAILURE() << "not cancelled";
    } catch (const EAbort& e) {
        EXPECT_STREQ(e.what(), "User Interrupted Scan");
    }
    // b.mid comes after the cancel but in the same folder, so it is still added, and a cancelled
    // scan keeps its records.
    EXPECT_EQ(Names(scan.Added), (std::vector<std::string>{"a.mid", "b.mid"}));
    EXPECT_EQ(DatabaseNames(), (std::vector<std::string>{"b.mid", "a.mid"}));
    // Folder 2 is announced before the cancel is acted on, so it is the last one entered although
    // c.mid is not taken.
    EXPECT_EQ(c.folders.back(), At("2"));

    // Pressed in the last folder, nothing stops the walk.
    db.clear();
    Canceller late;
    late.atFile = "d.mid";
    // The cancel is acted on when a folder is entered, and none follows folder 3, so the run ends
    // normally with the flag set.
    EXPECT_NO_THROW(scan.Run(Root(), {}, reader, workers, late));
    EXPECT_EQ(scan.Added.size(), 4u);
    EXPECT_TRUE(late.pressed);
}

TEST_F(ScanTest, AnExceptionFromTheReaderEndsTheWalkAndLeavesNoHalfRecord)
{
    Song("a.mid", "ok;First;;;1000;0");
    Song("b.mid", "raise");
    Song("c.mid");
    EXPECT_THROW(Run(), Exception);
    EXPECT_EQ(DatabaseNames(), (std::vector<std::string>{"a.mid"}));

    // In overwrite mode the record being read again stays as it was.
    TMidiFile* b = Record(Root(), "b.mid");
    b->Tempo = 70;
    b->Length = 33;
    TScanOptions o;
    o.Overwrite = true;
    EXPECT_THROW(Run(o), Exception);
    // A finished overwrite would have reset the tempo to 100. That it is still 70 shows the record
    // is changed after a successful read, not before it.
    EXPECT_EQ(b->Tempo, 70);
    EXPECT_EQ(b->Length, 33);
    EXPECT_EQ(db.size(), 2u);
}

TEST_F(ScanTest, ReadAheadGivesTheResultsOfTheOneThreadWalk)
{
    // A tree of nested folders with songs, broken files, files already
    // known and records of files that are gone.
    for (int i = 0; i < 240; ++i) {
        // For i = 10 this gives folder f3/g0 and file s10.KAR, with maker M2, title T10, 10000 ms
        // and flags 10. Multiples of 11 get a broken file instead.
        const std::string folder = "f" + std::to_string(i % 7) + (i % 3 ? "/g" + std::to_string(i % 5) : "");
        const std::string script = i % 11 == 0 ? "bad;Running Status"
                                               : "ok;M" + std::to_string(i % 4) + ";T" + std::to_string(i) +
                                                     ";Tr;" + std::to_string(i * 1000) + ";" + std::to_string(i % 32);
        Song(folder + "/s" + std::to_string(i) + (i % 5 ? ".mid" : ".KAR"), script);
    }
    // Fills a catalogue with 27 records, one for each multiple of 9 below 240. The 13 odd ones
    // name existing files, such as f2/s9.mid for i = 9; the 14 even ones name files that do not
    // exist and must be reported missing.
    auto seed = [&](TMidiFileList& list) {
        list.clear();
        for (int i = 0; i < 240; i += 9) {
            list.push_back(std::make_unique<TMidiFile>());
            list.back()->Init();
            list.back()->Path = At("f" + std::to_string(i % 7) + (i % 3 ? "/g" + std::to_string(i % 5) : ""));
            list.back()->Name = i % 2 ? "s" + std::to_string(i) + (i % 5 ? ".mid" : ".KAR") : "gone" + std::to_string(i);
        }
    };
    // Turns a record into text, because each variant has a catalogue of its own and pointers could
    // not be compared between them.
    auto fields = [](const TMidiFile& r) {
        return r.Path + "|" + r.Name + "|" + r.Maker.str() + "|" + r.Title.str() + "|" + r.Comment.str() + "|" +
               std::to_string(r.Length) + "|" + std::to_string(r.Flags) + "|" + std::to_string(r.Size);
    };
    // Workers that count their reads; slow ones leave most files to the
    // scan's own reader, which reads what no worker has started.
    struct Counted final : TSongReader {
        Counted(std::atomic<int>& n, int delayMs) : n(n), delayMs(delayMs) {}
        TSongInfo Read(const std::string& path, bool withTitle) override
        {
            if (delayMs)
                std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            ++n;
            return inner.Read(path, withTitle);
        }
        // Each worker has its own scripted reader, so the counter is the one thing the workers
        // share here, and it is atomic for that reason.
        ScriptedReader inner;
        std::atomic<int>& n;
        int delayMs;
    };
    struct Variant {
        int threads, delayMs;
    };
    for (bool overwrite : {false, true}) {
        TScanOptions o;
        o.Overwrite = overwrite;
        std::vector<std::string> want[5];
        int wantReads = 0;
        // The variant without workers has to come first: it fills want and wantReads, which the
        // other two are measured against.
        for (const Variant v : {Variant{0, 0}, Variant{4, 0}, Variant{2, 3}}) {
            TMidiFileList list;
            seed(list);
            TFolderScan s(list);
            ScriptedReader own;
            TScanProgress quiet;
            std::atomic<int> workerReads{0};
            TSongReaderFactory workers;
            if (v.threads)
                workers = [&, v] {
                    std::vector<std::unique_ptr<TSongReader>> r;
                    for (int i = 0; i < v.threads; ++i)
                        r.push_back(std::make_unique<Counted>(workerReads, v.delayMs));
                    return r;
                };
            s.Run(Root(), o, own, workers, quiet);
            // Slot 0 is the whole catalogue; 1 to 4 are Added, Skipped, Corrupt and Missing, in
            // the order of lists below. Comparing the vectors checks order as well as content.
            std::vector<std::string> got[5];
            for (const auto& r : list)
                got[0].push_back(fields(*r));
            const std::vector<TMidiFile*>* lists[] = {&s.Added, &s.Skipped, &s.Corrupt, &s.Missing};
            for (int k = 0; k < 4; ++k)
                for (const TMidiFile* r : *lists[k])
                    got[k + 1].push_back(fields(*r));
            if (!v.threads) {
                for (int k = 0; k < 5; ++k)
                    want[k] = got[k];
                wantReads = own.reads;
                continue;
            }
            for (int k = 0; k < 5; ++k)
                EXPECT_EQ(got[k], want[k]) << "list " << k << (overwrite ? " overwriting" : "") << " with "
                                           << v.threads << " workers";
            // Without this check the test would also pass if the workers were never used and the
            // scan's own reader did everything.
            EXPECT_GT(workerReads, 0) << "the read-ahead read files";
            // A file read twice would make the sum too large, and a file nobody read would make it
            // too small.
            EXPECT_EQ(own.reads + workerReads, wantReads) << "every file read once, by one reader or another";
        }
        // Guards against equal but nearly empty results. 13 of the 240 files are known beforehand,
        // which leaves 227 to be added.
        EXPECT_GT(want[1].size(), 100u);
    }
}

TEST_F(ScanTest, TheSelectorsGrowByTheAddedRecords)
{
    Song("x/a.mid", "ok;Roland;;;0;0");
    Song("y/b.mid", "ok;;;;0;0");
    Run();
    TMyStringList artists, makers, folders;
    makers.AddSorted("Cakewalk");
    scan.ExtendSelectors(artists, makers, folders);
    // Empty values are not offered as choices: neither song has an artist, and b.mid has no maker,
    // so Roland is the one maker that joins Cakewalk.
    EXPECT_EQ(artists.Count(), 0);
    ASSERT_EQ(makers.Count(), 2);
    EXPECT_EQ(makers.Strings(1), "Roland");
    ASSERT_EQ(folders.Count(), 2);
    EXPECT_EQ(folders.Strings(0), At("x"));
}

// The ending must be exactly .mid or .kar in any case, and a name that is nothing but the ending
// counts. Joining adds a slash unless the folder is the root, which already ends in one.
TEST(ScanListing, SongNamesAndJoinedPaths)
{
    for (const char* yes : {"a.mid", "A.MID", "b.Kar", ".mid", "x.y.kar"})
        EXPECT_TRUE(IsSongFileName(yes)) << yes;
    for (const char* no : {"a.midi", "mid", "a.mi", "a.mid.txt", "a_mid", "a."})
        EXPECT_FALSE(IsSongFileName(no)) << no;
    EXPECT_EQ(JoinScanPath("/", "a.mid"), "/a.mid");
    EXPECT_EQ(JoinScanPath("/music", "a.mid"), "/music/a.mid");
}

} // namespace
