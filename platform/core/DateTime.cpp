// Class-library dates, MS-DOS date-times and date formatting.
#include "platform/core/DateTime.h"

#include "platform/core/Exceptions.h"

#include <chrono>
#include <cctype>
#include <cmath>
#include <langinfo.h>
#include <sys/stat.h>

namespace tcr {

namespace {

constexpr std::int64_t MsPerDay = 86400000;
// Serial day of 0001-01-01 and of 9999-12-31.
constexpr std::int64_t MinSerial = -693593;
constexpr std::int64_t MaxSerial = 2958465;

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, so that the leap day comes last; January and February belong
    // to the year before. For 1970-01-01 this gives y = 1969, era 4, yoe 369, doy 306 and doe
    // 135080, and 4 * 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    // An era is 400 years or 146097 days. Division truncates towards zero, so negative years are
    // shifted first to round down and keep yoe within 0..399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil, using the same March-based years and 400-year eras.
void CivilFromDays(std::int64_t z, int& year, int& month, int& day)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365. Without this the last day of an era, 146096,
    // would land in year 400 instead of 399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March = 0, so 10 and 11 are January and February, which belong to the
    // next civil year; the year is raised for them below.
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

} // namespace

bool IsLeapYear(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return days[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

bool TryEncodeDate(int year, int month, int day, TDateTime& result)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    // 25569 is the serial day of 1970-01-01, which moves the count from the Unix epoch to day 0 at
    // 1899-12-30. TryDecodeDateTime subtracts the same number.
    result = static_cast<double>(DaysFromCivil(year, unsigned(month), unsigned(day)) + 25569);
    return true;
}

// Gives the time as a fraction of a day, to be added to a date: 12:00 is 43200000 / 86400000 =
// 0.5. A second of 60 is refused, so callers holding a leap second must lower it first. On failure
// the result is left untouched.
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 ||
        msec > 999)
        return false;
    result = (((hour * 60 + minute) * 60 + second) * 1000.0 + msec) / double(MsPerDay);
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime r;
    if (!TryEncodeDate(year, month, day, r))
        throw EConvertError("Invalid argument to date encode");
    return r;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec)
{
    TDateTime r;
    if (!TryEncodeTime(hour, minute, second, msec, r))
        throw EConvertError("Invalid argument to time encode");
    return r;
}

bool TryDecodeDateTime(TDateTime dt, TDateTimeParts& p)
{
    // Refuses NaN and infinities and keeps the product below within the range of llround. The day
    // of slack at each end lets in the hours of the last day and values that rounding brings back
    // into range; the exact test follows once the day is known.
    if (!std::isfinite(dt) || dt < double(MinSerial) - 1 || dt > double(MaxSerial) + 1)
        return false;
    // Rounding to whole milliseconds hides floating-point error: a value a hair below 0.5 decodes
    // as 12:00:00.000, not 11:59:59.999. It can also carry into the next day, so day and time must
    // both come from this total.
    const std::int64_t total = std::llround(dt * double(MsPerDay));
    std::int64_t days = total / MsPerDay;
    std::int64_t ms = total % MsPerDay;
    // Division truncates towards zero, so times before day 0 need a borrow: -0.25 gives days 0 and
    // ms -21600000, corrected to day -1 and 64800000, which is 1899-12-29 18:00.
    if (ms < 0) {
        ms += MsPerDay;
        --days;
    }
    if (days < MinSerial || days > MaxSerial)
        return false;
    CivilFromDays(days - 25569, p.year, p.month, p.day);
    p.msec = int(ms % 1000);
    ms /= 1000;
    p.second = int(ms % 60);
    ms /= 60;
    p.minute = int(ms % 60);
    p.hour = int(ms / 60);
    // 1899-12-30 was a Saturday.
    p.dayOfWeek = int(((days % 7) + 7 + 6) % 7) + 1;
    return true;
}

TDateTimeParts DecodeDateTime(TDateTime dt)
{
    TDateTimeParts p;
    if (!TryDecodeDateTime(dt, p))
        throw EConvertError("Invalid date-time value");
    return p;
}

// Converts to local time in whole seconds. A time that cannot be converted gives 0, which is also
// the value of 1899-12-30 00:00.
TDateTime UnixToDateTime(std::time_t t)
{
    std::tm tm{};
    if (!localtime_r(&t, &tm))
        return 0;
    TDateTime d = 0, tt = 0;
    if (!TryEncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, d))
        return 0;
    // A leap second is lowered to 59, since TryEncodeTime would refuse 60 and leave tt at 0,
    // turning the time into midnight.
    TryEncodeTime(tm.tm_hour, tm.tm_min, tm.tm_sec > 59 ? 59 : tm.tm_sec, 0, tt);
    return d + tt;
}

