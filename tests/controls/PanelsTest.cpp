// The alignment layout, the slide panel and the drag panel.
#include "controls/AlignLayout.h"
#include "controls/SlidePan.h"
#include "controls/dragpan.h"

#include "tests/support/WidgetTest.h"

#include <QToolButton>

#include <gtest/gtest.h>

using namespace tcr;
using namespace tcr::test;

namespace {

TPanel* MakePanel(QWidget* parent, TAlign align, int height, int width = 50)
{
    auto* p = new TPanel(parent);
    p->resize(width, height);
    p->SetAlign(align);
    return p;
}

} // namespace

// --- alignment ----------------------------------------------------------------

TEST(AlignLayout, StacksTopBottomLeftRightAndClient)
{
    QWidget parent;
    parent.resize(300, 200);
    TPanel* info = MakePanel(&parent, TAlign::alTop, 28);
    TPanel* media = MakePanel(&parent, TAlign::alTop, 44);
    TPanel* status = MakePanel(&parent, TAlign::alBottom, 18);
    TPanel* client = MakePanel(&parent, TAlign::alClient, 10);
    TPanel* left = MakePanel(&parent, TAlign::alLeft, 10, 40);
    TPanel* right = MakePanel(&parent, TAlign::alRight, 10, 30);
    // Later widgets were placed at the top of the free space, so the order
    // of the tops keeps the order of creation.
    EXPECT_EQ(info->geometry(), QRect(0, 0, 300, 28));
    EXPECT_EQ(media->geometry(), QRect(0, 28, 300, 44));
    EXPECT_EQ(status->geometry(), QRect(0, 182, 300, 18));
    EXPECT_EQ(left->geometry(), QRect(0, 72, 40, 110));
    EXPECT_EQ(right->geometry(), QRect(270, 72, 30, 110));
    EXPECT_EQ(client->geometry(), QRect(40, 72, 230, 110));

    // A control that changes its size is aligned again; so is a resized parent.
    ShowAndWait(&parent); // sizes reach the layout as shown controls see them
    media->resize(media->width(), 60);
    EXPECT_EQ(client->geometry(), QRect(40, 88, 230, 94));
    parent.resize(400, 300);
    Realign(&parent);
    EXPECT_EQ(status->geometry(), QRect(0, 282, 400, 18));
    EXPECT_EQ(client->geometry(), QRect(40, 88, 330, 194));

    // Hidden controls take no room; the order follows the current tops.
    info->hide();
    Realign(&parent);
    EXPECT_EQ(media->geometry(), QRect(0, 0, 400, 60));
    info->show();
    info->move(0, 1000);
    Realign(&parent);
    EXPECT_EQ(media->y(), 0);
    EXPECT_EQ(info->y(), 60);
    EXPECT_EQ(GetAlign(info), TAlign::alTop);
    EXPECT_EQ(GetAlign(&parent), TAlign::alNone);
}

// --- slide panel --------------------------------------------------------------

TEST(SlidePanel, ConstructionDefaults)
{
    QWidget parent;
    TSlidePanel s(&parent);
    EXPECT_EQ(s.HandlePosition(), THandlePosition::hpLeft);
    EXPECT_EQ(s.SlideType(), TSlideType::stFull);
    EXPECT_EQ(s.MinSize(), 8); // handle 6 + the raised outer bevel on both sides
    EXPECT_EQ(s.MaxSize(), 0);
    EXPECT_TRUE(s.HandleVisible());
    EXPECT_TRUE(s.Version().isEmpty());
    EXPECT_EQ(s.Handle()->Align(), TAlign::alLeft);
    EXPECT_EQ(s.Handle()->width(), 6);
    EXPECT_EQ(s.Handle()->BevelInner(), TBevelCut::bvRaised);
    EXPECT_EQ(s.Handle()->BevelOuter(), TBevelCut::bvNone);
    EXPECT_EQ(s.Handle()->cursor().shape(), Qt::SplitHCursor);
    EXPECT_TRUE(s.DragLine()->isHidden());

    struct Case {
        THandlePosition pos;
        TAlign align;
        Qt::CursorShape cursor;
    };
    for (Case c : {Case{THandlePosition::hpRight, TAlign::alRight, Qt::SplitHCursor},
                   Case{THandlePosition::hpTop, TAlign::alTop, Qt::SplitVCursor},
                   Case{THandlePosition::hpBottom, TAlign::alBottom, Qt::SplitVCursor}}) {
        s.SetHandlePosition(c.pos);
        EXPECT_EQ(s.Handle()->Align(), c.align);
        EXPECT_EQ(s.Handle()->cursor().shape(), c.cursor);
        EXPECT_EQ(c.align == TAlign::alRight ? s.Handle()->width() : s.Handle()->height(), 6);
    }
    s.SetHandleVisible(false);
    EXPECT_EQ(s.Handle()->BevelInner(), TBevelCut::bvNone);
    EXPECT_EQ(s.Handle()->cursor().shape(), Qt::SplitVCursor);
}

