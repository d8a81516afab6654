/*
 * Keeps an integer within its bounds, maps it to a thumb position and back, and paints the result.
 * Value changes pass through SetValue, which clamps, stores, notifies and then has PaintThumb
 * invalidate the old and new thumb bands. Painting records the thumb's band in drawn_, which the
 * next PaintThumb needs to clear it. A drag remembers the pointer row and value of its press, and
 * later moves are measured from those.
 */
#include "controls/Slider.h"

#include "controls/ControlPaint.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>

#include <algorithm>
#include <cstdint>

namespace tcr {

using paint::Line;
using paint::PolyLine;

TSlider::TSlider(QWidget* parent) : QWidget(parent)
{
    // Qt does not erase the background with this attribute, so paintEvent has to fill the exposed
    // area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(50, 200);
}

TSlider::~TSlider() = default;

// An invalid colour means unset. The fallback is looked up on each call, not stored, so setting
// QColor() brings it back.
QColor TSlider::TrackColor() const { return trackColor_.isValid() ? trackColor_ : paint::BtnFace(this); }
QColor TSlider::ThumbColor() const { return thumbColor_.isValid() ? thumbColor_ : paint::BtnFace(this); }
QColor TSlider::Color() const { return color_.isValid() ? color_ : paint::BtnFace(this); }

void TSlider::SetTrackWidth(int v)
{
    if (v == trackWidth_)
        return;
    trackWidth_ = v;
    update();
}

void TSlider::SetTrackColor(const QColor& v)
{
    trackColor_ = v;
    update();
}

void TSlider::SetThumbHeight(int v)
{
    if (v == thumbHeight_)
        return;
    thumbHeight_ = v;
    update();
}

void TSlider::SetThumbColor(const QColor& v)
{
    thumbColor_ = v;
    update();
}

void TSlider::SetColor(const QColor& v)
{
    color_ = v;
    update();
}

void TSlider::SetMinimum(int v)
{
    if (v == minimum_)
        return;
    minimum_ = v;
    // The bound is stored first because SetValue clamps against it: with value 5, a new minimum of
    // 20 moves the value to 20 and raises OnValueChange.
    if (value_ < minimum_)
        SetValue(minimum_);
    update();
}

void TSlider::SetMaximum(int v)
{
    if (v == maximum_)
        return;
    maximum_ = v;
    if (value_ > maximum_)
        SetValue(maximum_);
    update();
}

void TSlider::SetValue(int v)
{
    // Below Minimum first, then above Maximum (Maximum wins when they cross).
    if (v < minimum_)
        v = minimum_;
    if (v > maximum_)
        v = maximum_;
    if (v == value_)
        return;
    // Stored before the callback, so a handler reads the new value and setting the same value
    // again ends at the comparison above.
    value_ = v;
    if (OnValueChange)
        OnValueChange(this);
    PaintThumb();
}

QRect TSlider::ThumbRect() const
{
    const int h = height();
    const int range = maximum_ - minimum_;
    // With height 200, thumb 20, range 0 to 100 and value 25, travel is 180 and d is 45, so the
    // thumb covers rows 135 to 154. The 64-bit product keeps a large range from overflowing.
    const int travel = std::max(0, h - thumbHeight_);
    // No range, or no room to travel: the thumb rests at the bottom.
    const int d = range > 0 ? int(std::int64_t(travel) * (value_ - minimum_) / range) : 0;
    return QRect(QPoint(0, h - d - thumbHeight_), QPoint(width() - 1, h - d - 1));
}

void TSlider::PaintThumb()
{
    // Only the old band and the new thumb are drawn again.
    QRegion region(ThumbRect());
    // Empty until the first paint. Qt merges pending updates, so several changes before one
    // repaint still clear the band last painted.
    if (drawn_)
        region += QRect(0, drawn_->top(), width(), drawn_->height());
    drawn_ = ThumbRect();
    update(region);
}

void TSlider::PaintGroove(QPainter& p) const
{
    const int h = height();
    const int x1 = (width() - trackWidth_) / 2, x2 = x1 + trackWidth_;
    paint::FillRect(p, x1, 0, x2, h, TrackColor());
    paint::FrameRect(p, x1, 0, x2, h, paint::BtnHighlight(this));
    // Shadow goes over the top and left of the highlight frame, which makes the groove look
    // sunken.
    p.setPen(paint::BtnShadow(this));
    Line(p, {x1, 0}, {x2, 0});
    Line(p, {x1, 0}, {x1, h});
}

void TSlider::DrawThumb(QPainter& p, const QRect& r) const
{
    // QRect::bottom() is the last row inside the rectangle, so one is added to get the row past
    // it.
    const int w = width(), top = r.top(), bottom = r.bottom() + 1;
    const QColor face = isEnabled() ? ThumbColor() : QColor(0x80, 0x80, 0x80);
    paint::FillRect(p, 0, top, w - 1, bottom - 1, face);
    paint::FrameRect(p, 0, top, w - 1, bottom - 1, paint::BtnHighlight(this));
    p.setPen(paint::BtnShadow(this));
    PolyLine(p, {{1, bottom - 3}, {1, top + 1}, {w - 2, top + 1}});
    PolyLine(p, {{0, bottom - 1}, {w - 1, bottom - 1}, {w - 1, top - 1}});
    // The value, centred, clipped to the face inside the edges.
    const QRect textRect(QPoint(2, top + 2), QPoint(w - 3, bottom - 3));
    // A thumb less than 5 pixels high or wide has no room for the number.
    if (textRect.isEmpty())
        return;
    p.fillRect(textRect, face);
    p.save();
    p.setClipRect(textRect, Qt::IntersectClip);
    p.setFont(font());
    p.setPen(palette().color(QPalette::ButtonText));
    const QFontMetrics fm(font());
    const QString text = QString::number(value_);
    p.drawText(w / 2 - 1 - fm.horizontalAdvance(text) / 2, top + 1 + fm.ascent(), text);
    p.restore();
}

void TSlider::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    p.fillRect(e->rect(), Color());
    PaintGroove(p);
    drawn_ = ThumbRect();
    DrawThumb(p, *drawn_);
}

void TSlider::RaiseScroll()
{
    if (OnScroll)
        OnScroll(this, value_);
}

void TSlider::mousePressEvent(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    const QRect thumb = ThumbRect();
    // Grabbing the thumb changes nothing yet and raises no OnScroll; the first move does.
    if (e->button() == Qt::LeftButton && thumb.contains(pt)) {
        dragging_ = true;
        startY_ = pt.y();
        startValue_ = value_;
        return;
    }
    if (pt.y() < thumb.top())
        SetValue(value_ + delta_);
    if (pt.y() > ThumbRect().bottom()) // below the thumb as now drawn
        SetValue(value_ - delta_);
    RaiseScroll();
}

void TSlider::mouseMoveEvent(QMouseEvent* e)
{
    if (!dragging_)
        return;
    const int travel = std::max(1, height() - thumbHeight_);
    const int y = e->position().toPoint().y();
    // Measured from the press, so rounding does not add up over many moves. With travel 180 and a
    // range of 100, dragging up 90 pixels adds 50; SetValue clamps the rest.
    SetValue(startValue_ + int(std::int64_t(maximum_ - minimum_) * (startY_ - y) / travel));
    RaiseScroll();
}

void TSlider::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        dragging_ = false;
}

void TSlider::changeEvent(QEvent* e)
{
    // The thumb's face depends on isEnabled().
    if (e->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(e);
}

} // namespace tcr
