// The Standard MIDI File reader's own types: the in-memory file image with
// its big-endian and variable-length reads, the load outcome with its
// display names, and the exceptions that the reading steps raise. The reader
// itself is TMidiPlayer::LoadFile and its private steps (SmfReader.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"

namespace tcr {

// Outcome of the last load. ME_NOERROR's display name is "Undefined".
enum TMidiFileError : std::uint8_t {
    ME_NOERROR = 0,
    ME_FILEOPEN = 1,
    ME_TRACKHEADER = 2,
    ME_RUNNINGSTATUS = 3,
    ME_UNKNOWNCOMMAND = 4,
    ME_MIDIHEADER = 5,
    ME_VARLEN = 6,
    ME_BEYONDTRACK = 7,
    ME_FORMAT = 8,
    ME_ZEROTRACKS = 9,
    ME_DIVISION = 10,
    ME_LYRICBUF = 11,
};
constexpr int MidiErrorCount = 12;

// Display names indexed by TMidiFileError.
extern const char* const MidiErrorNames[MidiErrorCount];

// The display name of an error code; "Undefined" for a value out of range.
const char* MidiErrorName(TMidiFileError error);

// The reader's failures. Each carries only its message, which is never
// shown: LoadFile turns them into its Error code.
#define TCR_READER_EXCEPTION(Name, Text)              \
    class Name : public Exception {                   \
    public:                                           \
        Name() : Exception(Text) {}                   \
        using Exception::Exception;                   \
    };
TCR_READER_EXCEPTION(EHeader, "Invalid header identifier")
TCR_READER_EXCEPTION(EFormat, "Only midifile formats 0 and 1 supported")
TCR_READER_EXCEPTION(EZeroTracks, "Header specified zero tracks in midifile")
TCR_READER_EXCEPTION(EDivision, "Division per qqn is zero")
// Raised as ETrackId("track header error") for the first track, with an
// empty message for a later one.
TCR_READER_EXCEPTION(ETrackId, "")
TCR_READER_EXCEPTION(ERunStat, "")
TCR_READER_EXCEPTION(EUnknown, "")
TCR_READER_EXCEPTION(EVarLen, "Attempt to read a VarLen bigger than 16 bytes.")
TCR_READER_EXCEPTION(ELyricBuf, "Lyric buffer out of bounds")
// Part of the family for completeness; no reading step raises it.
TCR_READER_EXCEPTION(EBeyondTrack, "")
#undef TCR_READER_EXCEPTION

// The largest song file that is read: anything larger fails as "File Open"
// before its memory is asked for. (A song's events fill at most 1.5 MB;
// the rest of a file this size could only be system-exclusive data.)
constexpr std::uint64_t MaxSongFileSize = std::uint64_t(1) << 30;

// Reads a song file into the first size bytes of data, reusing data's
// memory. False, with size 0, when it is no regular file or cannot be
// opened or read (a pipe or a device is refused without blocking), when it
// is larger than MaxSongFileSize, or when memory runs out. A file larger
// than that which does not begin with "MThd" is read no further than those
// four bytes: the header check then fails on it at once, however large it
// is. FileDate (when given) receives the file's date as FileAge gives it,
// from the file that was opened.
bool ReadSongFile(const std::string& fileName, std::vector<std::uint8_t>& data, std::size_t& size,
                  std::int32_t* fileDate = nullptr);

// The whole file as one memory image, read front to back. Reads never raise:
// every read moves the position by the bytes asked for, and bytes at or past
// the end of the image read as 0. The position may lie past the end.
class TMyStream final {
public:
    // Loads the whole file (ReadSongFile); false, with an empty image, when
    // it cannot.
    bool LoadFromFile(const std::string& fileName);
    void LoadFromMemory(const void* data, std::size_t size);
    // Empties the image (a large image's memory is given back).
    void Clear();

    std::size_t Size() const { return data_.size(); }
    const std::uint8_t* Memory() const { return data_.data(); }
    std::uint64_t Position() const { return pos_; }
    void SetPosition(std::uint64_t position) { pos_ = position; }
    bool AtEnd() const { return pos_ >= data_.size(); }
    // Bytes left from the position to the end of the image.
    std::size_t Remaining() const { return AtEnd() ? 0 : data_.size() - std::size_t(pos_); }

    // Fills count bytes of buffer (0 past the end); returns how many came
    // from the image.
    std::size_t Read(void* buffer, std::size_t count);
    // One byte; 0 past the end.
    std::uint8_t ReadByte() {
        std::uint64_t p = pos_++;
        return p < data_.size() ? data_[std::size_t(p)] : 0;
    }
    void Skip(std::uint64_t count) { pos_ += count; }

    // Big-endian unsigned 32, 24 and 16 bits.
    void ReadLong(std::int32_t& value);
    void ReadTriple(std::int32_t& value);
    void ReadWord(std::uint16_t& value);
    // A MIDI variable-length quantity, wrapping in 32 bits; raises EVarLen
    // when more than 16 bytes follow the first one.
    std::int32_t ReadVarLen() {
        std::uint8_t b = ReadByte();
        if (b < 0x80)
            return b;
        return ReadVarLenTail(b);
    }

private:
    std::int32_t ReadVarLenTail(std::uint8_t first);
    std::uint32_t ReadBigEndian(int bytes);

    std::vector<std::uint8_t> data_;
    std::uint64_t pos_ = 0;
};

} // namespace tcr
