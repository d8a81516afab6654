// Reading and writing the database file.
#include "catalogue/Database.h"

#include "catalogue/FieldReader.h"
#include "platform/core/Cursor.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"
#include "platform/core/Progress.h"
#include "platform/core/ReplaceFile.h"
#include "platform/core/Text.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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
        int openError = 0;
        if (!ReadWholeFile(fileName, data, &openError)) {
            // Only a file that is not there is an empty catalogue; one that
            // is there but cannot be read must not be saved over as empty.
            if (openError != ENOENT)
                throw EInOutError("Cannot open file " + fileName + ": " + std::strerror(openError));
        } else {
            // At least the capacity asked for; room for the records a file of
            // this size holds saves growing the list while it fills.
            list.reserve(std::max(std::size_t(capacity > 0 ? capacity : 0), data.size() / 160));
            // Every line gets a closing TAB in place of its line end.
            if (data.empty() || data.back() != '\n')
                data.push_back('\n');
            // Lines end in CR LF, LF or CR alone. lf is the next LF at or
            // after at, found once for all the lines before it.
            auto findLf = [&](std::size_t from) {
                return std::size_t(static_cast<const char*>(std::memchr(data.data() + from, '\n', data.size() - from)) -
                                   data.data());
            };
            std::size_t at = 0;
            std::size_t lf = findLf(0);
            auto nextLine = [&](std::string_view& line) {
                if (at >= data.size())
                    return false;
                if (lf < at)
                    lf = findLf(at);
                std::size_t e = lf;
                std::size_t next = lf + 1;
                if (const void* cr = std::memchr(data.data() + at, '\r', lf - at)) {
                    e = std::size_t(static_cast<const char*>(cr) - data.data());
                    next = e + 1 == lf ? lf + 1 : e + 1;
                }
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

// The temporary file and its buffered writes: lines are formatted straight
// into the buffer, which goes to the file a megabyte at a time.
class TempWriter {
public:
    explicit TempWriter(TReplaceFile& file) : file_(file), buf_(1 << 14) {}
    // A pointer with room for N more bytes; Commit the end of what was put there.
    char* Reserve(std::size_t n)
    {
        if (used_ + n > buf_.size()) {
            if (buf_.size() < Chunk) {
                // Small databases need no big buffer: grow up to a chunk.
                buf_.resize(std::max(buf_.size() * 2, used_ + n));
            } else {
                Flush();
                if (n > buf_.size())
                    buf_.resize(n);
            }
        }
        return buf_.data() + used_;
    }
    void Commit(const char* end) { used_ = std::size_t(end - buf_.data()); }
    void Flush()
    {
        file_.Write(std::string_view(buf_.data(), used_));
        // Start writing this part to disk now, so the flush at the end has
        // little left to wait for.
        ::sync_file_range(file_.Fd(), off_t(written_), off_t(used_), SYNC_FILE_RANGE_WRITE);
        written_ += used_;
        used_ = 0;
    }
    void Finish()
    {
        Flush();
        file_.Finish();
    }

private:
    static constexpr std::size_t Chunk = 1 << 20;
    TReplaceFile& file_;
    std::vector<char> buf_;
    std::size_t used_ = 0;
    std::size_t written_ = 0;
};

char* PutNumber(char* p, long long v)
{
    return std::to_chars(p, p + 24, v).ptr;
}

// A text as it can stand in a line: a line break would end the line, and
// a quote followed by the delimiter (or, with no quote, the delimiter
// itself) would end the field, so those characters are written as blanks.
char* PutText(char* p, std::string_view s, char quote, char delim)
{
    if (!s.empty())
        std::memcpy(p, s.data(), s.size());
    char* const e = p + s.size();
    bool suspect = false;
    for (char* q = p; q < e; ++q)
        suspect |= (static_cast<unsigned char>(*q) <= 13) | (*q == delim);
    if (!suspect)
        return e;
    for (char* q = p; q < e; ++q) {
        const char c = *q;
        if (static_cast<unsigned char>(c) > 13 && c != delim)
            continue;
        if (c == '\r' || c == '\n' || (c == delim && (quote == '\0' || (q > p && q[-1] == quote))))
            *q = ' ';
    }
    return e;
}

char* PutSep(char* p, std::string_view sep)
{
    std::memcpy(p, sep.data(), sep.size());
    return p + sep.size();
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

    // A temporary file of a name nobody can foresee, beside the file the
    // save replaces (the target of the user's own link).
    TReplaceFile file(fileName, "$");
    if (!file.Ok()) {
        MessageBox(nullptr, "Unable to open " + fileName + "$ for output.\rMake sure it is not write protected.",
                   "File Error...", MB_OK | MB_ICONSTOP);
        return false;
    }

    {
        THourglass hourglass;
        TempWriter w(file);
        const std::string_view sepv(sep);
        std::string header;
        if (quote)
            header += quote;
        for (int i = 0; i < 20; ++i) {
            if (i)
                header += sep;
            header += Columns[i];
        }
        if (quote)
            header += quote;
        header += "\r\n";
        w.Commit(PutSep(w.Reserve(header.size()), header));

        long long nr = 0;
        for (const auto& rec : list) {
            const TMidiFile& r = *rec;
            // Texts, 20 separators, 12 numbers of at most 20 digits, "***" three times.
            char* p = w.Reserve(r.Path.size() + r.Name.size() + r.Maker.size() + r.Artist.size() + r.Title.size() +
                                r.Comment.size() + 20 * sepv.size() + 12 * 21 + 9 + 4);
            if (quote)
                *p++ = quote;
            p = PutNumber(p, nr++);
            auto text = [&](std::string_view s) { p = PutText(PutSep(p, sepv), s, quote, delim); };
            auto number = [&](long long v) { p = PutNumber(PutSep(p, sepv), v); };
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
                p = PutSep(p, sepv);
                *p++ = '*';
                *p++ = '*';
                *p++ = '*';
            }
            if (quote)
                *p++ = quote;
            *p++ = '\r';
            *p++ = '\n';
            w.Commit(p);
        }
        w.Finish();
    }

    // One atomic step from the old database to the new one.
    if (!file.Commit())
        MessageBox(nullptr, "A problem occured while saving. The data is written to " + file.TempName() + " instead.",
                   "File Error...", MB_OK | MB_ICONSTOP);
    return true;
}

} // namespace tcr
