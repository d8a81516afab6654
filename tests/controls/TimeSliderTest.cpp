/*
 * Checks TTimeSlider from the outside: positions set by the program, keyboard and mouse input, the
 * ruler arithmetic, and the pixels and regions it paints. The slider holds two positions, a time
 * and a measure, and SliderMode selects which one input moves. A Recorder hooked to the callbacks
 * separates two kinds of event: a changed position raises OnChange, while OnEndMove comes once,
 * when a user's move is released. Expected pixels are worked out again here from the track length
 * and compared with a grabbed image, so a change to the slider's geometry must be matched in these
 * formulas. The paging, repeat and repaint tests run in real time and depend on the event loop.
 */
#include "controls/Timeslid.h"

#include "tests/support/WidgetTest.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QToolButton>

#include <gtest/gtest.h>

#include <vector>

using namespace tcr;
using namespace tcr::test;

namespace {

// Collects what the slider reports, in order. The callbacks keep a pointer to this object, so it
// must not be copied or moved once attached.
struct Recorder {
    std::vector<std::pair<int, int>> changes; // (Time, Measure)
    int endMoves = 0;
    // Replaces both callbacks of the slider. Positions set before this call leave no entry, which
    // lets a test prepare its start state first.
    void Attach(TTimeSlider& s)
    {
        s.OnChange = [this, &s](TTimeSlider* sender, int t, int m) {
            EXPECT_EQ(sender, &s);
            changes.emplace_back(t, m);
        };
        s.OnEndMove = [this, &s](TTimeSlider* sender) {
            EXPECT_EQ(sender, &s);
            ++endMoves;
        };
    }
};

// The media panel's slider: 311 wide, margin 2, so the track is 263 long.
struct Slider311 : ::testing::Test {
    TTimeSlider s;
    Recorder rec;
    void SetUp() override
    {
        s.resize(311, 40);
        rec.Attach(s);
    }
    // Expected ThumbOffset for a position, without the margin that is added when painting. With a
    // track of 263, position 30 of 60 gives 252 * 30 / 60 + 2 = 128, and position 0 gives 2. The
    // multiplication comes first, so the integer division loses less than a pixel.
    int Thumb(int cur, int total) const { return (s.TrackLength() - 11) * cur / total + 2; }
};

} // namespace

TEST(TimeSlider, DefaultsAndNoEventsAtConstruction)
{
    TTimeSlider s;
    EXPECT_EQ(s.size(), QSize(100, 40));
    EXPECT_EQ(s.ButtonWidth(), 14);
    EXPECT_EQ(s.ButtonHeight(), 14);
    EXPECT_EQ(s.TotalTime(), 60);
    EXPECT_EQ(s.Measures(), 10);
    EXPECT_EQ(s.SliderMode(), TSliderMode::smTime);
    EXPECT_EQ(s.CurTime(), 0);
    EXPECT_EQ(s.CurMeasure(), 0);
    EXPECT_EQ(s.TrackHeight(), 4);
    EXPECT_EQ(s.TrackTop(), 4);
    EXPECT_EQ(s.LargeMove(), 10);
    EXPECT_EQ(s.Margin(), 2);
    EXPECT_EQ(s.ThumbOffset(), 2);
    EXPECT_FALSE(s.Moving());
    EXPECT_EQ(s.focusPolicy(), Qt::StrongFocus);
    // Step buttons sit at the upper right corner, forward rightmost.
    EXPECT_EQ(s.ForwardButton()->geometry(), QRect(100 - 2 - 14 - 2, 4, 14, 14));
    // x is 68 here and 82 for the forward button, so the two buttons touch without a gap.
    EXPECT_EQ(s.BackButton()->geometry(), QRect(100 - 2 - 28 - 2, 4, 14, 14));
    // A new width has to move both buttons, because they are placed from the right edge: forward
    // goes from x 82 to 86.
    s.SetButtonWidth(10);
    EXPECT_EQ(s.ForwardButton()->geometry(), QRect(100 - 2 - 10 - 2, 4, 10, 14));
    s.SetButtonHeight(12); // resized, not placed again
    EXPECT_EQ(s.BackButton()->geometry(), QRect(100 - 2 - 20 - 2, 4, 10, 12));
    // A negative margin is stored as 0 and not refused.
    s.SetMargin(-4);
    EXPECT_EQ(s.Margin(), 0);
}

