// The karaoke window: syllables on its two lines, its look read from and
// written to karaoke.ini, the font steps, stay-on-top and Tile Windows.
#include "dialogs/Lyric.h"

#include "controls/clrlabel.h"
#include "platform/core/IniFile.h"
#include "tests/support/TempDir.h"
#include "tests/support/WidgetTest.h"

#include <QAction>
#include <QFrame>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

namespace tcr {
namespace {

using test::ReadAll;
using test::TempDir;
using test::WriteAll;

// Copies the bytes into a shared, constant vector. Each char becomes an unsigned byte, so \xE9 is
// stored as 233 and offsets count bytes.
TLyricTextPtr Lyrics(const std::string& bytes)
{
    return std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
}

// Wires the dialog to the fixture's own members. The host holds pointers to them and lambdas that
// capture the fixture, so a dialog must not outlive its test. Windows made in one test share dir,
// and with it karaoke.ini: a second Make reads what the first one left.
class LyricTest : public ::testing::Test {
protected:
    std::unique_ptr<TLyricDlg> Make()
    {
        TLyricHost host;
        host.IniFileName = dir / "karaoke.ini";
        host.AutoPopup = &autoPopup;
        host.Closed = &closed;
        host.MainWindow = &main;
        // Answers in place of a colour picker: keeps the colour it was offered and returns
        // whatever chosenColor holds at that moment, so a test sets chosenColor before each click.
        // ChooseFace works the same way but keeps just the last offer.
        host.ChooseColor = [this](const QColor& initial, QWidget*) -> std::optional<QColor> {
            offered.push_back(initial);
            return chosenColor;
        };
        host.ChooseFace = [this](const TFontFace& initial, QWidget*) -> std::optional<TFontFace> {
            offeredFace = initial;
            return chosenFace;
        };
        return std::make_unique<TLyricDlg>(std::move(host));
    }