namespace {

// The selector pane: a 400 x 300 parent, the slide panel on the left with its
// handle on the right (133 wide, no bevels), the rest client-aligned.
struct SelectorPane : ::testing::Test {
    QWidget parent;
    TSlidePanel* pane = nullptr;
    TPanel* rest = nullptr;
    void SetUp() override
    {
        parent.resize(400, 300);
        pane = new TSlidePanel(&parent);
        pane->SetBevelOuter(TBevelCut::bvNone);
        pane->SetHandlePosition(THandlePosition::hpRight);
        pane->SetMinSize(4);
        pane->resize(133, 10);
        pane->SetAlign(TAlign::alLeft);
        rest = MakePanel(&parent, TAlign::alClient, 10);
    }
    // Handle-local point whose parent x (after the 2-pixel pointer offset) is px.
    QPoint AtParentX(int px) const
    {
        return QPoint(px + 2 - pane->Handle()->mapTo(&parent, QPoint(0, 0)).x(), 50);
    }
    void Press(int px) { QTest::mousePress(pane->Handle(), Qt::LeftButton, {}, AtParentX(px)); }
    void Move(int px) { MoveWithLeft(pane->Handle(), AtParentX(px)); }
    void Release(int px) { QTest::mouseRelease(pane->Handle(), Qt::LeftButton, {}, AtParentX(px)); }
};

} // namespace

TEST_F(SelectorPane, LineModeResizesOnlyAtTheRelease)
{
    pane->SetSlideType(TSlideType::stLine);
    Press(128);
    ASSERT_FALSE(pane->DragLine()->isHidden());
    EXPECT_EQ(pane->DragLine()->parentWidget(), &parent);
    EXPECT_EQ(pane->DragLine()->geometry(), QRect(128, 0, 4, 300));
    Move(168);
    EXPECT_EQ(pane->DragLine()->x(), 168);
    EXPECT_EQ(pane->width(), 133); // nothing resized yet
    Move(391);                     // the last place left of parent width - 8
    EXPECT_EQ(pane->DragLine()->x(), 391);
    Move(392); // ignored
    EXPECT_EQ(pane->DragLine()->x(), 391);
    Move(150);
    Release(150);
    EXPECT_TRUE(pane->DragLine()->isHidden());
    EXPECT_EQ(pane->width(), 133 + 22);
    EXPECT_EQ(rest->geometry(), QRect(155, 0, 245, 300)); // the neighbour follows
    // A right-button drag does nothing.
    QTest::mousePress(pane->Handle(), Qt::RightButton, {}, AtParentX(150));
    EXPECT_TRUE(pane->DragLine()->isHidden());
}

TEST_F(SelectorPane, LiveModeFollowsThePointerWithinItsLimits)
{
    // Live mode, right-hand handle: the new size is px - Left + 6.
    struct Case {
        int maxSize, px, width;
    };
    const Case cases[] = {
        {0, 300, 306},    {1000, 300, 306}, // 0 or larger than the parent: the parent's width
        {3, 300, 306},                      // below MinSize: the parent's width too
        {200, 194, 200},  {200, 195, 200},  // 201 would be past MaxSize: ignored
        {0, 393, 399},    {0, 394, 399},    // the right edge stays inside the parent
        {0, 0, 6},        {0, -1, 6},       // frame size 6 is the low limit (MinSize 4)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "max " << c.maxSize << " px " << c.px);
        pane->resize(133, pane->height());
        pane->SetMaxSize(c.maxSize);
        Press(128);
        // Approach from the side of the expected width, then try the case.
        Move(c.width - 6);
        Move(c.px);
        EXPECT_EQ(pane->width(), c.width);
        EXPECT_EQ(rest->x(), c.width);
        Release(c.px);
    }
}

