// The song-information reader: one pass over a Standard MIDI File that
// keeps only what the catalogue takes from it (length, texts, type) and no
// event list. It follows TMidiPlayer::LoadFile (SmfReader.cpp) step for
// step, including every failure and the event count that fills the event
// list, so that it answers exactly as LoadFile followed by SongInfoOf does;
// a cross-check test over generated and damaged files holds the two
// together. A change to the reading rules there belongs here too.
#include "midi/SongReader.h"

#include "midi/ChannelRun.h"
#include "midi/Maker.h"
#include "midi/SmfReader.h"
#include "MidiShared.h"
#include "platform/core/DateTime.h"
#include "platform/core/StringList.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace tcr {

namespace {

// Microseconds per quarter note, so 120 beats a minute. It is both the value of the opening tempo
// record and the tempo Microseconds assumes before the first record.
constexpr std::int32_t DefaultTempo = 500000;
constexpr std::int32_t MaxLyricBytes = 32768; // the lyric buffer's largest size

// Thrown inside the pass for the reader's failures.
struct TReadFailure {
    // The error code itself travels in the exception, so Read needs a single handler to turn a
    // failure into its display name.
    TMidiFileError error;
};

// The file image as LoadFile's stream reads it: bytes at or past the end
// read as 0 and the position may run past the end.
struct TImage {
    // Borrowed from the caller's buffer, which must not be resized or freed while the pass runs.
    const std::uint8_t* data;
    std::uint64_t size;
    std::uint64_t pos = 0;

    // The position moves even past the end, so Run's check after each event can see an overrun.
    std::uint8_t Byte()
    {
        const std::uint64_t p = pos++;
        return p < size ? data[p] : 0;
    }
    std::uint32_t BigEndian(int bytes)
    {
        std::uint32_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v = (v << 8) | Byte();
        return v;
    }
    std::uint64_t Remaining() const { return pos >= size ? 0 : size - pos; }
    // Joins groups of seven bits, highest first: 0x81 0x48 gives (1 << 7) | 0x48 = 200. Up to 16
    // bytes may follow the first, and bits shifted beyond 32 are lost. At the end of the image the
    // loop stops by itself, because a byte read as 0 has no continuation bit.
    std::uint32_t VarLen()
    {
        std::uint8_t last = Byte();
        std::uint32_t v = last & 0x7F;
        int more = 0;
        while (last & 0x80) {
            if (++more > 16)
                throw TReadFailure{ME_VARLEN};
            last = Byte();
            v = (v << 7) | (last & 0x7F);
        }
        return v;
    }
    // The event's bytes up to the first zero.
    std::string Text(std::uint16_t length)
    {
        std::size_t n = std::size_t(std::min<std::uint64_t>(Remaining(), length));
        std::string text;
        if (n > 0) {
            const char* p = reinterpret_cast<const char*>(data + pos);
            if (const void* zero = std::memchr(p, 0, n))
                n = std::size_t(static_cast<const char*>(zero) - p);
            text.assign(p, n);
        }
        // Moves by the declared length, not by the length of the text returned.
        pos += length;
        return text;
    }
    // Uses up four bytes whether or not they match, so a caller that wants another look must set
    // the position itself.
    bool Chunk(const char* id)
    {
        char got[4];
        for (char& c : got)
            c = char(Byte());
        return std::memcmp(got, id, 4) == 0;
    }
};

struct TTempoRec {
    std::int32_t time;
    std::int32_t value;
};

// What one pass collects.
class TInfoPass {
public:
    // Copies only the pointer, size and position. The results below are complete once Run has
    // returned; after an exception Read uses none of them.
    explicit TInfoPass(TImage image) : s_(image) {}

    void Run();

    std::string copyright;
    TStringList trackNames, textEvents;
    bool isGM = false, isGS = false, isXG = false;
    std::int32_t lyricLength = 0;
    std::int32_t totalTime = 0;

private:
    void Header();
    void Meta(std::uint8_t type, std::int32_t time);
    void SysEx();
    // Stands in for adding a record to the event list. Each place where LoadFile adds one needs a
    // matching call, since both the list's limit and the song's end time come from here.
    void Added(std::int32_t time)
    {
        // The event list holds MidiMaxEvents records; one more fails as it does.
        if (++count_ > MidiMaxEvents)
            throw EOutOfBuffers();
        if (time > maxTime_)
            maxTime_ = time;
    }
    std::int64_t Microseconds(std::int32_t ticks);

