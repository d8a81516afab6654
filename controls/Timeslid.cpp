/*
 * Draws and runs a horizontal position slider with a ruler below it, counted in seconds or in
 * bars, and two step buttons at its right end. Thumb drags, clicks on the track, button presses
 * and keys all end in SetCur, which picks the setter for the current mode. That setter clamps,
 * stores, raises OnChange and then has RefreshThumb invalidate just the strip the thumb crossed.
 * Painting works the thumb's place out again from the value, so thumb_ is a cached pixel position
 * and never the source of the value. One timer repeats both track paging and button steps, with
 * repeat_ telling which, and OnEndMove follows when the user lets go.
 */
#include "controls/Timeslid.h"

#include "controls/ControlPaint.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdint>

namespace tcr {

using paint::Line;
using paint::PolyLine;

namespace {

// Minutes, then seconds padded to two digits: 125 gives 2'05.
QString TimeLabel(int seconds)
{
    return QString::asprintf("%d'%.2d", seconds / 60, seconds % 60);
}

// A step button: the button as the style draws it, with its triangle glyph
// in the button's text colour (black in the usual palettes).
class TStepButton : public QToolButton {
public:
    TStepButton(QWidget* parent, const char* glyph) : QToolButton(parent), glyph_(paint::Glyph(glyph))
    {
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter p(this);
        QStyleOptionToolButton opt;
        initStyleOption(&opt);
        // The style draws only the button's frame and background; the triangle is painted over it
        // below in the palette's colour.
        opt.icon = QIcon();
        opt.text.clear();
        p.drawComplexControl(QStyle::CC_ToolButton, opt);
        if (glyph_.isNull())
            return;
        QPixmap tinted(glyph_.size());
        tinted.fill(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        // The glyph serves as a stencil: the pixmap is one flat colour, and the mask cuts it to
        // the triangle's shape.
        tinted.setMask(glyph_.mask());
        const int shift = isDown() ? 1 : 0;
        p.drawPixmap((width() - tinted.width()) / 2 + shift, (height() - tinted.height()) / 2 + shift, tinted);
    }

private:
    QPixmap glyph_;
};

QToolButton* MakeStepButton(QWidget* parent, const char* glyph, int w, int h)
{
    auto* b = new TStepButton(parent, glyph);
    b->setFixedSize(w, h);
    return b;
}

} // namespace

TTimeSlider::TTimeSlider(QWidget* parent) : QWidget(parent)
{
    // One timer serves both kinds of repeat. The first step is taken directly at the press, so the
    // timer only supplies the later ones, five a second.
    timer_ = new QTimer(this);
    timer_->setInterval(200);
    connect(timer_, &QTimer::timeout, this, [this] { OnTimer(); });
    // Qt no longer clears the background before a paint, so paintEvent must fill the exposed area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    resize(100, 40);
    forward_ = MakeStepButton(this, "RIGHT", buttonWidth_, buttonHeight_);
    back_ = MakeStepButton(this, "LEFT", buttonWidth_, buttonHeight_);
    // The buttons' mouse events are handled in eventFilter; without the filters a press would not
    // move the slider.
    forward_->installEventFilter(this);
    back_->installEventFilter(this);
    PlaceButtons();
}

TTimeSlider::~TTimeSlider() = default;

// --- geometry ---------------------------------------------------------------

int TTimeSlider::TrackLength() const { return width() - 44 - 2 * margin_; }

int TTimeSlider::TextHeight() const { return QFontMetrics(font()).height(); }

int TTimeSlider::BaseLine() const { return height() - TextHeight() - 2 - margin_; }

// Gives the first listed step strictly greater than s: 21 becomes 30, and 30 becomes 45. From 480
// upward s itself is returned. A raw step of 0 becomes 5, so the result can be used as a divisor.
int TTimeSlider::TimeStep(int s)
{
    static const int steps[] = {5, 10, 15, 30, 45, 60, 90, 120, 180, 240, 360, 480};
    for (int step : steps)
        if (step > s)
            return step;
    return s;
}

// The number of units that spacing pixels cover when length units fill the track. With a spacing
// of 36, a length of 300 and a track of 500 pixels, 10800 / 500 gives 21. The result can be 0,
// which callers must deal with before dividing by it.
int TTimeSlider::RawStep(int spacing, int length, int trackLength)
{
    // The product is kept to 16 bits, as the ruler always did.
    const std::int64_t product = (std::int64_t(spacing) * length) % 65536;
    return trackLength > 0 ? int(product / trackLength) : 0;
}

// Left edge of the thumb before the margin is added, from 2 at the start to TrackLength() - 9 at
// the end. With a track of 411 pixels, a total of 200 and a position of 50, it is 400 * 50 / 200 +
// 2 = 102. The product is taken in 64 bits so that long totals do not overflow.
int TTimeSlider::ComputeThumb() const
{
    const int total = Total();
    if (total == 0)
        return 2;
    return int(std::int64_t(TrackLength() - 11) * Cur() / total) + 2;
}

// The thumb is 9 pixels wide, so its point is in column x + 4; other methods add that 4 when they
// need the point. The last row is BaseLine() - 4, where DrawThumb ends the point.
QRect TTimeSlider::ThumbRect(int t) const
{
    const int x = t + margin_;
    const int top = margin_ + 2;
    return QRect(x, top, 9, std::max(0, BaseLine() - 3 - top));
}

// Starts at BaseLine() - 2, the top pixel of the tick marks, and so takes in ticks and labels but
// stays clear of ThumbRect.
QRect TTimeSlider::RulerRect() const
{
    const int top = height() - TextHeight() - 4 - margin_;
    return QRect(0, top, width(), height() - top);
}

void TTimeSlider::RefreshThumb()
{
    // Many small changes of value land on the same pixel, and these cost no repaint.
    const int t = ComputeThumb();
    if (t == thumb_)
        return;
    // The old and the new thumb, and the channel between them.
    const int a = std::min(t, thumb_) + margin_ + 4, b = std::max(t, thumb_) + margin_ + 4;
    update(QRegion(ThumbRect(thumb_)) + QRegion(ThumbRect(t)) + QRegion(a, trackTop_ + 2, b - a + 1, trackHeight_ + 1));
    // Stored only after the update, which needs the old place to erase the thumb there.
    thumb_ = t;
}

void TTimeSlider::PlaceButtons()
{
    const int top = margin_ + 2;
    forward_->move(width() - margin_ - buttonWidth_ - 2, top);
    back_->move(width() - margin_ - 2 * buttonWidth_ - 2, top);
}

// --- properties -------------------------------------------------------------

void TTimeSlider::SetButtonWidth(int v)
{
    buttonWidth_ = v;
    forward_->setFixedSize(buttonWidth_, buttonHeight_);
    back_->setFixedSize(buttonWidth_, buttonHeight_);
    PlaceButtons();
}

// The buttons hang from a fixed top edge, so a new height does not call for PlaceButtons.
void TTimeSlider::SetButtonHeight(int v)
{
    buttonHeight_ = v;
    forward_->setFixedSize(buttonWidth_, buttonHeight_);
    back_->setFixedSize(buttonWidth_, buttonHeight_);
}

void TTimeSlider::SetTotalTime(int v)
{
    // At least 1, because the ruler divides by it.
    totalTime_ = std::max(1, v);
    if (mode_ == TSliderMode::smTime)
        update(RulerRect());
    // Clamps the position to the new total. If the total drops to 60 while the position is 90, the
    // position becomes 60 and OnChange is raised.
    SetCurTime(curTime_);
    if (mode_ == TSliderMode::smTime)
        RefreshThumb();
}

void TTimeSlider::SetMeasures(int v)
{
    v = std::max(1, v);
    if (v == measures_)
        return;
    measures_ = v;
    if (mode_ == TSliderMode::smMeasure)
        update(RulerRect());
    SetCurMeasure(curMeasure_);
    if (mode_ == TSliderMode::smMeasure)
        RefreshThumb();
}

void TTimeSlider::SetSliderMode(TSliderMode v)
{
    if (v == mode_)
        return;
    mode_ = v;
    // Taken over directly, without RefreshThumb, because the whole control is repainted anyway.
    thumb_ = ComputeThumb();
    update();
}

// Works in either mode: the value is stored and OnChange raised even while the slider shows bars,
// but the thumb moves only in time mode. An unchanged value returns early, so a handler that sets
// the same time again does not loop.
void TTimeSlider::SetCurTime(int v)
{
    v = std::clamp(v, 0, totalTime_);
    if (v == curTime_)
        return;
    curTime_ = v;
    if (OnChange)
        OnChange(this, curTime_, curMeasure_);
    if (mode_ == TSliderMode::smTime)
        RefreshThumb();
}

void TTimeSlider::SetCurMeasure(int v)
{
    v = std::clamp(v, 0, measures_);
    if (v == curMeasure_)
        return;
    curMeasure_ = v;
    if (OnChange)
        OnChange(this, curTime_, curMeasure_);
    if (mode_ == TSliderMode::smMeasure)
        RefreshThumb();
}

void TTimeSlider::SetCur(int v)
{
    if (mode_ == TSliderMode::smTime)
        SetCurTime(v);
    else
        SetCurMeasure(v);
}

void TTimeSlider::SetMargin(int v)
{
    v = std::max(0, v);
    if (v == margin_)
        return;
    margin_ = v;
    thumb_ = ComputeThumb();
    PlaceButtons();
    update();
}

// --- drawing ----------------------------------------------------------------

void TTimeSlider::DrawGroove(QPainter& p) const
{
    const int x1 = margin_ + 2, x2 = margin_ + TrackLength();
    const int y1 = trackTop_ + 2, y2 = trackTop_ + 2 + trackHeight_;
    // The channel: the part already played in the highlight colour, up to
    // the thumb's point, the rest in the window colour.
    const int played = std::clamp(thumb_ + margin_ + 4, x1 + 1, x2);
    paint::FillRect(p, x1 + 1, y1 + 1, played, y2, palette().color(QPalette::Highlight));
    paint::FillRect(p, played, y1 + 1, x2, y2, palette().color(QPalette::Base));
    p.setPen(paint::BtnShadow(this));
    // PolyLine leaves out its last point, and each of these two lines starts at the corner the
    // other leaves out, so together they close the frame.
    PolyLine(p, {{x1, y2}, {x1, y1}, {x2, y1}});
    p.setPen(paint::BtnHighlight(this));
    PolyLine(p, {{x2, y1}, {x2, y2}, {x1, y2}});
}

void TTimeSlider::DrawThumb(QPainter& p, int t) const
{
    const int x = t + margin_, top = margin_ + 2, y0 = BaseLine();
    const QColor face = palette().color(backgroundRole());
    // The bar, then the point narrowing to one pixel 4 pixels above the base line.
    paint::FillRect(p, x, top, x + 9, y0 - 7, face);
    // Four rows of 7, 5, 3 and 1 pixels, each one pixel shorter on both sides, down to the point
    // at x + 4.
    for (int r = 1; r <= 4; ++r)
        paint::FillRect(p, x + r, y0 - 8 + r, x + 9 - r, y0 - 7 + r, face);
    p.setPen(paint::BtnHighlight(this));
    PolyLine(p, {{x + 4, y0 - 4}, {x, y0 - 8}, {x, top}, {x + 8, top}, {x + 8, y0 - 8}, {x + 4, y0 - 4}});
    Line(p, {x + 3, y0 - 5}, {x, y0 - 8});
    p.setPen(palette().color(QPalette::Shadow));
    // Goes over the right side of the highlight outline just drawn, so the dark edge must come
    // after the light one.
    PolyLine(p, {{x + 8, top}, {x + 8, y0 - 8}, {x + 3, y0 - 3}});
    p.setPen(paint::BtnShadow(this));
    PolyLine(p, {{x + 7, top + 1}, {x + 7, y0 - 8}, {x + 3, y0 - 4}});
    p.setPen(palette().color(QPalette::Midlight));
    PolyLine(p, {{x + 3, y0 - 6}, {x + 1, y0 - 8}, {x + 1, top + 1}, {x + 7, top + 1}});
}

void TTimeSlider::DrawTimeRuler(QPainter& p) const
{
    const QFontMetrics fm(font());
    const int m = margin_, tl = TrackLength(), y0 = BaseLine(), asc = fm.ascent();
    // Room for one label plus a gap of 12 pixels; the step is chosen so that labels stay about
    // this far apart.
    const int spacing = fm.horizontalAdvance(QStringLiteral("0'00")) + 12;
    if (tl <= 2)
        return;
    const int step = TimeStep(RawStep(spacing, totalTime_, tl));
    auto text = [&](int x, const QString& s) { p.drawText(x, y0 + 3 + asc, s); };
    // Stands under the thumb's point at position 0: left edge 2 plus 4, after the margin. The end
    // tick at tl - 5 matches the point at the full total in the same way.
    Line(p, {m + 6, y0}, {m + 6, y0 - 3});
    text(m + 4, QStringLiteral("0'00"));
    // A piece shorter than one step gets the zero label alone.
    if (totalTime_ / step == 0)
        return;
    // Pixels between ticks. With a track of 500, a total of 300 and a step of 30, it is 488 * 30 /
    // 300 = 48.8, and k is 487 / 48 = 10. The floor of 1.0 keeps int(dist) from becoming a zero
    // divisor.
    const double dist = std::max(1.0, double((tl - 12) * step) / totalTime_);
    const int k = (tl - 13) / int(dist);
    for (int i = 1; i <= k; ++i) {
        const int x = int(i * dist) + m + 6;
        Line(p, {x, y0}, {x, y0 - 3});
        // The last regular tick gets no label, which leaves room for the label of the total beside
        // it.
        if (i < k)
            text(int(i * dist) + m + 3, TimeLabel(step * i));
    }
    Line(p, {m + tl - 5, y0}, {m + tl - 5, y0 - 3});
    text(m + tl - 8, TimeLabel(totalTime_));
    const QString unit = QStringLiteral("m's");
    text(width() - m - fm.horizontalAdvance(unit), unit);
}

void TTimeSlider::DrawBarRuler(QPainter& p) const
{
    const QFontMetrics fm(font());
    const int m = margin_, tl = TrackLength(), y0 = BaseLine(), asc = fm.ascent();
    const int spacing = fm.horizontalAdvance(QString::number(measures_)) + 12;
    if (tl <= 2)
        return;
    // Bars use the raw step without rounding to a list, so labels may run 7, 14, 21. Few bars on a
    // long track give a raw step of 0, hence the floor of 1.
    const int step = std::max(1, RawStep(spacing, measures_, tl));
    auto text = [&](int x, const QString& s) { p.drawText(x, y0 + 3 + asc, s); };
    Line(p, {m + 6, y0}, {m + 6, y0 - 3});
    text(m + 4, QStringLiteral("0"));
    if (measures_ / step > 0) {
        const double dist = std::max(1.0, double((tl - 12) * step) / measures_);
        const int k = (tl - 13) / int(dist);
        for (int i = 1; i <= k; ++i) {
            const int x = int(i * dist) + m + 6;
            Line(p, {x, y0}, {x, y0 - 3});
            if (i < k)
                text(int(i * dist) + m + 4, QString::number(step * i));
        }
    }
    Line(p, {m + tl - 5, y0}, {m + tl - 5, y0 - 3});
    text(m + tl - 8, QString::number(measures_));
    const QString unit = QStringLiteral("bars");
    text(width() - m - fm.horizontalAdvance(unit), unit);
}

// Dots on every second pixel make the focus frame. Its bottom row is BaseLine() + 2, between the
// ticks and the labels, which start one row lower.
void TTimeSlider::DrawFocus(QPainter& p) const
{
    if (!hasFocus())
        return;
    const int m = margin_, w = width();
    const int b = height() + 1 - TextHeight() - m;
    QPolygon dots;
    for (int i = m; i <= (w - 1 - m) / 2 - 1; ++i)
        dots << QPoint(2 * i, m) << QPoint(2 * i, b - 1);
    for (int i = m; i <= b / 2 - 1; ++i)
        dots << QPoint(m, 2 * i) << QPoint(w - 2 - m, 2 * i);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawPoints(dots);
}

void TTimeSlider::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    p.fillRect(e->rect(), palette().color(backgroundRole()));
    p.setFont(font());
    // The thumb's place comes first: the played part of the groove ends at
    // it, and a resize since the last paint has moved it.
    thumb_ = ComputeThumb();
    DrawGroove(p);
    // A move of the thumb alone normally leaves the ruler out of the exposed area, and its text is
    // then not laid out again.
    if (e->rect().intersects(RulerRect())) {
        p.setPen(paint::WindowText(this));
        if (mode_ == TSliderMode::smTime)
            DrawTimeRuler(p);
        else
            DrawBarRuler(p);
    }
    DrawThumb(p, thumb_);
    DrawFocus(p);
}

void TTimeSlider::resizeEvent(QResizeEvent* e)
{
    PlaceButtons();
    QWidget::resizeEvent(e);
}

// --- user moves -------------------------------------------------------------

void TTimeSlider::RaiseEndMove()
{
    if (OnEndMove)
        OnEndMove(this);
}

void TTimeSlider::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(e);
    setFocus(Qt::MouseFocusReason);
    const QPoint pt = e->position().toPoint();
    if (pt.y() >= height() - TextHeight() - 2)
        return; // the label strip
    // Grabbing the thumb changes nothing yet; the value follows the first mouse move.
    if (thumb_ < pt.x() && pt.x() < thumb_ + 9) {
        dragging_ = true;
        moving_ = true;
        return;
    }
    moving_ = true;
    clickX_ = pt.x();
    // The direction is fixed at the press and kept for all repeats.
    forwardDir_ = pt.x() > thumb_;
    repeat_ = Repeat::Paging;
    // Started before the first step, because PagingStep stops the timer when that step already
    // reaches the click.
    timer_->start();
    PagingStep();
}

