// The main window: it owns the catalogue, the selector lists, the player
// and the settings kept between runs, and shows the database browser, the
// media panel and the status line.
#pragma once

// moc cannot read the C++20 library headers that the catalogue pulls in.
#ifndef Q_MOC_RUN
#include "app/Catalogue.h"
#include "app/WindowHolder.h"
#include "catalogue/Export.h"
#endif

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QMenu;
class QProgressBar;
class QScrollBar;
class QTimer;
class QToolButton;
class QTreeView;
class QUrl;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QWidget;

namespace tcr {

class TIniFile;
class FileListModel;
class TAboutDlg;
class TExpDlg;
class TPropDlg;
class TScanDlg;
class TMidiPlayer;
class TPlayerEvents;
class TSongEvents;
class TMixerDlg;
class TLyricDlg;
class TMidiDlg;
class TSettingsTable;
class TTimeSlider;
class TDragPanel;
class TSlidePanel;
class TConfirmDlg;

// The folder of the running program, with a trailing "/".
extern QString ProgramDir;
// The column of the last header click, -1 until then.
extern int SortColumn;

class TMainTunecrate : public QMainWindow {
    Q_OBJECT
public:
    // Args: the command line after the program name. Splash: the about box
    // shown during start-up (may be null), which owns the start-up boxes and
    // lends its progress bar to the database load.
    TMainTunecrate(const QStringList& args, TAboutDlg* splash, QWidget* parent = nullptr);
    ~TMainTunecrate() override;

    // --- the catalogue and its derived lists ----------------------------
    // The owner of the records: deleting, opening another database and
    // quitting go through it (see app/Catalogue.h).
    TCatalogue Catalogue;
    const RecordList& Database = Catalogue.Records();
    RecordRefs FindResults; // refers to records of Database
    TMyStringList Artists, Makers, Directories, CustomList;
    TStringList TypeNames;
    TStringList MidiOutDevices, MidiInDevices;

    // --- settings kept in the fields --------------------------------------
    int MidiOutDev = -1;
    int MidiInDev = 1;
    std::array<int, 16> SynthHistory{};
    std::array<std::uint8_t, 16> ChannelPrograms{};
    int MelodyChannel = 3;
    int IntroTime = 10;
    bool AutoPlay = true;
    int MetroWhen = 1;
    int ResetMode = 0;
    bool KaraokeAutoPopup = true;
    bool KaraokeClosed = false;
    std::string SeqExe;
    bool SeqAuto = true;
    bool DriveAlias = false;
    int DriveFrom = 99, DriveTo = 99;
    std::string ProgramPath;
    TStringList CopyHistory, MoveHistory, ZipHistory;
    std::array<int, 12> ColWidths{};
    std::string DatabaseName;
    std::string DatPath, ScanPath, ExportPath, ImportPath, LyricPath, PlayListPath;
    bool MediaOnly = false;
    int MediaPosition = 0;
    int NormalHeight = 400;
    int MediaOnlyLeft = 0, MediaOnlyTop = 0, MediaOnlyWidth = 0;
    int NormalLeft = 0, NormalTop = 0, NormalWidth = 0;
    bool NormalMaximised = false; // the full window was maximised (media-only mode)
    std::string MarkerText;
    int BeatNumerator = 0, BeatDenominator = 0;
    bool QuitNoSave = false;
    bool SavedAs = false;
    std::string StatusText;
    int HintTicks = 0;
    std::string SelValue;
    int SelIndex = -1;
    std::string TargetDir;
    bool SuppressZipErrors = false;
    TMidiFile* CurrentSong = nullptr;
    // The duplicates dialog, the one sender that makes the find result
    // select its marked rows.
    QObject* DuplicatesDialog = nullptr;