TEST_F(Slider311, LengthsAreAtLeastOneAndPositionsLimited)
{
    // Lengths of zero or less become 1. Positions are scaled by dividing by the length, so it must
    // not reach 0.
    s.SetTotalTime(0);
    EXPECT_EQ(s.TotalTime(), 1);
    s.SetTotalTime(-5);
    EXPECT_EQ(s.TotalTime(), 1);
    s.SetMeasures(-5);
    EXPECT_EQ(s.Measures(), 1);
    s.SetMeasures(0);
    EXPECT_EQ(s.Measures(), 1);

    s.SetTotalTime(60);
    s.SetMeasures(20);
    rec.changes.clear();
    s.SetCurTime(70);
    EXPECT_EQ(s.CurTime(), 60);
    s.SetCurTime(60); // the current value: no event
    s.SetCurMeasure(-3);
    EXPECT_EQ(s.CurMeasure(), 0); // already 0: no event
    s.SetCurMeasure(25);
    EXPECT_EQ(s.CurMeasure(), 20);
    // Four calls give two events, as only a stored value that differs is reported. Both positions
    // travel in each pair, so the second entry still carries time 60.
    EXPECT_EQ(rec.changes, (std::vector<std::pair<int, int>>{{60, 0}, {60, 20}}));

    // A shorter song limits the position it already holds.
    s.SetTotalTime(30);
    EXPECT_EQ(s.CurTime(), 30);
    EXPECT_EQ(rec.changes.back(), std::make_pair(30, 20));
    // Changes made by the program raise OnChange but do not count as a finished move.
    EXPECT_EQ(rec.endMoves, 0);
}

// RawStep is spacing * length, cut to 16 bits, divided by the track; TimeStep then picks the ruler
// step above it. For 32 * 3600 = 115200 the cut leaves 49664, and 49664 / 263 = 188, which goes up
// to 240.
TEST(TimeSlider, RulerSteps)
{
    struct Case {
        int spacing, length, track, raw, step;
    };
    const Case cases[] = {
        {32, 60, 263, 7, 10},    // the media panel's 60-second song
        {32, 41, 263, 4, 5},     {32, 42, 263, 5, 10}, // exactly 5 goes up to 10
        {1, 480, 1, 480, 480},   // 480 or more stays
        {1, 479, 1, 479, 480},   {32, 3600, 263, 188, 240},
        {32, 2048, 263, 0, 5},   // the 16-bit product wraps to 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.spacing << "*" << c.length << "/" << c.track);
        const int raw = TTimeSlider::RawStep(c.spacing, c.length, c.track);
        EXPECT_EQ(raw, c.raw);
        EXPECT_EQ(TTimeSlider::TimeStep(raw), c.step);
    }
    EXPECT_EQ(TTimeSlider::RawStep(32, 60, 0), 0); // no track: no division
    // The product does not fit in 32 bits, so the expected value is computed in 64: 200000000000 %
    // 65536 = 53248, and 53248 / 263 = 202. An int product would overflow, which is undefined in
    // C++.
    EXPECT_EQ(TTimeSlider::RawStep(100, 2'000'000'000, 263), ((100LL * 2'000'000'000) % 65536) / 263);
}

