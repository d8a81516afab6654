/*
 * Checks that export options survive the way through an INI file, and what missing or unusual
 * values turn into on reading. Each test works on a tcr95.ini in a temporary folder of its own,
 * either written as text or produced by SaveExportOptions. The options lie in a section named by
 * the caller, and the lines of the note in a second one with "Note" added to that name, under the
 * keys 0, 1, 2 and so on. The last test reads such numbered lines directly through
 * ReadSectionLines.
 */
#include "app/ExportSettings.h"
#include "app/Settings.h"
#include "catalogue/Export.h"
#include "platform/core/IniFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace tcr;

namespace {

// Copies the list into a vector, which the test macros can compare as a whole and print when it
// differs.
std::vector<std::string> Lines(const TStringList& l)
{
    std::vector<std::string> out;
    for (int i = 0; i < l.Count(); ++i)
        out.push_back(l[i]);
    return out;
}

} // namespace

TEST(ExportSettings, MissingKeysGiveTheDefaults)
{
    test::TempDir dir;
    TIniFile ini(dir / "tcr95.ini");
    TExportOptions opt;
    // Set to the opposite of its default, so that a true afterwards must come from the load.
    opt.Readable = false;
    opt.Type = opt.Filesize = true;
    LoadExportOptions(opt, ini, "ExpOptions");
    EXPECT_FALSE(opt.IncAll);
    EXPECT_TRUE(opt.Comments && opt.Lengths && opt.Filedate && opt.Readable && opt.Headers);
    EXPECT_FALSE(opt.Scandate || opt.IncNote);
    EXPECT_EQ(opt.Qualifier, "\"");
    EXPECT_EQ(opt.Delimiter, "\t");
    EXPECT_TRUE(opt.Note->Empty());
    // Never read: they keep what they were.
    EXPECT_TRUE(opt.Type && opt.Filesize);
}

TEST(ExportSettings, SavedOptionsReadBackAfterARestartButTypeAndSizeDoNot)
{
    test::TempDir dir;
    TExportOptions saved;
    saved.IncAll = saved.Scandate = saved.IncNote = saved.Type = saved.Filesize = true;
    saved.Comments = saved.Lengths = saved.Filedate = saved.Readable = saved.Headers = false;
    // An empty qualifier has to come back empty; only a missing key gives the double quote.
    saved.Qualifier.clear();
    saved.Delimiter = ";";
    for (const char* l : {"one", "", "three"})
        saved.Note->Add(l);
    {
        TIniFile ini(dir / "tcr95.ini");
        // A longer note written before leaves no keys behind.
        ini.WriteString("LogOptionsNote", "3", "left over");
        SaveExportOptions(saved, ini, "LogOptions");
        // Writes the file out, so that the second TIniFile reads from disk as a restarted program
        // would.
        ini.UpdateFile();
    }
    const TIniFile ini(dir / "tcr95.ini");
    EXPECT_FALSE(ini.ValueExists("LogOptions", "Type"));
    EXPECT_FALSE(ini.ValueExists("LogOptions", "Filesize"));
    // The delimiter is stored as its character code, here 59.
    EXPECT_EQ(ini.ReadInteger("LogOptions", "Delimiter", 0), ';');
    TExportOptions read;
    LoadExportOptions(read, ini, "LogOptions");
    EXPECT_TRUE(read.IncAll && read.Scandate && read.IncNote);
    EXPECT_FALSE(read.Comments || read.Lengths || read.Filedate || read.Readable || read.Headers);
    EXPECT_FALSE(read.Type || read.Filesize);
    EXPECT_EQ(read.Qualifier, "");
    EXPECT_EQ(read.Delimiter, ";");
    EXPECT_EQ(Lines(*read.Note), (std::vector<std::string>{"one", "", "three"}));
}

TEST(ExportSettings, StoredValuesAreReadAsTheOptionsNeedThem)
{
    test::TempDir dir;
    test::WriteAll(dir / "tcr95.ini",
                   "[ExpOptions]\r\nQualifier=ab\r\nDelimiter=300\r\n"
                   "[LogOptions]\r\nDelimiter=0\r\n"
                   "[ExpOptionsNote]\r\n0=kept\r\n1=*&*&\r\n2=never read\r\n");
    const TIniFile ini(dir / "tcr95.ini");
    TExportOptions exp, log;
    LoadExportOptions(exp, ini, "ExpOptions");
    LoadExportOptions(log, ini, "LogOptions");
    EXPECT_EQ(exp.Qualifier, "a");          // the first character
    // 300 - 256 = 44, the code of the comma.
    EXPECT_EQ(exp.Delimiter, ",");          // the low byte of 300
    EXPECT_EQ(log.Delimiter, "\t");         // code 0 is no delimiter: the TAB
    EXPECT_EQ(Lines(*exp.Note), std::vector<std::string>{"kept"}); // "*&*&" stops the reading
}

TEST(ExportSettings, NumberedLinesStopAtTheFirstMissingKeyAndAppend)
{
    test::TempDir dir;
    // Keys are looked up by number, whatever their order in the file. Key 2 is present but empty
    // and gives an empty line; key 3 is missing, so key 4 is never reached.
    test::WriteAll(dir / "tcr95.ini", "[CustomList]\r\n1=second\r\n0=first\r\n2=\r\n4=after a gap\r\n");
    const TIniFile ini(dir / "tcr95.ini");
    TStringList lines;
    lines.Add("already there");
    ReadSectionLines(ini, "CustomList", lines);
    EXPECT_EQ(Lines(lines), (std::vector<std::string>{"already there", "first", "second", ""}));
}
