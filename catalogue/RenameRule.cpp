// The rename dialog's rules for a new file name.
#include "catalogue/RenameRule.h"

#include "platform/core/Paths.h"

namespace tcr {

TRenameCheck CheckRename(std::string_view typed, std::string_view oldName)
{
    TRenameCheck r;
    r.NewName = std::string(typed);
    const std::string oldExt = ExtractFileExt(oldName);
    const std::string ext = ExtractFileExt(typed);
    if (ext.empty() && typed.find('.') == std::string_view::npos)
        r.NewName += oldExt;
    else if (ext != oldExt)
        r.Error = TRenameError::Extension;
    // This test comes after the extension test so that its error replaces that one, and it returns
    // before the blank test.
    if (typed.find_first_of("\\/:*?\"<>|") != std::string_view::npos) {
        r.Error = TRenameError::Characters;
        return r;
    }
    // The stem is taken from the completed name: two blanks typed for a ".mid" file give "  .mid",
    // whose stem is only blanks.
    const std::string_view stem(r.NewName.data(), r.NewName.size() - ExtractFileExt(r.NewName).size());
    if (r.Error == TRenameError::None && stem.find_first_not_of(" \t") == std::string_view::npos)
        r.Error = TRenameError::Blank;
    return r;
}

} // namespace tcr
