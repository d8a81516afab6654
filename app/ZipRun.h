// Adding catalogued files to a zip archive together with the archive's log
// "midilog.txt", free of widgets. The old log is read from the archive into
// memory, the lines of the files added again are dropped, fresh lines for
// them follow, and the merged log is stored with the files in one write of
// the archive: a failure anywhere leaves the archive as it was.
#pragma once

#include "app/Catalogue.h"
#include "catalogue/Export.h"
#include "platform/zip/ZipArchive.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tcr {

// The largest old log that is read back from an archive.
inline constexpr std::size_t MaxZipLogSize = 32u << 20;

// The archive's new log. From the old log (when there is one) every line is
// kept, with a CR LF end, except those whose text from the second character
// on begins with the file name of one of Records (their files are added
// again); without an old log, or with an empty one, the log's header (with
// Today, a short date) comes first. Then one line per record, in order.
std::string MergeZipLog(const std::optional<std::string>& oldLog, std::span<TMidiFile* const> records,
                        const TExportOptions& opt, std::string_view today);

class TZipHost : public TZipProgress {
public:
    // Several selected files share a name (Names, one each): True to add
    // the rest, each name from its first file only.
    virtual bool AskSkipDuplicates(const std::vector<std::string>& names) = 0;
    // A selected file that cannot be added; the run goes on without it.
    virtual void ReportFile(const std::string& text) = 0;
    // Why the run stopped with the archive unchanged.
    virtual void ReportFailure(const std::string& text) = 0;
};

enum class TZipOutcome { Done, Stopped, Failed, Cancelled };

// Adds the records' files (in this order) and the merged log, in the
// format of Opt, to ZipName.
TZipOutcome ZipRecords(const std::string& zipName, const std::vector<TMidiFile*>& records,
                       const TExportOptions& opt, TZipHost& host);

} // namespace tcr
