// The column-title band: creation order and names, the title grid's rectangles turned into
// memos and ruling, text rows across the table, and the four row kinds side by side.
#include <gtest/gtest.h>

#include "fixtures/list/ListFixture.h"
#include "report_service/ListLayoutSupport.h"

using namespace quillmark;
using namespace quillmark::report;
using namespace quillmark::test::list;

namespace {

// Columns of 1, 1.5 and 2 units: stretched to 7.9 in.
const double W1 = 7.9 / 4.5, W2 = 7.9 * 1.5 / 4.5, W3 = 7.9 * 2 / 4.5;

// Makes the data columns F0, F1 and so on, with a space on both sides of each title, so a test
// that reads 列1 back also proves the trimming. The lengths stand for 1, 1.5, 2 and 1 units, which
// the layout stretches to the 7.9 in table: a unit is 7.9 / 4.5 in with three columns and 7.9 /
// 5.5 in with four. W1 to W3 therefore hold for the default count alone.
std::string Columns(int count = 3)
{
    // Four entries, so count may be at most 4; a larger one would read past the array.
    const char *lengths[] = {"25.4", "38.1", "50.8", "25.4"};
    std::string out = "<Band Type=\"DataView\">";
    for (int i = 0; i < count; ++i)
        out += "<DataField Field=\"F" + std::to_string(i) + "\" Title=\" 列" + std::to_string(i + 1) +
               " \" Visible=\"1\" Length=\"" + lengths[i] + "\" Type=\"RvString\"/>";
    return out + "</Band>";
}

// Line height of the font a title text gets when its XML names none. The expected positions below
// are computed from it instead of being written as fixed numbers.
double Lh10() { return FontHeightInch("Arial", 10); }

// The memo of a one-line text in a box, by the wrapped rule.
void ExpectWrappedOneLine(pack::TRaveControl *c, double boxTop, double boxH)
{
    // A failure here ends this helper alone; the calling test goes on with its next check.
    ASSERT_NE(c, nullptr);
    // Half of the spare height goes above the text, plus 0.04 in. When top and height are added
    // the line height cancels out, so a one-line memo ends 0.14 in below its box whatever the font
    // size.
    EXPECT_NEAR(c->Top(), boxTop + (boxH - Lh10()) / 2 + 0.04, 1e-9);
    EXPECT_NEAR(c->Height(), (Lh10() + boxH) / 2 + 0.1, 1e-9);
}

} // namespace

