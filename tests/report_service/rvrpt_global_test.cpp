/*
 * Exercises the report helpers for sort-field lists, delimited text, XML attributes and child
 * elements, measurements and escaped "name=value" lists. Nearly all tests walk a local table of
 * inputs and expected results and stream the input into the failure message, so a new case is
 * usually one more row. The XML tests parse one of two constant documents into a document of their
 * own, so a change made by one test does not reach another. The paper-state test is the exception:
 * it reads variables shared by the whole process and holds only while nothing has set them before
 * it runs.
 */
#include "classlib/Errors.h"
#include "classlib/XmlDocument.h"
#include "report_service/RvrptGlobal.h"

#include <gtest/gtest.h>

using namespace quillmark::report;
using quillmark::classlib::EXmlError;
using quillmark::classlib::TXmlDocument;

// ---------------------------------------------------------------------------------------------
// Sort-field text

TEST(RvrptGlobal, ParseSortFieldsTable)
{
    // The first character of an entry is its order and the rest, up to the next ";", its field
    // name.
    struct Case {
        const char *text;
        std::vector<std::pair<std::string, std::string>> entries; // field, order
    };
    // A ";" after a complete entry adds nothing, so "0Name;" gives one entry. A lone "0" still
    // gives an entry, with an empty field name, while empty text gives none. The order character
    // is stored as it stands: "x" and even ";" are accepted.
    const Case cases[] = {
        {"0Name;1Date", {{"Name", "0"}, {"Date", "1"}}},
        {"0Name;", {{"Name", "0"}}},
        {"0", {{"", "0"}}},
        {"", {}},
        {"1金额;0日期", {{"金额", "1"}, {"日期", "0"}}},
        // An empty entry: the next ";" becomes the direction of an entry named by what follows.
        {"0a;;1b", {{"a", "0"}, {"1b", ";"}}},
        {"0a;;", {{"a", "0"}, {"", ";"}}},
        {"xField With Blanks", {{"Field With Blanks", "x"}}},
    };
    for (const auto &c : cases) {
        TSortFields fields;
        ParseSortFields(fields, c.text);
        // This must stop the test on a mismatch, because the loop below indexes the expected
        // entries by the size of the parsed list.
        ASSERT_EQ(fields.size(), c.entries.size()) << c.text;
        for (size_t i = 0; i < fields.size(); ++i) {
            EXPECT_EQ(fields[i].Field, c.entries[i].first) << c.text << " #" << i;
            EXPECT_EQ(fields[i].Order, c.entries[i].second) << c.text << " #" << i;
        }
    }
}

TEST(RvrptGlobal, ParseSortFieldsAppends)
{
    // The parser does not clear its target: one entry from the first call and two from the second
    // make three. A caller that reuses a list has to empty it first.
    TSortFields fields;
    ParseSortFields(fields, "0Name");
    ParseSortFields(fields, "1Date;0Code");
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0].Field, "Name");
    EXPECT_EQ(fields[1].Field, "Date");
    EXPECT_EQ(fields[1].Order, "1");
    EXPECT_EQ(fields[2].Field, "Code");
}

// ---------------------------------------------------------------------------------------------
// Choices and text

TEST(RvrptGlobal, IfThen)
{
    EXPECT_EQ(IfThenStr(true, "a", "b"), "a");
    EXPECT_EQ(IfThenStr(false, "a", "b"), "b");
    EXPECT_EQ(IfThenInt(true, 1, 2), 1);
    EXPECT_EQ(IfThenInt(false, 1, 2), 2);
    // Both values are exact in binary, so plain equality is enough for the floating-point variant.
    EXPECT_EQ(IfThenFloat(true, 1.5, 2.5), 1.5);
    EXPECT_EQ(IfThenFloat(false, 1.5, 2.5), 2.5);
}

