// The frame of the list report: margins and paper without a printer, the columns' width and
// the automatic fit scale, the main region, which bands are built, and the frame's messages.
// No print server: the device reports no printer, so the paper is Letter and the unprintable
// margins are 0.
#include <gtest/gtest.h>

#include "fixtures/list/ListFixture.h"

using namespace quillmark;
using namespace quillmark::report;
using namespace quillmark::test::list;

namespace {

const char *const ThreeColumns =
    "<Band Type=\"DataView\" Height=\"10\">"
    "<DataField Field=\"A\" Title=\"甲\" Visible=\"1\" Length=\"20\" Type=\"RvString\"/>"
    "<DataField Field=\"B\" Title=\"乙\" Visible=\"1\" Length=\"30\" Type=\"RvInt\" Format=\"#,##0\" Align=\"Right\"/>"
    "<DataField Field=\"C\" Title=\"丙\" Visible=\"1\" Length=\"50\" Type=\"RvFloat\" IsMemo=\"1\" Align=\"Center\"/>"
    "</Band>";

std::string Column(double mm, const char *visible = "1", const char *element = "DataField")
{
    return "<" + std::string(element) + " Field=\"F\" Visible=\"" + visible + "\" Length=\"" +
           std::to_string(mm) + "\"/>";
}

} // namespace

TEST(ListFrame, MarginsPaperAndRegionWithoutPrinter)
{
    ListBuild b;
    ASSERT_TRUE(b.Build(Config(ThreeColumns))) << b.Msg;
    EXPECT_EQ(b.Msg, "");
    EXPECT_DOUBLE_EQ(LeftMargin, 0.3);
    EXPECT_DOUBLE_EQ(TopMargin, 0.4);
    TRvReport &r = *b.Report;
    EXPECT_DOUBLE_EQ(r.PaperWidthInch, 8.5);
    EXPECT_DOUBLE_EQ(r.PaperHeightInch, 11.0);
    EXPECT_EQ(r.FieldCount, 3);
    EXPECT_EQ(r.ColumnCount, 3);
    EXPECT_DOUBLE_EQ(r.FitScale, 100);
    EXPECT_NEAR(r.PrintableWidth, 7.9, 1e-12);
    EXPECT_NEAR(r.TableWidth, 7.9, 1e-12);
    ASSERT_EQ(r.ColWidths.size(), 3u);
    EXPECT_NEAR(r.ColWidths[0], 7.9 * 0.2, 1e-12);
    EXPECT_NEAR(r.ColWidths[1], 7.9 * 0.3, 1e-12);
    EXPECT_NEAR(r.ColWidths[2], 7.9 * 0.5, 1e-12);
    ASSERT_NE(b.Built(), nullptr);
    EXPECT_EQ(r.Region, b.Get<pack::TRaveRegion>("Region1"));
    EXPECT_EQ(r.Region->Parent(), b.Page());

    const double h = In(10);
    const double lh10 = FontHeightInch("Arial", 10);
    const double lh11 = FontHeightInch("Arial", 11);
    CheckComponents(b, {
        {"Region1", "TRaveRegion", "Page1", 0.4, 0.3, 7.9, 10.1},
        {"BandData5", "TRaveDataBand", "Region1", 0, 0, 7.9, h},
        {"VLine6", "TRaveVLine", "BandData5", 0, 0, 0, h},
        {"HLine7", "TRaveHLine", "BandData5", h, 0, 7.9, 0},
        {"DataField8", "TRaveDataText", "BandData5", (h - lh10) / 2 - 0.03, 0.02, 1.54, h - 0.1},
        {"VLine9", "TRaveVLine", "BandData5", 0, 1.58, 0, h},
        {"DataField10", "TRaveDataText", "BandData5", (h - lh10) / 2 - 0.03, 1.60, 2.33, h - 0.1},
        {"VLine11", "TRaveVLine", "BandData5", 0, 3.95, 0, h},
        {"DataField12", "RvDataMemo", "BandData5", (h - lh10) / 2 - 0.03, 3.97, 3.91, h - 0.1},
        {"VLine13", "TRaveVLine", "BandData5", 0, 7.9, 0, h},
        {"RegionFooter14", "TRaveRegion", "Page1", 10.5, 0.3, 7.9, 0.2},
        {"BandHeader15", "TRaveBand", "RegionFooter14", 0, 0, 7.9, 0.2},
        {"RvDataText16", "TRaveDataText", "BandHeader15", (0.2 - lh11) / 2, 0, 7.9, Any},
    });
    EXPECT_EQ(b.Names(), (std::vector<std::string>{
        "Region1", "BandData5", "VLine6", "HLine7", "DataField8", "VLine9", "DataField10",
        "VLine11", "DataField12", "VLine13", "RegionFooter14", "BandHeader15", "RvDataText16"}));
    EXPECT_EQ(r.NameCounter, 16);
    EXPECT_EQ(r.ParamCounter, 3);
}

