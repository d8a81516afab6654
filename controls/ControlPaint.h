// Small drawing helpers shared by the controls: pixel-exact lines and
// rectangles in the classic convention (a line leaves out its end point, a
// rectangle from (x1, y1) to (x2, y2) covers x1..x2-1 and y1..y2-1), the
// system colours from a widget's palette, and the glyphs of our resources.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QPoint>

#include <initializer_list>

class QPainter;
class QWidget;

namespace tcr::paint {

// A 1-pixel line from a toward b in the painter's pen colour, b left out.
void Line(QPainter& p, QPoint a, QPoint b);
// Consecutive lines through the points; only the last point is left out.
void PolyLine(QPainter& p, std::initializer_list<QPoint> points);
// Fills x1..x2-1, y1..y2-1.
void FillRect(QPainter& p, int x1, int y1, int x2, int y2, const QColor& c);
// The outline of the same rectangle.
void FrameRect(QPainter& p, int x1, int y1, int x2, int y2, const QColor& c);

// System colours: button face, button shadow, button highlight, window text.
QColor BtnFace(const QWidget* w);
QColor BtnShadow(const QWidget* w);
QColor BtnHighlight(const QWidget* w);
QColor WindowText(const QWidget* w);

// A glyph of the controls' resources (":/controls/<name>.png"); the colour of
// its lower-left pixel becomes transparent.
QPixmap Glyph(const char* name);

} // namespace tcr::paint
