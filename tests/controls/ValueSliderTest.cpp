#include "controls/Slider.h"

#include "tests/support/WidgetTest.h"

#include <QPaintEvent>

#include <gtest/gtest.h>

using namespace tcr;
using namespace tcr::test;

namespace {

// One of the mixer's channel sliders.
struct MixerSlider : ::testing::Test {
    TSlider s;
    int changes = 0;
    std::vector<int> scrolls;
    void SetUp() override
    {
        s.resize(22, 112);
        s.SetTrackWidth(4);
        s.SetTrackColor(s.palette().color(QPalette::Dark));
        s.SetThumbHeight(13);
        s.SetMaximum(127);
        s.SetValue(100);
        QFont f = s.font();
        f.setPixelSize(8);
        s.setFont(f);
        s.OnValueChange = [this](TSlider* sender) {
            EXPECT_EQ(sender, &s);
            ++changes;
        };
        s.OnScroll = [this](TSlider* sender, int v) {
            EXPECT_EQ(sender, &s);
            scrolls.push_back(v);
        };
    }
};

} // namespace

TEST(Slider, Defaults)
{
    TSlider s;
    EXPECT_EQ(s.size(), QSize(50, 200));
    EXPECT_EQ(s.TrackWidth(), 10);
    EXPECT_EQ(s.ThumbHeight(), 20);
    EXPECT_EQ(s.Minimum(), 0);
    EXPECT_EQ(s.Maximum(), 100);
    EXPECT_EQ(s.Delta(), 10);
    EXPECT_EQ(s.Value(), 0);
    EXPECT_EQ(s.TrackColor(), s.palette().color(QPalette::Button));
    EXPECT_EQ(s.ThumbColor(), s.palette().color(QPalette::Button));
    EXPECT_EQ(s.ThumbRect(), QRect(0, 180, 50, 20)); // Minimum at the bottom
}

TEST_F(MixerSlider, ThumbOfValue100AtItsPixels)
{
    // 112 - (99 * 100) div 127 = 35: the thumb spans rows 22 to 34.
    EXPECT_EQ(s.ThumbRect(), QRect(0, 22, 22, 13));
    const QImage img = Grab(&s);
    const QPalette pal = s.palette();
    const QRgb light = pal.color(QPalette::Light).rgb(), dark = pal.color(QPalette::Dark).rgb();
    const QRgb face = pal.color(QPalette::Button).rgb();
    EXPECT_EQ(Pixel(img, 5, 22), light);  // outer top edge
    EXPECT_EQ(Pixel(img, 0, 28), light);  // outer left edge
    EXPECT_EQ(Pixel(img, 20, 28), light); // right edge of the outline
    EXPECT_EQ(Pixel(img, 1, 28), dark);   // inner left edge
    EXPECT_EQ(Pixel(img, 5, 23), dark);   // inner top edge
    EXPECT_EQ(Pixel(img, 5, 34), dark);   // bottom edge
    EXPECT_EQ(Pixel(img, 21, 28), dark);  // right edge
    EXPECT_EQ(Pixel(img, 19, 31), face);  // the face beside the text
    bool text = false;                    // the value is written on the face
    for (int y = 24; y < 33; ++y)
        for (int x = 2; x < 20; ++x)
            text |= Pixel(img, x, y) != face;
    EXPECT_TRUE(text);
    // Above and below the thumb: the control's face and the groove (x 9..12).
    for (int y : {21, 35, 60}) {
        SCOPED_TRACE(y);
        EXPECT_EQ(Pixel(img, 3, y), face);
        EXPECT_EQ(Pixel(img, 9, y), dark);   // the groove's left edge
        EXPECT_EQ(Pixel(img, 12, y), light); // its right edge
    }
    EXPECT_EQ(Pixel(img, 10, 60), s.TrackColor().rgb());
}

TEST_F(MixerSlider, ValueIsLimitedAndOnlyChangesRaiseEvents)
{
    s.SetValue(200);
    EXPECT_EQ(s.Value(), 127);
    EXPECT_EQ(changes, 1);
    s.SetValue(127);
    EXPECT_EQ(changes, 1);
    s.SetMaximum(50);
    EXPECT_EQ(s.Value(), 50);
    EXPECT_EQ(changes, 2);
    s.SetMaximum(127);
    s.SetMinimum(60);
    EXPECT_EQ(s.Value(), 60);
    EXPECT_EQ(changes, 3);
    EXPECT_TRUE(scrolls.empty()); // the program's changes never scroll
}

TEST_F(MixerSlider, ClicksBesideTheThumbStepByDelta)
{
    struct Case {
        Qt::MouseButton button;
        int y, value;
    };
    const Case cases[] = {
        {Qt::RightButton, 28, 100}, // on the thumb, not the left button: no change
        {Qt::LeftButton, 21, 110},  // just above the thumb
        {Qt::LeftButton, 80, 90},   // below it
        {Qt::RightButton, 5, 110},  // any button beside the thumb
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        s.SetValue(100);
        scrolls.clear();
        QTest::mousePress(&s, c.button, {}, QPoint(10, c.y));
        QTest::mouseRelease(&s, c.button, {}, QPoint(10, c.y));
        EXPECT_EQ(s.Value(), c.value);
        EXPECT_EQ(scrolls, std::vector<int>{c.value});
    }
}

TEST_F(MixerSlider, DraggingReportsEveryMove)
{
    QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(10, 28));
    EXPECT_TRUE(scrolls.empty());
    MoveWithLeft(&s, QPoint(10, 28)); // no change, still reported
    MoveWithLeft(&s, QPoint(10, 20)); // 8 pixels up: 127 * 8 div 99 = 10
    EXPECT_EQ(s.Value(), 110);
    MoveWithLeft(&s, QPoint(10, -50)); // past the top: Maximum
    EXPECT_EQ(s.Value(), 127);
    MoveWithLeft(&s, QPoint(10, 500));
    EXPECT_EQ(s.Value(), 0);
    EXPECT_EQ(scrolls, (std::vector<int>{100, 110, 127, 0}));
    QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(10, 500));
    MoveWithLeft(&s, QPoint(10, 20));
    EXPECT_EQ(scrolls.size(), 4u); // the drag has ended
}

TEST_F(MixerSlider, ValueChangeRepaintsOnlyTheThumbBands)
{
    ShowAndWait(&s);
    QTest::qWait(20);
    PaintSpy spy(&s);
    auto& painted = spy.regions;
    s.SetValue(50);
    ASSERT_TRUE(WaitFor([&] { return !painted.empty(); }));
    const QRegion want = QRegion(QRect(0, 22, 22, 13)) + s.ThumbRect();
    for (const QRegion& r : painted)
        EXPECT_TRUE((r - want).isEmpty());
}

TEST(Slider, NoRangeOrNoRoomDoesNotFail)
{
    TSlider s;
    s.resize(22, 10);
    s.SetThumbHeight(13); // taller than the control
    s.SetMaximum(0);      // Minimum equals Maximum
    EXPECT_EQ(s.ThumbRect().bottom(), 9);
    (void)Grab(&s);
    QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(5, 5));
    MoveWithLeft(&s, QPoint(5, -20));
    QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(5, -20));
    EXPECT_EQ(s.Value(), 0);
    s.setEnabled(false);
    const QImage img = Grab(&s);
    EXPECT_EQ(Pixel(img, 19, 2), qRgb(0x80, 0x80, 0x80)); // a disabled thumb is grey
}