// BeginIndex counts columns from 1, so this heading covers columns 1 and 2 and leaves column 3
// without a group.
TEST(ListTitle, GroupOverTheFirstTwoColumnsAboveColumnHeadings)
{
    ListBuild b;
    ASSERT_TRUE(b.Build(Config(
        "<Band Type=\"DataTitle\">"
        "<Row Type=\"RvTitleParent\" Height=\"8\"><TitleFiled BeginIndex=\"1\" Count=\"2\" Type=\"RvText\"> 分组 </TitleFiled></Row>"
        "<Row Type=\"RvTitleDetail\" Height=\"10\"/>"
        "</Band>" + Columns()))) << b.Msg;
    // The band is as high as its rows together, 8 + 10 = 18, and the second row starts at h0.
    const double h0 = In(8), h1 = In(10), titleH = In(18);
    // A group is numbered after the last column, here 3 + 1 = 4. A column without a group repeats
    // its own number in the upper row, and that repeat is what makes its heading one cell over
    // both rows.
    EXPECT_EQ(b.Report->TitleGrid, (std::vector<std::vector<int>>{{4, 4, 3}, {1, 2, 3}}));
    // The four numbers are top, left, width and height, and Any leaves one unchecked. The number
    // in a name is one running count over all components, so creating anything earlier renames
    // everything after it. The data band is number 18, not 15, because one number per column is
    // taken before it.
    CheckComponents(b, {
        {"BandTitle2", "TRaveBand", "Region1", 0, 0, 7.9, titleH},
        {"VLine3", "TRaveVLine", "BandTitle2", 0, 0, 0, titleH},
        {"HLine4", "TRaveHLine", "BandTitle2", titleH, 0, 7.9, 0},
        {"HLine5", "TRaveHLine", "BandTitle2", 0, 0, 7.9, 0},         // first row: top line
        {"HLine6", "TRaveHLine", "BandTitle2", h0, 0, 7.9, 0},        // 4 4 3 is contiguous
        {"RvMemo7", "RvMemo", "BandTitle2", Any, 0.01, W1 + W2 - 0.02, Any},
        {"VLine8", "TRaveVLine", "BandTitle2", 0, W1 + W2, 0, h0},
        {"RvMemo9", "RvMemo", "BandTitle2", Any, 0.01, W1 - 0.02, Any},
        {"VLine10", "TRaveVLine", "BandTitle2", h0, W1, 0, h1},
        {"RvMemo11", "RvMemo", "BandTitle2", Any, W1 + 0.01, W2 - 0.02, Any},
        {"VLine12", "TRaveVLine", "BandTitle2", h0, W1 + W2, 0, h1},
        // The third column's heading reaches up through the group row.
        {"RvMemo13", "RvMemo", "BandTitle2", Any, W1 + W2 + 0.01, W3 - 0.02, Any},
        {"VLine14", "TRaveVLine", "BandTitle2", 0, 7.9, 0, titleH},
        {"BandData18", "TRaveDataBand", "Region1", Any, Any, Any, Any},
    });
    // The box is the cell the text is centred in: the first row for the group, the second for
    // column 1, and the whole band for column 3.
    ExpectWrappedOneLine(dynamic_cast<pack::TRaveControl *>(b.Find("RvMemo7")), 0, h0);
    ExpectWrappedOneLine(dynamic_cast<pack::TRaveControl *>(b.Find("RvMemo9")), h0, h1);
    ExpectWrappedOneLine(dynamic_cast<pack::TRaveControl *>(b.Find("RvMemo13")), 0, titleH);

    // The XML gives this heading neither alignment nor font, so these are the defaults of a
    // heading: centred, cut off when too long, Arial 10. The spaces around the text in the XML are
    // gone.
    auto *group = b.Get<TRaveMemo>("RvMemo7");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Text(), "分组");
    EXPECT_EQ(group->FontJustify(), pack::pjCenter);
    EXPECT_TRUE(group->Truncate());
    EXPECT_EQ(group->Font().Name(), "Arial");
    EXPECT_DOUBLE_EQ(group->Font().Size(), 10);
    EXPECT_EQ(b.Get<TRaveMemo>("RvMemo9")->Text(), "列1");
    EXPECT_EQ(b.Get<TRaveMemo>("RvMemo13")->Text(), "列3");

    // The title repeats on new pages and follows the data band. That band is created after the
    // title band, so the link can be set only once both exist.
    auto *band = b.Get<pack::TRaveBand>("BandTitle2");
    EXPECT_TRUE(band->BandStyle().PrintLoc == pack::TBandPrintLocs{pack::plBodyHeader});
    EXPECT_TRUE((band->BandStyle().PrintOcc == pack::TBandPrintOccs{pack::poFirst, pack::poNewPage}));
    EXPECT_EQ(band->ControllerBand(), b.Report->DataBand);
    // With no header band before it, the title block is all that has been added to the height so
    // far.
    EXPECT_NEAR(b.Report->AccumulatedHeight, titleH, 1e-12);
}