    // Player properties that the settings carry; handed to the player at
    // show and read back from it at close.
    struct PlayerSettings {
        int Synth = 1;
        int DrumChannel = 9;
        bool EnableDrumMap = true;
        std::array<int, 128> DrumMap{};
        int MetroNote = 30, MetroNote2 = 32, MetroVol = 127, MetroVol2 = 100;
        bool MuteGMReset = true, MuteGSReset = true, MuteXGReset = true;
    } PlayerCfg;
    std::unique_ptr<TMidiPlayer> Player;
    // The player's events as Qt signals, for every window that follows it.
    std::unique_ptr<TPlayerEvents> PlayerEvents;
    // The player panel's own news for the mixer and the karaoke window.
    std::unique_ptr<TSongEvents> SongEvents;
    // The playlist that PlayCombo shows: each entry a caption with its
    // record (a record of Database; the same record may appear twice).
    TStringList Playlist;
    // The dialogs and tool windows, each made on first use.
    TWindowHolder Windows;

    std::unique_ptr<TIniFile> IniFile;

    QPixmap BmpPlay, BmpPause, BmpMixer, BmpSmfSmall, BmpSmfLarge;

    // --- components ------------------------------------------------------
    QWidget* PnlInfo = nullptr;
    QWidget* Bevel1 = nullptr; // the line at the info bar's top
    QLabel *Label1 = nullptr, *labTitle = nullptr, *labComment = nullptr;
    QLineEdit *EArtist = nullptr, *ETitle = nullptr, *EComment = nullptr;
    TDragPanel* PnlMedia = nullptr;
    QComboBox* PlayCombo = nullptr;
    QToolButton *PlayBtn = nullptr, *StopBtn = nullptr, *btnPrev = nullptr, *btnNext = nullptr;
    QToolButton *btnIntro = nullptr, *btnRepeat = nullptr, *btnRandom = nullptr;
    QFrame* pnlDisplay = nullptr;
    QLabel *labTempo = nullptr, *labMeter = nullptr, *labKey = nullptr, *labType = nullptr,
           *labBars = nullptr, *labTime = nullptr;
    TTimeSlider* Locator = nullptr;
    QFrame* StatusBar = nullptr;
    QLabel* pnlHint = nullptr;
    QLabel* pnlMarker = nullptr;
    QFrame* Panel4 = nullptr;
    QLabel* PaintBox = nullptr;
    QWidget* PnlTreeFile = nullptr;
    TSlidePanel* PnlSelect = nullptr;
    QWidget* Panel2 = nullptr;
    QComboBox* SelCombo = nullptr;
    QListWidget* SelList = nullptr;
    QFrame* pnlFile = nullptr;
    QLabel* Panel3 = nullptr;
    QTreeView* FileList = nullptr;      // the detail view, with its header
    QListView* FileListIcons = nullptr; // the list view over the same rows
    QScrollBar* FileScroll = nullptr;
    FileListModel* FileModel = nullptr;
    QTimer* Timer = nullptr;

    QMenu *FilePopup = nullptr, *CustomPopup = nullptr, *PlayPopup = nullptr, *MutePopup = nullptr;
    QAction *miMuteMelody = nullptr, *miMuteDrums = nullptr, *miUnmuteAll = nullptr; // MutePopup's
    QMenu *miCopyTo = nullptr, *miMoveTo = nullptr, *miAddToZip = nullptr;
    // Menu items by their names.
    QAction *miOpen = nullptr, *miSaveAs = nullptr, *miSave = nullptr, *miImport = nullptr,
            *miExport = nullptr, *miFindFromList = nullptr, *miScan = nullptr,
            *miFindDuplicates = nullptr, *miQuitNoSave = nullptr, *miExit = nullptr;
    QAction *miSelectAll = nullptr, *miFind = nullptr;
    QAction *miGeneral = nullptr, *miMixer = nullptr, *miKaraoke = nullptr, *miSaveLyrics = nullptr,
            *miTrkTitle = nullptr, *miLogOptions = nullptr, *miViewList = nullptr,
            *miViewDetails = nullptr;
    QAction *miMidiSetup = nullptr, *miResetSynth = nullptr, *miEnableInput = nullptr,
            *miEnableOutput = nullptr;
    QAction *miContents = nullptr, *miFAQ = nullptr, *miAbout = nullptr;
    QAction *miCustomAdd = nullptr, *miCustomRemove = nullptr, *miCustomScan = nullptr;
    QAction *miPlay = nullptr, *miAddToList = nullptr;
    QAction *miClear = nullptr, *miShowInFilelist = nullptr, *miOpenPL = nullptr, *miSavePL = nullptr;
    QWidget* Led[4] = {}; // the beat lights, Led1 to Led4
    QWidget* MediaGrip = nullptr; // sizes the small window in media-only mode
    QAction *miExploreFolder = nullptr, *miExtSeq = nullptr, *miRename = nullptr, *miDeleteFile = nullptr;