TDateTime Now()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    // UnixToDateTime carries whole seconds only, so the milliseconds are added here as a fraction
    // of a day.
    return UnixToDateTime(t) + double(ms < 0 ? 0 : ms) / double(MsPerDay);
}

TDateTime Date()
{
    return std::floor(Now());
}

// Packs the date into the high 16 bits (7 for the year from 1980, 4 month, 5 day) and the time
// into the low 16 (5 hour, 6 minute, 5 for seconds halved). Odd seconds are rounded down.
// 1980-01-01 00:00 gives 33 << 16 = 2162688. From 2044 on the top bit is set and the result is
// negative, so a negative value is not in itself an error; 0 means a date that does not fit.
std::int32_t DateTimeToFileDate(TDateTime dt)
{
    TDateTimeParts p;
    if (!TryDecodeDateTime(dt, p) || p.year < 1980 || p.year > 2107)
        return 0;
    const std::uint32_t date = std::uint32_t((p.year - 1980) << 9 | p.month << 5 | p.day);
    const std::uint32_t time = std::uint32_t(p.hour << 11 | p.minute << 5 | p.second / 2);
    return static_cast<std::int32_t>(date << 16 | time);
}

bool TryFileDateToDateTime(std::int32_t fileDate, TDateTime& dt)
{
    // Made unsigned so that the shift brings in no sign bits for dates from 2044 on.
    const std::uint32_t v = static_cast<std::uint32_t>(fileDate);
    const std::uint32_t date = v >> 16, time = v & 0xFFFF;
    TDateTime d, t;
    // The bit fields can hold impossible values, such as month 0 or 15 or second 62. The two
    // encoders reject them, and dt is written only after both succeed.
    if (!TryEncodeDate(int(date >> 9) + 1980, int(date >> 5 & 15), int(date & 31), d))
        return false;
    if (!TryEncodeTime(int(time >> 11), int(time >> 5 & 63), int(time & 31) * 2, 0, t))
        return false;
    dt = d + t;
    return true;
}

TDateTime FileDateToDateTime(std::int32_t fileDate)
{
    TDateTime dt;
    if (!TryFileDateToDateTime(fileDate, dt))
        throw EConvertError("Invalid file date " + std::to_string(fileDate));
    return dt;
}

// Packs the local time with the same layout as DateTimeToFileDate, but straight from the calendar
// fields, without passing through a floating-point value.
std::int32_t UnixToFileDate(std::time_t t)
{
    std::tm tm{};
    if (!localtime_r(&t, &tm))
        return 0;
    const int year = tm.tm_year + 1900;
    if (year < 1980 || year > 2107)
        return 0;
    const std::uint32_t date = std::uint32_t((year - 1980) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
    const int sec = tm.tm_sec > 59 ? 59 : tm.tm_sec;
    const std::uint32_t time = std::uint32_t(tm.tm_hour << 11 | tm.tm_min << 5 | sec / 2);
    return static_cast<std::int32_t>(date << 16 | time);
}

// Gives -1 when the path cannot be read or is a directory, and 0 when the file's time does not fit
// the packed form. FileDateTime, in contrast, accepts directories.
std::int32_t FileAge(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return -1;
    return UnixToFileDate(st.st_mtime);
}

bool FileDateTime(const std::string& path, TDateTime& dt)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return false;
    dt = UnixToDateTime(st.st_mtime);
    return true;
}

TFormatSettings& FormatSettings()
{
    // One object shared by all callers: a change made through the reference shows in later
    // formatting.
    static TFormatSettings settings;
    return settings;
}

namespace {

// "%d.%m.%Y" style -> "dd.mm.yyyy" style; empty when it has other parts.
std::string FromStrftime(const char* f, bool time)
{
    std::string r;
    for (; f && *f; ++f) {
        if (*f != '%') {
            // A plain letter in the locale's pattern would be read by Format as a specifier, so it
            // is put in quotes.
            if (*f == '\'' || *f == '"' || std::isalpha(static_cast<unsigned char>(*f)))
                r += std::string("\"") + *f + "\"";
            else
                r += *f;
            continue;
        }
        ++f;
        // Skips modifiers and padding flags, so "%Ey" and "%-d" are treated like "%y" and "%d".
        while (*f == 'E' || *f == 'O' || *f == '-' || *f == '_' || *f == '0')
            ++f;
        switch (*f) {
        case 'd': r += "dd"; break;
        case 'e': r += "d"; break;
        case 'm': r += "mm"; break;
        case 'y': r += "yy"; break;
        case 'Y': r += "yyyy"; break;
        case 'b': case 'h': r += "mmm"; break;
        case 'B': r += "mmmm"; break;
        case 'a': r += "ddd"; break;
        case 'A': r += "dddd"; break;
        case 'H': r += "hh"; break;
        // The same "hh" serves both clocks; Format changes to twelve hours only when the pattern
        // also has an am/pm part.
        case 'I': r += "hh"; break;
        // Minutes are written "nn" because Format takes "mm" for the month unless an hour came
        // before it.
        case 'M': r += "nn"; break;
        case 'S': r += "ss"; break;
        case 'p': r += "ampm"; break;
        case 'D': r += "mm/dd/yy"; break;
        case 'T': r += "hh:nn:ss"; break;
        case 'R': r += "hh:nn"; break;
        case 'F': r += "yyyy-mm-dd"; break;
        case 'Z': case 'z': break;
        case '%': r += "%"; break;
        // Also reached by a lone '%' at the end, where *f is the terminating zero; returning here
        // keeps the loop from stepping past it. The empty result makes LoadLocaleFormatSettings
        // keep the format it had.
        default: return {};
        }
    }
    (void)time;
    return r;
}

} // namespace

