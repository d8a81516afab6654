// The main window's commands that change the catalogue or its file: the
// info bar's artist, title and comment edits for the selected rows (with a
// question when several are selected, and the page and arrow keys that
// write at once and move on), Delete Reference, Find, the custom selector
// texts, opening another database, and the general options with their
// permanent drive mapping. They stay thin: the record rules live in
// catalogue/ (RecordEdit, Find) and every record is freed through the
// catalogue owner, which detaches each list that refers to it first.
#include "app/Browser.h"
#include "app/FileListModel.h"
#include "app/MainTunecrate.h"

#include "catalogue/Find.h"
#include "catalogue/RecordEdit.h"
#include "dialogs/Find.h"
#include "dialogs/about.h"
#include "dialogs/custom.h"
#include "dialogs/general.h"
#include "midi/Midiplay.h"
#include "platform/core/Cp1252.h"
#include "platform/core/Cursor.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "platform/core/Text.h"
#include "platform/qt/QtFileDialogService.h"
#include "platform/qt/QtText.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QTreeView>
#include <QValidator>

namespace tcr {

namespace {

// Only what Windows-1252 can hold is taken as typed.
class Cp1252Validator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        for (const QChar c : input) {
            char b;
            if (c.isSurrogate() || !UnicodeToCp1252(c.unicode(), b))
                return Invalid;
        }
        return Acceptable;
    }
};

// The info bar's edits report leaving and keys to the window.
class InfoBarFilter : public QObject {
public:
    InfoBarFilter(TMainTunecrate& w) : QObject(&w), w_(w) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::FocusOut && e->type() != QEvent::KeyPress)
            return false;
        auto* edit = qobject_cast<QLineEdit*>(o);
        if (!edit)
            return false;
        if (e->type() == QEvent::FocusOut) {
            // Leaving the edit for another control of the window: not the
            // window losing the focus to a box, a menu or another program,
            // nor the window or the edit being disabled (long work, a
            // dialog that keeps the window disabled, an empty selection).
            const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
            if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason && w_.FormEnabled() &&
                edit->isEnabled())
                w_.InfoExit(edit);
        } else if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                w_.InfoKeyDown(edit, key);
                return true;
            }
            w_.InfoKeyDown(edit, key);
        }
        return false;
    }

private:
    TMainTunecrate& w_;
};

const char* FieldWord(const TMainTunecrate& w, const QLineEdit* edit)
{
    return edit == w.EArtist ? "Artist" : edit == w.ETitle ? "Title" : "Comment";
}

// A file-popup item by its text.
QAction* PopupItem(QMenu* menu, const char* text)
{
    for (QAction* a : menu->actions())
        if (a->text() == QLatin1String(text))
            return a;
    return nullptr;
}

} // namespace

void TMainTunecrate::ConnectEditCommands()
{
    auto* filter = new InfoBarFilter(*this);
    for (QLineEdit* e : {EArtist, ETitle, EComment}) {
        e->setValidator(new Cp1252Validator(e));
        e->installEventFilter(filter);
    }
    if (QAction* del = PopupItem(FilePopup, "&Delete Reference"))
        connect(del, &QAction::triggered, this, &TMainTunecrate::miDeleteRefClick);
    connect(miFind, &QAction::triggered, this, &TMainTunecrate::Find1Click);
    connect(miCustomAdd, &QAction::triggered, this, &TMainTunecrate::miAddClick);
    connect(miCustomRemove, &QAction::triggered, this, &TMainTunecrate::miRemoveClick);
    connect(CustomPopup, &QMenu::aboutToShow, this, &TMainTunecrate::CustomPopupPopup);
    connect(miOpen, &QAction::triggered, this, &TMainTunecrate::Open1Click);
    connect(miGeneral, &QAction::triggered, this, &TMainTunecrate::Setuip1Click);
}

