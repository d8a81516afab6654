// The main window's fixed panels, the media panel's slot and the window's
// place: as the form lays them out, as they come back at the next start.
#include "tests/app/AppFixture.h"

#include "controls/dragpan.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <set>

namespace tcr::test {
namespace {

class MainWindow : public AppTest {};

// The application font for as long as it lives.
class AppFont {
public:
    explicit AppFont(int pixels) : old_(QApplication::font())
    {
        QFont f = old_;
        f.setPixelSize(pixels);
        QApplication::setFont(f);
    }
    ~AppFont() { QApplication::setFont(old_); }

private:
    QFont old_;
};

TEST_F(MainWindow, PanelsHaveTheFormsHeightsWhereTheFontAllowsAndGrowWhereItDoesNot)
{
    for (const int pixels : {11, 26}) {
        AppFont font(pixels);
        auto w = Start();
        w->resize(700, 400);
        QApplication::processEvents();
        const int info = w->PnlInfo->height(), media = w->PnlMedia->height(), status = w->StatusBar->height();
        if (pixels == 11) {
            EXPECT_EQ(info, 28);
            EXPECT_EQ(media, 44);
            EXPECT_EQ(status, 18);
        } else {
            EXPECT_GT(info, 28);
            EXPECT_GT(media, 44);
            EXPECT_GT(status, 18);
        }
        // Whatever the font, what the panels hold fits them.
        for (QWidget* edit : {static_cast<QWidget*>(w->EArtist), static_cast<QWidget*>(w->ETitle)}) {
            EXPECT_GE(edit->y(), 2) << pixels; // below the line
            EXPECT_LE(edit->y() + edit->height(), info) << pixels;
            EXPECT_GE(edit->height(), edit->sizeHint().height()) << pixels;
        }
        const QRect combo = w->PlayCombo->geometry(), play = w->PlayBtn->geometry();
        EXPECT_GE(combo.top(), 0);
        EXPECT_LE(play.bottom(), media - 1) << pixels;
        EXPECT_GE(play.top(), combo.bottom()) << pixels;
        EXPECT_LE(w->pnlDisplay->geometry().bottom(), media - 1) << pixels;
        EXPECT_GE(w->pnlHint->contentsRect().height(), w->pnlHint->fontMetrics().height()) << pixels;

        // The 2-pixel line along the info bar's top: shadow over highlight.
        EXPECT_EQ(w->Bevel1->geometry(), QRect(0, 0, w->PnlInfo->width(), 2));
        const QImage bar = w->PnlInfo->grab().toImage();
        const QPalette pal = w->PnlInfo->palette();
        EXPECT_EQ(bar.pixelColor(100, 0).rgb(), pal.color(QPalette::Dark).rgb());
        EXPECT_EQ(bar.pixelColor(100, 1).rgb(), pal.color(QPalette::Light).rgb());
        w->QuitNoSave = true;
        w->close();
    }
}

TEST_F(MainWindow, TheMediaPanelComesBackInEverySlotItCanBeDroppedIn)
{
    // Where each panel is, as seen after a drop and after the next start.
    struct Layout {
        int slot;
        QRect media, info, status, browser;
        bool operator==(const Layout&) const = default;
    };
    auto layout = [](TMainTunecrate& w) {
        return Layout{w.MediaPosition, w.PnlMedia->geometry(), w.PnlInfo->geometry(), w.StatusBar->geometry(),
                      w.PnlTreeFile->geometry()};
    };
    auto start = [&] {
        auto w = Start();
        w->resize(640, 420);
        QApplication::processEvents();
        return w;
    };
    std::set<int> taken;
    // Drops along the whole window: above it, on the info bar, in the
    // browser, just above the status bar, on it and below the window.
    for (const int dropAt : {-40, 10, 60, 200, 370, 395, 408, 500}) {
        QFile::remove(QString::fromStdString(IniPath()));
        auto w = start();
        QWidget* knob = w->PnlMedia->Knob();
        const QPoint from(4, 10);
        const QPoint to = knob->mapFromGlobal(w->centralWidget()->mapToGlobal(QPoint(4, dropAt)));
        QTest::mousePress(knob, Qt::LeftButton, {}, from);
        QTest::mouseMove(knob, (from + to) / 2);
        QTest::mouseMove(knob, to);
        QTest::mouseRelease(knob, Qt::LeftButton, {}, to);
        QApplication::processEvents();
        const Layout dropped = layout(*w);
        taken.insert(dropped.slot);
        // The panel took its slot's place in the stack: nothing overlaps.
        for (const QRect& other : {dropped.info, dropped.status, dropped.browser})
            EXPECT_FALSE(dropped.media.intersects(other)) << "dropped at " << dropAt;
        w->QuitNoSave = true;
        ASSERT_TRUE(w->close());
        EXPECT_EQ(ReadIni(IniPath())["General"]["MediaPosition"], std::to_string(dropped.slot));

        auto again = start();
        EXPECT_TRUE(layout(*again) == dropped) << "dropped at " << dropAt << " in slot " << dropped.slot
                                               << ", back at " << again->PnlMedia->y();
        again->QuitNoSave = true;
        again->close();
    }
    // Above the info bar, below it, above the status bar and below it.
    EXPECT_EQ(taken, (std::set<int>{0, 1, 2, 3}));
}

TEST_F(MainWindow, APlaceFromAnotherMachineComesOntoTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* left;
        const char* top;
        const char* width;
        const char* height;
    } cases[] = {
        {"5000", "100", "600", "400"},                   // right of the screen
        {"2147483647", "2147483647", "600", "400"},      // a sum of these overflows
        {"-2147483648", "-2147483648", "32000", "32000"}, // larger than the screen
    };
    for (const Case& c : cases) {
        {
            TIniFile ini(IniPath());
            ini.WriteString("MainTunecrate", "Left", c.left);
            ini.WriteString("MainTunecrate", "Top", c.top);
            ini.WriteString("MainTunecrate", "Width", c.width);
            ini.WriteString("MainTunecrate", "NormalHeight", c.height);
            ini.WriteString("MediaOnly", "Left", c.left);
            ini.WriteString("MediaOnly", "Top", c.top);
            ini.UpdateFile();
        }
        auto w = Start();
        // On the screen, no larger than it; the window frame, placed by the
        // window system, may stand a few pixels over its edge.
        const QRect onScreen = screen.adjusted(-4, -4, 4, 4);
        EXPECT_TRUE(onScreen.contains(w->geometry())) << c.left;
        EXPECT_LE(w->width(), screen.width());
        EXPECT_LE(w->height(), screen.height());
        EXPECT_TRUE(screen.contains(QRect(w->MediaOnlyLeft, w->MediaOnlyTop, w->MediaOnlyWidth, 1))) << c.left;
        w->QuitNoSave = true;
        ASSERT_TRUE(w->close());
        // What is written back lies on the screen too.
        Section place = ReadIni(IniPath())["MainTunecrate"];
        const QRect written(std::stoi(place["Left"]), std::stoi(place["Top"]), std::stoi(place["Width"]),
                            std::stoi(place["NormalHeight"]));
        EXPECT_TRUE(onScreen.contains(written)) << c.left;
    }
}

} // namespace
} // namespace tcr::test
