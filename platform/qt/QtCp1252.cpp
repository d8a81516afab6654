// QString <-> Windows-1252 through the platform's own table.
#include "platform/qt/QtCp1252.h"

#include "platform/core/Cp1252.h"

namespace tcr {

QString Cp1252ToQString(std::string_view text)
{
    const std::u16string u = Cp1252ToUtf16(text);
    // QChar and char16_t are both one 16-bit code unit, so the buffer can be reinterpreted; the
    // explicit length keeps QString from stopping at a NUL.
    return QString(reinterpret_cast<const QChar*>(u.data()), qsizetype(u.size()));
}

std::string QStringToCp1252(const QString& text)
{
    return Utf16ToCp1252(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())));
}

} // namespace tcr
