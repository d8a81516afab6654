// The main window's life: creation (settings, database, selector lists),
// showing (the rest of the settings, the MIDI ports, the end of the
// splash), closing (database saved, settings written) and the settings file.
#include "app/DeviceLists.h"
#include "app/ExportSettings.h"
#include "app/FileListModel.h"
#include "app/HintRoute.h"
#include "app/MainTunecrate.h"
#include "app/Settings.h"
#include "controls/SlidePan.h"
#include "controls/Timeslid.h"
#include "controls/dragpan.h"
#include "dialogs/Mixer.h"
#include "dialogs/about.h"
#include "midi/Midiplay.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "platform/core/Progress.h"
#include "platform/core/ReplaceFile.h"
#include "platform/core/ScreenPlace.h"
#include "platform/core/Text.h"
#include "platform/qt/QtFileDialogService.h"
#include "platform/qt/QtText.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>
#include <QTimer>
#include <QTreeView>

#include <sys/stat.h>

namespace tcr {

namespace {
// The splash's progress bar as the catalogue's progress interface; it
// repaints only when the bar would show a change.
class SplashProgress : public TProgressBar {
public:
    explicit SplashProgress(QProgressBar* bar) : bar_(bar) {}

protected:
    void Changed() override
    {
        TProgressBar::Changed();
        if (!bar_)
            return;
        const int span = std::max(1, Max() - Min());
        const int percent = static_cast<int>(100LL * (Position() - Min()) / span);
        if (percent == shown_)
            return;
        shown_ = percent;
        bar_->setValue(std::clamp(percent, 0, 100));
        bar_->repaint();
    }

private:
    QProgressBar* bar_;
    int shown_ = -1;
};

QRect PrimaryScreen()
{
    if (QScreen* s = QGuiApplication::primaryScreen())
        return s->geometry();
    return QRect(0, 0, 1024, 768);
}
} // namespace

QWidget* TMainTunecrate::BoxOwner() const
{
    if (splash_ && splash_->isVisible())
        return splash_;
    return const_cast<TMainTunecrate*>(this);
}

void TMainTunecrate::ReadDatabaseName(const TIniFile& ini, const QStringList& args)
{
    std::vector<std::string> names;
    for (const QString& a : args)
        names.push_back(ToPath(a));
    const TDatabaseChoice choice = ChooseDatabase(ini.ReadString("General", "LastDatabase", ""),
                                                  ProgramPath + "Untitled.dat", names, ToPath(QDir::currentPath()));
    DatabaseName = choice.name;
    if (!choice.refusal.empty())
        MessageBox(BoxOwner(), choice.refusal, "Tunecrate Error...", MB_OK | MB_ICONWARNING);
}

void TMainTunecrate::FormCreate()
{
    // The settings file, the program folder and the hint route.
    IniFile = std::make_unique<TIniFile>(SettingsFileName());
    if (IniFile->ReadFailed()) {
        settingsFile_.unreadable = true;
        MessageBox(BoxOwner(),
                   "The settings file " + IniFile->FileName() + " could not be read (" + IniFile->ReadError() +
                       ").\rTunecrate starts with its default settings and leaves the file as it is.",
                   "Tunecrate Error...", MB_OK | MB_ICONWARNING);
    }
    ProgramPath = ToPath(ProgramDir.isEmpty() ? QCoreApplication::applicationDirPath() + "/" : ProgramDir);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    SetHintHandler([this](const QString& hint) { ApplicationHint(hint); });

    BmpPlay = QPixmap(":/app/play.png");
    BmpPause = QPixmap(":/app/pause.png");
    BmpMixer = QPixmap(":/app/mixer.png");
    BmpSmfSmall = QPixmap(":/app/smfsmall.png");
    BmpSmfLarge = QPixmap(":/app/smflarge.png");

    // The device, type and selector lists.
    GetMidiInDevices(MidiInDevices);
    GetMidiOutDevices(MidiOutDevices);
    Artists.HeadCount = 2;
    Makers.HeadCount = 1;
    for (const char* t : {"GM", "GS", "XG", "Karaoke", "SoftKaraoke", "None of above"})
        TypeNames.Add(t);

    // The start-up stamp that new records get as their scan date.
    StartupStamp = DateTimeToFileDate(Now());
    MarkerText.clear();
    SortColumn = -1;
    CurrentSong = nullptr;

    // The settings of creation: drive alias, the database's name, the
    // media-only switch, the karaoke pop-up and the window's place.
    {
        TSettingsTable t;
        DeclareSettings(t);
        t.Read(*IniFile, kReadAtCreation);
    }

    // The database, with the splash's progress bar.
    LoadCurrentDatabase(BoxOwner(), splash_ ? splash_->Progress : nullptr);
    miSave->setEnabled(ExtractFileName(DatabaseName) != "Untitled.dat");

    RebuildSelectorLists();
    UpdateCaption();
}

bool TMainTunecrate::LoadCurrentDatabase(QWidget* owner, QProgressBar* bar)
{
    SplashProgress progress(bar);
    PartialLoad = !Catalogue.Load([&](RecordList& records) {
        return LoadDatabase(static_cast<QWidget*>(owner), DatabaseName, records, 100, &progress);
    });
    return !PartialLoad;
}

void TMainTunecrate::ReadWindowPlace(const TIniFile& ini)
{
    const QRect screen = PrimaryScreen();
    const int left = ini.ReadInteger("MainTunecrate", "Left", (screen.width() - 600) / 2);
    const int top = ini.ReadInteger("MainTunecrate", "Top", (screen.height() - 400) / 2);
    const int width = ReadRanged(ini, "MainTunecrate", "Width", 600, 150, 32000);
    NormalHeight = ReadRanged(ini, "MainTunecrate", "NormalHeight", 400, 200, 32000);
    const bool maximised = ini.ReadInteger("MainTunecrate", "State", 0) != 0;
    MediaOnlyWidth = ReadRanged(ini, "MediaOnly", "Width", width, 150, 32000);
    MediaOnlyTop = ini.ReadInteger("MediaOnly", "Top", top);
    MediaOnlyLeft = ini.ReadInteger("MediaOnly", "Left", left);
    // A place saved on another desktop comes onto the nearest screen of
    // this one, no larger than it: the full window and the small one.
    std::vector<TScreenRect> screens;
    for (const QScreen* s : QGuiApplication::screens()) {
        const QRect a = s->availableGeometry();
        screens.push_back({a.x(), a.y(), a.width(), a.height()});
    }
    const TScreenRect full = PlaceOnNearestScreen({left, top, width, NormalHeight}, screens);
    NormalHeight = full.Height;
    const TScreenRect small =
        PlaceOnNearestScreen({MediaOnlyLeft, MediaOnlyTop, MediaOnlyWidth, PnlMedia->height()}, screens);
    MediaOnlyLeft = small.Left;
    MediaOnlyTop = small.Top;
    MediaOnlyWidth = small.Width;
    setGeometry(full.Left, full.Top, full.Width, full.Height);
    if (maximised)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TMainTunecrate::WriteWindowPlace(TIniFile& ini) const
{
    const QRect place = geometry();
    if (MediaOnly) {
        // The full window's place as it was before the switch (a maximised
        // one keeps its last normal place); the small window's where it is.
        ini.WriteInteger("MainTunecrate", "State", NormalMaximised ? 1 : 0);
        if (!NormalMaximised) {
            ini.WriteInteger("MainTunecrate", "Left", NormalLeft);
            ini.WriteInteger("MainTunecrate", "Top", NormalTop);
            ini.WriteInteger("MainTunecrate", "Width", NormalWidth);
            ini.WriteInteger("MainTunecrate", "NormalHeight", NormalHeight);
        }
        ini.WriteInteger("MediaOnly", "Width", place.width());
        ini.WriteInteger("MediaOnly", "Top", place.top());
        ini.WriteInteger("MediaOnly", "Left", place.left());
        return;
    }
    if (isMaximized()) {
        ini.WriteInteger("MainTunecrate", "State", 1);
    } else if (!isMinimized()) {
        ini.WriteInteger("MainTunecrate", "State", 0);
        ini.WriteInteger("MainTunecrate", "Left", place.left());
        ini.WriteInteger("MainTunecrate", "Top", place.top());
        ini.WriteInteger("MainTunecrate", "Width", place.width());
        ini.WriteInteger("MainTunecrate", "NormalHeight", place.height());
    }
    ini.WriteInteger("MediaOnly", "Width", MediaOnlyWidth);
    ini.WriteInteger("MediaOnly", "Top", MediaOnlyTop);
    ini.WriteInteger("MediaOnly", "Left", MediaOnlyLeft);
}

void TMainTunecrate::DeclareSettings(TSettingsTable& t)
{
    // Defaults that depend on the screen and the window are taken when the
    // table is declared: at creation, at showing and at the close.
    constexpr int C = kReadAtCreation, S = kReadAtShowing, Never = TSettingsTable::Never;
    const std::string& prog = ProgramPath;

    // The custom selector texts in file order; the section is erased before
    // they are written, so a shorter list leaves no old keys behind.
    t.Hand(
        S,
        [this](const TIniFile& ini) {
            CustomList.Clear();
            ReadSectionLines(ini, "CustomList", CustomList);
        },
        [this](TIniFile& ini) {
            ini.EraseSection("CustomList");
            for (int i = 0; i < CustomList.Count(); ++i)
                ini.WriteString("CustomList", std::to_string(i), CustomList[i]);
        });
    // The log and export options, each with its note section.
    for (auto [section, opt] : {std::pair{"LogOptions", &LogOptions}, std::pair{"ExpOptions", &ExpOptions}}) {
        t.Hand(
            S, [section, opt](const TIniFile& ini) { LoadExportOptions(*opt, ini, section); },
            [section, opt](TIniFile& ini) { SaveExportOptions(*opt, ini, section); });
    }
    for (int i = 0; i < 12; ++i)
        t.Int(S, "FileList", "ColWidth" + std::to_string(i), ColWidths[i], 50, 1, 10000);
    t.Int(
         S, "FileList", "Position12", [this] { return position12_; },
         [this](int v) {
             position12_ = v;
             FileScroll->setValue(v);
             FileScrollChange(v);
         },
         0, 0, 11)
        .ReadOnly();
    t.Int(
        S, "SelList", "Width", [this] { return PnlSelect->width(); },
        [this](int v) { PnlSelect->resize(v, PnlSelect->height()); }, 128, 4, 10000);
    // The histories: keys 0 to 4 read, empty values skipped; the section is
    // erased before writing, or a key left from a longer history would come
    // back as a duplicate entry at the next start.
    for (auto [section, list] : {std::pair{"CopyHistory", &CopyHistory}, std::pair{"MoveHistory", &MoveHistory},
                                 std::pair{"ZipHistory", &ZipHistory}}) {
        t.Hand(
            S,
            [this, section, list](const TIniFile& ini) {
                list->Clear();
                for (int k = 0; k <= 4; ++k) {
                    const std::string v = ini.ReadString(section, std::to_string(k), "");
                    if (!v.empty())
                        list->Add(v);
                }
                RefreshHistoryMenu(*list);
            },
            [section, list](TIniFile& ini) {
                ini.EraseSection(section);
                for (int k = 0; k < list->Count(); ++k)
                    ini.WriteString(section, std::to_string(k), (*list)[k]);
            });
    }
    t.Hand(
        C, [this](const TIniFile& ini) { ReadWindowPlace(ini); }, [this](TIniFile& ini) { WriteWindowPlace(ini); });
    t.Bool(C, "Karaoke", "AutoPopup", KaraokeAutoPopup, true);

    t.Text(S, "General", "ScanPath", ScanPath, prog);
    t.Text(S, "General", "ExportPath", ExportPath, prog);
    t.Text(S, "General", "ImportPath", ImportPath, prog);
    t.Text(S, "General", "LyricPath", LyricPath, prog);
    t.Text(S, "General", "PlayListPath", PlayListPath, prog);
    t.Text(S, "General", "DatPath", DatPath, prog);
    // The database named on the command line wins over the last one.
    t.Hand(
        C, [this](const TIniFile& ini) { ReadDatabaseName(ini, args_); },
        [this](TIniFile& ini) { ini.WriteString("General", "LastDatabase", DatabaseName); });
    // The find result is empty at start: kind 1 comes back as "All".
    t.Int(
        S, "General", "SelCombo", [this] { return SelCombo->currentIndex(); },
        [this](int kind) {
            SelCombo->setCurrentIndex(kind == 1 ? 0 : kind);
            SelComboChange(nullptr);
        },
        0, 0, 6);
    t.Int(
        S, "General", "SelList", [this] { return SelList->currentRow(); },
        [this](int row) {
            SelList->setCurrentRow(row >= 0 && row < SelList->count() ? row : -1);
            SelListClick();
        },
        0);
    t.Text(Never, "General", "ProgramPath", ProgramPath, "");
    t.Bool(C, "General", "MediaOnly", MediaOnly, false);
    // Every slot the panel can be dropped in (the panel itself limits a
    // slot beyond the last to the last).
    t.Int(
        S, "General", "MediaPosition", [this] { return MediaPosition; },
        [this](int v) {
            PnlMedia->SetPosition(v);
            MediaPosition = PnlMedia->Position();
        },
        0, 0, TDragPanel::kMaxSiblings);
    t.Int(
        S, "General", "SliderMode", [this] { return Locator->SliderMode() == TSliderMode::smMeasure ? 1 : 0; },
        [this](int v) { Locator->SetSliderMode(v == 1 ? TSliderMode::smMeasure : TSliderMode::smTime); }, 0, 0, 1);
    t.Bool(C, "General", "DriveAlias", DriveAlias, false);
    t.Int(C, "General", "DriveFrom", DriveFrom, 99, 0, 255);
    t.Int(C, "General", "DriveTo", DriveTo, 99, 0, 255);

    t.Text(S, "External", "SeqExe", SeqExe, "");
    t.Bool(S, "External", "SeqAuto", SeqAuto, true);

    t.Int(S, "Midi", "Synth", PlayerCfg.Synth, 1, 0, 255);
    t.Int(S, "Midi", "MidiInDev", MidiInDev, 1, 0, 255);
    t.Int(S, "Midi", "MidiOutDev", MidiOutDev, -1, -1, 255);
    // Beside each number the port's name, by which a port whose number
    // changed since the last run is found again.
    t.Hand(
        S, [this](const TIniFile& ini) { ResolveSavedPorts(ini); },
        [this](TIniFile& ini) { WriteSavedPorts(ini); });
    // The ports open at showing, after their numbers are read; the menu
    // items' ticks say which are open at the close.
    t.Hand(
        S, [this](const TIniFile& ini) { OpenMidiPorts(ini); },
        [this](TIniFile& ini) {
            ini.WriteBool("Midi", "EnableOut", miEnableOutput->isChecked());
            ini.WriteBool("Midi", "EnableIn", miEnableInput->isChecked());
        });
    t.Int(S, "Midi", "ResetMode", ResetMode, 0, 0, 4);
    t.Int(S, "Midi", "DrumChannel", PlayerCfg.DrumChannel, 9, 0, 15);
    t.Int(S, "Midi", "MelodyChannel", MelodyChannel, 3, 0, 15);
    t.Int(S, "Midi", "IntroTime", IntroTime, 10, 1, 3600);
    t.Bool(S, "Midi", "AutoPlay", AutoPlay, true);
    for (auto [key, button] : {std::pair{"IntroScan", btnIntro}, std::pair{"Repeat", btnRepeat},
                               std::pair{"Random", btnRandom}}) {
        t.Bool(
            S, "Midi", key, [b = button] { return b->isChecked(); }, [b = button](bool v) { b->setChecked(v); },
            false);
    }
    for (int i = 0; i < 16; ++i)
        t.Int(S, "SynthHistory", std::to_string(i), SynthHistory[i], 1, 0, 255);
    t.Bool(S, "DrumMap", "Enable", PlayerCfg.EnableDrumMap, true);
    for (int i = 0; i < 128; ++i)
        t.Int(S, "DrumMap", std::to_string(i), PlayerCfg.DrumMap[i], i, 0, 127);
    t.Int(S, "Metronome", "Note1", PlayerCfg.MetroNote, 30, 0, 127);
    t.Int(S, "Metronome", "Note2", PlayerCfg.MetroNote2, 32, 0, 127);
    t.Int(S, "Metronome", "Vol1", PlayerCfg.MetroVol, 127, 0, 127);
    t.Int(S, "Metronome", "Vol2", PlayerCfg.MetroVol2, 100, 0, 127);
    t.Int(S, "Metronome", "When", MetroWhen, 1, 0, 2);
    // The mixer window's place, kept by the mixer.
    t.Hand(S, [this](const TIniFile& ini) { MixerDlg().Load(ini); }, [this](TIniFile& ini) { MixerDlg().Save(ini); });
}

void TMainTunecrate::FormShow()
{
    {
        TSettingsTable t;
        DeclareSettings(t);
        t.Read(*IniFile, kReadAtShowing);
    }
    PushPlayerSettings();
    IniFile.reset();

    // The splash goes, which enables the window.
    if (splash_) {
        splash_->close();
        splash_->SetSplashMode(false);
    } else {
        SetFormEnabled(true);
    }
    ApplyResetMode();
    // A run that ended in media-only mode starts in it: the window is
    // switched once it is up, from the full place just restored.
    if (MediaOnly) {
        MediaOnly = false;
        QTimer::singleShot(0, this, [this] {
            if (!MediaOnly)
                PnlMediaButtonClick();
        });
    }
}

void TMainTunecrate::OpenMidiPorts(const TIniFile& ini)
{
    const bool enableOut = ini.ReadBool("Midi", "EnableOut", true);
    const bool enableIn = ini.ReadBool("Midi", "EnableIn", true);
    miEnableOutput->setChecked(false);
    miEnableInput->setChecked(false);
    if (!enableOut)
        return;
    auto tryOpen = [this](bool output) {
        try {
            return output ? Player->OpenOutput(MidiOutDev) : Player->OpenInput(MidiInDev);
        } catch (const std::exception&) {
            return false;
        }
    };
    auto report = [this](const char* port, const char* command) {
        MessageBox(BoxOwner(),
                   std::string("The Midi ") + port + " couldn't be opened.\rTo enable " + port +
                       " later, choose " + command + " from the Options menu",
                   "Midi Error", MB_OK | MB_ICONSTOP);
    };
    if (!tryOpen(true)) {
        report("output", "Enable Output");
        return;
    }
    miEnableOutput->setChecked(true);
    if (!enableIn)
        return;
    if (!tryOpen(false)) {
        report("input", "Enable Input");
        return;
    }
    miEnableInput->setChecked(true);
}

void TMainTunecrate::PushPlayerSettings()
{
    Player->SetSynth(PlayerCfg.Synth);
    Player->SetDrumChannel(static_cast<std::uint8_t>(PlayerCfg.DrumChannel));
    Player->SetEnableDrumMap(PlayerCfg.EnableDrumMap);
    for (int i = 0; i < 128; ++i)
        Player->SetDrumMap(i, static_cast<std::uint8_t>(PlayerCfg.DrumMap[i]));
    Player->SetMetroNote(static_cast<std::uint8_t>(PlayerCfg.MetroNote));
    Player->SetMetroNote2(static_cast<std::uint8_t>(PlayerCfg.MetroNote2));
    Player->SetMetroVol(static_cast<std::uint8_t>(PlayerCfg.MetroVol));
    Player->SetMetroVol2(static_cast<std::uint8_t>(PlayerCfg.MetroVol2));
}

void TMainTunecrate::PullPlayerSettings()
{
    PlayerCfg.Synth = Player->Synth();
    PlayerCfg.DrumChannel = Player->DrumChannel();
    PlayerCfg.EnableDrumMap = Player->EnableDrumMap();
    for (int i = 0; i < 128; ++i)
        PlayerCfg.DrumMap[i] = Player->DrumMap(i);
    PlayerCfg.MetroNote = Player->MetroNote();
    PlayerCfg.MetroNote2 = Player->MetroNote2();
    PlayerCfg.MetroVol = Player->MetroVol();
    PlayerCfg.MetroVol2 = Player->MetroVol2();
}

void TMainTunecrate::ApplyResetMode()
{
    const bool mute = ResetMode != 3;
    PlayerCfg.MuteGMReset = PlayerCfg.MuteGSReset = PlayerCfg.MuteXGReset = mute;
    Player->SetMuteGMReset(mute);
    Player->SetMuteGSReset(mute);
    Player->SetMuteXGReset(mute);
}

bool TMainTunecrate::SaveDatabaseAs()
{
    FileDialogRequest r;
    r.kind = FileDialogRequest::Save;
    r.owner = this;
    r.title = "Save Database As...";
    r.directory = FromPath(DatPath);
    r.filter = "Database|*.dat";
    r.defaultSuffix = "dat";
    r.overwritePrompt = true;
    const std::optional<QString> file = RunFileDialog(r);
    if (!file)
        return false;
    const std::string name = ToPath(*file);
    // A name the settings file could not keep as it is would open another
    // catalogue at the next start.
    if (!StorableName(name) || !SaveDatabase(name, Database, '"', '\t')) {
        MessageBox(this, "Unable to save the database to " + name + ".\rPlease check the path/file and try again.",
                   "Backup Error...", MB_OK | MB_ICONSTOP);
        return false;
    }
    SavedAs = true;
    miSave->setEnabled(true);
    // The name keeps its case: it is the file that will be opened again.
    DatabaseName = name;
    DatPath = ExtractFilePath(name);
    PartialLoad = false;
    UpdateCaption();
    return true;
}

void TMainTunecrate::miSaveAsClick()
{
    SaveDatabaseAs();
}

void TMainTunecrate::miExitClick()
{
    QuitNoSave = false;
    close();
}

void TMainTunecrate::QuitwoSaving1Click()
{
    if (MessageBox(this,
                   "Are you sure you want to discard the changes of this session?\rTunecrate will be unable to find "
                   "files that were moved or renamed!",
                   "Confirm...", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    QuitNoSave = true;
    if (!close())
        QuitNoSave = false;
}

bool TMainTunecrate::SaveCurrentDatabase()
{
    if (PartialLoad) {
        // The catalogue holds only part of what is there (or nothing of a
        // file that could not be read): keep the whole once before it is
        // replaced, and replace nothing when that copy cannot be made.
        struct stat st;
        if (::lstat(DatabaseName.c_str(), &st) == 0) {
            try {
                CopyFileAtomic(DatabaseName, DatabaseName + ".bak");
            } catch (const std::exception& e) {
                MessageBox(this,
                           "Unable to keep a copy of the database in " + DatabaseName + ".bak (" + e.what() +
                               ").\rThe database file is not replaced.",
                           "File Error...", MB_OK | MB_ICONSTOP);
                return false;
            }
        }
        PartialLoad = false;
    }
    return SaveDatabase(DatabaseName, Database, '"', '\t');
}

bool TMainTunecrate::SaveOnClose()
{
    if (ExtractFileName(DatabaseName) == "Untitled.dat") {
        SavedAs = false;
        SaveDatabaseAs();
        return SavedAs;
    }
    if (SaveCurrentDatabase())
        return true;
    return MessageBox(this,
                      "The current database is not saved, are you sure you want to quit?\r(All the recent "
                      "changes will be lost!)",
                      "Confirm...", MB_YESNO | MB_ICONQUESTION) != IDNO;
}

bool TMainTunecrate::FormClose()
{
    if (!QuitNoSave && !SaveOnClose())
        return false;
    Player->Stop(false);
    WriteSettings();
    return true;
}

void TMainTunecrate::WriteSettings()
{
    // The file could not be read at start: what it holds is kept rather
    // than replaced by this run's defaults.
    if (settingsFile_.unreadable)
        return;
    const std::string file = SettingsFileName();
    IniFile = std::make_unique<TIniFile>(file);
    TIniFile& ini = *IniFile;
    PullPlayerSettings();
    {
        TSettingsTable t;
        DeclareSettings(t);
        t.Write(ini);
    }

    // A settings file that cannot be written is reported once; the close
    // goes on, as the catalogue is saved by now.
    try {
        ini.UpdateFile();
    } catch (const std::exception&) {
        IniFile.reset();
        ShowException(Exception("Unable to write to " + file), this);
        return;
    }
    IniFile.reset();
}

} // namespace tcr