void TMainTunecrate::InfoExit(QLineEdit* edit)
{
    const std::size_t n = SelectedRows().size();
    if (n > 1) {
        const std::string text = "Are you sure you want to change the " + std::string(FieldWord(*this, edit)) +
                                 " of these " + std::to_string(n) + " files\rto " + ToAnsi(edit->text()) + "?";
        if (MessageBox(this, text, "Confirm...", MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
    }
    ApplyInfoEdit(edit);
}

void TMainTunecrate::ApplyInfoEdit(QLineEdit* edit)
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    const std::string text = Trim(ToAnsi(edit->text()));
    edit->setText(FromAnsi(text));
    TInfoField field;
    if (edit == EArtist)
        field = TInfoField::Artist;
    else if (edit == ETitle)
        field = TInfoField::Title;
    else if (edit == EComment)
        field = TInfoField::Comment;
    else
        return;
    std::vector<TMidiFile*> records;
    for (int r : rows)
        if (TMidiFile* rec = FileModel->Record(r))
            records.push_back(rec);
    if (!ApplyInfoText(records, field, text))
        return;
    THourglass wait; // also restored when the refresh fails
    if (field == TInfoField::Artist)
        Artists.AddSorted(text);
    RefreshVisibleSelection();
}

void TMainTunecrate::MoveInfoRow(int key)
{
    const int count = static_cast<int>(Rows().size());
    QItemSelectionModel* sel = FileList->selectionModel();
    const int current = sel->currentIndex().isValid() ? sel->currentIndex().row() : -1;
    int next = -1;
    switch (key) {
    case Qt::Key_PageDown: next = count - 1; break;
    case Qt::Key_PageUp: next = count > 0 ? 0 : -1; break;
    case Qt::Key_Down: next = current >= 0 && current < count - 1 ? current + 1 : -1; break;
    case Qt::Key_Up: next = current > 0 ? current - 1 : -1; break;
    default: break;
    }
    if (next < 0)
        return;
    // The new row first, so the selection is never empty in between (the
    // edits would be disabled and lose the focus).
    sel->setCurrentIndex(FileModel->index(next, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (current >= 0 && current != next)
        sel->select(FileModel->index(current, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    FileList->scrollTo(FileModel->index(next, 0));
    UpdateStatus();
}

void TMainTunecrate::InfoKeyDown(QLineEdit* edit, int key)
{
    switch (key) {
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
    case Qt::Key_Down:
    case Qt::Key_Up:
        // Written at once, without the question, for every selected row.
        ApplyInfoEdit(edit);
        MoveInfoRow(key);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Artist, title, comment, then the next file's artist: leaving an
        // edit applies it.
        if (edit == EArtist) {
            ETitle->setFocus(Qt::TabFocusReason);
        } else if (edit == ETitle) {
            EComment->setFocus(Qt::TabFocusReason);
        } else if (edit == EComment) {
            EArtist->setFocus(Qt::TabFocusReason);
            MoveInfoRow(Qt::Key_Down);
        }
        break;
    default: break;
    }
}

void TMainTunecrate::miDeleteRefClick()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    const std::string question = rows.size() == 1 ? std::string("Are you sure you want to delete this reference ?")
                                                   : "Are you sure you want to delete these " +
                                                         std::to_string(rows.size()) + " references ?";
    if (MessageBox(this, question, "Confirm...", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The files on disk stay; the catalogue forgets them, and every list
    // that shows them lets them go first.
    std::vector<TMidiFile*> records;
    for (int r : rows)
        if (TMidiFile* rec = FileModel->Record(r))
            records.push_back(rec);
    {
        THourglass wait;
        FileList->setUpdatesEnabled(false);
        Catalogue.DeleteReferences(records);
        FileList->setUpdatesEnabled(true);
    }
    RebuildSelectorLists();
    UpdateSelectorCaption();
    UpdateStatus();
}

void TMainTunecrate::DeleteReference(int index)
{
    if (TMidiFile* rec = FileModel->Record(index))
        Catalogue.DeleteReferences({rec});
}

void TMainTunecrate::Find1Click()
{
    TFindDlg& dlg = Windows.Get<TFindDlg>([this] { return std::make_unique<TFindDlg>(this); });
    if (dlg.Execute() != TFindDlg::mrOk)
        return;
    // The letters A to Z of the text are lowered by the search.
    FindResults = FindRecords(Database, static_cast<TFindField>(dlg.Field()), ToAnsi(dlg.SearchText()));
    if (FindResults.empty()) {
        MessageBox(this, "No files matched the search text.", "Find Files...", MB_OK | MB_ICONINFORMATION);
        return;
    }
    SelCombo->setCurrentIndex(skFindResult);
    SelComboChange(nullptr);
    (FileListIcons->isVisible() ? static_cast<QWidget*>(FileListIcons) : FileList)->setFocus();
    UpdateStatus();
}

void TMainTunecrate::ShowCustomList()
{
    selItems_ = CustomList;
    QStringList items;
    for (int i = 0; i < CustomList.Count(); ++i)
        items << FromAnsi(CustomList[i]);
    SelList->clear();
    SelList->addItems(items);
}

void TMainTunecrate::miAddClick()
{
    if (SelKind() != skCustom)
        return;
    TCustomDlg& dlg = Windows.Get<TCustomDlg>([this] { return std::make_unique<TCustomDlg>(this); });
    if (dlg.Execute() != TCustomDlg::mrOk)
        return;
    const std::string text = Trim(ToAnsi(dlg.Text()));
    dlg.Edit1->setText(FromAnsi(text));
    if (text.empty())
        return;
    // Appended as it is: the custom texts keep the order they were added
    // in, and a text may come twice.
    CustomList.Add(text);
    ShowCustomList();
}

void TMainTunecrate::miRemoveClick()
{
    const int row = SelList->currentRow();
    if (SelKind() != skCustom || row < 0 || row >= CustomList.Count())
        return;
    CustomList.Delete(row);
    ShowCustomList();
}

void TMainTunecrate::CustomPopupPopup()
{
    miCustomRemove->setEnabled(SelList->count() > 0);
}

void TMainTunecrate::Open1Click()
{
    FileDialogRequest r;
    r.kind = FileDialogRequest::Open;
    r.owner = this;
    r.title = "Open Database...";
    r.filter = "Databases|*.dat";
    r.defaultSuffix = "dat";
    r.directory = FromPath(DatPath);
    const std::optional<QString> chosen = RunFileDialog(r);
    if (!chosen)
        return;
    // The name keeps its case; only the extension compares without it.
    const std::string name = ToPath(*chosen);
    if (!SameText(ExtractFileExt(name), ".dat")) {
        MessageBox(this, "Not a Tunecrate Database file.", "File Error...", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    bool saved = false;
    try {
        saved = SaveCurrentDatabase();
    } catch (const std::exception&) {
        saved = false;
    }
    if (!saved) {
        MessageBox(this, "The current database couldn't be saved.", "File Error...", MB_OK | MB_ICONSTOP);
        return;
    }

    DatPath = ExtractFilePath(name);
    DatabaseName = name;
    // The about box shows the load's progress; it keeps this window
    // disabled while it is up.
    TAboutDlg& about = AboutDlg();
    struct AboutBack {
        TAboutDlg& about;
        ~AboutBack()
        {
            about.SetSplashMode(false);
            about.close();
        }
    } back{about};
    about.SetSplashMode(true);
    about.Progress->setValue(0);
    about.show();
    QApplication::processEvents();
    // Nothing may play or point into the records that go: the catalogue
    // detaches the find result, the rows, the current song and the
    // playlist before it frees them.
    Player->Stop(false);
    LoadCurrentDatabase(&about, about.Progress);
    miSave->setEnabled(ExtractFileName(DatabaseName) != "Untitled.dat");
    RebuildSelectorLists();
    SelCombo->setCurrentIndex(skAll);
    SelComboChange(nullptr);
    UpdateCaption();
}

void TMainTunecrate::Setuip1Click()
{
    TGeneralDlg& dlg = Windows.Get<TGeneralDlg>([this] {
        TGeneralDlgHost host;
        host.MapPermanently = [this](char from, char to) {
            // The selector's values first, then every record's folder.
            for (int i = 0; i < selItems_.Count(); ++i) {
                std::string v = selItems_[i];
                if (!v.empty() && v[0] == from) {
                    v[0] = to;
                    selItems_.SetStrings(i, v);
                    if (QListWidgetItem* item = SelList->item(i))
                        item->setText(FromAnsi(v));
                }
            }
            MapDrivePaths(Database, from, to);
            RefreshVisibleSelection();
        };
        return std::make_unique<TGeneralDlg>(std::move(host), this);
    });
    TGeneralOptions o{SeqExe, SeqAuto, DriveAlias, DriveFrom, DriveTo};
    if (dlg.Execute(o) != TGeneralDlg::mrOk)
        return;
    SeqExe = o.SeqExe;
    SeqAuto = o.SeqAuto;
    DriveAlias = o.DriveAlias;
    DriveFrom = o.DriveFrom;
    DriveTo = o.DriveTo;
}

} // namespace tcr
