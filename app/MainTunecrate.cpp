// The main window's form: panels, menus, media panel and status line.
#include "app/MainTunecrate.h"

#include "app/FileListModel.h"
#include "app/HintRoute.h"
#include "app/MainBlock.h"
#include "app/PlayerEvents.h"
#include "app/SongEvents.h"
#include "controls/AlignLayout.h"
#include "controls/FormKit.h"
#include "controls/SlidePan.h"
#include "controls/Timeslid.h"
#include "controls/dragpan.h"
#include "dialogs/Help.h"
#include "dialogs/about.h"
#include "midi/Midiplay.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "platform/qt/QtLongWork.h"
#include "platform/qt/QtText.h"

#include "Version.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScrollBar>
#include <QSizeGrip>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace tcr {

// Builds the main window in code, ties its lifetime to the player and the catalogue, and routes
// window events. The constructor makes the player and its event objects, then the widgets through
// the Build functions, and after that lets the Connect functions attach handlers to those widgets,
// so this order has to stay. Clicks, drops and resizes on child widgets come through eventFilter,
// which hands them to handlers in the window's other source files. SetFormEnabled turns the
// window's input off and on around the splash, the about box and long work, and closeEvent
// respects that state. The status line shares HintTicks and StatusText between ApplicationHint and
// a 200 ms timer.
QString ProgramDir;
int SortColumn = -1;
// The constructor does not set this pointer; the destructor clears it, and then only when it still
// points at the window being destroyed.
TMainTunecrate* MainTunecrate = nullptr;

namespace {
// A lowered line two pixels high: shadow over highlight.
class TopLine : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Paints the two rows and nothing below them, so the widget is meant to stay 2 pixels high, as
    // BuildForm and LayoutInfoPanel size it. The colours come from the palette and follow the
    // system theme.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(0, 0, width(), 1, palette().color(QPalette::Dark));
        p.fillRect(0, 1, width(), 1, palette().color(QPalette::Light));
    }
};
} // namespace

// The steps depend on each other: TPlayerEvents takes a reference to the player,
// ConnectPlayerPanel connects to PlayerEvents and to widgets and menu items from BuildForm, and
// FormCreate runs when the handlers are in place and the form is already disabled.
TMainTunecrate::TMainTunecrate(const QStringList& args, TAboutDlg* splash, QWidget* parent)
    : QMainWindow(parent), args_(args), splash_(splash)
{
    setObjectName("MainTunecrate");
    Player = std::make_unique<TMidiPlayer>();
    // Channels count from 0, as the 0 to 15 loops in MainPlayer.cpp do, so 9 is MIDI channel 10,
    // the General MIDI drum channel. ApplyMetronome asks the player for this number again.
    Player->SetDrumChannel(9);
    PlayerEvents = std::make_unique<TPlayerEvents>(*Player);
    SongEvents = std::make_unique<TSongEvents>();
    BuildForm();
    ConnectPlayerPanel();
    // FindResults and CurrentSong hold plain pointers to catalogue records, so they are registered
    // with the catalogue here, before anything can fill them.
    links_.findResults = Catalogue.Track(FindResults);
    links_.currentSong = Catalogue.Track(CurrentSong);
    // Receives the set of records being freed and takes their rows out of the file model, as the
    // callback in ConnectPlayerPanel does for the playlist's entries.
    links_.fileList.Attach(Catalogue, [this](const TRecordSet& freed) { FileModel->RemoveRecords(freed); });
    // Long work run by a dialog turns this window's input off and on.
    SetMainInput({[this] { return FormEnabled(); }, [this](bool on) { SetFormEnabled(on); }});
    ConnectHelp();
    // Needs the finished FilePopup, because it finds the Properties item by walking that menu's
    // actions.
    ConnectScanCommands();
    ConnectMixer();
    ConnectKaraoke();
    // The form is defined disabled; the splash's closing enables it.
    SetFormEnabled(false);
    FormCreate();
    // The mixer and the karaoke window exist from the start, hidden.
    MixerDlg();
    LyricDlg();
}

// Undoes the constructor roughly backwards. Hooks that call into this window go first, then the
// windows, the records, and at last the player with its events. The child widgets still exist
// during all of this, since Qt deletes them in the base class destructor that runs afterwards.
TMainTunecrate::~TMainTunecrate()
{
    SetHintHandler(nullptr);
    // The two functions handed over in the constructor capture this window, so they are replaced
    // by empty ones before anything is taken apart.
    SetMainInput({});
    if (MainTunecrate == this)
        MainTunecrate = nullptr;
    CloseHelp();
    // The dialogs and tool windows go first, last-made first; then the
    // records, each list that refers to them detached before.
    Windows.Clear();
    Catalogue.Clear();
    links_.playlist.Release();
    SongEvents.reset();
    // Goes before the player because it was built on a reference to it.
    PlayerEvents.reset();
    Player.reset(); // closes the MIDI devices
}

