// The karaoke window's look as "karaoke.ini" keeps it, free of widgets:
// place, colours, font and stay-on-top, with their defaults and ranges; the
// font size steps; and the places Tile Windows gives the two windows.
// Colours keep the Windows layout 0x00BBGGRR, so a file copied from the
// old program reads the same.
#pragma once

#include "dialogs/WindowPlace.h"

#include <cstdint>
#include <string>

namespace tcr {

class TIniFile;
class TSettingsTable;

struct TKaraokeLook {
    bool StayOnTop = true;
    bool Maximized = false;
    int Width = 0, Height = 0, Top = 0, Left = 0;
    std::uint32_t BackColor = 0xFFFFFF;
    std::string FontName = "Arial";
    int FontSize = 14;
    std::uint32_t FontColor = 0;
    std::uint32_t FontHighColor = 255;
    std::string FontStyle; // "fsBold" and "fsItalic" as substrings

    bool Bold() const;
    bool Italic() const;
    static std::string StyleText(bool bold, bool italic);

    // The defaults of a missing file on a screen of the given size: the
    // screen's width and a third of its height, at the top left.
    static TKaraokeLook Defaults(int screenWidth, int screenHeight);

    // The keys of section "Karaoke" in the order the file is written.
    // Width, Height, Top and Left are written only when not maximised.
    void Declare(TSettingsTable& t, int screenWidth, int screenHeight);
    // Reads the file's keys; a key that is missing, no number or out of
    // range keeps the default of the screen.
    void Load(const TIniFile& ini, int screenWidth, int screenHeight);
    void Save(TIniFile& ini);
};

// Font sizes in points: Increase and Decrease Size step by 2 and stay in
// kMinFontSize..kMaxFontSize.
constexpr int kMinFontSize = 1, kMaxFontSize = 999;
int IncreasedFontSize(int size);
int DecreasedFontSize(int size);

// The places of Tile Windows on a work area: the karaoke window across
// its top, a third of its height high, and the main window below it.
struct TTiledPlaces {
    TPlace Karaoke, Main;
};
TTiledPlaces TilePlaces(const TPlace& workArea);

} // namespace tcr
