// Copy and move of single files: the target is whole or untouched, the
// source survives every failure, and a file is never copied or moved onto
// itself, also not through a linked folder or a hard link.
#include "tests/support/TempDir.h"
#include "platform/core/FileOps.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <chrono>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

using namespace tcr;
using tcr::test::ReadAll;
using tcr::test::TempDir;
using tcr::test::WriteAll;

namespace {

// The names in a folder, to see that no temporary file stays behind.
std::vector<std::string> Names(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    // Directory iteration has no set order, so the names are sorted to let tests compare them with
    // a literal list.
    std::sort(names.begin(), names.end());
    return names;
}

// A writer that takes Budget bytes and then reports a full disk.
TFileWriter FillsUpAfter(std::size_t budget)
{
    // The remaining budget sits behind a shared pointer, so copies of the returned writer draw on
    // the same count and it carries on from one call to the next.
    auto left = std::make_shared<std::size_t>(budget);
    return [left](int fd, const char* data, std::size_t size) {
        // With 1000 bytes left and a block of 4096, the first 1000 reach the file, the budget
        // drops to 0 and the call fails with ENOSPC. A block that exactly uses up the budget still
        // succeeds; the next non-empty one fails without writing.
        const std::size_t n = std::min(size, *left);
        if (n && ::write(fd, data, n) != ssize_t(n))
            return false;
        *left -= n;
        if (n < size) {
            errno = ENOSPC;
            return false;
        }
        return true;
    };
}

// Root passes the permission checks on folders, so tests that expect EACCES from a read-only
// folder ask this first and skip.
bool RunningAsRoot()
{
    return ::geteuid() == 0;
}

// A folder on another file system than the temporary folder, for moves
// that cannot be a rename.
class ShmDir {
public:
    // mkdtemp fills in the X characters in place. If it fails, path_ stays empty, which the tests
    // take as a reason to skip.
    ShmDir()
    {
        std::string tmpl = "/dev/shm/tcr95-XXXXXX";
        if (::mkdtemp(tmpl.data()))
            path_ = tmpl;
    }
    ~ShmDir()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ec);
    }
    // With an empty path_ this would name a file in the root folder, so path() has to be checked
    // before the first use.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Compares the device numbers of the two paths. A failed stat gives false, so the caller skips
// instead of testing a move that might be a plain rename.
bool OtherFileSystem(const std::string& a, const std::string& b)
{
    struct stat sa, sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev != sb.st_dev;
}

} // namespace