// Creates the widgets and menus but leaves the player controls unconnected; ConnectPlayerPanel
// does that later. The sizes given here are starting values that the alignment and the resize
// handlers change.
void TMainTunecrate::BuildForm()
{
    resize(635, 330);
    setMinimumSize(150, 200); // the smallest tracking size
    auto* central = new QWidget(this);
    central->setObjectName("MainContents");
    // The Build functions parent their panels to centralWidget(), so it must be set before the
    // first of them is called.
    setCentralWidget(central);

    // PnlInfo: the artist, title and comment edits of the selection.
    PnlInfo = new QWidget(central);
    PnlInfo->setObjectName("PnlInfo");
    // The 2-pixel line along the bar's top edge.
    Bevel1 = new TopLine(PnlInfo);
    Bevel1->setObjectName("Bevel1");
    Bevel1->setGeometry(0, 0, 600, 2);
    Label1 = new QLabel("&Artist:", PnlInfo);
    labTitle = new QLabel("&Title:", PnlInfo);
    labComment = new QLabel("&Comment:", PnlInfo);
    EArtist = Hinted(new QLineEdit(PnlInfo), "Enter the artist/author of the song here");
    ETitle = Hinted(new QLineEdit(PnlInfo), "Enter the title of the song here");
    EComment = Hinted(new QLineEdit(PnlInfo), "Enter a comment here");
    EArtist->setObjectName("EArtist");
    ETitle->setObjectName("ETitle");
    EComment->setObjectName("EComment");
    // A label's "&" letter works as an Alt shortcut only when the label has a buddy to give the
    // focus to.
    Label1->setBuddy(EArtist);
    labTitle->setBuddy(ETitle);
    labComment->setBuddy(EComment);
    // The bar has no layout object. Its resize events reach eventFilter, which calls
    // LayoutInfoPanel to place the labels and edits, so without this filter they would stay where
    // they were created.
    PnlInfo->installEventFilter(this);
    // The form's 28 pixels, or what the edits need below the line in a
    // larger system font.
    PnlInfo->resize(600, std::max(28, 2 + EArtist->sizeHint().height() + 4));

    // Top to bottom: the info bar and the media panel (which the user may
    // move to another slot), the browser filling the rest, the status bar.
    SetAlign(PnlInfo, TAlign::alTop);
    SetAlign(BuildMediaPanel(), TAlign::alTop);
    SetAlign(BuildStatusBar(), TAlign::alBottom);
    SetAlign(BuildBrowser(), TAlign::alClient);

    // Comes after the panels because it adds actions to pnlFile and SelList and hangs a pop-up
    // menu on PlayCombo.
    BuildMenus();

    // Runs for the whole life of the window. TimerTimer counts these ticks, so changing the
    // interval also changes how long a hint stays.
    Timer = new QTimer(this);
    Timer->setInterval(200);
    connect(Timer, &QTimer::timeout, this, &TMainTunecrate::TimerTimer);
    Timer->start();

    // The rules find their widgets by object name, so renaming PnlMedia, pnlDisplay, Panel3 or
    // StatusBar in setObjectName silently drops its styling.
    setStyleSheet(R"(
        #PnlMedia QToolButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #5e6779, stop:1 #3b4252);
                    border: 1px solid #1b1f27; border-radius: 3px; padding: 1px; }
        #PnlMedia QToolButton:hover { background: #6d7890; }
        #PnlMedia QToolButton:checked, #PnlMedia QToolButton:pressed { background: #81a1c1; }
        #PnlMedia QToolButton:disabled { background: #353b47; }
        #pnlDisplay { background: black; border: 2px inset #1b1f27; border-radius: 3px; }
        #Panel3 { font-weight: bold; padding-left: 2px;
                  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 palette(light), stop:1 palette(button)); }
        #StatusBar QLabel { padding-left: 3px; }
    )");
}