TEST(ListFrame, PageNumberShowsPageAndCount)
{
    ListBuild b;
    ASSERT_TRUE(b.Build(Config(ThreeColumns))) << b.Msg;
    auto *number = b.Get<pack::TRaveDataText>("RvDataText16");
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->DataField(), "Param.MyParamPm89881 + Report.CurrentPage + "
                                   "Param.MyParamPm89882 + Report.TotalPages + Param.MyParamPm89883");
    EXPECT_EQ(b.Report->Project->GetParam("MyParamPm89881"), "第");
    EXPECT_EQ(b.Report->Project->GetParam("MyParamPm89882"), "/");
    EXPECT_EQ(b.Report->Project->GetParam("MyParamPm89883"), "页");
    EXPECT_EQ(number->FontJustify(), pack::pjRight);
    EXPECT_TRUE(number->Truncate());
    EXPECT_EQ(number->Font().Name(), "Arial");
    EXPECT_DOUBLE_EQ(number->Font().Size(), 11);
    EXPECT_EQ(number->Font().Style(), 0);
    // Page 3 of 12 reads 第3/12页.
    pack::TRaveEvalContext context;
    context.project = b.Report->Project.get();
    context.currentPage = 3;
    context.totalPages = 12;
    EXPECT_EQ(pack::EvaluateExpression(number->DataField(), context), "第3/12页");
}

TEST(ListFrame, DataViewFieldsAndDataBinding)
{
    ListBuild b;
    ASSERT_TRUE(b.Build(Config(ThreeColumns))) << b.Msg;
    pack::TRaveDataView *view = b.Report->DataView;
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->ConnectionName(), "Xfukkm5591");
    const auto fields = view->Fields();
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0]->Name(), "Xfukkm55912A");
    EXPECT_STREQ(fields[0]->ClassName(), "TRaveStringField");
    EXPECT_EQ(fields[1]->Name(), "Xfukkm55913B");
    EXPECT_STREQ(fields[1]->ClassName(), "TRaveIntegerField");
    EXPECT_EQ(dynamic_cast<pack::TRaveFormattedField *>(fields[1])->DisplayFormat(), "#,##0");
    EXPECT_EQ(fields[2]->Name(), "Xfukkm55914C");
    EXPECT_STREQ(fields[2]->ClassName(), "TRaveFloatField");
    EXPECT_EQ(dynamic_cast<pack::TRaveFormattedField *>(fields[2])->DisplayFormat(), "");
    for (auto *f : fields) {
        EXPECT_EQ(f->Parent(), view);
        EXPECT_EQ(f->FieldName(), f->FullName());
    }
    EXPECT_EQ(b.Report->DataBand->DataView(), view);
    auto *memo = b.Get<TRaveDataMemo>("DataField12");
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->DataView(), view);
    EXPECT_EQ(memo->DataField(), "C");
    EXPECT_EQ(memo->FontJustify(), pack::pjCenter);
    EXPECT_TRUE(memo->ExpandParent());
    auto *text = b.Get<pack::TRaveDataText>("DataField10");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->FontJustify(), pack::pjRight);
    EXPECT_DOUBLE_EQ(b.Report->RowHeight, In(10));
}

