// Dropped files into records: what a new record carries, duplicates (also
// through a linked folder or a hard link) with the one question per drop,
// refused names and damaged songs.
#include "app/DropFiles.h"
#include "platform/core/DateTime.h"
#include "tests/support/TempDir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

using namespace tcr;
using tcr::test::TempDir;
using tcr::test::WriteAll;

namespace {

// Songs are files that begin with "MThd"; "boom" makes the reader fail in
// another way than a damaged song.
class FakeReader : public TDropHost {
public:
    // An empty list means Yes, so tests that leave it unset let the drop go on.
    std::vector<bool> answers; // of the duplicate question, in turn
    std::vector<std::string> questions, invalid;
    // Set by LoadSong and read by TakeSongInfo, which therefore always speaks of the song loaded
    // last.
    std::string loaded;

    // Three outcomes for the drop to tell apart: true for a song, false for a damaged one, and an
    // exception for any other failure.
    bool LoadSong(const std::string& fileName) override
    {
        loaded = tcr::test::ReadAll(fileName);
        if (loaded == "boom")
            throw std::runtime_error("reader failure");
        return loaded.rfind("MThd", 0) == 0;
    }
    // Takes what follows the four letters, so it relies on LoadSong having returned true; with
    // fewer than four characters substr would throw.
    void TakeSongInfo(TMidiFile& rec) override { rec.Title = loaded.substr(4); }
    bool AskGoOnAfterDuplicate(const std::string& text) override
    {
        questions.push_back(text);
        const bool a = answers.empty() ? true : answers.front();
        if (!answers.empty())
            answers.erase(answers.begin());
        return a;
    }
    void ReportInvalid(const std::string& fileName) override { invalid.push_back(fileName); }
};

struct Drop {
    RecordList catalogue;
    std::vector<std::string> added; // names, in drop order

    // One call is one drop: a single TDropRun lives through the whole list and remembers the
    // answer to its question. New records wait in fresh until the loop is over, so the catalogue
    // does not change under the run.
    void Run(TDropHost& host, const std::vector<std::string>& files)
    {
        TDropRun run(catalogue, host);
        std::vector<std::unique_ptr<TMidiFile>> fresh;
        for (const std::string& f : files) {
            // Null for a duplicate, a refused name or a damaged song; none of these ends the loop
            // by itself.
            if (auto rec = run.Add(f)) {
                added.push_back(rec->Name);
                fresh.push_back(std::move(rec));
            }
            // Asked after a null result too, since the answer No comes with a duplicate that
            // yields no record.
            if (run.Stopped())
                break;
        }
        // Reached after a stop as well, so records made before the question are kept.
        for (auto& r : fresh)
            catalogue.push_back(std::move(r));
    }
    void Catalogue(const std::string& path, const std::string& name)
    {
        auto r = std::make_unique<TMidiFile>();
        r->Init();
        r->Path = path;
        r->Name = name;
        catalogue.push_back(std::move(r));
    }
};

} // namespace

TEST(DropFiles, NewRecordsKeepTheNameAndCarrySizeDatesAndSongInfo)
{
    TempDir dir;
    WriteAll(dir / "SONG.MID", "MThd Loud");
    WriteAll(dir / "old.kar", "MThd Old");
    // The first entry leaves the access time alone. The second lies about six days before 1980, so
    // it falls in 1979 in every time zone.
    const struct timespec old[2] = {{0, UTIME_OMIT}, {315000000, 0}}; // December 1979
    ::utimensat(AT_FDCWD, (dir / "old.kar").c_str(), old, 0);

    FakeReader host;
    Drop drop;
    drop.Run(host, {dir / "SONG.MID", dir / "old.kar"});
    ASSERT_EQ(drop.added, (std::vector<std::string>{"SONG.MID", "old.kar"}));
    const TMidiFile& song = *drop.catalogue[0];
    EXPECT_EQ(song.Path, dir.path());
    // "MThd Loud" is nine characters, written without a line end.
    EXPECT_EQ(song.Size, 9);
    EXPECT_EQ(song.Title, " Loud");
    EXPECT_EQ(song.Added, DateTimeToFileDate(Date()));
    // The low 16 bits of a packed file date hold the time of day.
    EXPECT_EQ(song.Added & 0xFFFF, 0); // at midnight
    EXPECT_EQ(song.Date, FileAge(dir / "SONG.MID"));
    EXPECT_NE(song.Date, 0);
    // The packed form counts years from 1980 and cannot express an earlier one, so 0 stands for no
    // date.
    EXPECT_EQ(drop.catalogue[1]->Date, 0); // before 1980
    EXPECT_TRUE(host.invalid.empty());
}

