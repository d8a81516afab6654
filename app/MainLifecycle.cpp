// The main window's life: creation (settings, database, selector lists),
// showing (the rest of the settings, the MIDI ports, the end of the
// splash), closing (database saved, settings written) and the settings file.
#include "app/DeviceLists.h"
#include "app/FileListModel.h"
#include "app/HintRoute.h"
#include "app/MainTunecrate.h"
#include "app/QtText.h"
#include "app/Settings.h"
#include "controls/SlidePan.h"
#include "controls/Timeslid.h"
#include "controls/dragpan.h"
#include "dialogs/about.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "platform/core/Progress.h"
#include "platform/core/Text.h"
#include "platform/qt/QtFileDialogService.h"

#ifdef TCR95_HAVE_PLAYER
#include "midi/Midiplay.h"
#endif

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeView>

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

const char* const kSections[3] = {"CopyHistory", "MoveHistory", "ZipHistory"};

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

void TMainTunecrate::ReadDatabaseName(const QStringList& args)
{
    DatabaseName = IniFile->ReadString("General", "LastDatabase", ProgramPath + "Untitled.dat");
    if (!args.isEmpty()) {
        // The first argument keeps its case; only the extension is compared
        // without regard to case.
        const QFileInfo arg(args.first());
        if (arg.isFile() && arg.suffix().compare("dat", Qt::CaseInsensitive) == 0)
            DatabaseName = ToPath(arg.absoluteFilePath());
    }
}

void TMainTunecrate::FormCreate()
{
    // 1-4: settings object, program folder, hints.
    IniFile = std::make_unique<TIniFile>(SettingsFileName());
    ProgramPath = ToPath(ProgramDir.isEmpty() ? QCoreApplication::applicationDirPath() + "/" : ProgramDir);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    SetHintHandler([this](const QString& hint) { ApplicationHint(hint); });

    // 5: pictures.
    BmpPlay = QPixmap(":/app/play.png");
    BmpPause = QPixmap(":/app/pause.png");
    BmpMixer = QPixmap(":/app/mixer.png");
    BmpSmfSmall = QPixmap(":/app/smfsmall.png");
    BmpSmfLarge = QPixmap(":/app/smflarge.png");

    // 6: lists.
    GetMidiInDevices(MidiInDevices);
    GetMidiOutDevices(MidiOutDevices);
    Artists.HeadCount = 2;
    Makers.HeadCount = 1;
    for (const char* t : {"GM", "GS", "XG", "Karaoke", "SoftKaraoke", "None of above"})
        TypeNames.Add(t);

    // 7.
    StartupStamp = DateTimeToFileDate(Now());
    MarkerText.clear();
    SortColumn = -1;
    CurrentSong = nullptr;

    // 8.
    DriveAlias = IniFile->ReadBool("General", "DriveAlias", false);
    DriveFrom = ReadRanged(*IniFile, "General", "DriveFrom", 99, 0, 255);
    DriveTo = ReadRanged(*IniFile, "General", "DriveTo", 99, 0, 255);

    // 9-11: the database.
    ReadDatabaseName(args_);
    {
        SplashProgress progress(splash_ ? splash_->Progress : nullptr);
        PartialLoad = !LoadDatabase(static_cast<QWidget*>(BoxOwner()), DatabaseName, Database, 100, &progress);
    }
    miSave->setEnabled(ExtractFileName(DatabaseName) != "Untitled.dat");

    // 12-13.
    RebuildSelectorLists();
    UpdateCaption();

    // 14-17: window place.
    MediaOnly = IniFile->ReadBool("General", "MediaOnly", false);
    KaraokeAutoPopup = IniFile->ReadBool("Karaoke", "AutoPopup", true);
    const QRect screen = PrimaryScreen();
    const int left = IniFile->ReadInteger("MainTunecrate", "Left", (screen.width() - 600) / 2);
    const int top = IniFile->ReadInteger("MainTunecrate", "Top", (screen.height() - 400) / 2);
    const int width = ReadRanged(*IniFile, "MainTunecrate", "Width", 600, 150, 32000);
    NormalHeight = ReadRanged(*IniFile, "MainTunecrate", "NormalHeight", 400, 200, 32000);
    const bool maximised = IniFile->ReadInteger("MainTunecrate", "State", 0) != 0;
    MediaOnlyWidth = ReadRanged(*IniFile, "MediaOnly", "Width", width, 150, 32000);
    MediaOnlyTop = IniFile->ReadInteger("MediaOnly", "Top", top);
    MediaOnlyLeft = IniFile->ReadInteger("MediaOnly", "Left", left);
    setGeometry(left, top, width, NormalHeight);
    if (maximised)
        setWindowState(windowState() | Qt::WindowMaximized);
    // The media-only switch is not part of this window yet: MediaOnly is
    // kept as read and written back unchanged.
}