TEST(ListFrame, ColumnCountingRules)
{
    struct Case {
        std::string columns;
        int fieldCount, columnCount;
        double tableWidthBeforeStretch;   // sum of visible widths, inches
    };
    const Case cases[] = {
        {Column(25.4) + Column(50.8, "0") + Column(25.4, " 1") + Column(25.4, "true"), 4, 1, 1.0},
        {Column(25.4) + Column(25.4, "1", "Column") + Column(0) + Column(-3), 4, 3, 3.0},
        {"", 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.columns);
        ListBuild b;
        b.Load(Config("<Band Type=\"DataView\">" + c.columns + "</Band>"));
        b.Report->InitPageAndColumns(b.Band("DataView"));
        EXPECT_EQ(b.Report->FieldCount, c.fieldCount);
        EXPECT_EQ(b.Report->ColumnCount, c.columnCount);
        EXPECT_NEAR(b.Report->TableWidth, c.tableWidthBeforeStretch, 1e-12);
        EXPECT_NEAR(b.Report->PrintableWidth, 8.5 - 2 * LeftMargin, 1e-12);
        EXPECT_DOUBLE_EQ(b.Report->FitScale, 100);
    }
}

TEST(ListFrame, LetterPaperTenInchTableFitsAtSeventySevenPercent)
{
    ListBuild b;
    b.Load(Config("<Band Type=\"DataView\">" + Column(254) + "</Band>"));
    const double saved = LeftMargin;
    LeftMargin = 0.55;
    b.Report->InitPageAndColumns(b.Band("DataView"));
    LeftMargin = saved;
    EXPECT_DOUBLE_EQ(b.Report->FitScale, 77);   // Round(850 / 11.1)
    EXPECT_DOUBLE_EQ(b.Report->PrintableWidth, 10.0);
    EXPECT_DOUBLE_EQ(b.Report->TableWidth, 10.0);
}

TEST(ListFrame, FitScaleRoundsHalfToEven)
{
    struct Case { double leftMargin, lengthMM, quotient, fitScale; };
    const Case cases[] = {
        {1.0, 457.2, 42.5, 42},      // 850 / 20
        {1.0, 2489.2, 8.5, 8},       // 850 / 100
        {0.55, 254, 850 / 11.1, 77},
        {1.0, 660.4, 850 / 28.0, 30},
    };
    const double saved = LeftMargin;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lengthMM);
        ListBuild b;
        b.Load(Config("<Band Type=\"DataView\">" + Column(c.lengthMM) + "</Band>"));
        LeftMargin = c.leftMargin;
        b.Report->InitPageAndColumns(b.Band("DataView"));
        // The quotient is exact, so the case tests the rounding and not the arithmetic.
        ASSERT_EQ(8.5 * 100 / (2 * LeftMargin + b.Report->TableWidth), c.quotient);
        EXPECT_DOUBLE_EQ(b.Report->FitScale, c.fitScale);
        EXPECT_DOUBLE_EQ(b.Report->PrintableWidth, b.Report->TableWidth);
    }
    LeftMargin = saved;
}

TEST(ListFrame, PaperStepLeavesTheColumnFiguresAlone)
{
    ListBuild b;
    b.Load(Config(""));
    TRvReport &r = *b.Report;
    r.PaperWidthInch = r.PaperHeightInch = 1;
    r.FitScale = 63;
    r.TableWidth = 2.5;
    r.PrintableWidth = 4.5;
    r.FieldCount = 7;
    r.ColumnCount = 6;
    r.InitPaperSize();
    EXPECT_DOUBLE_EQ(r.PaperWidthInch, 8.5);
    EXPECT_DOUBLE_EQ(r.PaperHeightInch, 11.0);
    EXPECT_DOUBLE_EQ(r.FitScale, 63);
    EXPECT_DOUBLE_EQ(r.TableWidth, 2.5);
    EXPECT_DOUBLE_EQ(r.PrintableWidth, 4.5);
    EXPECT_EQ(r.FieldCount, 7);
    EXPECT_EQ(r.ColumnCount, 6);
}

TEST(ListFrame, TableExactlyAsWideAsTheRoomDoesNotFit)
{
    ListBuild b;
    b.Load(Config("<Band Type=\"DataView\">" + Column(7.9 * 25.4) + "</Band>"));
    b.Report->InitPageAndColumns(b.Band("DataView"));
    EXPECT_NEAR(b.Report->TableWidth, 7.9, 1e-12);
    EXPECT_NEAR(b.Report->PrintableWidth, b.Report->TableWidth, 1e-12);
    EXPECT_DOUBLE_EQ(b.Report->FitScale, 100);   // Round(850 / 8.5)
}

