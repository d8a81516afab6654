// The export and log formats and their writers.
#include "catalogue/Export.h"

#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Paths.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tcr {

namespace {

// Renders catalogue records as a fixed-width table or as delimited lines, and sends them to a text
// sink or appends them to a log. The title, row and separator builders all walk the optional
// columns in enum order and ask Included about each, which keeps headers and rows aligned. Text is
// assembled in strings first and written afterwards. ExportRecords passes header, rows and
// separators through a TTextSink; a buffering sink may hold the tail until Flush. AppendToMidiLog
// uses the same builders but writes straight to a file descriptor.
constexpr std::size_t BufferedPiece = 64 * 1024;
constexpr std::string_view Dashes = "--------------------------------------------------------"; // 56
constexpr std::string_view Eol = "\r\n";

// Text left-justified in a field of Width characters, cut to Width.
void AddPadded(std::string& out, std::string_view text, std::size_t width)
{
    const std::size_t n = text.size() < width ? text.size() : width;
    out.append(text.data(), n);
    out.append(width - n, ' ');
}

// Text right-justified in a field of Width characters, cut to Width.
void AddRightPadded(std::string& out, std::string_view text, std::size_t width)
{
    const std::size_t n = text.size() < width ? text.size() : width;
    out.append(width - n, ' ');
    out.append(text.data(), n);
}

// A number right-justified in at least Width characters (never cut).
void AddNumber(std::string& out, long long value, std::size_t width)
{
    // The longest value, the lowest 64-bit number, takes 20 characters with its sign, so to_chars
    // cannot run out of room. It adds no terminator; the length comes from the returned pointer.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    // Widening the field to the digit count keeps AddRightPadded from cutting: 1234 in width 2
    // comes out as all four digits.
    AddRightPadded(out, std::string_view(buf, std::size_t(r.ptr - buf)),
                   std::max(width, std::size_t(r.ptr - buf)));
}

// "%2d:%.2d" of minutes and seconds, or "  :  " for an unmeasured song.
void AddLength(std::string& out, std::int32_t length)
{
    if (length <= -1) {
        out += "  :  ";
        return;
    }
    // 125 seconds give " 2:05", five characters like the blank form above; 6000 seconds give
    // "100:00", one more.
    AddNumber(out, length / 60, 2);
    out += ':';
    const int s = length % 60;
    out += char('0' + s / 10);
    out += char('0' + s % 10);
}

// The optional columns in their order.
enum Optional { colSize, colLength, colType, colComment, colFiledate, colScandate, colCount };

bool Included(const TExportOptions& opt, int col)
{
    switch (col) {
    case colSize: return opt.Filesize;
    case colLength: return opt.Lengths;
    case colType: return opt.Type;
    case colComment: return opt.Comments;
    case colFiledate: return opt.Filedate;
    case colScandate: return opt.Scandate;
    }
    return false;
}

// Both arrays are indexed by the Optional values, so a new column needs its entry at the same
// position in each, plus a case in Included and AddColumnText.
constexpr std::string_view Titles[colCount] = {"Size", "Time", "Type", "Comment", "Filedate", "Scandate"};
// Widths must stay within the length of Dashes, or the separator's piece would be shorter than its
// column.
constexpr std::size_t TableWidths[colCount] = {6, 5, 8, 19, 10, 10};

char DelimiterChar(const TExportOptions& opt)
{
    // Only the first character counts: "; " delimits with a semicolon alone. An empty text or a
    // leading zero character falls back to TAB.
    return opt.Delimiter.empty() || opt.Delimiter[0] == '\0' ? '\t' : opt.Delimiter[0];
}

// At most one character, and empty when there is no qualifier. The view points into opt.Qualifier,
// so it must not outlive opt.
std::string_view QualifierText(const TExportOptions& opt)
{
    return std::string_view(opt.Qualifier).substr(0, 1);
}

// The qualifier, the delimiter and the qualifier again.
std::string Joint(const TExportOptions& opt)
{
    // With a double quote and a comma this yields "," including both quotes: it closes one field
    // and opens the next. The row itself therefore adds only the first and the last qualifier.
    std::string s(QualifierText(opt));
    s += DelimiterChar(opt);
    s += QualifierText(opt);
    return s;
}

// An optional column's text for a record, as both formats write it.
void AddColumnText(std::string& out, const TMidiFile& r, int col)
{
    switch (col) {
    // Width 0 means no padding here: the delimited format takes the text bare, and the table pads
    // it afterwards.
    case colSize: AddNumber(out, r.Size, 0); break;
    case colLength: AddLength(out, r.Length); break;
    case colType: out += ExportTypeText(r.Flags); break;
    case colComment: out += r.Comment.view(); break;
    case colFiledate: out += ExportDateText(r.Date); break;
    case colScandate: out += ExportDateText(r.Added); break;
    }
}

// Adds no line end, as AddTableTitles and AddDelimitedRow do not either; their callers append it.
// AddSeparator ends its own line.
void AddTableRow(std::string& out, const TMidiFile& r, const TExportOptions& opt)
{
    out += '|';
    for (std::string_view f : {std::string_view(r.Name), r.Artist.view(), r.Title.view(), r.Maker.view()}) {
        AddPadded(out, f, 19);
        out += '|';
    }
    std::string text;
    for (int c = 0; c < colCount; ++c) {
        if (!Included(opt, c))
            continue;
        text.clear();
        AddColumnText(text, r, c);
        if (c == colSize)
            AddRightPadded(out, text, std::max(text.size(), TableWidths[c])); // never cut
        else if (c == colLength)
            out += text; // its own width, wider past 99 minutes
        else
            AddPadded(out, text, TableWidths[c]);
        out += '|';
    }
}

// The title row of the table: the size title right-justified, the others
// left-justified, each in its column's width.
void AddTableTitles(std::string& out, const TExportOptions& opt)
{
    out += '|';
    for (std::string_view t : {"Filename", "Artist", "Title", "Maker"}) {
        AddPadded(out, t, 19);
        out += '|';
    }
    for (int c = 0; c < colCount; ++c) {
        if (!Included(opt, c))
            continue;
        if (c == colSize)
            AddRightPadded(out, Titles[c], TableWidths[c]);
        else
            AddPadded(out, Titles[c], TableWidths[c]);
        out += '|';
    }
}

void AddDelimitedRow(std::string& out, const TMidiFile& r, const TExportOptions& opt)
{
    const std::string s = Joint(opt);
    out += QualifierText(opt);
    out += r.Name;
    for (std::string_view f : {r.Artist.view(), r.Title.view(), r.Maker.view()}) {
        out += s;
        out += f;
    }
    for (int c = 0; c < colCount; ++c)
        if (Included(opt, c)) {
            out += s;
            AddColumnText(out, r, c);
        }
    out += QualifierText(opt);
}

void AddSeparator(std::string& out, const TExportOptions& opt)
{
    // Each plus sign falls under a column bar because the dashes use the same widths as the rows:
    // 19 for the four fixed columns, then TableWidths.
    out += '+';
    for (int i = 0; i < 4; ++i) {
        out += Dashes.substr(0, 19);
        out += '+';
    }
    for (int c = 0; c < colCount; ++c)
        if (Included(opt, c)) {
            out += Dashes.substr(0, TableWidths[c]);
            out += '+';
        }
    out += Eol;
}

// The last date converted, so a run over many records of one day formats
// it once. UI thread only, as every caller of the writers.
struct DateCache {
    std::int32_t day = 0; // the date half of the DOS value; 0 = nothing cached
    std::string format;
    char separator = 0;
    std::string text;
};

} // namespace

