/*
 * Checks date values held as a count of days, where whole days run from 1899-12-30 and the
 * fraction is the time of day. Table rows go through encoding and back through decoding, so a row
 * checks both directions at once. Other cases fix which dates, times and texts are refused and how
 * a value is written as text. The raising functions and their Try counterparts get the same bad
 * input, so they must agree on what is invalid.
 */
#include "classlib/DateUtils.h"
#include "classlib/Errors.h"

#include <gtest/gtest.h>

using namespace quillmark::classlib;

TEST(DateUtils, EncodeDateCountsDaysFrom18991230)
{
    struct Row { int y, m, d; double value; };
    // Both sides of day 0 are covered, and the years 1 and 9999 give the lowest and highest
    // values. 2000 is a leap year because it divides by 400.
    const Row rows[] = {
        {1899, 12, 30, 0}, {1899, 12, 31, 1}, {1900, 1, 1, 2}, {1899, 12, 29, -1},
        {1970, 1, 1, 25569}, {2000, 2, 29, 36585}, {2026, 12, 27, 46383}, {1, 1, 1, -693593},
        {9999, 12, 31, 2958465},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(EncodeDate(r.y, r.m, r.d), r.value) << r.y << "-" << r.m << "-" << r.d;
        int y = 0, m = 0, d = 0;
        DecodeDate(r.value, y, m, d);
        EXPECT_EQ(y, r.y);
        EXPECT_EQ(m, r.m);
        EXPECT_EQ(d, r.d);
    }
}

TEST(DateUtils, DatesThatDoNotExistRaise)
{
    // 2100 divides by 100 but not by 400, so it has no 29 February. Years 0 and 10000 lie one step
    // outside the range of the table above.
    const int bad[][3] = {{2023, 2, 29}, {2100, 2, 29}, {2024, 13, 1}, {2024, 0, 1}, {2024, 4, 31}, {0, 1, 1},
                          {10000, 1, 1}};
    for (const auto &b : bad) {
        EXPECT_THROW(EncodeDate(b[0], b[1], b[2]), EConvertError) << b[0] << "-" << b[1] << "-" << b[2];
        EXPECT_FALSE(TryEncodeDate(b[0], b[1], b[2]));
    }
    EXPECT_TRUE(TryEncodeDate(2000, 2, 29));
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 60, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);
}

TEST(DateUtils, TimesRoundTripToTheMillisecond)
{
    const TDateTime noon = EncodeTime(12, 0, 0, 0);
    EXPECT_EQ(noon, 0.5);
    // Near 45000 a double has steps of about 7e-12 days, under a microsecond, so the sum is
    // slightly inexact. Decoding has to round to the millisecond, as cutting off could give 998.
    const TDateTime t = EncodeDate(2024, 3, 15) + EncodeTime(23, 59, 59, 999);
    const TDateTimeParts p = DecodeDateTime(t);
    EXPECT_EQ(p.year, 2024);
    EXPECT_EQ(p.day, 15);
    EXPECT_EQ(p.hour, 23);
    EXPECT_EQ(p.minute, 59);
    EXPECT_EQ(p.second, 59);
    EXPECT_EQ(p.msec, 999);
    // Just below midnight rounds to the next day, not to 24:00.
    const TDateTimeParts q = DecodeDateTime(EncodeDate(2024, 12, 31) + 0.9999999999);
    // The value is about 9 microseconds short of midnight, and the carry runs through day, month
    // and year.
    EXPECT_EQ(q.year, 2025);
    EXPECT_EQ(q.month, 1);
    EXPECT_EQ(q.day, 1);
    EXPECT_EQ(q.hour, 0);
    // Before 1899-12-30 the time is the fraction's absolute value.
    const TDateTime before = ComposeDateTime(EncodeDate(1899, 12, 29), EncodeTime(6, 0, 0, 0));
    // The date is -1 and the time 0.25 is subtracted from it. A plain sum would give -0.75, which
    // reads as 18:00 on 1899-12-30.
    EXPECT_EQ(before, -1.25);
    int h = 0, mi = 0, s = 0, ms = 0;
    DecodeTime(before, h, mi, s, ms);
    EXPECT_EQ(h, 6);
    EXPECT_EQ(DateTimeToIsoText(before), "1899-12-29 06:00:00");
}

