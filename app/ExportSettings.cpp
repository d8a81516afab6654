/*
 * Stores one options record in an ini section and reads it back. The key names must be the same in
 * both functions, and the note lines go to a second section whose keys are the line numbers from
 * 0. Characters that an ini line may not keep well are avoided by saving the delimiter as a
 * number.
 */
#include "app/ExportSettings.h"

#include "app/Settings.h"
#include "catalogue/Export.h"
#include "platform/core/IniFile.h"

#include <string>

namespace tcr {

void SaveExportOptions(const TExportOptions& opt, TIniFile& ini, std::string_view section)
{
    ini.WriteBool(section, "IncAll", opt.IncAll);
    ini.WriteBool(section, "Lengths", opt.Lengths);
    ini.WriteBool(section, "Comments", opt.Comments);
    ini.WriteBool(section, "Filedate", opt.Filedate);
    ini.WriteBool(section, "Scandate", opt.Scandate);
    ini.WriteBool(section, "Readable", opt.Readable);
    ini.WriteBool(section, "Headers", opt.Headers);
    ini.WriteBool(section, "IncNote", opt.IncNote);
    // At most one character is kept; an empty qualifier stays empty.
    ini.WriteString(section, "Qualifier", std::string_view(opt.Qualifier).substr(0, 1));
    // Goes through unsigned char so that a character above 127 is stored as a positive code, such
    // as 167 and not -89. An empty delimiter is saved as TAB, code 9.
    const unsigned char delim = opt.Delimiter.empty() ? '\t' : static_cast<unsigned char>(opt.Delimiter[0]);
    ini.WriteInteger(section, "Delimiter", delim);
    const std::string notes = std::string(section) + "Note";
    // Without this a shorter note would leave old lines behind: two lines written over five would
    // keep the keys 2 to 4.
    ini.EraseSection(notes);
    if (opt.Note)
        for (int i = 0; i < opt.Note->Count(); ++i)
            ini.WriteString(notes, std::to_string(i), (*opt.Note)[i]);
}

void LoadExportOptions(TExportOptions& opt, const TIniFile& ini, std::string_view section)
{
    opt.IncAll = ini.ReadBool(section, "IncAll", false);
    opt.Comments = ini.ReadBool(section, "Comments", true);
    opt.Lengths = ini.ReadBool(section, "Lengths", true);
    opt.Filedate = ini.ReadBool(section, "Filedate", true);
    opt.Scandate = ini.ReadBool(section, "Scandate", false);
    opt.Readable = ini.ReadBool(section, "Readable", true);
    opt.Headers = ini.ReadBool(section, "Headers", true);
    opt.IncNote = ini.ReadBool(section, "IncNote", false);
    opt.Qualifier = ini.ReadString(section, "Qualifier", "\"").substr(0, 1);
    // Only the low byte counts: a stored 315 gives 59, the semicolon.
    const char delim = static_cast<char>(ini.ReadInteger(section, "Delimiter", 9) & 0xFF);
    opt.Delimiter.assign(1, delim == '\0' ? '\t' : delim);
    // A note list that is already there is kept, and the lines are added to it.
    if (!opt.Note)
        opt.Note = std::make_shared<TStringList>();
    ReadSectionLines(ini, std::string(section) + "Note", *opt.Note);
}

} // namespace tcr
