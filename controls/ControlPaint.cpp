/*
 * Draws lines and rectangles pixel by pixel in half-open coordinates, reads colours from a
 * widget's palette and loads glyphs from the compiled-in resources. PolyLine builds on Line, and
 * Glyph registers the resources the first time it is called.
 */
#include "controls/ControlPaint.h"

#include <QBitmap>
#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <QWidget>

#include <cstdlib>

// Stands outside the namespace because Q_INIT_RESOURCE does not work inside one.
static void InitControlResources()
{
    Q_INIT_RESOURCE(controls);
}

namespace tcr::paint {

void Line(QPainter& p, QPoint a, QPoint b)
{
    // Bresenham from a to b, without b.
    int x = a.x(), y = a.y();
    // dy is kept negative, so a single error term serves both axes and all directions. From (0, 0)
    // to (3, 1) the loop plots (0, 0), (1, 0) and (2, 1).
    const int dx = std::abs(b.x() - x), dy = -std::abs(b.y() - y);
    const int sx = x < b.x() ? 1 : -1, sy = y < b.y() ? 1 : -1;
    int err = dx + dy;
    QPolygon pts;
    pts.reserve(dx - dy + 1);
    while (x != b.x() || y != b.y()) {
        pts << QPoint(x, y);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    if (!pts.isEmpty())
        p.drawPoints(pts);
}

void PolyLine(QPainter& p, std::initializer_list<QPoint> points)
{
    const QPoint* prev = nullptr;
    for (const QPoint& pt : points) {
        // A corner is left out by the line that ends there and drawn by the one that starts there,
        // so it is painted once.
        if (prev)
            Line(p, *prev, pt);
        prev = &pt;
    }
}

void FillRect(QPainter& p, int x1, int y1, int x2, int y2, const QColor& c)
{
    if (x2 > x1 && y2 > y1)
        p.fillRect(x1, y1, x2 - x1, y2 - y1, c);
}

void FrameRect(QPainter& p, int x1, int y1, int x2, int y2, const QColor& c)
{
    if (x2 <= x1 || y2 <= y1)
        return;
    p.fillRect(x1, y1, x2 - x1, 1, c);
    p.fillRect(x1, y2 - 1, x2 - x1, 1, c);
    p.fillRect(x1, y1, 1, y2 - y1, c);
    p.fillRect(x2 - 1, y1, 1, y2 - y1, c);
}

QColor BtnFace(const QWidget* w) { return w->palette().color(QPalette::Button); }
QColor BtnShadow(const QWidget* w) { return w->palette().color(QPalette::Dark); }
QColor BtnHighlight(const QWidget* w) { return w->palette().color(QPalette::Light); }
QColor WindowText(const QWidget* w) { return w->palette().color(QPalette::WindowText); }

QPixmap Glyph(const char* name)
{
    // The static initialiser runs the registration once, before the first picture is read.
    static const bool loaded = (InitControlResources(), true);
    (void)loaded;
    QImage img(QStringLiteral(":/controls/%1.png").arg(QLatin1String(name)));
    // A missing picture gives a null pixmap; the pixel read below needs at least one row.
    if (img.isNull())
        return {};
    QPixmap pm = QPixmap::fromImage(img);
    pm.setMask(QBitmap::fromImage(img.createMaskFromColor(img.pixel(0, img.height() - 1), Qt::MaskInColor)));
    return pm;
}

} // namespace tcr::paint