void TMainTunecrate::FormShow()
{
    // 2-4: columns.
    for (int i = 0; i < 12; ++i)
        ColWidths[i] = ReadRanged(*IniFile, "FileList", "ColWidth" + std::to_string(i), 50, 1, 10000);
    position12_ = ReadRanged(*IniFile, "FileList", "Position12", 0, 0, 11);
    FileScroll->setValue(position12_);
    FileScrollChange(position12_);

    // 5: histories, empty values skipped.
    TStringList* histories[3] = {&CopyHistory, &MoveHistory, &ZipHistory};
    for (int h = 0; h < 3; ++h) {
        histories[h]->Clear();
        for (int k = 0; k <= 4; ++k) {
            const std::string v = IniFile->ReadString(kSections[h], std::to_string(k), "");
            if (!v.empty())
                histories[h]->Add(v);
        }
    }

    // 6: the custom selector texts, in file order.
    ReadSectionLines(*IniFile, "CustomList", CustomList);

    // 7.
    const int selWidth = ReadRanged(*IniFile, "SelList", "Width", 128, 4, 10000);
    PnlSelect->resize(selWidth, PnlSelect->height());

    // 9: file-dialog folders.
    ScanPath = IniFile->ReadString("General", "ScanPath", ProgramPath);
    ExportPath = IniFile->ReadString("General", "ExportPath", ProgramPath);
    ImportPath = IniFile->ReadString("General", "ImportPath", ProgramPath);
    LyricPath = IniFile->ReadString("General", "LyricPath", ProgramPath);
    PlayListPath = IniFile->ReadString("General", "PlayListPath", ProgramPath);
    DatPath = IniFile->ReadString("General", "DatPath", ProgramPath);

    // 10.
    Locator->SetSliderMode(ReadRanged(*IniFile, "General", "SliderMode", 0, 0, 1) == 1 ? TSliderMode::smMeasure
                                                                                          : TSliderMode::smTime);

    // 11-12: the selector.
    int kind = ReadRanged(*IniFile, "General", "SelCombo", 0, 0, 6);
    if (kind == 1)
        kind = 0; // the find result is empty at start
    SelCombo->setCurrentIndex(kind);
    SelComboChange(nullptr);
    const int selIndex = IniFile->ReadInteger("General", "SelList", 0);
    if (selIndex >= 0 && selIndex < SelList->count())
        SelList->setCurrentRow(selIndex);
    else
        SelList->setCurrentRow(-1);
    SelListClick();

    // 13-14.
    SeqExe = IniFile->ReadString("External", "SeqExe", "");
    SeqAuto = IniFile->ReadBool("External", "SeqAuto", true);
    PlayerCfg.Synth = ReadRanged(*IniFile, "Midi", "Synth", 1, 0, 255);
    MidiOutDev = ReadRanged(*IniFile, "Midi", "MidiOutDev", -1, -1, 255);
    MidiInDev = ReadRanged(*IniFile, "Midi", "MidiInDev", 1, 0, 255);
    ResetMode = ReadRanged(*IniFile, "Midi", "ResetMode", 0, 0, 4);

    // 15: the ports.
    OpenMidiPorts();

    // 16-19.
    PlayerCfg.DrumChannel = ReadRanged(*IniFile, "Midi", "DrumChannel", 9, 0, 15);
    MelodyChannel = ReadRanged(*IniFile, "Midi", "MelodyChannel", 3, 0, 15);
    IntroTime = ReadRanged(*IniFile, "Midi", "IntroTime", 10, 1, 3600);
    AutoPlay = IniFile->ReadBool("Midi", "AutoPlay", true);
    btnIntro->setChecked(IniFile->ReadBool("Midi", "IntroScan", false));
    btnRepeat->setChecked(IniFile->ReadBool("Midi", "Repeat", false));
    btnRandom->setChecked(IniFile->ReadBool("Midi", "Random", false));
    for (int i = 0; i < 16; ++i)
        SynthHistory[i] = ReadRanged(*IniFile, "SynthHistory", std::to_string(i), 1, 0, 255);
    PlayerCfg.EnableDrumMap = IniFile->ReadBool("DrumMap", "Enable", true);
    for (int i = 0; i < 128; ++i)
        PlayerCfg.DrumMap[i] = ReadRanged(*IniFile, "DrumMap", std::to_string(i), i, 0, 127);
    PlayerCfg.MetroNote = ReadRanged(*IniFile, "Metronome", "Note1", 30, 0, 127);
    PlayerCfg.MetroNote2 = ReadRanged(*IniFile, "Metronome", "Note2", 32, 0, 127);
    PlayerCfg.MetroVol = ReadRanged(*IniFile, "Metronome", "Vol1", 127, 0, 127);
    PlayerCfg.MetroVol2 = ReadRanged(*IniFile, "Metronome", "Vol2", 100, 0, 127);
    MetroWhen = ReadRanged(*IniFile, "Metronome", "When", 1, 0, 2);
    PushPlayerSettings();

    // 20: the mixer window's place.
    const QRect screen = PrimaryScreen();
    MixerLeft = IniFile->ReadInteger("Mixer", "Left", (screen.width() - width()) / 2);
    MixerTop = IniFile->ReadInteger("Mixer", "Top", screen.height() / 2);

    // 21-22.
    MediaPosition = ReadRanged(*IniFile, "General", "MediaPosition", 0, 0, 2);
    PnlMedia->SetPosition(MediaPosition);
    IniFile.reset();

    // 23-24: the splash goes, which enables the window.
    if (splash_) {
        splash_->close();
        splash_->SetSplashMode(false);
    } else {
        SetFormEnabled(true);
    }
    ApplyResetMode();
}

