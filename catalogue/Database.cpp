// Reading and writing the database file.
#include "catalogue/Database.h"

#include "catalogue/FieldReader.h"
#include "platform/core/Cursor.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "platform/core/Progress.h"
#include "platform/core/Text.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tcr {

namespace {

constexpr const char* Columns[20] = {
    "NR",      "PATH",     "NAME",      "MAKER", "ARTIST", "TITLE",     "SIZE",
    "DATE",    "ADDED",    "PLAYED",    "LENGTH", "COMMENT", "CHANNELS", "TRANSPOSE",
    "TEMPO",   "VOLUME",   "FLAGS",     "RESERVED1", "RESERVED2", "RESERVED3",
};

// Reads the fields of one record line (which ends with the appended TAB).
class LineParser {
public:
    LineParser(std::string_view line, char quote) : line_(line), quote_(quote) {}

    std::string_view Text()
    {
        std::string_view f;
        if (!ReadField(line_, pos_, '\t', quote_, f))
            throw EAbort();
        return f;
    }
    void Skip() { Text(); }
    std::int32_t Number()
    {
        std::int32_t v;
        if (!TryStrToInt(Text(), v))
            throw EAbort();
        return v;
    }

private:
    std::string_view line_;
    std::size_t pos_ = 0;
    char quote_;
};

std::int32_t Minus24(std::int32_t v)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) - 24u);
}

// NR (ignored), PATH, NAME, MAKER: the same in both layouts.
void ReadHead(LineParser& p, TMidiFile& r)
{
    p.Skip();
    r.Path.assign(p.Text());
    r.Name.assign(p.Text());
    r.Maker = p.Text();
}

// PLAYED through FLAGS: the same in both layouts.
void ReadTail(LineParser& p, TMidiFile& r)
{
    r.Played = p.Number();
    r.Length = p.Number();
    r.Comment = p.Text();
    r.Channels = static_cast<std::uint16_t>(p.Number());
    r.Transpose = Minus24(p.Number());
    r.Tempo = p.Number();
    r.Volume = p.Number();
    r.Flags = static_cast<std::uint8_t>(p.Number());
}

void ReadCurrentLine(std::string_view line, TMidiFile& r)
{
    LineParser p(line, '"');
    ReadHead(p, r);
    r.Artist = p.Text();
    r.Title = p.Text();
    r.Size = p.Number();
    r.Date = p.Number();
    r.Added = p.Number();
    ReadTail(p, r);
}

struct OlderColumns {
    bool timing = false, copy = false, time = false, format = false;
};

void ReadOlderLine(std::string_view line, const OlderColumns& c, TMidiFile& r)
{
    LineParser p(line, '\0');
    ReadHead(p, r);
    if (c.timing)
        p.Skip();
    if (c.copy)
        p.Skip();
    r.Artist = p.Text();
    r.Title = p.Text();
    r.Size = p.Number();
    if (c.time)
        p.Skip();
    r.Added = p.Number();
    if (c.format)
        p.Skip();
    ReadTail(p, r);
}

bool HasColumn(std::string_view header, std::string_view name)
{
    std::string pattern = "\t";
    pattern += name;
    pattern += '\t';
    return header.find(pattern) != std::string_view::npos;
}

} // namespace

bool LoadDatabase(void* ownerWnd, const std::string& fileName, TMidiFileList& list, int capacity,
                  TProgressBar* progress)
{
    list.clear();
    struct stat st;
    if (progress && ::stat(fileName.c_str(), &st) == 0) {
        const long long max = static_cast<long long>(st.st_size) / 100;
        progress->SetMax(max > INT_MAX ? INT_MAX : static_cast<int>(max));
    }
    bool result = true;
    std::string data;
    try {
        if (ReadWholeFile(fileName, data)) {
            if (capacity > 0)
                list.reserve(std::size_t(capacity));
            // Every line gets a closing TAB in place of its line end.
            if (data.empty() || data.back() != '\n')
                data.push_back('\n');
            std::size_t at = 0;
            auto nextLine = [&](std::string_view& line) {
                if (at >= data.size())
                    return false;
                const char* nl = static_cast<const char*>(std::memchr(data.data() + at, '\n', data.size() - at));
                std::size_t e = std::size_t(nl - data.data());
                const std::size_t next = e + 1;
                if (e > at && data[e - 1] == '\r')
                    --e;
                data[e] = '\t';
                line = std::string_view(data.data() + at, e - at + 1); // with its TAB
                at = next;
                return true;
            };

            std::string_view header;
            nextLine(header);
            const bool current = header.size() > 1 && header[0] == '"';
            OlderColumns older;
            if (!current) {
                const std::string_view h = header.substr(0, header.size() - 1); // as read
                if (h.substr(0, 3) != "NR\t")
                    throw EInComp("Incompatible database");
                older.timing = HasColumn(h, "TIMING");
                older.copy = HasColumn(h, "COPY");
                older.time = HasColumn(h, "TIME");
                older.format = HasColumn(h, "FORMAT");
            }

            long long total = 0;
            int counter = 0;
            std::string_view line;
            while (nextLine(line)) {
                total += static_cast<long long>(line.size() - 1);
                if (++counter >= 12 && (counter - 12) % 11 == 0 && progress) {
                    const long long pos = total / 100;
                    progress->SetPosition(pos > INT_MAX ? INT_MAX : static_cast<int>(pos));
                }
                if (line.size() == 1)
                    continue; // an empty line
                auto r = std::make_unique<TMidiFile>();
                r->Init();
                if (current)
                    ReadCurrentLine(line, *r);
                else
                    ReadOlderLine(line, older, *r);
                list.push_back(std::move(r));
            }
        }
    } catch (const std::exception&) {
        MessageBox(ownerWnd, "Unable to load (part of) the database, aborting startup...", "Tunecrate Error...",
                   MB_OK | MB_ICONSTOP);
        result = false;
    }
    if (progress)
        progress->SetPosition(progress->Max());
    return result;
}

