/*
 * Checks TCurrency, a 64-bit count of ten-thousandths, in its conversions from text and doubles
 * and back to text, with rounding and range limits.
 */
#include "classlib/DataSet.h"

#include <gtest/gtest.h>

using namespace quillmark::classlib;

TEST(Currency, TextIsReadExactly)
{
    struct Row { const char *text; int64_t units; const char *shown; };
    // Digits past the fourth decimal round to the nearest unit and exact halves go to the even
    // one: 0.00005 gives 0, 0.00015 gives 2.
    const Row rows[] = {
        {"12.34", 123400, "12.34"}, {" -0.5 ", -5000, "-0.5"}, {"+7", 70000, "7"}, {".25", 2500, "0.25"},
        {"3.", 30000, "3"}, {"0.0001", 1, "0.0001"}, {"0.00005", 0, "0"}, {"0.00015", 2, "0.0002"},
        {"0.000051", 1, "0.0001"}, {"-0.00015", -2, "-0.0002"}, {"1234567.89", 12345678900, "1234567.89"},
        {"922337203685477.5807", INT64_MAX, "922337203685477.5807"}, {"00012.3400", 123400, "12.34"},
    };
    for (const Row &r : rows) {
        auto v = TryTextToCurrency(r.text);
        ASSERT_TRUE(v) << r.text;
        EXPECT_EQ(v->units, r.units) << r.text;
        EXPECT_EQ(CurrencyToText(*v), r.shown) << r.text;
    }
    // 922337203685477.5808 is one unit above INT64_MAX.
    const char *bad[] = {"", ".", "+", "-", "1e5", "1,5", "12.3.4", "abc", "922337203685477.5808",
                         "99999999999999999999", "1 2"};
    for (const char *b : bad)
        EXPECT_FALSE(TryTextToCurrency(b)) << b;
    // INT64_MIN has no positive counterpart, so negating it first would overflow.
    EXPECT_EQ(CurrencyToText(TCurrency{INT64_MIN}), "-922337203685477.5808");
}

TEST(Currency, DoublesRoundToTheNearestUnit)
{
    EXPECT_EQ(TryDoubleToCurrency(0.1)->units, 1000);
    EXPECT_EQ(TryDoubleToCurrency(-2.00005)->units, -20000);   // nearest, 2.00005 is not exact
    EXPECT_EQ(TryDoubleToCurrency(1e14)->units, 1000000000000000000);
    // This would need 1e19 units, beyond the 64-bit limit of about 9.22e18.
    EXPECT_FALSE(TryDoubleToCurrency(1e15));
    EXPECT_FALSE(TryDoubleToCurrency(1.0 / 0.0));
    EXPECT_FALSE(TryDoubleToCurrency(0.0 / 0.0));
}
