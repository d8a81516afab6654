// Progress bar values, the hourglass nesting, paths and folders.
#include "tests/support/TempDir.h"
#include "platform/core/Cursor.h"
#include "platform/core/Exceptions.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "platform/core/ReplaceFile.h"
#include "platform/core/Progress.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <stdexcept>
#include <vector>

using namespace tcr;

// The position is clamped to the range on each set, so 70 becomes 50 and -3 becomes 0. Stepping
// behaves differently at the upper end: it wraps to the start instead of stopping at the maximum.
TEST(ProgressBar, KeepsPositionInRangeAndReportsChanges)
{
    TProgressBar p;
    int changes = 0;
    p.OnChange = [&](const TProgressBar&) { ++changes; };
    p.SetMax(50);
    p.SetPosition(70);
    EXPECT_EQ(p.Position(), 50);
    p.SetPosition(-3);
    EXPECT_EQ(p.Position(), 0);
    p.SetStep(20);
    // With a step of 20 and a maximum of 50 the three steps give 20, 40 and then 0, because 60
    // would lie outside the range.
    p.StepIt();
    p.StepIt();
    EXPECT_EQ(p.Position(), 40);
    p.StepIt(); // past Max: starts over
    EXPECT_EQ(p.Position(), 0);
    // The bounds come in the wrong order here. The maximum is raised to the minimum of 10, and the
    // position, which was 0, is pulled up into the range that remains.
    p.SetRange(10, 5);
    EXPECT_EQ(p.Max(), 10);
    EXPECT_EQ(p.Position(), 10);
    // The position takes the values 50, 0, 20, 40, 0 and 10, which makes six reports. The check is
    // a lower bound, so reports for changes of the range alone are allowed too.
    EXPECT_GE(changes, 6);
}

TEST(Hourglass, NestsAndRestoresOnException)
{
    std::vector<bool> calls;
    // The hook captures a local vector by reference, so the previous hook has to be put back
    // before this test returns.
    auto old = SetCursorHook([&](bool busy) { calls.push_back(busy); });
    try {
        THourglass outer;
        THourglass inner;
        EXPECT_EQ(HourglassDepth(), 2);
        // Unwinding destroys inner and then outer before the handler is entered, so the depth is
        // already back to 0 when the test goes on.
        throw std::runtime_error("x");
    } catch (const std::exception&) {
    }
    EXPECT_EQ(HourglassDepth(), 0);
    // Only the outermost hourglass reaches the hook: true when the depth leaves 0 and false when
    // it returns there. The inner one changes the depth without a call.
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));
    SetCursorHook(old);
}

TEST(Paths, FileNameParts)
{
    EXPECT_EQ(ExtractFilePath("/a/b/Song.MID"), "/a/b/");
    EXPECT_EQ(ExtractFileName("/a/b/Song.MID"), "Song.MID");
    EXPECT_EQ(ExtractFileExt("/a/b/Song.MID"), ".MID");
    // The only dot belongs to the folder name, so the search for an extension must not go past the
    // last delimiter.
    EXPECT_EQ(ExtractFileExt("/a.b/Song"), "");
    EXPECT_EQ(ChangeFileExt("/a/x.dat", ".bak"), "/a/x.bak");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/"), "/");
    // One delimiter is taken off, not the whole run, and the root above keeps its only one since
    // an empty path would mean something else.
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/a//"), "/a/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a"), "/a/");
}

TEST(Paths, ConfigAndProgramFolders)
{
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // The text is copied because a later setenv may invalidate the pointer that getenv returned.
    const std::string keep = saved ? saved : "";
    ::setenv("XDG_CONFIG_HOME", "/tmp/conf", 1);
    // The folder comes back with a trailing delimiter although the variable has none, so a file
    // name can be appended directly.
    EXPECT_EQ(ConfigFolder(), "/tmp/conf/");
    ::setenv("XDG_CONFIG_HOME", "relative", 1); // not absolute: ignored
    ::setenv("HOME", ::getenv("HOME") ? ::getenv("HOME") : "/root", 1);
    EXPECT_EQ(ConfigFolder(), std::string(::getenv("HOME")) + "/.config/");
    // A variable that was unset is removed again rather than set to an empty text, so the tests
    // after this one see the environment as it was.
    if (saved)
        ::setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(ProgramFolder(), ExtractFilePath(ProgramFile()));
    // This ties the test to the name of its executable; renaming the build target means changing
    // the text here.
    EXPECT_EQ(ExtractFileName(ProgramFile()), "test_platform_core");
}