// Reads the locale in force for the process, so setlocale must have been called first; otherwise
// the "C" locale's values are taken. Items that come back empty leave the earlier setting in
// place, such as the am/pm texts of a locale with a 24-hour clock.
void LoadLocaleFormatSettings()
{
    TFormatSettings& fs = FormatSettings();
    const std::string d = FromStrftime(nl_langinfo(D_FMT), false);
    const std::string t = FromStrftime(nl_langinfo(T_FMT), true);
    if (!d.empty())
        fs.ShortDateFormat = d;
    if (!t.empty())
        fs.LongTimeFormat = t;
    for (int i = 0; i < 12; ++i) {
        const char* a = nl_langinfo(nl_item(ABMON_1 + i));
        const char* m = nl_langinfo(nl_item(MON_1 + i));
        if (a && *a)
            fs.ShortMonthNames[std::size_t(i)] = a;
        if (m && *m)
            fs.LongMonthNames[std::size_t(i)] = m;
    }
    // ABDAY_1 and DAY_1 are Sunday, so index 0 is Sunday. This agrees with dayOfWeek, where Sunday
    // is 1 and Format subtracts 1.
    for (int i = 0; i < 7; ++i) {
        const char* a = nl_langinfo(nl_item(ABDAY_1 + i));
        const char* l = nl_langinfo(nl_item(DAY_1 + i));
        if (a && *a)
            fs.ShortDayNames[std::size_t(i)] = a;
        if (l && *l)
            fs.LongDayNames[std::size_t(i)] = l;
    }
    const char* am = nl_langinfo(AM_STR);
    const char* pm = nl_langinfo(PM_STR);
    if (am && *am)
        fs.TimeAMString = am;
    if (pm && *pm)
        fs.TimePMString = pm;
}

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

// Only s is folded to lower case, so w must already be lower case. i must not exceed s.size(), or
// the subtraction wraps round.
bool StartsWithNoCase(std::string_view s, std::size_t i, std::string_view w)
{
    if (s.size() - i < w.size())
        return false;
    for (std::size_t k = 0; k < w.size(); ++k)
        if (Lower(s[i + k]) != w[k])
            return false;
    return true;
}

void Pad(std::string& out, int v, int width)
{
    std::string n = std::to_string(v);
    while (int(n.size()) < width)
        n.insert(n.begin(), '0');
    out += n;
}

