// The reader's fast path, shared by the file reader (SmfReader.cpp) and the
// song-information reader (SongInfoReader.cpp): a run of channel messages
// with delta times of up to four bytes, read straight from memory while at
// least eight bytes of the image are left. It stops before anything else
// (a system or meta event, a longer delta, a data byte without a running
// status), which the caller's general path then takes from the same place.
#pragma once

#include <cstdint>

namespace tcr {

// Calls add(time, status, data1, data2) for each message. Pos, Running and
// Time carry on from where they were. True when the run went past TrackEnd
// (the track ran past its declared length), which ends the reading.
template <class Add>
bool ReadChannelRun(const std::uint8_t* mem, std::uint64_t size, std::uint64_t trackEnd, std::uint64_t& pos,
                    std::uint8_t& running, std::uint32_t& time, Add&& add)
{
    while (pos + 8 <= size) {
        const std::uint8_t* p = mem + std::size_t(pos);
        std::uint32_t delta = p[0] & 0x7F;
        int n = 1;
        std::uint8_t b = p[0];
        while ((b & 0x80) && n < 4) {
            b = p[n++];
            delta = (delta << 7) | (b & 0x7F);
        }
        std::uint8_t status = p[n];
        if ((b & 0x80) || status >= 0xF0 || (status < 0x80 && running == 0))
            return false;
        int k = n + 1;
        if (status < 0x80) {
            status = running; // the byte is the first data byte
            k = n;
        } else {
            running = status;
        }
        const std::uint8_t data1 = p[k++];
        std::uint8_t data2 = 0;
        if ((status & 0xE0) != 0xC0) // not $Cn or $Dn
            data2 = p[k++];
        time += delta;
        add(time, status, data1, data2);
        pos += std::uint64_t(k);
        if (pos > trackEnd)
            return true;
    }
    return false;
}

} // namespace tcr
