// Window places kept on the screen.
#include "dialogs/WindowPlace.h"

#include "platform/core/ScreenPlace.h"

namespace tcr {

TPlace ClampToArea(const TPlace& place, const TPlace& area)
{
    // The area is passed as the only screen in the list, so the nearest screen is this one,
    // however far off the place lies.
    const TScreenRect p = PlaceOnNearestScreen({place.Left, place.Top, place.Width, place.Height},
                                               {{area.Left, area.Top, area.Width, area.Height}});
    return {p.Left, p.Top, p.Width, p.Height};
}

} // namespace tcr
