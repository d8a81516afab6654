// The catalogue a start opens: the command line's database, the last one,
// or the default, and what is said about a command line that names none.
#include "app/Settings.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tcr::test {
namespace {

// Checks ChooseDatabase, which picks the catalogue to open from the last database, a default name,
// the command line's arguments and the current folder. The first test passes no arguments, so an
// unusable last name gives way to the default without a message. The second passes arguments,
// where an unusable name falls back to the last database and the refusal says why. Both use real
// files, folders and links in a temporary folder, because the choice depends on what is on disk.
TEST(DatabaseChoice, TheLastDatabaseCountsOnlyAsAnAbsoluteNameOfAFileOrOfNoneYet)
{
    TempDir dir;
    WriteAll(dir / "songs.dat", "x");
    ::mkdir((dir / "folder.dat").c_str(), 0700);
    ::mkfifo((dir / "pipe.dat").c_str(), 0600);
    ::symlink("songs.dat", (dir / "link.dat").c_str());
    ::symlink("loop.dat", (dir / "loop.dat").c_str());
    const std::string def = dir / "Untitled.dat";
    // A link to a regular file is accepted under the link's own name. The looping link cannot be
    // resolved either, but unlike new.dat it does not count as a file yet to be created.
    struct Case {
        std::string last, opened;
    } cases[] = {
        {dir / "songs.dat", dir / "songs.dat"},
        {dir / "link.dat", dir / "link.dat"},
        {dir / "new.dat", dir / "new.dat"}, // not there yet: a new catalogue
        {"", def},
        {"songs.dat", def}, // relative
        {dir / "folder.dat", def},
        {dir / "pipe.dat", def},
        {dir / "loop.dat", def},
        {dir / "two\nlines.dat", def},
    };
    for (const Case& c : cases) {
        const TDatabaseChoice choice = ChooseDatabase(c.last, def, {}, dir.path());
        EXPECT_EQ(choice.name, c.opened) << c.last;
        EXPECT_EQ(choice.refusal, "") << c.last;
    }
}

TEST(DatabaseChoice, ACommandLineNameThatIsNoDatabaseFileIsRefusedWithItsReason)
{
    TempDir dir;
    WriteAll(dir / "My Songs.DAT", "x");
    WriteAll(dir / "songs.txt", "x");
    ::mkdir((dir / "folder.dat").c_str(), 0700);
    // Exists and is valid, so a fallback to it can be told from one to Untitled.dat.
    const std::string last = dir / "My Songs.DAT";
    // Unlike a last database that is missing, a missing name given here is refused. The ending is
    // compared without regard to case, and a relative name comes back absolute, with "./sub/.."
    // folded away.
    struct Case {
        std::string arg, opened, reason;
    } cases[] = {
        {dir / "My Songs.DAT", dir / "My Songs.DAT", ""}, // its case kept
        {"My Songs.DAT", dir / "My Songs.DAT", ""},       // relative to the current folder
        {"./sub/../My Songs.DAT", dir / "My Songs.DAT", ""},
        {dir / "songs.txt", last, "it is not a \".dat\" file"},
        {dir / "missing.dat", last, "there is no such file"},
        {dir / "folder.dat", last, "there is no such file"},
        {dir / "two\nlines.dat", last, "its name holds a line break"},
    };
    ::mkdir((dir / "sub").c_str(), 0700);
    for (const Case& c : cases) {
        // Only the first argument names a database; the second must have no effect.
        const TDatabaseChoice choice = ChooseDatabase(last, dir / "Untitled.dat", {c.arg, "ignored"}, dir.path());
        EXPECT_EQ(choice.name, c.opened) << c.arg;
        // The message quotes the argument as it was typed, not the absolute name made from it.
        if (c.reason.empty())
            EXPECT_EQ(choice.refusal, "") << c.arg;
        else
            EXPECT_EQ(choice.refusal, "The database " + c.arg + " cannot be opened: " + c.reason +
                                          ".\rThe last database is opened instead.");
    }
}

} // namespace
} // namespace tcr::test
