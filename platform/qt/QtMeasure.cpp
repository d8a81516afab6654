// QFontMetrics and QTableView behind the measure and grid interfaces.
#include "platform/qt/QtMeasure.h"

#include "platform/qt/QtCp1252.h"

#include <QAbstractItemModel>
#include <QHeaderView>

namespace tcr {

int QtTextMeasure::TextWidth(std::string_view text) const
{
    return metrics_.horizontalAdvance(Cp1252ToQString(text));
}

int QtTableGrid::ColCount() const
{
    return view_ && view_->model() ? view_->model()->columnCount() : 0;
}

int QtTableGrid::ClientWidth() const
{
    return view_ ? view_->viewport()->width() : 0;
}

int QtTableGrid::ColWidth(int col) const
{
    return view_ ? view_->columnWidth(col) : 0;
}

void QtTableGrid::SetColWidth(int col, int width)
{
    if (!view_)
        return;
    // Any width, as a grid allows, even below the header's usual minimum.
    if (width < view_->horizontalHeader()->minimumSectionSize())
        view_->horizontalHeader()->setMinimumSectionSize(width < 0 ? 0 : width);
    view_->setColumnWidth(col, width < 0 ? 0 : width);
}

} // namespace tcr