    // --- lifecycle (start-up, close) -------------------------------------
    void FormCreate();
    void FormShow();
    // True when the close completed (settings written), false when refused.
    bool FormClose();
    void WriteSettings();
    // Every key of the settings file that this window keeps, in the order
    // the file is written; read at creation (1) and at showing (2).
    void DeclareSettings(TSettingsTable& t);
    static constexpr int kReadAtCreation = 1, kReadAtShowing = 2;
    // Owner of the start-up boxes: the splash while it is up.
    QWidget* BoxOwner() const;

    // Disables (or enables) the window's own contents, menus and input; its
    // child windows stay usable.
    void SetFormEnabled(bool enabled);
    bool FormEnabled() const { return formEnabled_; }

    void UpdateCaption();
    // Database commands that the close relies on.
    bool SaveDatabaseAs();
    void miSaveAsClick();
    void miExitClick();
    void QuitwoSaving1Click();
    void PushPlayerSettings();
    void PullPlayerSettings();
    void ApplyResetMode();
    void ApplicationHint(const QString& hint);
    void TimerTimer();

    // --- the database browser --------------------------------------------
    void SelComboChange(QObject* sender = nullptr);
    void SelListClick();
    void RebuildSelectorLists();
    void FillFileList();
    void ShowFindResult(bool select);
    void UpdateSelectorCaption();
    void UpdateStatus();
    void RefreshVisibleSelection();
    void SelectorListChanged(const TMyStringList* sender);
    void HeaderSectionClick(int column);
    void FileScrollChange(int position);
    void miSelectAllClick();
    void miViewListClick();
    void miViewDetailsClick();
    void miAboutClick();
    // Help contexts and the Help menu's commands (MainHelp.cpp).
    void ConnectHelp();
    // Folder scan and properties (MainScan.cpp).
    void ConnectScanCommands();
    void miScanClick();
    void miSelScanClick();
    void ScanDirectory(const std::string& dir);
    void miPropertiesClick();
    TScanDlg& ScanDlg();
    TPropDlg& PropDlg();
    // The properties dialog's reading player, which the drop handler shares.
    TMidiPlayer& MidiInfo();
    // The about box: the splash while the program has one, else the holder's.
    TAboutDlg& AboutDlg();
    void FileListMouseDown();
    // The file list menu's items that need a selection or one file follow it.
    void UpdateFileMenuItems();
    // The rows of the file list, in display order.
    const std::vector<TMidiFile*>& Rows() const;
    std::vector<int> SelectedRows() const;
    int SelKind() const;

    // --- the mixer (MainMixer.cpp) and the karaoke window (MainKaraoke.cpp)
    // Both are made hidden at start-up and kept for the whole run.
    TMixerDlg& MixerDlg();
    TLyricDlg& LyricDlg();
    void miMixerClick();
    void MixerDblClick();
    void miMuteMelodyClick();
    void miMuteDrumsClick();
    void UnmuteAll1Click();
    void miKaraokeClick();
    void PlayerSybil(int pointer, int length);
    void miSaveLyricsClick();

    // --- the player panel (MainPlayer.cpp) --------------------------------
    // The selected playlist entry: its index (-1 for none) and its record.
    int PlayIndex() const;
    TMidiFile* SelectedEntry() const;
    void SelectEntry(int index);
    // Loads the selected entry; true when it was read. Restarts it when a
    // song was playing.
    bool PlayComboChange();
    void StartSong();
    void PlayBtnClick();
    void StopBtnClick();
    void btnPrevClick();
    void btnNextClick();
    void btnRandomClick();
    void PlayerPlayChange(bool playing, bool songEnd);
    void LocatorEndMove();
    void FileListDblClick();
    void miMidiClick();
    void ResetSynth1Click();
    void miEnableInClick();
    void miEnableOutClick();
    void ApplyMetronome();

