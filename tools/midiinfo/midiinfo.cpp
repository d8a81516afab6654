// midiinfo: reads a Standard MIDI File through the player, as the catalogue
// does, and prints what it found as one JSON object; plays it with --play.
//
//   midiinfo FILE                       song information as JSON
//   midiinfo --events FILE              the same, with the sorted event list
//   midiinfo --play FILE [--device N] [--record OUT]
//                                       plays FILE from start to end
//
// Exit status: 0 when the file was read, 1 when it was not, 2 for bad
// arguments. Texts are Windows-1252 and printed as UTF-8.
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>
#include <string>
#include <string_view>

#include "midi/Maker.h"
#include "midi/SmfReader.h"
#include "midi/Midiplay.h"
#include "platform/core/Cp1252.h"
#include "platform/core/StringList.h"
#include "platform/midi/Messages.h"
#include "platform/midi/MidiDevices.h"

using namespace tcr;

namespace {

bool IsUtf8(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // Continuation bytes that follow the lead byte c.
        const int more = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        if (more < 0 || (more == 1 && c < 0xC2) || s.size() - i <= std::size_t(more))
            return false;
        for (int k = 1; k <= more; ++k)
            if ((static_cast<unsigned char>(s[i + std::size_t(k)]) & 0xC0) != 0x80)
                return false;
        i += std::size_t(more) + 1;
    }
    return true;
}

class Json {
public:
    explicit Json(std::FILE* out) : out_(out) {}

    void Begin() { std::fputs("{", out_); }
    void End() { std::fputs("\n}\n", out_); }
    void Key(const char* name)
    {
        std::fprintf(out_, "%s\n  \"%s\": ", first_ ? "" : ",", name);
        first_ = false;
    }
    // A song text: Windows-1252, printed as UTF-8.
    void Str(std::string_view text8) { Utf8(Cp1252ToUtf8(text8)); }
    // A path as the system gives it: kept when it is UTF-8 already.
    void Path(std::string_view path) { Utf8(IsUtf8(path) ? std::string(path) : Cp1252ToUtf8(path)); }

    void Utf8(const std::string& s)
    {
        std::string o = "\"";
        for (unsigned char c : s) {
            switch (c) {
            case '"': o += "\\\""; break;
            case '\\': o += "\\\\"; break;
            case '\n': o += "\\n"; break;
            case '\r': o += "\\r"; break;
            case '\t': o += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    o += buf;
                } else {
                    o += char(c);
                }
            }
        }
        o += '"';
        std::fputs(o.c_str(), out_);
    }
    void Field(const char* name, std::string_view text8) { Key(name); Str(text8); }
    void Field(const char* name, const char* text8) { Field(name, std::string_view(text8)); }
    void Field(const char* name, const std::string& text8) { Field(name, std::string_view(text8)); }
    void Field(const char* name, long long v) { Key(name); std::fprintf(out_, "%lld", v); }
    void Field(const char* name, bool v) { Key(name); std::fputs(v ? "true" : "false", out_); }
    void Field(const char* name, const TStringList& list)
    {
        Key(name);
        std::fputs("[", out_);
        for (int i = 0; i < list.Count(); ++i) {
            if (i)
                std::fputs(", ", out_);
            Str(list.Strings(i));
        }
        std::fputs("]", out_);
    }
    std::FILE* Out() const { return out_; }

private:
    std::FILE* out_;
    bool first_ = true;
};

std::string Hex2(unsigned v)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", v & 0xFF);
    return buf;
}

// failure: what ended a load that no error code describes (a full event
// list), else empty.
void PrintInfo(TMidiPlayer& player, const std::string& file, bool withEvents, const std::string& failure)
{
    Json j(stdout);
    j.Begin();
    j.Key("file");
    j.Path(file);
    j.Field("loaded", player.Loaded());
    j.Field("error", failure.empty() ? std::string(MidiErrorName(player.Error())) : failure);
    j.Field("format", (long long)player.Format());
    j.Field("division", (long long)player.Division());
    j.Field("tracks", (long long)player.ControlRecord().TrackCount);
    j.Field("total_time_ms", (long long)player.TotalTime());
    j.Field("total_bars", (long long)player.TotalBars);
    j.Field("copyright", player.Copyright());
    j.Field("track_names", player.TrackNames());
    j.Field("instruments", player.Instruments());
    j.Field("text_events", player.TextEvents());
    j.Field("markers", player.MarkerList());
    j.Field("lyrics", std::string_view(reinterpret_cast<const char*>(player.LyricBuffer.data()),
                                       std::size_t(player.LyricLength)));
    j.Field("lyric_length", (long long)player.LyricLength);
    j.Field("is_gm", player.IsGM);
    j.Field("is_gs", player.IsGS);
    j.Field("is_xg", player.IsXG);
    j.Field("is_karaoke", player.IsKaraoke);
    j.Field("is_soft_karaoke", player.IsSoftKaraoke);
    std::string maker = player.GetMaker();
    j.Field("maker", maker);
    // Callers keep the maker as the catalogue stores it: 40 characters.
    j.Field("title", player.Loaded() ? player.GetTitle(maker.substr(0, 40)) : std::string());
    j.Field("filedate", (long long)player.Filedate());

    TMidiStream& events = player.EventList();
    j.Field("event_count", (long long)events.Count);
    // Channel messages counted by kind, the others by status.
    std::array<long long, 256> byStatus{};
    for (int b = 0; b < events.BlockCount; ++b) {
        const int fill = b == events.BlockCount - 1 ? events.BlockFill : MidiBlockSize;
        for (int i = 0; i < fill; ++i)
            ++byStatus[(*events.Blocks[b])[i].Status];
    }
    for (unsigned s = 0x80; s < 0xF0; ++s)
        if ((s & 0x0F) != 0) {
            byStatus[s & 0xF0] += byStatus[s];
            byStatus[s] = 0;
        }
    j.Key("events_by_status");
    std::fputs("{", stdout);
    bool first = true;
    for (unsigned status = 0; status < byStatus.size(); ++status) {
        if (byStatus[status] == 0)
            continue;
        std::printf("%s\"%s\": %lld", first ? "" : ", ", Hex2(status).c_str(), byStatus[status]);
        first = false;
    }
    std::fputs("}", stdout);

    if (withEvents) {
        // The list as the player plays it: sorted by time.
        events.Sort();
        j.Key("events");
        std::fputs("[", stdout);
        for (int i = 0; i < events.Count; ++i) {
            const TMidiEventRec& e = *events.EventAt(i);
            std::printf("%s\n    [%d, \"%s\", %u, %u, %d]", i ? "," : "", e.Time, Hex2(e.Status).c_str(),
                        unsigned(e.Data1), unsigned(e.Data2), e.Value);
        }
        std::fputs(events.Count ? "\n  ]" : "]", stdout);
    }
    j.End();
}