// Failure is sticky: once a piece could not be written, every later Write and Flush returns False
// without trying again, so no text follows a gap.
bool TBufferedSink::Write(std::string_view text)
{
    if (failed_)
        return false;
    // Older text has to leave first to keep the order. With 60000 bytes held, 10000 more would
    // pass 65536, so the buffer is emptied before the new text is taken.
    if (buffer_.size() + text.size() > BufferedPiece && !Flush())
        return false;
    // The buffer is empty by now, since anything in it would have forced the flush above. A piece
    // this large goes out directly, without a copy.
    if (text.size() >= BufferedPiece) {
        if (!WriteOut(text))
            failed_ = true;
        return !failed_;
    }
    buffer_.append(text);
    return true;
}

bool TBufferedSink::Flush()
{
    if (failed_)
        return false;
    if (!buffer_.empty() && !WriteOut(buffer_))
        failed_ = true;
    // Cleared after a failure as well; the text is dropped, and failed_ keeps reporting the loss.
    buffer_.clear();
    return !failed_;
}

// True only when the whole text was taken. After False, a leading part may already be in the file.
bool WriteAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            // A signal interrupted the call before anything was written, so the same bytes are
            // tried again.
            if (errno == EINTR)
                continue;
            return false;
        }
        // Treated as failure, because a write that makes no progress would otherwise loop forever.
        if (n == 0)
            return false;
        // A write may take only part of the text; the loop goes on with the rest.
        text.remove_prefix(std::size_t(n));
    }
    return true;
}

