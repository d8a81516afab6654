// Adding catalogued files to a zip archive together with the archive's log
// "midilog.txt", free of widgets. The old log is read from the archive into
// memory, the lines of the files added again are dropped, fresh lines for
// them follow, and the merged log is stored with the files in one write of
// the archive: a failure anywhere leaves the archive as it was.
#pragma once

#include "app/Catalogue.h"
#include "platform/zip/ZipArchive.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tcr {

// The log's name inside every archive.
inline constexpr const char* ZipLogName = "midilog.txt";
// The largest old log that is read back from an archive.
inline constexpr std::size_t MaxZipLogSize = 32u << 20;

// The new log: the old one's lines (each given a CR LF end) without those
// whose text from the second character on begins with one of Names, or
// Header (whole lines with their ends) when there is no old log or an empty
// one; then the new Lines, each ended by CR LF.
std::string MergeZipLog(const std::optional<std::string>& oldLog, const std::vector<std::string>& names,
                        const std::string& header, const std::vector<std::string>& lines);

class TZipHost : public TZipProgress {
public:
    // The log's header (whole lines with their CR LF ends) and one
    // record's line (without its end), in the log's format.
    virtual std::string LogHeader() = 0;
    virtual std::string LogLine(const TMidiFile& rec) = 0;
    // Several selected files share a name (Names, one each): True to add
    // the rest, each name from its first file only.
    virtual bool AskSkipDuplicates(const std::vector<std::string>& names) = 0;
    // A selected file that cannot be added; the run goes on without it.
    virtual void ReportFile(const std::string& text) = 0;
    // Why the run stopped with the archive unchanged.
    virtual void ReportFailure(const std::string& text) = 0;
};

enum class TZipOutcome { Done, Stopped, Failed, Cancelled };

// Adds the records' files (in this order) and the merged log to ZipName.
TZipOutcome ZipRecords(const std::string& zipName, const std::vector<TMidiFile*>& records, TZipHost& host);

} // namespace tcr