TEST(RvrptGlobal, IsSameTextTable)
{
    struct Case {
        const char *a;
        const char *b;
        bool same;
    };
    // Only ASCII letters fold, also when they stand next to Chinese characters, and a trailing
    // blank counts as a difference. Folding byte by byte would make the last pair equal, so the
    // comparison has to step over whole double-byte characters.
    const Case cases[] = {
        {"RvCustom", "RVCUSTOM", true},
        {"rvcustom", "RvCustom", true},
        {"RvCustom", "RvCustom ", false},
        {"", "", true},
        {"a", "b", false},
        {"报表A", "报表a", true},
        {"报", "表", false},
        // Two different double-byte characters whose trail bytes differ only in ASCII case.
        {"\xB0\x41", "\xB0\x61", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsSameText(c.a, c.b), c.same) << c.a << " / " << c.b;
}

TEST(RvrptGlobal, GetDelimitedItemTable)
{
    struct Case {
        const char *text;
        const char *delim;
        int index;
        const char *item;
    };
    // Items count from 0. An index that is negative or past the end gives empty text, so an empty
    // item and a missing one look alike: "a;;c" returns "" for both 1 and 3. Only a one-character
    // delimiter splits; with an empty or longer one the whole text is item 0.
    const Case cases[] = {
        {"Font:Arial", ":", 0, "Font"},
        {"Font:Arial", ":", 1, "Arial"},
        {"Font:Arial", ":", 2, ""},
        {";b", ";", 0, ""},
        {";b", ";", 1, "b"},
        {"a;;c", ";", 0, "a"},
        {"a;;c", ";", 1, ""},
        {"a;;c", ";", 2, "c"},
        {"a;;c", ";", 3, ""},
        {"a;b;", ";", 2, ""},
        {"", ";", 0, ""},
        {"abc", ";", -1, ""},
        {"abc", ";", 0, "abc"},
        {"a;b", ";;", 0, "a;b"},   // a longer delimiter never matches
        {"a;b", ";;", 1, ""},
        {"a;b", "", 0, "a;b"},
        {"宋体:9:B", ":", 0, "宋体"},
        {"宋体:9:B", ":", 2, "B"},
        // The trail byte 0x7C of a double-byte character is not a "|".
        {"\xB0\x7C|x", "|", 0, "\xB0\x7C"},
        {"\xB0\x7C|x", "|", 1, "x"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetDelimitedItem(c.text, c.delim, c.index), c.item)
            << '"' << c.text << "\" at \"" << c.delim << "\" #" << c.index;
}

// ---------------------------------------------------------------------------------------------
// XML attributes

namespace {

// The order of these children matters: tests reach the first band as Child(0) and the comment as
// Child(3). Mark is unique for each element, so it tells which one a search returned.
const char *kConfig = R"(<?xml version="1.0" encoding="GBK"?>
<Report Type="RvCustom">
  <Band Type="DataView" Height="12.5" Bad="abc" Empty="" Int="3" Half="3.5" Neg="-7"
        Comma="1,5" Blank=" 2.5 " Hex="$10" Huge="99999999999" Mark="first"/>
  <Band Type="Header" Mark="header"/>
  <Band Type="dataview" Mark="lower"/>
  <!-- Band Type="DataView" -->
  <Band Type="DataView" Mark="second"/>
  <Other Type="DataView" Mark="other"/>
  <Band Mark="untyped"/>
</Report>
)";

} // namespace

TEST(RvrptGlobal, GetNodeAttrNumbersTable)
{
    TXmlDocument doc;
    doc.LoadFromXml(kConfig);
    // The line break before the first band is not counted as a child, so index 0 is the band
    // marked "first".
    TXmlNode *band = doc.DocumentElement()->Child(0);
    struct Case {
        const char *name;
        double asFloat;
        int asInt;
    };
    // The integer reader wants the whole text to be an integer in range: "3.5" gives 0, not 3, and
    // 99999999999 gives 0 because it exceeds 2147483647. It reads "$10" as hexadecimal 16, which
    // the float reader rejects. A decimal comma fails in both, and every failure gives 0, the same
    // as a missing attribute.
    const Case cases[] = {
        {"Height", 12.5, 0}, {"Bad", 0, 0},      {"Empty", 0, 0},  {"Missing", 0, 0},
        {"Int", 3, 3},       {"Half", 3.5, 0},   {"Neg", -7, -7},  {"Comma", 0, 0},
        {"Blank", 2.5, 0},   {"Hex", 0, 16},     {"Huge", 99999999999.0, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(GetNodeAttrFloat(band, c.name), c.asFloat) << c.name;
        EXPECT_EQ(GetNodeAttrInt(band, c.name), c.asInt) << c.name;
    }
    // A null node reads as 0 in both functions, whereas FindNodeByAttr raises an error for a null
    // parent.
    EXPECT_EQ(GetNodeAttrFloat(nullptr, "Height"), 0);
    EXPECT_EQ(GetNodeAttrInt(nullptr, "Int"), 0);
    // A comment has no attributes at all.
    EXPECT_EQ(GetNodeAttrInt(doc.DocumentElement()->Child(3), "Type"), 0);
}

TEST(RvrptGlobal, FindNodeByAttrTable)
{
    TXmlDocument doc;
    doc.LoadFromXml(kConfig);
    TXmlNode *root = doc.DocumentElement();
    struct Case {
        const char *tag;
        const char *attr;
        const char *value;
        const char *mark; // nullptr: no match
    };
    // The search runs over the direct children and keeps the last match. For DataView that is
    // Child(4), marked "second", although Child(0) matches too; the commented-out band between
    // them is not an element and does not count.
    const Case cases[] = {
        {"Band", "Type", "DataView", "second"},   // the last of two matches
        {"Band", "Type", "dataview", "lower"},    // values compare exactly
        {"Band", "Type", "Header", "header"},
        {"Band", "Type", "Total", nullptr},
        {"band", "Type", "DataView", nullptr},    // so do tags
        {"Other", "Type", "DataView", "other"},
        {"Band", "type", "DataView", nullptr},
        {"Band", "Empty", "", "first"},           // present and empty
        {"Band", "Type", "", nullptr},            // an absent attribute is not an empty one
    };
    for (const auto &c : cases) {
        TXmlNode *found = FindNodeByAttr(root, c.tag, c.attr, c.value);
        if (!c.mark) {
            EXPECT_EQ(found, nullptr) << c.tag << " " << c.attr << "=" << c.value;
        } else {
            // The next line dereferences the result, so a missing node has to end the test here.
            ASSERT_NE(found, nullptr) << c.tag << " " << c.attr << "=" << c.value;
            EXPECT_EQ(found->Attribute("Mark"), c.mark);
        }
    }
    EXPECT_THROW(FindNodeByAttr(nullptr, "Band", "Type", "DataView"), EXmlError);
}

// ---------------------------------------------------------------------------------------------
// Child elements

namespace {

// Scale comes first because a later test reaches it as Child(0). Scale and ScaleType share a
// prefix, so a lookup that matched only the start of a name would mix them up. Big is 4294967296,
// which does not fit a 32-bit integer but is exact as a double.
const char *kSettings = R"(<?xml version="1.0" encoding="GBK"?>
<PrinterSet>
  <Report>
    <Name>  sales.xml </Name>
    <Printer>
      <Scale>80</Scale>
      <ScaleType>x</ScaleType>
      <OffSetY>2.5</OffSetY>
      <Bad>1,5</Bad>
      <Empty/>
      <Copies> 3 </Copies>
      <Big>4294967296</Big>
      <Title>中文标题</Title>
    </Printer>
  </Report>
</PrinterSet>
)";

} // namespace

TEST(RvrptGlobal, ReadChildText)
{
    TXmlDocument doc;
    doc.LoadFromXml(kSettings);
    TXmlNode *report = doc.DocumentElement()->FindChild("Report");
    // A recognisable start value shows that the function assigns its output in every case, also
    // when it returns false.
    std::string value = "untouched";
    EXPECT_TRUE(ReadChildText(report, "Name", value, "def"));
    // The blanks around the name in the XML are trimmed.
    EXPECT_EQ(value, "sales.xml");
    EXPECT_FALSE(ReadChildText(report, "Missing", value, "def"));
    EXPECT_EQ(value, "def");
    EXPECT_FALSE(ReadChildText(report, "name", value, "x"));   // names compare exactly
    EXPECT_EQ(value, "x");
    TXmlNode *printer = report->FindChild("Printer");
    // The result tells whether the element exists, not whether it has text: an empty element
    // returns true and gives "", and the default is not used.
    EXPECT_TRUE(ReadChildText(printer, "Empty", value, "def"));
    EXPECT_EQ(value, "");
    EXPECT_TRUE(ReadChildText(printer, "Title", value, ""));
    EXPECT_EQ(value, "中文标题");
    // A null parent raises an error here, unlike in the numeric readers, which return false and
    // give the default.
    EXPECT_THROW(ReadChildText(nullptr, "Name", value, ""), EXmlError);
}

TEST(RvrptGlobal, ReadChildNumbersTable)
{
    TXmlDocument doc;
    doc.LoadFromXml(kSettings);
    TXmlNode *printer = doc.DocumentElement()->FindChild("Report")->FindChild("Printer");
    struct Case {
        const char *name;
        bool intOk;
        int asInt;
        bool floatOk;
        double asFloat;
    };
    const int intDefault = 7;
    // For numbers, false also covers an element that is present but unreadable. OffSetY holds
    // "2.5", so the integer reader returns false and gives 7 while the float reader returns true
    // and gives 2.5. Empty fails here although ReadChildText accepts it. Blanks around a number,
    // as in Copies, do no harm.
    const Case cases[] = {
        {"Scale", true, 80, true, 80.0},
        {"ScaleType", false, intDefault, false, intDefault},
        {"OffSetY", false, intDefault, true, 2.5},
        {"Bad", false, intDefault, false, intDefault},
        {"Empty", false, intDefault, false, intDefault},
        {"Missing", false, intDefault, false, intDefault},
        {"Copies", true, 3, true, 3.0},
        {"Big", false, intDefault, true, 4294967296.0},
        {"Title", false, intDefault, false, intDefault},
    };
    for (const auto &c : cases) {
        // The start value -1 differs from the default 7 and from each expected number, so an
        // output left unassigned shows up.
        int i = -1;
        double f = -1;
        EXPECT_EQ(ReadChildInt(printer, c.name, i, intDefault), c.intOk) << c.name;
        EXPECT_EQ(i, c.asInt) << c.name;
        EXPECT_EQ(ReadChildFloat(printer, c.name, f, intDefault), c.floatOk) << c.name;
        EXPECT_EQ(f, c.asFloat) << c.name;
    }
    int i = -1;
    double f = -1;
    EXPECT_FALSE(ReadChildInt(nullptr, "Scale", i, 100));
    EXPECT_EQ(i, 100);
    EXPECT_FALSE(ReadChildFloat(nullptr, "Scale", f, 0));
    EXPECT_EQ(f, 0.0);
}

TEST(RvrptGlobal, WriteChildTextAddsOnceThenReplaces)
{
    TXmlDocument doc;
    doc.LoadFromXml(kSettings);
    TXmlNode *printer = doc.DocumentElement()->FindChild("Report")->FindChild("Printer");
    // The printer element starts with eight children, so the first new one must be Child(8) and
    // bring the count to nine.
    const int before = printer->ChildCount();

    EXPECT_TRUE(WriteChildText(printer, "DriverName", "Office"));
    EXPECT_EQ(printer->ChildCount(), before + 1);
    EXPECT_EQ(printer->Child(before)->NodeName(), "DriverName");   // appended at the end
    // A second write under the same name replaces the text instead of adding a sibling; the count
    // stays at nine.
    EXPECT_TRUE(WriteChildText(printer, "DriverName", "打印机 2"));
    EXPECT_EQ(printer->ChildCount(), before + 1);
    std::string value;
    EXPECT_TRUE(ReadChildText(printer, "DriverName", value, ""));
    EXPECT_EQ(value, "打印机 2");

    EXPECT_TRUE(WriteChildText(printer, "Scale", "90"));   // an existing one keeps its place
    EXPECT_EQ(printer->Child(0)->Text(), "90");
    EXPECT_TRUE(WriteChildText(printer, "Empty", ""));
    EXPECT_EQ(printer->ChildCount(), before + 1);

    // Failures change nothing and raise nothing.
    EXPECT_FALSE(WriteChildText(nullptr, "DriverName", "x"));
    // XML 1.0 does not allow the control character 0x07 in text, and the next call fails because
    // an element name cannot contain a blank.
    EXPECT_FALSE(WriteChildText(printer, "Bins", "bell\x07"));
    EXPECT_FALSE(WriteChildText(printer, "bad name", "x"));
    // A rejected value must not leave its new element behind without text, so the count and the
    // lookup of Bins are both checked after the failures.
    EXPECT_EQ(printer->ChildCount(), before + 1);
    EXPECT_EQ(printer->FindChild("Bins"), nullptr);
    EXPECT_FALSE(WriteChildText(printer->Child(0)->Child(0), "Sub", "x"));   // a text node

    // Saving and parsing again shows that the written Chinese text survives serialisation and not
    // just the tree in memory.
    TXmlDocument again;
    again.LoadFromXml(doc.SaveToXml());
    TXmlNode *reread = again.DocumentElement()->FindChild("Report")->FindChild("Printer");
    EXPECT_TRUE(ReadChildText(reread, "DriverName", value, ""));
    EXPECT_EQ(value, "打印机 2");
}

// ---------------------------------------------------------------------------------------------
// Measurements

TEST(RvrptGlobal, FontHeightInchTable)
{
    struct Case {
        int size;
        int pixels; // -MulDiv(size, 96, 72), rounded half away from zero
    };
    // Size 10 gives 10 * 96 / 72 = 13.33, so 13 pixels; size 11 gives 14.67, so 15. A negative
    // size counts by its magnitude, and 0 gives 0.
    const Case cases[] = {{10, 13}, {9, 12}, {12, 16}, {8, 11}, {11, 15}, {1, 1},
                          {2, 3},   {0, 0},  {-10, 13}, {72, 96}};
    for (const auto &c : cases) {
        // The pixel count is divided by 78, so 10 pt comes out as 13 / 78 = 0.1667 inch. The font
        // name has no influence, which the second check shows with a Chinese font.
        EXPECT_DOUBLE_EQ(FontHeightInch("Arial", c.size), c.pixels / 78.0) << c.size;
        EXPECT_DOUBLE_EQ(FontHeightInch("宋体", c.size), c.pixels / 78.0) << c.size;
    }
}

TEST(RvrptGlobal, MMToInch)
{
    // One inch is 25.4 mm, a number without an exact binary form, so the quotients are compared
    // with a tolerance of a few units in the last place. The sign is kept.
    EXPECT_DOUBLE_EQ(MMToInch(25.4), 1.0);
    EXPECT_EQ(MMToInch(0), 0.0);
    EXPECT_DOUBLE_EQ(MMToInch(254), 10.0);
    EXPECT_DOUBLE_EQ(MMToInch(12.7), 0.5);
    EXPECT_DOUBLE_EQ(MMToInch(-25.4), -1.0);
}

TEST(RvrptGlobal, PaperStateStartsCleared)
{
    // These are shared variables, so a test that sets them has to restore them or this one depends
    // on the running order.
    EXPECT_FALSE(PaperSaved);
    EXPECT_EQ(SavedPaperSize, 0);
    EXPECT_EQ(SavedPaperLength, 0);
    EXPECT_EQ(SavedPaperWidth, 0);
}

// ---------------------------------------------------------------------------------------------
// Parameter text

TEST(RvrptGlobal, PosTextTable)
{
    struct Case {
        const char *sub;
        const char *s;
        int offset;
        int pos;
    };
    // Positions are 1-based byte positions counted from the start of the text, not from the
    // offset: "B" in "abcb" from 3 is 4. Two double-byte characters fill bytes 1 to 4, so "报表" is
    // found at 5. No match, an empty search text and an offset outside the text all give 0. The
    // literal "\xB0\x61" "a" is split because the compiler would otherwise read the "a" as part of
    // the hexadecimal escape.
    const Case cases[] = {
        {"b", "abcb", 1, 2},   {"B", "abcb", 3, 4},  {"x", "abc", 1, 0},
        {"a", "abc", 0, 0},    {"a", "abc", -3, 0},  {"a", "abc", 4, 0},
        {"c", "abc", 3, 3},    {"", "abc", 1, 0},    {"AB", "xab", 1, 2},
        {"abcd", "abc", 1, 0}, {";key=", ";a=1;KEY=2", 1, 5},
        {"a", "\xB0\x61" "a", 1, 3},   // not inside the double-byte character
        {"报表", "打印报表", 1, 5},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PosText(c.sub, c.s, c.offset), c.pos)
            << '"' << c.sub << "\" in \"" << c.s << "\" from " << c.offset;
}

TEST(RvrptGlobal, EscapingTable)
{
    struct Case {
        const char *plain;
        const char *escaped;
    };
    // Only the two separators of a parameter list are escaped, "=" as "&eq%" and ";" as "&lim%".
    const Case cases[] = {
        {"a=b;c", "a&eq%b&lim%c"},
        {"==;;", "&eq%&eq%&lim%&lim%"},
        {"", ""},
        {"&", "&"},
        {"名称=值", "名称&eq%值"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(EncodeParamText(c.plain), c.escaped) << c.plain;
        EXPECT_EQ(DecodeParamText(c.escaped), c.plain) << c.escaped;
    }
    EXPECT_EQ(DecodeParamText("&EQ%&Lim%"), "&EQ%&Lim%");   // case-sensitive
    EXPECT_EQ(DecodeParamText("&eq%eq%"), "=eq%");
    EXPECT_EQ(DecodeParamText("&lim%&eq%"), ";=");
    // "&" is not escaped, so an escape sequence in the text itself reads back unescaped.
    EXPECT_EQ(DecodeParamText(EncodeParamText("&eq%")), "=");
}

TEST(RvrptGlobal, GetParamValueTable)
{
    struct Case {
        const char *list;
        const char *name;
        const char *value;
    };
    // An entry splits at its first "=", so "a=b=c" gives "b=c". Names match as a whole and without
    // regard to letter case, and are compared in their escaped form. A missing name, a bare name
    // and an empty value all give "", so a caller cannot tell them apart.
    const Case cases[] = {
        {"a=1;b=2", "B", "2"},
        {"a=1;b=2", "c", ""},
        {"a=;b=2", "a", ""},
        {"a=1;a=2", "a", "1"},        // the first entry wins
        {"flag", "flag", ""},         // a bare name is not found
        {"a=1;flag;b=2", "flag", ""},
        {"  x=5  ", "x", "5"},
        {"k=x&eq%y&lim%z", "k", "x=y;z"},
        {"ab=1", "a", ""},
        {"a=b=c", "a", "b=c"},
        {"k=&EQ%", "k", "&EQ%"},
        {"a&eq%b=1", "a=b", "1"},
        {"名称=旧值", "名称", "旧值"},
        {"", "a", ""},
        {";;a=1;;", "a", "1"},
        {"PrintConfirm=1;chkYlqxqrVisible=1", "printconfirm", "1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetParamValue(c.list, c.name), c.value) << c.list << " / " << c.name;
}

TEST(RvrptGlobal, SetParamValueTable)
{
    struct Case {
        const char *list;
        const char *name;
        const char *value;
        const char *result;
    };
    // A found entry is replaced in place and takes the spelling of the name passed in; a bare name
    // gains a value. Only the first duplicate changes, which is the one GetParamValue reads.
    // Otherwise the entry goes to the end, and empty entries between ";;" survive. "abc;ab" guards
    // against taking "abc" for "ab". An empty name changes nothing but the trimming.
    const Case cases[] = {
        {"", "PrintConfirm", "1", "PrintConfirm=1"},
        {"   ", "PrintConfirm", "1", "PrintConfirm=1"},
        {"a=1", "b", "2", "a=1;b=2"},
        {"  a=1  ", "b", "2", "a=1;b=2"},
        {"printconfirm=0;x=1", "PrintConfirm", "1", "PrintConfirm=1;x=1"},
        {"x=1;PRINTCONFIRM=0", "PrintConfirm", "1", "x=1;PrintConfirm=1"},
        {"a=1", "k", "x=y;z", "a=1;k=x&eq%y&lim%z"},
        {"a=1;flag;b=2", "flag", "1", "a=1;flag=1;b=2"},
        {"flag", "Flag", "1", "Flag=1"},
        {"abc=1", "ab", "2", "abc=1;ab=2"},
        {"abc;ab", "ab", "1", "abc;ab=1"},
        {"abc", "ab", "1", "abc;ab=1"},
        {"  abc=1 ", "", "2", "abc=1"},
        {"a=1;;b=2;;c=3", "b", "9", "a=1;;b=9;;c=3"},
        {"a=1;b=2", "a", "", "a=;b=2"},
        {"a=1;a=2", "A", "3", "A=3;a=2"},
        {"", "a=b", "1", "a&eq%b=1"},
        {"名称=旧", "名称", "新", "名称=新"},
        {"a=1;b=2;c=3", "c", "4", "a=1;b=2;c=4"},
        // The whole text is trimmed: a trailing blank of the last value is not kept.
        {"a=1", "b", "x ", "a=1;b=x "},
        {"a=1;b=x ", "a", "2", "a=2;b=x"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SetParamValue(c.list, c.name, c.value), c.result)
            << c.list << " / " << c.name << " / " << c.value;
}

TEST(RvrptGlobal, ParamValuesReadBackWhatWasSet)
{
    // No value here ends in a blank: Key becomes the last entry, and reading drops blanks at the
    // end of the list.
    const char *values[] = {"x=y;z", "", "1", "a;b;c", "==", "中;文=", " inner blanks"};
    for (const char *v : values) {
        std::string list = SetParamValue("first=1;;last=2", "Key", v);
        // The second call has to replace the entry made by the first, escaping the value afresh
        // and not twice.
        list = SetParamValue(list, "key", v);   // once more, other letter case
        EXPECT_EQ(GetParamValue(list, "KEY"), v) << v << " in " << list;
        EXPECT_EQ(GetParamValue(list, "first"), "1");
        EXPECT_EQ(GetParamValue(list, "last"), "2");
    }
}
