// The database browser of the main window: selectors, the file list, its
// header and sorting, the selector caption and the status line.
#include "app/Browser.h"
#include "app/FileListModel.h"
#include "app/MainTunecrate.h"
#include "platform/core/Cursor.h"
#include "platform/qt/QtText.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QTreeView>

namespace tcr {

namespace {
// Fills the file list from a selector kind and a value, and keeps the caption, status line and
// info edits in step with it. SelComboChange puts the texts of a kind into SelList; a click on one
// goes through SelListClick to FillFileList or ShowFindResult, which hand new rows to FileModel.
// selItems_ holds the same texts in the same order as SelList, so one row number serves both.
// SelValue keeps the chosen text between refills, which lets a header click sort and refill
// without losing the filter.
void ShowStrings(QListWidget* list, const TStringList& strings)
{
    QStringList items;
    items.reserve(strings.Count());
    for (int i = 0; i < strings.Count(); ++i)
        items << FromAnsi(strings[i]);
    // Repainting is held back so the emptied list is not drawn between the clear and the refill.
    list->setUpdatesEnabled(false);
    list->clear();
    list->addItems(items);
    list->setCurrentRow(-1);
    list->clearSelection();
    list->setUpdatesEnabled(true);
}
} // namespace

int TMainTunecrate::SelKind() const
{
    return SelCombo->currentIndex();
}

const std::vector<TMidiFile*>& TMainTunecrate::Rows() const
{
    return FileModel->Rows();
}

std::vector<int> TMainTunecrate::SelectedRows() const
{
    // Whole rows are selected, so the ranges of the selection give the rows
    // at once (asking row by row takes seconds on a large catalogue).
    std::vector<int> rows;
    const QItemSelection sel = FileList->selectionModel()->selection();
    std::size_t count = 0;
    for (const QItemSelectionRange& r : sel)
        count += std::size_t(std::max(0, r.bottom() - r.top() + 1));
    rows.reserve(count);
    for (const QItemSelectionRange& r : sel)
        for (int row = r.top(); row <= r.bottom(); ++row)
            rows.push_back(row);
    // Several ranges can come in any order: 5-6 followed by 2-3 gives 5, 6, 2, 3, which is sorted
    // to 2, 3, 5, 6 and freed of repeats. A single range is already ascending and unique, so it
    // skips this.
    if (sel.size() > 1) {
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    }
    return rows;
}

// Replaces the selection; an empty vector clears it. Rows should come in ascending order, because
// only a step of exactly one extends a run: 2, 3, 4, 7 becomes the ranges 2-4 and 7-7. Column 11
// is the last of the twelve, so whole rows are covered.
void TMainTunecrate::SetListSelection(const std::vector<int>& rows)
{
    // One range for each run of neighbouring rows.
    QItemSelection sel;
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t j = i + 1;
        while (j < rows.size() && rows[j] == rows[j - 1] + 1)
            ++j;
        sel.select(FileModel->index(rows[i], 0), FileModel->index(rows[j - 1], 11));
        i = j;
    }
    FileList->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
}

void TMainTunecrate::SelComboChange(QObject* sender)
{
    // Cleared first, because FillFileList replaces the value only when a selector row is selected
    // and would otherwise filter by the text of the previous kind.
    SelValue.clear();
    const int kind = SelKind();
    const TStringList* values = nullptr;
    switch (kind) {
    case skAll:
        selItems_.Clear();
        SelList->clear();
        FillFileList();
        break;
    case skFindResult:
        selItems_.Clear();
        SelList->clear();
        // Only a call that comes from the duplicates dialog selects the marked records; a null
        // sender, as after Find or a drop, just shows the rows.
        ShowFindResult(sender != nullptr && sender == DuplicatesDialog);
        break;
    case skArtists: values = &Artists; break;
    case skMakers: values = &Makers; break;
    case skDirectories: values = &Directories; break;
    case skTypes: values = &TypeNames; break;
    case skCustom: values = &CustomList; break;
    default: break;
    }
    // The value kinds refill only the selector here. The file rows follow in SelListClick, once a
    // value is picked.
    if (values) {
        selItems_ = *values;
        ShowStrings(SelList, selItems_);
    }
    miCustomAdd->setVisible(kind == skCustom);
    miCustomRemove->setVisible(kind == skCustom);
    miCustomScan->setVisible(kind == skDirectories);
    SelList->setCurrentRow(-1);
    SelIndex = -1;
    UpdateStatus();
}

