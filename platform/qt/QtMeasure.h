// The text-width measure and grid interfaces over Qt:
//   QtTextMeasure  widths from QFontMetrics of a font (texts are Windows-1252)
//   QtTableGrid    the columns of a QTableView (or QTableWidget)
#pragma once

#include "platform/core/Gui.h"

#include <QFont>
#include <QFontMetrics>
#include <QPointer>
#include <QTableView>

namespace tcr {

class QtTextMeasure : public TTextMeasure {
public:
    explicit QtTextMeasure(const QFont& font) : metrics_(font) {}
    explicit QtTextMeasure(const QFontMetrics& metrics) : metrics_(metrics) {}
    int TextWidth(std::string_view text) const override;

private:
    QFontMetrics metrics_;
};

class QtTableGrid : public TGrid {
public:
    explicit QtTableGrid(QTableView* view) : view_(view) {}
    int ColCount() const override;
    int ClientWidth() const override;
    int ColWidth(int col) const override;
    void SetColWidth(int col, int width) override;

private:
    QPointer<QTableView> view_;
};

} // namespace tcr