    // --- the playlist (MainPlaylist.cpp) -----------------------------------
    void AddSelectedToPlaylist(bool playNow);
    void miPlayClick();
    void miAddToListClick();
    void miClearClick();
    void ShowinFilelist1Click();
    void miOpenPLClick();
    void miSavePLClick();
    void PlayPopupPopup();
    // PlayCombo shows the playlist again, with the entry of the index selected.
    void ShowPlaylist(int selected);

    // --- the displays (MainDisplay.cpp) ------------------------------------
    void PlayerBeat(int beat);
    void PlayerBeatOff();
    void PlayerTimeChange(int numerator, int denominator);
    void PlayerTempoChange(double tempo);
    void PlayerKeyChange(int key, bool minor);
    void PlayerReset(int mode);
    void PlayerProgChange(int channel, int program);
    void PlayerSecond();
    void PlayerMarker(const std::string& marker);
    void LocatorChange(int time, int measure);
    void labTimeClick();
    void labBarsClick();
    void pnlMarkerResize();

    // --- media-only mode (MainMediaOnly.cpp) --------------------------------
    void PnlMediaButtonClick();
    void PnlMediaKnobMouseDown();

    // The ".bak" copy kept before the first save after a partial load.
    bool PartialLoad = false;

    // --- export, log options, list import, duplicates (app/MainExport.cpp)
    // The options of the export command and of the copy and zip log.
    TExportOptions ExpOptions, LogOptions;
    void miExportClick();
    void LogOptions1Click();
    // Import... (FindMode false) and Find from List... (true).
    void miImportClick(bool findMode);
    void FindDuplicates1Click();
    // The export options dialog that both commands share.
    TExpDlg& ExpDlg();

    // --- record editing, find and database commands (app/MainEdit.cpp) --
    // Leaving an info-bar edit: confirms (several rows) and applies it.
    void InfoExit(QLineEdit* edit);
    // Page and arrow keys apply at once and move the selection; Enter goes
    // on to the next edit. The key is not consumed.
    void InfoKeyDown(QLineEdit* edit, int key);
    void ApplyInfoEdit(QLineEdit* edit);
    void miDeleteRefClick();
    // Removes the record of one file-list row from the catalogue.
    void DeleteReference(int index);
    void Find1Click();
    void miAddClick();
    void miRemoveClick();
    void CustomPopupPopup();
    void Open1Click();
    void Setuip1Click();
    // Saves the database under its name (a partially loaded one after its
    // ".bak" copy); False when that failed.
    bool SaveCurrentDatabase();
    // Loads DatabaseName into the catalogue with the progress bar; False
    // after a load error (PartialLoad).
    bool LoadCurrentDatabase(QWidget* owner, QProgressBar* bar);

    // --- the file manager (MainFiles.cpp, MainZip.cpp, MainDrop.cpp) -------
    // The record of the file list's current row (else of its first
    // selected row), and those of the selected rows, top down.
    TMidiFile* CurrentRecord() const;
    std::vector<TMidiFile*> SelectedRecords() const;
    // Puts S first in History and shows the history in its submenu.
    void AddToHistory(const std::string& s, TStringList& history);
    void RefreshHistoryMenu(const TStringList& history);
    bool CheckFile(const std::string& fileName, bool checkReadOnly);
    // The current row's file to the full file name Dest.
    void CopyFileTo(const std::string& dest);
    // The current row's file to Dir + "/" + Name; its record follows.
    void MoveFileTo(const std::string& dir, const std::string& name);
    // The selected rows' files into TargetDir, or into Dir.
    void CopySelected();
    void MoveSelected(const std::string& dir);
    void miCopyBrowseClick();
    void miCopyClick(int tag);
    void miMoveBrowseClick();
    void miMoveClick(int tag);
    // The selected rows dragged onto the selector list's entry Folder.
    void SelListDragDrop(const std::string& folder);
    void miDeleteFileClick();
    void miRenameClick();
    void ExploreFolder1Click();
    void miExtSeqClick();
    void ZipSelected(const std::string& zipName);
    void miZipBrowseClick();
    void miZipClick(int tag);
    // Addresses dropped from the desktop at Pos (this window's coordinates).
    void DropFiles(const QList<QUrl>& urls, const QPoint& pos);
    // A drop on the player panel: the songs join the playlist and its first
    // entry plays.
    void PlayDroppedSongs(const RecordRefs& songs);
    TConfirmDlg& ConfirmDlg();

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void BuildForm();
    void BuildMenus();
    QWidget* BuildMediaPanel();
    QWidget* BuildStatusBar();
    QWidget* BuildBrowser();
    void LayoutInfoPanel();
    void ReadDatabaseName(const TIniFile& ini, const QStringList& args);
    void ReadWindowPlace(const TIniFile& ini);
    void WriteWindowPlace(TIniFile& ini) const;
    void OpenMidiPorts(const TIniFile& ini);
    bool SaveOnClose();
    void SetListSelection(const std::vector<int>& rows);
    // Connects the commands of the partial files to their menu items.
    void ConnectEditCommands();
    void ConnectExportCommands();
    // Moves the file list's current row as the info bar's keys do.
    void MoveInfoRow(int key);
    // The selector list shows the custom texts as they are now.
    void ShowCustomList();