bool TFdSink::WriteOut(std::string_view piece)
{
    return WriteAll(fd_, piece);
}

std::string ExportTypeText(std::uint8_t flags)
{
    // Soft karaoke wins when both karaoke bits are set, while the other marks add up: karaoke with
    // GM and GS gives "KGMGS". The longest result, "SGMGSXG", fits the table's eight characters.
    std::string t;
    if (flags & mfSoftKaraoke)
        t += 'S';
    else if (flags & mfKaraoke)
        t += 'K';
    if (flags & mfGM)
        t += "GM";
    if (flags & mfGS)
        t += "GS";
    if (flags & mfXG)
        t += "XG";
    return t;
}

std::string ExportDateText(std::int32_t dosDate)
{
    if (dosDate <= 0)
        return "???";
    // The time half must be valid too, though only the date is shown.
    const std::uint32_t time = std::uint32_t(dosDate) & 0xFFFF;
    // Hours lie in the top five bits, minutes in the next six, and seconds in the low five in
    // steps of two, so 29 means 58 seconds. This must precede the cache lookup, whose key holds
    // only the date half and would accept a bad time.
    if ((time >> 11) > 23 || (time >> 5 & 63) > 59 || (time & 31) > 29)
        return "???";
    static DateCache cache;
    const std::int32_t day = dosDate >> 16;
    const TFormatSettings& fs = FormatSettings();
    // The format settings belong to the key, so changing them makes the next call format the date
    // afresh.
    if (day == cache.day && fs.ShortDateFormat == cache.format && fs.DateSeparator == cache.separator)
        return cache.text;
    TDateTime dt;
    if (!TryFileDateToDateTime(dosDate, dt))
        return "???";
    // "ddddd" stands for the short date format. The cache changes only after a successful
    // conversion, so an invalid date leaves the previous entry usable.
    cache.text = FormatDateTime("ddddd", dt);
    cache.day = day;
    cache.format = fs.ShortDateFormat;
    cache.separator = fs.DateSeparator;
    return cache.text;
}

std::string ExportHeaderText(const TExportOptions& opt, std::string_view today)
{
    std::string out;
    // Headers matters only for the delimited format, where False gives an empty text. The readable
    // format always has its title block.
    if (!opt.Readable) {
        if (!opt.Headers)
            return out;
        const std::string s = Joint(opt);
        out += QualifierText(opt);
        out += "Filename";
        for (std::string_view t : {"Artist", "Title", "Maker"}) {
            out += s;
            out += t;
        }
        for (int c = 0; c < colCount; ++c)
            if (Included(opt, c)) {
                out += s;
                out += Titles[c];
            }
        out += QualifierText(opt);
        out += Eol;
        return out;
    }
    out += "Midifile File Log, created on ";
    out += today;
    out += " by ";
    out += ExportProgramName;
    out += Eol;
    if (opt.IncNote) {
        // The blank line depends on IncNote alone, so it appears even when Note is null or has no
        // lines.
        out += Eol;
        if (opt.Note)
            for (int i = 0; i < opt.Note->Count(); ++i) {
                out += (*opt.Note)[i];
                out += Eol;
            }
    }
    out += Eol;
    AddTableTitles(out, opt);
    out += Eol;
    AddSeparator(out, opt);
    return out;
}

