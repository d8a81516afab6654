/*
 * Lets the user say how a text list is laid out, previews it in three columns and runs it against
 * the host's database. Execute loads the lines, and each change of a setting refills the preview,
 * which also decides whether OK is enabled. OK hides the dialog and runs the match behind a
 * progress window, then passes the files found to the host. The main window is disabled through
 * the host when Execute starts and must be enabled again on each way out. While running_ is set,
 * the dialog refuses to close or finish, as events are still processed during the run.
 */
#include "dialogs/Match.h"

#include "dialogs/Help.h"
#include "dialogs/OneCharCombo.h"
#include "dialogs/progress.h"
#include "platform/core/Exceptions.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "platform/qt/QtCp1252.h"
#include "platform/qt/QtLongWork.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tcr {

namespace {

// Columns and rows are counted from 1 for the user; ReadLayout turns the columns into indexes from
// 0.
QSpinBox* ColumnBox(QWidget* parent, int position, const char* name)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(name);
    s->setRange(1, 100);
    s->setValue(position);
    return s;
}

// The run's side of the progress window: the counter, the bar and Cancel.
// Pending events are processed often enough to paint and take Cancel, but
// not once per line.
class LineProgress : public TMatchProgress {
public:
    // Keeps references to the dialog, the work object and the callback, so it must not outlive
    // them; Crossmatch makes it as a local after them.
    LineProgress(TProgressDlg& dlg, TLongWork& work, bool findMode, const std::function<void(int)>& onLine)
        : dlg_(dlg), work_(work), format_(findMode ? "%1 files found" : "%1 files matched"), onLine_(onLine)
    {
        clock_.start();
    }
    bool Line(int index, int matched) override
    {
        // Called for each line, outside the time check below, so the callback misses none.
        if (onLine_)
            onLine_(index);
        // The first line paints at once, later ones only when 15 ms have passed since the last
        // update. Texts and bar may therefore lag behind the true counts.
        if (first_ || clock_.elapsed() >= 15) {
            first_ = false;
            dlg_.Label1->setText(format_.arg(matched));
            dlg_.Progress->setValue(index);
            work_.KeepGoing();
            clock_.restart();
        }
        // Tested on each line although a click on Cancel can arrive only while events are
        // processed, in KeepGoing. False reports that the user has cancelled.
        return !dlg_.Cancelled && !work_.Cancelled();
    }

private:
    TProgressDlg& dlg_;
    TLongWork& work_;
    QString format_;
    const std::function<void(int)>& onLine_;
    QElapsedTimer clock_;
    bool first_ = true;
};

} // namespace