// Builds the panel from left to right: playlist and transport buttons, toggles, display, time
// slider. It returns the panel for BuildForm to align. The final height is the larger of 44 and
// combo + spacing + button: a 20-pixel combo gives 20 + 2 + 20 = 42, so 44 holds, while a 26-pixel
// combo gives 48.
QWidget* TMainTunecrate::BuildMediaPanel()
{
    PnlMedia = new TDragPanel(centralWidget());
    PnlMedia->setObjectName("PnlMedia");

    PnlMedia->SetColor(QColor(0x2e, 0x34, 0x40));
    PnlMedia->SetKnobHint("Click and drag to move the mediapanel");
    PnlMedia->SetButtonHint("Click to zoom to the mediapanel");
    PnlMedia->Knob()->setStatusTip(PnlMedia->KnobHint());
    PnlMedia->Button()->setStatusTip(PnlMedia->ButtonHint());
    // Keeps MediaPosition in step with the slot the user has dragged the panel to.
    PnlMedia->OnAfterMove = [this](TDragPanel*, int, int) { MediaPosition = PnlMedia->Position(); };

    // The knob and the zoom button take the left edge.
    auto* h = new QHBoxLayout(PnlMedia);
    h->setContentsMargins(14, 0, 4, 0);
    h->setSpacing(4);

    auto* left = new QVBoxLayout;
    left->setSpacing(2);
    PlayCombo = Hinted(new QComboBox(PnlMedia), "Use the PlayList to choose a song to play now/next");
    PlayCombo->setObjectName("PlayCombo");
    PlayCombo->setFixedWidth(198);
    // Clicking the combo leaves the keyboard focus where it was, for instance in the file list,
    // whose menu shortcuts depend on having it.
    PlayCombo->setFocusPolicy(Qt::NoFocus);
    // As low as the text allows, so the combo and the transport buttons
    // fit the form's 44 pixels.
    PlayCombo->setFixedHeight(std::max(20, PlayCombo->fontMetrics().height() + 6));
    left->addWidget(PlayCombo);
    auto* transport = new QHBoxLayout;
    transport->setSpacing(2);
    PlayBtn = MediaButton(PnlMedia, ":/app/play.png", "PlayBtn", "Plays the midifile currently visible in the PlayList");
    StopBtn = MediaButton(PnlMedia, ":/app/stop.png", "StopBtn", "Stops the currently playing song");
    btnPrev = MediaButton(PnlMedia, ":/app/prev.png", "btnPrev", nullptr);
    btnNext = MediaButton(PnlMedia, ":/app/next.png", "btnNext", nullptr);
    for (QToolButton* b : {PlayBtn, StopBtn, btnPrev, btnNext}) {
        b->setFixedSize(49, 20);
        b->setIconSize(QSize(14, 14));
        transport->addWidget(b);
    }
    // Nothing is playing yet. PlayerPlayChange switches Stop with the player's state, and
    // StartSong enables Previous and Next according to whether the playlist has an entry on that
    // side.
    StopBtn->setEnabled(false);
    btnPrev->setEnabled(false);
    btnNext->setEnabled(false);
    left->addLayout(transport);
    h->addLayout(left);

    auto* toggles = new QVBoxLayout;
    toggles->setSpacing(1);
    btnIntro = MediaButton(PnlMedia, ":/app/intro.png", "btnIntro",
                           "Introscan (to adjust intro-time, goto the Midi->Options menu)");
    btnRepeat = MediaButton(PnlMedia, ":/app/repeat.png", "btnRepeat", "Repeat playlist");
    btnRandom = MediaButton(PnlMedia, ":/app/random.png", "btnRandom", "Randomize playlist");
    // The toggles keep their own state and are read when it matters: Repeat at the end of a song,
    // Random when it is clicked or when entries are added. Three buttons of 13 pixels with two
    // gaps of 1 make 41, which fits the panel's 44.
    for (QToolButton* b : {btnIntro, btnRepeat, btnRandom}) {
        b->setCheckable(true);
        b->setFixedSize(22, 13);
        b->setIconSize(QSize(10, 10));
        toggles->addWidget(b);
    }
    h->addLayout(toggles);

    // The black display: tempo, meter, key, type, bar and time.
    pnlDisplay = new QFrame(PnlMedia);
    pnlDisplay->setObjectName("pnlDisplay");
    // The size is fixed because the labels and lights inside are placed by absolute coordinates,
    // not by a layout.
    pnlDisplay->setFixedSize(77, 44);
    // The small texts in the system's serif face, the time in its sans face.
    auto face = [](QLabel* l, QFont::StyleHint hint, const char* family) {
        // Starting from the label's current font keeps the size and weight it was made with; the
        // family and its fallback hint are what change.
        QFont f = l->font();
        f.setFamily(QString::fromLatin1(family));
        f.setStyleHint(hint);
        l->setFont(f);
        return l;
    };
    labTempo = Hinted(face(DisplayLabel(pnlDisplay, "120", 9), QFont::Serif, "serif"), "Tempo");
    labMeter = Hinted(face(DisplayLabel(pnlDisplay, "4/4", 9), QFont::Serif, "serif"), "Time signature");
    labKey = face(DisplayLabel(pnlDisplay, "Cmaj", 9), QFont::Serif, "serif");
    labType = face(DisplayLabel(pnlDisplay, "--", 9), QFont::Serif, "serif");
    labBars = Hinted(face(DisplayLabel(pnlDisplay, "0", 9), QFont::Serif, "serif"),
                     "Current bar, click to set locator in bar-mode");
    // Right alignment keeps the last digit in place while the number grows.
    labBars->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    labTime = Hinted(face(DisplayLabel(pnlDisplay, "0'00", 19, true, true), QFont::SansSerif, "sans-serif"),
                     "Elapsed time, click to set locator in time-mode");
    labTime->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    labTempo->setObjectName("labTempo");
    labMeter->setObjectName("labMeter");
    labKey->setObjectName("labKey");
    labType->setObjectName("labType");
    labBars->setObjectName("labBars");
    labTime->setObjectName("labTime");
    labTempo->setGeometry(3, 2, 22, 11);
    labMeter->setGeometry(23, 2, 16, 11);
    labKey->setGeometry(3, 14, 30, 11);
    labType->setGeometry(3, 30, 22, 11);
    labBars->setGeometry(54, 14, 18, 11);
    labTime->setGeometry(22, 20, 52, 23);
    // The four beat lights at the top right, the first one red.
    for (int i = 0; i < 4; ++i) {
        Led[i] = Hinted(new QWidget(pnlDisplay), "Beat markers");
        Led[i]->setObjectName(QStringLiteral("Led%1").arg(i + 1));
        Led[i]->setAttribute(Qt::WA_StyledBackground);
        // The lights step by 8 pixels, at x = 41, 49, 57 and 65, so the last one ends at 72 inside
        // the 77-pixel display.
        Led[i]->setGeometry(41 + i * 8, 3, 7, 7);
        Led[i]->setStyleSheet(QStringLiteral("background: %1; border: 1px solid #0b2a0b; border-radius: 3px;")
                                  .arg(i == 0 ? "#ff0000" : "#008000"));
        // They start dark: a light that is off is a hidden widget.
        Led[i]->hide();
    }
    // QLabel has no click signal, so mouse presses on these three are picked up in eventFilter.
    for (QLabel* l : {labKey, labBars, labTime})
        l->installEventFilter(this);
    h->addWidget(pnlDisplay);

    // The time slider: the song's position.
    Locator = new TTimeSlider(PnlMedia);
    Locator->setObjectName("Locator");
    // There is no song yet. PlayComboChange sets the real length, in seconds, and the number of
    // bars after a successful load.
    Locator->SetTotalTime(0);
    Locator->SetMeasures(0);
    // The stretch factor gives the slider all the width that the fixed-size parts to its left
    // leave over.
    h->addWidget(Locator, 1);
    // Sizes the small window of media-only mode.
    MediaGrip = new QSizeGrip(PnlMedia);
    MediaGrip->setObjectName("MediaGrip");
    MediaGrip->hide();
    h->addWidget(MediaGrip, 0, Qt::AlignBottom | Qt::AlignRight);
    // Lets eventFilter offer the knob's events to MediaKnobDrag before the knob handles them
    // itself.
    PnlMedia->Knob()->installEventFilter(this);
    // The form's 44 pixels, or what the combo and the buttons need.
    PnlMedia->resize(600, std::max(44, PlayCombo->height() + left->spacing() + 20));
    return PnlMedia;
}

