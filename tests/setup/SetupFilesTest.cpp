// The installer's work on files and names: which names it refuses, where the
// menu lives, how a file is put in place, and the menu entry's quoting.
#include "setup/SetupFiles.h"

#include "tests/setup/DesktopEntry.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace tcr::setup;
using tcr::test::ReadAll;
using tcr::test::TempDir;
using tcr::test::WriteAll;
using tcr::test::Entries;
using tcr::test::ModeOf;
using tcr::test::ScopedEnv;

// A view of the string's own bytes, not a copy. A temporary string lives until the end of the full
// expression, which is long enough for the calls in these tests.
const unsigned char* Bytes(const std::string& s)
{
    return reinterpret_cast<const unsigned char*>(s.data());
}

// Gives 0 when there is no such file. Comparing two results tells a file that was written over
// from one that was replaced.
ino_t InodeOf(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The two checks are separate rules and neither includes the other: ".." passes as a group name
// but not as a plain name, while "a:b" is the other way round. Both refuse slashes and
// backslashes.
TEST(SetupNames, GroupAndPlainNames)
{
    struct Case {
        std::string name;
        bool validGroup;
        bool plain;
    };
    const Case cases[] = {
        {"Tunecrate 95", true, true},
        {"Audio.Tools", true, true},
        {"", true, false},
        {".", true, false},
        {"..", true, false},
        {" lead", true, false},
        {"trail ", true, false},
        {"tab\t", true, false},
        {"a/b", false, false},
        {"a\\b", false, false},
        {"a:b", false, true},
        {"a*b", false, true},
        {"a?b", false, true},
        {"a\"b", false, true},
        {"a<b", false, true},
        {"a>b", false, true},
        {"a|b", false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsValidGroupName(c.name), c.validGroup) << '"' << c.name << '"';
        EXPECT_EQ(IsPlainName(c.name), c.plain) << '"' << c.name << '"';
    }
}

TEST(SetupPaths, PathExistsAddBackslashAndHome)
{
    TempDir dir;
    WriteAll(dir / "file", "x");
    WriteAll(dir / ".hidden", "x");
    EXPECT_TRUE(PathExists(dir.path()));
    EXPECT_TRUE(PathExists(dir.path() + "/"));
    EXPECT_TRUE(PathExists(dir / "file"));
    // A hidden file counts as missing, so a false result does not prove that the name is free.
    EXPECT_FALSE(PathExists(dir / ".hidden"));
    EXPECT_FALSE(PathExists(dir / "missing"));
    EXPECT_FALSE(PathExists(""));

    EXPECT_EQ(AddBackslash("/a"), "/a/");
    EXPECT_EQ(AddBackslash("/a/"), "/a/");
    // An empty folder turns into the root folder; a caller for whom empty means "none" has to
    // check before the call.
    EXPECT_EQ(AddBackslash(""), "/");

    ScopedEnv home("HOME", "/home/someone");
    EXPECT_EQ(ExpandHome("~"), "/home/someone");
    EXPECT_EQ(ExpandHome("~/"), "/home/someone/");
    EXPECT_EQ(ExpandHome("~/opt"), "/home/someone/opt");
    // The tilde is replaced only at the start, and only when it stands alone or a slash follows.
    // Another user's home is left as written.
    EXPECT_EQ(ExpandHome("~other/opt"), "~other/opt");
    EXPECT_EQ(ExpandHome("/srv/~/x"), "/srv/~/x");
}

TEST(SetupPaths, ApplicationsFolderFollowsTheDataHome)
{
    ScopedEnv home("HOME", "/home/someone");
    {
        ScopedEnv data("XDG_DATA_HOME", "/data/home");
        EXPECT_EQ(ApplicationsFolder(), "/data/home/applications");
    }
    {
        // A relative data home is treated as if none were set, and the folder under HOME is used.
        // The inner scopes end each setting before the next one starts.
        ScopedEnv data("XDG_DATA_HOME", "relative/ignored");
        EXPECT_EQ(ApplicationsFolder(), "/home/someone/.local/share/applications");
    }
    ScopedEnv data("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(ApplicationsFolder(), "/home/someone/.local/share/applications");
}

TEST(SetupPaths, MakeFoldersCreatesTheMissingOnesOnly)
{
    TempDir dir;
    // The mode goes to the folders made on the way too, as the check of "a" shows. 0700 has no
    // group or other bits for a usual umask to clear, so it can be compared exactly.
    ASSERT_TRUE(MakeFolders(dir / "a/b/c", 0700));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "a/b/c"));
    EXPECT_EQ(ModeOf(dir / "a"), 0700u);
    EXPECT_TRUE(MakeFolders(dir / "a/b/c/", 0700)); // already there
    WriteAll(dir / "file", "x");
    // The path exists, but as a file: success means that a folder is there.
    EXPECT_FALSE(MakeFolders(dir / "file", 0700));
    EXPECT_FALSE(MakeFolders(dir / "file/sub", 0700));
}