void TTimeSlider::mouseMoveEvent(QMouseEvent* e)
{
    if (!dragging_)
        return QWidget::mouseMoveEvent(e);
    const int x = std::max(-32000, e->position().toPoint().x());
    // Keeps the division valid when the control is too narrow to have a track.
    const int tl = std::max(1, TrackLength());
    SetCur(int(std::int64_t(Total()) * std::max(0, x - margin_) / tl));
}

void TTimeSlider::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(e);
    // A press on the label strip sets neither flag, so by itself it ends without OnEndMove.
    if (dragging_ || moving_) {
        dragging_ = false;
        moving_ = false;
        timer_->stop();
        RaiseEndMove();
    }
}

// Moves by largeMove_ while the thumb would still fall short of the click, then jumps to the
// clicked place. With no margin, a track of 400, a total of 100, a largeMove_ of 10 and a click at
// 200, d is 40 pixels; the position goes 10, 20, 30, 40 and then 400ths of the click give 50.
void TTimeSlider::PagingStep()
{
    const int m = margin_;
    const int tl = std::max(1, TrackLength());
    const int total = Total();
    const int d = (tl / total) * largeMove_;
    if (forwardDir_ && thumb_ + m + 9 + d < clickX_)
        SetCur(Cur() + largeMove_);
    else if (!forwardDir_ && thumb_ + m - d > clickX_)
        SetCur(Cur() - largeMove_);
    else
        SetCur(int(std::int64_t(total) * std::max(0, clickX_) / tl));
    // SetCur has already updated thumb_, so this tests the new place. In the example above the
    // thumb is at 196, the click lies within its 9 pixels, and the repeat ends while the mouse
    // button may still be down.
    if (thumb_ + m < clickX_ && clickX_ < thumb_ + m + 9)
        timer_->stop();
}