TEST_F(Slider311, ThumbAndTicksAtTheirPixels)
{
    s.SetCurTime(30);
    EXPECT_EQ(s.TrackLength(), 263);
    const int t = Thumb(30, 60);
    EXPECT_EQ(s.ThumbOffset(), t);
    const QImage img = Grab(&s);
    const QPalette pal = s.palette();
    // ThumbOffset leaves out the margin, so the painted left edge is x = 128 + 2 = 130 and the
    // point lies at x + 4 = 134.
    const int m = 2, x = t + m, y0 = s.BaseLine(), top = m + 2;
    // Thumb: white left edge and top, black right edge and point,
    // shadow inside the right edge, light grey inside the left edge.
    EXPECT_EQ(Pixel(img, x, top + 5), pal.color(QPalette::Light).rgb());
    EXPECT_EQ(Pixel(img, x + 4, top), pal.color(QPalette::Light).rgb());
    EXPECT_EQ(Pixel(img, x + 8, top), pal.color(QPalette::Shadow).rgb());
    EXPECT_EQ(Pixel(img, x + 8, y0 - 9), pal.color(QPalette::Shadow).rgb());
    EXPECT_EQ(Pixel(img, x + 4, y0 - 4), pal.color(QPalette::Shadow).rgb()); // the point
    EXPECT_EQ(Pixel(img, x + 7, top + 5), pal.color(QPalette::Dark).rgb());
    EXPECT_EQ(Pixel(img, x + 1, top + 5), pal.color(QPalette::Midlight).rgb());
    EXPECT_EQ(Pixel(img, x + 4, top + 5), pal.color(QPalette::Window).rgb()); // the face
    EXPECT_EQ(Pixel(img, x - 1, y0 - 8), pal.color(QPalette::Window).rgb()); // beside it, below the groove
    // The groove's channel: played up to the thumb's point, the rest not.
    EXPECT_EQ(Pixel(img, x - 20, 4 + 2 + 2), pal.color(QPalette::Highlight).rgb());
    // The last column before the thumb must already be coloured, so the played part leaves no gap.
    EXPECT_EQ(Pixel(img, x - 1, 4 + 2 + 2), pal.color(QPalette::Highlight).rgb());
    EXPECT_EQ(Pixel(img, x + 20, 4 + 2 + 2), pal.color(QPalette::Base).rgb());
    EXPECT_EQ(Pixel(img, x + 4, y0 - 3), pal.color(QPalette::Window).rgb());  // below the point

    // Ticks: the zero tick, the step ticks, the end tick; 3 pixels high.
    const QRgb ink = pal.color(QPalette::WindowText).rgb();
    // The label width depends on the font in use, so spacing and step are computed at run time and
    // not written as constants.
    const int spacing = QFontMetrics(s.font()).horizontalAdvance("0'00") + 12;
    const int step = TTimeSlider::TimeStep(TTimeSlider::RawStep(spacing, 60, 263));
    // Pixels between two step ticks. A step of 10 in 60 seconds gives 2510 / 60 = 41.83. The lower
    // limit of 1 keeps int(p) from being 0 in the loop's division below.
    const double p = std::max(1.0, double(251 * step) / 60);
    std::vector<int> ticks{m + 6, m + 263 - 5};
    // The fraction of p is dropped only after multiplying, so rounding does not add up along the
    // ruler. With p = 41.83 the first two ticks are 41 and 83 pixels after the zero tick.
    for (int i = 1; i <= 250 / int(p); ++i)
        ticks.push_back(int(i * p) + m + 6);
    for (int tx : ticks) {
        SCOPED_TRACE(tx);
        EXPECT_EQ(Pixel(img, tx, y0), ink);
        EXPECT_EQ(Pixel(img, tx, y0 - 2), ink);
        EXPECT_NE(Pixel(img, tx, y0 - 3), ink);
    }
    // The column beside the zero tick is blank: a tick is one pixel wide, and no line joins the
    // ticks at this height.
    EXPECT_NE(Pixel(img, m + 7, y0), ink);
}

TEST_F(Slider311, AWiderSliderShowsThePlayedPartUpToTheThumbsNewPlace)
{
    s.SetCurTime(30);
    Grab(&s); // painted once at the old width
    s.resize(611, 40);
    // Thumb reads the current track length, so this must come after the resize.
    const int t = Thumb(30, 60);
    const QImage img = Grab(&s);
    ASSERT_EQ(s.ThumbOffset(), t);
    const QPalette pal = s.palette();
    // These two pixels lie on either side of the new boundary. A played part still ending at the
    // old thumb's place would leave the first one in the Base colour.
    EXPECT_EQ(Pixel(img, t + 2 - 1, 4 + 2 + 2), pal.color(QPalette::Highlight).rgb());
    EXPECT_EQ(Pixel(img, t + 2 + 20, 4 + 2 + 2), pal.color(QPalette::Base).rgb());
}