// A group with free columns on both sides. A line across the whole table would cut through the
// headings of columns 1 and 4, which are one cell over both rows, so the group draws its own line
// below itself.
TEST(ListTitle, GroupOverTheMiddleColumnsIsRuledUnderItselfOnly)
{
    ListBuild b;
    ASSERT_TRUE(b.Build(Config(
        "<Band Type=\"DataTitle\">"
        "<Row Type=\"RvTitleParent\" Height=\"8\"><TitleFiled BeginIndex=\"2\" Count=\"2\" Type=\"RvText\">中</TitleFiled></Row>"
        "<Row Type=\"RvTitleDetail\" Height=\"10\"/>"
        "</Band>" + Columns(4)))) << b.Msg;
    // Four columns of 1, 1.5, 2 and 1 units.
    const double u = 7.9 / 5.5;
    // The group covers columns 2 and 3, 1.5 + 2 = 3.5 units, starting one unit from the left.
    const double h0 = In(8), h1 = In(10), titleH = In(18);
    // With four columns the group gets number 5; columns 1 and 4 keep their own numbers in the
    // group row.
    EXPECT_EQ(b.Report->TitleGrid[0], (std::vector<int>{1, 5, 5, 4}));
    // Region1, BandTitle2, the left edge VLine3 and the bottom line HLine4 come before it,
    // whatever rows the band has.
    EXPECT_EQ(b.Names()[4], "HLine5");   // the top line
    CheckComponents(b, {
        {"HLine5", "TRaveHLine", "BandTitle2", 0, 0, 7.9, 0},
        {"RvMemo6", "RvMemo", "BandTitle2", Any, u + 0.01, 3.5 * u - 0.02, Any},
        {"VLine7", "TRaveVLine", "BandTitle2", 0, 4.5 * u, 0, h0},
        {"HLine8", "TRaveHLine", "BandTitle2", h0, u, 3.5 * u, 0},   // under the heading only
        // Columns 1 and 4: one cell over both rows, centred in it.
        {"RvMemo9", "RvMemo", "BandTitle2", Any, 0.01, u - 0.02, Any},
        {"VLine10", "TRaveVLine", "BandTitle2", 0, u, 0, titleH},
        {"RvMemo11", "RvMemo", "BandTitle2", Any, u + 0.01, 1.5 * u - 0.02, Any},
        {"VLine12", "TRaveVLine", "BandTitle2", h0, 2.5 * u, 0, h1},
        {"RvMemo13", "RvMemo", "BandTitle2", Any, 2.5 * u + 0.01, 2 * u - 0.02, Any},
        {"VLine14", "TRaveVLine", "BandTitle2", h0, 4.5 * u, 0, h1},
        {"RvMemo15", "RvMemo", "BandTitle2", Any, 4.5 * u + 0.01, u - 0.02, Any},
        {"VLine16", "TRaveVLine", "BandTitle2", 0, 5.5 * u, 0, titleH},
    });
    // Column 1 is created with the detail row, after the group, yet its box starts at the top of
    // the band.
    ExpectWrappedOneLine(dynamic_cast<pack::TRaveControl *>(b.Find("RvMemo9")), 0, titleH);
    ExpectWrappedOneLine(dynamic_cast<pack::TRaveControl *>(b.Find("RvMemo11")), h0, h1);
    // Index 16 comes straight after VLine16, so nothing was created between the last heading and
    // the data band, though the four columns took the numbers 17 to 20.
    EXPECT_EQ(b.Names()[16], "BandData21");   // the last row draws no bottom line
}

// The empty header takes number 2, so every name in the title band is one higher than it would be
// without a header.
TEST(ListTitle, DetailRowNamesWithTheCounterAtK)
{
    // Counter at 2 before the band: Region1, BandHeader2 (an empty, hidden header).
    ListBuild b;
    ASSERT_TRUE(b.Build(Config("<Band Type=\"Header\"/><Band Type=\"DataTitle\"><Row Type=\"RvTitleDetail\"/></Band>" +
                               Columns(2)))) << b.Msg;
    const auto names = b.Names();
    const std::vector<std::string> expected{"Region1", "BandHeader2", "BandTitle3", "VLine4",
                                            "HLine5", "HLine6", "RvMemo7", "VLine8", "RvMemo9",
                                            "VLine10", "BandData13"};
    // Without this check the iterator below could run past the end of a shorter list. Only the
    // beginning is compared, since the components of the data band follow.
    ASSERT_GE(names.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + expected.size()), expected);
    EXPECT_FALSE(b.Get<pack::TRaveBand>("BandHeader2")->Visible());
    // The hidden header and the row without a Height both still count towards the height, 0.31 in
    // together.
    EXPECT_NEAR(b.Report->AccumulatedHeight, 0.01 + 0.3, 1e-12);
}

