#include "classlib/Gbk.h"

#include <gtest/gtest.h>

using namespace quillmark::classlib;

TEST(Gbk, LiteralsAreGbkAndRoundTrip)
{
    const std::string gbk = "打印报表";   // GBK in the binary
    ASSERT_EQ(gbk.size(), 8u);
    EXPECT_EQ(static_cast<unsigned char>(gbk[0]), 0xB4);
    EXPECT_EQ(toUtf8(gbk), std::string(u8"打印报表", u8"打印报表" + 12));
    EXPECT_EQ(fromUtf8(toUtf8(gbk)), gbk);
    EXPECT_EQ(fromQString(toQString(gbk)), gbk);
    EXPECT_EQ(toQString(gbk), QString::fromUtf8(toUtf8(gbk).c_str()));
}

TEST(Gbk, EveryDoubleByteCharacterRoundTrips)
{
    std::string all;
    for (int lead = 0x81; lead <= 0xFE; ++lead)
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            std::string ch{static_cast<char>(lead), static_cast<char>(trail)};
            if (toUtf8(ch) != "\xEF\xBF\xBD")
                all += ch;
        }
    EXPECT_GT(all.size(), 2u * 21000);
    EXPECT_EQ(fromUtf8(toUtf8(all)), all);
}

TEST(Gbk, WhatCannotConvertIsReplacedNotDropped)
{
    EXPECT_EQ(fromUtf8("a\xF0\x9F\x98\x80" "b"), "a?b");       // emoji: not in GBK
    EXPECT_EQ(fromUtf8("a\xC3" "b"), "a?b");                 // broken UTF-8
    EXPECT_EQ(toUtf8("a\x81"), "a\xEF\xBF\xBD");             // lead byte at the end
    EXPECT_EQ(toUtf8(""), "");
}

TEST(Gbk, CaseFoldingStepsOverDoubleByteCharacters)
{
    // 0xB0 0x41 is one GBK character whose trail byte is 'A'.
    const std::string mixed = "Ab\xB0\x41z";
    EXPECT_EQ(AsciiLower(mixed), "ab\xB0\x41z");
    EXPECT_EQ(AsciiUpper(mixed), "AB\xB0\x41Z");
    EXPECT_TRUE(SameText("RvCustom", "RVCUSTOM"));
    EXPECT_FALSE(SameText("\xB0\x41", "\xB0\x61"));
    EXPECT_EQ(Trim(" \t报表\r\n"), "报表");
    EXPECT_EQ(Trim("  "), "");
}
