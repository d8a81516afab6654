// The export and log options in "tcr95.ini": one section for each options
// record, its note lines in the section of the same name + "Note".
#pragma once

#include <string_view>

namespace tcr {

class TIniFile;
struct TExportOptions;

// Writes the stored fields (the type and size columns are never stored),
// then replaces the note section with the note lines.
void SaveExportOptions(const TExportOptions& opt, TIniFile& ini, std::string_view section);
// Reads the stored fields with their defaults and appends the note lines;
// the type and size columns keep their values. A delimiter code of 0
// gives the TAB.
void LoadExportOptions(TExportOptions& opt, const TIniFile& ini, std::string_view section);

} // namespace tcr
