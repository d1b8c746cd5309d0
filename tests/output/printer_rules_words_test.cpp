// The word routines of justified printed lines and the 9-point font rule, on GBK text.
#include "output/RvPrinter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quillmark;
using namespace quillmark::output;

namespace {

struct WordCase {
    const char *name;
    std::string text;
    int innerSpaces;
    std::string firstWord;      // CutFirstWord: the word
    std::string afterWord;      // CutFirstWord: what stays in the text
    std::string leadingSpaces;  // CutLeadingSpaces: the spaces
    std::string afterSpaces;    // CutLeadingSpaces: what stays in the text
};

// GBK bytes come from the narrow literals (the sources compile to GBK).
const WordCase kWordCases[] = {
    {"empty", "", 0, "", "", "", ""},
    {"two_spaces_ab_space_cd", "  ab cd", 1, "  ab", " cd", "  ", "ab cd"},
    {"one_word", "abc", 0, "abc", "", "", "abc"},
    {"three_spaces", "   ", -3, "   ", "", "   ", ""},
    {"inner_and_outer_spaces", "  a b  c ", 3, "  a", " b  c ", "  ", "a b  c "},
    {"no_spaces", "abcdef", 0, "abcdef", "", "", "abcdef"},
    {"starts_with_letter", "ab  ", 0, "ab", "  ", "", "ab  "},
    {"gbk_two_chars_space_ab", "中文 ab", 1, "中文", " ab", "", "中文 ab"},
    {"gbk_words", " 报表 打印  预览 ", 3, " 报表", " 打印  预览 ", " ", "报表 打印  预览 "},
    {"gbk_without_spaces", "正在生成第页", 0, "正在生成第页", "", "", "正在生成第页"},
    // The full-width space of GBK and control characters are not spaces.
    {"fullwidth_space", "中\xA1\xA1文", 0, "中\xA1\xA1文", "", "", "中\xA1\xA1文"},
    {"leading_fullwidth_space", "\xA1\xA1" "ab cd", 1, "\xA1\xA1" "ab", " cd", "",
     "\xA1\xA1" "ab cd"},
    {"tab_is_no_space", "a\tb c", 1, "a\tb", " c", "", "a\tb c"},
    {"leading_tab", "\t ab", 1, "\t", " ab", "", "\t ab"},
    // A lead byte takes the next byte with it even when that byte is 0x20: one character.
    {"lead_byte_before_0x20", "a\x81\x20" "b c", 1, "a\x81\x20" "b", " c", "", "a\x81\x20" "b c"},
    {"spaces_then_lead_byte_pair", "  \x81\x20 x", 1, "  \x81\x20", " x", "  ", "\x81\x20 x"},
    // A lead byte at the very end stands alone.
    {"dangling_lead_byte", "ab \x81", 1, "ab", " \x81", "", "ab \x81"},
};

void PrintTo(const WordCase &c, std::ostream *os) { *os << c.name; }

class WordRoutines : public ::testing::TestWithParam<WordCase> {};

TEST_P(WordRoutines, CountInnerSpaces)
{
    EXPECT_EQ(GbkCountInnerSpaces(GetParam().text), GetParam().innerSpaces);
}

TEST_P(WordRoutines, CutFirstWord)
{
    std::string text = GetParam().text;
    std::string word = "stale";
    GbkCutFirstWord(text, word);
    EXPECT_EQ(word, GetParam().firstWord);
    EXPECT_EQ(text, GetParam().afterWord);
    EXPECT_EQ(word + text, GetParam().text);   // nothing lost, nothing split
}

TEST_P(WordRoutines, CutLeadingSpaces)
{
    std::string text = GetParam().text;
    std::string spaces = "stale";
    GbkCutLeadingSpaces(text, spaces);
    EXPECT_EQ(spaces, GetParam().leadingSpaces);
    EXPECT_EQ(text, GetParam().afterSpaces);
}

// The printer renderer answers the renderer's virtual word routines with these rules.
TEST_P(WordRoutines, ThePrinterRendererUsesThemThroughItsBase)
{
    output::TRvPrinter printer;
    pack::TRPRender &render = printer;
    const std::string original = GetParam().text;
    EXPECT_EQ(render.CountInnerSpaces(original), GetParam().innerSpaces);
    std::string text = original, word;
    render.CutFirstWord(text, word);
    EXPECT_EQ(word, GetParam().firstWord);
    EXPECT_EQ(text, GetParam().afterWord);
    text = original;
    std::string spaces;
    render.CutLeadingSpaces(text, spaces);
    EXPECT_EQ(spaces, GetParam().leadingSpaces);
    EXPECT_EQ(text, GetParam().afterSpaces);
}

INSTANTIATE_TEST_SUITE_P(Table, WordRoutines, ::testing::ValuesIn(kWordCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The way a justified line is taken apart: leading spaces, then one word at a time.
TEST(WordRoutinesLine, ALineFallsApartIntoItsWordsAndBackTogether)
{
    const std::string line = "  合计 金额  12.50 元 ";
    std::string rest = line, spaces, word;
    EXPECT_EQ(GbkCountInnerSpaces(rest), 4);
    GbkCutLeadingSpaces(rest, spaces);
    EXPECT_EQ(spaces, "  ");
    std::vector<std::string> words;
    while (!rest.empty()) {
        GbkCutFirstWord(rest, word);
        words.push_back(word);
    }
    const std::vector<std::string> expected = {"合计", " 金额", "  12.50", " 元", " "};
    EXPECT_EQ(words, expected);
}

struct SizeCase {
    double points;
    bool nine;
};

const SizeCase kSizeCases[] = {
    {9.0, true},   {9.4, true},    {8.51, true},  {9.49, true},  {8.5, false},
    {9.5, false},  {10.0, false},  {8.0, false},  {-9.0, true},  {-8.6, true},
    {-8.5, false}, {-9.5, false},  {0.0, false},  {90.0, false}, {18.0, false},
};

TEST(NinePointRule, SizesThatRoundToNine)
{
    for (const SizeCase &c : kSizeCases)
        EXPECT_EQ(FontSizeRoundsToNine(c.points), c.nine) << c.points;
}

TEST(NinePointRule, RoundsHalfToEven)
{
    EXPECT_EQ(RoundHalfEven(8.5), 8);
    EXPECT_EQ(RoundHalfEven(9.5), 10);
    EXPECT_EQ(RoundHalfEven(-8.5), -8);
    EXPECT_EQ(RoundHalfEven(-9.5), -10);
    EXPECT_EQ(RoundHalfEven(82.5), 82);
    EXPECT_EQ(RoundHalfEven(83.5), 84);
    EXPECT_EQ(RoundHalfEven(9.4), 9);
}

TEST(NinePointRule, HeightAtThePrintersResolution)
{
    EXPECT_EQ(NinePointHeight(600), -75);
    EXPECT_EQ(NinePointHeight(300), -38);   // 37.5 rounds away from zero
    EXPECT_EQ(NinePointHeight(100), -13);   // 12.5
    EXPECT_EQ(NinePointHeight(1200), -150);
    EXPECT_EQ(NinePointHeight(72), -9);
    EXPECT_EQ(MulDiv(-9, 300, 72), -38);
    EXPECT_EQ(MulDiv(1, 2, 0), -1);
}

} // namespace
