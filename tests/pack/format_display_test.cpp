// Display formats: numbers (FormatFloat syntax), currency digits, dates (FormatDateTime syntax).
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "classlib/DateUtils.h"
#include "pack/DisplayFormat.h"
#include "pack/RaveText.h"

using namespace quillmark::pack;
using quillmark::classlib::EncodeDate;
using quillmark::classlib::EncodeTime;
using quillmark::classlib::TCurrency;

// Rounding works on the decimal digits, not on the binary value: 1.005 is stored slightly below
// that number and still gives 1.01. A 0 in the format forces a digit, so 42 in "00000" is 00042,
// while a # drops it when not needed, so 1 in "0.##" is 1. A minus sign goes when the single
// section rounds to zero, as -0.4 does in "0".
TEST(FormatNumbers, Table)
{
    // Semicolons part the sections for positive, negative and zero values. The negative section
    // supplies its own sign, so -12.3 in "(0.00)" has no minus, but an empty one falls back to the
    // first section with a minus: -5 gives -5.00. The zero section is chosen after rounding, so
    // 0.001 with two decimals shows zero.
    struct Case {
        // GBK text must be stepped over by whole characters. Read byte by byte, the trail byte
        // 0x45 followed by "+0" would look like an exponent and turn the format scientific.
        const char *format;
        double value;
        // In scientific formats the digit places before the point fix the exponent: "00.0E+0"
        // shows 12345 as 12.3E+3. E+ writes the exponent's sign in both directions, E- only when
        // it is negative, hence 1.23E04. Rounding may carry into the exponent, as 9.999 becomes
        // 1.00e+01.
        const char *expected;
    } cases[] = {
        {"", 1234.5, "1234.5"},
        {"", -0.25, "-0.25"},
        {"0", 1234.5, "1235"},
        {"0", -1234.5, "-1235"},
        {"0", -0.4, "0"},
        {"0.00", 1234.5, "1234.50"},
        {"0.00", 1.005, "1.01"},
        {"0.00", 0, "0.00"},
        {"0.##", 1, "1"},
        {"0.##", 1.256, "1.26"},
        {"#.##", 0.5, ".5"},
        {"00000", 42, "00042"},
        {"00-00", 1234, "12-34"},
        // thousands
        {"#,##0", 0, "0"},
        {"#,##0", 999, "999"},
        {"#,##0", 1000, "1,000"},
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"#,##0.00", -1234.5, "-1,234.50"},
        {"#,##0.00", 999.995, "1,000.00"},
        {"#,##0", -1234567890, "-1,234,567,890"},
        {"0", 1e20, "100000000000000000000"},
        // sections
        {"0.00;(0.00)", -12.3, "(12.30)"},
        {"0.00;(0.00)", 12.3, "12.30"},
        {"0.00;(0.00);'zero'", 0, "zero"},
        {"0.00;(0.00);'zero'", 0.001, "zero"},
        {"0.00;(0.00);'zero'", -0.001, "zero"},
        {"0.00;;'zero'", -5, "-5.00"},
        {"0;-0;\"nil\"", 0, "nil"},
        {"'+'0;'-'0", -7, "-7"},
        // literals
        {"'$'#,##0.00", 1234.5, "$1,234.50"},
        {"\"合计：\"0.00\"元\"", 3.5, "合计：3.50元"},
        {"0.0 kg", 2.25, "2.3 kg"},
        {"#,##0.00元", 1234.5, "1,234.50元"},
        {"0\xB0\x45+0", 5, "0\xB0\x45+5"},   // a GBK character whose trail byte is "E"
        {"0.00E+00\xB0\x45", 12345, "1.23E+04\xB0\x45"},
        {"'0#.,;'0", 5, "0#.,;5"},
        // scientific
        {"0.00E+00", 12345, "1.23E+04"},
        {"0.00E+00", -12345, "-1.23E+04"},
        {"0.00E-00", 0.00012345, "1.23E-04"},
        {"0.00E-00", 12345, "1.23E04"},
        {"0.0E-0", 12345, "1.2E4"},
        {"0.###E+0", 1234.5, "1.235E+3"},
        {"00.0E+0", 12345, "12.3E+3"},
        {"0.00E+00", 0, "0.00E+00"},
        {"0.00e+00", 9.999, "1.00e+01"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatFloat(c.format, c.value), c.expected) << "format " << c.format << " value " << c.value;
}

