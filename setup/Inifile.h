// The installer's own reader of its settings text ("setup.ini"): sections
// in brackets and lines of key=value. The whole text is kept in memory, and
// lookups answer with pointers into that memory. It never writes settings.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tcr::setup {

class TInifile {
public:
    // Takes a copy of the text; the installer carries it in its own
    // resources and reads it from there.
    TInifile(const char* data, std::size_t size);
    ~TInifile();
    TInifile(const TInifile&) = delete;
    TInifile& operator=(const TInifile&) = delete;

    // The value of Key in Section, or Default itself when either is missing.
    // The value points into the reader's memory and runs from behind "="
    // to the former carriage return (or the end of the text); nothing is
    // trimmed. Names are compared without regard to case (ASCII letters).
    const char* ReadString(const char* section, const char* key, const char* defaultValue) const;
    // The offset just behind "[" Name "]", or -1.
    std::int32_t FindSection(const char* name) const;
    // The offset of Key's value, searching from Start to the end of the
    // section, or -1.
    std::int32_t FindKey(const char* key, std::int32_t start) const;

private:
    // Matches text at offset at, without regard to case; a match that would
    // run past the end of the data is no match.
    bool MatchesAt(std::int32_t at, const char* text, std::int32_t length) const;

    // The text with every carriage return replaced by a zero byte, followed
    // by one more zero byte, so a last line without a line end still ends.
    char* Buffer;
    // The number of bytes of the text (the terminating zero not counted).
    std::int32_t Size;
};

} // namespace tcr::setup