void TMainTunecrate::OpenMidiPorts()
{
    const bool enableOut = IniFile->ReadBool("Midi", "EnableOut", true);
    const bool enableIn = IniFile->ReadBool("Midi", "EnableIn", true);
    miEnableOutput->setChecked(false);
    miEnableInput->setChecked(false);
    if (!enableOut)
        return;
    auto tryOpen = [this](bool output) {
        try {
#ifdef TCR95_HAVE_PLAYER
            return Player && (output ? Player->OpenOutput(MidiOutDev) : Player->OpenInput(MidiInDev));
#else
            (void)output;
            return false;
#endif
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
#ifdef TCR95_HAVE_PLAYER
    if (!Player)
        return;
    Player->SetSynth(PlayerCfg.Synth);
    Player->SetDrumChannel(static_cast<std::uint8_t>(PlayerCfg.DrumChannel));
    Player->SetEnableDrumMap(PlayerCfg.EnableDrumMap);
    for (int i = 0; i < 128; ++i)
        Player->SetDrumMap(i, static_cast<std::uint8_t>(PlayerCfg.DrumMap[i]));
    Player->SetMetroNote(static_cast<std::uint8_t>(PlayerCfg.MetroNote));
    Player->SetMetroNote2(static_cast<std::uint8_t>(PlayerCfg.MetroNote2));
    Player->SetMetroVol(static_cast<std::uint8_t>(PlayerCfg.MetroVol));
    Player->SetMetroVol2(static_cast<std::uint8_t>(PlayerCfg.MetroVol2));
#endif
}

void TMainTunecrate::PullPlayerSettings()
{
#ifdef TCR95_HAVE_PLAYER
    if (!Player)
        return;
    PlayerCfg.Synth = Player->Synth();
    PlayerCfg.DrumChannel = Player->DrumChannel();
    PlayerCfg.EnableDrumMap = Player->EnableDrumMap();
    for (int i = 0; i < 128; ++i)
        PlayerCfg.DrumMap[i] = Player->DrumMap(i);
    PlayerCfg.MetroNote = Player->MetroNote();
    PlayerCfg.MetroNote2 = Player->MetroNote2();
    PlayerCfg.MetroVol = Player->MetroVol();
    PlayerCfg.MetroVol2 = Player->MetroVol2();
#endif
}

void TMainTunecrate::ApplyResetMode()
{
    const bool mute = ResetMode != 3;
    PlayerCfg.MuteGMReset = PlayerCfg.MuteGSReset = PlayerCfg.MuteXGReset = mute;
#ifdef TCR95_HAVE_PLAYER
    if (Player) {
        Player->SetMuteGMReset(mute);
        Player->SetMuteGSReset(mute);
        Player->SetMuteXGReset(mute);
    }
#endif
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
    if (!SaveDatabase(name, Database, '"', '\t')) {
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

bool TMainTunecrate::SaveOnClose()
{
    if (ExtractFileName(DatabaseName) == "Untitled.dat") {
        SavedAs = false;
        SaveDatabaseAs();
        return SavedAs;
    }
    if (PartialLoad) {
        // The catalogue holds only part of the file: keep the whole file
        // once before it is replaced.
        const QString path = FromPath(DatabaseName);
        if (QFile::exists(path)) {
            QFile::remove(path + ".bak");
            QFile::copy(path, path + ".bak");
        }
        PartialLoad = false;
    }
    if (SaveDatabase(DatabaseName, Database, '"', '\t'))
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
#ifdef TCR95_HAVE_PLAYER
    if (Player)
        Player->Stop(false);
#endif
    WriteSettings();
    return true;
}

void TMainTunecrate::WriteSettings()
{
    const std::string file = SettingsFileName();
    IniFile = std::make_unique<TIniFile>(file);
    TIniFile& ini = *IniFile;
    PullPlayerSettings();

    ini.EraseSection("CustomList");
    for (int i = 0; i < CustomList.Count(); ++i)
        ini.WriteString("CustomList", std::to_string(i), CustomList[i]);
    // LogOptions and ExpOptions stay as the file holds them.
    for (int i = 0; i < 12; ++i)
        ini.WriteInteger("FileList", "ColWidth" + std::to_string(i), ColWidths[i]);
    ini.WriteInteger("SelList", "Width", PnlSelect->width());
    const TStringList* histories[3] = {&CopyHistory, &MoveHistory, &ZipHistory};
    for (int h = 0; h < 3; ++h) {
        // Erased first: a key left from a longer history would come back
        // as a duplicate entry at the next start.
        ini.EraseSection(kSections[h]);
        for (int k = 0; k < histories[h]->Count(); ++k)
            ini.WriteString(kSections[h], std::to_string(k), (*histories[h])[k]);
    }

    const QRect place = geometry();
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
    ini.WriteBool("Karaoke", "AutoPopup", KaraokeAutoPopup);

    ini.WriteString("General", "ScanPath", ScanPath);
    ini.WriteString("General", "ExportPath", ExportPath);
    ini.WriteString("General", "ImportPath", ImportPath);
    ini.WriteString("General", "LyricPath", LyricPath);
    ini.WriteString("General", "PlayListPath", PlayListPath);
    ini.WriteString("General", "DatPath", DatPath);
    ini.WriteString("General", "LastDatabase", DatabaseName);
    ini.WriteInteger("General", "SelCombo", SelCombo->currentIndex());
    ini.WriteInteger("General", "SelList", SelList->currentRow());
    ini.WriteString("General", "ProgramPath", ProgramPath);
    ini.WriteBool("General", "MediaOnly", MediaOnly);
    ini.WriteInteger("General", "MediaPosition", MediaPosition);
    ini.WriteInteger("General", "SliderMode", Locator->SliderMode() == TSliderMode::smMeasure ? 1 : 0);
    ini.WriteBool("General", "DriveAlias", DriveAlias);
    ini.WriteInteger("General", "DriveFrom", DriveFrom);
    ini.WriteInteger("General", "DriveTo", DriveTo);

    ini.WriteString("External", "SeqExe", SeqExe);
    ini.WriteBool("External", "SeqAuto", SeqAuto);

    ini.WriteInteger("Midi", "Synth", PlayerCfg.Synth);
    ini.WriteInteger("Midi", "MidiInDev", MidiInDev);
    ini.WriteInteger("Midi", "MidiOutDev", MidiOutDev);
    ini.WriteBool("Midi", "EnableOut", miEnableOutput->isChecked());
    ini.WriteBool("Midi", "EnableIn", miEnableInput->isChecked());
    ini.WriteInteger("Midi", "ResetMode", ResetMode);
    ini.WriteInteger("Midi", "DrumChannel", PlayerCfg.DrumChannel);
    ini.WriteInteger("Midi", "MelodyChannel", MelodyChannel);
    ini.WriteInteger("Midi", "IntroTime", IntroTime);
    ini.WriteBool("Midi", "AutoPlay", AutoPlay);
    ini.WriteBool("Midi", "IntroScan", btnIntro->isChecked());
    ini.WriteBool("Midi", "Repeat", btnRepeat->isChecked());
    ini.WriteBool("Midi", "Random", btnRandom->isChecked());
    for (int i = 0; i < 16; ++i)
        ini.WriteInteger("SynthHistory", std::to_string(i), SynthHistory[i]);
    ini.WriteBool("DrumMap", "Enable", PlayerCfg.EnableDrumMap);
    for (int i = 0; i < 128; ++i)
        ini.WriteInteger("DrumMap", std::to_string(i), PlayerCfg.DrumMap[i]);
    ini.WriteInteger("Metronome", "Note1", PlayerCfg.MetroNote);
    ini.WriteInteger("Metronome", "Note2", PlayerCfg.MetroNote2);
    ini.WriteInteger("Metronome", "Vol1", PlayerCfg.MetroVol);
    ini.WriteInteger("Metronome", "Vol2", PlayerCfg.MetroVol2);
    ini.WriteInteger("Metronome", "When", MetroWhen);
    ini.WriteInteger("Mixer", "Left", MixerLeft);
    ini.WriteInteger("Mixer", "Top", MixerTop);

    try {
        ini.UpdateFile();
    } catch (const std::exception&) {
        IniFile.reset();
        throw Exception("Unable to write to " + file);
    }
    IniFile.reset();
}

} // namespace tcr
