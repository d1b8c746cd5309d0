// Attribute notations of the built layouts: alignment words, width fractions, font specs and
// the tokens of parameter expressions.
#include "report_service/LayoutNotation.h"

#include <gtest/gtest.h>

using namespace quillmark::report;
namespace pack = quillmark::pack;

// The whole text is compared after trimming and without regard to case. Whatever matches neither
// Center nor Right gives 1, the value for Left, so misspellings and "Right Center" do too.
TEST(ListNotation, AlignWords)
{
    struct Case { const char *text; int ordinal; };
    const Case cases[] = {
        {"Center", 0}, {"center", 0}, {"  CENTER \t", 0}, {"Right", 2}, {" right ", 2},
        {"RIGHT", 2}, {"", 1}, {"Left", 1}, {"Centre", 1}, {"Rigth", 1}, {"Right Center", 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AlignWordOrdinal(c.text), c.ordinal) << "[" << c.text << "]";
}

// One percent sign is needed, before or after the number. Results have no upper limit at 100%, but
// zero, negative or unreadable values fall back to 0.1, and a comma does not work as the decimal
// point.
TEST(ListNotation, LengthBaseFractions)
{
    struct Case { const char *text; double fraction; };
    const Case cases[] = {
        {"25%", 0.25}, {"%30", 0.30}, {" 25 % ", 0.25}, {"150%", 1.5}, {"12.5%", 0.125},
        {"25", 0.1}, {"", 0.1}, {"0%", 0.1}, {"-20%", 0.1}, {"%", 0.1}, {"25%%", 0.1},
        {"abc%", 0.1}, {"2,5%", 0.1},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(LengthBaseFraction(c.text), c.fraction) << "[" << c.text << "]";
}

TEST(ListNotation, FontSpecs)
{
    struct Case {
        const char *spec;
        const char *face;
        int size;
        pack::TFontStyles style;
    };
    // A value that cannot be used leaves the earlier one in place: 10.5 is not a whole number, so
    // "Size:14;Size:10.5" stays at 14. A later Style replaces the earlier one instead of adding to
    // it. Within a style list, words stop at the first empty entry, and " Italic" with its leading
    // blank is not recognised.
    const Case cases[] = {
        {"", "Arial", 10, 0},
        {"   ", "Arial", 10, 0},
        {"Font:SimSun;Size:12;Style:Bold", "SimSun", 12, pack::fsBold},
        {" font : 宋体 ; SIZE : 9 ", "宋体", 9, 0},
        {"Size:10.5", "Arial", 10, 0},
        {"Size:14;Size:10.5", "Arial", 14, 0},
        {"Size:x", "Arial", 10, 0},
        {"Style:Bold, Italic", "Arial", 10, pack::fsBold},
        {"Style:bold,ITALIC,underline,StrikeOut",
         "Arial", 10, pack::fsBold | pack::fsItalic | pack::fsUnderline | pack::fsStrikeOut},
        {"Style:Bold;Style:Italic", "Arial", 10, pack::fsItalic},
        {"Style:Bold;Style:", "Arial", 10, pack::fsBold},
        {"Style:Bold,,Italic", "Arial", 10, pack::fsBold},
        {"Font:SimSun;Font:", "SimSun", 10, 0},
        {"Font:SimSun:Extra", "SimSun", 10, 0},
        {"Colour:Red;Font:SimHei", "SimHei", 10, 0},
        // The items stop at the first empty one.
        {"Font:SimSun;;Size:20", "SimSun", 10, 0},
        {"Font", "Arial", 10, 0},
    };
    for (const auto &c : cases) {
        const TFontSpec spec = ParseFontSpecText(c.spec);
        EXPECT_EQ(spec.Face, c.face) << "[" << c.spec << "]";
        EXPECT_EQ(spec.Size, c.size) << "[" << c.spec << "]";
        EXPECT_EQ(spec.Style, c.style) << "[" << c.spec << "]";
    }
}

namespace {

// Kind 1 is a quoted literal, 2 is a name, and 0 is an empty operand, whether written as '' or
// left out between plus signs.
struct Token { int kind; std::string text; };

// NextExprToken shortens rest on each call, so repeating it until rest is empty yields the tokens
// in order. An empty expression gives no tokens.
std::vector<Token> Tokens(const std::string &expr)
{
    std::vector<Token> out;
    std::string rest = expr;
    while (!rest.empty()) {
        // Starting from -1, which no expected token uses, makes a call that sets no kind show up
        // as a mismatch.
        int kind = -1;
        std::string token;
        // The size is kept so that a call that consumes nothing ends the loop instead of hanging
        // the test.
        const size_t before = rest.size();
        NextExprToken(rest, kind, token);
        out.push_back({kind, token});
        if (rest.size() >= before)
            break;   // must always consume something
    }
    return out;
}

} // namespace

TEST(ListNotation, ExpressionTokens)
{
    struct Case { const char *expr; std::vector<Token> tokens; };
    // A quote closes the literal when a plus sign or the end follows, blanks aside. So 'it's fine'
    // stays whole, 'a' x runs on to the end as a' x, and a plus inside quotes does not split.
    // Doubled quotes stay doubled, and blanks around a literal's text are trimmed.
    const Case cases[] = {
        {"'第 '+Report.CurrentPage+'/'+Report.TotalPages+'页'",
         {{1, "第"}, {2, "Report.CurrentPage"}, {1, "/"}, {2, "Report.TotalPages"}, {1, "页"}}},
        {"Name", {{2, "Name"}}},
        {"'a'+'b'", {{1, "a"}, {1, "b"}}},
        {"''", {{0, ""}}},
        {"'' + X", {{0, ""}, {2, "X"}}},
        {"'a+b'", {{1, "a+b"}}},
        {"'it''s'", {{1, "it''s"}}},
        {"'it's fine'", {{1, "it's fine"}}},
        {"'open", {{1, "open"}}},
        {"'open + X", {{1, "open + X"}}},
        {"  'x'  +  Y  ", {{1, "x"}, {2, "Y"}}},
        {"My Name + B", {{2, "My Name"}, {2, "B"}}},
        {"O'Neil", {{2, "O'Neil"}}},
        {"A++B", {{2, "A"}, {0, ""}, {2, "B"}}},
        {"+A", {{0, ""}, {2, "A"}}},
        {"'a' x", {{1, "a' x"}}},
    };
    for (const auto &c : cases) {
        const auto got = Tokens(c.expr);
        // The sizes must agree before the loop below, which indexes the expected tokens by the
        // position in got.
        ASSERT_EQ(got.size(), c.tokens.size()) << c.expr;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].kind, c.tokens[i].kind) << c.expr << " #" << i;
            EXPECT_EQ(got[i].text, c.tokens[i].text) << c.expr << " #" << i;
        }
    }
}

// The plus sign is consumed together with the token before it, so the rest begins directly at the
// next operand. After the last token the rest is empty, which is what ends the loop in Tokens.
TEST(ListNotation, TokenLeavesTheRestTrimmed)
{
    std::string rest = "'第 '+Report.CurrentPage";
    int kind = 0;
    std::string token;
    NextExprToken(rest, kind, token);
    EXPECT_EQ(rest, "Report.CurrentPage");
    NextExprToken(rest, kind, token);
    EXPECT_EQ(rest, "");
    EXPECT_EQ(kind, 2);
}
