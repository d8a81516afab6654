/*
 * Builds a fixed-size window that serves both as the about box and as a start-up splash. The
 * constructor lays out the logo, title, terms and a bottom row holding a progress bar and a
 * button, of which SetSplashMode shows one at a time. The progress bar's hidden state is the only
 * record of the mode, and the key handling reads it from there. Showing the window disables the
 * main window through the host's callback, and hiding it enables that again.
 */
#include "dialogs/about.h"

#include "Version.h"

#include <QApplication>
#include <QHideEvent>
#include <QKeyEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

// Stands outside the namespace because Q_INIT_RESOURCE declares a function that has to be global.
// It must run before the first ":/dialogs" path is opened.
static void InitDialogResources()
{
    Q_INIT_RESOURCE(dialogs);
}

namespace tcr {

namespace {
const char* const kTerms =
    "Tunecrate95 is free software for cataloguing, managing and playing your "
    "Standard MIDI Files and karaoke songs.\n\n"
    "You may use it, copy it and give it away, as long as it stays whole and "
    "unchanged and nobody is charged for it. It comes without any warranty: "
    "keep copies of your songs and of your database.\n\n"
    "Questions, ideas and bug reports are welcome through the project's "
    "issue tracker.";

// The logo area on the left: the pixmap with its background colour keyed out.
class LogoFrame : public QFrame {
public:
    // Keeps only a pointer, so the pixmap must be loaded before this call, which reads its width,
    // and must outlive the frame. A logo 100 pixels wide gives a frame of 108, with 4 on either
    // side.
    explicit LogoFrame(const QPixmap* logo, QWidget* parent) : QFrame(parent), logo_(logo)
    {
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setFixedWidth(logo->isNull() ? 104 : logo->width() + 8);
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QFrame::paintEvent(e);
        if (logo_->isNull())
            return;
        QPainter p(this);
        p.drawPixmap(4, 4, *logo_);
    }

private:
    const QPixmap* logo_;
};

// Replaces the colour of the picture's top-left pixel by transparency.
QPixmap KeyedOut(const QPixmap& src)
{
    if (src.isNull())
        return src;
    // Gives every pixel 32 bits with alpha, which both the cast of the scan line to QRgb and the
    // transparent result depend on.
    QImage img = src.toImage().convertToFormat(QImage::Format_ARGB32);
    // Read before the loop, as the top-left pixel is itself the first to be cleared. The match is
    // exact, so slightly different shades of the background stay.
    const QRgb key = img.pixel(0, 0);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (line[x] == key)
                line[x] = qRgba(0, 0, 0, 0);
    }
    return QPixmap::fromImage(img);
}
} // namespace