TEST(Paths, AtomicWriteReplacesTheWholeFile)
{
    test::TempDir dir;
    WriteFileAtomic(dir / "f", "old");
    WriteFileAtomic(dir / "f", "new text");
    EXPECT_EQ(test::ReadAll(dir / "f"), "new text");
    // A missing parent folder is an error for the write. Creating folders is left to
    // ForceDirectories, which makes all three levels at once below.
    EXPECT_THROW(WriteFileAtomic(dir / "missing/f", "x"), EInOutError);
    EXPECT_TRUE(ForceDirectories(dir / "x/y/z"));
    EXPECT_TRUE(DirectoryExists(dir / "x/y/z"));
    EXPECT_EQ(FileSizeOf(dir / "f"), 8);
    // A folder has no file size and gives -1, which can't be confused with the 0 of an empty file.
    EXPECT_EQ(FileSizeOf(dir / "x"), -1);
}

TEST(Paths, ReplacementsKeepTheModeFollowTheUsersLinksAndLeaveNothingBehind)
{
    test::TempDir dir;
    auto entries = [&] { return test::Entries(dir.path()); };
    auto mode = [](const std::string& p) { return test::ModeOf(p); };
    test::WriteAll(dir / "f", "old");
    ::chmod((dir / "f").c_str(), 0640);
    // The link target is relative, so it resolves inside the temporary folder.
    ASSERT_EQ(::symlink("f", (dir / "link").c_str()), 0);
    WriteFileAtomic(dir / "link", "new");
    // The write goes through the link to the file it names. Replacing the link itself would leave
    // "old" in f.
    EXPECT_EQ(test::ReadAll(dir / "f"), "new");
    EXPECT_EQ(mode(dir / "f"), 0640u);

    ::chmod((dir / "f").c_str(), 0604);
    CopyFileAtomic(dir / "f", dir / "copy");
    EXPECT_EQ(test::ReadAll(dir / "copy"), "new");
    // The copy takes the mode of its source. An odd mode such as 0604 is unlikely to come from the
    // default creation mode, so a match shows that it was carried over.
    EXPECT_EQ(mode(dir / "copy"), 0604u);
    // The full listing would also show a leftover temporary file, and it shows that the link still
    // has its entry.
    EXPECT_EQ(entries(), (std::vector<std::string>{"copy", "f", "link"}));

    // Failures: a source that is no file, a folder in the way of the copy;
    // nothing is left behind and the folder is untouched.
    ::mkdir((dir / "busy").c_str(), 0700);
    test::WriteAll(dir / "busy/keep", "x");
    EXPECT_THROW(CopyFileAtomic(dir.path(), dir / "copy"), EInOutError);
    EXPECT_THROW(CopyFileAtomic(dir / "f", dir / "busy"), EInOutError);
    EXPECT_THROW(WriteFileAtomic(dir / "busy", "y"), EInOutError);
    // The failed copy named this file as its target, so its old contents must survive a source
    // that can't be read.
    EXPECT_EQ(test::ReadAll(dir / "copy"), "new");
    EXPECT_EQ(test::ReadAll(dir / "busy/keep"), "x");
    EXPECT_EQ(entries(), (std::vector<std::string>{"busy", "copy", "f", "link"}));

    // Unique names, made exclusively and private until their mode is set.
    std::string a, b;
    // The function returns an open descriptor and puts the chosen name in its second argument; the
    // caller has to close the descriptor.
    const int fa = CreateUniqueFile(dir / "t$", a);
    const int fb = CreateUniqueFile(dir / "t$", b);
    ASSERT_GE(fa, 0);
    ASSERT_GE(fb, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.substr(0, (dir / "t$").size()), dir / "t$");
    EXPECT_EQ(mode(a), 0600u);
    ::close(fa);
    ::close(fb);
}