    TImage s_;
    int division_ = 0;
    int headerTracks_ = 0;
    int count_ = 0;
    std::int32_t maxTime_ = 0;
    std::vector<TTempoRec> tempos_; // in list order; the first is the song's opening tempo
    // Type 0x05 events count as lyrics until a track starts after some lyric has been collected;
    // later ones are kept as plain texts.
    bool lyricTrackOpen_ = true;
    bool haveLastLyric_ = false;
    std::int32_t lastLyricTime_ = 0;
};

void TInfoPass::Header()
{
    if (!s_.Chunk("MThd"))
        throw TReadFailure{ME_MIDIHEADER};
    const std::int32_t length = std::int32_t(s_.BigEndian(4));
    const std::uint64_t after = s_.pos;
    if (s_.BigEndian(2) > 1)
        throw TReadFailure{ME_FORMAT};
    headerTracks_ = int(s_.BigEndian(2));
    if (headerTracks_ == 0)
        throw TReadFailure{ME_ZEROTRACKS};
    const std::uint8_t hi = s_.Byte();
    const std::uint8_t lo = s_.Byte();
    // Below 0x80 the two bytes are ticks per quarter note: 0x01 0xE0 gives 480. Otherwise the low
    // byte, the ticks per frame, is used in the same role. Zero must be refused because
    // Microseconds divides by this value.
    division_ = hi < 0x80 ? hi * 256 + lo : lo;
    if (division_ == 0)
        throw TReadFailure{ME_DIVISION};
    // The declared length decides where the first track is sought: 6 ends right after the
    // division, 8 skips two more bytes.
    s_.pos = after + std::uint32_t(length);
}

// Walks the tracks one after another, counting events and tracking the latest time, and works out
// the duration only when the loop has ended.
void TInfoPass::Run()
{
    Header();
    int track = -1;
    bool newTrack = true;
    bool goOn = true;
    std::uint8_t running = 0;
    std::uint32_t time = 0;
    std::uint64_t dataStart = 0;
    std::uint64_t dataLength = 0;

    while (goOn) {
        if (newTrack) {
            newTrack = false;
            running = 0;
            ++track;
            if (lyricLength > 0)
                lyricTrackOpen_ = false;
            // Added before any event of the track is read, so that Meta can put a track name into
            // the last entry.
            trackNames.Add("");
            if (!s_.Chunk("MTrk")) {
                if (track == 0)
                    throw TReadFailure{ME_TRACKHEADER};
                // The previous track's end event may come before its declared end. With data
                // starting at 22, a length of 100 and the end event finishing at 60, the header is
                // sought at 60 and then at 122.
                s_.pos = dataStart + dataLength;
                if (!s_.Chunk("MTrk"))
                    throw TReadFailure{ME_TRACKHEADER};
            }
            dataLength = s_.BigEndian(4);
            dataStart = s_.pos;
            time = 0;
            if (track == 0) {
                // The opening tempo, time and key signatures.
                tempos_.push_back({0, DefaultTempo});
                // Three records take three places of the event limit, though only the tempo's
                // value is kept.
                Added(0);
                Added(0);
                Added(0);
            }
        }

        // The fast path of runs of channel messages (midi/ChannelRun.h).
        {
            int count = count_;
            std::int32_t maxTime = maxTime_;
            // Moves the position, running status and time along, so the general path goes on with
            // the first event the run did not take.
            const bool ended = ReadChannelRun(
                s_.data, s_.size, dataStart + dataLength, s_.pos, running, time,
                [&](std::uint32_t t, std::uint8_t, std::uint8_t, std::uint8_t) {
                    if (++count > MidiMaxEvents) {
                        count_ = count;
                        throw EOutOfBuffers();
                    }
                    maxTime = std::max(maxTime, std::int32_t(t));
                });
            count_ = count;
            maxTime_ = maxTime;
            if (ended)
                break;
        }

        time += s_.VarLen();
        std::uint8_t status = s_.Byte();
        if (status < 0xF0) {
            if (status < 0x80) {
                if (running == 0)
                    throw TReadFailure{ME_RUNNINGSTATUS};
                // The byte just read is already the first data byte, so it is given back before
                // the data bytes are skipped. In 90 3C 40 3E 40 the byte 3E starts a second note
                // under status 90. System-exclusive and meta events leave the running status as it
                // is.
                --s_.pos;
                status = running;
            } else {
                running = status;
            }
            const std::uint8_t kind = status & 0xF0;
            s_.pos += (kind != 0xC0 && kind != 0xD0) ? 2 : 1;
            Added(std::int32_t(time));
        } else {
            switch (status) {
            case 0xF0:
            case 0xF7:
                SysEx();
                // Comes after SysEx so that a bad length is reported ahead of a full event list,
                // as in LoadFile.
                Added(std::int32_t(time));
                break;
            case 0xFF: {
                const std::uint8_t type = s_.Byte();
                if (type == 0x2F) {
                    newTrack = true;
                    // Tracks count from 0, so with two in the header the song stops at the end of
                    // track 1, and chunks after it are not read.
                    if (track >= headerTracks_ - 1)
                        goOn = false;
                    s_.pos += 1;
                } else {
                    Meta(type, std::int32_t(time));
                }
                break;
            }
            case 0xF2:
                s_.pos += 2;
                break;
            case 0xF3:
                s_.pos += 1;
                break;
            case 0xF6:
            case 0xF8:
            case 0xFA:
            case 0xFB:
            case 0xFC:
            case 0xFE:
                break;
            default:
                throw TReadFailure{ME_UNKNOWNCOMMAND};
            }
        }

        // Neither an overrun nor the end of the file is a failure: what was collected stands, even
        // when the header announced more tracks.
        if (s_.pos > dataStart + dataLength || s_.pos >= s_.size)
            goOn = false;
    }
    const std::int64_t ms = Microseconds(maxTime_) / 1000;
    totalTime = std::int32_t(std::min<std::int64_t>(ms, INT32_MAX));
}

void TInfoPass::SysEx()
{
    const std::uint32_t body = s_.VarLen();
    const std::uint64_t present = std::min<std::uint64_t>(body, s_.Remaining());
    // The message is the status byte and the body bytes present.
    if (present >= 1) {
        // The position is at the first body byte, which is message[1] in ClassifySysEx; hence
        // three bytes present here match its size of four. The present count keeps these direct
        // reads inside the image.
        const std::uint8_t maker = s_.data[s_.pos];
        if (maker == 0x7E || maker == 0x7F)
            isGM = true;
        else if (present >= 3 && maker == 0x41 && s_.data[s_.pos + 2] == 0x42)
            isGS = true;
        else if (present >= 3 && maker == 0x43 && s_.data[s_.pos + 2] == 0x4C)
            isXG = true;
    }
    s_.pos += body;
}

void TInfoPass::Meta(std::uint8_t type, std::int32_t time)
{
    const std::uint16_t length = std::uint16_t(s_.VarLen());
    const std::uint64_t after = s_.pos;
    switch (type) {
    case ME_TEMPO: {
        const std::int32_t tempo = std::int32_t(s_.BigEndian(3));
        if (time == 0) {
            // A tempo at time 0 replaces the opening record, which Run stored before any event, so
            // no event is counted.
            tempos_.front().value = tempo;
        } else {
            tempos_.push_back({time, tempo});
            Added(time);
        }
        break;
    }
    case ME_TIMESIG:
    case ME_KEYSIG:
        // At time 0 the reader overwrites its opening record; later ones are new records and
        // count.
        if (time != 0)
            Added(time);
        break;
    case 0x02: {
        std::string text = s_.Text(length);
        if (text.size() > 255)
            text.resize(255);
        copyright = std::move(text);
        break;
    }
    case 0x03:
        trackNames.SetStrings(trackNames.Count() - 1, s_.Text(length));
        break;
    case 0x04:
        break;
    case 0x06:
    case 0x07:
        Added(time);
        break;
    default:
        if ((type == 0x05 && lyricTrackOpen_) || (type == 0x01 && time > 0)) {
            if (length == 0)
                break;
            // GrowLyricBuffer doubles from 4096 up to 32768 and refuses 65536, so one comparison
            // of the total gives the same failure.
            if (lyricLength + length > MaxLyricBytes)
                throw TReadFailure{ME_LYRICBUF};
            // Lyric times must rise strictly: three syllables all at 480 become 480, 481 and 482.
            // The moved time goes to Added and can therefore lengthen the song.
            if (haveLastLyric_ && lastLyricTime_ >= time)
                time = std::int32_t(std::uint32_t(lastLyricTime_) + 1);
            Added(time);
            haveLastLyric_ = true;
            lastLyricTime_ = time;
            lyricLength += length;
        } else if (type < 8) {
            // At most as many texts as the event list holds events.
            if (textEvents.Count() >= MidiMaxEvents)
                throw EOutOfBuffers();
            textEvents.Add(s_.Text(length));
        }
        break;
    }
    // Sets the position from the declared length, whatever the case above read, and so skips texts
    // that are not kept.
    s_.pos = after + length;
}

// As TMidiPlayer::TicksToMicroseconds64: the tempo records in time order,
// those at one tick in list order.
std::int64_t TInfoPass::Microseconds(std::int32_t ticks)
{
    // Records are collected track by track, so times can step back where a new track begins.
    std::stable_sort(tempos_.begin(), tempos_.end(),
                     [](const TTempoRec& a, const TTempoRec& b) { return a.time < b.time; });
    // The division comes first and drops its remainder; multiplying first would give other
    // lengths. At 480 ticks, 500000 gives 1041 a tick and 250000 gives 520, so 960 ticks of each
    // make 999360 + 499200 = 1498560 microseconds, which Run turns into 1498 milliseconds.
    auto us = [&](std::int64_t span, std::int64_t tempo) { return (tempo / division_) * span; };
    std::int64_t total = 0;
    std::int64_t pos = 0;
    std::int64_t tempo = DefaultTempo;
    for (const TTempoRec& rec : tempos_) {
        if (pos >= ticks)
            break;
        const std::int64_t d = std::min<std::int64_t>(rec.time - pos, ticks - pos);
        if (d > 0) {
            total += us(d, tempo);
            pos += d;
        }
        tempo = rec.value;
    }
    if (pos < ticks)
        total += us(ticks - pos, tempo);
    return total;
}

} // namespace