TEST_F(SelectorPane, FlatHandleStillResizes)
{
    pane->SetHandleVisible(false);
    EXPECT_EQ(pane->Handle()->BevelInner(), TBevelCut::bvNone);
    EXPECT_EQ(pane->Handle()->cursor().shape(), Qt::SplitHCursor);
    Press(128);
    Move(100);
    Release(100);
    EXPECT_EQ(pane->width(), 106);
}

TEST(SlidePanel, TopHandleMovesTheTopEdge)
{
    for (TSlideType type : {TSlideType::stLine, TSlideType::stFull}) {
        SCOPED_TRACE(int(type));
        QWidget parent;
        parent.resize(200, 300);
        auto* s = new TSlidePanel(&parent);
        s->SetHandlePosition(THandlePosition::hpTop);
        s->SetSlideType(type);
        s->resize(10, 100);
        s->SetAlign(TAlign::alBottom);
        ASSERT_EQ(s->geometry(), QRect(0, 200, 200, 100));
        auto at = [&](int py) { return QPoint(20, py + 2 - s->Handle()->mapTo(&parent, QPoint(0, 0)).y()); };
        QTest::mousePress(s->Handle(), Qt::LeftButton, {}, at(203));
        MoveWithLeft(s->Handle(), at(173));
        if (type == TSlideType::stLine) {
            EXPECT_EQ(s->height(), 100);
        }
        MoveWithLeft(s->Handle(), at(0)); // py <= 0: ignored
        QTest::mouseRelease(s->Handle(), Qt::LeftButton, {}, at(0));
        EXPECT_EQ(s->geometry(), QRect(0, 170, 200, 130));
    }
}

TEST(SlidePanel, DragLineShowsStripes)
{
    TSlide line;
    line.resize(4, 12);
    const QImage img = Grab(&line);
    for (int y = 0; y < 12; ++y) {
        SCOPED_TRACE(y);
        const QRgb want = y % 2 ? qRgb(0, 0, 0) : line.palette().color(QPalette::Button).rgb();
        EXPECT_EQ(Pixel(img, 0, y), want);
        EXPECT_EQ(Pixel(img, 3, y), want);
    }
}

// --- drag panel ---------------------------------------------------------------

namespace {

// The main window's stack: info bar (top, 28), media panel (top, 44),
// status bar (bottom, 18) and the browser filling the rest.
struct MainStack : ::testing::Test {
    QWidget window;
    TPanel* info = nullptr;
    TDragPanel* media = nullptr;
    TPanel* status = nullptr;
    QWidget* browser = nullptr;
    std::vector<std::pair<int, int>> afterMoves;
    int knobDowns = 0;
    void SetUp() override
    {
        window.resize(300, 300);
        info = MakePanel(&window, TAlign::alTop, 28);
        media = new TDragPanel(&window);
        media->resize(50, 44);
        media->move(0, 28);
        media->SetAlign(TAlign::alTop);
        status = MakePanel(&window, TAlign::alBottom, 18);
        browser = new QWidget(&window); // not a panel, but aligned
        SetAlign(browser, TAlign::alClient);
        media->OnAfterMove = [this](TDragPanel* sender, int x, int y) {
            EXPECT_EQ(sender, media);
            afterMoves.emplace_back(x, y);
        };
        media->OnKnobMouseDown = [this](TDragPanel* sender, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
            EXPECT_EQ(sender, media);
            ++knobDowns;
        };
    }
    // The pointer moves on the screen; the knob moves along under it.
    void DragKnob(int dy)
    {
        QWidget* knob = media->Knob();
        const QPoint start = knob->mapToGlobal(QPoint(4, 10));
        SendMouseGlobal(knob, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        SendMouseGlobal(knob, QEvent::MouseMove, start + QPoint(0, dy / 2), Qt::NoButton, Qt::LeftButton);
        SendMouseGlobal(knob, QEvent::MouseMove, start + QPoint(0, dy), Qt::NoButton, Qt::LeftButton);
        SendMouseGlobal(knob, QEvent::MouseButtonRelease, start + QPoint(0, dy), Qt::LeftButton, Qt::NoButton);
    }
};

} // namespace

TEST_F(MainStack, PositionTakesTheSlotOfTheNthPanel)
{
    ASSERT_EQ(media->geometry(), QRect(0, 28, 300, 44));
    media->SetPosition(-3);
    EXPECT_EQ(media->Position(), 0);
    EXPECT_EQ(media->Align(), TAlign::alTop);
    EXPECT_EQ(media->geometry(), QRect(0, 0, 300, 44));
    EXPECT_EQ(info->y(), 44);

    // Info (bottom 72), browser (282, client taken as bottom), status (300).
    const auto table = media->Siblings();
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0].bottom, 72);
    EXPECT_EQ(table[1].align, TAlign::alBottom);
    EXPECT_EQ(table[1].height, 210);
    EXPECT_EQ(table[2].bottom, 300);

    media->SetPosition(1); // below the info bar
    EXPECT_EQ(media->Align(), TAlign::alTop);
    EXPECT_EQ(info->geometry(), QRect(0, 0, 300, 28));
    EXPECT_EQ(media->geometry(), QRect(0, 28, 300, 44));

    media->SetPosition(2); // the browser's slot: bottom-aligned, bottom at its bottom
    EXPECT_EQ(media->Position(), 2);
    EXPECT_EQ(media->Align(), TAlign::alBottom);
    EXPECT_EQ(media->geometry(), QRect(0, 238, 300, 44));
    EXPECT_EQ(status->geometry(), QRect(0, 282, 300, 18));
    EXPECT_EQ(browser->geometry(), QRect(0, 28, 300, 210));

    media->SetPosition(7); // three other panels: the lowest of them
    EXPECT_EQ(media->Position(), 3);
    EXPECT_EQ(media->Align(), TAlign::alBottom);
    EXPECT_EQ(media->geometry(), QRect(0, 256, 300, 44));
    EXPECT_EQ(status->geometry(), QRect(0, 238, 300, 18));
    EXPECT_TRUE(afterMoves.empty()); // assigning Position raises nothing
}

