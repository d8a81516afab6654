// TProgressBar values.
#include "platform/core/Progress.h"

namespace tcr {

void TProgressBar::SetMin(int v)
{
    // Raises Max along with Min when needed: SetMin(150) on 0..100 gives 150..150.
    SetRange(v, max_ < v ? v : max_);
}

void TProgressBar::SetMax(int v)
{
    SetRange(min_, v);
}

void TProgressBar::SetRange(int min, int max)
{
    if (max < min)
        max = min;
    min_ = min;
    max_ = max;
    if (position_ < min_)
        position_ = min_;
    if (position_ > max_)
        position_ = max_;
    Changed();
}

void TProgressBar::SetPosition(int v)
{
    if (v < min_)
        v = min_;
    if (v > max_)
        v = max_;
    if (v == position_)
        return;
    position_ = v;
    Changed();
}

void TProgressBar::StepIt()
{
    // The sum is made in long long so that it cannot overflow near the limits of int.
    long long v = static_cast<long long>(position_) + step_;
    // Wrapping drops the excess: in 0..100 with step 10, 95 goes to 0, not 5, while 90 goes to 100
    // and stays there until the next step.
    if (v > max_)
        v = min_;
    position_ = static_cast<int>(v < min_ ? min_ : v);
    Changed();
}

void TProgressBar::StepBy(int delta)
{
    long long v = static_cast<long long>(position_) + delta;
    // Clamped before the cast, which would otherwise change a sum outside int.
    SetPosition(static_cast<int>(v > max_ ? max_ : (v < min_ ? min_ : v)));
}

void TProgressBar::Changed()
{
    if (OnChange)
        OnChange(*this);
}

} // namespace tcr
