// Start-up, settings and closing of the main window.
#include "tests/app/AppFixture.h"

#include "app/Settings.h"
#include "controls/SlidePan.h"
#include "controls/Timeslid.h"
#include "dialogs/about.h"
#include "platform/core/StringList.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QMenuBar>
#include <QScreen>
#include <QStatusTipEvent>
#include <QToolButton>
#include <QTest>
#include <QDir>
#include <QFileInfo>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace tcr::test {
namespace {

class Lifecycle : public AppTest {};

TEST_F(Lifecycle, FirstStartWritesEveryDefaultAtClose)
{
    // No settings file and no catalogue exist yet, so what the window shows and later writes comes
    // from its built-in defaults.
    auto w = Start();
    EXPECT_EQ(w->windowTitle().toStdString(), "Untitled.dat - Tunecrate95 V2.07");
    // Qt appends an application display name to every caption that the
    // window manager shows: the program sets none of its own, so the
    // display name is only the application name, which follows it.
    const QString name = QCoreApplication::applicationName();
    // With a display name set, this change would not show through. The real name is put back
    // below, since it is shared by the whole process.
    QCoreApplication::setApplicationName("probe");
    EXPECT_EQ(QGuiApplication::applicationDisplayName().toStdString(), "probe");
    QCoreApplication::setApplicationName(name);
    EXPECT_FALSE(w->miSave->isEnabled());
    EXPECT_TRUE(w->Database.empty());
    EXPECT_TRUE(w->FormEnabled());

    // The untitled database asks for a name at close.
    dialogAnswer = QString::fromStdString(ProgramFile("Untitled.dat"));
    EXPECT_TRUE(w->close());
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title.toStdString(), "Save Database As...");

    // The window opens centred at 600 by 400. On a screen of 1000 by 800, for example, left is
    // (1000 - 600) / 2 = 200 and top is (800 - 400) / 2 = 200.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The default folders are written with a trailing "/", so they are compared with it.
    const std::string prog = program.path().toStdString() + "/";
    const std::string left = std::to_string((screen.width() - 600) / 2);
    const std::string top = std::to_string((screen.height() - 400) / 2);
    // LastDatabase already holds the name given in the Save As dialog. EnableOut and EnableIn are
    // taken from the window's ticks, as these are what the close writes.
    std::map<std::string, Section> expected = {
        {"General",
         {{"DriveAlias", "0"}, {"DriveFrom", "99"}, {"DriveTo", "99"}, {"LastDatabase", prog + "Untitled.dat"},
          {"MediaOnly", "0"}, {"ScanPath", prog}, {"ExportPath", prog}, {"ImportPath", prog},
          {"LyricPath", prog}, {"PlayListPath", prog}, {"DatPath", prog}, {"SliderMode", "0"},
          {"SelCombo", "0"}, {"SelList", "-1"}, {"ProgramPath", prog}, {"MediaPosition", "0"}}},
        {"Karaoke", {{"AutoPopup", "1"}}},
        {"MainTunecrate", {{"State", "0"}, {"Left", left}, {"Top", top}, {"Width", "600"}, {"NormalHeight", "400"}}},
        {"MediaOnly", {{"Width", "600"}, {"Top", top}, {"Left", left}}},
        {"SelList", {{"Width", "128"}}},
        {"External", {{"SeqExe", ""}, {"SeqAuto", "1"}}},
        {"Midi",
         {{"Synth", "1"}, {"MidiInDev", "1"}, {"MidiOutDev", "-1"}, {"MidiOutName", "MIDI Mapper"}, {"MidiInName", ""},
          {"EnableOut", w->miEnableOutput->isChecked() ? "1" : "0"},
          {"EnableIn", w->miEnableInput->isChecked() ? "1" : "0"}, {"ResetMode", "0"}, {"DrumChannel", "9"},
          {"MelodyChannel", "3"}, {"IntroTime", "10"}, {"AutoPlay", "1"}, {"IntroScan", "0"}, {"Repeat", "0"},
          {"Random", "0"}}},
        {"Metronome", {{"Note1", "30"}, {"Note2", "32"}, {"Vol1", "127"}, {"Vol2", "100"}, {"When", "1"}}},
        {"Mixer", {{"Left", left}, {"Top", std::to_string(screen.height() / 2)}}},
    };
    // The log and the export keep separate sections with the same keys and the same defaults.
    for (const char* section : {"LogOptions", "ExpOptions"})
        expected[section] = {{"IncAll", "0"}, {"Lengths", "1"}, {"Comments", "1"}, {"Filedate", "1"},
                             {"Scandate", "0"}, {"Readable", "1"}, {"Headers", "1"}, {"IncNote", "0"},
                             {"Qualifier", "\""}, {"Delimiter", "9"}};
    for (int i = 0; i < 12; ++i)
        expected["FileList"]["ColWidth" + std::to_string(i)] = "50";
    for (int i = 0; i < 16; ++i)
        expected["SynthHistory"][std::to_string(i)] = "1";
    expected["DrumMap"]["Enable"] = "1";
    // The default drum map sends each of the 128 notes to itself.
    for (int i = 0; i < 128; ++i)
        expected["DrumMap"][std::to_string(i)] = std::to_string(i);

