// The ALSA sequencer ports as MIDI devices.
//
// One sequencer client, "Tunecrate95", opened on first use and kept for the
// run. Each open output creates a port of ours connected to the chosen port
// and writes to it with direct delivery, from a thread of its own
// (SendQueue.h), so that no sender ever waits for the sequencer; each open input creates a port
// connected from the chosen port. One reader thread (running while any
// input is open) takes the client's incoming events and hands each to the
// input whose port it arrived at. The client's handle is used under one
// lock, since alsa-lib's handles are not safe for concurrent use.
//
// alsa-lib itself is loaded on the first use of the sequencer (and never on
// a machine without one), not at program start.
#include <alsa/asoundlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "platform/core/SharedLibrary.h"
#include "platform/midi/AlsaDecode.h"
#include "platform/midi/DeviceImpl.h"
#include "platform/midi/SendQueue.h"

#ifndef TCR95_ALSA_SONAME
#define TCR95_ALSA_SONAME "libasound.so.2"
#endif

namespace tcr::mididev {
namespace {

// The alsa-lib functions the sequencer devices call.
#define TCR_ALSA_FUNCTIONS(X)                                                                      \
    X(snd_lib_error_set_handler) X(snd_midi_event_new) X(snd_midi_event_free)                      \
    X(snd_midi_event_reset_encode) X(snd_midi_event_encode_byte) X(snd_seq_open)                   \
    X(snd_seq_set_client_name) X(snd_seq_nonblock) X(snd_seq_client_id)                            \
    X(snd_seq_client_info_malloc) X(snd_seq_client_info_free) X(snd_seq_client_info_get_client)    \
    X(snd_seq_client_info_set_client) X(snd_seq_port_info_malloc) X(snd_seq_port_info_free)        \
    X(snd_seq_port_info_get_capability) X(snd_seq_port_info_get_name)                              \
    X(snd_seq_port_info_get_port) X(snd_seq_port_info_set_client) X(snd_seq_port_info_set_port)   \
    X(snd_seq_query_next_client) X(snd_seq_query_next_port) X(snd_seq_create_simple_port)         \
    X(snd_seq_delete_simple_port) X(snd_seq_connect_to) X(snd_seq_connect_from)                    \
    X(snd_seq_event_output_direct) X(snd_seq_event_input) X(snd_seq_event_input_pending)          \
    X(snd_seq_poll_descriptors_count) X(snd_seq_poll_descriptors)

struct AlsaApi {
#define TCR_ALSA_POINTER(name) decltype(&::name) name = nullptr;
    TCR_ALSA_FUNCTIONS(TCR_ALSA_POINTER)
#undef TCR_ALSA_POINTER
};

// alsa-lib's functions, loaded on the first call; nullptr when the library
// (or one of the functions) is missing: the machine then has no sequencer.
const AlsaApi* Alsa()
{
    static AlsaApi api;
    static const AlsaApi* loaded = [] () -> const AlsaApi* {
        static SharedLibrary lib;
        bool ok = lib.Open({TCR95_ALSA_SONAME, "libasound.so.2"});
#define TCR_ALSA_RESOLVE(name) ok = ok && lib.Resolve(api.name, #name);
        TCR_ALSA_FUNCTIONS(TCR_ALSA_RESOLVE)
#undef TCR_ALSA_RESOLVE
        return ok ? &api : nullptr;
    }();
    return loaded;
}

void SilentAlsaError(const char*, int, const char*, int, const char*, ...) {}

struct Seq {
    const AlsaApi* alsa = nullptr; // set by the first Ready that finds alsa-lib
    std::mutex io; // every use of handle
    snd_seq_t* handle = nullptr;
    int client = -1;

