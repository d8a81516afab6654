// The file list's rows: a view over catalogue records (no copies), one row
// per record, twelve columns drawn from the record's fields.
#pragma once

// moc cannot read the C++20 library headers that the catalogue pulls in.
#ifndef Q_MOC_RUN
#include "app/Catalogue.h"
#endif

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <vector>

class QListView;

namespace tcr {

class FileListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit FileListModel(QObject* parent = nullptr);

    void SetRows(std::vector<TMidiFile*> rows);
    // Removes the rows of records about to be freed.
    void RemoveRecords(const TRecordSet& freed);
    const std::vector<TMidiFile*>& Rows() const { return rows_; }
    TMidiFile* Record(int row) const;
    // Repaints the given rows (after their records changed in place).
    void RowsChanged(int first, int last);
    // The header's bold column follows SortColumn.
    void SortColumnChanged();
    // The list view's grid: width div 100 columns, at least one.
    void SetListColumns(QListView* view) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    static constexpr int RowHeight = 18;

private:
    std::vector<TMidiFile*> rows_;
    QPixmap icon_;
};

// The text of one cell, as the list shows it.
QString CellText(const TMidiFile& rec, int column);

// Cells cut with "...": at the start for the folder (its end stays
// visible), at the end for the others.
class FileListDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// The file list's header: each section drawn by the program, its caption
// cut with "..." to the section width less 4, bold for the sort column, at
// 4 pixels from the section's left edge with its bottom 2 pixels above the
// header's.
class FileListHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit FileListHeader(QWidget* parent = nullptr);
    // The caption that the section shows at its present width.
    QString Caption(int logical) const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    QFont SectionFont(int logical) const;
};

} // namespace tcr