// Cell lengths are shares of the 7.9 in row. The first two cells take 50 % and 30 %, so the third,
// asking for 30 %, gets the 20 % that is left, and the fourth finds no room. The lower-case type
// of the second row is accepted as the same kind.
TEST(ListTitle, TextRowsAndTheirRuling)
{
    ListBuild b;
    ASSERT_TRUE(b.Build(Config(
        "<Band Type=\"DataTitle\">"
        "<Row Type=\"RvTitleText\" Height=\"10\">"
        "<C Type=\"RvText\" LengthBase=\"50%\" Align=\"Right\" Font=\"Size:12;Style:Bold\">  左边  </C>"
        "<C Type=\"RvParam\" LengthBase=\"30%\">'单位：'+Param.Unit</C>"
        "<C Type=\"\" LengthBase=\"30%\"/>"
        "<C Type=\"RvText\">多余</C>"
        "</Row>"
        "<Row Type=\"rvtitletext\" Height=\"6\"><C Type=\"RvText\" LengthBase=\"150%\">全宽</C><C Type=\"RvText\">无</C></Row>"
        "<Row Type=\"RvTitleIndex\" Height=\"5\"/>"
        "</Band>" + Columns()))) << b.Msg;
    // The tops of the three rows are 0, h0 and h0 + h1.
    const double h0 = In(10), h1 = In(6), h2 = In(5);
    // The first cell sets its own size of 12, so its line height differs from that of the other
    // cells.
    const double lh12 = FontHeightInch("Arial", 12);
    // Text cells keep 0.02 in from the ruling on each side, where column headings keep 0.01 in. A
    // cell with a parameter becomes a data text but is still named RvMemo, so the name does not
    // tell the class.
    CheckComponents(b, {
        {"HLine5", "TRaveHLine", "BandTitle2", 0, 0, 7.9, 0},           // top line of the block
        {"HLine6", "TRaveHLine", "BandTitle2", h0, 0, 7.9, 0},          // bottom line, always
        {"RvMemo7", "RvMemo", "BandTitle2", Any, 0.02, 3.95 - 0.04, Any},
        {"VLine8", "TRaveVLine", "BandTitle2", 0, 3.95, 0, h0},
        {"RvMemo9", "TRaveDataText", "BandTitle2", (h0 - FontHeightInch("Arial", 10)) / 2 + 0.04,
         3.97, 7.9 * 0.3 - 0.04, Any},
        {"VLine10", "TRaveVLine", "BandTitle2", 0, 3.95 + 7.9 * 0.3, 0, h0},
        // The third cell is cut at the row's end; the fourth makes nothing.
        {"VLine11", "TRaveVLine", "BandTitle2", 0, 7.9, 0, h0},
        // The second text row draws no top line.
        {"HLine12", "TRaveHLine", "BandTitle2", h0 + h1, 0, 7.9, 0},
        {"RvMemo13", "RvMemo", "BandTitle2", Any, 0.02, 7.86, Any},
        {"VLine14", "TRaveVLine", "BandTitle2", h0, 7.9, 0, h1},
        // A grid row after a text row draws its top line; as the last row no bottom line.
        {"HLine15", "TRaveHLine", "BandTitle2", h0 + h1, 0, 7.9, 0},
        {"RvMemo16", "RvMemo", "BandTitle2", h0 + h1 + (h2 - FontHeightInch("Arial", 10)) / 2 + 0.04,
         0, W1 - 0.02, (h2 + FontHeightInch("Arial", 10)) / 2},
        {"VLine17", "TRaveVLine", "BandTitle2", h0 + h1, W1, 0, h2},
    });
    auto *left = b.Get<TRaveMemo>("RvMemo7");
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->Text(), "左边");
    EXPECT_EQ(left->FontJustify(), pack::pjRight);
    EXPECT_TRUE(left->Font().Bold());
    EXPECT_DOUBLE_EQ(left->Font().Size(), 12);
    // The same centring as elsewhere, with the line height of the cell's own font.
    EXPECT_NEAR(left->Top(), (h0 - lh12) / 2 + 0.04, 1e-9);
    // A quoted literal in an expression is stored as a project parameter and replaced by its name,
    // so the data text joins two parameters. Its height stays unset, unlike that of a plain memo.
    auto *param = b.Get<pack::TRaveDataText>("RvMemo9");
    ASSERT_NE(param, nullptr);
    EXPECT_EQ(param->DataField(), "Param.MyParamPm89881 + Param.Unit");
    EXPECT_FALSE(param->HeightSet());
    EXPECT_EQ(b.Report->Project->GetParam("MyParamPm89881"), "单位：");
    // Each index cell takes two numbers, one for the memo and one for its right edge, so the three
    // columns are RvMemo16, 18 and 20.
    EXPECT_EQ(b.Get<TRaveMemo>("RvMemo16")->Text(), "1");
    EXPECT_EQ(b.Get<TRaveMemo>("RvMemo20")->Text(), "3");
}

