/*
 * Checks the label that shows a caption with one highlighted run, as used for karaoke lines. Split
 * cuts the caption into the texts before, inside and after the run, and the first test covers its
 * ranges without drawing. The other tests share a fixture that puts a label on a white window:
 * they grab the window and sort its pixels into red and black ink, or record the regions painted
 * when the range or the caption changes. Expected positions come from the metrics of the label's
 * own font, so they hold for whatever font is installed.
 */
#include "controls/clrlabel.h"

#include "tests/support/WidgetTest.h"

#include <QPaintEvent>

#include <gtest/gtest.h>

using namespace tcr;
using namespace tcr::test;

namespace {

// A karaoke line on a white window: black text, red highlight.
struct KaraokeLine : ::testing::Test {
    QWidget window;
    TColorLabel* label = nullptr;
    void SetUp() override
    {
        window.resize(300, 40);
        QPalette pal = window.palette();
        pal.setColor(QPalette::Window, Qt::white);
        pal.setColor(QPalette::WindowText, Qt::black);
        window.setPalette(pal);
        window.setAutoFillBackground(true);
        QFont f = window.font();
        // The label takes font and palette from the window. Large bold letters have pixels of full
        // colour, which Ink() needs.
        f.setPixelSize(20);
        f.setBold(true);
        window.setFont(f);
        label = new TColorLabel(&window);
        label->setGeometry(10, 5, 280, 30);
        label->SetHighColor(QColor(0xff, 0, 0));
    }
    // Columns of the label that hold red (highlight) and black (font) ink.
    std::pair<QRect, QRect> Ink()
    {
        // Grabbed through the window, so the label is seen on the white it stands on.
        const QImage img = window.grab(label->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
        QRect red, black;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c(img.pixel(x, y));
                // The limits leave out smoothed edges: halfway between red and white is about
                // (255, 128, 128), halfway between black and white about (128, 128, 128), and both
                // count as neither ink.
                if (c.red() > 150 && c.green() < 90 && c.blue() < 90)
                    red |= QRect(x, y, 1, 1);
                else if (c.red() < 90 && c.green() < 90 && c.blue() < 90)
                    black |= QRect(x, y, 1, 1);
            }
        return {red, black};
    }
    int Width(const QString& s) const { return QFontMetrics(label->font()).horizontalAdvance(s); }
};

} // namespace

TEST(ColorLabel, RunsOfTheCaption)
{
    struct Case {
        int start, size;
        const char *before, *high, *after;
    };
    // Positions count from 1. {-4, 6} covers -4 to 1, so only "A" is left of it; a start past the
    // end puts everything before the run, and a size below 0 gives an empty run. In the last case
    // start plus size does not fit a 32-bit int, and the run must still reach the end of the
    // caption.
    const Case cases[] = {
        {1, 0, "", "", "ABCDEF"},  {3, 100, "AB", "CDEF", ""}, {0, 0, "", "", "ABCDEF"},
        {2, 3, "A", "BCD", "EF"},  {7, 2, "ABCDEF", "", ""},   {9, 1, "ABCDEF", "", ""},
        {0, 3, "", "AB", "CDEF"},  {-4, 6, "", "A", "BCDEF"},  // runs below 1 are shortened
        {3, -1, "AB", "", "CDEF"}, {2, 2147483647, "A", "BCDEF", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << "," << c.size);
        const auto runs = TColorLabel::Split("ABCDEF", c.start, c.size);
        EXPECT_EQ(runs.before, c.before);
        EXPECT_EQ(runs.high, c.high);
        EXPECT_EQ(runs.after, c.after);
    }
    TColorLabel fresh; // made at run time
    EXPECT_EQ(fresh.Start(), 0);
    EXPECT_EQ(fresh.Size(), 0);
    EXPECT_EQ(fresh.HighColor(), QColor(Qt::black));
    EXPECT_TRUE(fresh.Caption().isEmpty());
    (void)Grab(&fresh); // an empty caption draws nothing and does not fail
}

TEST_F(KaraokeLine, HighlightColourInsideTheRunOnly)
{
    label->SetCaption("ABCDEF");
    label->SetRange(3, 100);
    // Left edge of the centred caption in the label, which is 280 wide.
    const int x0 = (280 - Width("ABCDEF")) / 2;
    auto [red, black] = Ink();
    ASSERT_FALSE(red.isEmpty());
    ASSERT_FALSE(black.isEmpty());
    // Smoothing and overhang can carry a letter's ink a little past its advance width, hence the
    // pixel of tolerance.
    EXPECT_GE(red.left(), x0 + Width("AB") - 1);
    EXPECT_LE(red.right(), x0 + Width("ABCDEF") + 1);
    EXPECT_LE(black.right(), x0 + Width("AB") + 1);

    // With no run the last letter is black too, so black ink must reach beyond "ABCDE".
    for (auto [start, size] : {std::pair{1, 0}, std::pair{0, 0}}) {
        label->SetRange(start, size);
        std::tie(red, black) = Ink();
        EXPECT_TRUE(red.isEmpty()) << start;
        EXPECT_GE(black.right(), x0 + Width("ABCDE"));
    }
}

TEST_F(KaraokeLine, WideCaptionIsCentredAndClipped)
{
    label->SetCaption(QString(30, QChar('M')));
    // Makes sure that the caption really is wider than the label in the font in use; otherwise the
    // edges below would prove nothing.
    ASSERT_GT(Width(label->Caption()), 280);
    auto [red, black] = Ink();
    EXPECT_LE(black.left(), 4); // ink up to both edges of the label
    EXPECT_GE(black.right(), 275);
    EXPECT_TRUE(red.isEmpty());
}

TEST_F(KaraokeLine, MovingTheHighlightRepaintsOnlyItsRuns)
{
    label->SetCaption("Sing along with me");
    label->SetRange(1, 4);
    ShowAndWait(&window);
    // Lets the paints from showing the window finish before the spy starts, or a full repaint
    // would be recorded as the highlight's.
    QTest::qWait(20);
    PaintSpy spy(label);
    auto& painted = spy.regions;
    label->SetRange(6, 5); // "along"
    // Qt delivers update requests through the event loop, so the paint comes after SetRange has
    // returned.
    ASSERT_TRUE(WaitFor([&] { return !painted.empty(); }));
    // Both runs may be painted: characters 1 to 4 lose the highlight and 6 to 10 gain it.
    const QRegion runs = QRegion(label->HighRect(1, 4)) + label->HighRect(6, 5);
    for (const QRegion& r : painted)
        EXPECT_TRUE((r - runs).isEmpty());
    // "with" covers characters 12 to 15 and lies in neither run.
    EXPECT_FALSE(painted.front().contains(QPoint(label->HighRect(12, 4).center().x(), 10))); // "with"
    painted.clear();
    label->SetRange(6, 5); // unchanged: nothing
    label->SetStart(6);
    // Gives an unwanted paint the time to arrive; checking at once would pass even if one were
    // pending.
    QTest::qWait(30);
    EXPECT_TRUE(painted.empty());
    label->SetCaption("Next line"); // a new caption repaints the whole label
    ASSERT_TRUE(WaitFor([&] { return !painted.empty(); }));
    EXPECT_TRUE(painted.back().contains(label->rect()));
}
