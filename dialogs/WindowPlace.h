// Window places free of widgets: a rectangle on the screen, and a place
// restored from the settings kept on the screen's work area.
#pragma once

namespace tcr {

struct TPlace {
    int Left = 0, Top = 0, Width = 0, Height = 0;

    bool operator==(const TPlace&) const = default;
};

// The place kept within the work area: no larger than the area, and moved
// so that it lies wholly inside it.
TPlace ClampToArea(const TPlace& place, const TPlace& area);

} // namespace tcr
