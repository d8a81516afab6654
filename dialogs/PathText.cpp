/*
 * Shortens UTF-8 paths by pixel width and then repairs the cut, since the shortening works on
 * bytes and can split a character.
 */
#include "dialogs/PathText.h"

#include "catalogue/TextRoutines.h"
#include "platform/core/Cp1252.h"
#include "platform/core/Gui.h"

#include <QFile>
#include <QFontMetrics>

namespace tcr {

namespace {

// Widths of UTF-8 texts; a character cut off at either end counts as the
// replacement character.
class Utf8Measure final : public TTextMeasure {
public:
    explicit Utf8Measure(const QFont& font) : metrics_(font) {}
    int TextWidth(std::string_view text) const override
    {
        return metrics_.horizontalAdvance(QString::fromUtf8(text.data(), qsizetype(text.size())));
    }

private:
    QFontMetrics metrics_;
};

// Bytes of the form 10xxxxxx continue a UTF-8 character.
bool Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

} // namespace

QString FitPathToWidth(const std::string& path, const QFont& font, int maxWidth, bool fromLeft)
{
    std::string s = path;
    FitTextToWidth(s, Utf8Measure(font), maxWidth, fromLeft);
    if (s.size() != path.size() || s != path) {
        // Drop the pieces of a character the cut went through.
        if (fromLeft) {
            // The kept text starts after the three dots. If "é" (C3 A9) was cut in the middle, A9
            // stands at index 3 and is erased.
            std::size_t at = 3;
            while (at < s.size() && Continuation(s[at]))
                s.erase(at, 1);
        } else if (s.size() >= 3) {
            std::size_t end = s.size() - 3;
            std::size_t start = end;
            // Walks back from the dots over continuation bytes to the last lead byte. For "€" (E2
            // 82 AC) cut after 82, one continuation is there and two are needed, so E2 and 82 are
            // both erased; a complete character stays.
            while (start > 0 && Continuation(s[start - 1]))
                --start;
            if (start > 0) {
                const unsigned char lead = static_cast<unsigned char>(s[start - 1]);
                const std::size_t need = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
                if (end - start < need)
                    s.erase(start - 1, end - start + 1);
            }
        }
    }
    return QFile::decodeName(QByteArray::fromStdString(s));
}

std::string PathForMessage(const std::string& path)
{
    return Utf8ToCp1252(path);
}

} // namespace tcr
