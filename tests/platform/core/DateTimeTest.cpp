/*
 * Checks date serials, counted in days from 30 December 1899 with the time of day as the fraction,
 * and their conversion to packed DOS dates, file times and text. Expected DOS values come from a
 * packer written here, independent of the code under test. The format settings outlive a single
 * test, so the tests that change them put the defaults back at their end.
 */
#include "tests/support/TempDir.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"

#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

using namespace tcr;

namespace {
// Year from 1980, month and day fill the upper 16 bits; hour, minute and half the seconds fill the
// lower. 2000-02-29 12:30:10 gives 0x285D and 0x63C5. From 2044 the year offset reaches 64 and
// sets the sign bit, hence the unsigned shift before the cast.
std::int32_t Dos(int y, int m, int d, int h, int n, int s)
{
    return static_cast<std::int32_t>(std::uint32_t((y - 1980) << 9 | m << 5 | d) << 16 |
                                     std::uint32_t(h << 11 | n << 5 | s / 2));
}
} // namespace

TEST(DateTime, EncodesAndDecodesTheClassLibrarySerial)
{
    EXPECT_DOUBLE_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_DOUBLE_EQ(EncodeDate(1970, 1, 1), UnixEpochDateTime);
    EXPECT_DOUBLE_EQ(EncodeDate(2000, 2, 29), 36585.0);
    EXPECT_THROW(EncodeDate(2001, 2, 29), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    // The last millisecond of a day is the hard case: the sum is not exact in binary, so cutting
    // instead of rounding could give 998, and rounding too far the next day.
    const auto p = DecodeDateTime(EncodeDate(2026, 12, 21) + EncodeTime(23, 59, 59, 999));
    EXPECT_EQ(p.year, 2026);
    EXPECT_EQ(p.month, 12);
    EXPECT_EQ(p.day, 21);
    EXPECT_EQ(p.hour, 23);
    EXPECT_EQ(p.second, 59);
    EXPECT_EQ(p.msec, 999);
    EXPECT_EQ(p.dayOfWeek, 2); // a Monday
    TDateTimeParts q;
    EXPECT_FALSE(TryDecodeDateTime(NAN, q));
    EXPECT_FALSE(TryDecodeDateTime(1e12, q));
}

TEST(DateTime, DosDateTimeRoundTripAndRange)
{
    struct Case {
        int y, m, d, h, n, s;
    } cases[] = {{1980, 1, 1, 0, 0, 0}, {1999, 12, 31, 23, 59, 58}, {2000, 2, 29, 12, 30, 10},
                 {2043, 12, 31, 23, 59, 58}, {2044, 1, 1, 0, 0, 0}, {2107, 12, 31, 23, 59, 58}};
    for (const Case& c : cases) {
        const TDateTime dt = EncodeDate(c.y, c.m, c.d) + EncodeTime(c.h, c.n, c.s, 0);
        const std::int32_t dos = DateTimeToFileDate(dt);
        EXPECT_EQ(dos, Dos(c.y, c.m, c.d, c.h, c.n, c.s)) << c.y;
        EXPECT_NEAR(FileDateToDateTime(dos), dt, 1e-9) << c.y; // years from 2044 give negative values
    }
    // Odd seconds are kept to the even second below.
    EXPECT_EQ(DateTimeToFileDate(EncodeDate(2001, 5, 6) + EncodeTime(7, 8, 9, 0)), Dos(2001, 5, 6, 7, 8, 8));
    // No DOS form outside 1980..2107.
    EXPECT_EQ(DateTimeToFileDate(EncodeDate(1979, 12, 31) + EncodeTime(23, 59, 59, 0)), 0);
    EXPECT_EQ(DateTimeToFileDate(EncodeDate(2108, 1, 1)), 0);
    EXPECT_EQ(DateTimeToFileDate(NAN), 0);
    EXPECT_EQ(DateTimeToFileDate(-1e9), 0);
    // Impossible DOS values cannot be converted.
    TDateTime dt;
    // Each value fits its bit fields but not the calendar or clock: 0 has month 0 and day 0, -1
    // has month 15, and the last one's seconds field of 30 would mean 60 seconds.
    for (std::int32_t bad : {0, -1, Dos(2000, 13, 1, 0, 0, 0), Dos(2001, 2, 29, 0, 0, 0),
                             Dos(2000, 1, 1, 24, 0, 0), Dos(2000, 1, 1, 0, 60, 0),
                             Dos(2000, 1, 1, 0, 0, 0) | 30}) {
        EXPECT_FALSE(TryFileDateToDateTime(bad, dt)) << bad;
        EXPECT_THROW(FileDateToDateTime(bad), EConvertError) << bad;
    }
}

TEST(DateTime, FileAgeIsTheModificationTimeInLocalTime)
{
    test::TempDir dir;
    const std::string f = dir / "a.mid";
    test::WriteAll(f, "x");
    std::tm tm{};
    tm.tm_year = 2003 - 1900;
    tm.tm_mon = 6;
    tm.tm_mday = 14;
    tm.tm_hour = 10;
    tm.tm_min = 20;
    tm.tm_sec = 31;
    // Lets mktime find out whether daylight saving time applies, so that the file's local time is
    // 10:20:31 in whatever zone the test runs.
    tm.tm_isdst = -1;
    utimbuf times{std::mktime(&tm), std::mktime(&tm)};
    ASSERT_EQ(::utime(f.c_str(), &times), 0);
    EXPECT_EQ(FileAge(f), Dos(2003, 7, 14, 10, 20, 30));
    TDateTime dt;
    ASSERT_TRUE(FileDateTime(f, dt));
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", dt), "2003-07-14 10:20:31");
    EXPECT_EQ(FileAge(dir / "missing"), -1);
    // A time before 1980 has no DOS form.
    times.actime = times.modtime = 86400 * 365;
    // 365 days after the Unix epoch is 1 January 1971 UTC, before 1980 in every time zone. The 0
    // expected here differs from the -1 of a missing file.
    ASSERT_EQ(::utime(f.c_str(), &times), 0);
    EXPECT_EQ(FileAge(f), 0);
}

TEST(DateTime, FormatsAsTheClassLibrary)
{
    const TDateTime dt = EncodeDate(2007, 3, 4) + EncodeTime(5, 6, 7, 8);
    FormatSettings() = TFormatSettings{};
    struct Case {
        const char* format;
        const char* text;
    } cases[] = {
        {"ddmmyy hhnnss", "040307 050607"},
        {"d/m/yy", "4/3/07"},
        {"dd.mm.yyyy", "04.03.2007"},
        {"h:mm", "5:06"},               // m after an hour is minutes
        {"hh:nn am/pm", "05:06 am"},
        {"ddd dddd mmm mmmm", "Sun Sunday Mar March"},
        {"'Build' yyyy", "Build 2007"},
        {"\"at\" zzz", "at 008"},
        {"c", "04/03/2007 05:06:07"},
        {"ddddd", "04/03/2007"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDateTime(c.format, dt), c.text) << c.format;
    EXPECT_EQ(DateTimeToStr(dt), "04/03/2007 05:06:07");
    EXPECT_EQ(DateTimeToStr(EncodeDate(2007, 3, 4)), "04/03/2007"); // midnight: no time
    // The ten whole days must not matter to a time format; 13:00 becomes 01 and the marker takes
    // the format's capitals.
    EXPECT_EQ(FormatDateTime("hh:nn AM/PM", EncodeTime(13, 0, 0, 0) + 10), "01:00 PM");
    FormatSettings().ShortDateFormat = "m/d/yyyy";
    EXPECT_EQ(DateToStr(dt), "3/4/2007");
    FormatSettings() = TFormatSettings{};
}

TEST(DateTime, LocaleFormatsBecomeClassLibraryFormats)
{
    const char* old = std::setlocale(LC_TIME, nullptr);
    // The string setlocale returns may be overwritten by the next call, so the name is copied
    // before the locale changes.
    const std::string keep = old ? old : "C";
    std::setlocale(LC_TIME, "C"); // "%m/%d/%y" and "%H:%M:%S"
    LoadLocaleFormatSettings();
    EXPECT_EQ(FormatSettings().ShortDateFormat, "mm/dd/yy");
    EXPECT_EQ(FormatSettings().LongTimeFormat, "hh:nn:ss");
    EXPECT_EQ(DateTimeToStr(EncodeDate(2007, 3, 4) + EncodeTime(5, 6, 7, 0)), "03/04/07 05:06:07");
    EXPECT_EQ(FormatSettings().LongMonthNames[11], "December");
    std::setlocale(LC_TIME, keep.c_str());
    FormatSettings() = TFormatSettings{};
}
