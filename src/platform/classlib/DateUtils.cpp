/*
 * Converts between TDateTime day counts and calendar fields, ISO text and the local clock.
 * Encoding runs through the Try functions, which check ranges and give no value on bad input; the
 * throwing forms wrap them. Decoding runs through Split, which separates day and milliseconds, and
 * then CivilFromDays. ComposeDateTime and Split must agree on the sign rule for negative values,
 * or dates before 1899-12-30 would not survive a round trip.
 */
#include "classlib/DateUtils.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "classlib/Errors.h"
#include "classlib/Gbk.h"

namespace quillmark::classlib {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's civil-date algorithm).
int64_t DaysFromCivil(int64_t y, int m, int d)
{
    // Years are counted from March, so January and February belong to the year before and the leap
    // day falls at the very end.
    y -= m <= 2;
    // Integer division truncates toward zero, so negative years are shifted by 399 first to round
    // down.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Day within the March-based year: 1 March gives (0 + 2) / 5 + 0 = 0, 1 January gives (1530 +
    // 2) / 5 = 306.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days; 719468 is the distance from 0000-03-01 to 1970-01-01.
    return era * 146097 + doe - 719468;
}

// Inverse of DaysFromCivil. For z = 0 the shifted day is 719468, so era 4, doe 135080, yoe 369,
// doy 306 and mp 10, which gives 1970-01-01.
void CivilFromDays(int64_t z, int &year, int &month, int &day)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February close the March-based year, so the calendar year is one higher for
    // them.
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

// Calendar day (days since 1899-12-30, counted forward) and milliseconds of the day.
void Split(TDateTime value, int64_t &dayIndex, int64_t &msOfDay)
{
    // Keeps NaN, infinity and huge values away from the integer conversions below. The last
    // encodable day, 9999-12-31, is 2958465 and lies inside the limit.
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6)
        throw EConvertError("Invalid date-time value");
    const double whole = std::trunc(value);
    // The fraction counts forward from midnight even for a negative value: -1.25 gives day -1 and
    // 21600000 ms, which is 06:00.
    msOfDay = std::llround(std::fabs(value - whole) * MSecsPerDay);
    dayIndex = static_cast<int64_t>(whole);
    // Rounding up to the next midnight moves one calendar day forward for either sign.
    if (msOfDay >= static_cast<int64_t>(MSecsPerDay)) {
        msOfDay -= static_cast<int64_t>(MSecsPerDay);
        dayIndex += 1;
    }
}

// Reads 1..maxDigits decimal digits at text[pos].
bool ReadNumber(std::string_view text, size_t &pos, int minDigits, int maxDigits, int &out)
{
    // On failure pos may already have moved, so a caller has to give up rather than retry from it.
    // Callers ask for at most 4 digits, which keeps value far from overflow.
    int n = 0;
    int value = 0;
    while (pos < text.size() && n < maxDigits && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos] - '0');
        ++pos;
        ++n;
    }
    if (n < minDigits)
        return false;
    if (pos < text.size() && text[pos] >= '0' && text[pos] <= '9')
        return false;   // more digits than allowed
    out = value;
    return true;
}

} // namespace

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    // The range check above keeps the table index within 0..11.
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

std::optional<TDateTime> TryEncodeDate(int year, int month, int day)
{
    // The month is tested before DaysInMonth is consulted, and that call is what refuses 31 April
    // or 29 February 1900.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return std::nullopt;
    return static_cast<double>(DaysFromCivil(year, month, day)) + UnixDateDelta;
}

