// TProgressBar: the class library's progress bar as a plain value holder.
// Min, Max, Position and Step; Position is kept inside Min..Max; StepIt
// adds Step and wraps to Min past Max, as the class library's bar does.
// The GUI derives from it (or sets OnChange) to show the values.
#pragma once

#include <functional>

namespace tcr {

class TProgressBar {
public:
    TProgressBar() = default;
    TProgressBar(const TProgressBar&) = delete;
    TProgressBar& operator=(const TProgressBar&) = delete;
    virtual ~TProgressBar() = default;

    int Min() const { return min_; }
    int Max() const { return max_; }
    int Position() const { return position_; }
    int Step() const { return step_; }
    // A Max below Min is raised to Min; Position follows the range.
    void SetMin(int v);
    void SetMax(int v);
    void SetRange(int min, int max);
    void SetPosition(int v);
    void SetStep(int v) { step_ = v; }
    void StepIt();
    void StepBy(int delta);

    // Called after every change of a value.
    std::function<void(const TProgressBar&)> OnChange;

protected:
    virtual void Changed();

private:
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    int step_ = 10;
};

} // namespace tcr