    const auto written = ReadIni(IniPath());
    // The comparison runs both ways: here each expected key must be present with its value, and
    // the second loop finds keys that nobody expects.
    for (const auto& [section, keys] : expected)
        for (const auto& [key, value] : keys) {
            // Looks before it reads, since at() throws when the section or key is missing.
            ASSERT_TRUE(written.count(section) && written.at(section).count(key)) << section << "/" << key;
            EXPECT_EQ(written.at(section).at(key), value) << section << "/" << key;
        }
    // Nothing else: no history, no custom texts, no notes, Position12 never written.
    for (const auto& [section, keys] : written)
        for (const auto& [key, value] : keys)
            EXPECT_TRUE(expected.count(section) && expected[section].count(key)) << "extra " << section << "/" << key;
    EXPECT_TRUE(QFile::exists(QString::fromStdString(ProgramFile("Untitled.dat"))));
}

// Mixes good values with values out of range. A bad one must fall back to its default on its own,
// without spoiling its neighbours.
TEST_F(Lifecycle, PreparedSettingsAreReadBackAndCheckedAgainstTheirRanges)
{
    {
        TIniFile ini(IniPath());
        ini.WriteInteger("Midi", "DrumChannel", 15);
        // Channels count from 0 to 15, so 15 above is the last good one and 16 the first bad one.
        ini.WriteInteger("Midi", "MelodyChannel", 16); // out of range: default 3
        ini.WriteInteger("Midi", "ResetMode", 3);
        ini.WriteInteger("Midi", "MidiOutDev", -7);    // out of range: the mapper
        // 1 * 16 + 4 = 20, the IntroTime expected below.
        ini.WriteString("Midi", "IntroTime", "0x14");  // hexadecimal 20
        ini.WriteBool("Midi", "Repeat", true);
        ini.WriteInteger("DrumMap", "35", 36);
        ini.WriteInteger("DrumMap", "36", 300);        // not a note: its own number
        ini.WriteInteger("Metronome", "Vol1", 90);
        ini.WriteInteger("FileList", "ColWidth3", 80);
        ini.WriteInteger("FileList", "ColWidth4", -5);
        ini.WriteInteger("FileList", "Position12", 2);
        ini.WriteString("CopyHistory", "0", "/a");
        // Key "1" is left out on purpose. The three entries must close up when read, so that "/c"
        // becomes entry 1 and "/d" entry 2.
        ini.WriteString("CopyHistory", "2", "/c");
        ini.WriteString("CopyHistory", "3", "/d");
        ini.WriteString("CustomList", "0", "live");
        ini.WriteString("CustomList", "1", "demo");
        ini.WriteInteger("General", "SelCombo", 1);    // the find result comes back as "All"
        ini.WriteInteger("SelList", "Width", 150);
        ini.WriteString("External", "SeqExe", "/usr/bin/rosegarden");
        ini.WriteInteger("SynthHistory", "4", 3);
        ini.WriteInteger("General", "SliderMode", 1);
        // The values have to be in the file before Start() reads it.
        ini.UpdateFile();
    }
    auto w = Start();
    EXPECT_EQ(w->PlayerCfg.DrumChannel, 15);
    EXPECT_EQ(w->MelodyChannel, 3);
    EXPECT_EQ(w->ResetMode, 3);
    EXPECT_FALSE(w->PlayerCfg.MuteGMReset); // mode 3 lets the file's resets pass
    EXPECT_EQ(w->MidiOutDev, -1);
    EXPECT_EQ(w->IntroTime, 20);
    EXPECT_TRUE(w->btnRepeat->isChecked());
    EXPECT_FALSE(w->btnRandom->isChecked());
    EXPECT_EQ(w->PlayerCfg.DrumMap[35], 36);
    EXPECT_EQ(w->PlayerCfg.DrumMap[36], 36);
    EXPECT_EQ(w->PlayerCfg.MetroVol, 90);
    EXPECT_EQ(w->ColWidths[3], 80);
    // A negative width is refused and the default of 50 columns' width takes its place.
    EXPECT_EQ(w->ColWidths[4], 50);
    ASSERT_EQ(w->CopyHistory.Count(), 3);
    EXPECT_EQ(w->CopyHistory[1], "/c");
    ASSERT_EQ(w->CustomList.Count(), 2);
    EXPECT_EQ(w->CustomList[1], "demo");
    EXPECT_EQ(w->SelCombo->currentIndex(), 0);
    EXPECT_EQ(w->SeqExe, "/usr/bin/rosegarden");
    EXPECT_EQ(w->SynthHistory[4], 3);
    // The scroll position comes from Position12, the one key of the file list that is read but not
    // written by a first start.
    EXPECT_EQ(w->FileScroll->value(), 2);
    EXPECT_EQ(w->Locator->SliderMode(), TSliderMode::smMeasure);

    // The custom list shrinks during the run: no old keys stay behind.
    w->CustomList.Delete(1);
    // Skips the save of the database, so the close raises no question about the untitled
    // catalogue. The settings are written all the same.
    w->QuitNoSave = true;
    EXPECT_TRUE(w->close());
    const auto written = ReadIni(IniPath());
    // The file held the keys "0" and "1". Writing only the remaining entry over them would leave
    // "demo" behind, so the old keys must go first.
    EXPECT_EQ(written.at("CustomList").size(), 1u);
    EXPECT_EQ(written.at("FileList").at("Position12"), "2"); // kept as the file held it
    EXPECT_EQ(written.at("Midi").at("DrumChannel"), "15");
    EXPECT_EQ(written.at("General").at("SliderMode"), "1");
    EXPECT_EQ(written.at("CopyHistory").size(), 3u);
    // The history is written back without the gap it was read with: "/d" moves from key "3" to key
    // "2".
    EXPECT_EQ(written.at("CopyHistory").at("2"), "/d");
}