TEST(DateUtils, DayOfWeekStartsOnSunday)
{
    EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 30)), 7);   // Saturday
    EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 27)), 1);   // Sunday
    // The time of day must not move the weekday: 2024-01-01 is a Monday at 18:00 too.
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 1, 1) + 0.75), 2);
    // This day is -5, and a C++ remainder of a negative number is not positive, so the result has
    // to be brought back into 1 to 7.
    EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 25)), 2);   // Monday, before the epoch
}

TEST(DateUtils, IsoTextParses)
{
    struct Row { const char *text; int y, mo, d, h, mi, s, ms; };
    // Outer blanks and one-digit months and days are accepted. The fraction is read as a decimal,
    // so .25 is 250 ms and not 25.
    const Row rows[] = {
        {"2024-03-15", 2024, 3, 15, 0, 0, 0, 0},
        {" 2024-3-5 ", 2024, 3, 5, 0, 0, 0, 0},
        {"2024-03-15 08:30", 2024, 3, 15, 8, 30, 0, 0},
        {"2024-03-15T08:30:05", 2024, 3, 15, 8, 30, 5, 0},
        {"2024-03-15 08:30:05.25", 2024, 3, 15, 8, 30, 5, 250},
        {"2024-03-15 08:30:05.123456", 2024, 3, 15, 8, 30, 5, 123},
    };
    for (const Row &r : rows) {
        auto v = TryIsoToDateTime(r.text);
        ASSERT_TRUE(v) << r.text;
        const TDateTimeParts p = DecodeDateTime(*v);
        EXPECT_EQ(p.year, r.y) << r.text;
        EXPECT_EQ(p.month, r.mo) << r.text;
        EXPECT_EQ(p.day, r.d) << r.text;
        EXPECT_EQ(p.hour, r.h) << r.text;
        EXPECT_EQ(p.minute, r.mi) << r.text;
        EXPECT_EQ(p.second, r.s) << r.text;
        EXPECT_EQ(p.msec, r.ms) << r.text;
    }
    const char *bad[] = {"", "2024", "2024-03", "24-03-15", "2024-02-30", "2024-03-15 25:00", "2024-03-15 08",
                         "2024-03-15 08:30:", "2024-03-15 08:30:05.", "2024-03-15x", "2024/03/15",
                         "2024-03-15 08:30:60", "2024-003-15"};
    for (const char *b : bad) {
        EXPECT_FALSE(TryIsoToDateTime(b)) << b;
        EXPECT_THROW(IsoToDateTime(b), EConvertError) << b;
    }
}

TEST(DateUtils, IsoTextShowsTheTimeOnlyWhenNotMidnight)
{
    EXPECT_EQ(DateTimeToIsoText(EncodeDate(2024, 3, 5)), "2024-03-05");
    EXPECT_EQ(DateTimeToIsoText(EncodeDate(2024, 3, 5) + EncodeTime(7, 8, 9, 0)), "2024-03-05 07:08:09");
    // The flag adds milliseconds padded to three digits, so 45 becomes .045.
    EXPECT_EQ(DateTimeToIsoText(EncodeDate(2024, 3, 5) + EncodeTime(7, 8, 9, 45), true), "2024-03-05 07:08:09.045");
    EXPECT_THROW(DateTimeToIsoText(1.0 / 0.0), EConvertError);
}

TEST(DateUtils, NowIsToday)
{
    const TDateTime now = Now();
    EXPECT_EQ(Date(), DateOf(now));
    EXPECT_GT(now, EncodeDate(2020, 1, 1));
    EXPECT_GE(TimeOf(now), 0.0);
    EXPECT_LT(TimeOf(now), 1.0);
}