TEST(Paths, RenameNeverReplacesAnExistingFile)
{
    test::TempDir dir;
    test::WriteAll(dir / "a.mid", "song a");
    test::WriteAll(dir / "b.mid", "song b");
    // Cleared first so that the EEXIST checked below must come from this call.
    errno = 0;
    EXPECT_FALSE(RenameNoReplace(dir / "a.mid", dir / "b.mid"));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(test::ReadAll(dir / "a.mid"), "song a");
    EXPECT_EQ(test::ReadAll(dir / "b.mid"), "song b");
    // The names differ only in case, and this must count as a free target on a file system that
    // tells case apart.
    EXPECT_TRUE(RenameNoReplace(dir / "a.mid", dir / "A.mid"));
    EXPECT_FALSE(FileExists(dir / "a.mid"));
    EXPECT_EQ(test::ReadAll(dir / "A.mid"), "song a");
    EXPECT_FALSE(RenameNoReplace(dir / "gone.mid", dir / "c.mid"));
    EXPECT_EQ(errno, ENOENT);
}

TEST(Paths, OnlyRegularFilesAreOpenedForReadingAndNothingBlocks)
{
    test::TempDir dir;
    test::WriteAll(dir / "song.dat", "data");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    // A link that names itself can't be resolved, which gives ELOOP.
    ASSERT_EQ(::symlink("loop", (dir / "loop").c_str()), 0);
    ASSERT_EQ(::symlink("song.dat", (dir / "link").c_str()), 0);
    // Each row is run through both OpenRegularFile and ReadWholeFile, which must agree on whether
    // the path can be read and on the error code. The name of 300 characters exceeds the usual
    // limit of 255 for one path component.
    struct Case {
        std::string path;
        int error; // 0: opens
    } cases[] = {
        {dir / "song.dat", 0},
        {dir / "link", 0},
        {dir / "missing", ENOENT},
        {dir.path(), EISDIR},
        {dir / "pipe", EINVAL}, // a plain open would wait for a writer
        {"/dev/zero", EINVAL},  // would read until memory runs out
        {dir / "loop", ELOOP},
        {dir / std::string(300, 'n'), ENAMETOOLONG},
    };
    for (const Case& c : cases) {
        errno = 0;
        const int fd = OpenRegularFile(c.path);
        if (c.error == 0) {
            ASSERT_GE(fd, 0) << c.path;
            // The caller gets an ordinary blocking descriptor, whatever was used to keep the open
            // from waiting, and one that isn't inherited across exec.
            EXPECT_FALSE(::fcntl(fd, F_GETFL) & O_NONBLOCK);
            EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC);
            ::close(fd);
        } else {
            EXPECT_EQ(fd, -1) << c.path;
            EXPECT_EQ(errno, c.error) << c.path;
        }
        // The old contents must be gone after a failure as well, so a caller that ignores the
        // result can't take them for file data.
        std::string data = "stale";
        int err = -1;
        EXPECT_EQ(ReadWholeFile(c.path, data, &err), c.error == 0) << c.path;
        EXPECT_EQ(data, c.error == 0 ? "data" : "") << c.path;
        if (c.error) {
            EXPECT_EQ(err, c.error) << c.path;
        }
    }
}

TEST(MessageBoxService, HandlerSeesTheCallAndDefaultReportAddsAFullStop)
{
    std::vector<MessageBoxCall> calls;
    // The handler replaces the dialog, and its return value becomes the result of MessageBox, so
    // no one has to answer. It captures a local vector and is removed before the vector is read.
    auto old = SetMessageBoxHandler([&](const MessageBoxCall& c) {
        calls.push_back(c);
        return IDNO;
    });
    EXPECT_EQ(MessageBox(nullptr, "Sure?", "Confirm...", MB_YESNO | MB_ICONQUESTION), IDNO);
    ShowException(EConvertError("Bad value"));
    ShowException(EAbort());
    SetMessageBoxHandler(old);
    // Three calls are made but two arrive: EAbort is the silent exception and shows no box.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].text, "Bad value.");
    EXPECT_EQ(calls[1].caption, "Tunecrate95");
    EXPECT_EQ(calls[1].flags, unsigned(MB_OK | MB_ICONSTOP));
}
