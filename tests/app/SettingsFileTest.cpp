// The settings file read and written through the main window's settings
// table: every key set to a value other than its default comes back
// unchanged.
#include "AppFixture.h"

namespace tcr::test {
namespace {

// Each value goes from a settings file through a started main window and back into the file when
// that window closes, so a key has to survive both the loading and the saving code.
class SettingsFile : public AppTest {};

TEST_F(SettingsFile, EveryKeySetToAnotherValueThanItsDefaultIsReadAndWrittenBackUnchanged)
{
    // The catalogue must exist before the start, because LastDatabase names it and the test later
    // checks that its entries were loaded.
    const std::string db = ProgramFile("songs.dat");
    WriteDatabase(db, SmallCatalogue());
    // Section, then key, then text value. CustomList holds "live" twice, so a list that dropped
    // duplicates would fail here.
    IniKeys keys = {
        {"General",
         {{"DriveAlias", "1"}, {"DriveFrom", "100"}, {"DriveTo", "101"}, {"LastDatabase", db}, {"MediaOnly", "1"},
          {"ScanPath", "/scan/"}, {"ExportPath", "/export/"}, {"ImportPath", "/import/"},
          {"LyricPath", "/lyric/"}, {"PlayListPath", "/playlist/"}, {"DatPath", "/dat/"}, {"SliderMode", "1"},
          {"SelCombo", "2"}, {"SelList", "3"}, {"ProgramPath", program.path().toStdString() + "/"},
          {"MediaPosition", "1"}}},
        {"Karaoke", {{"AutoPopup", "0"}}},
        // Maximised: only State is written, the normal place stays as read.
        {"MainTunecrate", {{"State", "1"}, {"Left", "10"}, {"Top", "20"}, {"Width", "700"}, {"NormalHeight", "500"}}},
        {"MediaOnly", {{"Width", "300"}, {"Top", "30"}, {"Left", "40"}}},
        {"SelList", {{"Width", "150"}}},
        {"External", {{"SeqExe", "/usr/bin/rosegarden"}, {"SeqAuto", "0"}}},
        {"Midi",
         {{"Synth", "3"}, {"MidiInDev", "0"}, {"MidiOutDev", "0"}, {"MidiOutName", "Recording Output"},
          {"MidiInName", "Test Input"}, {"EnableOut", "0"}, {"EnableIn", "0"},
          {"ResetMode", "2"}, {"DrumChannel", "10"}, {"MelodyChannel", "4"}, {"IntroTime", "15"},
          {"AutoPlay", "0"}, {"IntroScan", "1"}, {"Repeat", "1"}, {"Random", "1"}}},
        {"Metronome", {{"Note1", "31"}, {"Note2", "33"}, {"Vol1", "90"}, {"Vol2", "80"}, {"When", "2"}}},
        {"Mixer", {{"Left", "5"}, {"Top", "6"}}},
        {"CustomList", {{"0", "live"}, {"1", "demo"}, {"2", "live"}}},
        {"LogOptionsNote", {{"0", "Copied for the club"}, {"1", ""}, {"2", "by Ann"}}},
        {"ExpOptionsNote", {{"0", "My catalogue"}}},
    };
    // The export and log options (the type and size columns are never kept).
    for (const char* section : {"LogOptions", "ExpOptions"})
        keys[section] = {{"IncAll", "1"}, {"Lengths", "0"}, {"Comments", "0"}, {"Filedate", "0"},
                         {"Scandate", "1"}, {"Readable", "0"}, {"Headers", "0"}, {"IncNote", "1"},
                         {"Qualifier", "'"}, {"Delimiter", "59"}};
    // The two option sections now differ in this key, so one of them stored in the other's place
    // would show up.
    keys["LogOptions"]["Qualifier"] = "";
    // Widths run from 60 to 71, different for each column, so two swapped columns cannot pass.
    for (int i = 0; i < 12; ++i)
        keys["FileList"]["ColWidth" + std::to_string(i)] = std::to_string(60 + i);
    keys["FileList"]["Position12"] = "3";
    for (const char* history : {"CopyHistory", "MoveHistory", "ZipHistory"})
        for (int i = 0; i < 5; ++i)
            keys[history][std::to_string(i)] = std::string("/") + history + std::to_string(i);
    for (int i = 0; i < 16; ++i)
        keys["SynthHistory"][std::to_string(i)] = std::to_string(2 + i);
    keys["DrumMap"]["Enable"] = "0";
    // Each note maps to the next one and the last wraps round: 0 gives 1, 126 gives 127, 127 gives
    // 0. No note maps to itself and the values stay within 0 to 127.
    for (int i = 0; i < 128; ++i)
        keys["DrumMap"][std::to_string(i)] = std::to_string((i + 1) % 128);
    {
        // The settings have to be on disk before Start() creates the window that reads them.
        TIniFile ini(IniPath());
        for (const auto& [section, values] : keys)
            for (const auto& [key, value] : values)
                ini.WriteString(section, key, value);
        ini.UpdateFile();
    }

    auto w = Start();
    EXPECT_EQ(w->Database.size(), SmallCatalogue().size());
    // The run starts in media-only mode, from the maximised full window.
    EXPECT_TRUE(w->MediaOnly);
    // The maximised state is remembered apart from the window's present state, which is what lets
    // State come back as 1 although the media-only window is not maximised.
    EXPECT_TRUE(w->NormalMaximised);
    EXPECT_FALSE(w->isMaximized());
    w->QuitNoSave = true;
    ASSERT_TRUE(w->close());
    const IniKeys written = ReadIni(IniPath());
    for (const auto& [section, values] : keys)
        for (const auto& [key, value] : values) {
            // Guards the at() calls below, which would throw on a missing key, and names the key
            // that is gone.
            ASSERT_TRUE(written.count(section) && written.at(section).count(key)) << section << "/" << key;
            EXPECT_EQ(written.at(section).at(key), value) << section << "/" << key;
        }
    // The loop finds lost or changed keys by name; comparing the whole maps also catches keys
    // written in addition to those set.
    EXPECT_EQ(written, keys);
}

} // namespace
} // namespace tcr::test
