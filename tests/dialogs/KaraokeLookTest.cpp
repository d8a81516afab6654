// The karaoke window's settings file, font steps and Tile Windows.
#include "dialogs/KaraokeLook.h"

#include "platform/core/IniFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace tcr {
namespace {

using test::ReadAll;
using test::TempDir;
using test::WriteAll;

// Starts from the defaults for a w x h screen and lets the file override them, so a key that Load
// turns down or does not find keeps its default. For the preset 800 x 600 that is 800 wide and 200
// high.
TKaraokeLook LoadFrom(const std::string& path, int w = 800, int h = 600)
{
    TIniFile ini(path);
    TKaraokeLook look = TKaraokeLook::Defaults(w, h);
    look.Load(ini, w, h);
    return look;
}

TEST(KaraokeLook, AMissingFileGivesTheDefaults)
{
    TempDir dir;
    const TKaraokeLook look = LoadFrom(dir / "karaoke.ini", 1024, 768);
    EXPECT_TRUE(look.StayOnTop);
    EXPECT_FALSE(look.Maximized);
    // The default place is the screen's full width and a third of its height: 768 / 3 = 256.
    EXPECT_EQ((TPlace{look.Left, look.Top, look.Width, look.Height}), (TPlace{0, 0, 1024, 256}));
    EXPECT_EQ(look.BackColor, 0xFFFFFFu);
    EXPECT_EQ(look.FontName, "Arial");
    EXPECT_EQ(look.FontSize, 14);
    EXPECT_EQ(look.FontColor, 0u);
    EXPECT_EQ(look.FontHighColor, 255u); // red in the 0x00BBGGRR layout
    EXPECT_FALSE(look.Bold());
    EXPECT_FALSE(look.Italic());
}

TEST(KaraokeLook, RoundTripInTheFilesOrder)
{
    TempDir dir;
    TKaraokeLook look;
    look.StayOnTop = false;
    look.Width = 640;
    look.Height = 120;
    look.Top = 30;
    look.Left = -8;
    look.BackColor = 0x00FF8000; // blue-ish: BB=FF GG=80 RR=00
    look.FontName = "DejaVu Sans";
    look.FontSize = 22;
    look.FontColor = 0x123456;
    look.FontHighColor = 0x00FF00;
    look.FontStyle = TKaraokeLook::StyleText(true, true);
    {
        TIniFile ini(dir / "karaoke.ini");
        look.Save(ini);
    }
    // Compares whole bytes, so key order, CR LF and number format count. Colours are written in
    // decimal: 0x00FF8000 is 255 * 65536 + 128 * 256 = 16744448. The two style names follow each
    // other with no separator.
    EXPECT_EQ(ReadAll(dir / "karaoke.ini"),
              "[Karaoke]\r\nMaximized=0\r\nWidth=640\r\nHeight=120\r\nTop=30\r\nLeft=-8\r\n"
              "BackColor=16744448\r\nFontName=DejaVu Sans\r\nFontSize=22\r\nFontColor=1193046\r\n"
              "FontHighColor=65280\r\nFontStyle=fsBoldfsItalic\r\nStayOnTop=0\r\n");
    const TKaraokeLook back = LoadFrom(dir / "karaoke.ini");
    EXPECT_EQ((TPlace{back.Left, back.Top, back.Width, back.Height}), (TPlace{-8, 30, 640, 120}));
    EXPECT_FALSE(back.StayOnTop);
    EXPECT_EQ(back.BackColor, 0x00FF8000u);
    EXPECT_EQ(back.FontName, "DejaVu Sans");
    EXPECT_EQ(back.FontSize, 22);
    EXPECT_EQ(back.FontColor, 0x123456u);
    EXPECT_EQ(back.FontHighColor, 0x00FF00u);
    EXPECT_TRUE(back.Bold());
    EXPECT_TRUE(back.Italic());

    // A maximised window keeps no place.
    look.Maximized = true;
    {
        TIniFile ini(dir / "max.ini");
        look.Save(ini);
    }
    EXPECT_EQ(ReadAll(dir / "max.ini").find("Width"), std::string::npos);
    EXPECT_TRUE(LoadFrom(dir / "max.ini").Maximized);
}

TEST(KaraokeLook, ValuesOutOfRangeAndPartialFilesGiveTheDefaults)
{
    TempDir dir;
    // A bad value costs its own key alone: the valid fsItalic among them still loads. 16777216 is
    // 0x1000000, one past the largest RGB value. FontColor is accepted, the dollar sign marking
    // hexadecimal, and replaces the default 0.
    WriteAll(dir / "karaoke.ini",
             "[Karaoke]\r\nWidth=0\r\nHeight=abc\r\nBackColor=-16777211\r\nFontColor=$0000FF\r\n"
             "FontSize=5000\r\nFontName=\r\nFontStyle=fsItalic\r\nFontHighColor=16777216\r\n");
    const TKaraokeLook look = LoadFrom(dir / "karaoke.ini");
    EXPECT_EQ(look.Width, 800);
    EXPECT_EQ(look.Height, 200);
    EXPECT_EQ(look.BackColor, 0xFFFFFFu); // a Windows system colour is no RGB value
    EXPECT_EQ(look.FontColor, 0x0000FFu);
    EXPECT_EQ(look.FontSize, 14);
    EXPECT_EQ(look.FontName, "Arial");
    EXPECT_EQ(look.FontHighColor, 255u);
    EXPECT_TRUE(look.Italic());
    EXPECT_FALSE(look.Bold());
    EXPECT_TRUE(look.StayOnTop);
}

TEST(KaraokeLook, FontSizesStepByTwoAndStopAtTheirLimits)
{
    // The step is cut off at 1 and at kMaxFontSize: 2 goes down to 1, not 0, and 998 goes up to
    // the limit, not 1000.
    struct Case {
        int size, up, down;
    } cases[] = {{14, 16, 12}, {3, 5, 1}, {2, 4, 1}, {1, 3, 1}, {998, kMaxFontSize, 996}, {kMaxFontSize, kMaxFontSize, 997}};
    for (const Case& c : cases) {
        EXPECT_EQ(IncreasedFontSize(c.size), c.up) << c.size;
        EXPECT_EQ(DecreasedFontSize(c.size), c.down) << c.size;
    }
}

TEST(KaraokeLook, TileWindowsAndPlacesKeptOnTheWorkArea)
{
    // An 800 x 600 screen whose task bar starts at 570.
    TTiledPlaces t = TilePlaces({0, 0, 800, 570});
    EXPECT_EQ(t.Karaoke, (TPlace{0, 0, 800, 190}));
    EXPECT_EQ(t.Main, (TPlace{0, 190, 800, 380}));
    // A bar at the left and one at the top.
    t = TilePlaces({60, 0, 740, 600});
    EXPECT_EQ(t.Karaoke, (TPlace{60, 0, 740, 200}));
    EXPECT_EQ(t.Main, (TPlace{60, 200, 740, 400}));
    t = TilePlaces({0, 28, 1024, 740});
    // The third is rounded down and the main window takes the rest, so no row is lost: 740 / 3 =
    // 246, 740 - 246 = 494, and the main window starts at 28 + 246 = 274.
    EXPECT_EQ(t.Karaoke, (TPlace{0, 28, 1024, 246}));
    EXPECT_EQ(t.Main, (TPlace{0, 274, 1024, 494}));

    const TPlace area{0, 0, 800, 600};
    // The place depends on the size after fitting: 2000 x 900 is cut to 800 x 600 and then only 0,
    // 0 is left for it. A left of 700 with width 300 would end at 1000, so it becomes 800 - 300 =
    // 500.
    struct Case {
        TPlace in, out;
    } cases[] = {
        {{10, 20, 300, 200}, {10, 20, 300, 200}},   {{-50, -9, 300, 200}, {0, 0, 300, 200}},
        {{700, 500, 300, 200}, {500, 400, 300, 200}}, {{5000, 5000, 2000, 900}, {0, 0, 800, 600}},
        {{10, 10, 0, -4}, {10, 10, 1, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClampToArea(c.in, area), c.out) << c.in.Left << "," << c.in.Top;
    // This area ends at -1280 + 1280 = 0, so a window 50 wide goes to -50: a negative left is a
    // valid place.
    EXPECT_EQ(ClampToArea({100, 100, 50, 50}, {-1280, 0, 1280, 1024}), (TPlace{-50, 100, 50, 50}));
}

} // namespace
} // namespace tcr