TEST_F(Lifecycle, DatabaseOnTheCommandLineIsLoadedAndSavedOnClose)
{
    // The blank and the mixed case show that the name is neither split nor folded on its way to
    // the title and the settings.
    const std::string db = ProgramFile("My Songs.DAT");
    WriteDatabase(db, SmallCatalogue());
    auto w = Start({QString::fromStdString(db)});
    ASSERT_EQ(w->Database.size(), SmallCatalogue().size());
    EXPECT_EQ(w->DatabaseName, db); // its case kept
    EXPECT_EQ(w->windowTitle().toStdString(), "My Songs.DAT - Tunecrate95 V2.07");
    EXPECT_TRUE(w->miSave->isEnabled());

    // The database is saved in the order shown, so after this sort plain.mid must come first when
    // the file is loaded again.
    w->HeaderSectionClick(2); // by size: the catalogue's own order changes
    EXPECT_TRUE(w->close());
    // A database that has a name is saved under it without a Save As dialog.
    EXPECT_TRUE(dialogs.empty());
    TMidiFileList back;
    ASSERT_TRUE(LoadDatabase(nullptr, db, back, 100, nullptr));
    ASSERT_EQ(back.size(), SmallCatalogue().size());
    EXPECT_EQ(back.front()->Name, "plain.mid");
    EXPECT_EQ(ReadIni(IniPath()).at("General").at("LastDatabase"), db);
}

// The three names fail for different reasons: a good catalogue with the wrong ending, a ".dat"
// that does not exist, and a name with a line break in it.
TEST_F(Lifecycle, CommandLineNamesThatAreNoDatabaseAreRefusedAndTheLastOneOpens)
{
    const std::string other = ProgramFile("songs.txt");
    WriteDatabase(other, SmallCatalogue());
    for (const std::string& arg : {other, ProgramFile("missing.dat"), ProgramFile("two\nlines.dat")}) {
        boxes.clear();
        auto w = Start({QString::fromStdString(arg)});
        EXPECT_EQ(w->DatabaseName, ProgramFile("Untitled.dat")) << arg;
        ASSERT_TRUE(SawBox("Tunecrate Error...")) << arg;
        // Only the start of the message is compared, because the reason after the colon differs
        // from name to name.
        EXPECT_EQ(boxes[0].text.rfind("The database " + arg + " cannot be opened: ", 0), 0u) << boxes[0].text;
        // The untitled database that opened instead would ask for a name at close.
        w->QuitNoSave = true;
        w->close();
    }
}