// Builds the selector pane and the file pane. The file pane holds two views, a detailed tree and a
// multi-column list, over the same model and the same selection, so switching between them keeps
// the selected rows.
QWidget* TMainTunecrate::BuildBrowser()
{
    PnlTreeFile = new QWidget(centralWidget());
    PnlTreeFile->setObjectName("PnlTreeFile");

    // The selector pane, sized by the handle on its right: kind above,
    // values below.
    PnlSelect = new TSlidePanel(PnlTreeFile);
    PnlSelect->setObjectName("PnlSelect");
    PnlSelect->SetBevelOuter(TBevelCut::bvNone);
    PnlSelect->SetHandlePosition(THandlePosition::hpRight);
    PnlSelect->SetSlideType(TSlideType::stLine);
    PnlSelect->SetMinSize(4);
    // A placeholder: resizeEvent sets the real limit from the window's width.
    PnlSelect->SetMaxSize(0);
    PnlSelect->SetHandleVisible(false);
    PnlSelect->resize(133, 200);
    Panel2 = new QWidget(PnlSelect);
    Panel2->setObjectName("Panel2");
    SetAlign(Panel2, TAlign::alClient);
    auto* sv = new QVBoxLayout(Panel2);
    sv->setContentsMargins(2, 2, 0, 2);
    sv->setSpacing(2);
    SelCombo = Hinted(new QComboBox(Panel2),
                      "This combobox changes the Selector from which you can choose another subset to display in the FileList");
    SelCombo->setObjectName("SelCombo");
    // The order is part of the contract: the combo's index is the selector kind.
    // ShowinFilelist1Click, for example, picks "Find Result" as index 1, so a kind inserted before
    // it would break that.
    for (const char* kind : {"All", "Find Result", "Artists", "Makers", "Directories", "Types", "Custom"})
        SelCombo->addItem(QString::fromLatin1(kind));
    SelCombo->setMinimumWidth(0);
    // By default the combo would insist on room for its entries. With this policy and a minimum of
    // one character it can shrink along with the pane, which may be slid down to 4 pixels.
    SelCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    SelCombo->setMinimumContentsLength(1);
    SelList = new QListWidget(Panel2);
    SelList->setObjectName("SelList");
    SelList->setUniformItemSizes(true);
    SelList->setContextMenuPolicy(Qt::CustomContextMenu);
    sv->addWidget(SelCombo);
    sv->addWidget(SelList, 1);

    // The file list with its caption, header and column scroll bar.
    pnlFile = new QFrame(PnlTreeFile);
    pnlFile->setObjectName("pnlFile");
    pnlFile->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* fv = new QVBoxLayout(pnlFile);
    fv->setContentsMargins(1, 1, 1, 1);
    fv->setSpacing(0);
    Panel3 = Hinted(new QLabel(pnlFile), "Current selector");
    Panel3->setObjectName("Panel3");
    Panel3->setFixedHeight(21);

    FileModel = new FileListModel(this);
    FileList = new QTreeView(pnlFile);
    FileList->setObjectName("FileList");
    FileList->setModel(FileModel);
    FileList->setRootIsDecorated(false);
    FileList->setUniformRowHeights(true);
    FileList->setAllColumnsShowFocus(true);
    FileList->setAlternatingRowColors(true);
    FileList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FileList->setSelectionBehavior(QAbstractItemView::SelectRows);
    FileList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Sideways movement is by column through FileScroll below, so the view's own pixel scroll bar
    // stays off.
    FileList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FileList->setFrameShape(QFrame::NoFrame);
    FileList->setIconSize(QSize(16, 16));
    FileList->setItemDelegate(new FileListDelegate(FileList));
    FileList->setContextMenuPolicy(Qt::CustomContextMenu);
    // Lets rows be dragged to the media panel or the playlist combo, where MediaDrop recognises
    // this view as the drag's source and plays the selection.
    FileList->setDragEnabled(true);
    // Qt's own sorting stays off; a click on a header section goes to HeaderSectionClick instead,
    // which needs the sections to be clickable.
    FileList->setSortingEnabled(false);
    auto* header = new FileListHeader(FileList);
    FileList->setHeader(header);
    header->setObjectName("Header");
    header->setSectionsMovable(false);
    header->setSectionsClickable(true);
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignBottom);
    Hinted(header, "Click to sort a column in the Filelist, slide to adjust columnwidths");

    FileListIcons = new QListView(pnlFile);
    FileListIcons->setObjectName("FileListIcons");
    FileListIcons->setModel(FileModel);
    {
        // setSelectionModel neither deletes the view's previous selection model nor accepts one
        // that belongs to another item model. So both views get FileModel first, then the list
        // view takes over the tree's selection, and the model it had made for itself is deleted
        // here.
        QItemSelectionModel* own = FileListIcons->selectionModel();
        FileListIcons->setSelectionModel(FileList->selectionModel());
        delete own;
    }
    FileListIcons->setViewMode(QListView::ListMode);
    FileListIcons->setFlow(QListView::TopToBottom);
    FileListIcons->setWrapping(true);
    FileListIcons->setResizeMode(QListView::Adjust);
    FileListIcons->setUniformItemSizes(true);
    FileListIcons->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FileListIcons->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FileListIcons->setFrameShape(QFrame::NoFrame);
    FileListIcons->setContextMenuPolicy(Qt::CustomContextMenu);
    // Matches the View Details item that BuildMenus ticks. Both views sit in the same layout with
    // equal stretch, and a hidden one takes no room.
    FileListIcons->setVisible(false);

    FileScroll = new QScrollBar(Qt::Horizontal, pnlFile);
    FileScroll->setObjectName("FileScroll");
    // One step for each of the 12 columns, numbered 0 to 11, the same range that guards ColWidths
    // below.
    FileScroll->setRange(0, 11);
    FileScroll->setPageStep(1);
    FileScroll->setFocusPolicy(Qt::NoFocus);

    fv->addWidget(Panel3);
    fv->addWidget(FileList, 1);
    fv->addWidget(FileListIcons, 1);
    fv->addWidget(FileScroll);

    SetAlign(PnlSelect, TAlign::alLeft);
    SetAlign(pnlFile, TAlign::alClient);

    // The activated signal comes from the user's choice and not from setCurrentIndex. Code that
    // changes the selector itself, such as ScanDirectory, therefore has to call SelComboChange
    // afterwards.
    connect(SelCombo, &QComboBox::activated, this, [this] { SelComboChange(nullptr); });
    connect(SelList, &QListWidget::itemClicked, this, [this] { SelListClick(); });
    // The tests hold back changes that are not the user's: -1 comes when the list is emptied, a
    // row equal to SelIndex is already chosen, and a list without focus is being filled or set by
    // code.
    connect(SelList, &QListWidget::currentRowChanged, this, [this](int row) {
        // Keyboard moves choose a value like a click does.
        if (row >= 0 && row != SelIndex && SelList->hasFocus())
            SelListClick();
    });
    // One connection serves both views, since they share this selection model. While selectingAll_
    // is set the status update is skipped, so that selecting many rows doesn't recompute it along
    // the way.
    connect(FileList->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // The menu's shortcuts (Enter, F2, Del, Ctrl+P) follow the selection
        // that a click or a key has just made.
        UpdateFileMenuItems();
        if (!selectingAll_)
            UpdateStatus();
    });
    connect(header, &QHeaderView::sectionClicked, this, [this](int logical) { HeaderSectionClick(logical); });
    // Remembers the width a column was given. A size of 0 is what Qt reports for a section being
    // hidden; storing it would lose the width to come back to. Changes made while
    // header_rebuilding_ is set are not the user's and are ignored too.
    connect(header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (logical >= 0 && logical < 12 && !header_rebuilding_ && size > 0)
            ColWidths[logical] = size;
    });
    connect(FileScroll, &QScrollBar::valueChanged, this, &TMainTunecrate::FileScrollChange);
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(FileList),
                                    static_cast<QAbstractItemView*>(FileListIcons)}) {
        view->viewport()->installEventFilter(this);
        // The position of this signal is relative to the viewport of a scrolling view, not to the
        // view itself, hence the mapping through viewport(). FileListMouseDown runs first so that
        // the menu opens with its items already brought up to date.
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& p) {
            FileListMouseDown();
            FilePopup->popup(view->viewport()->mapToGlobal(p));
        });
    }
    connect(SelList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { CustomPopup->popup(SelList->viewport()->mapToGlobal(p)); });
    return PnlTreeFile;
}