// SetCur clamps, so holding a button at either end changes nothing and raises no OnChange.
void TTimeSlider::ButtonStep() { SetCur(Cur() + (forwardDir_ ? 1 : -1)); }

void TTimeSlider::OnTimer()
{
    if (repeat_ == Repeat::Paging)
        PagingStep();
    else
        ButtonStep();
}

void TTimeSlider::StepButtonDown(bool forward)
{
    setFocus(Qt::MouseFocusReason);
    moving_ = true;
    forwardDir_ = forward;
    repeat_ = Repeat::Button;
    timer_->start();
    ButtonStep();
}

void TTimeSlider::StepButtonUp()
{
    moving_ = false;
    timer_->stop();
    RaiseEndMove();
}

bool TTimeSlider::eventFilter(QObject* watched, QEvent* e)
{
    auto* button = qobject_cast<QToolButton*>(watched);
    if (button && (button == forward_ || button == back_)) {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        // Qt sends the second press of a quick pair as a double click; without this case every
        // other fast click would be lost.
        case QEvent::MouseButtonDblClick:
            button->setDown(true);
            StepButtonDown(button == forward_);
            // The event stops here and QToolButton never sees it, which is why the pressed look is
            // set by hand with setDown.
            return true;
        case QEvent::MouseButtonRelease:
            // With several mouse buttons held, the move ends only when the last one is up.
            if (static_cast<QMouseEvent*>(e)->buttons() == Qt::NoButton) {
                button->setDown(false);
                StepButtonUp();
            }
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void TTimeSlider::keyPressEvent(QKeyEvent* e)
{
    const int cur = Cur(), total = Total();
    int pos = cur;
    switch (e->key()) {
    case Qt::Key_PageUp: pos = std::max(0, cur - largeMove_); break;
    case Qt::Key_PageDown: pos = std::min(total, cur + largeMove_); break;
    // In bar mode End goes to one below the maximum, while Right and Page Down can still reach the
    // maximum itself.
    case Qt::Key_End: pos = mode_ == TSliderMode::smTime ? totalTime_ : measures_ - 1; break;
    case Qt::Key_Home: pos = 0; break;
    case Qt::Key_Left: if (cur > 0) pos = cur - 1; break;
    case Qt::Key_Right: if (cur < total) pos = cur + 1; break;
    default: break;
    }
    // Other keys, and moves that are already at their limit, go on to the base class and start no
    // move.
    if (pos == cur)
        return QWidget::keyPressEvent(e);
    moving_ = true;
    SetCur(pos);
    // Lets keyReleaseEvent tell a release that ends a move from one that follows an unrelated key.
    keyMoved_ = true;
}

void TTimeSlider::keyReleaseEvent(QKeyEvent* e)
{
    // A held key sends auto-repeat releases between its presses; skipping them gives one OnEndMove
    // for the whole hold.
    if (e->isAutoRepeat() || !keyMoved_)
        return QWidget::keyReleaseEvent(e);
    moving_ = false;
    keyMoved_ = false;
    RaiseEndMove();
}

void TTimeSlider::focusInEvent(QFocusEvent* e)
{
    QWidget::focusInEvent(e);
    // The dotted frame depends on hasFocus(), so gaining or losing focus needs a repaint.
    update();
}

void TTimeSlider::focusOutEvent(QFocusEvent* e)
{
    QWidget::focusOutEvent(e);
    update();
}

} // namespace tcr