void TMainTunecrate::SelListClick()
{
    if (SelKind() == skFindResult)
        ShowFindResult(false);
    else
        FillFileList();
    SelIndex = SelList->currentRow();
    UpdateSelectorCaption();
    UpdateStatus();
}

void TMainTunecrate::FillFileList()
{
    const int row = SelList->currentRow();
    // The current row can stay current after a Ctrl+click has unselected it, so the item must also
    // be selected. When the test fails, SelValue keeps its last text and the refill repeats the
    // same filter.
    if (row >= 0 && row < selItems_.Count() && SelList->currentItem() && SelList->currentItem()->isSelected())
        SelValue = selItems_[row];
    THourglass wait; // also restored when the refill fails
    FileModel->SetRows(FilterRecords(Database, SelKind(), SelValue));
    UpdateSelectorCaption();
}

void TMainTunecrate::ShowFindResult(bool select)
{
    std::vector<TMidiFile*> rows(FindResults.begin(), FindResults.end());
    FileModel->SetRows(rows);
    if (select) {
        std::vector<int> marked;
        // The index in this vector serves as the model row, and it rises steadily, so
        // SetListSelection can join neighbours: marks on 0, 2 and 3 become two ranges.
        for (int i = 0; i < static_cast<int>(rows.size()); ++i)
            if (rows[i]->Flags & mfMarked)
                marked.push_back(i);
        SetListSelection(marked);
    }
    UpdateSelectorCaption();
}

void TMainTunecrate::UpdateSelectorCaption()
{
    const std::string kind = ToAnsi(SelCombo->currentText());
    Panel3->setText(FromAnsi(SelectorCaption(kind, SelValue, static_cast<std::int64_t>(Rows().size()),
                                             static_cast<std::int64_t>(Database.size()))));
}

void TMainTunecrate::RebuildSelectorLists()
{
    for (TMyStringList* l : {&Artists, &Makers, &Directories}) {
        l->BeginUpdate();
        l->Clear();
    }
    // The bracketed entries are added with Add, ahead of the sorted values from the records;
    // Directories has none.
    Artists.Add("[Unknown]");
    Artists.Add("[Title Known]");
    Makers.Add("[Unknown]");
    for (const auto& rec : Database) {
        Makers.AddSorted(rec->Maker);
        Artists.AddSorted(rec->Artist);
        Directories.AddSorted(rec->Path);
    }
    for (TMyStringList* l : {&Artists, &Makers, &Directories}) {
        l->EndUpdate();
        // The lambda copies the pointer l, since the loop variable is gone by the time the handler
        // runs.
        l->OnChange = [this, l] { SelectorListChanged(l); };
    }
}

// Refreshes the selector only if the list that changed is the one on show, told by its address.
// The file rows and SelValue stay as they are.
void TMainTunecrate::SelectorListChanged(const TMyStringList* sender)
{
    const int kind = SelKind();
    if (!((kind == skArtists && sender == &Artists) || (kind == skMakers && sender == &Makers) ||
          (kind == skDirectories && sender == &Directories)))
        return;
    // Read before the refill, because emptying the list loses the scroll position.
    const int top = SelList->verticalScrollBar()->value();
    selItems_ = *sender;
    ShowStrings(SelList, selItems_);
    SelList->verticalScrollBar()->setValue(top);
}

void TMainTunecrate::UpdateStatus()
{
    const std::vector<int> rows = SelectedRows();
    const bool any = !rows.empty();
    EArtist->setEnabled(any);
    ETitle->setEnabled(any);
    EComment->setEnabled(any);
    // Only a single row fills the edits. With none or several they are emptied, and the status
    // text is made from the count and the total size, both 0 when nothing is selected.
    if (rows.size() == 1) {
        // The one selected row: the current row may be another one that a
        // Ctrl+click has just unselected.
        const TMidiFile& rec = *FileModel->Record(rows.front());
        EArtist->setText(FromAnsi(rec.Artist));
        ETitle->setText(FromAnsi(rec.Title));
        EComment->setText(FromAnsi(rec.Comment));
        StatusText = OneFileText(rec);
    } else {
        EArtist->clear();
        ETitle->clear();
        EComment->clear();
        std::int64_t total = 0; // 64 bits: thousands of files pass 2 GB
        for (int r : rows)
            total += FileModel->Record(r)->Size;
        StatusText = SelectionText(static_cast<std::int64_t>(rows.size()), total);
    }
    pnlHint->setText(FromAnsi(StatusText));
}