TEST(ListFrame, WideTableIsScaledAndTheRegionCompensated)
{
    struct Case { int dataCount; double top, height; };
    // 10 in between margins of 0.3 in: Round(850 / 10.6) = 80.
    const Case cases[] = {
        {0, 0.4, 10.1 * 100 / 80},
        {25, 0.2, 10.1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dataCount);
        ListBuild b;
        ASSERT_TRUE(b.Build(Config("<Band Type=\"DataView\">" + Column(254) + "</Band>"),
                            c.dataCount)) << b.Msg;
        EXPECT_DOUBLE_EQ(b.Report->FitScale, 80);
        EXPECT_DOUBLE_EQ(b.Report->PrintableWidth, 10.0);
        ASSERT_EQ(b.Report->ColWidths.size(), 1u);
        EXPECT_DOUBLE_EQ(b.Report->ColWidths[0], 10.0);   // not stretched when scaled
        EXPECT_NEAR(b.Report->Region->Top(), c.top, 1e-12);
        EXPECT_NEAR(b.Report->Region->Height(), c.height, 1e-12);
        EXPECT_DOUBLE_EQ(b.Report->Region->Width(), 10.0);
    }
}

TEST(ListFrame, FooterLxFixesTheRegionHeight)
{
    ListBuild b;
    ASSERT_TRUE(b.Build(Config(std::string(ThreeColumns) + "<Band Type=\"Footer\" Lx=\"1\"/>")))
        << b.Msg;
    EXPECT_DOUBLE_EQ(b.Report->Region->Height(), 8.0);
}

TEST(ListFrame, WithoutColumnsOnlyHeaderAndFootersAreBuilt)
{
    const std::string bands =
        "<Band Type=\"Header\"><Row Height=\"10\"><I Type=\"RvText\">标题</I></Row></Band>"
        "<Band Type=\"DataTitle\"><Row Type=\"RvTitleDetail\"/></Band>"
        "<Band Type=\"DataView\"><DataField Field=\"A\" Visible=\"0\"/></Band>"
        "<Band Type=\"Total\"><C Type=\"RvText\">合计</C></Band>"
        "<Band Type=\"Footer\"><Row Height=\"5\"><I Type=\"RvText\">脚注</I></Row></Band>";
    {
        const std::string config = Config(bands);
        ListBuild b;
        ASSERT_TRUE(b.Build(config)) << b.Msg;
        EXPECT_EQ(b.Report->ColumnCount, 0);
        EXPECT_DOUBLE_EQ(b.Report->TableWidth, 0);
        EXPECT_NEAR(b.Report->PrintableWidth, 7.9, 1e-12);
        EXPECT_EQ(b.Report->DataBand, nullptr);
        EXPECT_EQ(b.Report->DataView, nullptr);
        EXPECT_EQ(b.Names(), (std::vector<std::string>{"Region1", "BandHeader2", "Text3",
                                                        "BandHeader4", "Text5", "RegionFooter6",
                                                        "BandHeader7", "RvDataText8"}));
        auto *bodyFooter = b.Get<pack::TRaveBand>("BandHeader4");
        ASSERT_NE(bodyFooter, nullptr);
        EXPECT_EQ(bodyFooter->Parent(), b.Report->Region);
        EXPECT_EQ(bodyFooter->ControllerBand(), nullptr);
    }
}

TEST(ListFrame, MessagesOfAFailedBuild)
{
    struct Case { std::string bands; const char *message; };
    const Case cases[] = {
        // A table so wide that the fit scale rounds to 0.
        {"<Band Type=\"DataView\">" + Column(50000) + "</Band>", "打印设置错误，请检查！"},
        // A field name that cannot be part of a component name.
        {"<Band Type=\"DataView\"><DataField Field=\"单 价\" Visible=\"1\" Type=\"RvFloat\"/></Band>",
         "初始化报表过程中出错！"},
        // A total cell over a column that does not exist.
        {"<Band Type=\"DataView\">" + Column(20) + "</Band>"
         "<Band Type=\"Total\"><C Type=\"RvText\" BeginIndex=\"2\"/></Band>",
         "初始化报表过程中出错！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bands);
        ListBuild b;
        EXPECT_FALSE(b.Build(Config(c.bands)));
        EXPECT_EQ(b.Msg, c.message);
    }
}

TEST(ListFrame, FieldNameOfAnUnknownTypeDoesNotFail)
{
    ListBuild b;
    ASSERT_TRUE(b.Build(Config("<Band Type=\"DataView\"><DataField Field=\" 单 价\" Visible=\"1\" "
                               "Type=\"Other\"/></Band>"))) << b.Msg;
    EXPECT_TRUE(b.Report->DataView->Fields().empty());
    auto *cell = b.Get<pack::TRaveDataText>("DataField5");
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->DataField(), " 单 价");
}

