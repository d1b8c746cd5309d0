#pragma once
// The class library's date-time routines over TDateTime (DataSet.h): days since 1899-12-30,
// the fraction the time of day. Before 1899-12-30 the whole part is negative and the time is
// the absolute value of the fraction (-1.25 is 1899-12-29 06:00), as in the class library.
// Years run from 1 to 9999. Times are decoded rounded to the nearest millisecond.
#include <optional>
#include <string>
#include <string_view>

#include "classlib/DataSet.h"

namespace quillmark::classlib {

constexpr double MSecsPerDay = 86400000.0;
// TDateTime of 1970-01-01 00:00 (the Unix epoch).
constexpr double UnixDateDelta = 25569.0;

struct TDateTimeParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, msec = 0;
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);   // 0 for a month outside 1..12

// Encode raise EConvertError for a date or time that does not exist; Try... give no value.
std::optional<TDateTime> TryEncodeDate(int year, int month, int day);
std::optional<TDateTime> TryEncodeTime(int hour, int minute, int second, int msec);
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);   // fraction of a day
// Date plus time the class library's way (for negative dates the time is subtracted).
TDateTime ComposeDateTime(TDateTime date, TDateTime time);
TDateTime EncodeDateTime(const TDateTimeParts &parts);              // raises EConvertError

void DecodeDate(TDateTime value, int &year, int &month, int &day);
void DecodeTime(TDateTime value, int &hour, int &minute, int &second, int &msec);
TDateTimeParts DecodeDateTime(TDateTime value);
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime value);
// Whole part (the date) and time part (the fraction, always >= 0).
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);

// ISO text "yyyy-mm-dd[ hh:nn[:ss[.zzz]]]": blanks around are ignored, "T" may stand for the
// blank, month, day, hour, minute and second may have one or two digits, the fraction of a
// second one or more digits. Anything else, or a date or time that does not exist: no value.
std::optional<TDateTime> TryIsoToDateTime(std::string_view text);
TDateTime IsoToDateTime(std::string_view text);                     // raises EConvertError
// "yyyy-mm-dd hh:nn:ss", the time only when it is not midnight (the default text of a field).
// Milliseconds are shown as ".zzz" only when withMSec is true and they are not 0.
std::string DateTimeToIsoText(TDateTime value, bool withMSec = false);

// The current local date and time; Date() without the time.
TDateTime Now();
TDateTime Date();

} // namespace quillmark::classlib
