// The rename dialog's rules for a typed name.
#include "catalogue/RenameRule.h"

#include <gtest/gtest.h>

using namespace tcr;

// The checks have an order: a blank stem or a forbidden character is reported first, and the
// extension is compared only when neither applies. Letters after the last dot count as an
// extension, so "my.song" fails for a .mid file.
TEST(RenameRule, TypedNamesAgainstTheFilesOwn)
{
    const struct {
        const char* typed;
        TRenameError error;
        const char* newName;
    } cases[] = {
        {"new", TRenameError::None, "new.mid"},          // the extension is added
        {"new.mid", TRenameError::None, "new.mid"},
        {"New Name.mid", TRenameError::None, "New Name.mid"},
        {"new.MID", TRenameError::Extension, "new.MID"}, // case counts
        {"new.kar", TRenameError::Extension, "new.kar"},
        {"my.song", TRenameError::Extension, "my.song"},
        {"a:b", TRenameError::Characters, "a:b.mid"}, // the extension shows in the edit too
        {"a:b.txt", TRenameError::Characters, "a:b.txt"}, // wins over the extension
        {"sub/dir", TRenameError::Characters, "sub/dir.mid"},
        {"", TRenameError::Blank, ".mid"},
        {"   ", TRenameError::Blank, "   .mid"},
        {"  .mid", TRenameError::Blank, "  .mid"},
    };
    for (const auto& c : cases) {
        // The file's own name supplies the extension ".mid". NewName is expected on an error too.
        const TRenameCheck r = CheckRename(c.typed, "song.mid");
        EXPECT_EQ(r.Error, c.error) << '"' << c.typed << '"';
        EXPECT_EQ(r.NewName, c.newName) << '"' << c.typed << '"';
    }
    // A file without an extension has none to add.
    EXPECT_EQ(CheckRename("plain", "noext").NewName, "plain");
    // One forbidden character inside a good name is enough.
    for (const char c : std::string("\\/:*?\"<>|"))
        EXPECT_EQ(CheckRename(std::string("x") + c + "y", "s.mid").Error, TRenameError::Characters) << c;
}
