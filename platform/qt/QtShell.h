// What the program hands to the desktop, as one service like the message
// boxes: a folder opened in the desktop's file manager (xdg-open through
// QDesktopServices), a program started on its own with an argument list (no
// shell, so names with quotes, "$" or blanks arrive whole), and a file moved
// to the freedesktop trash (the home trash, or the volume's ".Trash-$uid").
// Tests install handlers that record the requests; an empty handler does
// the real thing.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace tcr {

struct TShellHandlers {
    std::function<bool(const QString& folder)> OpenFolder;
    std::function<bool(const QString& program, const QStringList& args)> StartProgram;
    std::function<bool(const QString& fileName)> MoveToTrash;
};

// Installs the handlers and returns the previous ones.
TShellHandlers SetShellHandlers(TShellHandlers handlers);

// Each True when the desktop took the request.
bool OpenFolderInShell(const QString& folder);
bool StartProgramDetached(const QString& program, const QStringList& args);
bool MoveFileToTrash(const QString& fileName);

} // namespace tcr
