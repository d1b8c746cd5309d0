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

TEST(Gbk, ReplacementIsTheSameWhereverTheTextIsCut)
{
    // Pieces with their GBK form, placed at every offset around the places where long text
    // is handed to the converter piece by piece.
    struct Piece { std::string utf8, gbk; };
    const Piece pieces[] = {
        {"\xF0\x9F\x98\x80", "?"},                  // emoji: not in GBK
        {"\xE6\x8A\xA5", "报"},                      // three bytes, in GBK
        {"\xC3\xA9", "\xA8\xA6"},                   // é
        {"\xC3" "b", "?b"},                         // broken two-byte sequence
        {"\xE6\x8A" "c", "?c"},                     // broken three-byte sequence
        {"\xFF", "?"},
        {"\x80", "?"},                              // stray continuation byte
        {"\xF4\x90\x80\x80", "?"},                  // beyond U+10FFFF
    };
    for (const Piece &p : pieces)
        for (size_t lead = 0; lead < 140; ++lead)
            for (size_t repeat : {1, 3}) {
                std::string text(lead, 'a'), expected(lead, 'a');
                for (size_t i = 0; i < repeat; ++i) {
                    text += p.utf8;
                    expected += p.gbk;
                }
                text += "z";
                expected += "z";
                ASSERT_EQ(fromUtf8(text), expected) << lead << " " << repeat;
            }
    // A sequence cut off at the very end.
    for (size_t lead : {63, 64, 127, 255})
        EXPECT_EQ(fromUtf8(std::string(lead, 'a') + "\xE6\x8A"), std::string(lead, 'a') + "?");
    // GBK that is not GBK, in the other direction.
    for (size_t lead = 56; lead < 72; ++lead)
        EXPECT_EQ(toUtf8(std::string(lead, 'a') + "\x81" "\x20" "\xB1\xA8"),
                  std::string(lead, 'a') + "\xEF\xBF\xBD \xE6\x8A\xA5");
}

TEST(Gbk, LongTextGbkCannotHoldIsReplacedCharacterByCharacter)
{
    // Every character that GBK cannot hold once cost a conversion of the text after it; these
    // sizes make that show in the suite's time.
    std::string emoji;
    for (int i = 0; i < 100000; ++i)
        emoji += "\xF0\x9F\x98\x80";
    EXPECT_EQ(fromUtf8(emoji), std::string(100000, '?'));
    EXPECT_EQ(fromUtf8(std::string(29168, '\xFF')), std::string(29168, '?'));
    std::string mixed, expected;
    for (int i = 0; i < 50000; ++i) {
        mixed += "\xE6\x8A\xA5\xF0\x9F\x98\x80";
        expected += "报?";
    }
    EXPECT_EQ(fromUtf8(mixed), expected);
    EXPECT_EQ(toUtf8(std::string(100000, '\xFF')), [] {
        std::string s;
        for (int i = 0; i < 100000; ++i)
            s += "\xEF\xBF\xBD";
        return s;
    }());
}
