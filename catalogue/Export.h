// The text in which song records leave the catalogue: the export list and
// the copy log "midilog.txt". Two formats share one set of columns: a
// readable fixed-width table (fields padded or cut, "|" between them,
// separator lines of "+" and "-") and a delimited list (qualifier around
// every field, one delimiter character between them). Lines end with CR LF.
//
// The writers put their text into a TTextSink; the caller opens and closes
// the file, except AppendToMidiLog, which opens "midilog.txt" for each line.
#pragma once

#include "Version.h"
#include "catalogue/MidiFile.h"
#include "platform/core/StringList.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace tcr {

// Which records and columns an export or a log line carries, and how.
// Copies share one note list, so a dialog working on a copy edits the
// caller's notes in place.
struct TExportOptions {
    bool IncAll = false;   // every record of the database, else the rows of the file list
    bool Comments = true;  // "Comment" column
    bool Lengths = true;   // "Time" column
    bool Type = false;     // "Type" column; never stored, off at every start
    bool Filesize = false; // "Size" column; never stored, off at every start
    bool Filedate = true;  // "Filedate" column (Date)
    bool Scandate = false; // "Scandate" column (Added)
    bool Readable = true;  // fixed-width table, else delimited text
    bool Headers = true;   // header row of the delimited format
    bool IncNote = false;  // note lines in the table's header
    std::string Qualifier = "\""; // empty (none) or one character
    std::string Delimiter = "\t"; // one character
    std::shared_ptr<TStringList> Note = std::make_shared<TStringList>();
};

// The program's name and version as the table's first line names them.
inline constexpr std::string_view ExportProgramName = "Tunecrate95 V" TCR95_VERSION;

// Where the writers put their text. Write returns False when the text was
// not taken whole.
class TTextSink {
public:
    virtual ~TTextSink() = default;
    virtual bool Write(std::string_view text) = 0;
};

// Collects the text in memory (the zip log, tests).
class TStringSink : public TTextSink {
public:
    bool Write(std::string_view text) override
    {
        Text.append(text);
        return true;
    }
    std::string Text;
};

// Collects the text in a buffer and hands it on in large pieces. Once a
// piece could not be written every later Write and Flush fail.
class TBufferedSink : public TTextSink {
public:
    bool Write(std::string_view text) override;
    // Hands on what is buffered; False when that (or an earlier piece) failed.
    bool Flush();
    bool Failed() const { return failed_; }

protected:
    ~TBufferedSink() override = default;
    virtual bool WriteOut(std::string_view piece) = 0;

private:
    std::string buffer_;
    bool failed_ = false;
};

// Writes to an open file descriptor (not owned). Short writes are
// continued, interrupted ones repeated.
class TFdSink final : public TBufferedSink {
public:
    explicit TFdSink(int fd) : fd_(fd) {}
    ~TFdSink() override = default;

protected:
    bool WriteOut(std::string_view piece) override;

private:
    int fd_;
};

// Writes the whole text to the descriptor; False on any failure.
bool WriteAll(int fd, std::string_view text);

// The type text of a record's flags: "S" (soft karaoke) or else "K"
// (karaoke), then "GM", "GS", "XG", run together ("KGMGS"); empty without
// any of these bits.
std::string ExportTypeText(std::uint8_t flags);

// The short date of a DOS date-time, or "???" when the value is 0 or less
// or is no valid DOS date.
std::string ExportDateText(std::int32_t dosDate);

// The header of the chosen format. Table: the program line with Today (a
// short date), the note lines when IncNote, an empty line, the title row
// and a separator line. Delimited: the title row when Headers, else
// nothing.
std::string ExportHeaderText(const TExportOptions& opt, std::string_view today);
// One record's line in the chosen format, with its CR LF.
std::string MidiFileLineText(const TMidiFile& rec, const TExportOptions& opt);
// One separator line of the table format, with its CR LF.
std::string SeparatorLineText(const TExportOptions& opt);

// Writes the header with today's date; a failure is ignored here (it shows
// up at the next line).
void WriteExportHeader(TTextSink& out, const TExportOptions& opt);
// False when the line could not be written.
bool WriteMidiFileLine(TTextSink& out, const TMidiFile& rec, const TExportOptions& opt);
// Raises EInOutError when the line could not be written.
void WriteSeparatorLine(TTextSink& out, const TExportOptions& opt);

// The export: the header (with Today, a short date), then every record's
// line, with a separator line after every tenth row of the table format.
// Stops at the first line that cannot be written and returns False; the
// caller reports it.
bool ExportRecords(TTextSink& out, std::span<const TMidiFile* const> records, const TExportOptions& opt,
                   std::string_view today);

// Adds Rec's line to Dir + "midilog.txt". The file is opened for appending
// and created only when it does not exist; the header (with Opt) is written
// only into a new or empty file, so an existing log is never replaced.
// Every write and the close are checked: on failure a stop box "The
// midilog.txt file couldn't be created or updated" ("Log Error...", no
// owner) and False. Dir may end with "/" or not.
bool AppendToMidiLog(const std::string& dir, const TMidiFile& rec, const TExportOptions& opt);

// The name of the log file in every folder and archive.
inline constexpr std::string_view MidiLogName = "midilog.txt";

} // namespace tcr
