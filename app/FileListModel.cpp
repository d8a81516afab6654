/*
 * Shows the catalogue's records as a table of twelve columns for Qt's views and draws its header.
 * The model holds borrowed record pointers: SetRows replaces them, RemoveRecords drops those about
 * to be freed, and data() reads through them whenever a view asks. Record() is the bounds check
 * that data() relies on. The model and FileListHeader both read SortColumn, which marks the sorted
 * column in bold, so SortColumnChanged has to follow a change of it.
 */
#include "app/FileListModel.h"

#include "app/Browser.h"
#include "app/MainTunecrate.h"
#include "platform/core/DateTime.h"
#include "platform/qt/QtMeasure.h"
#include "platform/qt/QtText.h"

#include <QFont>
#include <QListView>
#include <QPainter>
#include <QStyleOptionHeader>

namespace tcr {

namespace {
QString DateText(std::int32_t dosDate)
{
    TDateTime dt;
    if (dosDate == 0 || !TryFileDateToDateTime(dosDate, dt))
        return QStringLiteral("???");
    try {
        return FromAnsi(DateTimeToStr(dt));
    } catch (const std::exception&) {
        return QStringLiteral("???");
    }
}
} // namespace

QString CellText(const TMidiFile& rec, int column)
{
    switch (column) {
    case 0: return FromAnsi(rec.Name);
    case 1: return FromAnsi(rec.Path);
    case 2: return QString::number(rec.Size);
    case 3: return FromAnsi(rec.Artist);
    case 4: return FromAnsi(rec.Title);
    case 5: return FromAnsi(rec.Comment);
    case 6: return FromAnsi(rec.Maker);
    case 7:
        // A negative length has no time to show. Otherwise it is split into minutes and two-digit
        // seconds: 125 gives "2:05".
        if (rec.Length <= -1)
            return QStringLiteral("--:--");
        return QString::asprintf("%d:%.2d", rec.Length / 60, rec.Length % 60);
    // The mask keeps the index between 0 and 31.
    case 8: return FromAnsi(TypeCodes[rec.Flags & 0x1F]);
    case 9: return DateText(rec.Date);
    case 10: return DateText(rec.Added);
    case 11: return QString::number(rec.Played);
    default: return {};
    }
}

FileListModel::FileListModel(QObject* parent) : QAbstractTableModel(parent), icon_(":/app/smfsmall.png") {}

// The reset makes attached views drop their selection and read everything again.
void FileListModel::SetRows(std::vector<TMidiFile*> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

// Has to run before the records are freed, as a repaint would otherwise read through dangling
// pointers.
void FileListModel::RemoveRecords(const TRecordSet& freed)
{
    if (freed.All()) {
        SetRows({});
        return;
    }
    // From the end, one run of neighbouring rows at a time: the other rows
    // keep their selection and the view its scroll position.
    int row = static_cast<int>(rows_.size()) - 1;
    // With rows A x x B x, where x is freed, the first run is row 4 and the second rows 1 to 2.
    // Going backwards leaves the numbers of the rows still to be checked unchanged.
    while (row >= 0) {
        if (!freed.Contains(rows_[row])) {
            --row;
            continue;
        }
        int first = row;
        while (first > 0 && freed.Contains(rows_[first - 1]))
            --first;
        // Qt must hear of the removal before rows_ changes. Its range includes the last row, while
        // erase stops before its end, hence the + 1 there.
        beginRemoveRows({}, first, row);
        rows_.erase(rows_.begin() + first, rows_.begin() + row + 1);
        endRemoveRows();
        row = first - 1;
    }
}

// Null for a row out of range, including the -1 of an invalid index.
TMidiFile* FileListModel::Record(int row) const
{
    return row >= 0 && row < static_cast<int>(rows_.size()) ? rows_[row] : nullptr;
}

void FileListModel::RowsChanged(int first, int last)
{
    // An empty range, such as 0 to -1, sends no signal.
    if (first <= last)
        emit dataChanged(index(first, 0), index(last, 11));
}

void FileListModel::SortColumnChanged()
{
    // Covers all sections, since the old sorted column loses its bold face as the new one gains
    // it.
    emit headerDataChanged(Qt::Horizontal, 0, 11);
}

void FileListModel::SetListColumns(QListView* view) const
{
    const int width = view->viewport()->width();
    // A viewport 350 wide gives 3 columns of 116; one narrower than 100 still gets a single
    // column, at least 40 wide.
    const int columns = std::max(1, width / 100);
    view->setGridSize(QSize(std::max(40, width / columns), RowHeight));
}

int FileListModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat, so a valid parent, being a cell, has no rows under it.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FileListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 12;
}

QVariant FileListModel::data(const QModelIndex& index, int role) const
{
    const TMidiFile* rec = Record(index.row());
    if (!rec)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return CellText(*rec, index.column());
    case Qt::DecorationRole:
        if (index.column() == 0)
            return icon_;
        return {};
    case Qt::TextAlignmentRole:
        // Size and play count are numbers and line up on the right.
        if (index.column() == 2 || index.column() == 11)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= 12)
        return {};
    if (role == Qt::DisplayRole)
        return FromAnsi(ColumnNames[section]);
    if (role == Qt::FontRole && section == SortColumn) {
        QFont f;
        f.setBold(true);
        return f;
    }
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignBottom);
    return {};
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}

QSize FileListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    // Rows grow beyond RowHeight when the font needs more room.
    s.setHeight(std::max(FileListModel::RowHeight, option.fontMetrics.height() + 4));
    return s;
}

void FileListDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Paths lose their beginning, not their end, so the innermost folder stays readable.
    option->textElideMode = index.column() == 1 ? Qt::ElideLeft : Qt::ElideRight;
}

FileListHeader::FileListHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

QFont FileListHeader::SectionFont(int logical) const
{
    QFont f = font();
    f.setBold(logical == SortColumn);
    return f;
}

QString FileListHeader::Caption(int logical) const
{
    // Measured in the same font that paintSection draws with; a bold caption is wider and may be
    // cut sooner.
    return FromAnsi(HeaderCaption(logical, QtTextMeasure(SectionFont(logical)), sectionSize(logical)));
}

void FileListHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    // The section's face as the style draws it, without its text.
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logicalIndex;
    if (isEnabled())
        opt.state |= QStyle::State_Enabled;
    if (window()->isActiveWindow())
        opt.state |= QStyle::State_Active;
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);

    const QFont f = SectionFont(logicalIndex);
    // Clip, font and pen are put back by the restore below, so they do not carry over to whatever
    // is painted next.
    painter->save();
    painter->setClipRect(rect);
    painter->setFont(f);
    painter->setPen(palette().color(QPalette::ButtonText));
    // Puts the text's lowest part 2 pixels above the bottom: with top 0, height 20 and descent 4
    // the baseline is at 14.
    const int baseline = rect.top() + height() - 2 - QFontMetrics(f).descent();
    painter->drawText(rect.left() + 4, baseline, Caption(logicalIndex));
    painter->restore();
}

} // namespace tcr
