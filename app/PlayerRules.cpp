// Rules of the player panel: resets, metronome, drive alias and lyrics.
#include "app/PlayerRules.h"

#include "platform/core/Paths.h"

namespace tcr {

std::vector<SongReset> ResetsForSynth(int synth)
{
    switch (synth) {
    case 0:
        return {SongReset::Channel};
    case 1:
        return {SongReset::GM};
    case 2:
        return {SongReset::GS};
    case 3:
        return {SongReset::XG};
    default:
        return {};
    }
}

// The synth argument matters only in mode 1, and the three kind flags only in mode 0.
std::vector<SongReset> ResetsAtStart(int resetMode, int synth, bool isGM, bool isGS, bool isXG)
{
    switch (resetMode) {
    case 0: {
        if (!isGM && !isGS && !isXG)
            return {SongReset::Channel};
        // The kinds are not exclusive: a file flagged GM and XG gives {GM, XG}, two resets in that
        // order.
        std::vector<SongReset> resets;
        if (isGM)
            resets.push_back(SongReset::GM);
        if (isGS)
            resets.push_back(SongReset::GS);
        if (isXG)
            resets.push_back(SongReset::XG);
        return resets;
    }
    case 1:
        return ResetsForSynth(synth);
    case 2:
        return {SongReset::Channel};
    default:
        return {};
    }
}

bool MetronomeOn(int metroWhen, bool drumChannelOn)
{
    return metroWhen == 0 || (metroWhen == 1 && !drumChannelOn);
}

bool MuteMSBBankFor(bool fileIsXG, int synth)
{
    return !fileIsXG && synth == 3;
}

std::string AliasedFileName(std::string fileName, bool driveAlias, int driveFrom, int driveTo)
{
    // Without the cast, a byte above 127 would be negative where char is signed and could not
    // equal a driveFrom of 128 to 255.
    if (driveAlias && !fileName.empty() && static_cast<unsigned char>(fileName[0]) == driveFrom)
        fileName[0] = static_cast<char>(driveTo);
    return fileName;
}

std::string LoadErrorText(const std::string& fileName, const std::string& errorName)
{
    return "The file " + fileName + " could not be loaded\rbecause of an error: " + errorName +
           "\r\rCheck if the file is ok and available at the specified path.";
}

std::string LyricFileText(const std::uint8_t* data, std::size_t length)
{
    std::string text;
    // The extra eighth leaves room for added line feeds; a text that needs more still grows.
    text.reserve(length + length / 8);
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint8_t c = data[i];
        if (c >= 32 || c == 10 || c == 13)
            text += static_cast<char>(c);
        // "A\rB" becomes "A\r\nB", while in "A\r\nB" the LF is copied on its own turn. The length
        // test runs first, so a CR as the last byte gets its LF without a read past the end.
        if (c == 13 && (i + 1 >= length || data[i + 1] != 10))
            text += '\n';
    }
    return text;
}

std::string LyricFileName(std::string_view songFile)
{
    std::string name = ExtractFileName(songFile);
    // Four characters go whatever they are: "song.mid" gives "song", "a.midi" gives "a.". Names of
    // four or fewer give an empty string, as the unsigned subtraction would otherwise wrap.
    name.resize(name.size() > 4 ? name.size() - 4 : 0);
    return name;
}

} // namespace tcr
