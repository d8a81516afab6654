// QProgressBar binding of the progress interface.
#include "platform/qt/QtProgress.h"

namespace tcr {

QtProgressBinding::QtProgressBinding(QProgressBar* bar) : bar_(bar)
{
    if (bar) {
        // All three are read before SetRange, since a Changed call would write this object's
        // position over the bar's value.
        const int min = bar->minimum(), max = bar->maximum(), value = bar->value();
        SetRange(min, max);
        SetPosition(value);
    }
}

void QtProgressBinding::Changed()
{
    if (bar_) {
        // The range goes first, because QProgressBar ignores a value outside its current range.
        if (bar_->minimum() != Min() || bar_->maximum() != Max())
            bar_->setRange(Min(), Max());
        if (bar_->value() != Position()) {
            bar_->setValue(Position());
            if (RepaintAtOnce)
                bar_->repaint();
        }
    }
    TProgressBar::Changed();
}

} // namespace tcr
