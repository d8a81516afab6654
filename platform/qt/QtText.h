// The GUI edge of the catalogue's texts: Windows-1252 bytes <-> QString,
// and file names (the system's own bytes) <-> QString.
#pragma once

#include "platform/qt/QtCp1252.h"

#include <QFile>
#include <QString>
#include <string>
#include <string_view>

namespace tcr {

inline QString FromAnsi(std::string_view s) { return Cp1252ToQString(s); }
inline std::string ToAnsi(const QString& s) { return QStringToCp1252(s); }

inline QString FromPath(const std::string& s) { return QFile::decodeName(QByteArray::fromStdString(s)); }
inline std::string ToPath(const QString& s) { return QFile::encodeName(s).toStdString(); }

} // namespace tcr