TAboutDlg::TAboutDlg(TAboutHost host, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      Host(std::move(host))
{
    InitDialogResources();
    setObjectName("AboutDlg");
    setWindowTitle("About...");
    setModal(false);

    // FormCreate
    const QString name = QStringLiteral("Tunecrate95 V" TCR95_VERSION);
    // A member, not a local, because LogoFrame paints from its address for as long as the dialog
    // lives.
    Logo = KeyedOut(QPixmap(":/dialogs/logo.png"));

    auto* logo = new LogoFrame(&Logo, this);

    auto* panel = new QFrame(this);
    panel->setObjectName("AboutPanel");
    panel->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    // Without this the panel would not paint its own Window brush, and the gradient would not
    // show.
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    QLinearGradient grad(0, 0, 0, 90);
    grad.setColorAt(0, QColor(0x2d, 0x3a, 0x4f));
    grad.setColorAt(1, QColor(0x14, 0x1b, 0x27));
    pal.setBrush(QPalette::Window, grad);
    panel->setPalette(pal);

    QFont titleFont("serif");
    titleFont.setStyleHint(QFont::Serif);
    titleFont.setPixelSize(16);
    titleFont.setBold(true);
    titleFont.setItalic(true);

    // Label2 in red over its black shadow Label3, one pixel lower and right.
    auto* titleBox = new QWidget(panel);
    titleBox->setFixedHeight(26);
    // The shadow is created first, since later siblings are stacked on top.
    Label3 = new QLabel(name, titleBox);
    Label3->setFont(titleFont);
    Label3->setStyleSheet("color: black; background: transparent;");
    Label3->move(9, 5);
    Label2 = new QLabel(name, titleBox);
    Label2->setFont(titleFont);
    Label2->setStyleSheet("color: #e0393e; background: transparent;");
    Label2->move(8, 4);
    // titleBox has no layout, so the labels must be moved and sized by hand.
    Label2->adjustSize();
    Label3->adjustSize();

    Label1 = new QLabel("\u00A9 The Tunecrate95 authors. All rights reserved.", panel);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setStyleSheet("color: #d8dee9; background: transparent;");

    labFileDate = new QLabel(panel);
    labFileDate->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    QFont small = labFileDate->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    labFileDate->setFont(small);
    labFileDate->setStyleSheet("color: white; background: transparent;");

    auto* pl = new QVBoxLayout(panel);
    pl->setContentsMargins(6, 4, 6, 4);
    pl->addWidget(titleBox);
    pl->addWidget(Label1);
    pl->addWidget(labFileDate);

    Memo1 = new QPlainTextEdit(kTerms, this);
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont italic = Memo1->font();
    italic.setItalic(true);
    Memo1->setFont(italic);
    QPalette mp = Memo1->palette();
    mp.setColor(QPalette::Base, QColor(0xc0, 0xc0, 0xc0));
    mp.setColor(QPalette::Text, Qt::black);
    Memo1->setPalette(mp);
    Memo1->setFixedHeight(96);

    Button1 = new QPushButton("Continue", this);
    // The button never takes the focus, but as the default button it still answers Enter.
    Button1->setFocusPolicy(Qt::NoFocus);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::close);
    Progress = new QProgressBar(this);
    Progress->setRange(0, 100);
    Progress->setTextVisible(false);
    // Starts the dialog as the about box, since SplashMode goes by this.
    Progress->setVisible(false);

    auto* bottom = new QWidget(this);
    auto* stack = new QHBoxLayout(bottom);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(Progress, 1);
    stack->addWidget(Button1, 0, Qt::AlignRight);

    auto* right = new QVBoxLayout;
    right->addWidget(panel);
    right->addWidget(Memo1);
    right->addWidget(bottom);

    auto* top = new QHBoxLayout(this);
    top->setContentsMargins(8, 8, 8, 8);
    top->setSpacing(8);
    top->addWidget(logo);
    top->addLayout(right, 1);
    setFixedSize(440, 236);
}

// Two digits per field without separators: 14:07:09 becomes "140709". An invalid date formats as
// an empty string, leaving the label alone.
QString TAboutDlg::BuildLine(const QDateTime& date)
{
    return QStringLiteral("Build: ") + date.toString(QStringLiteral("ddMMyy HHmmss")) + QStringLiteral(" ");
}

void TAboutDlg::SetSplashMode(bool splash)
{
    Progress->setVisible(splash);
    Button1->setVisible(!splash);
}

bool TAboutDlg::SplashMode() const
{
    // isHidden() reports the explicit setting even before the dialog is shown, when isVisible()
    // would be false in both modes.
    return !Progress->isHidden();
}

void TAboutDlg::keyPressEvent(QKeyEvent* e)
{
    // QDialog would close on Escape; in splash mode the key is swallowed instead.
    if (SplashMode() && e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TAboutDlg::showEvent(QShowEvent* e)
{
    // FormShow: the main window stays disabled while the box is up.
    if (Host.EnableMainWindow)
        Host.EnableMainWindow(false);
    // Filled in at each show, so a BuildDate set in Host after construction still counts.
    labFileDate->setText(BuildLine(Host.BuildDate));
    QDialog::showEvent(e);
}

void TAboutDlg::hideEvent(QHideEvent* e)
{
    QDialog::hideEvent(e);
    // A spontaneous hide comes from the window system, such as minimising; the box is not closed
    // then, so the main window stays disabled.
    if (Host.EnableMainWindow && !e->spontaneous())
        Host.EnableMainWindow(true);
}

} // namespace tcr
