// Text widths come from the pack's font manager; these tests need it linked.
#include "report_service/RvrptGlobal.h"

#include <gtest/gtest.h>

using namespace quillmark::report;
using quillmark::pack::fsBold;

TEST(RvrptGlobalFont, TextWidthInchIsThePackWidthInInches)
{
    // Arial 10 pt "Hello" is 2.278 em wide in Arial's metrics: 22.8 pt, 0.316 in.
    const double hello = TextWidthInch("Arial", 10, 0, "Hello");
    EXPECT_NEAR(hello, 0.316, 0.02);
    EXPECT_EQ(TextWidthInch("Arial", 10, 0, ""), 0.0);
    EXPECT_NEAR(TextWidthInch("Arial", 10, 0, "HelloHello"), 2 * hello, 0.01);
    EXPECT_NEAR(TextWidthInch("Arial", 20, 0, "Hello"), 2 * hello, 0.02);
    EXPECT_GT(TextWidthInch("Arial", 10, fsBold, "Hello"), hello);
}

TEST(RvrptGlobalFont, ChineseTextIsMeasured)
{
    // A CJK character is one em wide: 9 pt each, four of them 0.5 in.
    EXPECT_NEAR(TextWidthInch("宋体", 9, 0, "打印报表"), 0.5, 0.03);
}