TEST_F(Lifecycle, ALastDatabaseThatNamesNoFileOpensTheDefaultAndWritesNothingStray)
{
    // The ending is right but a folder bears the name, so checking the ending or mere existence is
    // not enough.
    const QString folder = program.path() + "/folder.dat";
    ASSERT_TRUE(QDir().mkdir(folder));
    // Saved in the current folder, a file "$..." would show up there.
    const QString cwd = QDir::currentPath();
    // The current folder belongs to the whole process, so the old one is kept and set again after
    // the loop.
    ASSERT_TRUE(QDir::setCurrent(config.path()));
    for (const std::string& last : {folder.toStdString(), std::string(), std::string("relative.dat")}) {
        {
            TIniFile ini(IniPath());
            ini.WriteString("General", "LastDatabase", last);
            ini.UpdateFile();
        }
        auto w = Start();
        EXPECT_EQ(w->DatabaseName, ProgramFile("Untitled.dat")) << last;
        // The default database asks for a name at close; without one the
        // window stays (a save to the stray name would leave its "$" file).
        EXPECT_FALSE(w->close());
        EXPECT_EQ(dialogs.size(), 1u);
        // Emptied for the next pass, which again expects a single dialog.
        dialogs.clear();
        w->QuitNoSave = true;
        ASSERT_TRUE(w->close());
        // The name that led nowhere is replaced in the settings, so the next start does not meet
        // it again.
        EXPECT_EQ(ReadIni(IniPath())["General"]["LastDatabase"], ProgramFile("Untitled.dat"));
    }
    QDir::setCurrent(cwd);
    // The untitled catalogue was not saved in any of the three passes, so the program folder holds
    // nothing but the folder made above.
    EXPECT_EQ(QDir(program.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"folder.dat"});
    // Only the settings files in the current folder, no "$" file.
    for (const QString& name : QDir(config.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        EXPECT_TRUE(name.endsWith(".ini")) << name.toStdString();
}

TEST_F(Lifecycle, QuitWithoutSavingKeepsTheDatabaseAsItWas)
{
    const std::string db = ProgramFile("keep.dat");
    WriteDatabase(db, SmallCatalogue());
    // Kept as raw bytes, so even a save with the same records in another order would be noticed.
    const QByteArray before = ReadFile(db);
    auto w = Start({QString::fromStdString(db)});
    // Sorts first, to give a save on the way out something to write.
    w->HeaderSectionClick(0);
    w->QuitwoSaving1Click(); // answered Yes
    EXPECT_TRUE(w->isHidden());
    EXPECT_TRUE(SawBox("Confirm..."));
    EXPECT_EQ(ReadFile(db), before);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(IniPath()))); // the settings are still written
}

TEST_F(Lifecycle, RefusedCloseLeavesEverythingOpenAndWritesNothing)
{
    auto w = Start();
    // An empty answer stands for the cancelled dialog; a close that needs a name cannot go on
    // without one.
    dialogAnswer.reset(); // Save As cancelled
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(dialogs.size(), 1u);
    // The settings are written only by a close that goes through, so after a refusal not even the
    // file exists.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(IniPath())));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(ProgramFile("Untitled.dat"))));

    // A failed save of a titled database asks; No keeps the window open.
    w->DatabaseName = config.path().toStdString() + "/no/such/folder/x.dat";
    // The confirm box gets No, which keeps the window open; the box that reports the failed save
    // can only be acknowledged.
    answerBox = [](const MessageBoxCall& c) { return c.caption == "Confirm..." ? IDNO : IDOK; };
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(SawBox("Confirm..."));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(IniPath())));
    w->QuitNoSave = true;
    EXPECT_TRUE(w->close());
}