    std::mutex inputsLock; // held while an event is handed to an input
    std::map<int, InSink*> inputs; // our input port -> its input
    std::thread reader;
    int stopFd = -1;
    bool stopping = false; // under inputsLock
};

Seq& TheSeq()
{
    static Seq* seq = new Seq;
    return *seq;
}

// Under io. False when the machine has no sequencer.
bool Ready(Seq& s)
{
    if (s.handle)
        return true;
    if (::access("/dev/snd/seq", R_OK | W_OK) != 0)
        return false;
    s.alsa = Alsa();
    if (!s.alsa)
        return false;
    QuietAlsaErrors();
    snd_seq_t* h = nullptr;
    if (s.alsa->snd_seq_open(&h, "default", SND_SEQ_OPEN_DUPLEX, 0) < 0)
        return false;
    s.alsa->snd_seq_set_client_name(h, "Tunecrate95");
    // Reading must never wait inside the lock; a full output is retried.
    s.alsa->snd_seq_nonblock(h, 1);
    s.handle = h;
    s.client = s.alsa->snd_seq_client_id(h);
    return true;
}

void Ports(unsigned wanted, std::vector<DeviceInfo>& ports)
{
    Seq& s = TheSeq();
    std::lock_guard guard(s.io);
    if (!Ready(s))
        return;
    snd_seq_client_info_t* cinfo = nullptr;
    snd_seq_port_info_t* pinfo = nullptr;
    if (s.alsa->snd_seq_client_info_malloc(&cinfo) < 0)
        return;
    if (s.alsa->snd_seq_port_info_malloc(&pinfo) < 0) {
        s.alsa->snd_seq_client_info_free(cinfo);
        return;
    }
    std::vector<DeviceInfo> found;
    s.alsa->snd_seq_client_info_set_client(cinfo, -1);
    while (s.alsa->snd_seq_query_next_client(s.handle, cinfo) >= 0) {
        const int client = s.alsa->snd_seq_client_info_get_client(cinfo);
        if (client == SND_SEQ_CLIENT_SYSTEM || client == s.client)
            continue;
        s.alsa->snd_seq_port_info_set_client(pinfo, client);
        s.alsa->snd_seq_port_info_set_port(pinfo, -1);
        while (s.alsa->snd_seq_query_next_port(s.handle, pinfo) >= 0) {
            const unsigned caps = s.alsa->snd_seq_port_info_get_capability(pinfo);
            if ((caps & SND_SEQ_PORT_CAP_NO_EXPORT) || (caps & wanted) != wanted)
                continue;
            found.push_back({s.alsa->snd_seq_port_info_get_name(pinfo), client,
                             s.alsa->snd_seq_port_info_get_port(pinfo)});
        }
    }
    // The query gives ascending numbers already; keep the order stable anyway.
    std::stable_sort(found.begin(), found.end(), [](const DeviceInfo& a, const DeviceInfo& b) {
        return a.client != b.client ? a.client < b.client : a.port < b.port;
    });
    s.alsa->snd_seq_port_info_free(pinfo);
    s.alsa->snd_seq_client_info_free(cinfo);
    ports.insert(ports.end(), found.begin(), found.end());
}

int MessageLength(std::uint8_t status)
{
    switch (status & 0xF0) {
    case 0xC0:
    case 0xD0:
        return 2;
    case 0xF0:
        return status == 0xF2 ? 3 : (status == 0xF1 || status == 0xF3) ? 2 : 1;
    default:
        return 3;
    }
}

// One output port. Only its send queue's thread calls it (QueueSends).
class SeqOutput final : public OutDevice {
public:
    SeqOutput(int port, snd_midi_event_t* encoder) : port_(port), encoder_(encoder) {}

    ~SeqOutput() override
    {
        Seq& s = TheSeq();
        std::lock_guard guard(s.io);
        s.alsa->snd_seq_delete_simple_port(s.handle, port_);
        s.alsa->snd_midi_event_free(encoder_);
    }

    MMRESULT ShortMsg(DWORD msg) override
    {
        const std::uint8_t bytes[3] = {static_cast<std::uint8_t>(msg),
                                       static_cast<std::uint8_t>(msg >> 8),
                                       static_cast<std::uint8_t>(msg >> 16)};
        if (bytes[0] < 0x80 || bytes[0] == 0xF0 || bytes[0] == 0xF7)
            return MMSYSERR_INVALPARAM;
        Seq& s = TheSeq();
        std::lock_guard guard(s.io);
        s.alsa->snd_midi_event_reset_encode(encoder_);
        return Encode(s, bytes, static_cast<std::size_t>(MessageLength(bytes[0])));
    }

    MMRESULT LongMsg(MIDIHDR* hdr, bool& done) override
    {
        Seq& s = TheSeq();
        std::lock_guard guard(s.io);
        s.alsa->snd_midi_event_reset_encode(encoder_);
        done = true;
        return Encode(s, reinterpret_cast<const std::uint8_t*>(hdr->lpData),
                      hdr->dwBufferLength);
    }

