// Window places kept on the screen.
#include "dialogs/WindowPlace.h"

#include <algorithm>

namespace tcr {

TPlace ClampToArea(const TPlace& place, const TPlace& area)
{
    TPlace p = place;
    // Size goes first, as the position's bounds depend on it: Left 900 and Width 300 in an area
    // from 0 to 1000 give Left 700.
    p.Width = std::clamp(p.Width, 1, std::max(1, area.Width));
    p.Height = std::clamp(p.Height, 1, std::max(1, area.Height));
    p.Left = std::clamp(p.Left, area.Left, area.Left + std::max(0, area.Width - p.Width));
    p.Top = std::clamp(p.Top, area.Top, area.Top + std::max(0, area.Height - p.Height));
    return p;
}

} // namespace tcr