TEST(ListFrame, ARebuildRestartsTheNames)
{
    ListBuild b;
    ASSERT_TRUE(b.Build(Config(ThreeColumns))) << b.Msg;
    const auto first = b.Names();
    // What Prepare does before every build.
    TRvReport &r = *b.Report;
    r.Project->Close();
    r.NameCounter = 0;
    r.ParamCounter = 0;
    r.ColWidths.clear();
    r.TitleRowHeights.clear();
    r.TitleGrid.clear();
    r.AccumulatedHeight = 0;
    r.FitScale = 100;
    r.Project->Open();
    std::string msg;
    ASSERT_TRUE(r.BuildCustomReport(b.Root(), msg)) << msg;
    EXPECT_EQ(b.Names(), first);
    EXPECT_EQ(r.DataView->Fields()[0]->Name(), "Xfukkm55912A");
}

TEST(ListFrame, ParameterExpressionsBecomeDataFields)
{
    struct Case {
        const char *expr;
        const char *dataField;
        std::vector<std::string> params;   // values of MyParamPm89881, 2, ...
    };
    const Case cases[] = {
        {"'第 '+Report.CurrentPage+'/'+Report.TotalPages+'页'",
         "Param.MyParamPm89881 + Report.CurrentPage + Param.MyParamPm89882 + Report.TotalPages + "
         "Param.MyParamPm89883",
         {"第", "/", "页"}},
        {"CUSTOMER", "CUSTOMER", {}},
        {"  ", "", {}},
        {"'甲' + '乙'", "Param.MyParamPm89881 + Param.MyParamPm89882", {"甲", "乙"}},
        {"''+Name", "Name", {}},
        {"'it''s'+X", "Param.MyParamPm89881 + X", {"it''s"}},
        {"'open + X", "Param.MyParamPm89881", {"open + X"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expr);
        ListBuild b;
        b.Load(Config(""));
        std::string dataField = "old";
        b.Report->ParamExprToDataField(c.expr, dataField);
        EXPECT_EQ(dataField, c.dataField);
        EXPECT_EQ(b.Report->ParamCounter, static_cast<int>(c.params.size()));
        for (size_t i = 0; i < c.params.size(); ++i)
            EXPECT_EQ(b.Report->Project->GetParam("MyParamPm8988" + std::to_string(i + 1)), c.params[i]);
        EXPECT_FALSE(b.Report->Project->HasParam("MyParamPm8988" + std::to_string(c.params.size() + 1)));
    }
}

TEST(ListFrame, NotationMembers)
{
    ListBuild b;
    b.Load(Config(""));
    TRvReport &r = *b.Report;
    EXPECT_EQ(r.NextNameSuffix(), "1");
    EXPECT_EQ(r.NextNameSuffix(), "2");
    EXPECT_EQ(r.AlignToJustify(" right "), pack::pjRight);
    EXPECT_EQ(r.AlignToJustify("Center"), pack::pjCenter);
    EXPECT_EQ(r.AlignToJustify(""), pack::pjLeft);
    EXPECT_DOUBLE_EQ(r.ParseLengthBase("25%"), 0.25);
    // Only face, size and style change; the colour and character set stay.
    pack::TRaveFont font("SimHei", 14, pack::fsItalic);
    font.SetColor(0x0000FF);
    font.SetCharset(134);
    const double lh = r.ParseFontSpec(font, "Font:宋体;Style:Bold");
    EXPECT_EQ(font.Name(), "宋体");
    EXPECT_DOUBLE_EQ(font.Size(), 10);
    EXPECT_EQ(font.Style(), pack::fsBold);
    EXPECT_EQ(font.Color(), 0x0000FFu);
    EXPECT_EQ(font.Charset(), 134);
    EXPECT_DOUBLE_EQ(lh, FontHeightInch("宋体", 10));
    EXPECT_DOUBLE_EQ(r.ParseFontSpec(font, ""), FontHeightInch("Arial", 10));
    EXPECT_DOUBLE_EQ(FontHeightInch("Arial", 10), 13 / 78.0);
}
