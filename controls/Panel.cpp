/*
 * Paints a panel from the outside in: face, outer bevel, border, inner bevel, then the caption in
 * what is left. The setters store a value and ask for a repaint; Bevel shrinks the shared
 * rectangle as it draws, so the order of the calls in paintEvent sets the layout.
 */
#include "controls/Panel.h"

#include "controls/ControlPaint.h"

#include <QPainter>

namespace tcr {

namespace {

// Draws a bevel of width w just inside r and shrinks r by it.
void Bevel(QPainter& p, QRect& r, TBevelCut cut, int w, const QWidget* owner)
{
    if (cut == TBevelCut::bvNone)
        return;
    const QColor light = paint::BtnHighlight(owner), dark = paint::BtnShadow(owner);
    const QColor& topLeft = cut == TBevelCut::bvRaised ? light : dark;
    const QColor& bottomRight = cut == TBevelCut::bvRaised ? dark : light;
    // One ring per pixel of width, ending early when the panel is too small. The bottom and right
    // edges come last and so own the corners they share with the other two.
    for (int i = 0; i < w && r.width() > 0 && r.height() > 0; ++i) {
        p.fillRect(r.left(), r.top(), r.width(), 1, topLeft);
        p.fillRect(r.left(), r.top(), 1, r.height(), topLeft);
        p.fillRect(r.left(), r.bottom(), r.width(), 1, bottomRight);
        p.fillRect(r.right(), r.top(), 1, r.height(), bottomRight);
        r.adjust(1, 1, -1, -1);
    }
}

} // namespace

TPanel::TPanel(QWidget* parent) : QWidget(parent)
{
    // Qt no longer clears the background, so paintEvent has to cover the whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPanel::SetBevelInner(TBevelCut v)
{
    bevelInner_ = v;
    update();
}

void TPanel::SetBevelOuter(TBevelCut v)
{
    bevelOuter_ = v;
    update();
}

void TPanel::SetBevelWidth(int v)
{
    bevelWidth_ = std::max(1, v);
    update();
}

void TPanel::SetBorderWidth(int v)
{
    borderWidth_ = std::max(0, v);
    update();
}

void TPanel::SetCaption(const QString& v)
{
    caption_ = v;
    update();
}

// The palette is asked at each call, so an unset colour follows palette changes.
QColor TPanel::Color() const { return color_.isValid() ? color_ : paint::BtnFace(this); }

void TPanel::SetColor(const QColor& v)
{
    color_ = v;
    update();
}

void TPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QRect r = rect();
    p.fillRect(r, Color());
    Bevel(p, r, bevelOuter_, bevelWidth_, this);
    // With both bevels 1 wide and a border of 2, the caption's rectangle ends up 4 pixels in from
    // each side.
    r.adjust(borderWidth_, borderWidth_, -borderWidth_, -borderWidth_);
    Bevel(p, r, bevelInner_, bevelWidth_, this);
    if (!caption_.isEmpty()) {
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(r, Qt::AlignCenter, caption_);
    }
}

void TPanel::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Called after the base class has handled the event; an empty callback is skipped.
    if (OnResize)
        OnResize(this);
}

} // namespace tcr
