/*
 * Edits catalogue records in place through pointers, so every list that refers to the same records
 * sees the new values; nothing is copied or saved here.
 */
#include "catalogue/RecordEdit.h"

namespace tcr {

bool ApplyInfoText(std::span<TMidiFile* const> records, TInfoField field, std::string_view text)
{
    bool changed = false;
    for (TMidiFile* r : records) {
        switch (field) {
        case TInfoField::Artist:
            if (r->Artist.view() != text) {
                r->Artist = text;
                changed = true;
            }
            break;
        case TInfoField::Title:
            if (r->Title.view() != text) {
                // The flag is set only on a real change: entering the title a record already has
                // leaves its flags alone.
                r->Flags |= mfUserTitle;
                r->Title = text;
                changed = true;
            }
            break;
        case TInfoField::Comment:
            if (r->Comment.view() != text) {
                r->Comment = text;
                changed = true;
            }
            break;
        }
    }
    return changed;
}

void MapDrivePaths(const TMidiFileList& records, char from, char to)
{
    // The empty test must come first, as it guards the access to the first character. From 'C' to
    // 'D', "C:\Midi" becomes "D:\Midi".
    for (const auto& r : records)
        if (!r->Path.empty() && r->Path[0] == from)
            r->Path[0] = to;
}

} // namespace tcr
