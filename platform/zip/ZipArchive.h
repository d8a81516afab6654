// Zip archives through libzip: read one entry into memory, add files under
// their bare names at the highest deflate level, and write the archive all
// at once. Nothing is ever extracted to disk and no path is taken from an
// archive. The archive file changes only in Commit, which writes a
// temporary file beside it and renames it over the archive, so a failure
// or a cancel leaves the old archive (or no archive) exactly as it was.
#pragma once

#include "platform/core/Exceptions.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tcr {

// The archive cannot be read or written; the message says why.
TCR_DECLARE_EXCEPTION(EZipError, Exception)

// What a commit reports while it stores the added files, in the order they
// were added: a file starts, and every further 32 KB of it has been read.
// Cancelled is asked as the data is read; True ends the commit with the
// archive unchanged.
class TZipProgress {
public:
    virtual ~TZipProgress() = default;
    virtual void FileStarted(const std::string& name, std::int64_t size) = 0;
    virtual void FilePart() = 0;
    virtual bool Cancelled() = 0;
};

class TZipArchive {
public:
    static constexpr std::int64_t PartSize = 32768;

    // Opens the archive, or starts a new one when there is no such file.
    // Raises EZipError for a file that is not a readable zip archive.
    explicit TZipArchive(const std::string& fileName);
    ~TZipArchive();
    TZipArchive(const TZipArchive&) = delete;
    TZipArchive& operator=(const TZipArchive&) = delete;

    const std::string& FileName() const { return fileName_; }
    std::vector<std::string> EntryNames() const;

    // The data of the entry named exactly Name; False when there is none.
    // Raises EZipError when it cannot be read (a damaged entry) or holds
    // more than MaxSize bytes.
    bool ReadEntry(const std::string& name, std::string& data, std::size_t maxSize) const;

    // Stores the file Path (read only at Commit) under Name, replacing an
    // entry of that name; deflated at level 9.
    void AddFile(const std::string& name, const std::string& path);
    // Stores Data under Name, likewise.
    void AddData(const std::string& name, std::string data);

    // Writes the archive. Raises EZipError (the archive unchanged), also
    // when the progress cancels. The object is spent afterwards.
    void Commit(TZipProgress* progress = nullptr);

    struct Impl;

private:
    std::string fileName_;
    std::unique_ptr<Impl> impl_;
};

} // namespace tcr
