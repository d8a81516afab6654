/*
 * Runs a folder scan on the user-interface thread while keeping its own window alive. Execute
 * resets the window, starts the walk in scan_ and hands it a Progress object, through which the
 * walk reports folders, files and counts, lets pending events run and asks whether to stop. A
 * click on Cancel arrives during such a pause and only sets Aborted, which the walk reads later.
 * The caption of BtnClose doubles as the running state, so it must be "Cancel" before the walk
 * starts and "Close" once Finish has run. Hiding the window gives the main window back.
 */
#include "dialogs/Scan.h"

#include "catalogue/MyStringList.h"
#include "catalogue/ScanReadAhead.h"
#include "controls/AniSymbl.h"
#include "controls/FormKit.h"
#include "dialogs/Help.h"
#include "dialogs/PathText.h"
#include "midi/SongReader.h"
#include "platform/core/MessageBox.h"
#include "platform/qt/QtLongWork.h"

#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tcr {

namespace {

// How often the window catches up while the walk runs: pending events
// (the Cancel button, the animation) and the labels. Painting every one of
// thousands of files a second would cost more than the scan itself.
constexpr int EventsEveryMs = 10;
// Caps the label updates at about 25 a second; Show(true) goes past the limit.
constexpr int LabelsEveryMs = 40;

// The cast picks one fixed overload of QString::number, whatever type std::size_t is on the
// platform.
QString Number(std::size_t n) { return QString::number(qulonglong(n)); }

} // namespace

// What the walk reports, shown in the window.
class TScanDlg::Progress final : public TScanProgress {
public:
    // Both timers must be running before the first report, because elapsed() has no meaning on a
    // timer that was not started.
    Progress(TScanDlg& dlg, TLongWork& work) : dlg_(dlg), work_(work)
    {
        events_.start();
        labels_.start();
    }

    void FolderEntered(const std::string& path) override
    {
        path_ = path;
        pathChanged_ = true;
        Show(false);
    }
    // Polled by the walk. The flag changes when BtnCloseClick runs from the events handled in
    // Pump.
    bool Aborted() override { return dlg_.Aborted; }
    void FileTaken(const std::string& name) override
    {
        file_ = name;
        fileChanged_ = true;
        Show(false);
    }
    // Only marks the counts as stale; the numbers are read from the scan's lists at the next Show
    // that is due.
    void CountsChanged() override { countsChanged_ = true; }
    void Pump() override
    {
        // The first call passes regardless of the time, so the newly shown window gets its events
        // at once and not after 10 ms.
        if (!first_ && events_.elapsed() < EventsEveryMs)
            return;
        first_ = false;
        Show(false);
        work_.KeepGoing();
        // Restarted after the events were handled, so the time they took does not shorten the next
        // stretch of scanning.
        events_.restart();
    }

    // Brings the labels up to date (at once with Now).
    void Show(bool now)
    {
        // Returning early leaves the changed flags set, so nothing is lost: of several files
        // reported within 40 ms, the last one is shown at the next update that is due.
        if (!now && labels_.elapsed() < LabelsEveryMs)
            return;
        labels_.restart();
        if (pathChanged_) {
            dlg_.EPath->setText(FitPathToWidth(path_, dlg_.font(), dlg_.EPath->width(), true));
            pathChanged_ = false;
        }
        if (fileChanged_) {
            dlg_.EFile->setText(QFile::decodeName(QByteArray::fromStdString(file_)));
            fileChanged_ = false;
        }
        if (countsChanged_) {
            dlg_.ShowCounts();
            countsChanged_ = false;
        }
        // Paints at once. A plain update() would wait for the event loop, which the walk holds up.
        dlg_.Panel1->repaint();
    }

private:
    // Both are references, so the dialog and the TLongWork must outlive this object; Execute
    // declares work before progress for that reason.
    TScanDlg& dlg_;
    TLongWork& work_;
    QElapsedTimer events_, labels_;
    std::string path_, file_;
    bool pathChanged_ = false, fileChanged_ = false, countsChanged_ = false;
    bool first_ = true;
};