// Builds three fields: the hint text at a fixed width, the marker text that stretches, and the
// mixer icon. The bar is 18 pixels high or the text height plus 2, whichever is more: a 15-pixel
// font gives 17 and so 18, a 20-pixel font gives 22.
QWidget* TMainTunecrate::BuildStatusBar()
{
    StatusBar = new QFrame(centralWidget());
    StatusBar->setObjectName("StatusBar");
    StatusBar->setFrameStyle(QFrame::NoFrame);
    auto* h = new QHBoxLayout(StatusBar);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    pnlHint = new QLabel(StatusBar);
    pnlHint->setObjectName("pnlHint");
    pnlHint->setTextFormat(Qt::PlainText); // file names are never markup
    pnlHint->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    pnlHint->setFixedWidth(303);
    pnlMarker = Hinted(new QLabel(StatusBar), "Displays markers and cue-points");
    // Resizes of this label reach pnlMarkerResize through eventFilter.
    pnlMarker->installEventFilter(this);
    pnlMarker->setObjectName("pnlMarker");
    pnlMarker->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    Panel4 = new QFrame(StatusBar);
    Panel4->setObjectName("Panel4");
    Panel4->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    Panel4->setFixedWidth(24);
    auto* p4 = new QHBoxLayout(Panel4);
    p4->setContentsMargins(0, 0, 0, 0);
    PaintBox = Hinted(new QLabel(Panel4), "Doubleclick to display mixer window. Rightclick to quick mute/unmute.");
    PaintBox->setObjectName("PaintBox");
    PaintBox->setAlignment(Qt::AlignCenter);
    PaintBox->setPixmap(QPixmap(":/app/mixer.png"));
    PaintBox->setContextMenuPolicy(Qt::CustomContextMenu);
    p4->addWidget(PaintBox);
    h->addWidget(pnlHint);
    h->addWidget(pnlMarker, 1);
    h->addWidget(Panel4);
    // Gives the three fields the same plain sunken frame, one pixel wide, in place of the styled
    // frames they were made with.
    for (QFrame* f : {static_cast<QFrame*>(pnlHint), static_cast<QFrame*>(pnlMarker), Panel4}) {
        f->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        f->setLineWidth(1);
    }
    // The form's 18 pixels, or a line of text in its sunken frame.
    StatusBar->resize(600, std::max(18, pnlHint->fontMetrics().height() + 2));
    connect(PaintBox, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { MutePopup->popup(PaintBox->mapToGlobal(p)); });
    return StatusBar;
}

