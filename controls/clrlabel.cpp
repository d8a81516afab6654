/*
 * Draws one centred line of text with a run of its characters in a second colour. Split cuts the
 * caption into the parts before, inside and after the run; both painting and HighRect measure
 * those parts, so the repainted area matches the drawn run. Setters that change the run store the
 * new state first, then pass the old one to RepaintRuns.
 */
#include "controls/clrlabel.h"

#include <QPainter>

#include <algorithm>

namespace tcr {

TColorLabel::TColorLabel(QWidget* parent) : QWidget(parent) {}

TColorLabel::Runs TColorLabel::Split(const QString& caption, int start, int size)
{
    // The run covers the characters start .. start + size - 1 that exist;
    // a start below 1 only shortens it, so the three runs never overlap.
    const int len = int(caption.size());
    // Widened before adding, because start + size may exceed an int.
    const long long endLong = static_cast<long long>(start) + size; // one past the run
    // Positions count from 1. For "hello", start 2 and size 3 give "h", "ell", "o"; start -1 and
    // size 3 leave just "h" in the run. A negative size gives an empty run.
    const int first = std::clamp(start, 1, len + 1);
    const int end = int(std::clamp<long long>(endLong, first, len + 1));
    return {caption.left(first - 1), caption.mid(first - 1, end - first), caption.mid(end - 1)};
}

QRect TColorLabel::HighRect(int start, int size) const
{
    const QFontMetrics fm(font());
    const Runs runs = Split(caption_, start, size);
    const int x0 = (width() - fm.horizontalAdvance(caption_)) / 2;
    const int x = x0 + fm.horizontalAdvance(runs.before);
    // A little extra on both sides for glyphs that reach past their advance.
    const int pad = std::max(2, fm.height() / 4);
    return QRect(x - pad, 0, fm.horizontalAdvance(runs.high) + 2 * pad, height());
}

void TColorLabel::SetCaption(const QString& v)
{
    if (v == caption_)
        return;
    caption_ = v;
    update();
}

void TColorLabel::SetStart(int v)
{
    if (v == start_)
        return;
    const int old = start_;
    start_ = v;
    RepaintRuns(old, size_);
}

void TColorLabel::SetSize(int v)
{
    if (v == size_)
        return;
    const int old = size_;
    size_ = v;
    RepaintRuns(start_, old);
}

void TColorLabel::SetHighColor(const QColor& v)
{
    if (v == highColor_)
        return;
    highColor_ = v;
    RepaintRuns(start_, size_);
}

void TColorLabel::SetRange(int start, int size)
{
    // Changing both values together costs one repaint and never shows a half-changed run.
    if (start == start_ && size == size_)
        return;
    const int oldStart = start_, oldSize = size_;
    start_ = start;
    size_ = size;
    RepaintRuns(oldStart, oldSize);
}

void TColorLabel::RepaintRuns(int oldStart, int oldSize)
{
    // The old run has to return to the normal colour and the new one to take the highlight.
    QRegion region(HighRect(oldStart, oldSize));
    region += HighRect(start_, size_);
    update(region);
}

void TColorLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(font());
    const QFontMetrics fm(font());
    const Runs runs = Split(caption_, start_, size_);
    // Must stay the same formula as in HighRect, or highlight changes would repaint the wrong
    // place.
    int x = (width() - fm.horizontalAdvance(caption_)) / 2;
    const int y = fm.ascent();
    const QColor ink = palette().color(foregroundRole());
    p.setPen(ink);
    p.drawText(x, y, runs.before);
    x += fm.horizontalAdvance(runs.before);
    p.setPen(highColor_);
    p.drawText(x, y, runs.high);
    x += fm.horizontalAdvance(runs.high);
    p.setPen(ink);
    p.drawText(x, y, runs.after);
}

} // namespace tcr