    MMRESULT Reset() override
    {
        // All notes off and the pedals up on every channel.
        for (DWORD chan = 0; chan < 16; ++chan)
            for (DWORD controller : {123u, 64u, 66u, 120u})
                if (const MMRESULT r = ShortMsg(0xB0 | chan | (controller << 8)))
                    return r;
        return MMSYSERR_NOERROR;
    }

private:
    // Under io.
    MMRESULT Encode(Seq& s, const std::uint8_t* bytes, std::size_t length)
    {
        snd_seq_event_t ev;
        snd_seq_ev_clear(&ev);
        for (std::size_t i = 0; i < length; ++i) {
            if (s.alsa->snd_midi_event_encode_byte(encoder_, bytes[i], &ev) != 1)
                continue;
            snd_seq_ev_set_source(&ev, port_);
            snd_seq_ev_set_subs(&ev);
            snd_seq_ev_set_direct(&ev);
            // A full output is retried for up to 20 ms; once a write has
            // given up, the next ones try only once until one goes through,
            // so that a receiver that stopped reading does not hold up the
            // messages queued behind (and the close) for 20 ms each.
            int r = s.alsa->snd_seq_event_output_direct(s.handle, &ev);
            for (int tries = 0; r == -EAGAIN && !stalled_ && tries < 200; ++tries) {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
                r = s.alsa->snd_seq_event_output_direct(s.handle, &ev);
            }
            stalled_ = r == -EAGAIN;
            if (r < 0)
                return r == -EAGAIN ? MIDIERR_NOTREADY : MIDIERR_NODEVICE;
            snd_seq_ev_clear(&ev);
        }
        return MMSYSERR_NOERROR;
    }

    int port_;
    snd_midi_event_t* encoder_;
    bool stalled_ = false; // the last write gave up on a full output
};

void ReadEvents(Seq& s)
{
    const int count = [&] {
        std::lock_guard guard(s.io);
        return s.alsa->snd_seq_poll_descriptors_count(s.handle, POLLIN);
    }();
    std::vector<pollfd> fds(static_cast<std::size_t>(count) + 1);
    {
        std::lock_guard guard(s.io);
        s.alsa->snd_seq_poll_descriptors(s.handle, fds.data(), static_cast<unsigned>(count), POLLIN);
    }
    fds[static_cast<std::size_t>(count)] = {s.stopFd, POLLIN, 0};
    struct Item {
        int port;
        DWORD msgs[2];
        int n;
    };
    // Read and handed on in chunks of a fixed size: the thread allocates
    // nothing once it runs. Everything pending is read before the next poll
    // (events already in alsa-lib's buffer would not wake it).
    constexpr std::size_t kChunk = 64;
    std::vector<Item> items(kChunk);
    for (;;) {
        if (::poll(fds.data(), fds.size(), -1) < 0)
            continue;
        {
            std::lock_guard guard(s.inputsLock);
            if (s.stopping)
                return;
        }
        for (bool more = true; more;) {
            std::size_t n = 0;
            {
                std::lock_guard guard(s.io);
                more = false;
                while (s.alsa->snd_seq_event_input_pending(s.handle, 1) > 0) {
                    if (n == kChunk) {
                        more = true;
                        break;
                    }
                    snd_seq_event_t* ev = nullptr;
                    if (s.alsa->snd_seq_event_input(s.handle, &ev) < 0 || !ev)
                        break;
                    Item& item = items[n];
                    item.port = ev->dest.port;
                    item.n = PackSeqEvent(*ev, item.msgs);
                    if (item.n > 0)
                        ++n;
                }
            }
            std::lock_guard guard(s.inputsLock);
            for (std::size_t i = 0; i < n; ++i) {
                const Item& item = items[i];
                const auto it = s.inputs.find(item.port);
                if (it == s.inputs.end())
                    continue;
                for (int k = 0; k < item.n; ++k)
                    it->second->Data(item.msgs[k]);
            }
        }
    }
}

class SeqInput final : public InDevice {
public:
    explicit SeqInput(int port) : port_(port) {}

