// Settings declared once: the same declaration reads and writes each key.
#include "platform/core/IniFile.h"
#include "platform/core/SettingsTable.h"
#include "platform/core/StringList.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tcr::test {
namespace {

// A window's settings as a window keeps them: one declaration, Load and
// Save side by side.
struct Window {
    // The starting values differ from the declared defaults, as with channel 0 against 9, so a
    // test can see whether a key was read.
    int channel = 0;
    bool shown = false;
    std::string folder;
    int scroll = 0;
    std::string program;
    int last = 0;
    std::vector<std::string> steps;

    // The first argument is the step at which a key is read; saving takes no step. The order of
    // the lines is the order in which keys are written.
    void Declare(TSettingsTable& t)
    {
        t.Int(1, "Midi", "Channel", channel, 9, 0, 15);
        t.Bool(2, "Window", "Shown", shown, true);
        t.Text(1, "Window", "Folder", folder, "/home/");
        t.Int(1, "Window", "Scroll", scroll, 0, 0, 11).ReadOnly();
        // Never is the opposite of ReadOnly above: the key is written but not read at either step.
        t.Text(TSettingsTable::Never, "Window", "Program", program, "");
        t.Hand(
            2, [this](const TIniFile&) { steps.push_back("hand read"); },
            [](TIniFile& ini) { ini.WriteString("Hand", "Key", "x"); });
        // Stands apart from the other Midi key on purpose: it must join the section already there
        // and not open a second one.
        t.Int(1, "Midi", "Last", last, 9, 0, 15);
    }
    void Load(const TIniFile& ini, int step)
    {
        // The table is built anew for each call, so both directions go through the same Declare.
        TSettingsTable t;
        Declare(t);
        t.Read(ini, step);
    }
    void Save(TIniFile& ini)
    {
        TSettingsTable t;
        Declare(t);
        t.Write(ini);
    }
};

class SettingsTable : public ::testing::Test {
protected:
    TempDir dir;
    std::string file = dir / "settings.ini";
};

TEST_F(SettingsTable, EachStepReadsItsKeysWithTheirDefaults)
{
    TIniFile empty(file);
    Window w;
    w.Load(empty, 1);
    EXPECT_EQ(w.channel, 9);
    EXPECT_EQ(w.folder, "/home/");
    EXPECT_FALSE(w.shown); // read at the second step
    EXPECT_TRUE(w.steps.empty());
    w.Load(empty, 2);
    EXPECT_TRUE(w.shown);
    EXPECT_EQ(w.steps, (std::vector<std::string>{"hand read"}));
}

TEST_F(SettingsTable, IntegersOutsideTheirRangeOrNotNumbersReadAsTheDefault)
{
    // A number out of range is not moved to the nearest limit: 16 gives the default 9, not 15.
    // Hexadecimal is accepted, so 0x0A gives 10.
    const struct {
        const char* value;
        int read;
    } cases[] = {{"15", 15}, {"0", 0}, {"16", 9}, {"-1", 9}, {"0x0A", 10}, {"ten", 9}, {"", 9}};
    for (const auto& c : cases) {
        TIniFile ini(file);
        ini.WriteString("Midi", "Channel", c.value);
        Window w;
        w.Load(ini, 1);
        EXPECT_EQ(w.channel, c.read) << c.value;
    }
}

TEST_F(SettingsTable, WriteFollowsTheDeclarationAndSkipsReadOnlyKeys)
{
    Window w;
    w.channel = 3;
    w.folder = "/music/";
    w.scroll = 4;
    w.program = "/opt/tcr95/";
    w.last = 4;
    {
        TIniFile ini(file);
        w.Save(ini);
        ini.UpdateFile();
    }
    TIniFile back(file);
    TStringList sections, keys;
    back.ReadSections(sections);
    // Last comes after the Hand entry but lands in [Midi], so there are three sections and not
    // four.
    ASSERT_EQ(sections.Count(), 3);
    EXPECT_EQ(sections[0], "Midi");
    EXPECT_EQ(sections[1], "Window");
    EXPECT_EQ(sections[2], "Hand");
    back.ReadSection("Window", keys);
    ASSERT_EQ(keys.Count(), 3); // Scroll is never written
    EXPECT_EQ(keys[0], "Shown");
    EXPECT_EQ(keys[1], "Folder");
    EXPECT_EQ(keys[2], "Program");
    EXPECT_EQ(back.ReadString("Window", "Shown", ""), "0");
    EXPECT_EQ(back.ReadString("Window", "Folder", ""), "/music/");
    EXPECT_EQ(back.ReadInteger("Midi", "Last", 0), 4);
    EXPECT_EQ(back.ReadString("Hand", "Key", ""), "x");
    Window again;
    // Both steps are needed, as Shown is read at the second. Its default is true, so the false
    // checked below can come only from the file.
    again.Load(back, 1);
    again.Load(back, 2);
    EXPECT_EQ(again.channel, 3);
    EXPECT_EQ(again.folder, "/music/");
    EXPECT_FALSE(again.shown);
    EXPECT_EQ(again.program, ""); // never read
}

} // namespace
} // namespace tcr::test
