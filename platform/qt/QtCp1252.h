// QString <-> Windows-1252 bytes, for catalogue texts at the GUI's edge.
// Characters Windows-1252 cannot hold become "?".
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace tcr {

QString Cp1252ToQString(std::string_view text);
std::string QStringToCp1252(const QString& text);

} // namespace tcr
