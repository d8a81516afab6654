/*
 * Drives the animated symbol through its properties and checks which clip is open, whether it
 * plays and which frame it shows. A name, a state and AutoPlay together decide when a clip is
 * opened: AutoPlay opens and runs it as soon as it is named, otherwise the state must ask for it.
 * PlayFrom and Cycles then steer a running clip. Tests that need a fixed frame switch AutoPlay off
 * before they set the name, and those that follow the animation wait for it with WaitFor.
 */
#include "controls/AniSymbl.h"

#include "platform/core/Exceptions.h"
#include "tests/support/WidgetTest.h"

#include <gtest/gtest.h>

using namespace tcr;
using namespace tcr::test;

TEST(AnimatedSymbol, DefaultsAndClips)
{
    TAnimatedSymbol a;
    EXPECT_EQ(a.size(), QSize(32, 32));
    EXPECT_TRUE(a.AVIName().isEmpty());
    EXPECT_TRUE(a.Center());
    EXPECT_TRUE(a.Transparent());
    EXPECT_EQ(a.PlayFrom(), 0);
    EXPECT_EQ(a.PlayTo(), -1);
    // With -1 here the clip repeats without end, as the later test of the states shows.
    EXPECT_EQ(a.Cycles(), -1);
    EXPECT_EQ(a.State(), TAnimatedState::acmClosed);
    EXPECT_TRUE(a.AutoPlay());
    EXPECT_FALSE(a.ClipOpen());

    struct Clip {
        const char* name;
        QSize size;
        int frames, frameTime;
    };
    const Clip clips[] = {{"AVI_COPY", {272, 60}, 26, 100},
                          {"AVI_MOVE", {272, 60}, 34, 100},
                          {"AVI_SCAN", {48, 45}, 8, 200},
                          {"AVI_ZIP", {32, 32}, 7, 500}};
    for (const Clip& c : clips) {
        SCOPED_TRACE(c.name);
        a.SetAVIName(c.name); // AutoPlay: opens and runs by itself
        EXPECT_TRUE(a.ClipOpen());
        EXPECT_TRUE(a.Playing());
        EXPECT_EQ(a.FrameSize(), c.size);
        EXPECT_EQ(a.FrameCount(), c.frames);
        EXPECT_EQ(a.FrameTime(), c.frameTime);
        // Every frame differs from the one before: the clip moves.
        TAnimatedSymbol still;
        // The default 32 x 32 is smaller than most clips, and a change outside that area would not
        // be seen.
        still.resize(c.size);
        still.SetAutoPlay(false);
        // Asking for the open state while the name is still empty must not raise.
        still.SetState(TAnimatedState::acmOpen);
        still.SetAVIName(c.name);
        QImage previous;
        for (int f = 0; f < c.frames; ++f) {
            // From the second round on, the state and the cycle count already have the values set
            // below, and only PlayFrom is new.
            still.SetPlayFrom(std::int16_t(f));
            still.SetState(TAnimatedState::acmPlaying);
            still.SetCycles(0); // stands on PlayFrom
            // Comparing pictures means nothing unless the wanted frame is showing, so a wrong one
            // ends the test here.
            ASSERT_EQ(still.Frame(), f);
            const QImage img = Grab(&still);
            if (f > 0) {
                EXPECT_NE(img, previous) << "frame " << f;
            }
            previous = img;
        }
    }
    EXPECT_EQ(TAnimatedSymbol::ClipNames().size(), 4);
}

TEST(AnimatedSymbol, UnknownNameRaisesTheOpenError)
{
    TAnimatedSymbol a;
    try {
        a.SetAVIName("AVI_NOPE");
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Could not open AVI \"AVI_NOPE\"\r\rIt must be a silent AVI file/resource.");
    }
    EXPECT_EQ(a.AVIName(), "AVI_NOPE"); // stored before the open
    EXPECT_FALSE(a.ClipOpen());
    // Closed without AutoPlay the name is not opened, so nothing is raised.
    TAnimatedSymbol b;
    b.SetAutoPlay(false);
    EXPECT_NO_THROW(b.SetAVIName("AVI_NOPE"));
    // The stored name raises as soon as a state needs the clip.
    EXPECT_THROW(b.SetState(TAnimatedState::acmOpen), Exception);
}

TEST(AnimatedSymbol, StatesOpenCloseAndPlay)
{
    TAnimatedSymbol a;
    a.SetAutoPlay(false);
    a.SetAVIName("AVI_SCAN");
    EXPECT_FALSE(a.ClipOpen()); // closed state, no AutoPlay: nothing opened
    a.SetState(TAnimatedState::acmOpen);
    EXPECT_TRUE(a.ClipOpen());
    EXPECT_FALSE(a.Playing());
    a.SetPlayFrom(3); // sends nothing while only open
    EXPECT_FALSE(a.Playing());
    EXPECT_EQ(a.Frame(), 0);
    a.SetState(TAnimatedState::acmPlaying);
    EXPECT_TRUE(a.Playing());
    EXPECT_EQ(a.Frame(), 3);
    // AVI_SCAN has 8 frames of 200 ms, so 7 is the last one and is reached from 3 after about 0.8
    // s.
    EXPECT_TRUE(WaitFor([&] { return a.Frame() == 7; }));
    EXPECT_TRUE(WaitFor([&] { return a.Frame() == 3; })); // loops from PlayFrom
    a.SetState(TAnimatedState::acmClosed);
    EXPECT_FALSE(a.ClipOpen());
    EXPECT_FALSE(a.Playing());

    // A counted play stops on its last frame.
    a.SetState(TAnimatedState::acmPlaying);
    a.SetPlayFrom(5);
    // Two rounds over frames 5 to 7, about 1.2 s, and then it must stand still.
    a.SetCycles(2);
    EXPECT_TRUE(WaitFor([&] { return !a.Playing(); }));
    EXPECT_EQ(a.Frame(), 7);

    // An empty name closes whatever the state.
    a.SetCycles(-1);
    ASSERT_TRUE(a.Playing());
    a.SetAVIName("");
    EXPECT_FALSE(a.ClipOpen());
    EXPECT_FALSE(a.Playing());
}

TEST(AnimatedSymbol, ClipDrawsCentredOrAtItsOwnSize)
{
    // The zip window's 41 x 41 control centres the 32 x 32 clip.
    TAnimatedSymbol a;
    a.resize(41, 41);
    a.SetAVIName("AVI_ZIP");
    QImage img = Grab(&a);
    // Bounding box of all pixels that differ from the background; it stays empty if nothing was
    // drawn.
    auto drawnRect = [](const QImage& im, QRgb background) {
        QRect r;
        for (int y = 0; y < im.height(); ++y)
            for (int x = 0; x < im.width(); ++x)
                if (Pixel(im, x, y) != background)
                    r |= QRect(x, y, 1, 1);
        return r;
    };
    // Without transparency the background is expected in the palette's Base colour, so any other
    // pixel belongs to the clip.
    a.SetTransparent(false);
    img = Grab(&a);
    const QRect r = drawnRect(img, a.palette().color(QPalette::Base).rgb());
    ASSERT_FALSE(r.isEmpty());
    // (41 - 32) / 2 is 4 in whole numbers, so the clip covers columns 4 to 35. The picture need
    // not reach its own edges, hence bounds and not equality.
    EXPECT_GE(r.left(), (41 - 32) / 2);
    EXPECT_LE(r.right(), (41 - 32) / 2 + 31);
    // Without centring the control takes the clip's size.
    a.SetCenter(false);
    EXPECT_EQ(a.size(), QSize(32, 32));
    EXPECT_TRUE(a.Playing());
}