// Boundaries of the 15 significant digits a double shows, of rounding, and values without digits.
TEST(FormatNumbers, Boundaries)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char *format;
        // Two roundings follow each other: first to 15 significant digits, then half away from
        // zero to the places of the format. 2.675 is stored slightly low, becomes 2.67500000000000
        // in the first step and 2.68 in the second. 12345678901234.25 has 16 digits, so the first
        // step already makes it end in .2 and the format only pads a zero.
        double value;
        // A negative value that rounds to zero keeps the negative section when there is no zero
        // section: -0.0001 gives (0.00). A null here means the long text built in the loop below.
        const char *expected;
    } cases[] = {
        // half away from zero on the decimal digits
        {"0", 0.5, "1"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0", 0.49999999999999994, "1"},   // just below a half: its 15 digits are 0.5
        {"0.0", 0.15, "0.2"},             // 0.1499999999999999944...: 15 digits make it 0.15
        {"0.00", 2.675, "2.68"},
        // an exact tie at the 16th digit goes to the even 15th, as printf rounds
        {"0.00", 12345678901234.25, "12345678901234.20"},
        {"0.00", 12345678901234.75, "12345678901234.80"},
        // beyond 15 significant digits everything is zero
        {"0.0000000000000000", 0.1 + 0.2, "0.3000000000000000"},
        {"0.0000000000000000", 1.0000000000000002, "1.0000000000000000"},
        {"0", 123456789012345678.0, "123456789012346000"},
        // around 1E15
        {"0", 1e15, "1000000000000000"},
        {"#,##0", 1e15, "1,000,000,000,000,000"},
        {"0.00", 999999999999999.9, "1000000000000000.00"},
        {"0", 999999999999999.0, "999999999999999"},
        {"#,##0.00", -1e15, "-1,000,000,000,000,000.00"},
        {"0.00E+00", 1e15, "1.00E+15"},
        // negative zero and values that round to zero
        {"0.00", -0.0, "0.00"},
        {"0.00;(0.00);'zero'", -0.0, "zero"},
        {"0.00;(0.00)", -0.0001, "(0.00)"},
        {"0", -0.0, "0"},
        // no digits at all
        {"0.00", nan, "NAN"},
        {"#,##0", inf, "INF"},
        {"#,##0", -inf, "-INF"},
        // huge and tiny
        {"0", 1e300, nullptr},   // "1" and 300 zeros
        {"0.00E+00", 1.7976931348623157e308, "1.80E+308"},
        {"0.00E+00", 4.9406564584124654e-324, "4.94E-324"},
        {"0.00", 1e-300, "0.00"},
        {"#,##0.##", 123456789.125, "123,456,789.13"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatFloat(c.format, c.value), c.expected ? c.expected : "1" + std::string(300, '0'))
            << "format " << c.format << " value " << c.value;
}

// Formats are kept once read; many of them in turn (more than are kept) still show right.
TEST(FormatNumbers, ManyFormatsInTurn)
{
    // The second round asks for each format again after 149 others, so one that is no longer kept
    // has to be read anew with the same result. The quoted prefix differs per format, so a mix-up
    // shows at once: k = 7 must give k71.50.
    for (int round = 0; round < 2; ++round)
        for (int k = 0; k < 150; ++k)
            ASSERT_EQ(FormatFloat("'k" + std::to_string(k) + "'0.00", 1.5), "k" + std::to_string(k) + "1.50");
}

TEST(FormatCurrencyDigits, Table)
{
    struct Case {
        const char *format;
        // Units are ten-thousandths: 125000 is 12.5. The digits have to come from the integer,
        // since 9007199254740993 is 2^53 + 1, which a double can't hold. INT64_MIN has no positive
        // counterpart in int64_t, so its sign can't be removed by plain negation.
        int64_t units;
        // Rounding comes before the choice of section and before grouping: -49 units are -0.0049,
        // round to 0.00 and show zero, and 9999995000 units are 999999.5 and carry to 1,000,000.
        const char *expected;
    } cases[] = {
        {"", 125000, "12.5"},
        {"", -35000, "-3.5"},
        {"", 1, "0.0001"},
        {"", 30000, "3"},
        {"#,##0.0000", 12345678912, "1,234,567.8912"},
        {"0.00", INT64_MAX, "922337203685477.58"},
        {"#,##0.0000", INT64_MAX, "922,337,203,685,477.5807"},
        {"0.0000", INT64_MIN, "-922337203685477.5808"},
        {"0.00", 5, "0.00"},
        {"0.000", 5, "0.001"},
        {"0.00", 1234565, "123.46"},
        {"0.00;(0.00);-", 0, "-"},
        // a double would lose these digits
        {"0.0000", 9007199254740993, "900719925474.0993"},
        // half away from zero
        {"0", 5000, "1"},
        {"0", -5000, "-1"},
        {"0", 4999, "0"},
        {"0.00", 125, "0.01"},
        {"0.000", 125, "0.013"},
        {"0.000", -125, "-0.013"},
        {"#,##0", 9999995000, "1,000,000"},
        {"0.00;(0.00);'zero'", -49, "zero"},
        {"0.00E+00", INT64_MAX, "9.22E+14"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatCurrency(c.format, TCurrency{c.units}), c.expected)
            << "format " << c.format << " units " << c.units;
}

TEST(FormatDates, Table)
{
    // A date-time is a count of days with the time of day as its fraction, so date and time are
    // simply added.
    const double stamp = EncodeDate(2024, 1, 5) + EncodeTime(13, 7, 9, 45);   // a Friday
    // With no fraction, the empty format and "c" leave the time out.
    const double dateOnly = EncodeDate(2024, 1, 5);
    const double noon = EncodeDate(2024, 1, 5) + EncodeTime(12, 0, 0, 0);
    // Half past midnight is hour 0, which a 12-hour clock shows as 12 am.
    const double early = EncodeDate(2024, 12, 25) + EncodeTime(0, 30, 0, 0);
    struct Case {
        // An m after an hour means minutes, so "h:mm" gives 13:07 while "mm-dd" gives the month.
        // An am/pm marker changes hours that stand before it, so the format must be looked through
        // before the hour is written: "hh:mm am/pm" starts with 01. The marker keeps the case it
        // has in the format.
        const char *format;
        double value;
        // The slash is the place of the date separator, which is a hyphen here, so "yyyy/mm/dd"
        // shows 2024-01-05. Other characters, such as the dots of "YYYY.MM.DD", are copied as they
        // are.
        const char *expected;
    } cases[] = {
        {"", stamp, "2024-01-05 13:07:09"},
        {"", dateOnly, "2024-01-05"},
        {"yyyy-mm-dd", stamp, "2024-01-05"},
        {"yyyy/mm/dd", stamp, "2024-01-05"},
        {"yy/m/d", stamp, "24-1-5"},
        {"YYYY.MM.DD", stamp, "2024.01.05"},
        {"hh:nn:ss.zzz", stamp, "13:07:09.045"},
        {"h:n:s z", stamp, "13:7:9 45"},
        {"h:mm", stamp, "13:07"},
        {"hh:mm am/pm", stamp, "01:07 pm"},
        {"h:nn AM/PM", stamp, "1:07 PM"},
        {"h a/p", stamp, "1 p"},
        {"h AMPM", noon, "12 下午"},
        {"h:nn am/pm", early, "12:30 am"},
        {"mmm", stamp, "一月"},
        {"mmmm", early, "十二月"},
        {"ddd", stamp, "周五"},
        {"dddd", stamp, "星期五"},
        {"ddddd", stamp, "2024-01-05"},
        {"dddddd", stamp, "2024年1月5日"},
        {"c", stamp, "2024-01-05 13:07:09"},
        {"c", dateOnly, "2024-01-05"},
        {"t", stamp, "13:07"},
        {"tt", stamp, "13:07:09"},
        {"'Day' d", stamp, "Day 5"},
        {"\"at\" t", stamp, "at 13:07"},
        {"yyyy年mm月dd日", stamp, "2024年01月05日"},
        {"mm-dd", stamp, "01-05"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatDateTime(c.format, c.value), c.expected) << "format " << c.format;
}

TEST(FormatCalcText, UsesItsDisplayTypeAndFormat)
{
    TRaveCalcText calc(nullptr);
    EXPECT_EQ(calc.FormatValue(1234.5), "1234.5");
    calc.SetDisplayFormat("#,##0.00");
    EXPECT_EQ(calc.FormatValue(1234.5), "1,234.50");
    // The display type decides which syntax the format string is read in; the same setter serves
    // numbers and dates.
    calc.SetDisplayType(dtDateTimeFormat);
    calc.SetDisplayFormat("yyyy-mm-dd");
    EXPECT_EQ(calc.FormatValue(EncodeDate(2020, 2, 29)), "2020-02-29");
    // The date format is still set here. A value outside the range of dates falls back to plain
    // number text and does not raise.
    EXPECT_EQ(calc.FormatValue(-1e9), "-1000000000");   // no date: shown as a number
}
