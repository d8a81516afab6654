// Dates and times as the class library keeps them, and MS-DOS date-times.
//   TDateTime  days since 1899-12-30 00:00 (fraction = time of day), local time
//   DOS date-time  32 bits: high word date (years since 1980 << 9 | month << 5
//              | day), low word time (hour << 11 | minute << 5 | second / 2),
//              in local time; 0 is "no date". Years outside 1980..2107 have
//              no DOS form and convert to 0; a DOS value with an impossible
//              month, day or time cannot be converted (EConvertError, or
//              False from the Try form).
// Formatting follows the class library's FormatDateTime with the format
// settings below (short date, long time, names).
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace tcr {

using TDateTime = double;

constexpr TDateTime UnixEpochDateTime = 25569.0; // 1970-01-01

// Raise EConvertError for impossible values.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result);

struct TDateTimeParts {
    int year, month, day, hour, minute, second, msec;
    int dayOfWeek; // 1 = Sunday .. 7 = Saturday
};
// Raises EConvertError for a value outside the years 1..9999 (or not a number).
TDateTimeParts DecodeDateTime(TDateTime dt);
bool TryDecodeDateTime(TDateTime dt, TDateTimeParts& parts);
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

TDateTime Now();
TDateTime Date(); // today, 00:00
// Local date-time of a Unix time, and back.
TDateTime UnixToDateTime(std::time_t t);

// MS-DOS date-times.
std::int32_t DateTimeToFileDate(TDateTime dt); // 0 outside 1980..2107
TDateTime FileDateToDateTime(std::int32_t fileDate); // EConvertError when impossible
bool TryFileDateToDateTime(std::int32_t fileDate, TDateTime& dt);
std::int32_t UnixToFileDate(std::time_t t);    // local time; 0 outside 1980..2107
// The modification time of a file as a DOS date-time; -1 when the file does
// not exist, 0 when its time has no DOS form.
std::int32_t FileAge(const std::string& path);
// The modification time of a file as a date-time; False when it does not exist.
bool FileDateTime(const std::string& path, TDateTime& dt);

struct TFormatSettings {
    std::string ShortDateFormat = "dd/mm/yyyy";
    std::string LongDateFormat = "dddd, d mmmm yyyy";
    std::string ShortTimeFormat = "hh:nn";
    std::string LongTimeFormat = "hh:nn:ss";
    char DateSeparator = '/';
    char TimeSeparator = ':';
    std::string TimeAMString = "AM";
    std::string TimePMString = "PM";
    std::array<std::string, 12> ShortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<std::string, 12> LongMonthNames{"January", "February", "March",     "April",
                                               "May",     "June",     "July",      "August",
                                               "September", "October", "November", "December"};
    std::array<std::string, 7> ShortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::array<std::string, 7> LongDayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
};

// The settings every formatting call uses (UI thread only).
TFormatSettings& FormatSettings();
// Takes the short date and long time formats from the C library's locale
// (LC_TIME as set by setlocale), e.g. "%d.%m.%Y" -> "dd.mm.yyyy".
void LoadLocaleFormatSettings();

// Specifiers (any case): c d dd ddd dddd ddddd dddddd m mm mmm mmmm yy yyyy
// h hh n nn s ss z zzz t tt am/pm a/p ampm / : and quoted literals; "m"
// right after an hour specifier means minutes. Raises EConvertError for a
// value that cannot be decoded.
std::string FormatDateTime(std::string_view format, TDateTime dt);
// Short date, a blank and long time; the time left out at exactly 00:00:00.
std::string DateTimeToStr(TDateTime dt);
std::string DateToStr(TDateTime dt);
std::string TimeToStr(TDateTime dt);

} // namespace tcr