    TempDir dir;
    // Starts as true so that a test can see the dialog turn it off through the pointer.
    bool autoPopup = true, closed = false;
    QWidget main;
    std::vector<QColor> offered;
    std::optional<QColor> chosenColor;
    std::optional<TFontFace> offeredFace, chosenFace;
};

TEST_F(LyricTest, SyllablesShowTheLineWithItsHighlightAndTheNextLine)
{
    auto k = Make();
    // 0xE9 is e acute and 0x81 a byte Windows leaves undefined: each is one
    // character, so the highlight still falls on the syllable after them.
    k->SetLyrics(Lyrics("H\xE9llo \x81/world\r"));
    k->ShowLyric(0, 2);
    EXPECT_EQ(k->Label1->Caption(), QString::fromUtf8("H\u00E9llo \u0081"));
    EXPECT_EQ(k->Label2->Caption(), "world");
    EXPECT_EQ(k->Label1->Start(), 1);
    EXPECT_EQ(k->Label1->Size(), 2);
    // Offset 5 is the space and 6 the byte 0x81. Were either special byte before the slash decoded
    // to no character or to two, the split would give other text here.
    k->ShowLyric(5, 2);
    EXPECT_EQ(TColorLabel::Split(k->Label1->Caption(), k->Label1->Start(), k->Label1->Size()).high,
              QString::fromUtf8(" \u0081"));
    // Offset 7 is the slash itself: the syllable lands on the line after it, and its highlight
    // starts at that line's first character.
    k->ShowLyric(7, 6);
    EXPECT_EQ(k->Label1->Caption(), "world");
    EXPECT_EQ(k->Label1->Start(), 1);
    EXPECT_EQ(k->Label2->Caption(), "");
    // Past the end, and with no lyrics at all: empty lines.
    k->ShowLyric(60000, 3);
    EXPECT_EQ(k->Label1->Caption(), "");
    k->SetLyrics(nullptr);
    k->ClearLyrics();
    k->ShowLyric(0, 5);
    EXPECT_EQ(k->Label1->Caption(), "");
    EXPECT_EQ(k->Label2->Caption(), "");
}

TEST_F(LyricTest, AMissingFileGivesTheDefaultLookAndTheLookIsWrittenAtTheEnd)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    {
        // The window lives in this block because karaoke.ini is compared after its end, once the
        // window has been destroyed and its look written.
        auto k = Make();
        EXPECT_TRUE(k->miOnTop->isChecked());
        EXPECT_TRUE(k->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_TRUE(k->AutoPopup1->isChecked());
        EXPECT_EQ(k->Bevel1->font().family(), "Arial");
        EXPECT_EQ(k->Bevel1->font().pointSize(), 14);
        EXPECT_FALSE(k->Bevel1->font().bold());
        EXPECT_EQ(k->FontColor, QColor(Qt::black));
        EXPECT_EQ(k->HighColor, QColor(Qt::red));
        EXPECT_EQ(k->Label1->HighColor(), QColor(Qt::red));
        EXPECT_EQ(k->Bevel1->palette().color(QPalette::Window), QColor(Qt::white));
        EXPECT_EQ(k->geometry().topLeft(), QPoint(0, 0));
        EXPECT_EQ(k->width(), screen.width());
        // The default height is a third of the whole screen, not of the work area.
        EXPECT_EQ(k->height(), screen.height() / 3);
        EXPECT_EQ(k->windowTitle(), "Tunecrate V2.07 - Karaoke Window");

        k->setGeometry(20, 30, 400, 150);
        chosenColor = QColor(0, 0x80, 0xFF);
        k->BackColor1Click();
        chosenColor = QColor(0, 0xFF, 0);
        k->HighlightColor1Click();
        QFont f("DejaVu Serif");
        f.setPointSize(20);
        f.setItalic(true);
        chosenFace = TFontFace{f, QColor(0x12, 0x34, 0x56)};
        k->FontFace1Click();
        // The first picker call was for the background, so the front entry is the default white;
        // the highlight's offer comes after it.
        EXPECT_EQ(offered.front(), QColor(Qt::white));
        EXPECT_EQ(offeredFace->Color, QColor(Qt::black));
        k->miOnTop->trigger();
        EXPECT_FALSE(k->windowFlags() & Qt::WindowStaysOnTopHint);
        k->AutoPopup1->trigger();
        EXPECT_FALSE(autoPopup); // at once, not only when the window closes
    }
    // Colours have blue in the high byte: red 0x12, green 0x34, blue 0x56 make 0x563412, which is
    // 5649426. The auto popup choice is not among the keys; it goes to the host's flag.
    EXPECT_EQ(ReadAll(dir / "karaoke.ini"),
              "[Karaoke]\r\nMaximized=0\r\nWidth=400\r\nHeight=150\r\nTop=30\r\nLeft=20\r\n"
              "BackColor=16744448\r\nFontName=DejaVu Serif\r\nFontSize=20\r\nFontColor=5649426\r\n"
              "FontHighColor=65280\r\nFontStyle=fsItalic\r\nStayOnTop=0\r\n");

    // Read back by the next window.
    autoPopup = true;
    auto k = Make();
    EXPECT_EQ(k->geometry(), QRect(20, 30, 400, 150));
    EXPECT_FALSE(k->miOnTop->isChecked());
    EXPECT_FALSE(k->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(k->Bevel1->palette().color(QPalette::Window), QColor(0, 0x80, 0xFF));
    EXPECT_EQ(k->HighColor, QColor(0, 0xFF, 0));
    EXPECT_EQ(k->FontColor, QColor(0x12, 0x34, 0x56));
    EXPECT_TRUE(k->Bevel1->font().italic());
    EXPECT_FALSE(k->Bevel1->font().bold());
    EXPECT_EQ(k->Bevel1->font().pointSize(), 20);
}

TEST_F(LyricTest, APlaceOffTheScreenIsBroughtBackAndAMaximisedWindowKeepsNoPlace)
{
    WriteAll(dir / "karaoke.ini", "[Karaoke]\r\nLeft=5000\r\nTop=-300\r\nWidth=300\r\nHeight=100\r\n");
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    {
        auto k = Make();
        // Left is pulled in until the window's right edge meets the area's. QRect::right() is left
        // + width - 1, so 1 is added to get the edge: in an area 800 wide from 0, 799 + 1 - 300 =
        // 500.
        EXPECT_EQ(k->geometry(), QRect(area.right() + 1 - 300, area.top(), 300, 100));
        // Set before the window goes, so that the save at its end sees the maximised state.
        k->setWindowState(Qt::WindowMaximized);
    }
    const std::string text = ReadAll(dir / "karaoke.ini");
    EXPECT_NE(text.find("Maximized=1"), std::string::npos);
    EXPECT_NE(text.find("Left=5000"), std::string::npos); // the old place stays as it was
    auto k = Make();
    EXPECT_TRUE(k->windowState() & Qt::WindowMaximized);
}

TEST_F(LyricTest, FontStepsStopAtOnePointAndTheLinesFollowTheFont)
{
    auto k = Make();
    k->resize(400, 200);
    const int before = k->Label1->height();
    k->Fontsize21Click();
    EXPECT_EQ(k->Bevel1->font().pointSize(), 16);
    EXPECT_GT(k->Label1->height(), before);
    // The lower line starts at half the panel's height and the upper one ends 5 pixels above it.
    // The upper line's top therefore moves up as the font grows, while the lower line's top stays.
    EXPECT_EQ(k->Label2->y(), k->Bevel1->height() / 2);
    EXPECT_EQ(k->Label1->y(), k->Bevel1->height() / 2 - k->Label1->height() - 5);
    EXPECT_EQ(k->Label1->width(), k->Bevel1->width());
    // From 16, seven steps of 2 lead to 2 and the eighth stops at 1; the other twelve must change
    // nothing.
    for (int i = 0; i < 20; ++i)
        k->Fontsize22Click();
    EXPECT_EQ(k->Bevel1->font().pointSize(), 1);
}

TEST_F(LyricTest, StayOnTopReshowsTheWindowAndClosingTellsTheHost)
{
    auto k = Make();
    test::ShowAndWait(k.get());
    // Qt hides a window when its flags are changed with setWindowFlags, so still being visible
    // after each switch means it was shown again.
    k->miOnTop->trigger();
    EXPECT_TRUE(k->isVisible());
    EXPECT_FALSE(k->windowFlags() & Qt::WindowStaysOnTopHint);
    k->miOnTop->trigger();
    EXPECT_TRUE(k->isVisible());
    EXPECT_TRUE(k->windowFlags() & Qt::WindowStaysOnTopHint);

    k->AutoPopup1->setChecked(false);
    // Leaving through the menu item must hide the window and set the host's closed flag; the
    // choice made just before must have reached autoPopup too.
    k->Exit1->trigger();
    EXPECT_FALSE(k->isVisible());
    EXPECT_TRUE(closed);
    EXPECT_FALSE(autoPopup);
}

TEST_F(LyricTest, TileWindowsSharesTheWorkAreaWithTheMainWindow)
{
    auto k = Make();
    // Maximised on purpose: tiling has to take the main window out of that state before its new
    // place can hold.
    main.setWindowState(Qt::WindowMaximized);
    k->TileWindows1Click();
    const QRect a = k->screen()->availableGeometry();
    const int third = a.height() / 3;
    // Frames are compared, not client areas, so title bars count as part of the share. The third
    // is rounded down and the main window gets the remainder: a height of 800 splits into 266 and
    // 534.
    EXPECT_EQ(k->frameGeometry(), QRect(a.left(), a.top(), a.width(), third));
    EXPECT_FALSE(main.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(main.frameGeometry(), QRect(a.left(), a.top() + third, a.width(), a.height() - third));
}

} // namespace
} // namespace tcr
