// The rules of the rename dialog for a new file name, apart from the dialog:
// a name typed without an extension gets the file's own, another extension
// is refused, and so is a name holding a character that file names of the
// catalogue's origin could not hold, or one with nothing but blanks before
// its extension.
#pragma once

#include <string>
#include <string_view>

namespace tcr {

enum class TRenameError {
    None,
    Blank,      // nothing but blanks (or nothing) before the extension
    Extension,  // an extension other than the file's (case counts)
    Characters, // \ / : * ? " < > |  (wins over an extension error)
};

struct TRenameCheck {
    TRenameError Error = TRenameError::None;
    // The typed name, with the file's extension added when it had none.
    std::string NewName;
};

TRenameCheck CheckRename(std::string_view typed, std::string_view oldName);

// The texts of the refusals.
inline constexpr const char* RenameExtensionText = "You cannot change the extension of this file.";
inline constexpr const char* RenameCharactersText =
    "A filename cannot contain any of the following characters:\r\\ / : * ? \" < > |";
inline constexpr const char* RenameBlankText = "Please type a name for the file.";

} // namespace tcr
