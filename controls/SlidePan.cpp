/*
 * Lets the user resize a panel by dragging a handle docked to one side. The handle's mouse events
 * arrive through eventFilter, which passes them to HandleDown, HandleMove and HandleUp. HandleDown
 * fixes the grab offset and the limits that the later steps rely on. In full mode HandleMove
 * resizes the panel at once; in line mode it shifts a striped line placed in the parent, and
 * HandleUp turns the line's final position into the new size.
 */
#include "controls/SlidePan.h"

#include "controls/ControlPaint.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace tcr {

// --- TSlide -----------------------------------------------------------------

TSlide::TSlide(QWidget* parent) : TPanel(parent)
{
    SetBevelOuter(TBevelCut::bvNone);
    SetBevelInner(TBevelCut::bvNone);
    SetColor(Qt::black);
}

void TSlide::paintEvent(QPaintEvent*)
{
    QPixmap pattern(8, 8);
    {
        QPainter pp(&pattern);
        for (int y = 0; y < 8; ++y)
            pp.fillRect(0, y, 8, 1, y % 2 ? QColor(Qt::black) : paint::BtnFace(this));
    }
    QPainter p(this);
    p.fillRect(rect(), QBrush(pattern));
}

// --- TSlidePanel ------------------------------------------------------------

TSlidePanel::TSlidePanel(QWidget* parent) : TPanel(parent)
{
    // The handle is an ordinary child panel; the event filter brings its mouse events here, in the
    // handle's own coordinates.
    handle_ = new TPanel(this);
    handle_->SetBevelOuter(TBevelCut::bvNone);
    handle_->SetBorderWidth(1);
    handle_->installEventFilter(this);
    line_ = new TSlide(this);
    line_->hide();
    line_->resize(kSlideHandleSize - 2, line_->height());
    // With the defaults at this point, a raised outer bevel of 1 and no border, this is 6 + 2 = 8.
    // Later bevel or border changes do not update it, so HandleDown takes the larger of the two.
    minSize_ = FrameSize();
    LayoutHandle();
}

TSlidePanel::~TSlidePanel()
{
    // The line lives in our parent during a drag; take it back first.
    if (line_ && line_->parentWidget() != this)
        line_->setParent(this);
}

int TSlidePanel::FrameSize() const
{
    int size = kSlideHandleSize + 2 * BorderWidth();
    if (BevelInner() != TBevelCut::bvNone)
        size += 2 * BevelWidth();
    if (BevelOuter() != TBevelCut::bvNone)
        size += 2 * BevelWidth();
    return size;
}

void TSlidePanel::SetHandlePosition(THandlePosition v)
{
    handlePosition_ = v;
    LayoutHandle();
}

void TSlidePanel::SetHandleVisible(bool v)
{
    handleVisible_ = v;
    LayoutHandle();
}

void TSlidePanel::LayoutHandle()
{
    // An invisible handle loses just its bevel; it keeps its place and cursor and can still be
    // dragged.
    handle_->SetBevelInner(handleVisible_ ? TBevelCut::bvRaised : TBevelCut::bvNone);
    switch (handlePosition_) {
    case THandlePosition::hpLeft:
        handle_->resize(kSlideHandleSize, handle_->height());
        handle_->SetAlign(TAlign::alLeft);
        break;
    case THandlePosition::hpRight:
        handle_->resize(kSlideHandleSize, handle_->height());
        handle_->SetAlign(TAlign::alRight);
        break;
    case THandlePosition::hpTop:
        handle_->resize(handle_->width(), kSlideHandleSize);
        handle_->SetAlign(TAlign::alTop);
        break;
    case THandlePosition::hpBottom:
        handle_->resize(handle_->width(), kSlideHandleSize);
        handle_->SetAlign(TAlign::alBottom);
        break;
    }
    handle_->setCursor(Horizontal() ? Qt::SplitHCursor : Qt::SplitVCursor);
}

// Turns a point in the handle into parent coordinates, less 2 pixels each way. With the panel at
// (100, 0) and the handle at its left edge, (3, 10) becomes (101, 8).
QPoint TSlidePanel::ParentPoint(QPoint handlePos) const
{
    // Callers make sure there is a parent.
    return handle_->mapTo(parentWidget(), handlePos - QPoint(kSlidePointerOffset, kSlidePointerOffset));
}

void TSlidePanel::SetSize(int size)
{
    if (Horizontal())
        resize(size, height());
    else
        resize(width(), size);
}