TEST(FileOps, CopyMakesOrReplacesTheTargetWithTheSourcesModeAndTime)
{
    TempDir src, dst;
    WriteAll(src / "song.mid", "MThd new");
    ::chmod((src / "song.mid").c_str(), 0640);
    // Leaves the access time alone and sets the modification time to a fixed moment in the past,
    // which cannot be mistaken for the time of the copy.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
    ::utimensat(AT_FDCWD, (src / "song.mid").c_str(), times, 0);

    ASSERT_TRUE(CopyFileReplacing(src / "song.mid", dst / "song.mid"));
    EXPECT_EQ(ReadAll(dst / "song.mid"), "MThd new");
    struct stat st;
    ASSERT_EQ(::stat((dst / "song.mid").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
    // The umask can be read only by setting it, so the second call puts the old value back at
    // once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // The source's mode is expected to pass through the umask: 0640 stays 0640 under 022 but
    // becomes 0600 under 077.
    EXPECT_EQ(st.st_mode & 0777, 0640u & ~mask);

    // The old content is longer than the new, so overwriting without truncation would leave its
    // tail behind and show up in the comparison.
    WriteAll(dst / "old.mid", "an old and longer file");
    ASSERT_TRUE(CopyFileReplacing(src / "song.mid", dst / "old.mid"));
    EXPECT_EQ(ReadAll(dst / "old.mid"), "MThd new");
    EXPECT_EQ(Names(dst.path()), (std::vector<std::string>{"old.mid", "song.mid"}));
    EXPECT_EQ(ReadAll(src / "song.mid"), "MThd new");
}

TEST(FileOps, FullDiskLeavesTheOldTargetAndNoTemporaryFile)
{
    TempDir src, dst;
    WriteAll(src / "song.mid", std::string(3 << 20, 'x'));
    WriteAll(dst / "song.mid", "old target");
    // The writer gives up after 1 MiB of a 3 MiB source, so the failure comes when part of the
    // data is already on disk.
    const TFileOpResult r = CopyFileReplacing(src / "song.mid", dst / "song.mid", FillsUpAfter(1 << 20));
    EXPECT_EQ(r.kind, TFileOpResult::Failed);
    EXPECT_EQ(r.error, ENOSPC);
    EXPECT_EQ(ReadAll(dst / "song.mid"), "old target");
    EXPECT_EQ(Names(dst.path()), std::vector<std::string>{"song.mid"});
    EXPECT_EQ(ReadAll(src / "song.mid").size(), std::size_t(3 << 20));
}

TEST(FileOps, MissingSourceAndUnwritableFolderFailWithoutATrace)
{
    TempDir src, dst;
    EXPECT_EQ(CopyFileReplacing(src / "none.mid", dst / "none.mid").error, ENOENT);
    EXPECT_EQ(MoveFileReplacing(src / "none.mid", dst / "none.mid", true).error, ENOENT);
    EXPECT_TRUE(Names(dst.path()).empty());
    // The skip stands after the missing-source checks, which need no permissions and so still run
    // as root.
    if (RunningAsRoot())
        GTEST_SKIP() << "folder permissions do not bind root";
    WriteAll(src / "song.mid", "MThd");
    ::chmod(dst.path().c_str(), 0555);
    // Mode 0555 still lets the folder be listed and searched, but no entry can be created in it or
    // renamed into it.
    EXPECT_EQ(CopyFileReplacing(src / "song.mid", dst / "song.mid").error, EACCES);
    EXPECT_EQ(MoveFileReplacing(src / "song.mid", dst / "song.mid", true).error, EACCES);
    ::chmod(dst.path().c_str(), 0755);
    EXPECT_TRUE(Names(dst.path()).empty());
    EXPECT_EQ(ReadAll(src / "song.mid"), "MThd");
}

TEST(FileOps, APipeOrDeviceInASongsPlaceIsNoFileToCopy)
{
    // A pipe made where the song was: the copy must neither wait for a
    // writer nor pass an empty file off as the song.
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "song.mid").c_str(), 0644), 0);
    std::thread writer([&] {
        // Lets a waiting open go on after a while, so the test ends.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        // Opening a pipe for writing with O_NONBLOCK fails at once when nobody is reading, so this
        // thread cannot hang when the copy has already returned.
        const int fd = ::open((dir / "song.mid").c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    });
    const TFileOpResult r = CopyFileReplacing(dir / "song.mid", dir / "copy.mid");
    // The thread uses dir and must be joined before the test function ends, since destroying a
    // joinable thread terminates the program.
    writer.join();
    EXPECT_FALSE(r);
    EXPECT_FALSE(std::filesystem::exists(dir / "copy.mid"));
    // This device never reports an end of file, so a copy that read it would go on until writing
    // failed.
    EXPECT_FALSE(CopyFileReplacing("/dev/zero", dir / "zero.mid"));
    EXPECT_FALSE(std::filesystem::exists(dir / "zero.mid"));
}

TEST(FileOps, AFileIsNeverCopiedOrMovedOntoItself)
{
    TempDir dir;
    ::mkdir((dir / "real").c_str(), 0755);
    WriteAll(dir / "real/song.mid", "MThd keep");
    ASSERT_EQ(::symlink((dir / "real").c_str(), (dir / "linked").c_str()), 0);
    // A hard link has a different path but the same inode, so comparing resolved paths would not
    // reveal that both names are one file.
    ASSERT_EQ(::link((dir / "real/song.mid").c_str(), (dir / "real/hard.mid").c_str()), 0);

    for (const std::string& target : {dir / "real/song.mid", dir / "linked/song.mid", dir / "real/hard.mid"}) {
        SCOPED_TRACE(target);
        EXPECT_TRUE(SameFile(dir / "real/song.mid", target));
        EXPECT_EQ(CopyFileReplacing(dir / "real/song.mid", target).kind, TFileOpResult::SameFile);
        // A plain rename between two hard links of one file does nothing and reports success, so
        // the move has to detect this case itself.
        EXPECT_EQ(MoveFileReplacing(dir / "real/song.mid", target, true).kind, TFileOpResult::SameFile);
        EXPECT_EQ(ReadAll(dir / "real/song.mid"), "MThd keep");
    }
    EXPECT_EQ(Names(dir / "real"), (std::vector<std::string>{"hard.mid", "song.mid"}));
    // A name that differs only in case is another file here.
    WriteAll(dir / "real/SONG.MID", "other");
    EXPECT_FALSE(SameFile(dir / "real/song.mid", dir / "real/SONG.MID"));
}

TEST(FileOps, MoveWithinOneFileSystemRenamesAndRespectsReplace)
{
    TempDir dir;
    WriteAll(dir / "a.mid", "A");
    WriteAll(dir / "b.mid", "B");
    EXPECT_EQ(MoveFileReplacing(dir / "a.mid", dir / "b.mid", false).error, EEXIST);
    EXPECT_EQ(ReadAll(dir / "a.mid"), "A");
    EXPECT_EQ(ReadAll(dir / "b.mid"), "B");
    ASSERT_TRUE(MoveFileReplacing(dir / "a.mid", dir / "b.mid", true));
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"b.mid"});
    EXPECT_EQ(ReadAll(dir / "b.mid"), "A");
}

