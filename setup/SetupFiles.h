// The installer's work on files and names, free of Qt: which names it
// accepts, where the menu lives, how a shipped file is put in place, and the
// menu entry (a freedesktop ".desktop" file) that starts the program.
#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tcr::setup {

// False when the text holds any of \ / : * ? " < > |.
bool IsValidGroupName(const std::string& name);
// A name of one file or folder inside a chosen folder: not empty, not "."
// or "..", no "/" or "\", no blank at either end.
bool IsPlainName(const std::string& name);
// True for a folder, or for a file that is not hidden (its name does not
// begin with ".").
bool PathExists(const std::string& path);
// The text with the path separator ("/" here) appended unless it ends with one.
std::string AddBackslash(std::string text);
// "~" or a leading "~/" stands for the user's home folder.
std::string ExpandHome(const std::string& path);
// The folder of the desktop menu's entries: $XDG_DATA_HOME/applications,
// or ~/.local/share/applications; empty when neither can be found.
std::string ApplicationsFolder();
// The names in the menu's folder that do not begin with ".".
std::vector<std::string> MenuFolderEntries(const std::string& folder);
// Makes the folder and any missing folders above it, each new one with the
// mode; true when the folder exists afterwards.
bool MakeFolders(const std::string& folder, mode_t mode);

// Programs and libraries (ELF files and scripts) are executable.
mode_t ModeForContents(const unsigned char* data, std::size_t size);

enum class WriteResult { Ok, OpenFailed, WriteFailed };
// Writes the bytes to a temporary name in the path's folder and renames it
// over the path, so a program running from the old file keeps its own copy
// and a failure never leaves a half-written file under the path. OpenFailed:
// the temporary file could not be made, or not renamed over the path;
// WriteFailed: writing, flushing or closing it failed.
WriteResult WriteFileReplacing(const std::string& path, const unsigned char* data, std::size_t size, mode_t mode);

// One argument of a ".desktop" Exec line, quoted as the Desktop Entry rules
// say (before the escaping that every string value gets).
std::string QuoteExecArgument(const std::string& argument);
// A string value of a ".desktop" file, escaped; false when the text is not
// UTF-8 or holds a control character that cannot be written.
bool EscapeDesktopValue(const std::string& value, std::string& out);
// The menu entry that starts target in its own folder under the name, with
// the icon file; false when one of the texts cannot be written there.
bool DesktopEntryText(const std::string& name, const std::string& target, const std::string& iconFile,
                      std::string& out);

// Makes the menu entry at linkPath that starts target, named name, with the
// icon file (the icon index has no meaning for these entries). False when
// the entry cannot be written.
bool CreateShortcut(const std::string& linkPath, const std::string& name, const std::string& target,
                    const std::string& iconFile, int iconIndex);

} // namespace tcr::setup