namespace {

// The temporary file and its buffered writes.
class TempWriter {
public:
    explicit TempWriter(int fd, std::string name) : fd_(fd), name_(std::move(name)) { buf_.reserve(Chunk + 4096); }
    ~TempWriter()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    std::string& Buffer() { return buf_; }
    void MaybeFlush()
    {
        if (buf_.size() >= Chunk)
            Flush();
    }
    void Flush()
    {
        std::size_t done = 0;
        while (done < buf_.size()) {
            const ssize_t n = ::write(fd_, buf_.data() + done, buf_.size() - done);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                Fail();
            }
            done += std::size_t(n);
        }
        buf_.clear();
    }
    void Finish()
    {
        Flush();
        if (::fsync(fd_) != 0)
            Fail();
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0)
            Fail();
    }

private:
    static constexpr std::size_t Chunk = 1 << 20;
    [[noreturn]] void Fail()
    {
        const int err = errno;
        throw EInOutError("Error writing " + name_ + ": " + std::strerror(err));
    }
    int fd_;
    std::string name_;
    std::string buf_;
};

void AppendNumber(std::string& out, long long v)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, std::size_t(r.ptr - buf));
}

// A text as it can stand in a line: a line break would end the line, and
// a quote followed by the delimiter (or, with no quote, the delimiter
// itself) would end the field, so those characters are written as blanks.
void AppendText(std::string& out, std::string_view s, char quote, char delim)
{
    const std::size_t start = out.size();
    out.append(s);
    for (std::size_t i = start; i < out.size(); ++i) {
        char& c = out[i];
        if (c == '\r' || c == '\n')
            c = ' ';
        else if (c == delim && (quote == '\0' || (i > start && out[i - 1] == quote)))
            c = ' ';
    }
}

} // namespace

bool SaveDatabase(const std::string& fileName, const TMidiFileList& list, char quote, char delim)
{
    std::string sep;
    if (quote)
        sep += quote;
    sep += delim;
    if (quote)
        sep += quote;

    const std::string temp = fileName + "$";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        MessageBox(nullptr, "Unable to open " + fileName + "$ for output.\rMake sure it is not write protected.",
                   "File Error...", MB_OK | MB_ICONSTOP);
        return false;
    }
    // The new database keeps the old one's permissions.
    struct stat old;
    if (::stat(fileName.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(fd, old.st_mode & 07777);

    {
        THourglass hourglass;
        TempWriter w(fd, temp);
        std::string& out = w.Buffer();
        if (quote)
            out += quote;
        for (int i = 0; i < 20; ++i) {
            if (i)
                out += sep;
            out += Columns[i];
        }
        if (quote)
            out += quote;
        out += "\r\n";

        long long nr = 0;
        for (const auto& rec : list) {
            const TMidiFile& r = *rec;
            if (quote)
                out += quote;
            AppendNumber(out, nr++);
            auto text = [&](std::string_view s) {
                out += sep;
                AppendText(out, s, quote, delim);
            };
            auto number = [&](long long v) {
                out += sep;
                AppendNumber(out, v);
            };
            text(r.Path);
            text(r.Name);
            text(r.Maker);
            text(r.Artist);
            text(r.Title);
            number(r.Size);
            number(r.Date);
            number(r.Added);
            number(r.Played);
            number(r.Length);
            text(r.Comment);
            number(r.Channels);
            number(static_cast<std::int32_t>(static_cast<std::uint32_t>(r.Transpose) + 24u));
            number(r.Tempo);
            number(r.Volume);
            number(r.Flags);
            for (int k = 0; k < 3; ++k) {
                out += sep;
                out += "***";
            }
            if (quote)
                out += quote;
            out += "\r\n";
            w.MaybeFlush();
        }
        w.Finish();
    }

    if (::rename(temp.c_str(), fileName.c_str()) != 0) {
        MessageBox(nullptr, "A problem occured while saving. The data is written to " + fileName + "$ instead.",
                   "File Error...", MB_OK | MB_ICONSTOP);
        return true;
    }
    // Make the rename itself durable.
    std::string folder = fileName.substr(0, fileName.rfind('/') == std::string::npos ? 0 : fileName.rfind('/') + 1);
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace tcr
