// The zip run and its log merge (see ZipRun.h).
#include "app/ZipRun.h"

#include "app/FileTransfer.h"
#include "platform/core/DateTime.h"
#include "platform/core/Paths.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace tcr {

namespace {

// Why a file cannot be read, or empty when it can. Only a regular file can:
// a folder, a device or a pipe in a song's place is refused without being
// waited for.
std::string Unreadable(const std::string& path)
{
    const int fd = OpenRegularFile(path);
    if (fd < 0)
        return std::strerror(errno);
    ::close(fd);
    return {};
}

// The length test must come first and be strict: one character stands before the name, so "a.mid"
// (5) needs a line of at least 6. It also keeps an empty line away from compare(1, ...), which
// would throw.
bool StartsWithName(std::string_view line, std::span<TMidiFile* const> records)
{
    for (const TMidiFile* rec : records)
        if (line.size() > rec->Name.size() && line.compare(1, rec->Name.size(), rec->Name) == 0)
            return true;
    return false;
}

} // namespace

std::string MergeZipLog(const std::optional<std::string>& oldLog, std::span<TMidiFile* const> records,
                        const TExportOptions& opt, std::string_view today)
{
    std::string out;
    if (oldLog && !oldLog->empty()) {
        out.reserve(oldLog->size() + records.size() * 128);
        std::string_view rest(*oldLog);
        while (!rest.empty()) {
            const std::size_t end = rest.find('\n');
            std::string_view line = rest.substr(0, end);
            // Without the npos case, end + 1 would wrap to 0 and the last line, when it has no
            // line feed, would be read again forever.
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
            // The CR is taken off because CR LF is appended below; a line ending in LF alone comes
            // out with CR LF too.
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            if (StartsWithName(line, records))
                continue;
            out.append(line);
            out += "\r\n";
        }
    } else {
        out = ExportHeaderText(opt, today);
    }
    for (const TMidiFile* rec : records)
        out += MidiFileLineText(*rec, opt);
    return out;
}

TZipOutcome ZipRecords(const std::string& zipName, const std::vector<TMidiFile*>& records,
                       const TExportOptions& opt, TZipHost& host)
{
    // Each name once: a second file of the same name would replace the
    // first inside the archive.
    std::vector<TMidiFile*> run;
    std::vector<std::string> duplicates;
    {
        std::unordered_set<std::string> taken;
        for (TMidiFile* rec : records) {
            // insert() reports true just for the first file of a name. The comparison is exact, so
            // "A.mid" and "a.mid" both stay.
            if (taken.insert(rec->Name).second)
                run.push_back(rec);
            else
                duplicates.push_back(rec->Name);
        }
    }
    if (!duplicates.empty() && !host.AskSkipDuplicates(duplicates))
        return TZipOutcome::Stopped;

    // Files that cannot be read are reported and left out of the archive
    // and of its log.
    std::vector<TMidiFile*> files;
    for (TMidiFile* rec : run) {
        const std::string path = RecordFile(*rec);
        const std::string why = Unreadable(path);
        if (why.empty())
            files.push_back(rec);
        else
            host.ReportFile("The file " + path + " cannot be added: " + why + ".");
    }
    // An empty selection also ends here, before the archive is opened.
    if (files.empty())
        return TZipOutcome::Stopped;

    try {
        TZipArchive zip(zipName);
        const std::string logName(MidiLogName);
        std::optional<std::string> oldLog;
        if (std::string data; zip.ReadEntry(logName, data, MaxZipLogSize))
            oldLog = std::move(data);
        // The merge gets the files that passed the read test, not all the records: an unreadable
        // file's old log line is therefore kept.
        zip.AddData(logName, MergeZipLog(oldLog, files, opt, DateToStr(Date())));
        for (TMidiFile* rec : files)
            zip.AddFile(rec->Name, RecordFile(*rec));
        zip.Commit(&host);
    } catch (const EZipError& e) {
        // A cancelled run and a real failure arrive as the same exception; asking the host tells
        // them apart, and a cancel is not reported as a failure.
        if (host.Cancelled())
            return TZipOutcome::Cancelled;
        host.ReportFailure(e.Message());
        return TZipOutcome::Failed;
    }
    return TZipOutcome::Done;
}

} // namespace tcr