// A cell without LengthBase takes a tenth of the row, 0.79 in. The type Other gives no text, but
// the cell still takes its width and draws its right edge.
TEST(ListTitle, TenCellsWithoutLengthBaseFillTheRow)
{
    std::string cells;
    for (int i = 0; i < 11; ++i)
        cells += "<C Type=\"Other\"/>";
    ListBuild b;
    ASSERT_TRUE(b.Build(Config("<Band Type=\"DataTitle\"><Row Type=\"RvTitleText\">" + cells +
                               "</Row></Band>" + Columns()))) << b.Msg;
    // Band, edges, top and bottom line, then ten right edges; the eleventh cell makes nothing.
    int vlines = 0;
    // Children come in creation order, from left to right, so after the loop this holds the
    // rightmost edge. VLine3, the left edge of the band, is left out of the count.
    double last = 0;
    for (auto *c : b.Get<pack::TRaveBand>("BandTitle2")->Children())
        if (pack::IsExactly<pack::TRaveVLine>(c) && c->Name() != "VLine3") {
            ++vlines;
            last = dynamic_cast<pack::TRaveControl *>(c)->Left();
        }
    EXPECT_EQ(vlines, 10);
    EXPECT_DOUBLE_EQ(last, 7.9);
}

// The hidden column B takes no width either: A and C share the table equally, 7.9 / 2 = 3.95 in
// each.
TEST(ListTitle, DetailRowAboveIndexRowClosesItselfAcrossTheTable)
{
    ListBuild b;
    ASSERT_TRUE(b.Build(Config("<Band Type=\"DataTitle\"><Row Type=\"RvTitleDetail\" Height=\"6\"/>"
                               "<Row Type=\"RvTitleIndex\" Height=\"4\"/></Band>"
                               "<Band Type=\"DataView\">"
                               "<DataField Field=\"A\" Visible=\"1\" Length=\"10\"/>"
                               "<DataField Field=\"B\" Visible=\"0\" Length=\"10\"/>"
                               "<DataField Field=\"C\" Visible=\"1\" Length=\"10\"/></Band>"))) << b.Msg;
    // Top line, whole-row bottom line, two headings with their edges; index row: no top line.
    CheckComponents(b, {
        {"HLine5", "TRaveHLine", "BandTitle2", 0, 0, 7.9, 0},
        {"HLine6", "TRaveHLine", "BandTitle2", In(6), 0, 7.9, 0},
        {"RvMemo7", "RvMemo", "BandTitle2", Any, 0.01, 3.95 - 0.02, Any},
        {"VLine8", "TRaveVLine", "BandTitle2", 0, 3.95, 0, In(6)},
        {"RvMemo9", "RvMemo", "BandTitle2", Any, 3.96, 3.93, Any},
        {"VLine10", "TRaveVLine", "BandTitle2", 0, 7.9, 0, In(6)},
        {"RvMemo11", "RvMemo", "BandTitle2", Any, 0, 3.93, Any},
        {"VLine12", "TRaveVLine", "BandTitle2", In(6), 3.95, 0, In(4)},
        {"RvMemo13", "RvMemo", "BandTitle2", Any, 3.95, 3.93, Any},
        {"VLine14", "TRaveVLine", "BandTitle2", In(6), 7.9, 0, In(4)},
    });
    // A hidden column takes no number.
    EXPECT_EQ(b.Get<TRaveMemo>("RvMemo11")->Text(), "1");
    // C is the third field but the second visible one, so it gets number 2.
    EXPECT_EQ(b.Get<TRaveMemo>("RvMemo13")->Text(), "2");
}