TEST(SetupFiles, ModesFollowTheContents)
{
    // The literal is split because E is a hexadecimal digit: in one piece, the escape would
    // swallow it and the bytes would be wrong.
    EXPECT_EQ(ModeForContents(Bytes("\x7f" "ELF\x02\x01"), 6), 0755u);
    EXPECT_EQ(ModeForContents(Bytes("#!/bin/sh\n"), 10), 0755u);
    // Only three of the four bytes of the ELF mark: a short file must not be taken for a program,
    // nor bytes read past the given length.
    EXPECT_EQ(ModeForContents(Bytes("\x7f" "EL"), 3), 0644u);
    EXPECT_EQ(ModeForContents(Bytes("<html>"), 6), 0644u);
    EXPECT_EQ(ModeForContents(Bytes(""), 0), 0644u);
}

TEST(SetupFiles, ReplacingKeepsTheOldFileForWhoeverHasItOpen)
{
    TempDir dir;
    const std::string path = dir / "tcr95";
    WriteAll(path, "old program");
    const ino_t before = InodeOf(path);
    const int running = ::open(path.c_str(), O_RDONLY); // as a running program holds it
    ASSERT_GE(running, 0);

    // With this mask a mode passed only to open would shrink from 0755 to 0700.
    const mode_t mask = ::umask(077); // the modes are set whatever the user's mask
    const std::string data = "\x7f" "ELF new program";
    EXPECT_EQ(WriteFileReplacing(path, Bytes(data), data.size(), 0755), WriteResult::Ok);
    ::umask(mask);

    EXPECT_EQ(ReadAll(path), data);
    EXPECT_EQ(ModeOf(path), 0755u);
    // The name now belongs to a new file. The open descriptor keeps the old inode in use, so its
    // number cannot have been given out again and the comparison is reliable.
    EXPECT_NE(InodeOf(path), before);
    char old[32] = {};
    // "old program" has 11 bytes; the zeros in the rest of the buffer end the string for the
    // comparison below.
    EXPECT_EQ(::pread(running, old, sizeof old, 0), 11);
    EXPECT_STREQ(old, "old program");
    ::close(running);
    // No temporary file remains beside the new one.
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"tcr95"});

    EXPECT_EQ(WriteFileReplacing(dir / "empty.txt", Bytes(""), 0, 0644), WriteResult::Ok);
    EXPECT_EQ(ReadAll(dir / "empty.txt"), "");
    EXPECT_EQ(ModeOf(dir / "empty.txt"), 0644u);
}

TEST(SetupFiles, FailuresLeaveNothingHalfWritten)
{
    TempDir dir;
    const std::string data = "data";
    // No folder to write in.
    EXPECT_EQ(WriteFileReplacing(dir / "missing/file", Bytes(data), data.size(), 0644), WriteResult::OpenFailed);
    // A folder of that name cannot be replaced by a file.
    std::filesystem::create_directory(dir / "taken");
    // Opening is reported as failed here too, and the folder must survive the attempt.
    EXPECT_EQ(WriteFileReplacing(dir / "taken", Bytes(data), data.size(), 0644), WriteResult::OpenFailed);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "taken"));

    // A write that fails half-way (here: the file size limit) keeps the old file.
    WriteAll(dir / "big", "old");
    const std::string big(64 * 1024, 'x');
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    // Only the soft limit is lowered, so the process may raise it again afterwards. 4096 bytes
    // fit, the 65536 of the new contents do not.
    small.rlim_cur = 4096;
    // Exceeding the limit raises SIGXFSZ, which ends the process by default. When it is ignored,
    // the write returns an error instead.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const WriteResult result = WriteFileReplacing(dir / "big", Bytes(big), big.size(), 0644);
    ::setrlimit(RLIMIT_FSIZE, &old);
    // Limit and signal handling are restored before the checks, so a failed check can still write
    // its report.
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(result, WriteResult::WriteFailed);
    EXPECT_EQ(ReadAll(dir / "big"), "old");
    // Neither the partly written file nor the missing folder from the first attempt is left
    // behind.
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"big", "taken"}));
}

