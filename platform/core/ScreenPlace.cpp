// Window places kept on the screens.
#include "platform/core/ScreenPlace.h"

#include <algorithm>
#include <cstdint>

namespace tcr {

namespace {
// Edges as 64-bit numbers: Left + Width of values read from a file may not
// fit an int.
struct Span {
    std::int64_t lo, hi; // hi excluded
};
Span Across(const TScreenRect& r) { return {r.Left, std::int64_t(r.Left) + std::max(0, r.Width)}; }
Span Down(const TScreenRect& r) { return {r.Top, std::int64_t(r.Top) + std::max(0, r.Height)}; }

std::int64_t Overlap(Span a, Span b) { return std::max<std::int64_t>(0, std::min(a.hi, b.hi) - std::max(a.lo, b.lo)); }
std::int64_t Gap(Span a, Span b) { return std::max<std::int64_t>({0, b.lo - a.hi, a.lo - b.hi}); }

// Clamps one axis: the length to the screen's, the start so the whole lies on it.
void Fit(int& start, int& length, int screenStart, int screenLength)
{
    length = std::clamp(length, 1, std::max(1, screenLength));
    const std::int64_t last = std::int64_t(screenStart) + std::max(0, screenLength - length);
    start = int(std::clamp<std::int64_t>(start, screenStart, std::max<std::int64_t>(screenStart, last)));
}
} // namespace

TScreenRect PlaceOnNearestScreen(const TScreenRect& place, const std::vector<TScreenRect>& screens)
{
    if (screens.empty())
        return place;
    const TScreenRect* best = nullptr;
    std::int64_t bestOverlap = -1;
    double bestGap = 0;
    for (const TScreenRect& s : screens) {
        const std::int64_t overlap = Overlap(Across(place), Across(s)) * Overlap(Down(place), Down(s));
        const double gx = double(Gap(Across(place), Across(s))), gy = double(Gap(Down(place), Down(s)));
        const double gap = gx * gx + gy * gy;
        if (overlap > bestOverlap || (overlap == 0 && bestOverlap == 0 && gap < bestGap)) {
            best = &s;
            bestOverlap = overlap;
            bestGap = gap;
        }
    }
    TScreenRect p = place;
    Fit(p.Left, p.Width, best->Left, best->Width);
    Fit(p.Top, p.Height, best->Top, best->Height);
    return p;
}

} // namespace tcr
