// The karaoke window's settings file, font steps and tiled places.
#include "dialogs/KaraokeLook.h"

#include "platform/core/IniFile.h"
#include "platform/core/SettingsTable.h"

#include <algorithm>

namespace tcr {

namespace {

constexpr int kSection = 1; // the one reading step of the file
constexpr int kColourMax = 0xFFFFFF;
// Bounds the window place in both directions: sizes run from 1 up to it, positions from its
// negative up to it.
constexpr int kPlaceLimit = 32000;

// Masks off the top byte, so the result fits a signed int and stays within 0 to kColourMax, the
// range the colour keys accept.
int ColourValue(std::uint32_t colour)
{
    return int(colour & 0xFFFFFF);
}

} // namespace

bool TKaraokeLook::Bold() const
{
    return FontStyle.find("fsBold") != std::string::npos;
}

bool TKaraokeLook::Italic() const
{
    return FontStyle.find("fsItalic") != std::string::npos;
}

// Writes the names with nothing between them, "fsBoldfsItalic" for both, which is enough because
// Bold() and Italic() search for substrings.
std::string TKaraokeLook::StyleText(bool bold, bool italic)
{
    return std::string(bold ? "fsBold" : "") + (italic ? "fsItalic" : "");
}

TKaraokeLook TKaraokeLook::Defaults(int screenWidth, int screenHeight)
{
    TKaraokeLook look;
    look.Width = screenWidth;
    look.Height = screenHeight / 3;
    return look;
}

// One declaration serves both reading and writing, so a key cannot be read under one name and
// written under another. The lambdas capture this object and references to its fields, so the
// table must not outlive it; Load and Save each use a local table.
void TKaraokeLook::Declare(TSettingsTable& t, int screenWidth, int screenHeight)
{
    const std::string s = "Karaoke";
    auto colour = [&](const char* key, std::uint32_t& field, int def) {
        t.Int(
            kSection, s, key, [&field] { return ColourValue(field); },
            [&field](int v) { field = std::uint32_t(v); }, def, 0, kColourMax);
    };
    t.Bool(kSection, s, "Maximized", Maximized, false);
    // The place is written only for a window that is not maximised.
    t.Hand(
        kSection,
        [this, s, screenWidth, screenHeight](const TIniFile& ini) {
            // On a 1920 by 1080 screen the defaults are 1920 and 360. Positions may be negative,
            // as a monitor left of or above the primary one needs.
            Width = ReadRanged(ini, s, "Width", screenWidth, 1, kPlaceLimit);
            Height = ReadRanged(ini, s, "Height", screenHeight / 3, 1, kPlaceLimit);
            Top = ReadRanged(ini, s, "Top", 0, -kPlaceLimit, kPlaceLimit);
            Left = ReadRanged(ini, s, "Left", 0, -kPlaceLimit, kPlaceLimit);
        },
        [this, s](TIniFile& ini) {
            if (Maximized)
                return;
            ini.WriteInteger(s, "Width", Width);
            ini.WriteInteger(s, "Height", Height);
            ini.WriteInteger(s, "Top", Top);
            ini.WriteInteger(s, "Left", Left);
        });
    colour("BackColor", BackColor, 0xFFFFFF);
    t.Hand(
        kSection,
        [this, s](const TIniFile& ini) {
            FontName = ini.ReadString(s, "FontName", "Arial");
            // A key that is present but blank also falls back to Arial.
            if (FontName.empty())
                FontName = "Arial";
        },
        [this, s](TIniFile& ini) { ini.WriteString(s, "FontName", FontName); });
    t.Int(kSection, s, "FontSize", FontSize, 14, kMinFontSize, kMaxFontSize);
    colour("FontColor", FontColor, 0);
    colour("FontHighColor", FontHighColor, 255);
    t.Text(kSection, s, "FontStyle", FontStyle, "");
    t.Bool(kSection, s, "StayOnTop", StayOnTop, true);
}

void TKaraokeLook::Load(const TIniFile& ini, int screenWidth, int screenHeight)
{
    TSettingsTable t;
    Declare(t, screenWidth, screenHeight);
    t.Read(ini, kSection);
}

void TKaraokeLook::Save(TIniFile& ini)
{
    TSettingsTable t;
    // The screen size is used only by the reading lambda, so zeros serve for writing.
    Declare(t, 0, 0);
    t.Write(ini);
}

int IncreasedFontSize(int size)
{
    // Clamping can change the step: 998 becomes 999, not 1000, and going down, 2 becomes 1, not 0.
    return std::clamp(size + 2, kMinFontSize, kMaxFontSize);
}

int DecreasedFontSize(int size)
{
    return std::clamp(size - 2, kMinFontSize, kMaxFontSize);
}

TTiledPlaces TilePlaces(const TPlace& a)
{
    TTiledPlaces p;
    p.Karaoke = {a.Left, a.Top, a.Width, a.Height / 3};
    // The main window takes what is left rather than two thirds, so rounding loses no pixel: a
    // height of 1040 splits into 346 and 694.
    p.Main = {a.Left, a.Top + p.Karaoke.Height, a.Width, a.Height - p.Karaoke.Height};
    return p;
}

} // namespace tcr
