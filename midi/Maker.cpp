// Song maker and title rules.
#include "midi/Maker.h"

#include "catalogue/TextRoutines.h"
#include "midi/Midiplay.h"
#include "platform/core/StringList.h"

namespace tcr {

// Publishers of commercial MIDI files first (their names are the most
// specific), then sequencer and notation programs, then instrument makers
// whose names stand in files saved from their own software. Several keys
// may lead to one name.
const std::array<TMakerPair, MakerTableSize> MakerTable = {{
    {"tune 1000", "Tune 1000"},
    {"tune1000", "Tune 1000"},
    {"tran tracks", "Tran Tracks"},
    {"trantracks", "Tran Tracks"},
    {"sound design", "Sound Design"},
    {"hit trax", "Hit Trax"},
    {"hittrax", "Hit Trax"},
    {"keyfax", "Keyfax"},
    {"geerdes", "Geerdes"},
    {"trycho", "Trycho Tunes"},
    {"hal leonard", "Hal Leonard"},
    {"pocket songs", "Pocket Songs"},
    {"sound choice", "Sound Choice"},
    {"soundchoice", "Sound Choice"},
    {"sunfly", "Sunfly"},
    {"chartbuster", "Chartbuster"},
    {"zoom karaoke", "Zoom Karaoke"},
    {"q up arts", "Q Up Arts"},
    {"prosonus", "Prosonus"},
    {"pianodisc", "PianoDisc"},
    {"pianosoft", "Yamaha PianoSoft"},
    {"qrs music", "QRS Music"},
    {"soundtrek", "Soundtrek"},
    {"pg music", "PG Music"},
    {"band-in-a-box", "PG Music"},
    {"big fish audio", "Big Fish Audio"},
    {"powertracks", "PG Music"},
    {"cakewalk", "Cakewalk"},
    {"twelve tone", "Cakewalk"},
    {"cubase", "Steinberg"},
    {"steinberg", "Steinberg"},
    {"emagic", "Emagic"},
    {"notator", "Emagic"},
    {"c-lab", "C-Lab"},
    {"master tracks", "Passport"},
    {"passport", "Passport"},
    {"voyetra", "Voyetra"},
    {"anvil studio", "Anvil Studio"},
    {"turtle beach", "Voyetra"},
    {"midisoft", "Midisoft"},
    {"musicator", "Musicator"},
    {"opcode", "Opcode"},
    {"mark of the un", "MOTU"},
    {"dr. t's", "Dr. T's"},
    {"blue ribbon", "Blue Ribbon"},
    {"big noise", "Big Noise Software"},
    {"hybrid arts", "Hybrid Arts"},
    {"coda music", "Coda Music"},
    {"noteworthy", "NoteWorthy"},
    {"personal compo", "Personal Composer"},
    {"sound quest", "Sound Quest"},
    {"sonic foundry", "Sonic Foundry"},
    {"microsoft", "Microsoft"},
    {"creative labs", "Creative Labs"},
    {"sound blaster", "Creative Labs"},
    {"sound canvas", "Roland"},
    {"roland", "Roland"},
    {"xg works", "Yamaha"},
    {"yamaha", "Yamaha"},
    {"ensoniq", "Ensoniq"},
    {"kurzweil", "Kurzweil"},
    {"korg", "Korg"},
}};

// Works on a lowered copy, since the keys are lower case. The order of the table decides, not the
// position in the text: when a text holds two keys, the pair nearer the top wins even if its key
// comes later in the text.
const char* FindMakerName(std::string_view text)
{
    std::string lowered(text);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    std::string_view hay(lowered);
    for (const TMakerPair& pair : MakerTable)
        if (hay.find(pair.Key) != std::string_view::npos)
            return pair.Name;
    return nullptr;
}

bool IsSoundDesignName(std::string_view name)
{
    // Positions count from 1: n is the last character before the extension.
    long n = long(name.size()) - 4;
    // The length is held as a signed long, so a very short name gives a negative n and stops here
    // instead of wrapping round. Seven characters is the least that passes: n is 3 and n - 2 is 1.
    if (n - 2 < 1)
        return false;
    auto at = [&](long pos) { return name[std::size_t(pos - 1)]; };
    // For "0123g1gs.mid" (12 characters) n is 8: position 1 is "0", 8 is "s", 7 is "g" and 6 is
    // "1", so it matches. In "1gs.mid" the first character serves as both digits. The extension
    // itself is not looked at.
    return IsDigit(at(1)) && (at(n) == 's' || at(n) == 'm') && at(n - 1) == 'g' &&
           IsDigit(at(n - 2));
}

// The result is a view into path and must not outlive its characters. A path ending in "/" gives
// an empty view.
std::string_view FileNamePart(std::string_view path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Leaves Maker alone when the text holds no key, so an answer from an earlier text stands.
void TMidiPlayer::MatchMaker(const std::string& Text, std::string& Maker) const
{
    if (const char* name = FindMakerName(Text))
        Maker = name;
}

std::string MakerOfTexts(const std::string& copyright, const TStringList& trackNames,
                         const TStringList& textEvents, std::string_view fileName)
{
    std::string maker;
    auto match = [&](const std::string& text) {
        if (const char* name = FindMakerName(text))
            maker = name;
    };
    match(copyright);
    for (int i = 0; i < trackNames.Count(); ++i)
        match(trackNames.Strings(i));
    for (int i = 0; i < textEvents.Count(); ++i)
        match(textEvents.Strings(i));
    // The file name is only a last resort; it never overrides a key found in the texts.
    if (maker.empty() && IsSoundDesignName(FileNamePart(fileName)))
        maker = "Sound Design";
    return maker;
}

// The maker is compared with display names exactly as MakerTable spells them, so changing such a
// name there would switch off its special case here.
std::string TitleOfTracks(const TStringList& trackNames, const std::string& maker)
{
    std::string title;
    const int names = trackNames.Count();
    if (maker == "Tune 1000") {
        // Without a ";" find returns npos and substr keeps the whole name; "Song;Artist" gives
        // "Song".
        if (names > 0)
            title = trackNames.Strings(0).substr(0, trackNames.Strings(0).find(';'));
    } else if (maker == "Tran Tracks" && names > 1) {
        // This needs a second track name; a song with just one falls through to the general case
        // and uses the first. With no names at all the title stays empty.
        title = trackNames.Strings(1);
    } else if (names > 0) {
        title = trackNames.Strings(0);
    }
    return CapitalizeWords(title);
}

std::string TMidiPlayer::GetMaker() const
{
    // Each text that holds a key overwrites the result: the last one decides.
    if (!FLoaded)
        return std::string();
    return MakerOfTexts(FCopyright, *FTrackNames, *FTextEvents, FileName);
}

// Pass the result of GetMaker, since the maker decides which track name is used.
std::string TMidiPlayer::GetTitle(const std::string& Maker) const
{
    return TitleOfTracks(*FTrackNames, Maker);
}

} // namespace tcr
