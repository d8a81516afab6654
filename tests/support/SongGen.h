// Generated songs with a realistic mix of events, for the cross-check, the
// fuzz seeds and the benchmarks. The same seed gives the same file.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "tests/support/SmfWriter.h"

namespace tcr::smf {

struct SongOptions {
    int format = 1;
    int division = 480;
    int tracks = 4;            // music tracks (format 1 adds a conductor track)
    int eventsPerTrack = 200;
    bool runningStatus = true;
    int tempos = 3;            // tempo changes after the first
    bool sysex = true;
    bool lyrics = true;
    bool markers = true;
    int maxDelta = 120;        // largest delta time in ticks
};

inline File RandomSong(std::uint32_t seed, const SongOptions& o)
{
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    File f;
    f.format = o.format;
    f.division = o.division;

    const int songTicks = o.eventsPerTrack * (o.maxDelta / 2 + 1);
    Track conductor;
    conductor.Meta(0, 0x03, "Generated song").Meta(0, 0x02, "(C) Tunecrate tests");
    conductor.Tempo(0, 500000).TimeSig(0, 4, 2).KeySig(0, -2, 0);
    if (o.sysex)
        conductor.SysEx(0, {0x7E, 0x7F, 0x09, 0x01, 0xF7}).SysEx(0, {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7});
    std::uint32_t at = 0;
    for (int i = 0; i < o.tempos; ++i) {
        std::uint32_t next = std::uint32_t((i + 1) * songTicks / (o.tempos + 1));
        conductor.Tempo(next - at, std::uint32_t(pick(300000, 900000)));
        at = next;
        if (o.markers) {
            conductor.Meta(0, 0x06, "Part " + std::to_string(i + 1));
        }
    }
    conductor.End();

    std::vector<Track> music;
    for (int t = 0; t < o.tracks; ++t) {
        Track tr;
        const int ch = t == 3 ? 9 : t % 16;
        tr.Meta(0, 0x03, "Track " + std::to_string(t + 1)).Meta(0, 0x04, "Instrument");
        tr.Ev(0, {std::uint8_t(0xC0 | ch), std::uint8_t(pick(0, 127))});
        std::uint8_t last = 0;
        auto emit = [&](std::uint32_t delta, std::uint8_t status, int a, int b, bool two) {
            tr.Delta(delta);
            if (!(o.runningStatus && status == last))
                tr.Raw({status});
            last = status;
            if (two)
                tr.Raw({std::uint8_t(a), std::uint8_t(b)});
            else
                tr.Raw({std::uint8_t(a)});
        };
        for (int e = 0; e < o.eventsPerTrack; ++e) {
            std::uint32_t delta = std::uint32_t(pick(0, o.maxDelta));
            int kind = pick(0, 99);
            if (o.lyrics && t == 0 && kind < 5) {
                // Lyric syllables keep their own ticks apart from others.
                tr.Meta(delta + 1, 0x05, e % 7 == 0 ? "\r" : "la ");
                last = 0; // a standard file states the status again
                continue;
            }
            if (o.sysex && kind == 5) {
                tr.SysEx(delta, {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7});
                last = 0;
                continue;
            }
            if (kind < 60)
                emit(delta, std::uint8_t(0x90 | ch), pick(30, 90), pick(0, 127), true);
            else if (kind < 75)
                emit(delta, std::uint8_t(0x80 | ch), pick(30, 90), pick(0, 127), true);
            else if (kind < 88)
                emit(delta, std::uint8_t(0xB0 | ch), pick(0, 119), pick(0, 127), true);
            else if (kind < 93)
                emit(delta, std::uint8_t(0xE0 | ch), pick(0, 127), pick(0, 127), true);
            else if (kind < 96)
                emit(delta, std::uint8_t(0xD0 | ch), pick(0, 127), 0, false);
            else if (kind < 98)
                emit(delta, std::uint8_t(0xA0 | ch), pick(30, 90), pick(0, 127), true);
            else
                emit(delta, std::uint8_t(0xC0 | ch), pick(0, 127), 0, false);
        }
        tr.Ev(0, {std::uint8_t(0xB0 | ch), 123, 0}); // all notes off ends each track
        tr.End();
        music.push_back(std::move(tr));
    }

    if (o.format == 0) {
        // One track: the conductor's meta events, then the first music
        // track's events (the reader takes them in any order).
        Track one;
        one.data = conductor.data;
        one.data.resize(one.data.size() - 4); // drop the conductor's end of track
        one.Raw(music.empty() ? Bytes{} : music[0].data);
        if (music.empty())
            one.End();
        f.tracks.push_back(std::move(one));
    } else {
        f.tracks.push_back(std::move(conductor));
        for (Track& t : music)
            f.tracks.push_back(std::move(t));
    }
    return f;
}

} // namespace tcr::smf
