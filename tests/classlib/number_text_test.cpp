/*
 * Checks conversion between numbers and text both ways: up to 15 significant digits, a decimal
 * point whatever the process locale, and parsing that accepts the whole text or nothing. One table
 * of doubles drives two parameterised tests, one for the exact text and one for reading it back.
 * In the parse tables an empty optional marks input that must be refused, and the strict functions
 * raise EConvertError for such input.
 */
#include "classlib/Errors.h"
#include "classlib/NumberText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

using namespace quillmark::classlib;

namespace {

struct FloatCase {
    double value;
    const char *text;
};

// Plain notation holds from 0.0001 to below 1E15, scientific outside it, with no plus sign or
// padding in the exponent. 0.1 + 0.2 is stored as about 0.30000000000000004 and rounds to 0.3. In
// 1234567890123.125 the 13 digits before the point leave two after it, and the tie keeps the even
// 2; in .375 the odd 7 goes up to 8.
const FloatCase kFloatCases[] = {
    {0.0, "0"},
    {-0.0, "0"},
    {1.0, "1"},
    {-3.0, "-3"},
    {2.5, "2.5"},
    {0.1 + 0.2, "0.3"},
    {1.0 / 3.0, "0.333333333333333"},
    {2.0 / 3.0, "0.666666666666667"},
    {100.0, "100"},
    {123456.789, "123456.789"},
    {0.0001, "0.0001"},
    {0.00012345, "0.00012345"},
    {0.00001, "1E-5"},
    {0.00005, "5E-5"},
    {-0.000015, "-1.5E-5"},
    {1e-300, "1E-300"},
    {999999999999999.0, "999999999999999"},
    {100000000000000.0, "100000000000000"},
    {1e15, "1E15"},
    {1.5e15, "1.5E15"},
    {1e20, "1E20"},
    {-2.5e100, "-2.5E100"},
    // Rounding to 15 digits carries into a new leading digit and may switch to scientific.
    {9999999999999999.0, "1E16"},
    {999999999999999.9, "1E15"},
    {0.99999999999999999, "1"},
    // Ties in the decimal digits go to the even digit.
    {1.0000000000000025, "1"},        // shortest digits 1.0000000000000024: below the tie
    {1234567890123.125, "1234567890123.12"},
    {1234567890123.375, "1234567890123.38"},
    {-1234567890123.125, "-1234567890123.12"},
    {std::numeric_limits<double>::max(), "1.79769313486232E308"},
    {std::numeric_limits<double>::denorm_min(), "5E-324"},
};

// The fixture is empty and just carries the parameter type; GetParam returns the table row of the
// current run.
class FloatToStrTable : public ::testing::TestWithParam<FloatCase> {};

} // namespace

TEST_P(FloatToStrTable, GeneralFormat)
{
    EXPECT_EQ(FloatToStr(GetParam().value), GetParam().text);
}

TEST_P(FloatToStrTable, TextReadsBackWithinFifteenDigits)
{
    const double v = GetParam().value;
    // The largest double is written as 1.79769313486232E308, which is above the real maximum of
    // about 1.797693134862316E308, so reading it overflows.
    if (std::fabs(v) == std::numeric_limits<double>::max())
        GTEST_SKIP() << "rounded up to 15 digits the largest double no longer reads back";
    auto back = TryStrToFloat(FloatToStr(v));
    ASSERT_TRUE(back.has_value()) << FloatToStr(v);
    // Zero is compared directly, because the relative error below would divide by it.
    if (v == 0) {
        EXPECT_EQ(*back, 0.0);
    } else {
        // Rounding to 15 digits changes a value by at most 5e-15 of its size, so 1e-14 leaves room
        // for the rounding of parsing and division.
        EXPECT_LE(std::fabs(*back - v) / std::fabs(v), 1e-14);
    }
}

INSTANTIATE_TEST_SUITE_P(NumberText, FloatToStrTable, ::testing::ValuesIn(kFloatCases));

TEST(NumberText, FloatToStrSpecialValues)
{
    EXPECT_EQ(FloatToStr(std::numeric_limits<double>::quiet_NaN()), "NAN");
    EXPECT_EQ(FloatToStr(std::numeric_limits<double>::infinity()), "INF");
    EXPECT_EQ(FloatToStr(-std::numeric_limits<double>::infinity()), "-INF");
}

