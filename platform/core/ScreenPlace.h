// Window places from settings kept on a screen: a place saved on another
// machine (a larger desktop, a second monitor since removed, numbers edited
// by hand) is moved onto the screen nearest to it and made no larger than
// that screen. Free of widgets; the arithmetic cannot overflow.
#pragma once

#include <vector>

namespace tcr {

struct TScreenRect {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool operator==(const TScreenRect&) const = default;
};

// The place on the screen (work area) it overlaps most, or, overlapping
// none, the one closest to it: no wider or higher than that screen and
// moved the least distance to lie wholly on it. With no screens the place
// stays as it is.
TScreenRect PlaceOnNearestScreen(const TScreenRect& place, const std::vector<TScreenRect>& screens);

} // namespace tcr
