// One file-dialog service for the whole program, like the message-box
// service: the GUI shows a real Qt dialog; tests install a handler that
// records the request and answers with a chosen path (or a cancel).
#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace tcr {

struct FileDialogRequest {
    enum Kind { Open, Save, Folder };
    Kind kind = Open;
    QWidget* owner = nullptr;
    QString title;
    QString directory;     // starting folder
    QString fileName;      // proposed file name (save)
    QString filter;        // "Description|*.ext|Other|*.a;*.b", as the forms write it
    QString defaultSuffix; // appended when the user types a name without extension
    bool overwritePrompt = true; // save: ask before replacing a file
};

// The answer: the chosen path, or nothing when the user cancelled.
using FileDialogHandler = std::function<std::optional<QString>(const FileDialogRequest&)>;

// Installs the handler and returns the previous one. An empty handler
// restores the real dialogs.
FileDialogHandler SetFileDialogHandler(FileDialogHandler handler);

std::optional<QString> RunFileDialog(const FileDialogRequest& request);

// "A|*.a|B|*.b;*.c" -> "A (*.a);;B (*.b *.c)", the form Qt's dialogs take.
QString QtFilterFromPipes(const QString& filter);

} // namespace tcr
