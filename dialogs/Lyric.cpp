/*
 * Shows the current and the next lyric line in a small window whose look the user can change from
 * its menus. The constructor builds the widgets, loads the look from the settings file and applies
 * it; from then on the widgets and the two colour members hold the live state, and Look() gathers
 * it again for the destructor to save. Syllables go through ShowLyric to the line tracker, which
 * decides both captions and the highlight. The host shares state through pointers in Host, which
 * are tested for null before use and must stay valid until the window is destroyed.
 */
#include "dialogs/Lyric.h"

#include "controls/clrlabel.h"
#include "dialogs/Help.h"
#include "platform/core/IniFile.h"
#include "platform/qt/QtText.h"

#include "Version.h"

#include <QCloseEvent>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace tcr {

namespace {


TPlace PlaceOf(const QRect& r)
{
    return {r.left(), r.top(), r.width(), r.height()};
}

// Takes the screen the window is on, then the primary one, and with no screen at all an 800 by 600
// area, so callers get a usable size in each case.
TPlace WorkArea(const QWidget* w)
{
    const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return screen ? PlaceOf(screen->availableGeometry()) : TPlace{0, 0, 800, 600};
}

// Places a window by its outer frame, as far as the frame is known yet.
void SetFramePlace(QWidget* w, const TPlace& p)
{
    // The four margins are what the frame adds on each side. Qt reports both rectangles as equal
    // until the window has been given a frame, and the margins are then 0.
    const QRect frame = w->frameGeometry(), inner = w->geometry();
    const int l = inner.left() - frame.left(), t = inner.top() - frame.top();
    const int r = frame.right() - inner.right(), b = frame.bottom() - inner.bottom();
    // setGeometry takes the inner rectangle, so the margins come off the wanted outer place. With
    // margins of 8 left, right and below and 31 above, a place of 800 by 300 at 0, 0 gives an
    // inside of 784 by 261 at 8, 31. The lower bound of 1 keeps a tiny place from giving a zero or
    // negative size.
    w->setGeometry(p.Left + l, p.Top + t, std::max(1, p.Width - l - r), std::max(1, p.Height - t - b));
}

// The system's font dialog with a button for the text colour beside it
// (the font dialog itself chooses no colour).
std::optional<TFontFace> RunFaceDialog(const TFontFace& initial, QWidget* owner)
{
    QDialog dlg(owner);
    dlg.setWindowTitle("Font");
    auto* fonts = new QFontDialog(initial.Font, &dlg);
    // A QFontDialog is a window of its own by default; the plain widget flag lets it sit in this
    // dialog's layout.
    fonts->setWindowFlags(Qt::Widget);
    // The button box below answers for both parts, so the font part shows no buttons. A native
    // dialog could not be embedded, hence Qt's own.
    fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    // Enter and Escape inside the font part answer for the whole dialog.
    QObject::connect(fonts, &QDialog::accepted, &dlg, &QDialog::accept);
    QObject::connect(fonts, &QDialog::rejected, &dlg, &QDialog::reject);
    QColor colour = initial.Color;
    auto* pick = new QPushButton("&Color...", &dlg);
    auto showColour = [&] {
        QPixmap swatch(16, 16);
        swatch.fill(colour);
        pick->setIcon(swatch);
    };
    showColour();
    QObject::connect(pick, &QPushButton::clicked, &dlg, [&] {
        const QColor c = QColorDialog::getColor(colour, &dlg);
        // A cancelled colour dialog returns an invalid colour, and the earlier choice then stands.
        if (c.isValid()) {
            colour = c;
            showColour();
        }
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    buttons->addButton(pick, QDialogButtonBox::ActionRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    auto* box = new QVBoxLayout(&dlg);
    box->addWidget(fonts);
    box->addWidget(buttons);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    // The font is read while dlg still exists, since dlg owns the font part and destroys it on
    // return.
    return TFontFace{fonts->currentFont(), colour};
}

} // namespace

// The lowest byte is red: 255 gives pure red and 0xFF0000 pure blue. The top byte is ignored and
// the colour is opaque.
QColor TLyricDlg::FromBgr(std::uint32_t bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// The inverse of FromBgr for opaque colours; alpha is dropped, so the top byte is always 0.
std::uint32_t TLyricDlg::ToBgr(const QColor& c)
{
    return std::uint32_t(c.red()) | (std::uint32_t(c.green()) << 8) | (std::uint32_t(c.blue()) << 16);
}

// The order matters: BuildForm creates the actions and labels that ApplyLook writes to, and look_
// must be loaded before it is applied. The defaults come from the full screen size, while
// ApplyLook later clamps the place to the work area.
TLyricDlg::TLyricDlg(TLyricHost host, QWidget* parent) : QMainWindow(parent), Host(std::move(host))
{
    setObjectName("LyricDlg");
    resize(435, 300);
    BuildForm();

    const TPlace screen = QGuiApplication::primaryScreen()
                              ? PlaceOf(QGuiApplication::primaryScreen()->geometry())
                              : TPlace{0, 0, 800, 600};
    look_ = TKaraokeLook::Defaults(screen.Width, screen.Height);
    {
        const TIniFile ini(Host.IniFileName);
        look_.Load(ini, screen.Width, screen.Height);
    }
    ApplyLook(look_);
    ClearLyrics();
}

// Look() reads the actions and the frame, which still exist here because Qt deletes child widgets
// only in the base class destructor. An empty file name means nothing is saved, but the popup
// setting is still handed back.
TLyricDlg::~TLyricDlg()
{
    if (Host.AutoPopup)
        *Host.AutoPopup = AutoPopup1->isChecked();
    if (Host.IniFileName.empty())
        return;
    TIniFile ini(Host.IniFileName);
    TKaraokeLook look = Look();
    look.Save(ini);
    ini.UpdateFile();
}

void TLyricDlg::BuildForm()
{
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName("Bevel1");
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    // Without this the frame would not paint its palette's Window colour, which is where
    // SetBackColor puts the background.
    Bevel1->setAutoFillBackground(true);
    setCentralWidget(Bevel1);
    QFont f("Arial");
    f.setPixelSize(16);
    f.setBold(true);
    Bevel1->setFont(f);
    Label1 = new TColorLabel(Bevel1);
    Label1->setObjectName("Label1");
    Label2 = new TColorLabel(Bevel1);
    Label2->setObjectName("Label2");

    QMenuBar* bar = menuBar();
    bar->setObjectName("MainMenu1");
    QMenu* options = bar->addMenu("&Options");
    BackColor1 = options->addAction("&Back Color...");
    AutoPopup1 = options->addAction("&Auto Popup");
    AutoPopup1->setCheckable(true);
    AutoPopup1->setChecked(true);
    miOnTop = options->addAction("&Stay On Top");
    miOnTop->setCheckable(true);
    miOnTop->setChecked(true);
    TileWindows1 = options->addAction("&Tile Windows");
    options->addSeparator();
    Exit1 = options->addAction("E&xit");
    Exit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
    QMenu* font = bar->addMenu("&Font");
    Fontsize21 = font->addAction("Increase Size");
    Fontsize22 = font->addAction("Decrease Size");
    HighlightColor1 = font->addAction("Highlight Color...");
    FontFace1 = font->addAction("Face...");

    SetHelpContext(this, hcKaraoke);
    SetHelpContext(options, hcKaraoke);
    SetHelpContext(font, hcKaraoke);

    // The handlers hang on triggered, which setChecked does not emit, so ApplyLook can set the
    // ticks without running the commands.
    connect(BackColor1, &QAction::triggered, this, &TLyricDlg::BackColor1Click);
    connect(AutoPopup1, &QAction::triggered, this, &TLyricDlg::AutoPopup1Click);
    connect(miOnTop, &QAction::triggered, this, &TLyricDlg::miOnTopClick);
    connect(TileWindows1, &QAction::triggered, this, &TLyricDlg::TileWindows1Click);
    connect(Exit1, &QAction::triggered, this, &QWidget::close);
    connect(Fontsize21, &QAction::triggered, this, &TLyricDlg::Fontsize21Click);
    connect(Fontsize22, &QAction::triggered, this, &TLyricDlg::Fontsize22Click);
    connect(HighlightColor1, &QAction::triggered, this, &TLyricDlg::HighlightColor1Click);
    connect(FontFace1, &QAction::triggered, this, &TLyricDlg::FontFace1Click);
}

void TLyricDlg::ApplyLook(const TKaraokeLook& look)
{
    miOnTop->setChecked(look.StayOnTop);
    // Sets the flag directly rather than through SetStayOnTop, since the window is not yet shown
    // while the constructor runs and needs no showing again.
    setWindowFlag(Qt::WindowStaysOnTopHint, look.StayOnTop);
    setWindowTitle(QStringLiteral("Tunecrate V" TCR95_VERSION " - Karaoke Window"));
    AutoPopup1->setChecked(Host.AutoPopup ? *Host.AutoPopup : true);
    // Left and Top place the window's frame, Width and Height its inside.
    const TPlace place = ClampToArea({look.Left, look.Top, look.Width, look.Height}, WorkArea(this));
    resize(place.Width, place.Height);
    move(place.Left, place.Top);
    // The normal size and position are set first, so a maximised window still has a place to be
    // restored to.
    if (look.Maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    SetBackColor(FromBgr(look.BackColor));
    QFont f(FromAnsi(look.FontName));
    f.setPointSize(look.FontSize);
    f.setBold(look.Bold());
    f.setItalic(look.Italic());
    FontColor = FromBgr(look.FontColor);
    QPalette pal = Bevel1->palette();
    pal.setColor(QPalette::WindowText, FontColor);
    Bevel1->setPalette(pal);
    HighColor = FromBgr(look.FontHighColor);
    Label1->SetHighColor(HighColor);
    // Comes last because it installs the font on the frame and then lays out both labels by that
    // font's height.
    SetTextFont(f);
}

// Starts from the look as read, so whatever the window cannot tell now keeps its loaded value. A
// maximised or minimised window has no normal place of its own to report, and the place in look_
// then stands.
TKaraokeLook TLyricDlg::Look() const
{
    TKaraokeLook look = look_;
    look.StayOnTop = miOnTop->isChecked();
    look.Maximized = isMaximized();
    if (!isMaximized() && !isMinimized()) {
        look.Left = pos().x();
        look.Top = pos().y();
        look.Width = width();
        look.Height = height();
    }
    look.BackColor = ToBgr(BackColor());
    const QFont f = Bevel1->font();
    look.FontName = ToAnsi(f.family());
    // Qt gives a point size of -1 for a font set in pixels; the loaded size is used then.
    look.FontSize = f.pointSize() > 0 ? f.pointSize() : look_.FontSize;
    look.FontColor = ToBgr(FontColor);
    look.FontHighColor = ToBgr(HighColor);
    look.FontStyle = TKaraokeLook::StyleText(f.bold(), f.italic());
    return look;
}

QColor TLyricDlg::BackColor() const
{
    return Bevel1->palette().color(QPalette::Window);
}

// The colour lives in the frame's palette, where BackColor() reads it back, and is copied to both
// labels, which are given their background separately.
void TLyricDlg::SetBackColor(const QColor& c)
{
    QPalette pal = Bevel1->palette();
    pal.setColor(QPalette::Window, c);
    Bevel1->setPalette(pal);
    Label1->SetColor(c);
    Label2->SetColor(c);
}

// The label positions depend on the font height, so each font change must lay them out again.
void TLyricDlg::SetTextFont(const QFont& f)
{
    Bevel1->setFont(f);
    FormResize();
}

void TLyricDlg::SetStayOnTop(bool on)
{
    // Must be read before the flag changes, because setWindowFlag hides the window and isVisible()
    // would then be false.
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    // Changing the flags hides the window; it comes back with the new flag.
    if (shown)
        show();
}

// Puts the next line's top at half the height and the current line above it with a gap of 5
// pixels. With a frame 300 high and a font 20 high, Label1 spans 125 to 145 and Label2 starts at
// 150.
void TLyricDlg::FormResize()
{
    const QFontMetrics fm(Bevel1->font());
    const int h = fm.height();
    const int w = Bevel1->width();
    const int half = Bevel1->height() / 2;
    Label1->setGeometry(0, half - h - 5, w, h);
    Label2->setGeometry(0, half, w, h);
}

void TLyricDlg::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    FormResize();
}

// Only swaps the buffer. The tracked lines and captions remain until ClearLyrics, and without that
// call the next syllable would be placed against the previous song's lines.
void TLyricDlg::SetLyrics(TLyricTextPtr lyrics)
{
    lyrics_ = std::move(lyrics);
}

void TLyricDlg::ShowLyric(int pos, int len)
{
    const std::uint8_t* bytes = lyrics_ ? lyrics_->data() : nullptr;
    const int length = lyrics_ ? int(lyrics_->size()) : 0;
    const TLyricShown shown = lines_.Show(bytes, length, pos, len);
    // One byte is one character, so the highlight falls on the syllable.
    Label1->SetCaption(FromAnsi(shown.Current));
    // When HighSet is false the range is left alone here, as for a syllable of nothing but control
    // bytes that stays on the same line.
    if (shown.HighSet)
        Label1->SetRange(shown.HighStart, shown.HighSize);
    Label2->SetCaption(FromAnsi(shown.Next));
}

void TLyricDlg::ClearLyrics()
{
    lines_.Clear();
    Label1->SetCaption({});
    Label2->SetCaption({});
}

// Gives no value when the user cancels, so callers change nothing. A chooser supplied by the host
// takes the place of the system dialog entirely.
std::optional<QColor> TLyricDlg::ChooseColor(const QColor& initial)
{
    if (Host.ChooseColor)
        return Host.ChooseColor(initial, this);
    const QColor c = QColorDialog::getColor(initial, this);
    return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
}

void TLyricDlg::BackColor1Click()
{
    if (const auto c = ChooseColor(BackColor()))
        SetBackColor(*c);
}

void TLyricDlg::AutoPopup1Click()
{
    // The tick reaches the main window's setting at once, so the settings
    // written when the main window closes carry it.
    if (Host.AutoPopup)
        *Host.AutoPopup = AutoPopup1->isChecked();
}

void TLyricDlg::miOnTopClick()
{
    // Qt toggles a checkable action before it emits triggered, so isChecked() is already the new
    // state.
    SetStayOnTop(miOnTop->isChecked());
}

// Both windows are tiled on the work area of the screen holding the karaoke window, even if the
// main window is on another. Each is returned to its normal state before it is placed, since a
// maximised or full-screen window would not keep the new geometry.
void TLyricDlg::TileWindows1Click()
{
    const TTiledPlaces places = TilePlaces(WorkArea(this));
    setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    SetFramePlace(this, places.Karaoke);
    if (QWidget* main = Host.MainWindow) {
        main->setWindowState(main->windowState() &
                             ~(Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
        SetFramePlace(main, places.Main);
    }
}

void TLyricDlg::Fontsize21Click()
{
    // Works on a copy, so family, bold and italic carry over and only the size changes.
    QFont f = Bevel1->font();
    f.setPointSize(IncreasedFontSize(f.pointSize()));
    SetTextFont(f);
}

void TLyricDlg::Fontsize22Click()
{
    QFont f = Bevel1->font();
    f.setPointSize(DecreasedFontSize(f.pointSize()));
    SetTextFont(f);
}

void TLyricDlg::HighlightColor1Click()
{
    if (const auto c = ChooseColor(HighColor)) {
        HighColor = *c;
        Label1->SetHighColor(HighColor);
    }
}

void TLyricDlg::FontFace1Click()
{
    const TFontFace initial{Bevel1->font(), FontColor};
    const std::optional<TFontFace> face =
        Host.ChooseFace ? Host.ChooseFace(initial, this) : RunFaceDialog(initial, this);
    if (!face)
        return;
    // The colour is kept in the member for Look() and put in the palette for the frame; the font
    // goes through SetTextFont so that the labels are laid out again.
    FontColor = face->Color;
    QPalette pal = Bevel1->palette();
    pal.setColor(QPalette::WindowText, FontColor);
    Bevel1->setPalette(pal);
    SetTextFont(face->Font);
}

// Closing records the popup setting and tells the host that the window was closed. The settings
// file is not written here but in the destructor.
void TLyricDlg::closeEvent(QCloseEvent* e)
{
    QMainWindow::closeEvent(e);
    if (Host.AutoPopup)
        *Host.AutoPopup = AutoPopup1->isChecked();
    if (Host.Closed)
        *Host.Closed = true;
}

} // namespace tcr
