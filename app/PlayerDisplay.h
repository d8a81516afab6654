// The texts of the media panel's black display and of the marker panel,
// free of widgets: tempo, meter, key, synthesizer type, elapsed time and
// bar, and which of the four beat lights a beat lights.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tcr {

class TTextMeasure;

// The tempo as played: beats per minute times the scale in percent, cut
// toward zero (120 at 150 % is "180", 99.9 at 100 % is "99").
std::string TempoText(double tempo, int scalePercent);

// "6/8".
std::string MeterText(int numerator, int denominator);

// The key from its sharps (positive) or flats (negative): "Cmaj", "Fmaj",
// "Dbmaj" for seven sharps. A minor key names its own tonic: no sharps is
// "Amin", three flats "Cmin". Outside -7..7 the key is "?".
std::string KeyText(int sharps, bool minor);

// The synthesizer reset last reported: "--" for channel resets, "GM", "GS",
// "XG" (the values of TMidiModes).
std::string SynthTypeText(int mode);

// Elapsed whole seconds as minutes and two-digit seconds: 75 is "1'15".
std::string ElapsedText(int seconds);
// The same as the time slider reports it, the minutes two wide: " 1'15".
std::string SliderTimeText(int seconds);

// The beat light (0 to 3) that a beat of the bar lights, or -1 for none.
// Beats count in groups of a quarter note: 4/4 and 3/4 light one light per
// beat, 6/8 lights 0, 1, 2, 0, 1, 2, 12/8 leaves beats 4 and 5 of each
// group of six dark. A numerator below 2, and a signature with no whole
// quarter-note group (denominators 1 and 2, or fewer beats than a quarter
// holds), light the first light.
int BeatLight(int beat, int numerator, int denominator);

// The marker text cut to the panel's client width less 8 pixels, with
// "..." at its end when it does not fit.
std::string MarkerCaption(std::string_view marker, const TTextMeasure& measure, int clientWidth);

} // namespace tcr
