// Window places kept on the nearest screen.
#include "platform/core/ScreenPlace.h"

#include <climits>
#include <gtest/gtest.h>

using namespace tcr;

TEST(ScreenPlace, APlaceFromAnotherMachineComesOntoTheNearestScreen)
{
    // Two screens side by side; the right one lower and smaller.
    const std::vector<TScreenRect> screens = {{0, 0, 1920, 1080}, {1920, 200, 1280, 800}};
    // The size is cut to the chosen screen first, then the place is shifted inside. The second
    // screen ends at 1920 + 1280 = 3200, so a width of 600 gives at most Left 2600. At 1800 the
    // window has 120 columns on the first screen and 480 on the second. The INT_MAX cases would
    // overflow if edges were added as int. A size of zero or less becomes 1.
    struct Case {
        const char* what;
        TScreenRect place, expected;
    } cases[] = {
        {"on the first screen: as it is", {100, 50, 600, 400}, {100, 50, 600, 400}},
        {"on the second screen: as it is", {2000, 300, 600, 400}, {2000, 300, 600, 400}},
        {"mostly on the second: moved onto it", {1800, 300, 600, 400}, {1920, 300, 600, 400}},
        {"far right (Left=5000)", {5000, 300, 600, 400}, {2600, 300, 600, 400}},
        {"above both", {300, -900, 600, 400}, {300, 0, 600, 400}},
        {"below the second", {2500, 3000, 600, 400}, {2500, 600, 600, 400}},
        {"larger than its screen", {1950, 250, 3000, 2000}, {1920, 200, 1280, 800}},
        {"at the far end of the numbers", {INT_MAX, INT_MAX, 600, 400}, {2600, 600, 600, 400}},
        {"at the near end", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, 1920, 1080}},
        {"no size", {10, 10, 0, -5}, {10, 10, 1, 1}},
    };
    for (const Case& c : cases) {
        const TScreenRect p = PlaceOnNearestScreen(c.place, screens);
        EXPECT_EQ(p, c.expected) << c.what << ": " << p.Left << "," << p.Top << " " << p.Width << "x" << p.Height;
    }
    // With no screens known the place comes back unchanged.
    EXPECT_EQ(PlaceOnNearestScreen({5000, 5000, 10, 10}, {}), (TScreenRect{5000, 5000, 10, 10}));
}