// BeginIndex counts hidden columns too: 3 means field C, which starts at 3.95 in. Its count of 9
// is cut to the one column that is left.
TEST(ListTitle, HeadingsThatMakeNothing)
{
    ListBuild b;
    ASSERT_TRUE(b.Build(Config(
        "<Band Type=\"DataTitle\"><Row Type=\"RvTitleParent\" Height=\"8\">"
        "<TitleFiled BeginIndex=\"2\" Type=\"RvText\">隐藏</TitleFiled>"     // hidden column
        "<TitleFiled BeginIndex=\"7\" Count=\"2\" Type=\"RvText\">越界</TitleFiled>"  // past the end
        "<TitleFiled BeginIndex=\"3\" Count=\"9\" Type=\"Other\">无字</TitleFiled>"
        "</Row><Row Type=\"Misspelt\" Height=\"5\"/></Band>"
        "<Band Type=\"DataView\">"
        "<DataField Field=\"A\" Visible=\"1\" Length=\"10\"/>"
        "<DataField Field=\"B\" Visible=\"0\" Length=\"10\"/>"
        "<DataField Field=\"C\" Visible=\"1\" Length=\"10\"/></Band>"))) << b.Msg;
    // Grid row [0, 1, 3] is not contiguous: the top line, then only the third heading's right
    // edge and its own bottom line, cut at the last column.
    std::vector<std::string> title;
    for (auto *c : b.Get<pack::TRaveBand>("BandTitle2")->Children())
        title.push_back(c->Name());
    // No RvMemo is in the list: the first two headings make nothing, and the third has a type that
    // gives no text.
    EXPECT_EQ(title, (std::vector<std::string>{"VLine3", "HLine4", "HLine5", "VLine6", "HLine7"}));
    auto *edge = dynamic_cast<pack::TRaveControl *>(b.Find("VLine6"));
    ASSERT_NE(edge, nullptr);
    EXPECT_TRUE(pack::IsExactly<pack::TRaveVLine>(edge));
    EXPECT_DOUBLE_EQ(edge->Left(), 7.9);
    auto *under = dynamic_cast<pack::TRaveControl *>(b.Find("HLine7"));
    ASSERT_NE(under, nullptr);
    EXPECT_NEAR(under->Top(), In(8), 1e-12);
    EXPECT_NEAR(under->Left(), 3.95, 1e-12);
    EXPECT_NEAR(under->Width(), 3.95, 1e-12);
    // The misspelt row still keeps its height in the block.
    EXPECT_NEAR(b.Get<pack::TRaveBand>("BandTitle2")->Height(), In(13), 1e-12);
}

