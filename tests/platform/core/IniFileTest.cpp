/*
 * Checks reading, changing and saving ini files by writing exact bytes into a temporary folder,
 * opening them with TIniFile and comparing the answers or the bytes saved. Changes are held in
 * memory until UpdateFile or the destructor writes them, so several tests close an inner scope
 * before they look at the file again. Lookups ignore case, while spelling, order and unknown lines
 * must survive a save. The later tests cover files that cannot be read or replaced, and lookups
 * after many changes to the keys.
 */
#include "tests/support/TempDir.h"
#include "platform/core/Exceptions.h"
#include "platform/core/IniFile.h"
#include "platform/core/StringList.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace tcr;

TEST(IniFile, ReadsWindowsFormatIgnoringCase)
{
    test::TempDir dir;
    test::WriteAll(dir / "t.ini",
                   "; comment\r\n[General]\r\n Width = 640 \r\nHex=0x1F\r\nDollar=$10\r\nBad=12x\r\n"
                   "On=1\r\nOff=0\r\nTwo=2\r\nName=Hello World\r\nEmpty=\r\n\r\n[Other]\nUnix=yes\n");
    TIniFile ini(dir / "t.ini");
    EXPECT_EQ(ini.ReadInteger("general", "WIDTH", 0), 640);
    // Two ways to write hexadecimal: 0x1F is 31 and $10 is 16.
    EXPECT_EQ(ini.ReadInteger("General", "Hex", 0), 31);
    EXPECT_EQ(ini.ReadInteger("General", "Dollar", 0), 16);
    // A number with a tail is refused as a whole: 12x gives the default 7, not 12.
    EXPECT_EQ(ini.ReadInteger("General", "Bad", 7), 7);
    EXPECT_EQ(ini.ReadInteger("General", "Missing", -5), -5);
    EXPECT_EQ(ini.ReadInteger("Nowhere", "Width", 3), 3);
    EXPECT_TRUE(ini.ReadBool("General", "On", false));
    EXPECT_FALSE(ini.ReadBool("General", "Off", true));
    EXPECT_TRUE(ini.ReadBool("General", "Two", false));
    EXPECT_TRUE(ini.ReadBool("General", "Name", true)); // not a number: default
    EXPECT_EQ(ini.ReadString("GENERAL", "name", ""), "Hello World");
    // A key that is there with nothing after the equals sign has the empty text as its value. The
    // default is for missing keys.
    EXPECT_EQ(ini.ReadString("General", "Empty", "def"), "");
    EXPECT_EQ(ini.ReadString("other", "unix", ""), "yes"); // LF-only lines too
    EXPECT_TRUE(ini.SectionExists("OTHER"));
    EXPECT_FALSE(ini.SectionExists("Third"));
    EXPECT_TRUE(ini.ValueExists("general", "empty"));
    EXPECT_FALSE(ini.ValueExists("general", "comment"));

    TStringList keys;
    ini.ReadSection("General", keys);
    // All nine keys count, also Bad and Empty, whose values are no numbers.
    ASSERT_EQ(keys.Count(), 9);
    EXPECT_EQ(keys[0], "Width");
    TStringList values;
    ini.ReadSectionValues("General", values);
    // The blanks around the key and the value are gone: " Width = 640 " is listed as Width=640.
    EXPECT_EQ(values[0], "Width=640");
    TStringList sections;
    ini.ReadSections(sections);
    EXPECT_EQ(sections.Text(), "General\r\nOther\r\n");
}

TEST(IniFile, WritesWholeFileKeepingWhatItDoesNotKnow)
{
    test::TempDir dir;
    const std::string path = dir / "t.ini";
    test::WriteAll(path, "; keep me\r\n[Main]\r\nA=1\r\nUnknown=x\r\n[Extra]\r\nZ=9\r\n");
    {
        TIniFile ini(path);
        ini.WriteInteger("MAIN", "a", 2);   // existing key keeps its spelling
        ini.WriteBool("Main", "B", true);
        ini.WriteString("New", "Text", "  padded  ");
        ini.UpdateFile();
        // A successful save clears the mark, so there is nothing left for the destructor to write.
        EXPECT_FALSE(ini.Modified());
    }
    // B goes to the end of its own section, before [Extra], and the new section follows after an
    // empty line. The blanks around "padded" are not kept.
    EXPECT_EQ(test::ReadAll(path),
              "; keep me\r\n[Main]\r\nA=2\r\nUnknown=x\r\nB=1\r\n[Extra]\r\nZ=9\r\n\r\n[New]\r\nText=padded\r\n");
    {
        TIniFile ini(path);
        ini.EraseSection("extra");
        ini.DeleteKey("main", "UNKNOWN");
        // A line break in a value would start a new line in the file. CR and LF each become a
        // blank, hence the two blanks read back below.
        ini.WriteString("Main", "Line", "two\r\nlines");
    } // the destructor writes
    TIniFile ini(path);
    EXPECT_FALSE(ini.SectionExists("Extra"));
    EXPECT_FALSE(ini.ValueExists("Main", "Unknown"));
    EXPECT_EQ(ini.ReadString("Main", "Line", ""), "two  lines");
    EXPECT_EQ(ini.ReadString("New", "Text", ""), "padded");
}

