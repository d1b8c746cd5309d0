// A text column's shared byte buffer: every value reads back as last set, through growth,
// edits in place, values longer than the short form and values copied from the same column.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/MemDataSet.h"

using quillmark::classlib::TBufferedDataSet;

namespace {

struct Step {
    size_t index;
    std::string text;
};

struct TextsCase {
    const char *name;
    size_t size;
    std::vector<Step> steps;
};

class ColumnTextsTest : public ::testing::TestWithParam<TextsCase> {};

TEST_P(ColumnTextsTest, ValuesReadBackAsLastSet)
{
    const TextsCase &c = GetParam();
    TBufferedDataSet::TTexts texts;
    texts.resize(c.size);
    std::vector<std::string> expected(c.size);
    for (const Step &s : c.steps) {
        texts.Set(s.index, s.text);
        expected[s.index] = s.text;
        for (size_t i = 0; i < c.size; ++i)
            ASSERT_EQ(texts[i], expected[i]) << "value " << i << " after setting " << s.index;
    }
    texts.resize(c.size + 2);   // grown values are empty, the others stay
    for (size_t i = 0; i < c.size + 2; ++i)
        EXPECT_EQ(texts[i], i < c.size ? expected[i] : std::string()) << "value " << i;
}

const std::string kChinese = "\xB1\xB1\xBE\xA9\xBB\xAA\xC1\xAA";   // GBK
const std::string kLong((size_t(1) << 24) + 5, 'x');                // beyond the short form

INSTANTIATE_TEST_SUITE_P(
    Edits, ColumnTextsTest,
    ::testing::Values(TextsCase{"all_empty", 3, {}},
                      TextsCase{"in_order", 3, {{0, "a"}, {1, kChinese}, {2, "XS20260001"}}},
                      TextsCase{"shorter_in_place", 2, {{0, "abcdef"}, {1, "z"}, {0, "ab"}, {0, ""}, {0, "q"}}},
                      TextsCase{"longer_moves", 2, {{0, "ab"}, {1, "cd"}, {0, "abcdefgh"}, {1, "c"}}},
                      TextsCase{"embedded_nul", 1, {{0, std::string("a\0b", 3)}}},
                      TextsCase{"long_value", 3, {{0, "head"}, {1, kLong}, {2, "tail"}, {1, "short"}, {1, kLong}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ColumnTextsTest, ValueCopiedFromTheSameColumn)
{
    TBufferedDataSet::TTexts texts;
    texts.resize(2);
    texts.Set(0, "first value");
    texts.Set(1, texts[0]);
    texts.Set(0, texts[0].substr(6));
    EXPECT_EQ(texts[0], "value");
    EXPECT_EQ(texts[1], "first value");
}

} // namespace
