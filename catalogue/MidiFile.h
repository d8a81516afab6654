// TMidiFile: the catalogue record of one MIDI file (where it lies, what it
// says about itself, what the user wrote about it, when it was catalogued,
// and the mixer settings remembered for the song), with the start-up stamp
// that new records get as their scan date, the column names of the file
// list, the texts of the "Type" column, the flag bits and the exceptions
// that the catalogue code raises.
#pragma once

#include "catalogue/ShortString.h"
#include "platform/core/Exceptions.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tcr {

// Flag bits of TMidiFile::Flags. The five low bits are the song's type.
enum : std::uint8_t {
    mfKaraoke = 0x01,
    mfSoftKaraoke = 0x02, // shown in preference to mfKaraoke
    mfGM = 0x04,
    mfGS = 0x08,
    mfXG = 0x10,
    mfUserTitle = 0x20,   // the title was set by the user or imported; the file's title no longer replaces it
    mfMarked = 0x40,      // marked by the last folder scan or by the duplicates finder
    mfQuickScanned = 0x80 // added by a quick scan and not read yet
};
constexpr std::uint8_t mfTypeMask = 0x1F;

class TMidiFile {
public:
    // Every field zero or empty; Init gives the defaults.
    TMidiFile() = default;

    // Length -1, Added StartupStamp, Date 0, Channels $FFFF, Tempo 100,
    // Volume 127, Flags 0; the texts, Size, Played and Transpose stay.
    void Init();

    std::string Path;           // the folder, without a trailing "/"
    std::string Name;           // the file name with its extension
    TShortString<40> Maker;     // the sequencer or publisher that made the file
    TShortString<40> Artist;
    TShortString<40> Title;
    TShortString<80> Comment;   // the folder scan writes "Corrupt: ..." here
    std::int32_t Size = 0;      // bytes
    std::int32_t Added = 0;     // MS-DOS date-time the record was made ("Scandate")
    std::int32_t Date = 0;      // MS-DOS date-time of the file ("Filedate"); 0 = none
    std::int32_t Played = 0;    // stored, shown and sorted only
    std::int32_t Length = 0;    // whole seconds; -1 = not measured yet
    std::uint16_t Channels = 0; // mixer memory: bit n set = channel n plays
    std::int32_t Transpose = 0; // mixer memory: semitones
    std::int32_t Tempo = 0;     // mixer memory: percent
    std::int32_t Volume = 0;    // mixer memory: 0..127
    std::uint8_t Flags = 0;     // mf... bits
};

// The database list: owns its records. Every other list of records holds
// plain TMidiFile* into it.
using TMidiFileList = std::vector<std::unique_ptr<TMidiFile>>;

// The program's start time as an MS-DOS date-time; set once by the main
// window when it is created, read by TMidiFile::Init.
extern std::int32_t StartupStamp;

// Column names of the file list; the index is also the sort key.
inline constexpr std::string_view ColumnNames[12] = {
    "Filename", "Path", "Size", "Artist", "Title", "Comment",
    "Maker", "Length", "Type", "Filedate", "Scandate", "Played",
};

// Texts of the "Type" column, indexed by Flags & mfTypeMask: "SK" (or "K"),
// then "GM", "GS", "XG", joined by ",".
inline constexpr std::string_view TypeCodes[32] = {
    "",         "K",         "SK",         "SK",         "GM",          "K,GM",
    "SK,GM",    "SK,GM",     "GS",         "K,GS",       "SK,GS",       "SK,GS",
    "GM,GS",    "K,GM,GS",   "SK,GM,GS",   "SK,GM,GS",   "XG",          "K,XG",
    "SK,XG",    "SK,XG",     "GM,XG",      "K,GM,XG",    "SK,GM,XG",    "SK,GM,XG",
    "GS,XG",    "K,GS,XG",   "SK,GS,XG",   "SK,GS,XG",   "GM,GS,XG",    "K,GM,GS,XG",
    "SK,GM,GS,XG", "SK,GM,GS,XG",
};

// A dropped file that is already catalogued: the first of one drop.
TCR_DECLARE_EXCEPTION(EDup, Exception)
// Further already-catalogued files of the same drop.
TCR_DECLARE_EXCEPTION(EIgnore, Exception)
// The folder to scan cannot be entered.
TCR_DECLARE_EXCEPTION(EScanError, EStreamError)
// A database file in the older layout whose header is not as required.
TCR_DECLARE_EXCEPTION(EInComp, Exception)

} // namespace tcr