TEST(DropFiles, OneQuestionPerDropDecidesOverEveryLaterDuplicate)
{
    TempDir dir;
    for (const char* n : {"new1.mid", "a.mid", "b.mid", "new2.mid"})
        WriteAll(dir / n, "MThd");
    // With Yes, a.mid raises the question, b.mid is passed over without another, and new2.mid is
    // still added. With No, the run stops at a.mid and only new1.mid remains.
    for (bool goOn : {true, false}) {
        SCOPED_TRACE(goOn ? "Yes" : "No");
        FakeReader host;
        host.answers = {goOn};
        Drop drop;
        drop.Catalogue(dir.path(), "a.mid");
        drop.Catalogue(dir.path(), "b.mid");
        drop.Run(host, {dir / "new1.mid", dir / "a.mid", dir / "b.mid", dir / "new2.mid"});
        ASSERT_EQ(host.questions.size(), 1u);
        EXPECT_EQ(host.questions[0], "The file \"" + (dir / "a.mid") +
                                         "\" already exists in the database.\r\rDo you want to continue processing "
                                         "other files that you may have dropped ?");
        EXPECT_EQ(drop.added, goOn ? (std::vector<std::string>{"new1.mid", "new2.mid"})
                                   : std::vector<std::string>{"new1.mid"});
    }
}

TEST(DropFiles, TheSameFileUnderAnotherPathIsADuplicate)
{
    TempDir dir;
    ::mkdir((dir / "real").c_str(), 0755);
    WriteAll(dir / "real/a.mid", "MThd");
    // The catalogue knows the file as real/a.mid. Through the linked folder and the hard link its
    // path reads differently, so comparing names alone would add it twice.
    ASSERT_EQ(::symlink((dir / "real").c_str(), (dir / "linked").c_str()), 0);
    ::mkdir((dir / "other").c_str(), 0755);
    ASSERT_EQ(::link((dir / "real/a.mid").c_str(), (dir / "other/a.mid").c_str()), 0);
    WriteAll(dir / "real/A.mid", "MThd"); // another file on this system

    FakeReader host;
    Drop drop;
    drop.Catalogue(dir / "real", "a.mid");
    // Three of the four names are duplicates, yet only the first one asks; the fake's default Yes
    // lets the rest through.
    drop.Run(host, {dir / "linked/a.mid", dir / "other/a.mid", dir / "real/A.mid", dir / "real/A.mid"});
    EXPECT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(drop.added, std::vector<std::string>{"A.mid"}); // the second A.mid is this drop's duplicate
}

TEST(DropFiles, RefusedNamesAreReportedAndDamagedSongsSkippedSilently)
{
    TempDir dir;
    // Its content would pass the reader, so the refusal comes from the name alone.
    WriteAll(dir / "notes.txt", "MThd");
    WriteAll(dir / "damaged.mid", "RIFF");
    WriteAll(dir / "failing.mid", "boom");
    WriteAll(dir / "good.mid", "MThd");
    ::mkdir((dir / "folder.mid").c_str(), 0755);

    FakeReader host;
    Drop drop;
    drop.Run(host, {dir / "notes.txt", dir / "damaged.mid", dir / "failing.mid", dir / "folder.mid",
                    dir / "missing.mid", dir / "good.mid"});
    EXPECT_EQ(drop.added, std::vector<std::string>{"good.mid"});
    // damaged.mid is absent: a reader that returns false is passed over quietly, while one that
    // throws is reported, like the folder and the missing file. The good song at the end shows
    // that neither stops the drop.
    EXPECT_EQ(host.invalid, (std::vector<std::string>{dir / "notes.txt", dir / "failing.mid", dir / "folder.mid",
                                                      dir / "missing.mid"}));
    EXPECT_TRUE(host.questions.empty());
}