TEST_F(Slider311, FocusDotsEverySecondPixel)
{
    ShowAndWait(&s);
    s.activateWindow();
    s.setFocus();
    // Focus arrives through the event loop, not at the setFocus call, so the image may be taken
    // only after it is there.
    ASSERT_TRUE(WaitFor([&] { return s.hasFocus(); }));
    const QImage focused = Grab(&s);
    const QRgb ink = s.palette().color(QPalette::WindowText).rgb();
    const int m = 2, b = s.height() + 1 - s.TextHeight() - m;
    // Dots are expected at even columns. Steps of 17 take a sample of them, and the odd neighbour
    // must be blank to tell dots from a solid line.
    for (int i = m; i <= (311 - 1 - m) / 2 - 1; i += 17) {
        EXPECT_EQ(Pixel(focused, 2 * i, m), ink) << i;
        EXPECT_EQ(Pixel(focused, 2 * i, b - 1), ink) << i;
        EXPECT_NE(Pixel(focused, 2 * i + 1, m), ink) << i;
    }
    for (int i = m; i <= b / 2 - 1; ++i) {
        EXPECT_EQ(Pixel(focused, m, 2 * i), ink) << i;
        EXPECT_EQ(Pixel(focused, 311 - 2 - m, 2 * i), ink) << i;
    }
    // The same places must be blank without focus, which shows that the dots come from the focus
    // and not from other painting.
    s.clearFocus();
    ASSERT_TRUE(WaitFor([&] { return !s.hasFocus(); }));
    const QImage plain = Grab(&s);
    EXPECT_NE(Pixel(plain, 2 * m, m), ink);
    EXPECT_NE(Pixel(plain, m, 2 * m), ink);
}

TEST_F(Slider311, PositionChangeRepaintsOnlyTheThumb)
{
    ShowAndWait(&s);
    PaintSpy spy(&s);
    auto& painted = spy.regions;
    // Lets paints left over from showing the window finish. One of those arriving after the clear
    // would cover the ruler and fail the test.
    QTest::qWait(20);
    painted.clear();
    s.SetCurTime(30);
    ASSERT_TRUE(WaitFor([&] { return !painted.empty(); }));
    const QRect ruler(0, s.BaseLine() - 3, s.width(), s.height());
    for (const QRegion& r : painted) {
        EXPECT_FALSE(r.intersects(ruler));
        EXPECT_TRUE(r.boundingRect().width() < s.width());
    }
    // Both places are looked for in the first paint: the new one around x 134 and the old one
    // around x 8. Missing the old place would leave a stale thumb on screen.
    EXPECT_TRUE(painted.front().contains(QPoint(Thumb(30, 60) + 2 + 4, 10)));
    EXPECT_TRUE(painted.front().contains(QPoint(2 + 2 + 4, 10))); // the old place
}

// Page keys move by LargeMove, 10, and stop at the limits. End differs by mode: time goes to the
// total, 60, but measures go to 9 of 10, although the right arrow can reach 10.
TEST(TimeSlider, Keys)
{
    struct Case {
        TSliderMode mode;
        int start;
        Qt::Key key;
        int expected;
    };
    const Case cases[] = {
        {TSliderMode::smTime, 30, Qt::Key_PageUp, 20},     {TSliderMode::smTime, 5, Qt::Key_PageUp, 0},
        {TSliderMode::smTime, 55, Qt::Key_PageDown, 60},   {TSliderMode::smTime, 30, Qt::Key_End, 60},
        {TSliderMode::smMeasure, 3, Qt::Key_End, 9},       {TSliderMode::smTime, 30, Qt::Key_Home, 0},
        {TSliderMode::smMeasure, 4, Qt::Key_Left, 3},      {TSliderMode::smTime, 0, Qt::Key_Left, 0},
        {TSliderMode::smTime, 59, Qt::Key_Right, 60},      {TSliderMode::smTime, 60, Qt::Key_Right, 60},
        {TSliderMode::smMeasure, 10, Qt::Key_Right, 10},   {TSliderMode::smTime, 30, Qt::Key_Up, 30},
        {TSliderMode::smTime, 30, Qt::Key_Down, 30},       {TSliderMode::smTime, 30, Qt::Key_A, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << " " << c.start << " key " << c.key);
        TTimeSlider s;
        s.resize(311, 40);
        s.SetSliderMode(c.mode);
        s.SetCurTime(c.start);
        s.SetCurMeasure(c.start);
        Recorder rec;
        // Attached after the start positions are set, so that only the key's own event is counted.
        rec.Attach(s);
        QTest::keyPress(&s, c.key);
        const bool moved = c.expected != c.start;
        // A key that changes nothing, such as Right at 60, must not start a move; otherwise its
        // release would report an end without a change.
        EXPECT_EQ(s.Moving(), moved);
        EXPECT_EQ(c.mode == TSliderMode::smTime ? s.CurTime() : s.CurMeasure(), c.expected);
        EXPECT_EQ(rec.changes.size(), moved ? 1u : 0u);
        QTest::keyRelease(&s, c.key);
        EXPECT_FALSE(s.Moving());
        EXPECT_EQ(rec.endMoves, moved ? 1 : 0);
    }
}