// Walks the pattern in runs of one letter, ignoring case, and appends to out. The specifiers that
// stand for a whole format call this method again with a pattern from the settings; depth stops
// that after two levels, so a short date format that itself contains "c" cannot recurse for ever.
// The twelve-hour choice is made afresh for each nested pattern.
void Format(std::string& out, std::string_view f, const TDateTimeParts& p, bool hasTime, int depth)
{
    const TFormatSettings& fs = FormatSettings();
    // Twelve-hour clock when an am/pm specifier appears anywhere.
    bool twelve = false;
    for (std::size_t i = 0; i < f.size(); ++i)
        if (StartsWithNoCase(f, i, "am/pm") || StartsWithNoCase(f, i, "a/p") || StartsWithNoCase(f, i, "ampm"))
            twelve = true;
    // Decides what "m" means: after an hour, one or two of them are minutes, so "hh:mm" at 9:05
    // gives "09:05". Separators leave the flag set; a year, day or month specifier clears it.
    bool lastWasHour = false;
    std::size_t i = 0;
    while (i < f.size()) {
        const char c = Lower(f[i]);
        std::size_t run = 1;
        while (i + run < f.size() && Lower(f[i + run]) == c)
            ++run;
        switch (c) {
        case '"':
        case '\'': {
            const std::size_t close = f.find(f[i], i + 1);
            // A quote is closed only by the same character, so one kind can enclose the other.
            // Without a closing quote the rest of the pattern is literal.
            const std::size_t end = close == std::string_view::npos ? f.size() : close;
            out.append(f.substr(i + 1, end - i - 1));
            i = end == f.size() ? end : end + 1;
            continue;
        }
        case 'c':
            if (depth < 2) {
                Format(out, fs.ShortDateFormat, p, hasTime, depth + 1);
                // At exactly midnight the time is left out and only the date appears.
                if (hasTime) {
                    out += ' ';
                    Format(out, fs.LongTimeFormat, p, hasTime, depth + 1);
                }
            }
            i += 1;
            continue;
        case 'y':
            if (run >= 3)
                Pad(out, p.year, 4);
            else
                Pad(out, p.year % 100, 2);
            i += run;
            lastWasHour = false;
            continue;
        case 'd':
            if (run == 1)
                Pad(out, p.day, 1);
            else if (run == 2)
                Pad(out, p.day, 2);
            else if (run == 3)
                out += fs.ShortDayNames[std::size_t(p.dayOfWeek - 1)];
            else if (run == 4)
                out += fs.LongDayNames[std::size_t(p.dayOfWeek - 1)];
            else if (depth < 2)
                Format(out, run == 5 ? fs.ShortDateFormat : fs.LongDateFormat, p, hasTime, depth + 1);
            i += run;
            lastWasHour = false;
            continue;
        case 'm':
            if (lastWasHour && run <= 2)
                Pad(out, p.minute, run);
            else if (run <= 2)
                Pad(out, p.month, int(run));
            else if (run == 3)
                out += fs.ShortMonthNames[std::size_t(p.month - 1)];
            else
                out += fs.LongMonthNames[std::size_t(p.month - 1)];
            i += run;
            lastWasHour = false;
            continue;
        case 'h': {
            int h = p.hour;
            // Hours 0 and 12 both show as 12, and 13 shows as 1.
            if (twelve) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            Pad(out, h, run >= 2 ? 2 : 1);
            i += run;
            lastWasHour = true;
            continue;
        }
        case 'n':
            Pad(out, p.minute, run >= 2 ? 2 : 1);
            i += run;
            continue;
        case 's':
            Pad(out, p.second, run >= 2 ? 2 : 1);
            i += run;
            continue;
        case 'z':
            // Three or more give fixed width, so 7 ms is "007"; one or two give plain "7".
            Pad(out, p.msec, run >= 3 ? 3 : 1);
            i += run;
            continue;
        case 't':
            if (depth < 2)
                Format(out, run >= 2 ? fs.LongTimeFormat : fs.ShortTimeFormat, p, hasTime, depth + 1);
            // Takes at most two letters at a time, so "ttt" is the long time followed by the short
            // one.
            i += run >= 2 ? 2 : 1;
            continue;
        case 'a':
            // For the two forms with a slash, the case of the first letter picks the case of the
            // output; "ampm" takes the texts from the settings instead. Any other "a" is copied as
            // it stands.
            if (StartsWithNoCase(f, i, "am/pm")) {
                out += p.hour < 12 ? (f[i] == 'A' ? "AM" : "am") : (f[i] == 'A' ? "PM" : "pm");
                i += 5;
            } else if (StartsWithNoCase(f, i, "a/p")) {
                out += p.hour < 12 ? (f[i] == 'A' ? "A" : "a") : (f[i] == 'A' ? "P" : "p");
                i += 3;
            } else if (StartsWithNoCase(f, i, "ampm")) {
                out += p.hour < 12 ? fs.TimeAMString : fs.TimePMString;
                i += 4;
            } else {
                out += f[i];
                i += 1;
            }
            continue;
        // Slash and colon stand for the separators in the settings; a pattern that needs the
        // characters themselves must quote them.
        case '/':
            out += fs.DateSeparator;
            i += 1;
            continue;
        case ':':
            out += fs.TimeSeparator;
            i += 1;
            continue;
        default:
            out += f[i];
            i += 1;
            continue;
        }
    }
}

} // namespace

// Throws EConvertError, through DecodeDateTime, when dt is out of range. An empty format means
// "c": the short date, then the long time unless it is midnight.
std::string FormatDateTime(std::string_view format, TDateTime dt)
{
    const TDateTimeParts p = DecodeDateTime(dt);
    const bool hasTime = p.hour != 0 || p.minute != 0 || p.second != 0 || p.msec != 0;
    std::string out;
    Format(out, format.empty() ? std::string_view("c") : format, p, hasTime, 0);
    return out;
}

std::string DateTimeToStr(TDateTime dt)
{
    return FormatDateTime("c", dt);
}

std::string DateToStr(TDateTime dt)
{
    // Five d's select the short date format from the settings; six or more would select the long
    // one.
    return FormatDateTime("ddddd", dt);
}

std::string TimeToStr(TDateTime dt)
{
    return FormatDateTime("tt", dt);
}

} // namespace tcr
