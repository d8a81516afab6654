// What the Qt-free code needs of the GUI, as small interfaces:
//   TTextMeasure  the width in pixels of a Windows-1252 text in a font
//   TGrid         a grid's columns and client width
// The GUI implements them over QFontMetrics and its table widgets.
#pragma once

#include <string_view>

namespace tcr {

class TTextMeasure {
public:
    virtual ~TTextMeasure() = default;
    virtual int TextWidth(std::string_view text) const = 0;
};

class TGrid {
public:
    virtual ~TGrid() = default;
    virtual int ColCount() const = 0;
    virtual int ClientWidth() const = 0;
    virtual int ColWidth(int col) const = 0;
    virtual void SetColWidth(int col, int width) = 0;
};

} // namespace tcr