TMatchDlg::TMatchDlg(TMatchDlgHost host, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      host_(std::move(host))
{
    setObjectName("MatchDlg");
    // Being modeless, the dialog does not block the main window itself, which is why the host is
    // asked to disable it.
    setModal(false);

    GroupBox1 = new QGroupBox("File Format", this);
    Label1 = new QLabel("Text &Qualifier:", GroupBox1);
    Combo1 = new TOneCharCombo({"\"", "'", "{none}"}, GroupBox1);
    Combo1->setObjectName("Combo1");
    // Set before the signals are connected, so choosing the starting values does not fill the
    // grid.
    Combo1->ShowToken({});
    Label2 = new QLabel("Field &Delimiter:", GroupBox1);
    Combo2 = new TOneCharCombo({"{tab}", ",", ";", "@"}, GroupBox1);
    Combo2->setObjectName("Combo2");
    Combo2->ShowToken("\t");
    Label3 = new QLabel("First &Row At:", GroupBox1);
    udRow = ColumnBox(GroupBox1, 1, "udRow");
    Label1->setBuddy(Combo1);
    Label2->setBuddy(Combo2);
    Label3->setBuddy(udRow);
    {
        auto* g = new QGridLayout(GroupBox1);
        g->addWidget(Label1, 0, 0);
        g->addWidget(Combo1, 0, 1);
        g->addWidget(Label2, 1, 0);
        g->addWidget(Combo2, 1, 1);
        g->addWidget(Label3, 2, 0);
        g->addWidget(udRow, 2, 1);
    }

    GroupBox2 = new QGroupBox("Assign Columns", this);
    Label6 = new QLabel("&Filename:", GroupBox2);
    Label4 = new QLabel("&Artist:", GroupBox2);
    Label7 = new QLabel("&Title:", GroupBox2);
    udFile = ColumnBox(GroupBox2, 1, "udFile");
    udArtist = ColumnBox(GroupBox2, 2, "udArtist");
    udTitle = ColumnBox(GroupBox2, 3, "udTitle");
    Label6->setBuddy(udFile);
    Label4->setBuddy(udArtist);
    Label7->setBuddy(udTitle);
    UpDown1Up = new QToolButton(GroupBox2);
    UpDown1Up->setObjectName("UpDown1Up");
    UpDown1Up->setArrowType(Qt::UpArrow);
    UpDown1Up->setToolTip("Moves the three columns to the right");
    UpDown1Down = new QToolButton(GroupBox2);
    UpDown1Down->setObjectName("UpDown1Down");
    UpDown1Down->setArrowType(Qt::DownArrow);
    UpDown1Down->setToolTip("Moves the three columns to the left");
    for (QToolButton* b : {UpDown1Up, UpDown1Down}) {
        b->setAutoRepeat(true);
        b->setFixedSize(18, 14);
    }
    {
        auto* g = new QGridLayout(GroupBox2);
        g->addWidget(Label6, 0, 0);
        g->addWidget(udFile, 0, 1);
        g->addWidget(Label4, 1, 0);
        g->addWidget(udArtist, 1, 1);
        g->addWidget(Label7, 2, 0);
        g->addWidget(udTitle, 2, 1);
        auto* all = new QVBoxLayout;
        all->setSpacing(0);
        all->addStretch(1);
        all->addWidget(UpDown1Up);
        all->addWidget(UpDown1Down);
        all->addStretch(1);
        g->addLayout(all, 0, 2, 3, 1);
    }

    BtnOK = new QPushButton("&OK", this);
    BtnOK->setObjectName("BtnOK");
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton("&Cancel", this);
    BtnCancel->setObjectName("BtnCancel");
    BtnHelp = new QPushButton("Help", this);
    BtnHelp->setObjectName("BtnHelp");

    ColGrid = new QTableWidget(0, 3, this);
    ColGrid->setObjectName("ColGrid");
    ColGrid->horizontalHeader()->setVisible(false);
    ColGrid->verticalHeader()->setVisible(false);
    for (int c = 0; c < 3; ++c)
        ColGrid->setColumnWidth(c, 118);
    ColGrid->setWordWrap(false);
    ColGrid->verticalHeader()->setDefaultSectionSize(ColGrid->fontMetrics().height() + 4);
    ColGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ColGrid->setSelectionMode(QAbstractItemView::NoSelection);
    ColGrid->setFocusPolicy(Qt::NoFocus);
    // Wide enough for three columns of 118, which is 354, plus both frame edges and the vertical
    // scroll bar, so that no sideways scrolling is needed.
    ColGrid->setFixedSize(3 * 118 + 2 * ColGrid->frameWidth() + ColGrid->verticalScrollBar()->sizeHint().width(),
                          180);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    buttons->addWidget(BtnHelp);
    buttons->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(GroupBox1);
    top->addWidget(GroupBox2);
    top->addLayout(buttons);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(ColGrid);
    v->setSizeConstraint(QLayout::SetFixedSize);

    // Belongs to the dialog's parent, not to the dialog, since it is shown while the dialog is
    // hidden. The destructor therefore deletes it explicitly.
    ProgressDlg = new TProgressDlg(parent);

    for (TOneCharCombo* c : {Combo1, Combo2})
        connect(c, &QComboBox::currentTextChanged, this, [this](const QString& text) {
            // An emptied box is passed over, so the preview keeps the last layout while the user
            // is typing a new character.
            if (!text.isEmpty())
                FillGrid();
        });
    for (QSpinBox* s : {udRow, udFile, udArtist, udTitle})
        connect(s, &QSpinBox::valueChanged, this, [this] { FillGrid(); });
    connect(UpDown1Up, &QToolButton::clicked, this, [this] { MoveColumns(1); });
    connect(UpDown1Down, &QToolButton::clicked, this, [this] { MoveColumns(-1); });
    connect(BtnOK, &QPushButton::clicked, this, &TMatchDlg::OKBtnClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnHelp, &QPushButton::clicked, this, [] { ShowHelp(hcCrossMatch); });
    SetHelpContext(this, hcCrossMatch);
}

TMatchDlg::~TMatchDlg()
{
    delete ProgressDlg;
}

void TMatchDlg::EnableMain(bool enabled)
{
    if (host_.EnableMainWindow)
        host_.EnableMainWindow(enabled);
}

// Opens the dialog on a list file and returns at once; the outcome arrives later through
// OKBtnClick or done(). The settings of an earlier use stay in the controls, and FillGrid applies
// them to the new lines.
void TMatchDlg::Execute(const std::string& fileName, bool findMode)
{
    EnableMain(false);
    setWindowTitle(findMode ? "Find files from list..." : "Import Catalog...");
    FindMode = findMode;
    Lines.clear();
    std::string data;
    bool read = false;
    try {
        read = ReadWholeFile(fileName, data);
    } catch (const EInOutError&) {
        // A failed read may come as an exception or as false, and both end in the same message.
        read = false;
    }
    if (!read) {
        MessageBox(parentWidget(), "Couldn't open the datafile !", "File Error", MB_OK | MB_ICONSTOP);
        // hide() does not pass through done(), so the main window has to be enabled here or it
        // would stay blocked.
        EnableMain(true);
        hide();
        return;
    }
    Lines = ReadListLines(data);
    FillGrid();
    show();
    raise();
    activateWindow();
}

void TMatchDlg::ReadLayout()
{
    Layout.Qualifier = QStringToCp1252(TOneCharCombo::Token(Combo1->currentText()));
    const std::string delim = QStringToCp1252(TOneCharCombo::Token(Combo2->currentText()));
    // Only the first byte counts as the delimiter, and an empty token means tab.
    Layout.Delimiter = delim.empty() ? '\t' : delim[0];
    Layout.FirstRow = udRow->value();
    // Columns become indexes from 0, so the default boxes 1, 2, 3 give 0, 1, 2. FirstRow stays
    // counted from 1.
    Layout.FileCol = udFile->value() - 1;
    Layout.ArtistCol = udArtist->value() - 1;
    Layout.TitleCol = udTitle->value() - 1;
}

// Rereads the controls first, so the preview and the OK button always reflect the settings as they
// stand. The table owns its items, and setItem deletes the one it replaces.
void TMatchDlg::FillGrid()
{
    ReadLayout();
    const TListPreview p = PreviewList(Lines, Layout);
    ColGrid->setRowCount(static_cast<int>(p.Rows.size()));
    for (int r = 0; r < static_cast<int>(p.Rows.size()); ++r)
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(Cp1252ToQString(p.Rows[std::size_t(r)][std::size_t(c)]));
            ColGrid->setItem(r, c, item);
        }
    BtnOK->setEnabled(p.Complete);
}