TEST_F(Slider311, HeldKeyRepeatsAndEndsOnce)
{
    // Qt reports a held key as release and press pairs marked as auto-repeat. Building the events
    // by hand gives control of that flag.
    auto send = [&](QEvent::Type type, bool repeat) {
        QKeyEvent e(type, Qt::Key_Right, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(&s, &e);
    };
    send(QEvent::KeyPress, false);
    send(QEvent::KeyRelease, true);
    send(QEvent::KeyPress, true);
    send(QEvent::KeyRelease, true);
    send(QEvent::KeyPress, true);
    // Three presses make three steps. The repeated releases in between must not end the move; only
    // the unmarked release does.
    EXPECT_EQ(s.CurTime(), 3);
    EXPECT_TRUE(s.Moving());
    EXPECT_EQ(rec.endMoves, 0);
    send(QEvent::KeyRelease, false);
    EXPECT_FALSE(s.Moving());
    EXPECT_EQ(rec.endMoves, 1);
    EXPECT_EQ(rec.changes.size(), 3u);
}

TEST_F(Slider311, ClickInLabelStripDoesNothing)
{
    s.SetCurTime(30);
    rec.changes.clear();
    const int y = s.height() - s.TextHeight() - 2;
    // The last x is in line with the thumb, so the strip must ignore a press even below it. The
    // 250 ms wait is longer than the 200 ms paging interval, so a wrongly started timer would show
    // up.
    for (int x : {10, 200, Thumb(30, 60) + 4}) {
        QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(x, y));
        EXPECT_FALSE(s.Moving());
        QTest::qWait(250);
        QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(x, y));
    }
    EXPECT_TRUE(rec.changes.empty());
    EXPECT_EQ(rec.endMoves, 0);
    EXPECT_EQ(s.CurTime(), 30);
}

TEST_F(Slider311, DraggingTheThumbIsLimitedToTheTrack)
{
    s.SetCurTime(30);
    const int t = Thumb(30, 60);
    QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(t + 4, 10));
    EXPECT_TRUE(s.Moving());
    EXPECT_EQ(s.CurTime(), 30); // a press on the thumb does not move it
    MoveWithLeft(&s, QPoint(2 + 263 / 4, 10));
    // The pointer is 65 pixels into the track once the margin of 2 is taken off: 60 * 65 / 263 =
    // 14.
    EXPECT_EQ(s.CurTime(), 60 * (263 / 4) / 263);
    MoveWithLeft(&s, QPoint(-40, 10)); // left of the control
    EXPECT_EQ(s.CurTime(), 0);
    MoveWithLeft(&s, QPoint(900, 10)); // right of the track
    EXPECT_EQ(s.CurTime(), 60);
    EXPECT_EQ(rec.endMoves, 0);
    QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(900, 10));
    EXPECT_FALSE(s.Moving());
    EXPECT_EQ(rec.endMoves, 1);
    // Without a press, moves do nothing.
    MoveWithLeft(&s, QPoint(20, 10));
    EXPECT_EQ(s.CurTime(), 60);
}