std::optional<TDateTime> TryEncodeTime(int hour, int minute, int second, int msec)
{
    // 24:00 and second 60 are refused; Now() lowers a leap second before it gets here.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 ||
        msec > 999)
        return std::nullopt;
    // The 60.0 factors keep the sum in floating point. 06:00 becomes 21600000 ms, or 0.25 of a
    // day.
    const double ms = ((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec;
    return ms / MSecsPerDay;
}

TDateTime EncodeDate(int year, int month, int day)
{
    if (auto v = TryEncodeDate(year, month, day))
        return *v;
    throw EConvertError("Invalid argument to date encode");
}

TDateTime EncodeTime(int hour, int minute, int second, int msec)
{
    if (auto v = TryEncodeTime(hour, minute, second, msec))
        return *v;
    throw EConvertError("Invalid argument to time encode");
}

TDateTime ComposeDateTime(TDateTime date, TDateTime time)
{
    // Day -1 at 06:00 must be -1.25. Adding would give -0.75, which decodes as day 0 at 18:00. The
    // time is expected to be a fraction that is not negative.
    return date < 0 ? date - time : date + time;
}

TDateTime EncodeDateTime(const TDateTimeParts &p)
{
    return ComposeDateTime(EncodeDate(p.year, p.month, p.day), EncodeTime(p.hour, p.minute, p.second, p.msec));
}

TDateTimeParts DecodeDateTime(TDateTime value)
{
    int64_t dayIndex = 0, ms = 0;
    Split(value, dayIndex, ms);
    TDateTimeParts p;
    // Moves the day from the 1899-12-30 base to the Unix base: value 0 becomes -25569.
    CivilFromDays(dayIndex - static_cast<int64_t>(UnixDateDelta), p.year, p.month, p.day);
    p.msec = static_cast<int>(ms % 1000);
    ms /= 1000;
    p.second = static_cast<int>(ms % 60);
    ms /= 60;
    p.minute = static_cast<int>(ms % 60);
    p.hour = static_cast<int>(ms / 60);
    return p;
}

void DecodeDate(TDateTime value, int &year, int &month, int &day)
{
    // Goes through the full decode so that a time rounding up to midnight also moves the date.
    const TDateTimeParts p = DecodeDateTime(value);
    year = p.year;
    month = p.month;
    day = p.day;
}

void DecodeTime(TDateTime value, int &hour, int &minute, int &second, int &msec)
{
    const TDateTimeParts p = DecodeDateTime(value);
    hour = p.hour;
    minute = p.minute;
    second = p.second;
    msec = p.msec;
}

int DayOfWeek(TDateTime value)
{
    int64_t dayIndex = 0, ms = 0;
    Split(value, dayIndex, ms);
    // 1899-12-30 was a Saturday (7).
    int64_t r = (dayIndex + 6) % 7;
    // The remainder of a negative number is negative in C++. Day -7 gives -1, raised to 6, so the
    // result is 7, Saturday.
    if (r < 0)
        r += 7;
    return static_cast<int>(r) + 1;
}

TDateTime DateOf(TDateTime value)
{
    // Plain truncation, without the rounding and range check of Split. Just under half a
    // millisecond before midnight this still gives the old day, while DecodeDate gives the next
    // one.
    return std::trunc(value);
}

TDateTime TimeOf(TDateTime value)
{
    return std::fabs(value - std::trunc(value));
}

std::optional<TDateTime> TryIsoToDateTime(std::string_view text)
{
    const std::string trimmed = Trim(text);
    // The view now points into trimmed, which has to live until parsing ends.
    text = trimmed;

    size_t pos = 0;
    int year = 0, month = 0, day = 0;
    // Each separator test checks pos against the size before it reads and steps over the
    // character, so the order of these conditions matters.
    if (!ReadNumber(text, pos, 4, 4, year) || pos >= text.size() || text[pos++] != '-' ||
        !ReadNumber(text, pos, 1, 2, month) || pos >= text.size() || text[pos++] != '-' ||
        !ReadNumber(text, pos, 1, 2, day))
        return std::nullopt;
    auto date = TryEncodeDate(year, month, day);
    if (!date)
        return std::nullopt;
    // A date alone means midnight of that day.
    if (pos == text.size())
        return date;

    if (text[pos] != ' ' && text[pos] != 'T')
        return std::nullopt;
    ++pos;
    int hour = 0, minute = 0, second = 0;
    double fraction = 0;
    if (!ReadNumber(text, pos, 1, 2, hour) || pos >= text.size() || text[pos++] != ':' ||
        !ReadNumber(text, pos, 1, 2, minute))
        return std::nullopt;
    if (pos < text.size()) {
        if (text[pos++] != ':' || !ReadNumber(text, pos, 1, 2, second))
            return std::nullopt;
        if (pos < text.size()) {
            // A point with no character after it is refused.
            if (text[pos++] != '.' || pos >= text.size())
                return std::nullopt;
            // Each digit adds a tenth of the weight of the one before: ".25" sums 0.2 and 0.05.
            double scale = 0.1;
            while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
                fraction += (text[pos] - '0') * scale;
                scale /= 10;
                ++pos;
            }
            if (pos != text.size())
                return std::nullopt;
        }
    }
    // ReadNumber accepts any two digits, so values such as 25:00 or 10:75 are turned away here.
    auto time = TryEncodeTime(hour, minute, second, 0);
    if (!time)
        return std::nullopt;
    // The fraction joins the time before composing, so it is subtracted too for a negative date.
    // Digits finer than a millisecond stay in the value until it is decoded.
    return ComposeDateTime(*date, *time + fraction * 1000.0 / MSecsPerDay);
}

TDateTime IsoToDateTime(std::string_view text)
{
    if (auto v = TryIsoToDateTime(text))
        return *v;
    throw EConvertError("'" + std::string(text) + "' is not a valid date and time");
}

std::string DateTimeToIsoText(TDateTime value, bool withMSec)
{
    const TDateTimeParts p = DecodeDateTime(value);
    char buf[40];
    // Tests the rounded parts, so a value a hair before midnight prints as the next date alone.
    if (p.hour == 0 && p.minute == 0 && p.second == 0 && p.msec == 0)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.year, p.month, p.day);
    else if (withMSec && p.msec != 0)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", p.year, p.month, p.day, p.hour,
                      p.minute, p.second, p.msec);
    else
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute,
                      p.second);
    return buf;
}

TDateTime Now()
{
    timespec ts{};
    // One clock reading supplies both the calendar fields and the milliseconds, so they cannot
    // straddle a second.
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm local{};
    localtime_r(&ts.tv_sec, &local);
    // tm_year counts from 1900 and tm_mon from 0.
    const TDateTime date = EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    // EncodeTime would throw for second 60.
    const int sec = local.tm_sec > 59 ? 59 : local.tm_sec;   // leap second
    return date + EncodeTime(local.tm_hour, local.tm_min, sec, static_cast<int>(ts.tv_nsec / 1000000));
}

TDateTime Date()
{
    return DateOf(Now());
}

} // namespace quillmark::classlib
