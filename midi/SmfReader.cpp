// The Standard MIDI File reader: the file image and its reads, the error
// names, and TMidiPlayer::LoadFile with its private steps.
#include "midi/SmfReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

#include "midi/ChannelRun.h"
#include "midi/Midiplay.h"
#include "platform/core/DateTime.h"
#include "platform/core/Paths.h"
#include "platform/core/StringList.h"

namespace tcr {

const char* const MidiErrorNames[MidiErrorCount] = {
    "Undefined",
    "File Open",
    "Track Header",
    "Running Status",
    "Unknown Command",
    "Midi Header ID",
    "Invalid VarLength",
    "Read Beyond Track",
    "Format Not Supported",
    "No Tracks In File",
    "DivisionPQN Is Zero",
    "Lyricbuffer Out Of Bounds",
};

const char* MidiErrorName(TMidiFileError error)
{
    int i = int(error);
    return (i >= 0 && i < MidiErrorCount) ? MidiErrorNames[i] : MidiErrorNames[0];
}

bool ReadSongFile(const std::string& fileName, std::vector<std::uint8_t>& data, std::size_t& size,
                  std::int32_t* fileDate)
{
    size = 0;
    struct stat st {};
    const int fd = OpenRegularFile(fileName, &st);
    if (fd < 0) {
        if (fileDate)
            *fileDate = FileAge(fileName);
        return false;
    }
    if (fileDate)
        *fileDate = UnixToFileDate(st.st_mtime);
    struct Close {
        int fd;
        ~Close() { ::close(fd); }
    } close{fd};
    // Reads until the file ends or size reaches want.
    auto readUpTo = [&](std::size_t want) {
        while (size < want) {
            const ssize_t n = ::read(fd, data.data() + size, want - size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return false;
            if (n == 0)
                break;
            size += std::size_t(n);
        }
        return true;
    };
    auto fail = [&] {
        size = 0;
        return false;
    };
    try {
        // A file of a song's size is read in one go; of a larger one only
        // the first four bytes, unless they make it a song.
        if (std::uint64_t(st.st_size) > MaxSongFileSize) {
            if (data.size() < 4)
                data.resize(4);
            if (!readUpTo(4))
                return fail();
            if (size < 4 || std::memcmp(data.data(), "MThd", 4) != 0)
                return true; // no song: the header check says so
            return fail();
        }
        // Read to the real end, even if the size changed since fstat.
        if (data.size() < std::size_t(st.st_size) + 1)
            data.resize(std::size_t(st.st_size) + 1);
        for (;;) {
            if (!readUpTo(data.size()))
                return fail();
            if (size < data.size())
                return true;
            if (data.size() > MaxSongFileSize)
                return fail(); // it grew past the limit while being read
            data.resize(std::min<std::size_t>(data.size() * 2, MaxSongFileSize + 1));
        }
    } catch (const std::bad_alloc&) {
        return fail();
    }
}

// ---- TMyStream ----

bool TMyStream::LoadFromFile(const std::string& fileName)
{
    Clear();
    std::size_t size = 0;
    const bool ok = ReadSongFile(fileName, data_, size);
    data_.resize(size);
    return ok;
}

void TMyStream::LoadFromMemory(const void* data, std::size_t size)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    data_.assign(p, p + size);
    pos_ = 0;
}

void TMyStream::Clear()
{
    constexpr std::size_t keep = std::size_t(1) << 20;
    if (data_.capacity() > keep)
        std::vector<std::uint8_t>().swap(data_);
    else
        data_.clear();
    pos_ = 0;
}

std::size_t TMyStream::Read(void* buffer, std::size_t count)
{
    std::size_t n = Remaining();
    if (n > count)
        n = count;
    if (n > 0)
        std::memcpy(buffer, data_.data() + std::size_t(pos_), n);
    if (count > n)
        std::memset(static_cast<std::uint8_t*>(buffer) + n, 0, count - n);
    pos_ += count;
    return n;
}

std::uint32_t TMyStream::ReadBigEndian(int bytes)
{
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | ReadByte();
    return v;
}

void TMyStream::ReadLong(std::int32_t& value) { value = std::int32_t(ReadBigEndian(4)); }
void TMyStream::ReadTriple(std::int32_t& value) { value = std::int32_t(ReadBigEndian(3)); }
void TMyStream::ReadWord(std::uint16_t& value) { value = std::uint16_t(ReadBigEndian(2)); }

std::int32_t TMyStream::ReadVarLenTail(std::uint8_t first)
{
    std::uint32_t v = first & 0x7F;
    std::uint8_t last = first;
    int more = 0;
    while (last & 0x80) {
        if (++more > 16)
            throw EVarLen();
        last = ReadByte();
        v = (v << 7) | (last & 0x7F);
    }
    return std::int32_t(v);
}

// ---- The reader ----

namespace {

constexpr std::uint32_t DefaultTempo = 500000;
constexpr std::int32_t MaxLyricCapacity = 32768;

// Sets the control record's track count however the reading ends.
struct TrackCountOnExit {
    TMidiControl* control;
    const int& track;
    ~TrackCountOnExit() { control->TrackCount = track + 1; }
};

bool IsChunk(const char id[4], const char* want) { return std::memcmp(id, want, 4) == 0; }

// Appends a run of channel messages straight into the list's blocks, with
// the list's counters kept here and written back when the run ends (or a
// block fills): the same records as Add, without Add's stores of every
// counter after every record.
class TRunAppender {
public:
    explicit TRunAppender(TMidiStream& list) : list_(list), maxTime_(list.MaxTime) {}
    ~TRunAppender() { Flush(); }
    TRunAppender(const TRunAppender&) = delete;
    TRunAppender& operator=(const TRunAppender&) = delete;

