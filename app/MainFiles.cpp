// The file list's file commands: Copy To and Move To with their folder
// histories (a browse item and five remembered folders each), the move of
// rows dragged onto a folder of the "Directories" selector, Delete File to
// the desktop's trash, Rename, Explore Folder and Send To Sequencer. The
// copying, moving and deleting itself is done by the Qt-free runs of
// app/FileTransfer.h; this file builds their hosts from the confirmation and
// progress windows and brings the file list and the selectors up to date.
#include "app/Browser.h"
#include "app/FileListModel.h"
#include "app/FileTransfer.h"
#include "app/MainTunecrate.h"
#include "controls/AniSymbl.h"
#include "dialogs/browse.h"
#include "dialogs/confirm.h"
#include "dialogs/copymove.h"
#include "dialogs/rename.h"
#include "midi/Midiplay.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "platform/core/Text.h"
#include "platform/qt/QtFileDialogService.h"
#include "platform/qt/QtLongWork.h"
#include "platform/qt/QtShell.h"
#include "platform/qt/QtText.h"

#include <QAction>
#include <QComboBox>
#include <QDragMoveEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QScrollBar>
#include <QTreeView>
#include <unordered_set>

namespace tcr {

namespace {

// The copy and move runs as the main window carries them out: questions in
// the confirmation window and in boxes on the progress window, the labels
// and bar of the progress window, the log in the target folder, and the
// rows of moved records.
class TWindowTransferHost : public TTransferHost {
public:
    TWindowTransferHost(TMainTunecrate& main, TConfirmDlg& confirm, QWidget* boxOwner, TCopyMoveDlg* progress)
        : main_(main), confirm_(confirm), boxOwner_(boxOwner), progress_(progress)
    {
    }

    int AskReplace(const std::string& name, bool singleFile) override
    {
        if (!progress_)
            return confirm_.Execute(FromPath(name), singleFile);
        // The progress window stays on top: the question must come above it.
        confirm_.setWindowFlag(Qt::WindowStaysOnTopHint, true);
        const int answer = confirm_.Execute(FromPath(name), singleFile);
        confirm_.setWindowFlag(Qt::WindowStaysOnTopHint, false);
        return answer;
    }
    bool AskGoOn(const std::string& text) override
    {
        return MessageBox(boxOwner_, text, "File Error...", MB_YESNO | MB_ICONSTOP) == IDYES;
    }
    void ShowError(const std::string& text) override
    {
        MessageBox(boxOwner_, text, "File Error...", MB_OK | MB_ICONSTOP);
    }
    void ShowFile(const std::string& line1, const std::string& line2) override
    {
        if (!progress_)
            return;
        progress_->Label1->setText(FromPath(line1));
        progress_->Label2->setText(FromPath(line2));
    }
    bool AppendLog(const std::string& folder, const TMidiFile& rec) override
    {
        return AppendToMidiLog(folder, rec, main_.LogOptions);
    }
    void Moved(TMidiFile& rec, const std::string& oldPath) override
    {
        // The rows of the folder the file left go; other selectors keep
        // the row, which now shows the new folder.
        if (main_.SelValue == oldPath)
            movedAway.insert(&rec);
    }

    std::unordered_set<const TMidiFile*> movedAway;

private:
    TMainTunecrate& main_;
    TConfirmDlg& confirm_;
    QWidget* boxOwner_;
    TCopyMoveDlg* progress_;
};

// The delete as the main window carries it out: the file check's boxes on
// the main window, the desktop's trash, and the question before a file is
// deleted for good, with No as the default.
class TWindowDeleteHost : public TDeleteHost {
public:
    explicit TWindowDeleteHost(QWidget* owner) : owner_(owner) {}