    // The file commands' menu items and drag targets wired to their handlers.
    void ConnectFileCommands();
    void RunSelected(bool move, const std::string& folder);
    // The browse commands' questions: a new full name for one file (its
    // extension kept), or, in the folder chooser, the folder for several
    // (into TargetDir).
    std::optional<std::string> AskTargetFile(const TMidiFile& rec, const char* title, const TStringList& history);
    bool AskTargetDir(const char* caption, const TStringList& history);
    // Takes the records' rows out of the file list; the others keep their order.
    void RemoveRows(const std::unordered_set<const TMidiFile*>& records);
    // Drag events of the selector list's viewport; True when handled.
    bool SelListDragEvent(QEvent* e);

    // The file commands' own state.
    struct FileCommandState {
        QString saveDlgFolder;    // where the save dialog opened last
        bool selListDrag = false; // rows are being dragged over the selector list
        int selListSavedRow = -1; // its choice when the drag came in
    } files_;

    // A settings file that is there but could not be read at start: said
    // once, and never written over.
    struct SettingsFileState {
        bool unreadable = false;
    } settingsFile_;

    // Every list that refers to records, registered with the catalogue.
    struct RecordLinks {
        TRecordLink findResults, fileList, currentSong, playlist;
        TRecordLink scanLists; // the folder scan's Added, Skipped, Corrupt and Missing
        TRecordLink mixerTarget; // the record of the mixer's Store and Recall
    } links_;

    // The mixer's and the karaoke window's wiring.
    void ConnectMixer();
    void ConnectKaraoke();
    void FollowInMixer(TMixerDlg& mixer);

    // The player panel's wiring and its state between events.
    void ConnectPlayerPanel();
    TMidiDlg& MidiDlg();
    bool OpenOutputPort();
    std::optional<std::string> PlaylistFileDialog(bool save);
    void ResolveSavedPorts(const TIniFile& ini);
    void WriteSavedPorts(TIniFile& ini) const;
    void SetMediaOnlyGeometry(const QRect& place);
    struct PanelState {
        bool inSongEnd = false; // the song end's load is running (its error box may be open)
    } panel_;
    // The small window dragged by the knob where the window system has no
    // move of its own.
    bool MediaKnobDrag(QEvent* e);
    bool MediaDrop(QEvent* e);
    struct MediaDrag {
        bool active = false;
        QPoint start, origin;
    } mediaDrag_;
    // Where the switch put the small window, held against a window system
    // that reports another place right after showing it.
    struct MediaPlace {
        QPoint placed;
        QElapsedTimer since;
        bool armed = false;
    } mediaPlace_;

    QStringList args_;
    TAboutDlg* splash_ = nullptr;
    bool formEnabled_ = true;
    QPointer<QWidget> focusBeforeOff_; // the control that had the focus when the controls went off
    bool shown_ = false;
    bool closing_ = false;
    int position12_ = 0;
    TStringList selItems_; // the values SelList shows
    bool header_rebuilding_ = false;
    bool selectingAll_ = false; // Select All writes the status line once
};

extern TMainTunecrate* MainTunecrate;

} // namespace tcr