    void Add(std::int32_t time, std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
    {
        if (next_ == end_)
            NextBlock();
        *next_++ = TMidiEventRec{time, status, data1, data2, 0};
        if (time > maxTime_)
            maxTime_ = time;
    }

private:
    void Flush()
    {
        const auto n = std::int32_t(next_ - first_);
        if (n == 0)
            return;
        list_.Sorted = false;
        list_.BlockFill += n;
        list_.Count += n;
        list_.MaxTime = maxTime_;
        first_ = next_;
    }
    // Raises EOutOfBuffers, as Add does, when the list is full.
    void NextBlock()
    {
        Flush();
        if (list_.BlockFill > MidiBlockSize - 1)
            list_.NewBlock();
        TMidiEventRec* block = *list_.Blocks[list_.BlockCount - 1];
        first_ = next_ = block + list_.BlockFill;
        end_ = block + MidiBlockSize;
    }

    TMidiStream& list_;
    std::int32_t maxTime_;
    TMidiEventRec* first_ = nullptr; // the first slot not yet counted
    TMidiEventRec* next_ = nullptr;
    TMidiEventRec* end_ = nullptr;
};

} // namespace

bool TMidiPlayer::LoadFile(const std::string& fileName)
{
    FileName = fileName;
    FFiledate = FileAge(fileName);
    Clear();
    FDivision = 0;
    FInstruments->Clear();
    FTextEvents->Clear();
    FCopyright.clear();
    IsGM = IsGS = IsXG = IsKaraoke = IsSoftKaraoke = false;

    FError = ME_FILEOPEN;
    try {
        if (Stream->LoadFromFile(fileName)) {
            FError = ME_NOERROR;
            // Most events take three bytes of the file or more.
            Events->Reserve(int(std::min<std::size_t>(Stream->Size() / 3, MidiMaxEvents)));
            ParseTracks();
            FLoaded = true;
            Rewind();
            MeasureSong();
            IsKaraoke = LyricLength > 100;
        }
    } catch (const EHeader&) {
        FError = ME_MIDIHEADER;
    } catch (const EFormat&) {
        FError = ME_FORMAT;
    } catch (const EZeroTracks&) {
        FError = ME_ZEROTRACKS;
    } catch (const EDivision&) {
        FError = ME_DIVISION;
    } catch (const ETrackId&) {
        FError = ME_TRACKHEADER;
    } catch (const ERunStat&) {
        FError = ME_RUNNINGSTATUS;
    } catch (const EUnknown&) {
        FError = ME_UNKNOWNCOMMAND;
    } catch (const EVarLen&) {
        FError = ME_VARLEN;
    } catch (const ELyricBuf&) {
        FError = ME_LYRICBUF;
    } catch (const EBeyondTrack&) {
        FError = ME_BEYONDTRACK;
    } catch (...) {
        // Anything else (a full event list, no memory) reaches the caller
        // with the song not loaded; the file image is given back first.
        FLoaded = false;
        Stream->Clear();
        throw;
    }
    bool ok = FError == ME_NOERROR;
    if (!ok) {
        Clear();
        FLoaded = false;
    }
    Stream->Clear();
    return ok;
}

void TMidiPlayer::ReadHeader()
{
    TMyStream& s = *Stream;
    char id[4];
    s.Read(id, 4);
    if (!IsChunk(id, "MThd"))
        throw EHeader();
    std::int32_t length = 0;
    s.ReadLong(length);
    const std::uint64_t after = s.Position();
    s.ReadWord(FFormat);
    if (FFormat > 1)
        throw EFormat();
    std::uint16_t tracks = 0;
    s.ReadWord(tracks);
    if (tracks == 0)
        throw EZeroTracks();
    Control->TrackCount = tracks;
    const std::uint8_t hi = s.ReadByte();
    const std::uint8_t lo = s.ReadByte();
    // Metrical: ticks per quarter note. SMPTE: the ticks per frame, which
    // the player then takes as ticks per quarter note.
    FDivision = hi < 0x80 ? hi * 256 + lo : lo;
    if (FDivision == 0)
        throw EDivision();
    Control->Division.store(std::uint16_t(FDivision), std::memory_order_relaxed);
    s.SetPosition(after + std::uint32_t(length));
}

void TMidiPlayer::ParseTracks()
{
    TMyStream& s = *Stream;
    TMidiStream& events = *Events;
    int track = -1;
    bool newTrack = true;
    bool goOn = true;
    std::uint8_t running = 0; // 0: none
    std::uint32_t time = 0;   // wraps in 32 bits like the file's sums
    std::uint64_t dataStart = 0;
    std::uint64_t dataLength = 0;

    TrackCountOnExit onExit{Control.get(), track};
    ReadHeader();
    const int headerTracks = Control->TrackCount;

    while (goOn) {
        if (newTrack) {
            newTrack = false;
            running = 0;
            ++track;
            if (LyricLength > 0)
                LyricTrackOpen = false;
            FTrackNames->Add("");
            FInstruments->Add("");
            char id[4];
            s.Read(id, 4);
            if (!IsChunk(id, "MTrk")) {
                if (track == 0)
                    throw ETrackId("track header error");
                // The previous track ended early: look at its declared end.
                s.SetPosition(dataStart + dataLength);
                s.Read(id, 4);
                if (!IsChunk(id, "MTrk"))
                    throw ETrackId("");
            }
            std::int32_t length = 0;
            s.ReadLong(length);
            dataLength = std::uint32_t(length);
            dataStart = s.Position();
            time = 0;
            if (track == 0) {
                // The first tempo, time-signature and key-signature records
                // of every song; the file's own values at time 0 overwrite
                // them without applying them.
                events.Add(0, ME_TEMPO, 0, 0, DefaultTempo);
                ApplyTempo(*events.EventAt(events.Count - 1));
                events.Add(0, ME_TIMESIG, 4, 4, 0);
                ApplyTimeSig(*events.EventAt(events.Count - 1));
                events.Add(0, ME_KEYSIG, 0, 0, 0);
                ApplyKeySig(*events.EventAt(events.Count - 1));
            }
        }

        // Fast path for the common case (midi/ChannelRun.h); anything else
        // takes the general path below from the same position.
        {
            std::uint64_t pos = s.Position();
            TRunAppender append(events);
            const bool ended = ReadChannelRun(
                s.Memory(), s.Size(), dataStart + dataLength, pos, running, time,
                [&append](std::uint32_t t, std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
                    append.Add(std::int32_t(t), status, data1, data2);
                });
            s.SetPosition(pos);
            if (ended) {
                goOn = false; // ran past its declared length
                continue;
            }
        }

        time += std::uint32_t(s.ReadVarLen());
        std::uint8_t status = s.ReadByte();
        if (status < 0xF0) {
            if (status < 0x80) {
                if (running == 0)
                    throw ERunStat();
                s.SetPosition(s.Position() - 1);
                status = running;
            } else {
                running = status;
            }
            const std::uint8_t data1 = s.ReadByte();
            std::uint8_t data2 = 0;
            const std::uint8_t kind = status & 0xF0;
            if (kind != 0xC0 && kind != 0xD0)
                data2 = s.ReadByte();
            events.Add(std::int32_t(time), status, data1, data2, 0);
        } else {
            switch (status) {
            case 0xF0:
            case 0xF7: {
                std::uint16_t length = 0;
                ReadSysEx(status, length);
                events.Add(std::int32_t(time), status, std::uint8_t(length),
                           std::uint16_t(SysExList.size() - 1), 0);
                break;
            }
            case 0xFF: {
                const std::uint8_t type = s.ReadByte();
                if (type == 0x2F) {
                    newTrack = true;
                    if (track >= headerTracks - 1)
                        goOn = false;
                    s.Skip(1);
                } else {
                    ReadMetaEvent(type, std::int32_t(time));
                }
                break;
            }
            case 0xF2:
                s.Skip(2);
                break;
            case 0xF3:
                s.Skip(1);
                break;
            case 0xF6:
            case 0xF8:
            case 0xFA:
            case 0xFB:
            case 0xFC:
            case 0xFE:
                break;
            default: // F1, F4, F5, F9, FD
                throw EUnknown();
            }
        }

        const std::uint64_t pos = s.Position();
        if (pos > dataStart + dataLength)
            goOn = false; // ran past its declared length: keep what was read
        else if (pos >= s.Size())
            goOn = false;
    }
}

std::string TMidiPlayer::ReadText(std::uint16_t length)
{
    TMyStream& s = *Stream;
    // The event's bytes up to the first zero; bytes past the end read as 0.
    std::string text;
    std::size_t n = std::min<std::size_t>(s.Remaining(), length);
    if (n > 0) {
        const char* p = reinterpret_cast<const char*>(s.Memory() + std::size_t(s.Position()));
        if (const void* zero = std::memchr(p, 0, n))
            n = std::size_t(static_cast<const char*>(zero) - p);
        text.assign(p, n);
    }
    s.Skip(length);
    return text;
}

void TMidiPlayer::ReadMetaEvent(std::uint8_t type, std::int32_t time)
{
    TMyStream& s = *Stream;
    TMidiStream& events = *Events;
    const std::uint16_t length = std::uint16_t(s.ReadVarLen());
    const std::uint64_t after = s.Position();
    switch (type) {
    case ME_TEMPO: {
        std::int32_t tempo = 0;
        s.ReadTriple(tempo);
        if (time == 0) {
            if (TMidiEventRec* first = events.Find(ME_TEMPO, 0, false))
                first->Value = tempo;
        } else {
            events.Add(time, ME_TEMPO, 0, 0, tempo);
        }
        break;
    }
    case ME_TIMESIG: {
        const std::uint8_t nn = s.ReadByte();
        const std::uint8_t dd = s.ReadByte();
        const std::uint16_t denominator = dd < 16 ? std::uint16_t(1u << dd) : 0;
        if (time == 0) {
            if (TMidiEventRec* first = events.Find(ME_TIMESIG, 0, false)) {
                first->Data1 = nn;
                first->Data2 = denominator;
            }
        } else {
            events.Add(time, ME_TIMESIG, nn, denominator, 0);
        }
        break;
    }
    case ME_KEYSIG: {
        const std::uint8_t sf = s.ReadByte();
        const std::uint8_t mi = s.ReadByte();
        if (time == 0) {
            if (TMidiEventRec* first = events.Find(ME_KEYSIG, 0, false)) {
                first->Data1 = sf;
                first->Data2 = std::uint16_t((first->Data2 & 0xFF00) | mi);
            }
        } else {
            events.Add(time, ME_KEYSIG, sf, mi, 0);
        }
        break;
    }
    case 0x02: {
        std::string text = ReadText(length);
        if (text.size() > 255)
            text.resize(255);
        FCopyright = std::move(text);
        break;
    }
    case 0x03:
        FTrackNames->SetStrings(FTrackNames->Count() - 1, ReadText(length));
        break;
    case 0x04:
        FInstruments->SetStrings(FInstruments->Count() - 1, ReadText(length));
        break;
    case 0x06:
    case 0x07: {
        int index = Markers->Add(ReadText(length));
        events.Add(time, ME_MARKER, 0, std::uint16_t(index), 0);
        break;
    }
    default:
        if ((type == 0x05 && LyricTrackOpen) || (type == 0x01 && time > 0)) {
            // A lyric syllable; an empty one adds nothing.
            if (length == 0)
                break;
            while (LyricLength + length > LyricCapacity)
                GrowLyricBuffer();
            s.Read(LyricBuffer.data() + LyricLength, length);
            // Lyric times increase strictly in reading order, across tracks.
            if (LastLyric && LastLyric->Time >= time)
                time = std::int32_t(std::uint32_t(LastLyric->Time) + 1);
            events.Add(time, ME_LYRIC, std::uint8_t(length), std::uint16_t(LyricLength), 0);
            LastLyric = events.EventAt(events.Count - 1);
            LyricLength += length;
        }
        else if (type < 8) {
            // Texts are bounded as the events are: a file of nothing but
            // empty text events must not take memory without end.
            if (FTextEvents->Count() >= MidiMaxEvents)
                throw EOutOfBuffers();
            FTextEvents->Add(ReadText(length));
        }
        break;
    }
    s.SetPosition(after + length);
}

void TMidiPlayer::GrowLyricBuffer()
{
    const std::int32_t capacity = LyricCapacity > 0 ? LyricCapacity * 2 : 4096;
    if (capacity > 65535 || capacity > MaxLyricCapacity)
        throw ELyricBuf();
    LyricBuffer.resize(std::size_t(capacity));
    LyricCapacity = capacity;
}

const std::vector<std::uint8_t>& TMidiPlayer::ReadSysEx(std::uint8_t status, std::uint16_t& length)
{
    TMyStream& s = *Stream;
    // The message keeps its real length (the record's 8-bit length is only
    // what the record holds): the status byte and every body byte that the
    // file holds; a message cut off by the end of the file keeps the bytes
    // that are there.
    const std::uint32_t body = std::uint32_t(s.ReadVarLen());
    const std::size_t present = std::min<std::size_t>(body, s.Remaining());
    std::vector<std::uint8_t> message(present + 1);
    message[0] = status;
    s.Read(message.data() + 1, present);
    s.Skip(body - present);
    length = std::uint16_t(message.size());
    ClassifySysEx(message);
    SysExList.push_back(std::move(message));
    return SysExList.back();
}

void TMidiPlayer::ClassifySysEx(const std::vector<std::uint8_t>& message)
{
    if (message.size() < 2)
        return;
    const std::uint8_t maker = message[1];
    if (maker == 0x7E || maker == 0x7F)
        IsGM = true;
    else if (message.size() >= 4 && maker == 0x41 && message[3] == 0x42)
        IsGS = true;
    else if (message.size() >= 4 && maker == 0x43 && message[3] == 0x4C)
        IsXG = true;
}

} // namespace tcr
