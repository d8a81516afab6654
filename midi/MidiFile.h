// The Standard MIDI File reader's own types: the in-memory file image with
// its big-endian and variable-length reads, the load outcome with its
// display names, and the exceptions that the reading steps raise. The reader
// itself is TMidiPlayer::LoadFile and its private steps (MidiFile.cpp).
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
class EHeader : public Exception {
public:
    EHeader() : Exception("Invalid header identifier") {}
};
class EFormat : public Exception {
public:
    EFormat() : Exception("Only midifile formats 0 and 1 supported") {}
};
class EZeroTracks : public Exception {
public:
    EZeroTracks() : Exception("Header specified zero tracks in midifile") {}
};
class EDivision : public Exception {
public:
    EDivision() : Exception("Division per qqn is zero") {}
};
// "track header error" for the first track, an empty message for a later one.
class ETrackId : public Exception {
public:
    using Exception::Exception;
};
class ERunStat : public Exception {
public:
    ERunStat() : Exception("") {}
};
class EUnknown : public Exception {
public:
    EUnknown() : Exception("") {}
};
class EVarLen : public Exception {
public:
    EVarLen() : Exception("Attempt to read a VarLen bigger than 16 bytes.") {}
};
class ELyricBuf : public Exception {
public:
    ELyricBuf() : Exception("Lyric buffer out of bounds") {}
};
// Part of the family for completeness; no reading step raises it.
class EBeyondTrack : public Exception {
public:
    EBeyondTrack() : Exception("") {}
};

// The whole file as one memory image, read front to back. Reads never raise:
// every read moves the position by the bytes asked for, and bytes at or past
// the end of the image read as 0. The position may lie past the end.
class TMyStream final {
public:
    // Loads the whole file; false (and an empty image) when it cannot be
    // opened or read.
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