void TSlidePanel::HandleDown(QPoint pos)
{
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    const QPoint pt = ParentPoint(pos);
    dragPoint_ = pt;
    // The distance from the grab point to the panel's origin. Adding it to a later point gives the
    // origin the panel would have there: x 100 grabbed at 101 stores -1.
    offset_ = QPoint(x() - pt.x(), y() - pt.y());
    low_ = std::max(FrameSize(), minSize_);
    const int parentSize = Horizontal() ? parent->width() : parent->height();
    // The parent's size is the upper limit unless a maximum is set that is positive, not below the
    // minimum and smaller than the parent.
    high_ = parentSize;
    if (maxSize_ > 0 && maxSize_ >= minSize_ && maxSize_ < parentSize)
        high_ = maxSize_;
    if (slideType_ != TSlideType::stLine || !line_)
        return;
    // As a child of the parent the line can leave the panel's area. Its position therefore adds
    // the panel's own x or y to the handle's. Changing the parent hides a widget, hence the show
    // below; raise puts it above the siblings.
    line_->setParent(parent);
    if (Horizontal())
        line_->setGeometry(pt.x(), handle_->y() + y(), kSlideHandleSize - 2, handle_->height());
    else
        line_->setGeometry(handle_->x() + x(), pt.y(), handle_->width(), kSlideHandleSize - 2);
    line_->show();
    line_->raise();
}

void TSlidePanel::HandleMove(QPoint pos)
{
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    const QPoint pt = ParentPoint(pos);
    const int px = pt.x(), py = pt.y();
    const bool line = slideType_ == TSlideType::stLine;
    int size = 0;
    bool sideOut = false;
    switch (handlePosition_) {
    case THandlePosition::hpLeft:
        // The far edge stays put: the size is the old right edge less the new left. With x 100,
        // width 200 and offset -1, a move to px 81 gives a left of 80 and a size of 220.
        size = x() - (px + offset_.x()) + width();
        sideOut = px <= 0;
        break;
    case THandlePosition::hpRight:
        // In line mode the panel keeps its width until release, so the shift since the press is
        // added to it. In full mode the width changes during the drag and adding the shift again
        // would pile up, so the size comes straight from the pointer: x 0 and px 194 give 200.
        size = line ? width() - (x() - (px + offset_.x())) : px - x() + kSlideHandleSize;
        sideOut = px >= parent->width() - (line ? 8 : kSlideHandleSize);
        break;
    case THandlePosition::hpTop:
        size = y() - (py + offset_.y()) + height();
        sideOut = py <= 0;
        break;
    case THandlePosition::hpBottom:
        size = line ? height() - (y() - (py + offset_.y())) : py - y() + kSlideHandleSize;
        sideOut = py >= parent->height() - (line ? 8 : kSlideHandleSize);
        break;
    }
    if (size < low_ || size > high_ || sideOut)
        return; // ignored entirely: a size outside the limits is never applied
    if (line) {
        if (!line_)
            return;
        if (Horizontal())
            line_->move(px, line_->y());
        else
            line_->move(line_->x(), py);
        return;
    }
    // Resizing keeps the top-left corner, so with a left or top handle the panel must also move by
    // the same amount to hold its opposite edge.
    SetSize(size);
    if (handlePosition_ == THandlePosition::hpLeft)
        move(px + offset_.x(), y());
    else if (handlePosition_ == THandlePosition::hpTop)
        move(x(), py + offset_.y());
    Realign(parent, this);
}

void TSlidePanel::HandleUp()
{
    // A hidden line means that no line drag was begun, so a stray release changes nothing.
    if (slideType_ != TSlideType::stLine || !line_ || line_->isHidden())
        return;
    // Read while the line still has parent coordinates. A line at 81 with offset -1 gives lx 80,
    // the panel's new left edge. HandleMove refused positions outside the limits, so the last
    // accepted one is used without another check.
    const int lx = line_->x() + offset_.x(), ly = line_->y() + offset_.y();
    line_->hide();
    line_->setParent(this);
    switch (handlePosition_) {
    case THandlePosition::hpLeft:
        // The size is worked out from the old x(), so it has to be set before the move.
        SetSize(x() - lx + width());
        move(lx, y());
        break;
    case THandlePosition::hpRight:
        SetSize(width() - (x() - lx));
        break;
    case THandlePosition::hpTop:
        SetSize(y() - ly + height());
        move(x(), ly);
        break;
    case THandlePosition::hpBottom:
        SetSize(height() - (y() - ly));
        break;
    }
    Realign(parentWidget(), this);
}

// Presses, moves and releases on the handle end here, whichever button is involved, but just the
// left one drags. Qt keeps sending moves to the pressed widget until release, so the drag goes on
// outside the handle.
bool TSlidePanel::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == handle_) {
        switch (e->type()) {
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(e);
            if (me->button() == Qt::LeftButton)
                HandleDown(me->position().toPoint());
            return true;
        }
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(e);
            if (me->buttons() & Qt::LeftButton)
                HandleMove(me->position().toPoint());
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* me = static_cast<QMouseEvent*>(e);
            if (me->button() == Qt::LeftButton)
                HandleUp();
            return true;
        }
        default:
            break;
        }
    }
    return TPanel::eventFilter(watched, e);
}

} // namespace tcr
