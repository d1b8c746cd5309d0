#include "classlib/Errors.h"
#include "classlib/Strings.h"

#include <gtest/gtest.h>

using namespace quillmark::classlib;

TEST(Strings, NamesAndValuesSplitAtTheFirstEquals)
{
    TStringList list{"Title=月报", "a=b=c", "plain", "=novalue", "empty="};
    struct Row { int index; const char *name; const char *value; };
    const Row rows[] = {
        {0, "Title", "月报"}, {1, "a", "b=c"}, {2, "", ""}, {3, "", "novalue"}, {4, "empty", ""},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(list.Names(r.index), r.name) << r.index;
        EXPECT_EQ(list.ValueFromIndex(r.index), r.value) << r.index;
    }
}

TEST(Strings, NamesAreComparedWithoutAsciiCase)
{
    TStringList list{"plain", "DataCount=12", "SortFields=Name"};
    EXPECT_EQ(list.IndexOfName("datacount"), 1);
    EXPECT_EQ(list.Values("DATACOUNT"), "12");
    EXPECT_EQ(list.Values("missing"), "");
    // A line without "=" has no name: neither its text nor the empty name finds it.
    EXPECT_EQ(list.IndexOfName("plain"), -1);
    EXPECT_EQ(list.IndexOfName(""), -1);
    // Double-byte names: the case of ASCII letters only.
    TStringList cn{"报表A=1"};
    EXPECT_EQ(cn.Values("报表a"), "1");
    EXPECT_EQ(cn.IndexOfName("报表"), -1);
}

TEST(Strings, TrailByteEqualsIsNotASeparator)
{
    // 0x81 0x3D is one double-byte character whose trail byte is '='.
    TStringList list;
    list.Add(std::string("k\x81=x=1"));
    EXPECT_EQ(list.Names(0), std::string("k\x81=x"));
    EXPECT_EQ(list.ValueFromIndex(0), "1");
}

TEST(Strings, SettingValuesAddsReplacesAndRemoves)
{
    TStringList list{"a=1", "B=2", "c=3"};
    list.SetValues("b", "20");          // replaces, the line takes the caller's spelling
    EXPECT_EQ(list.Strings(1), "b=20");
    list.SetValues("d", "4");           // appends
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Strings(3), "d=4");
    list.SetValues("A", "");            // an empty value removes the line
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.IndexOfName("a"), -1);
    list.SetValues("zz", "");           // removing what is not there changes nothing
    EXPECT_EQ(list.Count(), 3);
    list.SetValueFromIndex(0, "x");
    EXPECT_EQ(list.Strings(0), "b=x");
    list.SetValueFromIndex(0, "");
    EXPECT_EQ(list.Text(), "c=3\nd=4");
}

TEST(Strings, TextSplitsAtEveryLineBreak)
{
    TStringList list;
    list.SetText("a=1\r\nb=2\nc=3\rd=4\n\ne");
    ASSERT_EQ(list.Count(), 6);
    EXPECT_EQ(list.Strings(3), "d=4");
    EXPECT_EQ(list.Strings(4), "");
    EXPECT_EQ(list.Text(), "a=1\nb=2\nc=3\nd=4\n\ne");
    list.SetText("");
    EXPECT_EQ(list.Count(), 0);
}

TEST(Strings, EditingAndBadIndexes)
{
    TStringList list;
    EXPECT_EQ(list.Add("x"), 0);
    list.Insert(0, "w");
    list.Insert(2, "y");
    EXPECT_EQ(list.Text(), "w\nx\ny");
    EXPECT_EQ(list.IndexOf("X"), 1);
    list.Delete(1);
    EXPECT_EQ(list.Text(), "w\ny");
    EXPECT_THROW(list.Strings(2), EListError);
    EXPECT_THROW(list.Strings(-1), EListError);
    EXPECT_THROW(list.Delete(5), EListError);
    EXPECT_THROW(list.Insert(4, "z"), EListError);
    EXPECT_THROW(list.Names(9), EListError);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(Strings, SettingValuesInOrderIsSettingEachValue)
{
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        std::vector<std::string> lines;
        Pairs pairs;
        std::string text;   // the list afterwards
    };
    const Case cases[] = {
        {{}, {{"a", "1"}, {"b", "2"}}, "a=1\nb=2"},
        {{}, {{"a", "1"}, {"A", "2"}}, "A=2"},                        // the caller's spelling
        {{}, {{"a", "1"}, {"b", "2"}, {"a", ""}}, "b=2"},             // an empty value removes
        {{}, {{"a", "1"}, {"a", ""}, {"a", "3"}}, "a=3"},             // and a new line follows
        {{}, {{"a", ""}}, ""},
        {{"x=1", "X=2", "x=3"}, {{"x", "9"}}, "x=9\nX=2\nx=3"},       // the first line of a name
        {{"x=1", "X=2", "x=3"}, {{"x", ""}, {"x", "8"}}, "x=8\nx=3"}, // then the next one
        {{"x=1", "X=2"}, {{"x", ""}, {"x", ""}, {"x", ""}, {"x", "7"}}, "x=7"},
        {{"plain", "=v"}, {{"plain", "1"}, {"", "e"}}, "plain\n=e\nplain=1"},
        {{}, {{"a=b", "1"}, {"a=b", "2"}, {"a", "3"}}, "a=3\na=b=2"},   // a name holding "="
        {{}, {{"报表A", "1"}, {"报表a", "2"}, {"报表", "3"}}, "报表a=2\n报表=3"},
        // A name ending in a lead byte swallows the "=": the line has no name.
        {{}, {{"k\x81", "1"}, {"k\x81", "2"}}, "k\x81=1\nk\x81=2"},
        {{"k\x81=x=1"}, {{"K\x81=X", "2"}}, "K\x81=X=2"},
    };
    for (const Case &c : cases) {
        TStringList fast, slow;
        for (const std::string &line : c.lines) {
            fast.Add(line);
            slow.Add(line);
        }
        SetValuesInOrder(fast, c.pairs);
        for (const auto &[name, value] : c.pairs)
            slow.SetValues(name, value);
        EXPECT_EQ(fast.Text(), c.text);
        EXPECT_EQ(slow.Text(), c.text);
    }
}

TEST(Strings, SettingValuesInOrderMatchesSetValuesOnMixedOperations)
{
    // Names from a small alphabet in both cases, values sometimes empty: many replacements
    // and removals of the first of several equal names.
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    const char *names[] = {"a", "A", "b", "B", "ab", "aB", "c=d", "", "报", "x\x81"};
    for (int round = 0; round < 50; ++round) {
        TStringList fast, slow;
        for (int i = 0; i < 10; ++i) {
            const std::string line = std::string(names[next() % 10]) + "=" + std::to_string(i);
            fast.Add(line);
            slow.Add(line);
        }
        std::vector<std::pair<std::string, std::string>> pairs;
        for (int i = 0; i < 60; ++i)
            pairs.emplace_back(names[next() % 10], next() % 3 == 0 ? "" : std::to_string(next()));
        SetValuesInOrder(fast, pairs);
        for (const auto &[name, value] : pairs)
            slow.SetValues(name, value);
        ASSERT_EQ(fast.Text(), slow.Text()) << round;
    }
}