// Creates the actions and connects some of them on the spot. The Midi menu and the playlist menu
// are connected in ConnectPlayerPanel and the scan commands in ConnectScanCommands, both of which
// the constructor calls once this has finished.
void TMainTunecrate::BuildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName("MainMenu1");

    QMenu* db = bar->addMenu("&Database");
    miOpen = AddItem(db, "&Open...");
    miSaveAs = AddItem(db, "Save &As...");
    miSave = AddItem(db, "&Save");
    db->addSeparator();
    miImport = AddItem(db, "&Import...", {}, "Adds artist/title information from a file to the midifiles in the database");
    miExport = AddItem(db, "&Export...", {}, "Exports (a part of) the database to a file ");
    miFindFromList = AddItem(db, "Find from &List...", {}, "Finds files from a listing");
    db->addSeparator();
    miScan = AddItem(db, "Scan &Directory...");
    miFindDuplicates = AddItem(db, "&Find Duplicates...");
    db->addSeparator();
    miQuitNoSave = AddItem(db, "Quit &w/o Saving");
    miExit = AddItem(db, "E&xit", QKeySequence(Qt::ALT | Qt::Key_F4));
    connect(miExit, &QAction::triggered, this, &TMainTunecrate::miExitClick);
    connect(miSaveAs, &QAction::triggered, this, &TMainTunecrate::miSaveAsClick);
    connect(miQuitNoSave, &QAction::triggered, this, &TMainTunecrate::QuitwoSaving1Click);

    QMenu* edit = bar->addMenu("&Edit");
    miSelectAll = AddItem(edit, "Select &All", QKeySequence(Qt::CTRL | Qt::Key_A),
                          "Selects all the midifiles visible in the FileList");
    miFind = AddItem(edit, "&Find...", QKeySequence(Qt::Key_F3), "Finds midifiles that match the text you enter");
    connect(miSelectAll, &QAction::triggered, this, &TMainTunecrate::miSelectAllClick);

    QMenu* opt = bar->addMenu("&Options");
    miGeneral = AddItem(opt, "&General...");
    opt->addSeparator();
    miMixer = AddItem(opt, "Mi&xer Window", {}, "Toggles the mixer-window");
    miKaraoke = AddItem(opt, "&Karaoke Window");
    miSaveLyrics = AddItem(opt, "&Save Lyrics...");
    // PlayComboChange enables this when the song it has loaded is a karaoke song and disables it
    // again for others.
    miSaveLyrics->setEnabled(false);
    opt->addSeparator();
    miTrkTitle = AddItem(opt, "&Attempt Title", {},
                         "When scanning, playing or retrieving properties, attempts to get songtitle from the midifile");
    miTrkTitle->setCheckable(true);
    miTrkTitle->setChecked(true);
    miLogOptions = AddItem(opt, "&Log Options...", {}, "Specify the way the copy/zip logfile is saved");
    opt->addSeparator();
    miViewList = AddItem(opt, "View &List", {}, "Divides the files in the FileList over multiple columns");
    miViewDetails = AddItem(opt, "View &Details", {}, "Displays detailed info of the midifiles in the FileList");
    // An action group is exclusive by default, so ticking one view item clears the other.
    auto* views = new QActionGroup(this);
    for (QAction* a : {miViewList, miViewDetails}) {
        a->setCheckable(true);
        views->addAction(a);
    }
    // Setting the tick from code does not emit triggered, so this changes no view; BuildBrowser
    // has already left the detailed list showing.
    miViewDetails->setChecked(true);
    connect(miViewList, &QAction::triggered, this, &TMainTunecrate::miViewListClick);
    connect(miViewDetails, &QAction::triggered, this, &TMainTunecrate::miViewDetailsClick);

    QMenu* midi = bar->addMenu("&Midi");
    miMidiSetup = AddItem(midi, "&Setup...", {}, "Displays the midi-options dialog");
    miResetSynth = AddItem(midi, "&Reset Synth", {}, "Resets the synth/soundcard");
    midi->addSeparator();
    miEnableInput = AddItem(midi, "Enable &Input", {}, "Enable/disable midi-input port");
    miEnableOutput = AddItem(midi, "Enable &Output", {}, "Enable/disable midi-output port");
    // A checkable action flips its tick before it emits triggered. The handlers in MainPlayer.cpp
    // rely on that: they read the new tick as the wanted state and take it back when the port does
    // not open.
    miEnableInput->setCheckable(true);
    miEnableOutput->setCheckable(true);

    QMenu* help = bar->addMenu("&Help");
    miContents = AddItem(help, "&Contents");
    miFAQ = AddItem(help, "&FAQ");
    help->addSeparator();
    miAbout = AddItem(help, "&About...");
    connect(miAbout, &QAction::triggered, this, &TMainTunecrate::miAboutClick);

    // The file list's pop-up menu; each item's tag (kept as its data) says
    // what it needs: 2 a selection, 1 exactly one file, 0 nothing.
    FilePopup = new QMenu(this);
    FilePopup->setObjectName("FilePopup");
    auto tagged = [](QAction* a, int tag) {
        a->setData(tag);
        return a;
    };
    miPlay = tagged(AddItem(FilePopup, "&Play", QKeySequence(Qt::Key_Return)), 2);
    miAddToList = tagged(AddItem(FilePopup, "&Add to Playlist", QKeySequence(Qt::SHIFT | Qt::Key_Return)), 2);
    FilePopup->addSeparator();
    tagged(AddItem(FilePopup, "&Delete Reference", QKeySequence(Qt::Key_Delete)), 2);
    miExploreFolder = tagged(AddItem(FilePopup, "&Explore Folder"), 1);
    miExtSeq = tagged(AddItem(FilePopup, "&Send To Sequencer"), 1);
    miRename = tagged(AddItem(FilePopup, "Rena&me", QKeySequence(Qt::Key_F2)), 1);
    FilePopup->addSeparator();
    // Makes a submenu with a browse item, a separator and five numbered items, "1." to "5.", at
    // positions 2 to 6 of its action list. The numbered ones stay hidden until there is something
    // to show in them. The tag goes on the submenu's own action, the entry that FilePopup
    // displays.
    auto history = [&](const char* title, const char* browse) {
        QMenu* m = FilePopup->addMenu(QString::fromLatin1(title));
        m->menuAction()->setData(2);
        AddItem(m, browse);
        m->addSeparator();
        for (int i = 1; i <= 5; ++i) {
            QAction* a = AddItem(m, QStringLiteral("%1.").arg(i).toLatin1().constData());
            a->setVisible(false);
        }
        return m;
    };
    miCopyTo = history("&Copy To", "&Browse...");
    miMoveTo = history("&Move To", "&Browse...");
    miAddToZip = history("Add To &Zip", "&Browse/Create");
    FilePopup->addSeparator();
    miDeleteFile = tagged(AddItem(FilePopup, "Delete &File"), 2);
    FilePopup->addSeparator();
    // No member keeps this action. ConnectScanCommands finds it by comparing its text with
    // "P&roperties", so changing the caption here without changing it there would leave the
    // command unconnected.
    tagged(AddItem(FilePopup, "P&roperties", QKeySequence(Qt::CTRL | Qt::Key_P)), 1);
    // The shortcuts work while the file list has the focus.
    for (QAction* a : FilePopup->actions()) {
        // The actions are added to pnlFile because a shortcut needs a widget that can have the
        // focus, and this context limits them to pnlFile and its children. Delete or Return typed
        // in the artist edit therefore stays with the edit.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        pnlFile->addAction(a);
    }
    ConnectFileCommands();

    CustomPopup = new QMenu(this);
    CustomPopup->setObjectName("CustomPopup");
    miCustomAdd = AddItem(CustomPopup, "&Add", QKeySequence(Qt::Key_Insert));
    miCustomRemove = AddItem(CustomPopup, "&Remove", QKeySequence(Qt::Key_Delete));
    miCustomScan = AddItem(CustomPopup, "&Scan");
    CustomPopup->setDefaultAction(miCustomScan);
    for (QAction* a : CustomPopup->actions()) {
        // The items start hidden, and a hidden action's shortcut does not fire either.
        a->setVisible(false);
        // Delete is also a shortcut of the file list's menu. Limiting this one to SelList itself
        // keeps the two apart, as the focus can be in one of the lists at a time.
        a->setShortcutContext(Qt::WidgetShortcut);
        SelList->addAction(a);
    }

    PlayPopup = new QMenu(this);
    PlayPopup->setObjectName("PlayPopup");
    miClear = AddItem(PlayPopup, "&Clear");
    PlayPopup->setDefaultAction(miClear);
    miShowInFilelist = AddItem(PlayPopup, "&Show in Filelist");
    PlayPopup->addSeparator();
    miOpenPL = AddItem(PlayPopup, "&Open...");
    miSavePL = AddItem(PlayPopup, "Save &As...");
    PlayCombo->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(PlayCombo, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PlayPopup->popup(PlayCombo->mapToGlobal(p)); });

    MutePopup = new QMenu(this);
    MutePopup->setObjectName("MutePopup");
    miMuteMelody = AddItem(MutePopup, "Mute &Melody");
    miMuteDrums = AddItem(MutePopup, "Mute &Drums");
    miUnmuteAll = AddItem(MutePopup, "Unmute &All");

    ConnectEditCommands();
    ConnectExportCommands();
}

