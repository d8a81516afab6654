/*
 * Searches the host's song list for duplicates and hands the result back through the host's
 * callbacks. The whole search runs inside btnOkClick, and DupProgress keeps the window alive
 * meanwhile by letting events through. During that time work_ points to the long-work object on
 * that method's stack, and the other handlers test it to tell a running search from an idle
 * dialog. Cancelling a search only leaves a request; the dialog closes once FindDuplicates has
 * returned.
 */
#include "dialogs/dlgDub.h"

#include "dialogs/Help.h"
#include "platform/core/MessageBox.h"
#include "platform/qt/QtLongWork.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tcr {

namespace {

// The dialog's side of the search: the counter, the bar and the stop
// request. Pending events are processed often enough for the window to
// paint and for Cancel to be pressed, but not once per record.
class DupProgress : public TDupProgress {
public:
    // onVisit is kept by reference, so the function passed in has to outlive this object;
    // btnOkClick passes the dialog's own member.
    DupProgress(TDupDlg& dlg, TLongWork& work, const std::function<void(int)>& onVisit)
        : dlg_(dlg), work_(work), onVisit_(onVisit)
    {
        clock_.start();
    }
    bool Visit(int index) override
    {
        if (onVisit_)
            onVisit_(index);
        // The label and the events get their turn at most once in 15 milliseconds, about 66 times
        // a second, however fast the records pass.
        if (clock_.elapsed() >= 15) {
            dlg_.Panel2->setText(QStringLiteral("Dups: %1").arg(count_));
            work_.KeepGoing();
            clock_.restart();
        }
        // Asked at every record, so the search is told to stop at the first visit after a cancel.
        return !work_.Cancelled();
    }
    void Step() override { dlg_.Progress->setValue(dlg_.Progress->value() + 1); }
    void Found(int count) override { count_ = count; }

private:
    TDupDlg& dlg_;
    TLongWork& work_;
    const std::function<void(int)>& onVisit_;
    QElapsedTimer clock_;
    int count_ = 0;
};

} // namespace

TDupDlg::TDupDlg(TDupDlgHost host, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      host_(std::move(host))
{
    setObjectName("DupDlg");
    setWindowTitle("Find Duplicates...");

    auto* panel1 = new QFrame(this);
    panel1->setObjectName("Panel1");
    panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Label2 = new QLabel("&Base search on:", panel1);
    cbBase = new QComboBox(panel1);
    cbBase->setObjectName("cbBase");
    cbBase->addItems({"Filename", "Filename & Filesize", "Artist & Title"});
    cbBase->setCurrentIndex(0);
    Label2->setBuddy(cbBase);
    auto* p1 = new QHBoxLayout(panel1);
    p1->addWidget(Label2);
    p1->addWidget(cbBase, 1);

    btnOk = new QPushButton("OK", this);
    btnOk->setObjectName("btnOk");
    btnOk->setDefault(true);
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    Button1 = new QPushButton("Help", this);
    Button1->setObjectName("Button1");

    Progress = new QProgressBar(this);
    Progress->setObjectName("Progress");
    Progress->setTextVisible(false);
    Progress->setMinimum(0);
    Panel2 = new QLabel("Dups: 0", this);
    Panel2->setObjectName("Panel2");
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel2->setMinimumWidth(90);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(Button1);
    auto* status = new QHBoxLayout;
    status->addWidget(Progress, 1);
    status->addWidget(Panel2);
    auto* v = new QVBoxLayout(this);
    v->addWidget(panel1);
    v->addLayout(buttons);
    v->addLayout(status);
    // A dialog border: the size follows the contents and cannot be dragged.
    const QMargins m = v->contentsMargins();
    panel1->setMinimumWidth(340 - m.left() - m.right());
    v->setSizeConstraint(QLayout::SetFixedSize);

    SetHelpContext(this, hcDuplicates);
    connect(btnOk, &QPushButton::clicked, this, &TDupDlg::btnOkClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TDupDlg::reject);
    connect(Button1, &QPushButton::clicked, this, [this] {
        ShowHelp(hcDuplicates);
        // An idle dialog closes with mrAbort after showing the help. During a search it has to
        // stay, because btnOkClick is still using it.
        if (!work_)
            done(mrAbort);
    });
}

TDupDlg::Result TDupDlg::Execute()
{
    const int r = exec();
    // Results other than mrOk and mrAbort are turned into mrCancel.
    return r == mrOk ? mrOk : r == mrAbort ? mrAbort : mrCancel;
}

void TDupDlg::showEvent(QShowEvent* e)
{
    // The bar and the count start afresh, while the chosen criterion stays from the last use.
    Progress->setValue(0);
    Panel2->setText("Dups: 0");
    cbBase->setFocus();
    QDialog::showEvent(e);
}

void TDupDlg::reject()
{
    // Cancel, Escape and the close box stop a running search; the dialog
    // closes when it has stopped.
    if (work_) {
        work_->Cancel();
        return;
    }
    done(mrCancel);
}

void TDupDlg::closeEvent(QCloseEvent* e)
{
    if (work_) {
        work_->Cancel();
        // Accepting the event would hide the window while the search still runs.
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void TDupDlg::ShowCount(int count)
{
    Panel2->setText(QStringLiteral("Dups: %1").arg(count));
}

void TDupDlg::btnOkClick()
{
    // Events are handled during a search, so this method could be entered a second time; work_
    // keeps out a search within a search.
    if (work_ || !host_.Database)
        return;
    const TMidiFileList& db = *host_.Database;
    const int n = static_cast<int>(db.size());
    // A range from 0 to 0 would make the bar a busy indicator. If the step were 10, 250 songs
    // would give 25, while 5 songs would give 0, which is raised to 1.
    Progress->setMaximum(std::max(1, n / DupProgressStep(n)));
    Progress->setValue(0);
    if (host_.SetFindResults)
        host_.SetFindResults({});

    TDupResult result;
    {
        // OK and the criterion stay off while the search runs.
        TLongWork work;
        work_ = &work;
        btnOk->setEnabled(false);
        cbBase->setEnabled(false);
        // Puts the dialog back in order however the block is left, also by an exception. It is
        // declared after work and so destroyed before it, which means work_ never points to an
        // object that is gone.
        struct Restore {
            TDupDlg& d;
            ~Restore()
            {
                d.work_ = nullptr;
                d.btnOk->setEnabled(true);
                d.cbBase->setEnabled(true);
            }
        } restore{*this};
        DupProgress progress(*this, work, OnVisit);
        // The row number of the box is used as the criterion, so the entries of cbBase have to
        // keep the order of TDupCriterion.
        result = FindDuplicates(db, static_cast<TDupCriterion>(cbBase->currentIndex()), &progress);
    }
    // The label may lag behind by what was found since its last refresh, so the final count is set
    // here.
    ShowCount(static_cast<int>(result.Found.size()));

    // Has to be read before the list is moved away to the host.
    const bool found = !result.Found.empty();
    if (host_.SetFindResults)
        host_.SetFindResults(std::move(result.Found));
    if (found) {
        if (host_.ShowFindResults)
            host_.ShowFindResults();
    } else {
        MessageBox(parentWidget(), "No duplicate files found.", "Information...", MB_OK | MB_ICONINFORMATION);
    }
    // The results are handed over before the dialog closes, also after a stopped search; a stop
    // shows only in the result, mrCancel.
    done(result.Stopped ? mrCancel : mrOk);
}

} // namespace tcr