// Enough after records are edited in place: the rows still point to the same records, so both
// views only need to be drawn again.
void TMainTunecrate::RefreshVisibleSelection()
{
    FileList->viewport()->update();
    FileListIcons->viewport()->update();
}

void TMainTunecrate::FileListMouseDown()
{
    QAbstractItemView* view = FileListIcons->isVisible() ? static_cast<QAbstractItemView*>(FileListIcons)
                                                         : static_cast<QAbstractItemView*>(FileList);
    if (!view->hasFocus())
        view->setFocus();
    UpdateFileMenuItems();
}

void TMainTunecrate::UpdateFileMenuItems()
{
    const std::size_t n = SelectedRows().size();
    for (QAction* a : FilePopup->actions()) {
        bool ok = false;
        const int tag = a->data().toInt(&ok);
        // Items without a number in their data, such as separators, keep their state. Tag 2 needs
        // at least one selected row and tag 1 exactly one, so three rows enable the first and
        // disable the second.
        if (!ok)
            continue;
        if (tag == 2)
            a->setEnabled(n >= 1);
        else if (tag == 1)
            a->setEnabled(n == 1);
    }
}

void TMainTunecrate::miSelectAllClick()
{
    // Every row in one range, and the status line written once.
    const int n = FileModel->rowCount();
    if (n > 0) {
        // The flag is up only during the select call, which sends the selection signals;
        // UpdateStatus is then called below, for an empty list too.
        selectingAll_ = true;
        FileList->selectionModel()->select(QItemSelection(FileModel->index(0, 0), FileModel->index(n - 1, 11)),
                                           QItemSelectionModel::ClearAndSelect);
        selectingAll_ = false;
    }
    (FileListIcons->isVisible() ? static_cast<QWidget*>(FileListIcons) : FileList)->setFocus();
    UpdateStatus();
}

void TMainTunecrate::HeaderSectionClick(int column)
{
    if (column < 0 || column > 11)
        return;
    SortColumn = column;
    // The catalogue is sorted even while the find result is on show. FindResults has an order of
    // its own and needs a separate sort, and in both cases the rows are handed to the model again
    // afterwards.
    Catalogue.Sort(column);
    if (SelKind() == skFindResult) {
        SortRecords(FindResults, column);
        ShowFindResult(false);
    } else {
        FillFileList();
    }
    FileModel->SortColumnChanged();
    FileList->header()->viewport()->update();
}

void TMainTunecrate::FileScrollChange(int position)
{
    // The header begins with the column at the scroll bar's position.
    header_rebuilding_ = true;
    QHeaderView* header = FileList->header();
    for (int c = 0; c < 12; ++c) {
        // Position 3 hides columns 0 to 2 and gives columns 3 to 11 their widths from ColWidths
        // again.
        header->setSectionHidden(c, c < position);
        if (c >= position)
            header->resizeSection(c, ColWidths[c]);
    }
    header_rebuilding_ = false;
    FileList->viewport()->update();
}

void TMainTunecrate::miViewListClick()
{
    miViewList->setChecked(true);
    miViewDetails->setChecked(false);
    FileList->setVisible(false);
    FileScroll->setVisible(false);
    // Whether FileListIcons is visible is also how FileListMouseDown and miSelectAllClick tell
    // which view gets the focus, so the two views must be switched together.
    FileListIcons->setVisible(true);
    FileModel->SetListColumns(FileListIcons);
}

void TMainTunecrate::miViewDetailsClick()
{
    miViewList->setChecked(false);
    miViewDetails->setChecked(true);
    FileListIcons->setVisible(false);
    FileList->setVisible(true);
    FileScroll->setVisible(true);
}

} // namespace tcr