TEST(NumberText, FloatParseTable)
{
    struct Case {
        const char *text;
        std::optional<double> value;
    };
    // A number too small for a double becomes 0, while one too large is refused. ".5" and "5."
    // pass, but a point needs a digit on at least one side. Hexadecimal, "inf" and "nan" are
    // refused although the C function strtod takes them.
    const Case cases[] = {
        {"0", 0.0},          {"1.5", 1.5},       {"-1.5", -1.5},     {"+2", 2.0},
        {"  3.25  ", 3.25},  {"\t4\n", 4.0},     {".5", 0.5},        {"5.", 5.0},
        {"1e3", 1000.0},     {"1E-3", 0.001},    {"2.5e+2", 250.0},  {"-0", 0.0},
        {"1e-400", 0.0},     {"0e999", 0.0},     {"000.1e1", 1.0},
        {"", std::nullopt},  {" ", std::nullopt}, {".", std::nullopt}, {"-", std::nullopt},
        {"1,5", std::nullopt}, {"abc", std::nullopt}, {"1e", std::nullopt},
        {"1e+", std::nullopt}, {"1.2.3", std::nullopt}, {"1 2", std::nullopt},
        {"inf", std::nullopt}, {"nan", std::nullopt}, {"0x10", std::nullopt},
        {"1e400", std::nullopt}, {"-1e400", std::nullopt}, {"12abc", std::nullopt},
        {"--1", std::nullopt}, {"e5", std::nullopt},
    };
    for (const auto &c : cases) {
        auto v = TryStrToFloat(c.text);
        // Stops before the dereference below if just one side holds a value.
        ASSERT_EQ(v.has_value(), c.value.has_value()) << '"' << c.text << '"';
        if (v) {
            EXPECT_DOUBLE_EQ(*v, *c.value) << '"' << c.text << '"';
        }
    }
}

TEST(NumberText, IntegerParseTable)
{
    struct Case {
        const char *text;
        std::optional<int32_t> value;
    };
    // "$" and "0x" both introduce hexadecimal, and a sign goes before the prefix, so "-$10" is
    // -16. The values at both ends of the 32-bit range pass, and those one step beyond are refused
    // rather than wrapped.
    const Case cases[] = {
        {"0", 0},
        {"42", 42},
        {"-42", -42},
        {"+7", 7},
        {"  12 ", 12},
        {"$FF", 255},
        {"0x1a", 26},
        {"-$10", -16},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int32_t>::min()},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"1.0", std::nullopt},
        {"1e3", std::nullopt},
        {"12a", std::nullopt},
        {"$FG", std::nullopt},
        {"1 2", std::nullopt},
    };
    for (const auto &c : cases) {
        auto v = TryStrToInt(c.text);
        ASSERT_EQ(v.has_value(), c.value.has_value()) << '"' << c.text << '"';
        if (v) {
            EXPECT_EQ(*v, *c.value) << '"' << c.text << '"';
        }
    }
    EXPECT_EQ(TryStrToInt64("9223372036854775807"), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(TryStrToInt64("-9223372036854775808"), std::numeric_limits<int64_t>::min());
    EXPECT_FALSE(TryStrToInt64("9223372036854775808").has_value());
    EXPECT_EQ(TryStrToInt64("4294967296"), 4294967296LL);
}

TEST(NumberText, StrictConversionsRaise)
{
    EXPECT_EQ(StrToInt(" 12"), 12);
    EXPECT_DOUBLE_EQ(StrToFloat("1.25"), 1.25);
    // The message is compared as well as the type, so the exception is caught by hand; it quotes
    // the input in full.
    try {
        StrToInt("12x");
        FAIL() << "no exception";
    } catch (const EConvertError &e) {
        EXPECT_STREQ(e.what(), "'12x' is not a valid integer value");
    }
    try {
        StrToFloat("1,5");
        FAIL() << "no exception";
    } catch (const EConvertError &e) {
        EXPECT_STREQ(e.what(), "'1,5' is not a valid floating point value");
    }
}

TEST(NumberText, IntToStr)
{
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(-3), "-3");
    // The lowest 64-bit value has no positive counterpart, so it cannot be written by negating it
    // first.
    EXPECT_EQ(IntToStr(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
}

TEST(NumberText, IgnoresTheProcessLocale)
{
    // Systems spell the same locale differently, so both forms are tried; setlocale returns null
    // for one that is not installed.
    const char *locales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"};
    const char *chosen = nullptr;
    for (const char *name : locales)
        if (std::setlocale(LC_NUMERIC, name)) {
            chosen = name;
            break;
        }
    if (!chosen)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    // Without a comma in force the checks below would prove nothing.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    EXPECT_EQ(FloatToStr(2.5), "2.5");
    EXPECT_EQ(FloatToStr(1.5e-5), "1.5E-5");
    EXPECT_EQ(TryStrToFloat("2.5"), 2.5);
    EXPECT_FALSE(TryStrToFloat("2,5").has_value());
    // The locale belongs to the whole process, so it is put back for the tests that run later.
    std::setlocale(LC_NUMERIC, "C");
}