TEST(IniFile, WriteMakesTheFolderAndAFailureLeavesTheOldFile)
{
    test::TempDir dir;
    {
        // Neither folder exists yet. Reading gives defaults, and the folders are made when the
        // file is saved.
        TIniFile ini(dir / "sub/deeper/t.ini");
        EXPECT_EQ(ini.ReadString("S", "K", "none"), "none");
        ini.WriteString("S", "K", "v");
        ini.UpdateFile();
    }
    EXPECT_EQ(test::ReadAll(dir / "sub/deeper/t.ini"), "[S]\r\nK=v\r\n");

    // A folder of the file's name cannot be replaced: the write fails.
    ::mkdir((dir / "busy.ini").c_str(), 0777);
    TIniFile ini(dir / "busy.ini");
    ini.WriteString("S", "K", "v");
    EXPECT_THROW(ini.UpdateFile(), std::exception);
    struct stat st;
    ASSERT_EQ(::stat((dir / "busy.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST(IniFile, ByteOrderMarkDoesNotHideTheFirstSection)
{
    test::TempDir dir;
    test::WriteAll(dir / "t.ini", "\xEF\xBB\xBF[Midi]\r\nDrumChannel=15\r\n");
    TIniFile ini(dir / "t.ini");
    EXPECT_EQ(ini.ReadInteger("Midi", "DrumChannel", 9), 15);
    ini.WriteInteger("Midi", "DrumChannel", 14);
    ini.UpdateFile();
    // The mark is skipped on reading and is not written back.
    EXPECT_EQ(test::ReadAll(dir / "t.ini"), "[Midi]\r\nDrumChannel=14\r\n");
}

TEST(IniFile, AFileThatIsThereButCannotBeReadIsNeverWrittenOver)
{
    test::TempDir dir;
    ::mkdir((dir / "folder.ini").c_str(), 0700);
    // Opening a pipe for reading waits for a writer, and there is none here, so a plain open would
    // hang the test.
    ASSERT_EQ(::mkfifo((dir / "pipe.ini").c_str(), 0600), 0);
    // The link points to itself, so following it fails with ELOOP although the name exists.
    ASSERT_EQ(::symlink("loop.ini", (dir / "loop.ini").c_str()), 0);
    for (const char* name : {"folder.ini", "pipe.ini", "loop.ini"}) {
        TIniFile ini(dir / name);
        EXPECT_TRUE(ini.ReadFailed()) << name;
        EXPECT_FALSE(ini.ReadError().empty()) << name;
        EXPECT_EQ(ini.ReadInteger("Midi", "DrumChannel", 9), 9);
        ini.WriteInteger("Midi", "DrumChannel", 3);
        // Defaults can be read and values set in memory, but saving must throw, or the unread
        // content would be lost.
        EXPECT_THROW(ini.UpdateFile(), EInOutError) << name;
    }
    struct stat st;
    // lstat looks at the name itself. A plain stat would follow loop.ini and fail.
    EXPECT_EQ(::lstat((dir / "pipe.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(::lstat((dir / "loop.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));

    // Not there at all, also for want of its folder: an empty file, written.
    for (const std::string& name : {dir / "new.ini", dir / "none/new.ini"}) {
        TIniFile ini(name);
        EXPECT_FALSE(ini.ReadFailed()) << name;
    }
    test::WriteAll(dir / "plain", "x");
    EXPECT_FALSE(TIniFile(dir / "plain/t.ini").ReadFailed()); // ENOTDIR
    // Mode 0200 allows writing but not reading, the case in which an overwrite would succeed
    // unnoticed. Root can read it anyway.
    if (::geteuid() != 0) {
        test::WriteAll(dir / "locked.ini", "[S]\r\nK=1\r\n");
        ::chmod((dir / "locked.ini").c_str(), 0200);
        TIniFile ini(dir / "locked.ini");
        EXPECT_TRUE(ini.ReadFailed()) << "no read permission";
    }
}

TEST(IniFile, ManyKeysOfASectionReadAndWriteInOrder)
{
    // The index stays right through new keys, duplicate keys (the first
    // counts), erased sections and deleted keys.
    test::TempDir dir;
    test::WriteAll(dir / "t.ini", "[List]\r\n0=a\r\n1=b\r\n0=dup\r\n\r\n[After]\r\nX=1\r\n");
    TIniFile ini(dir / "t.ini");
    EXPECT_EQ(ini.ReadString("list", "0", ""), "a");
    // Adds 4998 keys, each of which must first be looked up among those already there.
    for (int i = 2; i < 5000; ++i)
        ini.WriteString("List", std::to_string(i), "v" + std::to_string(i));
    EXPECT_EQ(ini.ReadString("List", "4999", ""), "v4999");
    EXPECT_EQ(ini.ReadString("after", "x", ""), "1");
    // Removing a line moves up those behind it, so key 2 is found only if the index follows.
    ini.DeleteKey("List", "1");
    EXPECT_EQ(ini.ReadString("List", "2", ""), "v2");
    EXPECT_FALSE(ini.ValueExists("List", "1"));
    ini.EraseSection("List");
    EXPECT_EQ(ini.ReadString("After", "X", ""), "1");
    // The erased section is made anew at the end of the file, so [List] now stands after [After].
    for (int i = 0; i < 3; ++i)
        ini.WriteString("List", std::to_string(i), std::to_string(i * i));
    ini.WriteString("After", "Y", "2");
    ini.UpdateFile();
    EXPECT_EQ(test::ReadAll(dir / "t.ini"), "[After]\r\nX=1\r\nY=2\r\n\r\n[List]\r\n0=0\r\n1=1\r\n2=4\r\n");
}