// Reads the entry back in two layers, in the order a desktop does: DesktopKeys removes the value's
// escapes, then ExecArguments the quoting. A dollar sign written as \\$ in the file becomes \$
// after the first and $ after the second; %% becomes a single percent sign.
TEST(SetupShortcut, ExecQuotingSurvivesAwkwardFolderNames)
{
    const std::string folders[] = {
        "/home/a/Tunecrate95",
        "/home/a/My Programs/Tunecrate 95",
        "/home/a/it's \"quoted\"",
        "/home/a/$HOME `date` \\ back",
        "/home/a/100% sure; #1 & (more)",
        "/home/a/tab\there",
        "/home/a/line\nbreak",
        "/home/a/Müsik 音楽",
    };
    for (const std::string& folder : folders) {
        const std::string target = folder + "/tcr95";
        std::string text;
        ASSERT_TRUE(DesktopEntryText("Tunecrate 95", target, target + ".png", text)) << folder;
        auto keys = tcr::test::DesktopKeys(text);
        const auto args = tcr::test::ExecArguments(keys["Exec"]);
        ASSERT_TRUE(args) << keys["Exec"];
        // Exactly one argument: a blank or line break in the folder's name must not split the
        // path.
        EXPECT_EQ(*args, std::vector<std::string>{target}) << text;
        // The working folder is not passed in; it comes from the target, without its last part.
        EXPECT_EQ(keys["Path"], folder);
        EXPECT_EQ(keys["Icon"], target + ".png");
        EXPECT_EQ(keys["Name"], "Tunecrate 95");
        EXPECT_EQ(keys["Terminal"], "false");
        EXPECT_EQ(keys["Categories"], "AudioVideo;Audio;Midi;");
        EXPECT_EQ(keys["Type"], "Application");
    }
}

TEST(SetupShortcut, TextsAnEntryCannotHoldAreRefused)
{
    std::string text;
    EXPECT_FALSE(DesktopEntryText("Tunecrate 95", "/home/a/\xff\xfe/tcr95", "/i.png", text)); // not UTF-8
    EXPECT_FALSE(DesktopEntryText("Tunecrate 95", "/home/a/\x01/tcr95", "/i.png", text));     // control character
    EXPECT_FALSE(DesktopEntryText("", "/home/a/tcr95", "/i.png", text));
    TempDir dir;
    // The byte C3 opens a two-byte UTF-8 character, but a slash follows, so the path is not valid
    // text. The refusal must leave no file behind.
    EXPECT_FALSE(CreateShortcut(dir / "bad.desktop", "Tunecrate 95", "/home/\xc3/tcr95", "/i.png", 0));
    EXPECT_FALSE(std::filesystem::exists(dir / "bad.desktop"));
    // The text is fine here, but the folder is missing and CreateShortcut does not make it.
    EXPECT_FALSE(CreateShortcut(dir / "missing/x.desktop", "Tunecrate 95", "/home/a/tcr95", "/i.png", 0));
}

TEST(SetupShortcut, EntryForAnAwkwardFolderPassesTheValidator)
{
    TempDir dir;
    const std::string link = dir / "tunecrate95.desktop";
    const std::string target = "/home/a/it's $5 \"100%\" \\ back/tcr95";
    ASSERT_TRUE(CreateShortcut(link, "Tunecrate 95", target, target + ".png", 0));
    EXPECT_EQ(ModeOf(link), 0644u);
    // Only the link's path goes through the shell; the awkward target stands inside the file. The
    // error stream is joined in because popen reads standard output alone.
    const std::string command = "desktop-file-validate '" + link + "' 2>&1";
    FILE* out = ::popen(command.c_str(), "r");
    ASSERT_TRUE(out);
    std::string report;
    char buf[256];
    // fread gives 0 at the end of the output, which ends the loop.
    while (std::size_t n = std::fread(buf, 1, sizeof buf, out))
        report.append(buf, n);
    // pclose gives the shell's exit state, which is also nonzero when the validator is not
    // installed.
    EXPECT_EQ(::pclose(out), 0) << report;
    EXPECT_EQ(report, "") << ReadAll(link);
}

} // namespace
