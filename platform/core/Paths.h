// File-name and folder helpers with "/" as the separator. Names keep their
// case. A folder returned "with a trailing separator" ends in "/".
//   ConfigFolder   where the settings files live: $XDG_CONFIG_HOME, else ~/.config
//   ProgramFolder  the folder of the running program file
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct stat;

namespace tcr {

constexpr char PathDelim = '/';

// "a/b/c.mid" -> "a/b/"; "c.mid" -> "".
std::string ExtractFilePath(std::string_view fileName);
// "a/b/c.mid" -> "c.mid".
std::string ExtractFileName(std::string_view fileName);
// "a/b/c.mid" -> ".mid"; no dot in the name part -> "".
std::string ExtractFileExt(std::string_view fileName);
// Replaces (or adds) the extension; ext includes its dot.
std::string ChangeFileExt(std::string_view fileName, std::string_view ext);
std::string IncludeTrailingPathDelimiter(std::string_view path);
// Removes one trailing "/" but leaves the root "/" alone.
std::string ExcludeTrailingPathDelimiter(std::string_view path);

bool FileExists(const std::string& path);      // a file that is not a folder
bool DirectoryExists(const std::string& path);
// Makes the folder and its missing parents; True when it exists afterwards.
bool ForceDirectories(const std::string& path);
// Size in bytes, or -1 when there is no such file.
std::int64_t FileSizeOf(const std::string& path);

// Opens path for reading only when it is a regular file, and never blocks:
// a named pipe, a device or a socket is refused without being read (and a
// device without being opened). Returns a close-on-exec descriptor whose
// reads block as usual, or -1 with errno set: the open's own error (ENOENT
// when there is no such file), EISDIR for a folder, EINVAL for anything
// else that is not a regular file. Opened (when given) receives what the
// open file's fstat says.
int OpenRegularFile(const std::string& path, struct stat* opened = nullptr);

// Reads a whole regular file (as OpenRegularFile opens it). False when it
// cannot be opened; openError (when given) then receives the reason, ENOENT
// when there is no such file. A read error after opening raises EInOutError.
bool ReadWholeFile(const std::string& path, std::string& data, int* openError = nullptr);

// Renames From to To, never replacing a file that is at To already
// (renameat2 with RENAME_NOREPLACE; where the file system lacks it, a hard
// link and the removal of the old name). False with errno set when it
// cannot (EEXIST when To is taken).
bool RenameNoReplace(const std::string& from, const std::string& to);

// With a trailing separator.
std::string ConfigFolder();
std::string ProgramFolder();
// The running program file itself.
std::string ProgramFile();

} // namespace tcr
