// The GUI edge of the catalogue's texts: Windows-1252 bytes <-> QString,
// and file names (the system's own bytes) <-> QString.
#pragma once

#include "platform/core/Cp1252.h"

#include <QFile>
#include <QString>
#include <string>
#include <string_view>

namespace tcr {

inline QString FromAnsi(std::string_view s)
{
    const std::u16string u = Cp1252ToUtf16(s);
    return QString::fromUtf16(u.data(), static_cast<qsizetype>(u.size()));
}

inline std::string ToAnsi(const QString& s)
{
    return Utf16ToCp1252(std::u16string_view(reinterpret_cast<const char16_t*>(s.utf16()), s.size()));
}

inline QString FromPath(const std::string& s) { return QFile::decodeName(QByteArray::fromStdString(s)); }
inline std::string ToPath(const QString& s) { return QFile::encodeName(s).toStdString(); }

} // namespace tcr
