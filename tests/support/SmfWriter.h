// A tiny Standard MIDI File writer for the reader's tests, fuzz seeds and
// benchmarks: tracks are built event by event, with every field under the
// caller's control so that damaged files are as easy to make as good ones.
#pragma once

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tcr::smf {

using Bytes = std::vector<std::uint8_t>;

inline void PutVarLen(Bytes& out, std::uint32_t v)
{
    std::uint8_t tmp[5];
    int n = 0;
    tmp[n++] = v & 0x7F;
    while (v >>= 7)
        tmp[n++] = std::uint8_t(0x80 | (v & 0x7F));
    while (n > 0)
        out.push_back(tmp[--n]);
}

inline void PutBE(Bytes& out, std::uint32_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}

class Track {
public:
    // Raw bytes, exactly as given (no delta time).
    Track& Raw(std::initializer_list<std::uint8_t> b) { data.insert(data.end(), b); return *this; }
    Track& Raw(const Bytes& b) { data.insert(data.end(), b.begin(), b.end()); return *this; }
    Track& Delta(std::uint32_t d) { PutVarLen(data, d); return *this; }
    // Delta time followed by the given bytes (a channel message, with or
    // without its status byte).
    Track& Ev(std::uint32_t d, std::initializer_list<std::uint8_t> b) { return Delta(d).Raw(b); }
    Track& NoteOn(std::uint32_t d, int ch, int note, int vel) { return Ev(d, {std::uint8_t(0x90 | ch), std::uint8_t(note), std::uint8_t(vel)}); }
    Track& NoteOff(std::uint32_t d, int ch, int note, int vel = 0) { return Ev(d, {std::uint8_t(0x80 | ch), std::uint8_t(note), std::uint8_t(vel)}); }
    Track& Meta(std::uint32_t d, std::uint8_t type, std::string_view text)
    {
        Delta(d).Raw({0xFF, type});
        PutVarLen(data, std::uint32_t(text.size()));
        data.insert(data.end(), text.begin(), text.end());
        return *this;
    }
    Track& MetaBytes(std::uint32_t d, std::uint8_t type, const Bytes& b)
    {
        return Meta(d, type, std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
    }
    Track& Tempo(std::uint32_t d, std::uint32_t us)
    {
        return MetaBytes(d, 0x51, {std::uint8_t(us >> 16), std::uint8_t(us >> 8), std::uint8_t(us)});
    }
    Track& TimeSig(std::uint32_t d, int nn, int dd) { return MetaBytes(d, 0x58, {std::uint8_t(nn), std::uint8_t(dd), 24, 8}); }
    Track& KeySig(std::uint32_t d, int sf, int mi) { return MetaBytes(d, 0x59, {std::uint8_t(sf), std::uint8_t(mi)}); }
    // status F0 or F7, then the length and the body as given.
    Track& SysEx(std::uint32_t d, const Bytes& body, std::uint8_t status = 0xF0)
    {
        Delta(d).Raw({status});
        PutVarLen(data, std::uint32_t(body.size()));
        return Raw(body);
    }
    Track& End(std::uint32_t d = 0) { return Ev(d, {0xFF, 0x2F, 0x00}); }

    Bytes data;
    long declaredLength = -1; // -1: the real length
    std::string id = "MTrk";
};

struct File {
    int format = 1;
    int division = 96;
    int declaredTracks = -1; // -1: the number of tracks given
    std::vector<Track> tracks;

    Bytes Build() const
    {
        Bytes out{'M', 'T', 'h', 'd'};
        PutBE(out, 6, 4);
        PutBE(out, std::uint32_t(format), 2);
        PutBE(out, std::uint32_t(declaredTracks >= 0 ? declaredTracks : int(tracks.size())), 2);
        PutBE(out, std::uint32_t(division), 2);
        for (const Track& t : tracks) {
            out.insert(out.end(), t.id.begin(), t.id.end());
            PutBE(out, std::uint32_t(t.declaredLength >= 0 ? t.declaredLength : long(t.data.size())), 4);
            out.insert(out.end(), t.data.begin(), t.data.end());
        }
        return out;
    }
};

inline void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!f)
        throw std::runtime_error("cannot write " + path);
}

} // namespace tcr::smf