TEST(DragPanel, PositionWithoutOtherPanelsIsTheTop)
{
    QWidget window;
    window.resize(100, 100);
    TDragPanel p(&window);
    p.move(0, 40);
    p.SetPosition(2);
    EXPECT_EQ(p.Position(), 0);
    EXPECT_EQ(p.y(), 0);
}

TEST_F(MainStack, KnobDragTakesTheSlotUnderItsTop)
{
    media->SetPosition(0); // media 0..44, info 44..72, browser 72..282, status 282..300
    DragKnob(150);         // top at 150: above the browser's middle (177)
    EXPECT_EQ(media->Position(), 1);
    EXPECT_EQ(media->geometry(), QRect(0, 28, 300, 44));
    EXPECT_EQ(afterMoves, (std::vector<std::pair<int, int>>{{0, 150}}));
    EXPECT_EQ(knobDowns, 1); // after the drag

    DragKnob(200); // top at 228: below the browser's middle
    EXPECT_EQ(media->Position(), 2);
    EXPECT_EQ(media->Align(), TAlign::alBottom);

    DragKnob(-400); // above the parent's client area: slot 0
    EXPECT_EQ(media->Position(), 0);
    EXPECT_EQ(media->y(), 0);
    EXPECT_EQ(afterMoves.back(), std::make_pair(0, 0));
    EXPECT_EQ(knobDowns, 3);

    // A press and release without moving keeps the slot and raises no move.
    QTest::mouseClick(media->Knob(), Qt::LeftButton, {}, QPoint(4, 10));
    EXPECT_EQ(afterMoves.size(), 3u);
    EXPECT_EQ(knobDowns, 4);
    media->move(0, 200); // a later move by other means is not taken for a drop
    Realign(&window);
    EXPECT_EQ(afterMoves.size(), 3u);
}

TEST_F(MainStack, FixedPanelOnlyReportsTheKnobPress)
{
    media->SetFixed(true);
    Qt::MouseButton button = Qt::NoButton;
    QPoint at;
    media->OnKnobMouseDown = [&](TDragPanel*, Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
        button = b;
        at = QPoint(x, y);
    };
    QTest::mousePress(media->Knob(), Qt::RightButton, {}, QPoint(3, 12));
    EXPECT_EQ(button, Qt::RightButton); // at once, before any release
    EXPECT_EQ(at, QPoint(3, 12));
    MoveWithLeft(media->Knob(), QPoint(3, 150));
    QTest::mouseRelease(media->Knob(), Qt::RightButton, {}, QPoint(3, 150));
    EXPECT_EQ(media->y(), 28);
    EXPECT_TRUE(afterMoves.empty());
}