TEST_F(Lifecycle, PartlyLoadedDatabaseKeepsABackupBeforeItIsSaved)
{
    const std::string db = ProgramFile("broken.dat");
    WriteDatabase(db, SmallCatalogue());
    QByteArray bytes = ReadFile(db);
    // Spoil the size of the fourth record: the load stops after three.
    const int line = bytes.indexOf("\"3\"\t");
    // indexOf gives -1 when the text is not found; the search and the replacement below would then
    // hit the wrong place.
    ASSERT_GT(line, 0);
    // Starts at the row numbered 3, the fourth since rows count from 0, so a like value in an
    // earlier row is not touched.
    const int size = bytes.indexOf("\"40000\"", line);
    // Both texts are 7 bytes long with their quotes, so nothing else in the file shifts. The
    // letter makes the field unreadable as a number.
    bytes.replace(size, 7, "\"4000x\"");
    QFile f(QString::fromStdString(db));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();

    auto w = Start({QString::fromStdString(db)});
    // Rows 0, 1 and 2 were read before the spoilt one; they are what the close will save.
    EXPECT_EQ(w->Database.size(), 3u);
    EXPECT_TRUE(SawBox("Tunecrate Error..."));
    EXPECT_TRUE(w->close());
    // The backup must equal the damaged file byte for byte. The rows that could not be read
    // survive only there, as the save puts three records in place of the whole catalogue.
    EXPECT_EQ(ReadFile(db + ".bak"), bytes);
    TMidiFileList back;
    LoadDatabase(nullptr, db, back, 100, nullptr);
    EXPECT_EQ(back.size(), 3u);
}

