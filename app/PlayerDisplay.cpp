// Display texts of the media panel.
#include "app/PlayerDisplay.h"

#include "catalogue/TextRoutines.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace tcr {

namespace {
constexpr const char* kNoteNames[12] = {"C", "Db", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};
// The major key's tonic by sharps (positive) or flats (negative), from -7.
constexpr int kKeyIndex[15] = {11, 6, 1, 8, 3, 10, 5, 0, 7, 2, 9, 4, 11, 6, 1};

std::string Formatted(const char* format, int a, int b)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, format, a, b);
    return buf;
}
} // namespace

std::string TempoText(double tempo, int scalePercent)
{
    // Multiplying before dividing keeps whole results exact. The player
    // hands the tempo on as a float (60000000 / 900000 arrives as
    // 66.666664), so a result a few float steps below a whole number is
    // taken as that number: 66.666664 at 150 % shows 100, not 99.
    const double played = tempo * scalePercent / 100.0;
    if (!std::isfinite(played))
        return "0";
    const double allowance = std::fabs(played) * 4e-7 + 1e-9;
    const double cut = std::trunc(played + (played >= 0 ? allowance : -allowance));
    const double limit = std::numeric_limits<int>::max();
    return std::to_string(static_cast<long long>(std::clamp(cut, -limit, limit)));
}

std::string MeterText(int numerator, int denominator)
{
    return Formatted("%d/%d", numerator, denominator);
}

std::string KeyText(int sharps, bool minor)
{
    if (sharps < -7 || sharps > 7)
        return "?";
    const int major = kKeyIndex[sharps + 7];
    // The relative minor lies a minor third below the major tonic.
    const int tonic = minor ? (major + 9) % 12 : major;
    return std::string(kNoteNames[tonic]) + (minor ? "min" : "maj");
}

std::string SynthTypeText(int mode)
{
    switch (mode) {
    case 1:
        return "GM";
    case 2:
        return "GS";
    case 3:
        return "XG";
    default:
        return "--";
    }
}

std::string ElapsedText(int seconds)
{
    return Formatted("%d'%.2d", seconds / 60, seconds % 60);
}

std::string SliderTimeText(int seconds)
{
    return Formatted("%2d'%.2d", seconds / 60, seconds % 60);
}

int BeatLight(int beat, int numerator, int denominator)
{
    if (numerator < 2)
        return 0;
    const int quarter = denominator / 4;
    const int groups = quarter > 0 ? numerator / quarter : 0;
    if (groups <= 0)
        return 0;
    const int light = beat % groups;
    return light >= 0 && light < 4 ? light : -1;
}

std::string MarkerCaption(std::string_view marker, const TTextMeasure& measure, int clientWidth)
{
    std::string caption(marker);
    if (!caption.empty())
        FitTextToWidth(caption, measure, clientWidth - 8, false);
    return caption;
}

} // namespace tcr
