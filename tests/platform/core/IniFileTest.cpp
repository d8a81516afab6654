#include "tests/support/TempDir.h"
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
    EXPECT_EQ(ini.ReadInteger("General", "Hex", 0), 31);
    EXPECT_EQ(ini.ReadInteger("General", "Dollar", 0), 16);
    EXPECT_EQ(ini.ReadInteger("General", "Bad", 7), 7);
    EXPECT_EQ(ini.ReadInteger("General", "Missing", -5), -5);
    EXPECT_EQ(ini.ReadInteger("Nowhere", "Width", 3), 3);
    EXPECT_TRUE(ini.ReadBool("General", "On", false));
    EXPECT_FALSE(ini.ReadBool("General", "Off", true));
    EXPECT_TRUE(ini.ReadBool("General", "Two", false));
    EXPECT_TRUE(ini.ReadBool("General", "Name", true)); // not a number: default
    EXPECT_EQ(ini.ReadString("GENERAL", "name", ""), "Hello World");
    EXPECT_EQ(ini.ReadString("General", "Empty", "def"), "");
    EXPECT_EQ(ini.ReadString("other", "unix", ""), "yes"); // LF-only lines too
    EXPECT_TRUE(ini.SectionExists("OTHER"));
    EXPECT_FALSE(ini.SectionExists("Third"));
    EXPECT_TRUE(ini.ValueExists("general", "empty"));
    EXPECT_FALSE(ini.ValueExists("general", "comment"));

    TStringList keys;
    ini.ReadSection("General", keys);
    ASSERT_EQ(keys.Count(), 9);
    EXPECT_EQ(keys[0], "Width");
    TStringList values;
    ini.ReadSectionValues("General", values);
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
        EXPECT_FALSE(ini.Modified());
    }
    EXPECT_EQ(test::ReadAll(path),
              "; keep me\r\n[Main]\r\nA=2\r\nUnknown=x\r\nB=1\r\n[Extra]\r\nZ=9\r\n\r\n[New]\r\nText=padded\r\n");
    {
        TIniFile ini(path);
        ini.EraseSection("extra");
        ini.DeleteKey("main", "UNKNOWN");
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