TEST_F(Lifecycle, WhenTheBackupOfAPartlyLoadedDatabaseFailsNothingIsReplaced)
{
    // A damaged catalogue whose ".bak" name is taken by a folder; and, for
    // a user other than root, one that cannot be read at all.
    const std::string damaged = ProgramFile("damaged.dat");
    WriteDatabase(damaged, SmallCatalogue());
    QByteArray bytes = ReadFile(damaged);
    bytes.replace(bytes.indexOf("\"40000\""), 7, "\"4000x\"");
    QFile f(QString::fromStdString(damaged));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    // The folder inside keeps the ".bak" folder from being empty, so it can be neither removed by
    // a plain rmdir nor replaced by a rename.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(damaged + ".bak/keep")));
    std::vector<std::string> cases = {damaged};
    const std::string locked = ProgramFile("locked.dat");
    // Mode 0200 lets the owner write but not read: the load fails while a save could still go
    // through. Root can read it regardless, so the case is left out for root.
    if (::geteuid() != 0) {
        WriteDatabase(locked, SmallCatalogue());
        ::chmod(locked.c_str(), 0200);
        cases.push_back(locked);
    }

    for (const std::string& db : cases) {
        boxes.clear();
        auto w = Start({QString::fromStdString(db)});
        ASSERT_TRUE(SawBox("Tunecrate Error...")) << db; // the load error
        // Drops the boxes of the load, so that the count below covers the close alone.
        boxes.clear();
        // The low four bits of the flags hold the kind of buttons. A Yes/No question is answered
        // No here, a plain report with OK.
        answerBox = [](const MessageBoxCall& c) { return (c.flags & 0xF) == MB_YESNO ? IDNO : IDOK; };
        EXPECT_FALSE(w->close()) << db;
        // First the failed backup is reported, then comes the question whether to close anyway. No
        // leaves the window up.
        ASSERT_EQ(boxes.size(), 2u) << db;
        EXPECT_EQ(boxes[0].caption, "File Error...");
        EXPECT_EQ(boxes[0].text.rfind("Unable to keep a copy of the database in " + db + ".bak (", 0), 0u)
            << boxes[0].text;
        EXPECT_EQ(boxes[1].caption, "Confirm..."); // as after a failed save
        EXPECT_TRUE(w->isVisible());
        // Yes: the window closes, and still nothing is replaced.
        answerBox = [](const MessageBoxCall& c) { return (c.flags & 0xF) == MB_YESNO ? IDYES : IDOK; };
        EXPECT_TRUE(w->close());
    }
    // Even after Yes the damaged file is byte for byte as before: without a backup it must not be
    // saved over.
    EXPECT_EQ(ReadFile(damaged), bytes);
    // No temporary file or copy was left beside it.
    QStringList left = QDir(program.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // Exists only when the test does not run as root; for root this removes nothing.
    left.removeAll("locked.dat");
    EXPECT_EQ(left, (QStringList{"damaged.dat", "damaged.dat.bak"}));
}

TEST_F(Lifecycle, SplashKeepsTheMainWindowDisabledUntilItCloses)
{
    const std::string db = ProgramFile("songs.dat");
    WriteDatabase(db, SmallCatalogue());
    // Declared before the window, so it is destroyed after it; the window is given a pointer to
    // it.
    TAboutDlg splash;
    splash.SetSplashMode(true);
    splash.show();
    TMainTunecrate w({QString::fromStdString(db)}, &splash);
    // The hook needs the window, so it can be set only now, when the constructor has already run
    // the load.
    splash.Host.EnableMainWindow = [&w](bool on) { w.SetFormEnabled(on); };
    EXPECT_FALSE(w.FormEnabled());
    EXPECT_FALSE(w.centralWidget()->isEnabled());
    EXPECT_FALSE(w.menuBar()->isEnabled());
    // Another window of the program stays usable.
    QDialog child(&w);
    // A dialog with the main window as its parent must not be caught by the disabling, which is
    // meant for the window's own content and menu.
    child.show();
    EXPECT_TRUE(child.isEnabled());

    EXPECT_EQ(splash.Progress->value(), 100); // the load ran to its end on the splash's bar
    // Escape closes an ordinary QDialog, so splash mode has to swallow the key.
    QTest::keyClick(&splash, Qt::Key_Escape);   // the splash stays
    EXPECT_TRUE(splash.isVisible());

    w.show(); // the show handler closes the splash at its end
    QApplication::processEvents();
    EXPECT_FALSE(splash.isVisible());
    EXPECT_TRUE(w.FormEnabled());
    EXPECT_TRUE(w.centralWidget()->isEnabled());
    // The splash is hidden by now, so isVisible() would be false for all its children.
    // isVisibleTo() tells which of them would show with it: the bar has given way to the button.
    EXPECT_FALSE(splash.Progress->isVisibleTo(&splash));
    EXPECT_TRUE(splash.Button1->isVisibleTo(&splash));

    // Shown again as the about box, it disables the window and its
    // shortcuts until closed.
    int fired = 0;
    QObject::connect(w.miSelectAll, &QAction::triggered, [&fired] { ++fired; });
    w.activateWindow();
    // Shows first that the shortcut works at all; otherwise the unchanged count below would prove
    // nothing.
    QTest::keyClick(&w, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(fired, 1);
    splash.show();
    EXPECT_FALSE(w.FormEnabled());
    QTest::keyClick(&w, Qt::Key_A, Qt::ControlModifier);
    // The key arrived while the about box was open, so the action must not have fired a second
    // time.
    EXPECT_EQ(fired, 1);
    splash.Button1->click();
    EXPECT_TRUE(w.FormEnabled());
    w.QuitNoSave = true;
    w.close();
}

TEST_F(Lifecycle, UnwritableSettingsFileIsReportedOnceAndTheWindowCloses)
{
    const std::string db = ProgramFile("songs.dat");
    WriteDatabase(db, SmallCatalogue());
    auto w = Start({QString::fromStdString(db)});
    // Gives the close a real change to save, so the end of the test can tell whether the catalogue
    // got through.
    w->Database[0]->Comment = "changed";
    // The settings folder is a plain file: nothing can be written below it.
    const QString blocked = config.path() + "/blocked";
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Set after the start, so only the writing at close meets the blocked folder; the settings
    // were read from the usual one.
    qputenv("XDG_CONFIG_HOME", blocked.toLocal8Bit());
    boxes.clear();
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(w->isVisible());
    // One box for the whole file, not one for each section or key that could not be written.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.back().text, "Unable to write to " + blocked.toStdString() + "/tcr95.ini.");
    EXPECT_EQ(boxes.back().caption, "Tunecrate95");
    // The environment outlives the test, so the usual folder is set again.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    // The catalogue was saved before.
    TMidiFileList back;
    ASSERT_TRUE(LoadDatabase(nullptr, db, back, 100, nullptr));
    // A failure of the settings must not cost the user the catalogue, which is why the catalogue
    // is saved first.
    EXPECT_EQ(back[0]->Comment, "changed");
}

TEST_F(Lifecycle, ASettingsFileThatCannotBeReadIsReportedOnceAndNeverWrittenOver)
{
    const std::string ini = IniPath();
    // make puts something in the place of the settings file that is no readable file, and
    // untouched tells after the close whether it is still there. Opening a pipe that has no writer
    // would block, so a plain read would hang the start.
    struct Case {
        const char* what;
        std::function<void()> make;
        std::function<bool()> untouched;
    } cases[] = {
        {"a folder", [&] { ASSERT_EQ(::mkdir(ini.c_str(), 0700), 0); },
         [&] { return QFileInfo(QString::fromStdString(ini)).isDir(); }},
        {"a named pipe", [&] { ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0); },
         [&] {
             struct stat st;
             return ::lstat(ini.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
         }},
    };
    // Picks out the reports about the settings file, since a start can raise other boxes too.
    auto settingsBoxes = [&] {
        std::vector<MessageBoxCall> found;
        for (const MessageBoxCall& b : boxes)
            if (b.text.rfind("The settings file ", 0) == 0)
                found.push_back(b);
        return found;
    };
    for (const Case& c : cases) {
        // Clears what the last case left: remove() takes a file or pipe, rmdir a folder, and the
        // call that does not fit simply fails.
        QFile::remove(QString::fromStdString(ini));
        ::rmdir(ini.c_str());
        c.make();
        boxes.clear();
        auto w = Start();
        ASSERT_EQ(settingsBoxes().size(), 1u) << c.what;
        const MessageBoxCall box = settingsBoxes()[0];
        EXPECT_EQ(box.caption, "Tunecrate Error...");
        EXPECT_EQ(box.text.rfind("The settings file " + ini + " could not be read (", 0), 0u) << box.text;
        EXPECT_EQ(w->ColWidths[0], 50); // the defaults
        w->QuitNoSave = true;
        EXPECT_TRUE(w->close());
        // Still the one box from the start: the close neither repeats the report nor tries to
        // write.
        EXPECT_EQ(settingsBoxes().size(), 1u) << c.what;
        // This is the caption of the report that follows a failed write of the settings.
        EXPECT_FALSE(SawBox("Tunecrate95")) << "no write error either";
        EXPECT_TRUE(c.untouched()) << c.what;
    }
    if (::geteuid() != 0) {
        ::rmdir(ini.c_str());
        QFile::remove(QString::fromStdString(ini));
        {
            TIniFile f(ini);
            // Differs from the default of 50, so defaults written over the file would show.
            f.WriteInteger("FileList", "ColWidth0", 77);
            f.UpdateFile();
        }
        ::chmod(ini.c_str(), 0200);
        boxes.clear();
        auto w = Start();
        EXPECT_EQ(settingsBoxes().size(), 1u) << "no read permission";
        w->QuitNoSave = true;
        w->close();
        ::chmod(ini.c_str(), 0600);
        // Read only after the mode is back at 0600, as the test itself could not open the file
        // before.
        EXPECT_EQ(ReadIni(ini)["FileList"]["ColWidth0"], "77");
    }
}

TEST_F(Lifecycle, MaximisedCloseWritesOnlyTheState)
{
    auto w = Start();
    w->showMaximized();
    QApplication::processEvents();
    w->QuitNoSave = true;
    ASSERT_TRUE(w->close());
    const auto written = ReadIni(IniPath());
    // The whole section is compared, so a position or size written beside the state would fail.
    // The maximised bounds must not be stored as the normal ones.
    EXPECT_EQ(written.at("MainTunecrate"), (Section{{"State", "1"}}));
}

TEST_F(Lifecycle, SelectorPaneTakesAtMostHalfTheWindow)
{
    auto w = Start();
    w->resize(300, 400);
    QApplication::processEvents();
    // Half of the new width: 300 / 2 = 150. The limit has to follow the resize and not keep the
    // value from the start.
    EXPECT_EQ(w->PnlSelect->MaxSize(), 150);
    w->QuitNoSave = true;
    w->close();
}

TEST_F(Lifecycle, UncaughtExceptionsShowTheDefaultReport)
{
    // Throws out of an event handler. If the application did not catch it on the way, the
    // exception would leave sendEvent and end the test.
    struct Thrower : QObject {
        bool silent = false;
        bool event(QEvent*) override
        {
            if (silent)
                throw EAbort();
            throw Exception("The file could not be read");
        }
    } thrower;
    QEvent e(QEvent::User);
    QApplication::sendEvent(&thrower, &e);
    ASSERT_EQ(boxes.size(), 1u);
    // The report adds the full stop that the exception's own text lacks.
    EXPECT_EQ(boxes[0].text, "The file could not be read.");
    EXPECT_EQ(boxes[0].caption, "Tunecrate95");
    // The mask keeps the bits that choose the icon and leaves out those for the buttons.
    EXPECT_EQ(boxes[0].flags & 0xF0, unsigned(MB_ICONSTOP));
    thrower.silent = true; // the silent abort shows nothing
    QApplication::sendEvent(&thrower, &e);
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(Lifecycle, DeviceListsNameTheMapperFirst)
{
    auto w = Start();
    // The mapper heads the output list only; the input list starts with its first real device.
    ASSERT_EQ(w->MidiOutDevices.Count(), 3);
    EXPECT_EQ(w->MidiOutDevices[0], "MIDI Mapper");
    EXPECT_EQ(w->MidiOutDevices[1], "Recording Output");
    ASSERT_EQ(w->MidiInDevices.Count(), 1);
    EXPECT_EQ(w->MidiInDevices[0], "Test Input");
    w->QuitNoSave = true;
    w->close();
}

TEST_F(Lifecycle, BuildLineShowsTheProgramFileDate)
{
    // Day, month and two-digit year, then the time, each padded to two digits: 1 February 1996
    // gives 010296, and 9:30:05 gives 093005. The line ends with a blank.
    const QDateTime d(QDate(1996, 2, 1), QTime(9, 30, 5));
    EXPECT_EQ(TAboutDlg::BuildLine(d).toStdString(), "Build: 010296 093005 ");

    // The splash as it shows at start-up, kept in the build folder for a look.
    TAboutDlg about;
    about.Host.BuildDate = d;
    about.SetSplashMode(true);
    about.Progress->setValue(40);
    about.show();
    QApplication::processEvents();
    EXPECT_EQ(about.labFileDate->text().toStdString(), "Build: 010296 093005 ");
    about.grab().save(QCoreApplication::applicationDirPath() + "/../screenshot-splash.png");
}

TEST_F(Lifecycle, HintsReachTheStatusLineAndTheSelectionTextComesBack)
{
    auto w = Start();
    // The text shown before the hint, which must come back once the hint is over.
    const QString status = w->pnlHint->text();
    QStatusTipEvent tip("Resets the synth/soundcard");
    QApplication::sendEvent(w->PnlInfo, &tip);
    EXPECT_EQ(w->pnlHint->text().toStdString(), "Resets the synth/soundcard");
    // Calls the timer's handler directly instead of waiting. Twenty ticks make four seconds, so
    // one tick stands for 200 ms, and after nineteen the hint must still be there.
    for (int i = 0; i < 19; ++i)
        w->TimerTimer();
    EXPECT_EQ(w->pnlHint->text().toStdString(), "Resets the synth/soundcard");
    w->TimerTimer(); // the twentieth tick, four seconds after the hint
    EXPECT_EQ(w->pnlHint->text(), status);
    QStatusTipEvent again("Toggles the mixer-window");
    QApplication::sendEvent(w->SelList, &again);
    // An empty hint puts the old text back at once, without waiting for the ticks.
    QStatusTipEvent empty("");
    QApplication::sendEvent(w->SelList, &empty);
    EXPECT_EQ(w->pnlHint->text(), status);
    w->QuitNoSave = true;
    w->close();
}

TEST_F(Lifecycle, UnopenedMidiPortsAreReportedAndStayUnticked)
{
    {
        TIniFile ini(IniPath());
        // Unlike -7, which is replaced by the mapper when read, 200 is kept and tried, so the
        // failure shows only when the port is opened.
        ini.WriteInteger("Midi", "MidiOutDev", 200); // no such device
        ini.UpdateFile();
    }
    auto w = Start();
    EXPECT_FALSE(w->miEnableOutput->isChecked());
    EXPECT_FALSE(w->miEnableInput->isChecked());
    ASSERT_TRUE(SawBox("Midi Error"));
    // Other boxes may have come up at the start, so only those with this caption are compared.
    for (const auto& b : boxes) {
        if (b.caption == "Midi Error") {
            EXPECT_EQ(b.text, "The Midi output couldn't be opened.\rTo enable output later, choose Enable Output "
                              "from the Options menu");
        }
    }
    w->QuitNoSave = true;
    w->close();
    // The close writes the tick as it stands after the failure, so the next start does not try the
    // output again.
    EXPECT_EQ(ReadIni(IniPath()).at("Midi").at("EnableOut"), "0");
}

// The input is not opened without the output: although the settings ask for it, its tick stays off
// and "0" replaces the stored value.
TEST_F(Lifecycle, DisabledOutputOpensNoPortAndWritesInputBackUnset)
{
    {
        TIniFile ini(IniPath());
        ini.WriteBool("Midi", "EnableOut", false);
        ini.WriteBool("Midi", "EnableIn", true);
        ini.UpdateFile();
    }
    auto w = Start();
    // An output switched off by the user is no failure, so unlike a port that will not open it
    // raises no box.
    EXPECT_FALSE(SawBox("Midi Error"));
    EXPECT_FALSE(w->miEnableOutput->isChecked());
    EXPECT_FALSE(w->miEnableInput->isChecked());
    w->QuitNoSave = true;
    w->close();
    EXPECT_EQ(ReadIni(IniPath()).at("Midi").at("EnableIn"), "0");
}

} // namespace
} // namespace tcr::test