TScanDlg::TScanDlg(TScanHost host, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      Host(std::move(host))
{
    setObjectName("ScanDlg");
    setWindowTitle("Scanning Directory...");
    setModal(false);
    SetHelpContext(this, hcScan);
    // Without a host catalogue the dialog supplies an empty one. This must come before scan_ is
    // made, which takes the list by reference.
    if (!Host.Database) {
        ownDatabase_ = std::make_unique<TMidiFileList>();
        Host.Database = ownDatabase_.get();
    }
    // With Commit the walk gets the catalogue as const. Without it the walk gets a list it may
    // change, so Host.Database must then point to an object that was not itself declared const.
    if (Host.Commit)
        scan_ = std::make_unique<TFolderScan>(*Host.Database, Host.Commit);
    else
        scan_ = std::make_unique<TFolderScan>(*const_cast<TMidiFileList*>(Host.Database));

    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(2);
    Anim = new TAnimatedSymbol(Panel1);
    Anim->setObjectName("Anim");
    Anim->SetAutoPlay(false);
    Anim->setFixedSize(48, 45);

    auto pair = [this](const char* caption, QLabel*& label, QLabel*& value, const char* name) {
        label = new QLabel(QString::fromLatin1(caption), Panel1);
        value = new QLabel(Panel1);
        value->setObjectName(name);
        value->setTextFormat(Qt::PlainText);
    };
    pair("Current Directory:", Label1, EPath, "EPath");
    pair("Current Midifile:", Label2, EFile, "EFile");
    pair("Midifiles Added:", Label6, EAdd, "EAdd");
    pair("Midifiles Skipped:", Label4, EDup, "EDup");
    pair("Corrupt Midifiles:", Label5, EFault, "EFault");
    // Fixed widths keep changing names from resizing the window, whose size follows its layout,
    // and give FitPathToWidth a steady width to fit into.
    EPath->setFixedWidth(330);
    EFile->setFixedWidth(330);

    BtnClose = Hinted(new QPushButton("Close", Panel1), "Closes this dialog or aborts the scan.");
    BtnClose->setObjectName("BtnClose");
    BtnClose->setDefault(true);
    btnHelp = new QPushButton("&Help", Panel1);
    btnHelp->setObjectName("btnHelp");
    Label3 = new QLabel("Show in FileList:", Panel1);
    Label3->setAlignment(Qt::AlignCenter);
    Button1 = Hinted(new QPushButton("&Added", Panel1),
                     "Click to display the added files in the mainwindows' filelist");
    Button2 = Hinted(new QPushButton("&Skipped", Panel1),
                     "Click to display the skipped (already scanned) files in the filelist of the mainwindow");
    Button3 = Hinted(new QPushButton("&Corrupt", Panel1),
                     "Click to display corrupt files in the filelist of the mainwindow.");
    Button1->setObjectName("Button1");
    Button2->setObjectName("Button2");
    Button3->setObjectName("Button3");
    for (QPushButton* b : {Button1, Button2, Button3})
        b->setEnabled(false);
    connect(BtnClose, &QPushButton::clicked, this, &TScanDlg::BtnCloseClick);
    connect(btnHelp, &QPushButton::clicked, this, [] { ShowHelp(hcScan); });
    // The list is looked up at the click, so the button shows the results of the latest scan.
    connect(Button1, &QPushButton::clicked, this, [this] { ShowList(scan_->Added); });
    connect(Button2, &QPushButton::clicked, this, [this] { ShowList(scan_->Skipped); });
    connect(Button3, &QPushButton::clicked, this, [this] { ShowList(scan_->Corrupt); });

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    const std::pair<QLabel*, QLabel*> rows[] = {
        {Label1, EPath}, {Label2, EFile}, {Label6, EAdd}, {Label4, EDup}, {Label5, EFault}};
    int r = 0;
    for (const auto& [label, value] : rows) {
        grid->addWidget(label, r, 0);
        grid->addWidget(value, r, 1);
        ++r;
    }
    auto* results = new QHBoxLayout;
    for (QPushButton* b : {Button1, Button2, Button3})
        results->addWidget(b);
    auto* right = new QVBoxLayout;
    right->addWidget(BtnClose);
    right->addWidget(btnHelp);
    right->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(Anim, 0, Qt::AlignTop);
    top->addSpacing(6);
    top->addLayout(grid, 1);
    top->addSpacing(6);
    top->addLayout(right);
    auto* inner = new QVBoxLayout(Panel1);
    inner->addLayout(top);
    inner->addSpacing(4);
    inner->addWidget(Label3);
    inner->addLayout(results);
    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(4, 4, 4, 4);
    all->addWidget(Panel1);
    all->setSizeConstraint(QLayout::SetFixedSize);
    for (QLabel* v : {EAdd, EDup, EFault})
        v->setText("0");
}

TScanDlg::~TScanDlg() = default;

// An empty factory means no read-ahead. Otherwise each call makes n separate readers, so the
// workers share none. The count is captured by value, which leaves the factory independent of the
// dialog.
TSongReaderFactory TScanDlg::Workers() const
{
    const int n = Host.ReadAheadThreads < 0 ? TScanReadAhead::DefaultThreads() : Host.ReadAheadThreads;
    if (n <= 0)
        return {};
    return [n] {
        std::vector<std::unique_ptr<TSongReader>> readers;
        for (int i = 0; i < n; ++i)
            readers.push_back(std::make_unique<TSongInfoReader>());
        return readers;
    };
}

void TScanDlg::ShowCounts()
{
    EAdd->setText(Number(scan_->Added.size()));
    EDup->setText(Number(scan_->Skipped.size()));
    EFault->setText(Number(scan_->Corrupt.size()));
}

// The result buttons are disabled and the lists emptied before the window appears, because clicks
// are handled while the walk is running. Aborted is also reset before the walk, or an earlier
// cancel would stop the new scan.
void TScanDlg::Execute(const std::string& dir, bool subdirs, bool quick, bool overwrite)
{
    setWindowTitle("Scanning...");
    Label4->setText(overwrite ? "Midifiles Overwritten:" : "Midifiles Skipped:");
    Button2->setText(overwrite ? "&Overwritten" : "&Skipped");
    for (QPushButton* b : {Button1, Button2, Button3})
        b->setEnabled(false);
    // Clearing drops the pointers of the last scan, not the records they point to.
    scan_->Added.clear();
    scan_->Skipped.clear();
    scan_->Corrupt.clear();
    scan_->Missing.clear();
    Subdirs = subdirs;
    Quick = quick;
    Overwrite = overwrite;
    if (Host.EnableMainWindow)
        Host.EnableMainWindow(false);
    EFile->clear();
    ShowCounts();
    BtnClose->setText("Cancel");
    Aborted = false;
    show();
    raise();

    TScanOptions options;
    options.Subdirs = subdirs;
    options.Quick = quick;
    options.Overwrite = overwrite;
    options.UseTitle = !Host.UseTitle || Host.UseTitle();
    std::exception_ptr failure;
    try {
        {
            // The inner block ends the long work, the progress object and the reader before any
            // message box opens.
            TLongWork work;
            Progress progress(*this, work);
            TSongInfoReader reader;
            try {
                scan_->Run(dir, options, reader, Workers(), progress);
            } catch (...) {
                // Forces the last folder, file and counts onto the labels, which may have been
                // held back by the 40 ms limit when the error came.
                progress.Show(true);
                throw;
            }
            progress.Show(true);
        }
        Anim->SetState(TAnimatedState::acmOpen);
        setWindowTitle("Finished...");
        QApplication::beep();
        const std::vector<TMidiFile*>& missing = scan_->Missing;
        if (!missing.empty()) {
            const std::string question =
                "During the scan, " + std::to_string(missing.size()) +
                " midifiles appeared to be no longer in the expected directory.\r\r"
                "Do you want to display those files in the FileList? \r"
                "From there you can decide whether you want to remove them.";
            // Yes hides this window and so enables the main window through hideEvent; Finish still
            // runs afterwards on the hidden window.
            if (MessageBox(this, question, "Files Missing...", MB_YESNO | MB_ICONQUESTION) == IDYES)
                ShowList(missing);
        }
    } catch (const EScanError&) {
        MessageBox(this, "Unable to open specified directory", "IOError", MB_OK);
        Finish();
        return;
    } catch (...) {
        // Kept until Finish has put the buttons and captions into their end state, then raised
        // again for the caller.
        failure = std::current_exception();
    }
    Finish();
    if (failure)
        std::rethrow_exception(failure);
}

// Shared end of a completed, cancelled or failed scan. Each result button is enabled only if its
// list has entries, and whatever was added before a cancel or an error is still counted and passed
// to the selectors.
void TScanDlg::Finish()
{
    if (Aborted)
        setWindowTitle("Scan Aborted...");
    Anim->SetState(TAnimatedState::acmOpen);
    BtnClose->setText("Close");
    Button1->setEnabled(!scan_->Added.empty());
    Button2->setEnabled(!scan_->Skipped.empty());
    Button3->setEnabled(!scan_->Corrupt.empty());
    // The selector lists are extended only when the host gave all three, since each pointer is
    // dereferenced.
    if (Host.Artists && Host.Makers && Host.Directories)
        scan_->ExtendSelectors(*Host.Artists, *Host.Makers, *Host.Directories);
    ShowCounts();
    repaint();
}

// During the walk this just raises the flag, and the window stays until the walk has ended. The
// base class's reject is named explicitly because the override calls this method, and a plain
// reject() would recurse without end.
void TScanDlg::BtnCloseClick()
{
    if (BtnClose->text() == "Cancel")
        Aborted = true;
    else
        QDialog::reject(); // hides the window
}

// The records are copied first, since list may be one of the scan's own lists, which a new scan
// would clear. Hiding comes before the callback so that hideEvent has already enabled the main
// window when it is asked to show them.
void TScanDlg::ShowList(const std::vector<TMidiFile*>& list)
{
    const std::vector<TMidiFile*> records = list;
    QDialog::reject();
    if (Host.ShowInFileList)
        Host.ShowInFileList(records);
}

void TScanDlg::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Anim->SetAVIName("AVI_SCAN");
    Anim->SetState(TAnimatedState::acmPlaying);
}

// Counterpart of the EnableMainWindow(false) in Execute. Placing it here covers the ways the
// window can be hidden, by the Close button, Escape or a result button.
void TScanDlg::hideEvent(QHideEvent* e)
{
    Anim->SetAVIName(QString());
    if (Host.EnableMainWindow)
        Host.EnableMainWindow(true);
    QDialog::hideEvent(e);
}

// The window's close (by the window manager, or Escape): Cancel during the
// walk, Close after it.
void TScanDlg::reject()
{
    BtnCloseClick();
}

} // namespace tcr