TSongInfo TSongInfoReader::Read(const std::string& path, bool withTitle)
{
    TSongInfo info;
    std::size_t size = 0;
    if (!ReadSongFile(path, buffer_, size, &info.Filedate)) {
        info.ErrorName = MidiErrorName(ME_FILEOPEN);
        return info;
    }
    // A large file's memory is given back, as the player's stream does.
    struct Trim {
        std::vector<std::uint8_t>& b;
        ~Trim()
        {
            // Up to 1 MiB stays allocated for the next call. The swap is needed because clearing a
            // vector keeps its capacity.
            if (b.capacity() > (std::size_t(1) << 20))
                std::vector<std::uint8_t>().swap(b);
        }
    } trim{buffer_};
    // Takes size rather than the buffer's own length, which can be greater and hold bytes that are
    // not part of this file.
    TInfoPass pass(TImage{buffer_.data(), size});
    try {
        pass.Run();
    } catch (const TReadFailure& f) {
        info.ErrorName = MidiErrorName(f.error);
        return info;
    } catch (...) {
        // A full event list or lack of memory is no reader error code, so the exception is handed
        // over in the result instead of leaving Read.
        info.Raised = std::current_exception();
        return info;
    }
    info.Ok = true;
    info.TotalTime = pass.totalTime;
    if (pass.trackNames.Count() > 0)
        info.FirstTrackName = pass.trackNames.Strings(0);
    info.Maker = MakerOfTexts(pass.copyright, pass.trackNames, pass.textEvents, path);
    if (withTitle)
        info.Title = TitleOfTracks(pass.trackNames, TShortString<40>(info.Maker).str());
    // The kinds are independent bits and can combine. More than 100 lyric bytes make a karaoke
    // song, the same threshold as in LoadFile.
    info.TypeFlags = std::uint8_t((pass.isGM ? mfGM : 0) | (pass.isGS ? mfGS : 0) | (pass.isXG ? mfXG : 0) |
                                  (pass.lyricLength > 100 ? mfKaraoke : 0));
    return info;
}

} // namespace tcr