TEST(FileOps, MoveAcrossFileSystemsCopiesThenRemovesTheSource)
{
    TempDir disk;
    ShmDir shm;
    if (shm.path().empty() || !OtherFileSystem(disk.path(), shm.path()))
        GTEST_SKIP() << "no second file system in /dev/shm";
    WriteAll(disk / "song.mid", "MThd moved");
    const struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
    ::utimensat(AT_FDCWD, (disk / "song.mid").c_str(), times, 0);
    WriteAll(shm / "song.mid", "old");

    // Without permission to replace, the existing target must be reported as EEXIST here too,
    // although a rename between file systems would fail for another reason.
    EXPECT_EQ(MoveFileReplacing(disk / "song.mid", shm / "song.mid", false).error, EEXIST);
    EXPECT_EQ(ReadAll(shm / "song.mid"), "old");
    ASSERT_TRUE(MoveFileReplacing(disk / "song.mid", shm / "song.mid", true));
    EXPECT_TRUE(Names(disk.path()).empty());
    EXPECT_EQ(Names(shm.path()), std::vector<std::string>{"song.mid"});
    EXPECT_EQ(ReadAll(shm / "song.mid"), "MThd moved");
    struct stat st;
    ASSERT_EQ(::stat((shm / "song.mid").c_str(), &st), 0);
    // A rename keeps the modification time by itself, but here the data is written to a new file,
    // so the time has to be carried over explicitly.
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
}

TEST(FileOps, FailedMoveAcrossFileSystemsKeepsTheSourceAndTheOldTarget)
{
    TempDir disk;
    ShmDir shm;
    if (shm.path().empty() || !OtherFileSystem(disk.path(), shm.path()))
        GTEST_SKIP() << "no second file system in /dev/shm";
    WriteAll(disk / "song.mid", std::string(2 << 20, 's'));
    WriteAll(shm / "song.mid", "old");
    // The writer stops after 1000 bytes of 2 MiB, so the source must not be removed and the
    // partial copy must not take the target's place.
    EXPECT_EQ(MoveFileReplacing(disk / "song.mid", shm / "song.mid", true, FillsUpAfter(1000)).error, ENOSPC);
    EXPECT_EQ(ReadAll(disk / "song.mid").size(), std::size_t(2 << 20));
    EXPECT_EQ(ReadAll(shm / "song.mid"), "old");
    EXPECT_EQ(Names(shm.path()), std::vector<std::string>{"song.mid"});

    if (RunningAsRoot())
        GTEST_SKIP() << "folder permissions do not bind root";
    // The source's folder is read-only: the copy is taken back.
    ::chmod(disk.path().c_str(), 0555);
    // Removing a file needs write permission on its folder, not on the file. The source can
    // therefore be read and copied, and the move fails only at the removal.
    EXPECT_EQ(MoveFileReplacing(disk / "song.mid", shm / "new.mid", true).error, EACCES);
    ::chmod(disk.path().c_str(), 0755);
    EXPECT_EQ(ReadAll(disk / "song.mid").size(), std::size_t(2 << 20));
    EXPECT_EQ(Names(shm.path()), std::vector<std::string>{"song.mid"});
}

TEST(FileOps, AMoveAcrossFileSystemsThatCannotRemoveTheSourceKeepsTheFileItWouldHaveReplaced)
{
    TempDir disk;
    ShmDir shm;
    if (shm.path().empty() || !OtherFileSystem(disk.path(), shm.path()))
        GTEST_SKIP() << "no second file system in /dev/shm";
    if (RunningAsRoot())
        GTEST_SKIP() << "folder permissions do not bind root";
    // A song from a folder that is read-only (a share, a CD) onto a file of
    // the same name that the user agreed to replace: the move fails and
    // both files are as they were.
    WriteAll(disk / "song.mid", "MThd new");
    WriteAll(shm / "song.mid", "old");
    ::chmod(disk.path().c_str(), 0555);
    // Here the target already exists, so deleting the new copy after the failed removal would not
    // be enough: the old content has to be there again as well.
    const TFileOpResult r = MoveFileReplacing(disk / "song.mid", shm / "song.mid", true);
    ::chmod(disk.path().c_str(), 0755);
    EXPECT_EQ(r.error, EACCES);
    EXPECT_EQ(ReadAll(disk / "song.mid"), "MThd new");
    EXPECT_EQ(ReadAll(shm / "song.mid"), "old");
    // A single name shows that neither a temporary copy nor a set-aside old target is left in the
    // folder.
    EXPECT_EQ(Names(shm.path()), std::vector<std::string>{"song.mid"});
}