TEST_F(MainStack, ButtonKnobHintsAndLayout)
{
    int clicks = 0, resizes = 0;
    media->OnButtonClick = [&](TDragPanel* sender) {
        EXPECT_EQ(sender, media);
        ++clicks;
    };
    media->OnResize = [&](TPanel*) { ++resizes; };
    ShowAndWait(&window);
    QTest::mouseClick(media->Button(), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    media->SetKnobHint("Click and drag to move the mediapanel");
    media->SetButtonHint("Click to zoom to the mediapanel");
    EXPECT_EQ(media->KnobHint(), "Click and drag to move the mediapanel");
    EXPECT_EQ(media->ButtonHint(), "Click to zoom to the mediapanel");
    EXPECT_EQ(media->Button()->geometry(), QRect(0, 0, 8, 8));
    media->resize(media->width(), 60);
    EXPECT_EQ(media->Knob()->geometry(), QRect(0, 8, 8, 52));
    EXPECT_GE(resizes, 1);
    EXPECT_EQ(media->Knob()->Color(), QColor(0x80, 0x80, 0x80));
}

TEST(SlidePanel, EverySideGrowsTowardItsHandle)
{
    // A pane on the side opposite its handle; dragging the handle 30 pixels
    // away from the pane grows it by 30 with the far edge kept in place.
    struct Case {
        THandlePosition handle;
        TAlign align;
        QPoint away;
        QRect grown;
    };
    const Case cases[] = {
        {THandlePosition::hpLeft, TAlign::alRight, {-30, 0}, QRect(220, 0, 180, 300)},
        {THandlePosition::hpRight, TAlign::alLeft, {30, 0}, QRect(0, 0, 180, 300)},
        {THandlePosition::hpTop, TAlign::alBottom, {0, -30}, QRect(0, 120, 400, 180)},
        {THandlePosition::hpBottom, TAlign::alTop, {0, 30}, QRect(0, 0, 400, 180)},
    };
    for (const Case& c : cases) {
        for (TSlideType type : {TSlideType::stLine, TSlideType::stFull}) {
            SCOPED_TRACE(testing::Message() << int(c.handle) << " type " << int(type));
            QWidget parent;
            parent.resize(400, 300);
            auto* s = new TSlidePanel(&parent);
            s->SetHandlePosition(c.handle);
            s->SetSlideType(type);
            s->resize(150, 150);
            s->SetAlign(c.align);
            auto* rest = MakePanel(&parent, TAlign::alClient, 10);
            QWidget* h = s->Handle();
            const QPoint start = h->mapToGlobal(QPoint(3, 3));
            SendMouseGlobal(h, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
            for (int step = 1; step <= 3; ++step)
                SendMouseGlobal(h, QEvent::MouseMove, start + c.away * step / 3, Qt::NoButton, Qt::LeftButton);
            SendMouseGlobal(h, QEvent::MouseButtonRelease, start + c.away, Qt::LeftButton, Qt::NoButton);
            QRect want = c.grown;
            // Live from a right or bottom handle, the edge follows the pointer
            // itself (4 pixels beyond it), not the point where the handle was
            // taken (3 pixels into it): one pixel more.
            if (type == TSlideType::stFull && c.handle == THandlePosition::hpRight)
                want.setWidth(want.width() + 1);
            if (type == TSlideType::stFull && c.handle == THandlePosition::hpBottom)
                want.setHeight(want.height() + 1);
            EXPECT_EQ(s->geometry(), want);
            EXPECT_FALSE(rest->geometry().intersects(s->geometry()));
            EXPECT_TRUE(s->DragLine()->isHidden());
        }
    }
}

TEST(DragPanel, SiblingTableHoldsAtMost32Panels)
{
    QWidget window;
    window.resize(200, 2000);
    TDragPanel p(&window);
    p.resize(10, 20);
    p.SetAlign(TAlign::alTop);
    for (int i = 0; i < 40; ++i)
        MakePanel(&window, TAlign::alTop, 10);
    EXPECT_EQ(p.Siblings().size(), 32u);
    p.SetPosition(40);
    EXPECT_EQ(p.Position(), 32);
    EXPECT_EQ(p.Align(), TAlign::alTop);
}