std::string MidiFileLineText(const TMidiFile& rec, const TExportOptions& opt)
{
    std::string out;
    // Only a starting size to spare reallocations; longer lines still grow the string.
    out.reserve(160);
    if (opt.Readable)
        AddTableRow(out, rec, opt);
    else
        AddDelimitedRow(out, rec, opt);
    out += Eol;
    return out;
}

std::string SeparatorLineText(const TExportOptions& opt)
{
    std::string out;
    AddSeparator(out, opt);
    return out;
}

void WriteExportHeader(TTextSink& out, const TExportOptions& opt)
{
    out.Write(ExportHeaderText(opt, DateToStr(Date())));
}

bool WriteMidiFileLine(TTextSink& out, const TMidiFile& rec, const TExportOptions& opt)
{
    return out.Write(MidiFileLineText(rec, opt));
}

void WriteSeparatorLine(TTextSink& out, const TExportOptions& opt)
{
    if (!out.Write(SeparatorLineText(opt)))
        throw EInOutError("The separator line could not be written");
}

bool ExportRecords(TTextSink& out, std::span<const TMidiFile* const> records, const TExportOptions& opt,
                   std::string_view today)
{
    out.Write(ExportHeaderText(opt, today));
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!WriteMidiFileLine(out, *records[i], opt))
            return false;
        // A separator follows the 10th, 20th and each further tenth row: 25 records get two, and
        // 20 records end with one. Delimited output has none.
        if (opt.Readable && i % 10 == 9) {
            // WriteSeparatorLine reports failure by exception and the row writer by result;
            // catching it here gives the caller False for both.
            try {
                WriteSeparatorLine(out, opt);
            } catch (const EInOutError&) {
                return false;
            }
        }
    }
    return true;
}

bool AppendToMidiLog(const std::string& dir, const TMidiFile& rec, const TExportOptions& opt)
{
    const std::string file = IncludeTrailingPathDelimiter(dir) + std::string(MidiLogName);
    auto fail = [] {
        MessageBox(nullptr, "The midilog.txt file couldn't be created or updated", "Log Error...",
                   MB_OK | MB_ICONSTOP);
        return false;
    };
    // Appending to the file that is there; a new file only when there is
    // none (another writer may create it in between: then append to that).
    // Non-blocking, so that a pipe in the log's place is not waited on for
    // a reader; only a regular file is a log.
    int fd = -1;
    for (int attempt = 0; attempt < 2 && fd < 0; ++attempt) {
        fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0 && errno == ENOENT)
            fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return fail();
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail();
    }
    if (const int flags = ::fcntl(fd, F_GETFL); flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::string text;
    if (st.st_size == 0) {
        text = ExportHeaderText(opt, DateToStr(Date()));
    } else {
        // A last line without its end (the log was saved by an editor) gets
        // one, so the new line does not run on from it.
        char last = '\n';
        if (const int in = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); in >= 0) {
            struct stat same{};
            if (::fstat(in, &same) == 0 && same.st_dev == st.st_dev && same.st_ino == st.st_ino &&
                ::pread(in, &last, 1, st.st_size - 1) == 1 && last != '\n')
                text = "\r\n";
            ::close(in);
        }
    }
    text += MidiFileLineText(rec, opt);
    const bool written = WriteAll(fd, text);
    if (!written) {
        // A disk that filled up in the middle of the line: what got through
        // goes again, so that the next line does not follow a piece of this
        // one. Only when nobody else has added to the file meanwhile.
        struct stat now{};
        if (::fstat(fd, &now) == 0 && now.st_size > st.st_size &&
            now.st_size - st.st_size <= static_cast<off_t>(text.size()) && ::ftruncate(fd, st.st_size) != 0) {
            // The piece stays; the box below tells of the failure.
        }
    }
    const bool closed = ::close(fd) == 0;
    if (!written || !closed)
        return fail();
    return true;
}

} // namespace tcr