// Plays the loaded song from start to end; prints the position once a
// second. With a record file, plays on the recording device and writes every
// message sent: microseconds since the first one, then the bytes in hex.
int PlaySong(TMidiPlayer& player, int device, const std::string& record)
{
    if (!record.empty()) {
        UseTestMidiDevices(true);
        device = int(kRecordingOutputId);
        ClearRecordedMidiMessages();
    }
    if (!player.OpenOutput(device)) {
        std::fprintf(stderr, "midiinfo: MIDI output %d does not open\n", device);
        return 1;
    }
    bool ended = false, stopped = false;
    player.OnPlayChange = [&](TMidiPlayer*, bool playing, bool songEnd) {
        if (!playing) {
            stopped = true;
            ended = songEnd;
        }
    };
    const int total = player.TotalTime();
    player.OnSecond = [&](TMidiPlayer* p) {
        std::printf("%d:%02d / %d:%02d\n", p->CurrentTime() / 60, p->CurrentTime() % 60, total / 60000,
                    total / 1000 % 60);
        std::fflush(stdout);
    };
    player.Play();
    if (!player.Playing()) {
        std::fputs("midiinfo: the song does not play\n", stderr);
        return 1;
    }
    // The lead-in, the song, and a margin for a slow machine.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(total) +
                          std::chrono::seconds(30);
    while (!stopped && std::chrono::steady_clock::now() < deadline) {
        ProcessPostedMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!stopped)
        player.Stop(false);
    ProcessPostedMessages();
    player.CloseOutput();

    if (!record.empty()) {
        std::ofstream out(record, std::ios::trunc);
        const auto messages = RecordedMidiMessages();
        const auto start = messages.empty() ? std::chrono::steady_clock::time_point() : messages[0].time;
        for (const RecordedMidiMessage& m : messages) {
            if (m.isLong && m.bytes.empty())
                continue; // a device reset, not a message of the song
            long long us = std::chrono::duration_cast<std::chrono::microseconds>(m.time - start).count();
            out << us;
            char hex[4];
            if (m.isLong) {
                for (std::uint8_t b : m.bytes) {
                    std::snprintf(hex, sizeof hex, "%02X", b);
                    out << ' ' << hex;
                }
            } else {
                // A short message: the status byte and the data bytes it has.
                const unsigned status = m.msg & 0xFF;
                int n = 3;
                if ((status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 || status == 0xF1 || status == 0xF3)
                    n = 2;
                else if (status >= 0xF4)
                    n = 1;
                for (int i = 0; i < n; ++i) {
                    std::snprintf(hex, sizeof hex, "%02X", unsigned(m.msg >> (8 * i)) & 0xFF);
                    out << ' ' << hex;
                }
            }
            out << '\n';
        }
        if (!out) {
            std::fprintf(stderr, "midiinfo: cannot write %s\n", record.c_str());
            return 1;
        }
    }
    if (!ended) {
        std::fputs("midiinfo: the song did not reach its end\n", stderr);
        return 1;
    }
    return 0;
}

int Usage()
{
    std::fputs("usage: midiinfo [--events] FILE\n"
               "       midiinfo --play FILE [--device N] [--record OUT]\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    bool events = false, play = false;
    std::string file, record;
    int device = -1;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--events") {
            events = true;
        } else if (a == "--play") {
            play = true;
        } else if (a == "--device") {
            if (++i >= argc)
                return Usage();
            char* end = nullptr;
            long v = std::strtol(argv[i], &end, 10);
            if (*argv[i] == '\0' || *end != '\0' || v < -1 || v > 1000)
                return Usage();
            device = int(v);
        } else if (a == "--record") {
            if (++i >= argc || !*argv[i])
                return Usage();
            record = argv[i];
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            return Usage();
        } else if (file.empty()) {
            file = argv[i];
        } else {
            return Usage();
        }
    }
    if (file.empty() || (play && events) || (!play && (device != -1 || !record.empty())))
        return Usage();

    TMidiPlayer player;
    bool ok = false;
    std::string failure;
    try {
        ok = player.LoadFile(file);
    } catch (const std::exception& e) {
        // A failure the reader does not turn into a code (a full event list).
        failure = e.what();
    }
    if (!play) {
        PrintInfo(player, file, events, failure);
        return ok ? 0 : 1;
    }
    if (!ok) {
        std::fprintf(stderr, "midiinfo: %s: %s\n", file.c_str(),
                     failure.empty() ? MidiErrorName(player.Error()) : failure.c_str());
        return 1;
    }
    return PlaySong(player, device, record);
}
