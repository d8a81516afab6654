// Paths and file names in dialogs: they are the system's own bytes (UTF-8),
// shown as they are and shortened to a width like the catalogue's texts.
#pragma once

#include <QFont>
#include <QString>
#include <string>

namespace tcr {

// Path shortened with FitTextToWidth to MaxWidth pixels in Font, with "..."
// at its start (FromLeft) or end; never split inside a character.
QString FitPathToWidth(const std::string& path, const QFont& font, int maxWidth, bool fromLeft = true);

// A path or file name for a message box text (Windows-1252 bytes).
std::string PathForMessage(const std::string& path);

} // namespace tcr
