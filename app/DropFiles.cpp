// Dropped files into records (see DropFiles.h).
#include "app/DropFiles.h"

#include "app/FileTransfer.h"
#include "platform/core/DateTime.h"
#include "platform/core/Paths.h"
#include "platform/core/Text.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace tcr {

namespace {

// Given a null buffer, realpath allocates the result, which has to be freed here. A path that
// cannot be resolved gives an empty string.
std::string RealPath(const std::string& fileName)
{
    char* real = ::realpath(fileName.c_str(), nullptr);
    if (!real)
        return {};
    std::string r(real);
    std::free(real);
    return r;
}

} // namespace

// The index keeps borrowed pointers, so the catalogue's records must outlive the drop run.
TDropRun::TDropRun(const RecordList& catalogue, TDropHost& host) : host_(host)
{
    byName_.reserve(catalogue.size());
    for (const auto& rec : catalogue)
        byName_.emplace(rec->Name, rec.get());
}

// Looks up the bare file name first, so paths are resolved and files compared only for records
// that share it. The plain string compares come before SameFile.
bool TDropRun::Catalogued(const std::string& fileName) const
{
    const std::string name = ExtractFileName(fileName);
    const auto [first, last] = byName_.equal_range(name);
    if (first == last)
        return false;
    const std::string real = RealPath(fileName);
    for (auto it = first; it != last; ++it) {
        const std::string file = RecordFile(*it->second);
        if (file == fileName || file == real || SameFile(file, fileName))
            return true;
    }
    return false;
}

void TDropRun::Refuse(const std::string& name)
{
    host_.ReportInvalid(name);
}

std::unique_ptr<TMidiFile> TDropRun::Add(const std::string& fileName)
{
    try {
        const std::string ext = ExtractFileExt(fileName);
        if (!SameText(ext, ".mid") && !SameText(ext, ".kar")) {
            host_.ReportInvalid(fileName);
            return nullptr;
        }
        if (Catalogued(fileName)) {
            // The question is asked at the first duplicate only; the answer stays in dup_ and
            // later duplicates return null without a box. A dsStop is not checked here: the caller
            // learns of it through Stopped().
            if (dup_ == dsNone) {
                const bool goOn = host_.AskGoOnAfterDuplicate(
                    "The file \"" + fileName + "\" already exists in the database.\r\r"
                    "Do you want to continue processing other files that you may have dropped ?");
                dup_ = goOn ? dsSkip : dsStop;
            }
            return nullptr;
        }
        auto rec = std::make_unique<TMidiFile>();
        rec->Init();
        rec->Name = ExtractFileName(fileName);
        rec->Path = ExcludeTrailingPathDelimiter(ExtractFilePath(fileName));
        // The file must open for reading: a folder, a pipe or a file that
        // cannot be read is no song to add.
        const int fd = OpenRegularFile(fileName);
        struct stat st;
        // Size and date are taken from the open descriptor, so they belong to the very file that
        // was opened.
        const bool readable = fd >= 0 && ::fstat(fd, &st) == 0;
        if (fd >= 0)
            ::close(fd);
        if (!readable) {
            host_.ReportInvalid(fileName);
            return nullptr;
        }
        // Size is held to 32 bits: a file of 3000000000 bytes is recorded as 2147483647.
        rec->Size = st.st_size > INT32_MAX ? INT32_MAX : std::int32_t(st.st_size);
        rec->Date = UnixToFileDate(st.st_mtime); // 0 before 1980
        rec->Added = DateTimeToFileDate(Date()); // the day of the drop, at midnight
        if (!host_.LoadSong(fileName))
            return nullptr; // a damaged song: skipped without a word
        // Takes its data from the song LoadSong has just read, so the two calls must stay in this
        // order.
        host_.TakeSongInfo(*rec);
        // Indexed at once, so the same file dropped twice in one drop is found as a duplicate. The
        // caller has to keep the returned record alive while the run goes on, as the index still
        // points at it.
        byName_.emplace(rec->Name, rec.get());
        return rec;
    } catch (const std::exception&) {
        // A failure raised by LoadSong also ends here; the unfinished record is freed with its
        // unique_ptr.
        host_.ReportInvalid(fileName);
        return nullptr;
    }
}

} // namespace tcr