TEST_F(Slider311, PagingTowardThePointerEvery200ms)
{
    // 263 div 60 = 4 pixels a second: each page of 10 s moves the thumb 40 pixels.
    QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(200, 10));
    EXPECT_TRUE(s.Moving());
    ASSERT_EQ(rec.changes.size(), 1u); // the first page at once
    EXPECT_EQ(rec.changes[0].first, 10);
    QTest::qWait(100);
    EXPECT_EQ(rec.changes.size(), 1u); // the next one only after 200 ms
    ASSERT_TRUE(WaitFor([&] { return rec.changes.size() >= 5; }));
    QTest::qWait(500); // the thumb is under the pointer: paging has stopped
    std::vector<int> times;
    for (auto& c : rec.changes)
        times.push_back(c.first);
    // A full page from 40 would put the thumb at 214, past the pointer at 200. The last page
    // therefore takes the pointer's own time, 12000 / 263 = 45.
    EXPECT_EQ(times, (std::vector<int>{10, 20, 30, 40, 60 * 200 / 263}));
    const int t = s.ThumbOffset();
    EXPECT_TRUE(t + 2 < 200 && 200 < t + 2 + 9);
    // The move lasts as long as the button is held, even after paging has nothing left to do.
    EXPECT_TRUE(s.Moving());
    EXPECT_EQ(rec.endMoves, 0);
    QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(200, 10));
    EXPECT_FALSE(s.Moving());
    EXPECT_EQ(rec.endMoves, 1);

    // Back toward a click left of the thumb.
    rec.changes.clear();
    QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(60, 10));
    // One page back from 45. The release follows at once, before a second page is due.
    EXPECT_EQ(rec.changes.at(0).first, 35);
    QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(60, 10));
    EXPECT_EQ(rec.endMoves, 2);
}

TEST_F(Slider311, StepButtonsRepeatWhileHeld)
{
    s.SetSliderMode(TSliderMode::smMeasure);
    s.SetCurMeasure(5);
    rec.changes.clear();
    // Any mouse button works.
    QTest::mousePress(s.ForwardButton(), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_TRUE(s.Moving());
    EXPECT_EQ(s.CurMeasure(), 6);
    // The press itself gave 6, so reaching 8 without further input proves that the button repeats.
    ASSERT_TRUE(WaitFor([&] { return s.CurMeasure() >= 8; }));
    QTest::mouseRelease(s.ForwardButton(), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_FALSE(s.Moving());
    EXPECT_EQ(rec.endMoves, 1);
    // Read after the release, since the number of repeats depends on timing; later checks are
    // relative to it.
    const int held = s.CurMeasure();
    QTest::qWait(300);
    EXPECT_EQ(s.CurMeasure(), held); // stopped at the release

    QTest::mousePress(s.BackButton(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(s.CurMeasure(), held - 1);
    QTest::mouseRelease(s.BackButton(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(rec.endMoves, 2);
    EXPECT_EQ(s.CurTime(), 0); // the time position is untouched in bar mode
}

TEST_F(Slider311, BarRulerAlwaysShowsItsEnd)
{
    // A tiny song: the time ruler shows only its zero tick, the bar ruler its end too.
    s.SetTotalTime(3);
    s.SetMeasures(1);
    const QRgb ink = s.palette().color(QPalette::WindowText).rgb();
    const int y0 = s.BaseLine();
    QImage img = Grab(&s);
    EXPECT_EQ(Pixel(img, 2 + 6, y0), ink);
    // The smallest step in the table above, 5, is already longer than this song of 3, so no tick
    // falls at the end of the time ruler.
    EXPECT_NE(Pixel(img, 2 + 263 - 5, y0), ink);
    s.SetSliderMode(TSliderMode::smMeasure);
    img = Grab(&s);
    EXPECT_EQ(Pixel(img, 2 + 6, y0), ink);
    EXPECT_EQ(Pixel(img, 2 + 263 - 5, y0), ink);
}

TEST(TimeSlider, NarrowControlDoesNotFail)
{
    TTimeSlider s;
    s.resize(30, 20); // track length below zero
    s.SetTotalTime(100);
    s.SetCurTime(50);
    (void)Grab(&s);
    QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(25, 2));
    MoveWithLeft(&s, QPoint(28, 2));
    QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(28, 2));
    // Painting, pressing and moving only have to run through; the one result checked is that the
    // release still ends the move.
    EXPECT_FALSE(s.Moving());
}