    bool CheckFile(const std::string& fileName) override { return tcr::CheckFile(owner_, fileName, false); }
    bool MoveToTrash(const std::string& fileName) override { return MoveFileToTrash(FromPath(fileName)); }
    bool AskDeleteForGood(const std::string& name) override
    {
        return MessageBox(owner_,
                          name + " cannot be moved to the Trash.\r\rDo you want to delete it permanently?",
                          "Confirm...", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
    }
    void ShowError(const std::string& text) override
    {
        MessageBox(owner_, text, "File Error...", MB_OK | MB_ICONSTOP);
    }
    void Deleted(TMidiFile* rec) override { deleted.push_back(rec); }

    std::vector<TMidiFile*> deleted;

private:
    QWidget* owner_;
};

// The folder a chosen file name lies in, without its trailing "/".
std::string FolderOf(const std::string& fileName)
{
    return ExcludeTrailingPathDelimiter(ExtractFilePath(fileName));
}

// One selected row's record must keep its extension when it is copied or
// moved under another name.
bool SameExtension(const TMidiFile& rec, const std::string& chosen, QWidget* owner)
{
    if (SameText(ExtractFileExt(chosen), ExtractFileExt(rec.Name)))
        return true;
    MessageBox(owner, "Cannot change the extension of this file.", "Invalid Entry...", MB_OK | MB_ICONSTOP);
    return false;
}

} // namespace

void TMainTunecrate::ConnectFileCommands()
{
    connect(miExploreFolder, &QAction::triggered, this, &TMainTunecrate::ExploreFolder1Click);
    connect(miExtSeq, &QAction::triggered, this, &TMainTunecrate::miExtSeqClick);
    connect(miRename, &QAction::triggered, this, &TMainTunecrate::miRenameClick);
    connect(miDeleteFile, &QAction::triggered, this, &TMainTunecrate::miDeleteFileClick);
    // Each submenu: the browse item, a separator, the five history items
    // (their tag is the index of their entry).
    auto wire = [this](QMenu* menu, void (TMainTunecrate::*browse)(), void (TMainTunecrate::*pick)(int)) {
        const QList<QAction*> items = menu->actions();
        connect(items[0], &QAction::triggered, this, browse);
        for (int i = 0; i < 5 && i + 2 < items.size(); ++i)
            connect(items[i + 2], &QAction::triggered, this, [this, pick, i] { (this->*pick)(i); });
    };
    wire(miCopyTo, &TMainTunecrate::miCopyBrowseClick, &TMainTunecrate::miCopyClick);
    wire(miMoveTo, &TMainTunecrate::miMoveBrowseClick, &TMainTunecrate::miMoveClick);
    wire(miAddToZip, &TMainTunecrate::miZipBrowseClick, &TMainTunecrate::miZipClick);
    // Rows of the file list move when dropped on a folder of the selector
    // list; files from the desktop join the catalogue when dropped here.
    SelList->setAcceptDrops(true);
    SelList->viewport()->setAcceptDrops(true);
    SelList->viewport()->installEventFilter(this);
    setAcceptDrops(true);
}

TMidiFile* TMainTunecrate::CurrentRecord() const
{
    // The current row, when it is selected; a Ctrl+click may have just
    // unselected it, and then the commands take the selected row that the
    // status line names, not the one beside it.
    const QItemSelectionModel* sel = FileList->selectionModel();
    const int current = sel->currentIndex().row();
    TMidiFile* rec = FileModel->Record(current);
    if (rec && sel->isSelected(FileModel->index(current, 0)))
        return rec;
    const std::vector<int> rows = SelectedRows();
    return rows.empty() ? rec : FileModel->Record(rows.front());
}

std::vector<TMidiFile*> TMainTunecrate::SelectedRecords() const
{
    std::vector<TMidiFile*> records;
    for (int row : SelectedRows())
        if (TMidiFile* rec = FileModel->Record(row))
            records.push_back(rec);
    return records;
}

TConfirmDlg& TMainTunecrate::ConfirmDlg()
{
    return Windows.Get<TConfirmDlg>([this] { return std::make_unique<TConfirmDlg>(this); });
}

void TMainTunecrate::AddToHistory(const std::string& s, TStringList& history)
{
    tcr::AddToHistory(s, history);
    RefreshHistoryMenu(history);
}

void TMainTunecrate::RefreshHistoryMenu(const TStringList& history)
{
    QMenu* menu = &history == &CopyHistory ? miCopyTo : &history == &MoveHistory ? miMoveTo : miAddToZip;
    const QList<QAction*> items = menu->actions();
    if (items.size() < 7)
        return;
    items[1]->setVisible(history.Count() > 0);
    for (int i = 0; i < 5; ++i) {
        QAction* item = items[i + 2];
        item->setVisible(history.Count() > i);
        if (history.Count() > i) {
            const std::string entry = &history == &ZipHistory ? ExtractFileName(history[i]) : history[i];
            // "&" would mark a shortcut letter in a menu.
            item->setText(QString::number(i + 1) + ". " + FromPath(entry).replace('&', "&&"));
        }
    }
}

bool TMainTunecrate::CheckFile(const std::string& fileName, bool checkReadOnly)
{
    return tcr::CheckFile(this, fileName, checkReadOnly);
}

void TMainTunecrate::CopyFileTo(const std::string& dest)
{
    TMidiFile* rec = CurrentRecord();
    if (!rec)
        return;
    TWindowTransferHost host(*this, ConfirmDlg(), this, nullptr);
    tcr::CopyFileTo(*rec, dest, host);
}

void TMainTunecrate::MoveFileTo(const std::string& dir, const std::string& name)
{
    TMidiFile* rec = CurrentRecord();
    if (!rec)
        return;
    TWindowTransferHost host(*this, ConfirmDlg(), this, nullptr);
    if (!tcr::MoveFileTo(*rec, dir, name, host))
        return;
    if (!host.movedAway.empty())
        RemoveRows(host.movedAway);
    RefreshVisibleSelection();
    RebuildSelectorLists();
    UpdateSelectorCaption();
    UpdateStatus(); // a row that went named the file in the status line
}

void TMainTunecrate::RemoveRows(const std::unordered_set<const TMidiFile*>& records)
{
    std::vector<TMidiFile*> rows;
    rows.reserve(Rows().size());
    for (TMidiFile* rec : Rows())
        if (!records.count(rec))
            rows.push_back(rec);
    FileModel->SetRows(std::move(rows));
}

void TMainTunecrate::CopySelected()
{
    RunSelected(false, TargetDir);
}

void TMainTunecrate::MoveSelected(const std::string& dir)
{
    RunSelected(true, dir);
}

void TMainTunecrate::RunSelected(bool move, const std::string& folder)
{
    const std::vector<TMidiFile*> records = SelectedRecords();
    TConfirmDlg& confirm = ConfirmDlg();
    TCopyMoveDlg& dlg = Windows.Get<TCopyMoveDlg>([this] { return std::make_unique<TCopyMoveDlg>(this); });
    dlg.Label1->clear();
    dlg.Label2->clear();
    dlg.setWindowTitle(move ? "Moving..." : "Copying...");
    dlg.Anim->SetAVIName(move ? "AVI_MOVE" : "AVI_COPY");
    dlg.Anim->SetState(TAnimatedState::acmPlaying);
    dlg.Progress->setRange(0, std::max<int>(1, int(records.size())));
    dlg.Progress->setValue(0);

    TLongWork work; // the main window takes no input until the run ends
    dlg.OnCancel = [&work] { work.Cancel(); };
    work.OnProgress = [&dlg](std::int64_t done, std::int64_t) { dlg.Progress->setValue(int(done)); };
    dlg.show();
    dlg.raise();
    work.KeepGoing();

    TWindowTransferHost host(*this, confirm, &dlg, &dlg);
    struct TRunEnd {
        TCopyMoveDlg& dlg;
        ~TRunEnd()
        {
            dlg.OnCancel = nullptr;
            dlg.Anim->SetAVIName(QString());
            dlg.hide();
        }
    } end{dlg};
    if (move) {
        FileList->setUpdatesEnabled(false);
        try {
            tcr::MoveSelected(records, folder, host, work);
        } catch (...) {
            FileList->setUpdatesEnabled(true);
            throw;
        }
        FileList->setUpdatesEnabled(true);
        if (!host.movedAway.empty())
            RemoveRows(host.movedAway);
        if (SelKind() != skDirectories)
            RefreshVisibleSelection();
        RebuildSelectorLists();
        UpdateSelectorCaption();
        UpdateStatus();
    } else {
        tcr::CopySelected(records, folder, host, work);
    }
}

std::optional<std::string> TMainTunecrate::AskTargetFile(const TMidiFile& rec, const char* title,
                                                         const TStringList& history)
{
    FileDialogRequest r;
    r.kind = FileDialogRequest::Save;
    r.owner = this;
    r.title = title;
    // The dialog starts in the latest folder of the history, else where it
    // was last.
    if (history.Count() > 0)
        files_.saveDlgFolder = FromPath(history[0]);
    r.directory = files_.saveDlgFolder;
    r.fileName = FromPath(rec.Name);
    r.filter = LowerCase(ExtractFileExt(rec.Name)) == ".mid" ? "Midifile|*.mid" : "Karaoke File|*.kar";
    r.overwritePrompt = true;
    const std::optional<QString> chosen = RunFileDialog(r);
    if (!chosen || chosen->isEmpty())
        return std::nullopt;
    const std::string dest = ToPath(*chosen);
    files_.saveDlgFolder = FromPath(FolderOf(dest));
    if (!SameExtension(rec, dest, this))
        return std::nullopt;
    return dest;
}

bool TMainTunecrate::AskTargetDir(const char* caption, const TStringList& history)
{
    TargetDir = history.Count() > 0 ? history[0] : ProgramPath;
    TBrowseDlg& browse = Windows.Get<TBrowseDlg>([this] { return std::make_unique<TBrowseDlg>(this); });
    browse.setWindowTitle(caption);
    browse.ScanMode = false;
    browse.Directory = ExcludeTrailingPathDelimiter(TargetDir);
    if (browse.Execute() != TBrowseDlg::mrOk || browse.Directory.empty())
        return false;
    TargetDir = ExcludeTrailingPathDelimiter(browse.Directory);
    return true;
}

void TMainTunecrate::miCopyBrowseClick()
{
    const std::size_t n = SelectedRecords().size();
    if (n == 1) {
        if (const auto dest = AskTargetFile(*CurrentRecord(), "Copy Midifile To...", CopyHistory)) {
            AddToHistory(FolderOf(*dest), CopyHistory);
            CopyFileTo(*dest);
        }
    } else if (n > 1 && AskTargetDir("Select Directory", CopyHistory)) {
        AddToHistory(TargetDir, CopyHistory);
        CopySelected();
    }
}

void TMainTunecrate::miMoveBrowseClick()
{
    const std::size_t n = SelectedRecords().size();
    if (n == 1) {
        if (const auto dest = AskTargetFile(*CurrentRecord(), "Move Midifile To...", MoveHistory)) {
            AddToHistory(FolderOf(*dest), MoveHistory);
            MoveFileTo(FolderOf(*dest), ExtractFileName(*dest));
        }
    } else if (n > 1 && AskTargetDir("Move Files...", MoveHistory)) {
        AddToHistory(TargetDir, MoveHistory);
        MoveSelected(TargetDir);
    }
}

void TMainTunecrate::miCopyClick(int tag)
{
    if (tag < 0 || tag >= CopyHistory.Count())
        return;
    TargetDir = CopyHistory[tag];
    const std::vector<TMidiFile*> records = SelectedRecords();
    if (records.size() == 1)
        CopyFileTo(IncludeTrailingPathDelimiter(TargetDir) + CurrentRecord()->Name);
    else if (records.size() > 1)
        CopySelected();
}

void TMainTunecrate::miMoveClick(int tag)
{
    if (tag < 0 || tag >= MoveHistory.Count())
        return;
    TargetDir = MoveHistory[tag];
    const std::vector<TMidiFile*> records = SelectedRecords();
    if (records.size() == 1)
        MoveFileTo(TargetDir, CurrentRecord()->Name);
    else if (records.size() > 1)
        MoveSelected(TargetDir);
}

bool TMainTunecrate::SelListDragEvent(QEvent* e)
{
    auto fromFileList = [this](QDropEvent* d) {
        return d->source() == FileList || d->source() == FileListIcons;
    };
    switch (e->type()) {
    case QEvent::DragEnter: {
        auto* d = static_cast<QDragEnterEvent*>(e);
        if (!fromFileList(d))
            return false;
        d->acceptProposedAction();
        if (SelKind() != skDirectories) {
            SelCombo->setCurrentIndex(skDirectories);
            SelComboChange(nullptr);
        }
        files_.selListSavedRow = SelList->currentRow();
        files_.selListDrag = true;
        return true;
    }
    case QEvent::DragMove: {
        auto* d = static_cast<QDragMoveEvent*>(e);
        if (!fromFileList(d))
            return false;
        d->acceptProposedAction();
        const int y = d->position().toPoint().y();
        int row = SelList->row(SelList->itemAt(d->position().toPoint()));
        // Near the edges the neighbour is taken, so the list scrolls on.
        if (row > 0 && y < 12)
            --row;
        else if (row >= 0 && y > SelList->viewport()->height() - 12 && row + 1 < SelList->count())
            ++row;
        if (row >= 0) {
            SelList->setCurrentRow(row);
            SelList->scrollToItem(SelList->item(row));
        }
        return true;
    }
    case QEvent::DragLeave:
        if (files_.selListDrag) {
            files_.selListDrag = false;
            SelList->setCurrentRow(files_.selListSavedRow);
        }
        return false;
    case QEvent::Drop: {
        auto* d = static_cast<QDropEvent*>(e);
        if (!fromFileList(d))
            return false;
        d->acceptProposedAction();
        // The entry chosen last; with none, nothing moves.
        const int row = SelList->currentRow();
        const std::string folder = row >= 0 && row < selItems_.Count() ? selItems_[row] : std::string();
        files_.selListDrag = false;
        SelList->setCurrentRow(files_.selListSavedRow);
        if (!folder.empty())
            SelListDragDrop(folder);
        return true;
    }
    default:
        return false;
    }
}

void TMainTunecrate::SelListDragDrop(const std::string& folder)
{
    const std::vector<TMidiFile*> records = SelectedRecords();
    if (records.size() == 1) {
        TMidiFile* rec = CurrentRecord();
        if (MessageBox(this, "Are you sure you want to move " + rec->Name + " to " + folder + "?", "Confirm...",
                       MB_YESNO | MB_ICONQUESTION) == IDYES)
            MoveFileTo(folder, rec->Name);
    } else if (records.size() > 1) {
        if (MessageBox(this,
                       "Are you sure you want to move these " + std::to_string(records.size()) + " midifiles to " +
                           folder + "?",
                       "Confirm...", MB_YESNO | MB_ICONQUESTION) == IDYES)
            MoveSelected(folder);
    }
    UpdateStatus();
}

void TMainTunecrate::miDeleteFileClick()
{
    const std::vector<TMidiFile*> records = SelectedRecords();
    if (records.empty())
        return;
    const std::string first = records.size() == 1 ? CurrentRecord()->Name : records.front()->Name;
    if (MessageBox(this, DeleteQuestion(records.size(), first), "Confirm...", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    TWindowDeleteHost host(this);
    FileList->setUpdatesEnabled(false);
    try {
        DeleteFiles(records, host);
    } catch (...) {
        // What went before is gone from the disk: its records go too.
        Catalogue.DeleteReferences(host.deleted);
        FileList->setUpdatesEnabled(true);
        throw;
    }
    // The records of the deleted files go from every list at once.
    Catalogue.DeleteReferences(host.deleted);
    FileList->setUpdatesEnabled(true);
    RebuildSelectorLists();
    UpdateSelectorCaption();
    UpdateStatus();
}

void TMainTunecrate::miRenameClick()
{
    if (SelectedRows().size() != 1)
        return;
    TMidiFile* rec = CurrentRecord();
    TRenameDlg& dlg = Windows.Get<TRenameDlg>([this] { return std::make_unique<TRenameDlg>(this); });
    if (dlg.Execute(*rec)) {
        RefreshVisibleSelection();
        UpdateStatus(); // the status line names the file
    }
}

void TMainTunecrate::ExploreFolder1Click()
{
    if (TMidiFile* rec = CurrentRecord())
        OpenFolderInShell(FromPath(IncludeTrailingPathDelimiter(rec->Path)));
}

void TMainTunecrate::miExtSeqClick()
{
    if (SeqExe.empty())
        return;
    TMidiFile* rec = CurrentRecord();
    if (!rec)
        return;
    if (SeqAuto) {
        // The sequencer opens the ports itself.
        Player->CloseOutput();
        miEnableOutput->setChecked(false);
        Player->CloseInput();
        miEnableInput->setChecked(false);
    }
    StartProgramDetached(FromPath(SeqExe), {FromPath(RecordFile(*rec))});
}

} // namespace tcr