// Turns the central widget and the menu bar off or on, while the window itself stays enabled;
// closeEvent checks formEnabled_ for that reason. Repeated calls with the same value are harmless:
// the focus is remembered only on the change to off and restored only on the change to on.
void TMainTunecrate::SetFormEnabled(bool enabled)
{
    // Turning the controls off takes the keyboard focus from the one that
    // had it; it comes back there, else the window would give it to the
    // first control in the tab order (the artist edit).
    if (!enabled && formEnabled_)
        focusBeforeOff_ = focusWidget();
    // Taken before the flag is overwritten, to tell a real change from a repeated call.
    const bool wasEnabled = formEnabled_;
    formEnabled_ = enabled;
    centralWidget()->setEnabled(enabled);
    menuBar()->setEnabled(enabled);
    if (enabled && !wasEnabled) {
        QWidget* back = focusBeforeOff_;
        focusBeforeOff_ = nullptr;
        // The old focus returns only if that control can still take it and nothing else in the
        // window has been given the focus meanwhile.
        if (back && back->isEnabled() && back->isVisible() && !focusWidget())
            back->setFocus(Qt::OtherFocusReason);
    }
}

// Runs on each resize of the bar. With a width of 635 the title label starts at 635 / 3 = 211 and
// the comment label at 422, while the artist label starts at 6. In a 28-pixel bar an edit 22
// pixels high sits at y = 2 + (28 - 2 - 22) / 2 = 4.
void TMainTunecrate::LayoutInfoPanel()
{
    // The three edits share the bar in thirds, each label in front of its edit.
    const int w = PnlInfo->width();
    const int h = PnlInfo->height();
    Bevel1->setGeometry(0, 0, w, 2);
    // Below the line, centred in the rest of the bar.
    const int eh = EArtist->sizeHint().height();
    const int ey = 2 + (h - 2 - eh) / 2;
    // Puts a label at the given left edge, centred below the line, and returns where its edit
    // begins: 8 pixels past the label's fitted width.
    auto place = [&](QLabel* label, int left) {
        label->adjustSize();
        label->move(left, 2 + (h - 2 - label->height()) / 2);
        return left + label->width() + 8;
    };
    const int artistLeft = place(Label1, 6);
    const int titleLabel = w / 3;
    const int commentLabel = (w / 3) * 2;
    // The edit ends 12 pixels before the next label. In a narrow window the difference can go
    // below zero, so the width never falls under 20.
    EArtist->setGeometry(artistLeft, ey, std::max(20, titleLabel - artistLeft - 12), eh);
    const int titleLeft = place(labTitle, titleLabel);
    ETitle->setGeometry(titleLeft, ey, std::max(20, commentLabel - titleLeft - 12), eh);
    const int commentLeft = place(labComment, commentLabel);
    EComment->setGeometry(commentLeft, ey, std::max(20, w - commentLeft - 4), eh);
}

