/*
 * Two progress windows that do not block the program, one for copying and moving and one for
 * zipping. They do none of the work: the caller fills in the texts and moves the bar. In the copy
 * window the button, Escape and a close during a run all end in a click on Button1, which sets
 * Cancelled and calls OnCancel. The zip window cannot be cancelled, and it gives the main window
 * back when it hides.
 */
#include "dialogs/copymove.h"

#include "controls/AniSymbl.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tcr {

namespace {
constexpr Qt::WindowFlags ProgressFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint;
}

TCopyMoveDlg::TCopyMoveDlg(QWidget* parent) : QDialog(parent, ProgressFlags)
{
    setObjectName("CopyMoveDlg");
    setWindowTitle("CopyMoveDlg");
    setModal(false);

    Anim = new TAnimatedSymbol(this);
    Anim->setObjectName("Anim");
    Anim->setFixedSize(272, 60); // the copy and move clips are 60 high
    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Label2 = new QLabel(this);
    Label2->setObjectName("Label2");
    // The window takes its size from its contents, so without a fixed width a long path would
    // widen it. Plain text keeps a file name from being read as markup.
    for (QLabel* l : {Label1, Label2}) {
        l->setFixedWidth(272);
        l->setTextFormat(Qt::PlainText);
    }
    Progress = new QProgressBar(this);
    Progress->setObjectName("Progress");
    Progress->setRange(0, 100);
    Progress->setTextVisible(false);
    Button1 = new QPushButton("Cancel", this);
    Button1->setObjectName("Button1");
    connect(Button1, &QPushButton::clicked, this, [this] {
        // The flag is set before the call, so that OnCancel already finds it true.
        Cancelled = true;
        if (OnCancel)
            OnCancel();
    });

    auto* all = new QVBoxLayout(this);
    all->addWidget(Anim, 0, Qt::AlignHCenter);
    all->addWidget(Label1);
    all->addWidget(Label2);
    all->addWidget(Progress);
    all->addWidget(Button1, 0, Qt::AlignHCenter);
    all->setSizeConstraint(QLayout::SetFixedSize);
}

void TCopyMoveDlg::showEvent(QShowEvent* e)
{
    // A cancel left from an earlier run would otherwise stop the next one at once.
    Cancelled = false;
    QDialog::showEvent(e);
}

void TCopyMoveDlg::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        Button1->click();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TCopyMoveDlg::closeEvent(QCloseEvent* e)
{
    if (!OnCancel) {
        QDialog::closeEvent(e);
        return;
    }
    // A run is going on: it ends when it has seen the cancel.
    e->ignore();
    Button1->click();
}

TZipDlg::TZipDlg(QWidget* parent) : QDialog(parent, ProgressFlags)
{
    setObjectName("ZipDlg");
    setWindowTitle("Zip progress...");
    setModal(false);

    Anim = new TAnimatedSymbol(this);
    Anim->setObjectName("Anim");
    Anim->setFixedSize(41, 41);
    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Label1->setWordWrap(true);
    Label1->setTextFormat(Qt::PlainText);
    // Room for two lines is kept from the start, so the window does not jump when a longer name
    // wraps.
    Label1->setFixedSize(240, 2 * Label1->fontMetrics().lineSpacing());
    Progress = new QProgressBar(this);
    Progress->setObjectName("Progress");
    Progress->setRange(0, 100);
    Progress->setTextVisible(false);

    auto* top = new QHBoxLayout;
    top->addWidget(Anim);
    top->addWidget(Label1, 1);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(Progress);
    all->setSizeConstraint(QLayout::SetFixedSize);
}

void TZipDlg::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // hideEvent takes the clip away, so each showing names it and starts it again.
    Anim->SetAVIName("AVI_ZIP");
    Anim->SetState(TAnimatedState::acmPlaying);
}

void TZipDlg::keyPressEvent(QKeyEvent* e)
{
    // The base class would answer Escape with reject(), which hides the window without asking
    // closeEvent, and so past the test of Running.
    if (e->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(e);
}

void TZipDlg::closeEvent(QCloseEvent* e)
{
    if (Running)
        e->ignore();
    else
        QDialog::closeEvent(e);
}

void TZipDlg::hideEvent(QHideEvent* e)
{
    Anim->SetAVIName(QString());
    // Done on hiding and not on closing, so the main window also comes back when the command
    // merely hides this one.
    if (EnableMainWindow)
        EnableMainWindow(true);
    QDialog::hideEvent(e);
}

} // namespace tcr
