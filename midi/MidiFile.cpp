// The Standard MIDI File reader: the file image and its reads, the error
// names, and TMidiPlayer::LoadFile with its private steps.
#include "midi/MidiFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tcr {

// The order must follow the values of TMidiFileError, which index this table.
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
    // Any value outside the table falls back to the first name, so the index is always in range.
    int i = int(error);
    return (i >= 0 && i < MidiErrorCount) ? MidiErrorNames[i] : MidiErrorNames[0];
}

// ---- TMyStream ----

bool TMyStream::LoadFromFile(const std::string& fileName)
{
    Clear();
    int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    // Folders, pipes and devices are refused here; only a regular file is read.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        // Read to the real end, even if the size changed since fstat.
        data_.resize(std::size_t(st.st_size) + 1);
        // The spare byte lets the end be seen without growing the buffer: a 100-byte file gets 101
        // bytes, the first full read takes 100, and the next asks for 1 and gets 0.
        std::size_t got = 0;
        for (;;) {
            // The buffer must grow before the read: asking for 0 bytes would return 0 and look
            // like the end of the file.
            if (got == data_.size())
                data_.resize(data_.size() * 2);
            ssize_t n = ::read(fd, data_.data() + got, data_.size() - got);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                ok = false;
                break;
            }
            if (n == 0)
                break;
            got += std::size_t(n);
        }
        // Cuts off the unused tail, or drops a partly read image after an error.
        data_.resize(ok ? got : 0);
    }
    ::close(fd);
    pos_ = 0;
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
    // clear() keeps the capacity for the next file; swapping with an empty vector releases it once
    // it exceeds 1 MiB.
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
    // The position moves by count, not n: with 3 bytes left and 5 asked for, 3 are copied, 2 are
    // zeroed, and it ends up 2 past the end.
    pos_ += count;
    return n;
}

std::uint32_t TMyStream::ReadBigEndian(int bytes)
{
    std::uint32_t v = 0;
    // The first byte ends up highest: 00 00 01 E0 gives 480.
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
        // The count is tested before the read, so the 17th following byte raises. For 81 48 the
        // loop runs once and gives 1 * 128 + 72 = 200. At the end of the image ReadByte gives 0,
        // which ends the loop.
        if (++more > 16)
            throw EVarLen();
        last = ReadByte();
        v = (v << 7) | (last & 0x7F);
    }
    return std::int32_t(v);
}

} // namespace tcr