void TMatchDlg::MoveColumns(int delta)
{
    for (QSpinBox* s : {udFile, udArtist, udTitle}) {
        // Blocks the boxes' own signals, so the grid is filled once after all three have moved and
        // not for each step between. The range holds each box separately: 1, 2, 3 moved left
        // become 1, 1, 2.
        const QSignalBlocker block(s);
        s->setValue(s->value() + delta);
    }
    FillGrid();
}

void TMatchDlg::closeEvent(QCloseEvent* e)
{
    if (running_) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void TMatchDlg::done(int r)
{
    // Closed without a run (Cancel, Escape, the close box): the main window
    // takes input again. The run hides the dialog without closing it.
    if (running_)
        return;
    // Hides the dialog before the main window takes input again. Cancel and Escape arrive here
    // through reject(), and so does the close box, by way of QDialog's closeEvent.
    QDialog::done(r);
    EnableMain(true);
}

// Runs the match from start to end and returns the number of files found, 0 when there is no
// database. The host's earlier results are emptied first, so they do not linger if the run throws.
std::size_t TMatchDlg::Crossmatch()
{
    hide();
    if (host_.SetFindResults)
        host_.SetFindResults({});
    ReadLayout();
    ProgressDlg->setWindowTitle(FindMode ? "Finding files from list..." : "Crossmatching list...");
    ProgressDlg->Label1->clear();
    // Line indexes start at 0, so 40 lines give a bar from 0 to 39; the max keeps an empty list
    // from giving -1.
    ProgressDlg->Progress->setRange(0, std::max(0, static_cast<int>(Lines.size()) - 1));
    ProgressDlg->Progress->setValue(0);
    ProgressDlg->show();
    ProgressDlg->repaint();

    TMatchResult r;
    {
        // The progress window is the only one that takes input meanwhile.
        TLongWork work;
        // The destructor hides the progress window even when the match throws. Declared after
        // work, it is destroyed first, so the window is gone before the long work ends.
        struct HideProgress {
            TProgressDlg* dlg;
            ~HideProgress() { dlg->hide(); }
        } hide{ProgressDlg};
        LineProgress progress(*ProgressDlg, work, FindMode, OnLine);
        if (host_.Database)
            r = CrossMatch(*host_.Database, Lines, Layout, FindMode, &progress);
    }
    // Handed over before the failure message, so a run that stopped early still delivers what it
    // had matched.
    if (host_.SetFindResults)
        host_.SetFindResults(r.Found);
    // A line beyond the preview that lacks a used field ends the run;
    // what was matched before stays.
    if (r.Failed)
        MessageBox(parentWidget(),
                   "An error occured while crossmatching the data file !\rUse Quit w/o Saving and check your "
                   "datafile.",
                   "Error", MB_OK | MB_ICONSTOP);
    return r.Found.size();
}

void TMatchDlg::OKBtnClick()
{
    if (running_)
        return;
    // Set for the whole run, because events processed meanwhile could otherwise start a second run
    // or finish the dialog. An exception is shown and leaves found at 0, and the flag is cleared
    // afterwards in either case.
    running_ = true;
    std::size_t found = 0;
    try {
        found = Crossmatch();
    } catch (const std::exception& e) {
        ShowException(e, parentWidget());
    }
    running_ = false;
    if (found > 0) {
        if (host_.ShowFindResults)
            host_.ShowFindResults();
    } else {
        MessageBox(parentWidget(), "No files matched", "Information", MB_OK | MB_ICONINFORMATION);
    }
    // The run hides the dialog without done(), so this is where the main window is released, after
    // the results or the message have been shown.
    EnableMain(true);
}

} // namespace tcr