    ~SeqInput() override
    {
        Seq& s = TheSeq();
        bool last = false;
        {
            std::lock_guard guard(s.inputsLock);
            s.inputs.erase(port_);
            last = s.inputs.empty();
            if (last)
                s.stopping = true;
        }
        if (last && s.reader.joinable()) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const ssize_t n = ::write(s.stopFd, &one, sizeof one);
            s.reader.join();
            ::close(s.stopFd);
            s.stopFd = -1;
        }
        std::lock_guard guard(s.io);
        s.alsa->snd_seq_delete_simple_port(s.handle, port_);
    }

private:
    int port_;
};

void ListSeqOutputs(std::vector<DeviceInfo>& devices)
{
    Ports(SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE, devices);
}

void ListSeqInputs(std::vector<DeviceInfo>& devices)
{
    Ports(SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ, devices);
}

std::unique_ptr<OutDevice> OpenSeqOutput(const DeviceInfo& target, OutSink& sink, HMIDIOUT,
                                         MMRESULT& error)
{
    std::unique_ptr<OutDevice> output;
    {
        Seq& s = TheSeq();
        std::lock_guard guard(s.io);
        if (!Ready(s)) {
            error = MIDIERR_NOSEQUENCER;
            return nullptr;
        }
        const int port = s.alsa->snd_seq_create_simple_port(
            s.handle, "Tunecrate95 Out", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
            SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        if (port < 0) {
            error = MMSYSERR_NOMEM;
            return nullptr;
        }
        if (s.alsa->snd_seq_connect_to(s.handle, port, target.client, target.port) < 0) {
            s.alsa->snd_seq_delete_simple_port(s.handle, port);
            error = MIDIERR_NODEVICE;
            return nullptr;
        }
        snd_midi_event_t* encoder = nullptr;
        if (s.alsa->snd_midi_event_new(1024, &encoder) < 0) {
            s.alsa->snd_seq_delete_simple_port(s.handle, port);
            error = MMSYSERR_NOMEM;
            return nullptr;
        }
        output = std::make_unique<SeqOutput>(port, encoder);
    }
    // The writes take the client's lock and may wait for a full output to
    // drain: they run on a thread of the output's own, never on the sender's.
    output = QueueSends(std::move(output), sink);
    error = output ? MMSYSERR_NOERROR : MMSYSERR_NOMEM;
    return output;
}

std::unique_ptr<InDevice> OpenSeqInput(const DeviceInfo& source, InSink& sink, MMRESULT& error)
{
    Seq& s = TheSeq();
    int port;
    {
        std::lock_guard guard(s.io);
        if (!Ready(s)) {
            error = MIDIERR_NOSEQUENCER;
            return nullptr;
        }
        port = s.alsa->snd_seq_create_simple_port(
            s.handle, "Tunecrate95 In", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
            SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        if (port < 0) {
            error = MMSYSERR_NOMEM;
            return nullptr;
        }
        if (s.alsa->snd_seq_connect_from(s.handle, port, source.client, source.port) < 0) {
            s.alsa->snd_seq_delete_simple_port(s.handle, port);
            error = MIDIERR_NODEVICE;
            return nullptr;
        }
    }
    if (!s.reader.joinable()) {
        s.stopFd = ::eventfd(0, EFD_CLOEXEC);
        if (s.stopFd < 0) {
            std::lock_guard guard(s.io);
            s.alsa->snd_seq_delete_simple_port(s.handle, port);
            error = MMSYSERR_NOMEM;
            return nullptr;
        }
    }
    {
        std::lock_guard guard(s.inputsLock);
        s.inputs[port] = &sink;
        s.stopping = false;
    }
    if (!s.reader.joinable())
        s.reader = std::thread([&s] { ReadEvents(s); });
    error = MMSYSERR_NOERROR;
    return std::make_unique<SeqInput>(port);
}

} // namespace

const DeviceKind kSequencerKind = {
    "sequencer", &ListSeqOutputs, &ListSeqInputs, &OpenSeqOutput, &OpenSeqInput, nullptr,
};

void QuietAlsaErrors()
{
    static std::once_flag quiet;
    std::call_once(quiet, [] {
        if (const AlsaApi* alsa = Alsa())
            alsa->snd_lib_error_set_handler(SilentAlsaError);
    });
}

} // namespace tcr::mididev