// Returns the splash window itself as long as splash_ is set, so that a second about window isn't
// made beside it; otherwise the box comes from Windows, like the other dialogs.
TAboutDlg& TMainTunecrate::AboutDlg()
{
    if (splash_)
        return *splash_;
    return Windows.Get<TAboutDlg>([this] {
        TAboutHost host;
        host.EnableMainWindow = [this](bool on) { SetFormEnabled(on); };
        host.BuildDate = ProgramFileDate();
        return std::make_unique<TAboutDlg>(std::move(host));
    });
}

void TMainTunecrate::miAboutClick()
{
    // The about box disables this window until it is closed.
    TAboutDlg& about = AboutDlg();
    // AboutDlg may have returned the window that served as the splash, so the mode is set on every
    // call.
    about.SetSplashMode(false);
    about.show();
    about.raise();
}

// Receives the events of all widgets that installed this window as their filter. Returning true
// swallows the event, which happens when the knob drag, the media drop or the selector's drag
// handler has dealt with it. The resize and mouse press cases do their work and let the event go
// on to its widget.
bool TMainTunecrate::eventFilter(QObject* o, QEvent* e)
{
    if (o == PnlInfo && e->type() == QEvent::Resize)
        LayoutInfoPanel();
    // The filter is installed on PnlInfo before the media panel is built, so an event can arrive
    // while there is no panel yet.
    if (PnlMedia && o == PnlMedia->Knob() && MediaKnobDrag(e))
        return true;
    if (o && (o == PnlMedia || o == PlayCombo) && MediaDrop(e))
        return true;
    if (o && o == pnlMarker && e->type() == QEvent::Resize)
        pnlMarkerResize();
    if (e->type() == QEvent::MouseButtonPress && o && (o == labTime || o == labKey || o == labBars)) {
        // A press on the time chooses the locator's time mode; the key and the bar number both
        // lead to bar mode.
        if (o == labTime)
            labTimeClick();
        else
            labBarsClick();
    }
    // Runs ahead of the view's own handling of the press, so the selection is still the one from
    // before this click. FileListDblClick makes the same call for the second press, which Qt
    // delivers as a double click.
    if (e->type() == QEvent::MouseButtonPress &&
        (o == FileList->viewport() || o == FileListIcons->viewport()))
        FileListMouseDown();
    // The number of columns depends on the viewport's size, so it is worked out again on a resize,
    // but not while the list view is hidden.
    if (e->type() == QEvent::Resize && o == FileListIcons->viewport() && FileListIcons->isVisible())
        FileModel->SetListColumns(FileListIcons);
    if (SelList && o == SelList->viewport() && SelListDragEvent(e))
        return true;
    return QMainWindow::eventFilter(o, e);
}

// A window 635 pixels wide allows the pane 317. The floor of 4 equals the pane's minimum size, so
// the maximum can't drop below the minimum.
void TMainTunecrate::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    // The selector pane can take at most half of the window.
    PnlSelect->SetMaxSize(std::max(4, width() / 2));
}

// FormShow runs on the first show and not when the window is shown again later. The flag is set
// before the call, so a show event caused by FormShow itself doesn't start it a second time.
void TMainTunecrate::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

// FormClose decides whether the window may close; a false result or an exception leaves done false
// and the window open.
void TMainTunecrate::closeEvent(QCloseEvent* e)
{
    // A spontaneous close comes from the window system, such as the title bar's button. A close()
    // called by the program is not spontaneous and goes through even while the form is disabled.
    if (!formEnabled_ && e->spontaneous()) {
        e->ignore(); // a disabled window takes no input
        return;
    }
    bool done = false;
    try {
        done = FormClose();
    } catch (const std::exception& ex) {
        // A failed database or settings write keeps the window open.
        ShowException(ex, this);
    }
    if (done) {
        e->accept();
        // Queued, so that this event is finished before the event loop is told to end. The
        // explicit quit also ends the program when tool windows are still open.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    } else {
        e->ignore();
    }
}

void TMainTunecrate::UpdateCaption()
{
    const std::string name = ExtractFileName(DatabaseName);
    // The version is joined to the text by the preprocessor, so TCR95_VERSION has to be a string
    // literal.
    setWindowTitle(FromPath(name) + QStringLiteral(" - Tunecrate95 V" TCR95_VERSION));
}

// Shows a hint and restarts the count that takes it away again. An empty hint, which Qt sends when
// the pointer leaves a widget or menu item, brings the selection text back at once.
void TMainTunecrate::ApplicationHint(const QString& hint)
{
    if (!hint.isEmpty()) {
        HintTicks = 0;
        pnlHint->setText(hint);
    } else {
        pnlHint->setText(FromAnsi(StatusText));
    }
}

void TMainTunecrate::TimerTimer()
{
    // Four seconds after the last hint the selection text comes back.
    if (++HintTicks == 20)
        pnlHint->setText(FromAnsi(StatusText));
}

} // namespace tcr
