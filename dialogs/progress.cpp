#include "dialogs/progress.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tcr {

TProgressDlg::TProgressDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName("ProgressDlg");
    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Label1 = new QLabel(panel);
    Label1->setObjectName("Label1");
    Progress = new QProgressBar(panel);
    Progress->setObjectName("Progress");
    Progress->setMinimum(0);
    Progress->setTextVisible(false);
    auto* pv = new QVBoxLayout(panel);
    pv->addWidget(Label1);
    pv->addWidget(Progress);
    BtnClose = new QPushButton("Cancel", this);
    BtnClose->setObjectName("BtnClose");
    BtnClose->setDefault(true);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(BtnClose);
    row->addStretch(1);
    auto* v = new QVBoxLayout(this);
    v->addWidget(panel);
    v->addLayout(row);
    // A dialog border: the size follows the contents and cannot be dragged.
    const QMargins m = v->contentsMargins();
    panel->setMinimumWidth(280 - m.left() - m.right());
    v->setSizeConstraint(QLayout::SetFixedSize);
    connect(BtnClose, &QPushButton::clicked, this, [this] { Cancelled = true; });
}

void TProgressDlg::showEvent(QShowEvent* e)
{
    // Clears a cancel left from an earlier run, so the same dialog can be shown again.
    Cancelled = false;
    QDialog::showEvent(e);
}

void TProgressDlg::reject()
{
    // Escape is Cancel; the run closes the window when it stops.
    Cancelled = true;
}

void TProgressDlg::closeEvent(QCloseEvent* e)
{
    // The close box is Cancel too; the window goes when the run ends.
    Cancelled = true;
    // An accepted close event would hide the window while the run is still going.
    e->ignore();
}

} // namespace tcr