// 2147483647 is the largest 32-bit int, so begin plus count would overflow if added as ints. The
// count has to be limited to the columns that remain first: from column 2 of 3 that leaves two.
TEST(ListTitle, HugeSpansAreCutAtTheLastColumn)
{
    const struct { const char *begin, *count; std::vector<int> grid; double width; } cases[] = {
        {"2", "2147483647", {1, 4, 4}, W2 + W3},
        {"1", "2147483647", {4, 4, 4}, W1 + W2 + W3},
        {"2147483647", "2147483647", {1, 2, 3}, 0},   // past the end: no heading
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.begin) + "/" + c.count);
        ListBuild b;
        ASSERT_TRUE(b.Build(Config(std::string("<Band Type=\"DataTitle\"><Row Type=\"RvTitleParent\" Height=\"8\">"
                                               "<TitleFiled BeginIndex=\"") + c.begin + "\" Count=\"" + c.count +
                                   "\" Type=\"RvText\">组</TitleFiled></Row>"
                                   "<Row Type=\"RvTitleDetail\" Height=\"10\"/></Band>" + Columns())))
            << b.Msg;
        EXPECT_EQ(b.Report->TitleGrid[0], c.grid);
        // Stays 0 when no heading is found, which is what the last case expects. The 0.02 in added
        // below gives back the gaps beside the memo, so the result compares with plain column
        // widths.
        double width = 0;
        for (pack::TRaveComponent *comp : b.Page()->Components())
            if (auto *memo = dynamic_cast<TRaveMemo *>(comp); memo && memo->Text() == "组")
                width = memo->Width() + 0.02;
        EXPECT_NEAR(width, c.width, 1e-9);
    }
}

// Calls the two placement functions directly with chosen line heights and text widths, so the
// expected numbers do not depend on a real font.
TEST(ListTitle, PlacementRulesOfTitleTexts)
{
    struct Case {
        bool wrapped, setHeight;
        double boxTop, boxHeight, lh, textWidth, w;
        double top, height;   // NaN: height not set
    };
    // Wrapped height is (text + box) / 2 + 0.1: three lines give (0.45 + 0.5) / 2 + 0.1 = 0.575.
    // Five lines are 0.75 in, more than the box, so the negative spare counts as 0 for the top,
    // but the height still grows to 0.725. The single-line rule has the same top and leaves out
    // the 0.1: (0.15 + 0.3) / 2 = 0.225.
    const Case cases[] = {
        // Three lines of 0.15 in in a box of 0.5 in: spare 0.05.
        {true, true, 0, 0.5, 0.15, 2.2, 1.0, 0.065, 0.575},
        {true, true, 1.0, 0.5, 0.15, 2.2, 1.0, 1.065, 0.575},
        // A text taller than its box starts 0.04 in below the box top.
        {true, true, 1.0, 0.5, 0.15, 5.0, 1.0, 1.04, 0.725},
        // One line: the text width stays under w + 0.05.
        {true, true, 0, 0.3, 0.15, 1.04, 1.0, 0.115, 0.325},
        {false, true, 0.2, 0.3, 0.15, 0, 0, 0.315, 0.225},
        {false, false, 0.2, 0.3, 0.15, 0, 0, 0.315, Any},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.boxTop << " " << c.textWidth << " " << c.wrapped);
        ListBuild b;
        b.Load(Config(""));
        pack::TRavePage *page = b.NewPage(5);
        // A data text: it knows whether a height was given.
        auto *memo = pack::CreateComponent<pack::TRaveDataText>(page, b.Report->Region);
        if (c.wrapped)
            layout::PlaceWrapped(*memo, c.boxTop, c.boxHeight, c.lh, c.textWidth, c.w);
        else
            layout::PlaceSingleLine(*memo, c.boxTop, c.boxHeight, c.lh, c.setHeight);
        EXPECT_NEAR(memo->Top(), c.top, 1e-12);
        // NaN is not equal to itself, so this is false exactly for the case marked Any, where the
        // height must stay unset.
        if (c.height == c.height) {
            EXPECT_NEAR(memo->Height(), c.height, 1e-12);
        } else {
            EXPECT_FALSE(memo->HeightSet());
        }
    }
}
