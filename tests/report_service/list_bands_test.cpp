// Header rows, row tables, the data band, the total band and the footers of the list report:
// names in creation order, classes, parents and geometry.
#include <gtest/gtest.h>

#include <cmath>

#include "fixtures/list/ListFixture.h"

using namespace quillmark;
using namespace quillmark::report;
using namespace quillmark::test::list;

namespace {

const char *const OneColumn =
    "<Band Type=\"DataView\"><DataField Field=\"A\" Visible=\"1\" Length=\"20\" Type=\"RvString\"/></Band>";

double Lh(const char *face, int size) { return FontHeightInch(face, size); }

} // namespace

// ---- Header band and rows -------------------------------------------------------------------

TEST(ListHeader, RowOfTenMillimetresWithTwoTexts)
{
    ListBuild b;
    ASSERT_TRUE(b.Build(Config(
        "<Band Type=\"Header\"><Row Height=\"12\">"
        "<Title Type=\"RvText\" Align=\"Center\" Font=\"Font:宋体;Size:18;Style:Bold\">销售明细表</Title>"
        "<X Type=\" rvparam \" Align=\"Right\" Margin=\"5\">'单位：'+Param.Company</X>"
        "<Y Type=\"RvNull\">nothing</Y>"
        "</Row></Band>"))) << b.Msg;
    const double rowH = In(12);
    ASSERT_GT(rowH, Lh("宋体", 18));
    CheckComponents(b, {
        {"BandHeader2", "TRaveBand", "Region1", 0, 0, 7.9, 0.01 + rowH},
        {"Text3", "TRaveText", "BandHeader2", 0.01 + rowH - Lh("宋体", 18), 0, 7.9, Any},
        {"DataText4", "TRaveDataText", "BandHeader2", 0.01 + rowH - Lh("Arial", 10), 0, 7.9 - In(5), Any},
    });
    auto *band = b.Get<pack::TRaveBand>("BandHeader2");
    EXPECT_TRUE(band->Visible());
    EXPECT_TRUE(band->BandStyle().PrintLoc == pack::TBandPrintLocs{pack::plBodyHeader});
    EXPECT_TRUE((band->BandStyle().PrintOcc == pack::TBandPrintOccs{pack::poFirst, pack::poNewPage}));
    EXPECT_NEAR(b.Report->AccumulatedHeight, 0.01 + rowH, 1e-12);
    auto *title = b.Get<pack::TRaveText>("Text3");
    EXPECT_EQ(title->Text(), "销售明细表");
    EXPECT_EQ(title->FontJustify(), pack::pjCenter);
    EXPECT_TRUE(title->Truncate());
    EXPECT_EQ(title->Font().Name(), "宋体");
    EXPECT_DOUBLE_EQ(title->Font().Size(), 18);
    EXPECT_TRUE(title->Font().Bold());
    EXPECT_FALSE(title->HeightSet());
    auto *unit = b.Get<pack::TRaveDataText>("DataText4");
    EXPECT_EQ(unit->DataField(), "Param.MyParamPm89881 + Param.Company");
    EXPECT_EQ(unit->FontJustify(), pack::pjRight);
    EXPECT_EQ(b.Report->Project->GetParam("MyParamPm89881"), "单位：");
}

TEST(ListHeader, PlacementOfTextsInRows)
{
    struct Case {
        std::string row;
        double top;    // of the first text, relative to the running top 0.01
        double left, width;
        double advance;
    };
    const double lh10 = Lh("Arial", 10), lh20 = Lh("Arial", 20);
    const Case cases[] = {
        // Without Height: every text at the row's top, the row as high as its tallest line.
        {"<Row><a Type=\"RvText\">x</a><b Type=\"RvText\" Font=\"Size:20\">y</b></Row>", 0, 0, 7.9, lh20},
        // A row lower than its font: the text stays at the top, the row takes the line height.
        {"<Row Height=\"2\"><a Type=\"RvText\" Font=\"Size:20\">x</a></Row>", 0, 0, 7.9, lh20},
        {"<Row Height=\"10\"><a Type=\"RvText\" Margin=\"5\">x</a></Row>", In(10) - lh10, In(5), 7.9 - In(5), In(10)},
        {"<Row Height=\"10\"><a Type=\"RvText\" Margin=\"5\" Align=\"right\">x</a></Row>", In(10) - lh10, 0, 7.9 - In(5), In(10)},
        {"<Row Height=\"10\"><a Type=\" rvtext \" Margin=\"5\" Align=\"CENTER\">x</a></Row>", In(10) - lh10, In(5), 7.9 - In(5), In(10)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        ListBuild b;
        ASSERT_TRUE(b.Build(Config("<Band Type=\"Header\">" + c.row + "</Band>"))) << b.Msg;
        auto *text = b.Get<pack::TRaveText>("Text3");
        ASSERT_NE(text, nullptr);
        EXPECT_NEAR(text->Top(), 0.01 + c.top, 1e-9);
        EXPECT_NEAR(text->Left(), c.left, 1e-9);
        EXPECT_NEAR(text->Width(), c.width, 1e-9);
        EXPECT_NEAR(b.Get<pack::TRaveBand>("BandHeader2")->Height(), 0.01 + c.advance, 1e-9);
    }
}

TEST(ListHeader, SecondRowStartsBelowTheFirst)
{
    ListBuild b;
    ASSERT_TRUE(b.Build(Config("<Band Type=\"Header\"><Row Height=\"10\"><a Type=\"RvText\">1</a></Row>"
                               " <ROW ><a Type=\"RvText\">2</a><b Type=\"RvText\">3</b></ROW >"
                               "<Other Height=\"50\"/></Band>"))) << b.Msg;
    EXPECT_EQ(b.Names()[2], "Text3");
    EXPECT_NEAR(b.Get<pack::TRaveText>("Text4")->Top(), 0.01 + In(10), 1e-12);
    EXPECT_NEAR(b.Get<pack::TRaveText>("Text5")->Top(), 0.01 + In(10), 1e-12);
    EXPECT_NEAR(b.Report->AccumulatedHeight, 0.01 + In(10) + Lh("Arial", 10), 1e-12);
}

TEST(ListHeader, HeaderWithoutHeightIsHidden)
{
    for (const char *header : {"<Band Type=\"Header\"/>",
                               "<Band Type=\"Header\"><Foo/><Row/><RowTable><r><c Type=\"RvText\">x</c></r></RowTable></Band>"}) {
        SCOPED_TRACE(header);
        ListBuild b;
        ASSERT_TRUE(b.Build(Config(header))) << b.Msg;
        EXPECT_FALSE(b.Get<pack::TRaveBand>("BandHeader2")->Visible());
        EXPECT_NEAR(b.Report->AccumulatedHeight, 0.01, 1e-15);
    }
}

// ---- Row tables -----------------------------------------------------------------------------

TEST(ListRowTable, OneRowOfTwoTextsNamesAndRuling)
{
    ListBuild b;
    ASSERT_TRUE(b.Build(Config("<Band Type=\"Header\"><RowTable Height=\"12\"><Tr Height=\"6\">"
                               "<Td Type=\"RvText\" LengthBase=\"50%\">制表</Td>"
                               "<Td Type=\"RvText\" LengthBase=\"50%\" Align=\"Center\">审核</Td>"
                               "</Tr></RowTable></Band>"))) << b.Msg;
    const double cellH = In(6), lh = Lh("Arial", 10);
    EXPECT_EQ(b.Names(), (std::vector<std::string>{"Region1", "BandHeader2", "HLine3", "VLine4",
                                                    "RvMemo5", "VLine6", "HLine7", "RvMemo8",
                                                    "VLine9", "HLine10", "RegionFooter11",
                                                    "BandHeader12", "RvDataText13"}));
    CheckComponents(b, {
        {"BandHeader2", "TRaveBand", "Region1", 0, 0, 7.9, 0.01 + In(12)},
        {"HLine3", "TRaveHLine", "BandHeader2", 0, 0, 7.9, 0},
        {"VLine4", "TRaveVLine", "BandHeader2", 0, 0, 0, In(12)},
        {"RvMemo5", "RvMemo", "BandHeader2", (cellH - lh) / 2, 0.02, 3.91, (lh + cellH) / 2 + 0.1},
        {"VLine6", "TRaveVLine", "BandHeader2", 0, 3.95, 0, cellH},
        {"HLine7", "TRaveHLine", "BandHeader2", cellH, 0, 3.95, 0},
        {"RvMemo8", "RvMemo", "BandHeader2", (cellH - lh) / 2, 3.97, 3.91, (lh + cellH) / 2 + 0.1},
        {"VLine9", "TRaveVLine", "BandHeader2", 0, 7.9, 0, cellH},
        {"HLine10", "TRaveHLine", "BandHeader2", cellH, 3.95, 3.95, 0},
    });
    auto *memo = b.Get<TRaveMemo>("RvMemo8");
    EXPECT_EQ(memo->Text(), "审核");
    EXPECT_EQ(memo->FontJustify(), pack::pjCenter);
    EXPECT_TRUE(memo->Truncate());
}

TEST(ListRowTable, CellWidthsAreCutAtTheRightEdge)
{
    ListBuild b;
    ASSERT_TRUE(b.Build(Config("<Band Type=\"Header\"><Row Height=\"8\"/><RowTable Height=\"5\"><Tr Height=\"5\">"
                               "<Td Type=\"Box\" LengthBase=\"50%\"/><Td Type=\"RvNull\" LengthBase=\"30%\"/>"
                               "<Td LengthBase=\"30%\"/><Td Type=\"RvText\">skipped</Td>"
                               "</Tr></RowTable></Band>"))) << b.Msg;
    const double y0 = 0.01 + In(8);   // after a row of 8 mm
    CheckComponents(b, {
        {"HLine3", "TRaveHLine", "BandHeader2", y0, 0, 7.9, 0},
        {"VLine4", "TRaveVLine", "BandHeader2", y0, 0, 0, In(5)},
        {"VLine5", "TRaveVLine", "BandHeader2", y0, 3.95, 0, In(5)},
        {"HLine6", "TRaveHLine", "BandHeader2", y0 + In(5), 0, 3.95, 0},
        // The "RvNull" cell keeps its width but draws nothing; the third is cut to 0.2 W.
        {"VLine7", "TRaveVLine", "BandHeader2", y0, 7.9, 0, In(5)},
        {"HLine8", "TRaveHLine", "BandHeader2", y0 + In(5), 7.9 * 0.8, 7.9 * 0.2, 0},
    });
    EXPECT_EQ(b.Names()[8], "RegionFooter9");
    EXPECT_NEAR(b.Get<pack::TRaveBand>("BandHeader2")->Height(), y0 + In(5), 1e-12);
}

TEST(ListRowTable, LineCountsCentreTextsInTheirCells)
{
    // A band 10.4 in wide: a cell of 10 % holds a memo 1.0 in wide.
    const char *texts[] = {"单", "一二三四五六七八九十", "一二三四五六七八九十一二三四五六七八九十"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(texts[i]);
        ListBuild b;
        b.Load(Config("<Band Type=\"Header\"><RowTable Height=\"10\"><Tr Height=\"10\">"
                      "<Td Type=\"RvText\" LengthBase=\"10%\">" + std::string(texts[i]) +
                      "</Td></Tr></RowTable></Band>"));
        pack::TRavePage *page = b.NewPage(10.4);
        auto *band = pack::CreateComponent<pack::TRaveBand>(page, b.Report->Region);
        double top = 0.01;
        b.Report->BuildRowTable(b.Band("Header")->Child(0), page, band, top);
        EXPECT_NEAR(top, 0.01 + In(10), 1e-12);
        auto *memo = b.Get<TRaveMemo>("RvMemo3");
        ASSERT_NE(memo, nullptr);
        EXPECT_NEAR(memo->Width(), 1.0, 1e-9);
        // Trunc(width / 1.05) + 1 lines: 1, 2 and 3 for these texts.
        const double lines = std::trunc(TextWidthInch("Arial", 10, 0, texts[i]) / 1.05) + 1;
        ASSERT_EQ(lines, i + 1) << "text width " << TextWidthInch("Arial", 10, 0, texts[i]);
        const double lh = Lh("Arial", 10), cellH = In(10);
        const double expectTop = cellH - lines * lh >= 0 ? (cellH - lines * lh) / 2 : 0;
        EXPECT_NEAR(memo->Top(), expectTop, 1e-9);
        EXPECT_NEAR(memo->Height(), (lines * lh + cellH) / 2 + 0.1, 1e-9);
    }
}

TEST(ListRowTable, BoundCellsAndStackedLines)
{
    ListBuild b;
    ASSERT_TRUE(b.Build(Config(
        "<Band Type=\"Header\"><RowTable Height=\"20\">"
        "<Tr Height=\"10\"><Td Type=\"RvText\" LengthBase=\"50%\">上</Td>"
        "<Td Type=\"RvParam\" LengthBase=\"50%\" Height=\"3\">Param.Maker</Td></Tr>"
        "<Tr Height=\"10\"><Td Type=\"RvLines\" LengthBase=\"100%\">"
        "<L Type=\"RvText\" Height=\"6\">甲</L><L Type=\"RvParam\">Param.Dept</L><L Type=\"Other\" Height=\"2\"/>"
        "</Td></Tr></RowTable></Band>"))) << b.Msg;
    const double lh = Lh("Arial", 10);
    auto *first = b.Get<TRaveMemo>("RvMemo5");
    ASSERT_NE(first, nullptr);
    const double firstBottom = first->Top() + first->Height();
    // A bound cell: one line centred, above the row's top when the font is taller than the cell.
    auto *bound = b.Get<TRaveDataMemo>("RvMemo8");
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->DataField(), "Param.Maker");
    EXPECT_NEAR(bound->Top(), (In(3) - lh) / 2, 1e-9);
    EXPECT_LT(bound->Top(), 0);
    EXPECT_NEAR(bound->Height(), (lh + In(3)) / 2 + 0.1, 1e-9);
    // Sub-lines of the last row move down by half the last text memo's bottom.
    auto *sub1 = b.Get<TRaveMemo>("RvMemo11");
    ASSERT_NE(sub1, nullptr);
    EXPECT_NEAR(sub1->Top(), In(10) + (In(6) - lh) / 2 + firstBottom / 2, 1e-9);
    EXPECT_NEAR(sub1->Height(), (lh + In(6)) / 2 + 0.1, 1e-9);
    auto *sub2 = b.Get<TRaveDataMemo>("RvMemo12");
    ASSERT_NE(sub2, nullptr);
    EXPECT_EQ(sub2->DataField(), "Param.Dept");
    // Without Height a sub-line takes the cell's height (here the row's, 10 mm).
    EXPECT_NEAR(sub2->Top(), In(10) + In(6) + (In(10) - lh) / 2, 1e-9);
    EXPECT_NEAR(sub2->Height(), (lh + In(10)) / 2 + 0.1, 1e-9);
    // Then the cell's right and bottom border.
    auto *right = dynamic_cast<pack::TRaveControl *>(b.Find("VLine13"));
    ASSERT_NE(right, nullptr);
    EXPECT_NEAR(right->Top(), In(10), 1e-12);
    EXPECT_NEAR(right->Left(), 7.9, 1e-12);
}

// ---- Data band ------------------------------------------------------------------------------

TEST(ListDataBand, HiddenColumnsLeaveNoTrace)
{
    ListBuild b;
    b.Load(Config("<Band Type=\"DataView\">"
                  "<DataField Field=\"A\" Visible=\"1\" Type=\"RvString\" Font=\"Size:12\"/>"
                  "<DataField Field=\"B\" Visible=\"0\" Type=\"RvInt\"/>"
                  "<DataField Field=\"C\" Visible=\"1\" Type=\"RvOther\" IsMemo=\"1\"/></Band>"));
    pack::TRavePage *page = b.NewPage(3.0);
    TRvReport &r = *b.Report;
    r.ColWidths = {1.0, 0.0, 2.0};
    r.TableWidth = 3.0;
    r.DataCount = 30;
    r.AccumulatedHeight = 1.0;
    r.BuildDataBand(b.Band("DataView"), page, r.Region);
    const double h = 0.25;
    CheckComponents(b, {
        {"BandData2", "TRaveDataBand", "Region", 0, 0, 3.0, h},
        {"VLine3", "TRaveVLine", "BandData2", 0, 0, 0, h},
        {"HLine4", "TRaveHLine", "BandData2", h, 0, 3.0, 0},
        {"DataField5", "TRaveDataText", "BandData2", (h - Lh("Arial", 12)) / 2 - 0.03, 0.02, 0.96, h - 0.1},
        {"VLine6", "TRaveVLine", "BandData2", 0, 1.0, 0, h},
        {"DataField7", "RvDataMemo", "BandData2", (h - Lh("Arial", 10)) / 2 - 0.03, 1.02, 1.96, h - 0.1},
        {"VLine8", "TRaveVLine", "BandData2", 0, 3.0, 0, h},
    });
    EXPECT_EQ(r.DataView->Fields().size(), 1u);
    EXPECT_EQ(r.DataView->Fields()[0]->Name(), "Xfukkm55911A");
    EXPECT_EQ(b.Control("VLine3")->Anchor(), 0x30);
    EXPECT_EQ(b.Control("HLine4")->Anchor(), 0x50);
    EXPECT_EQ(b.Control("VLine8")->Anchor(), 0x30);
    EXPECT_EQ(b.Control("DataField5")->Anchor(), 0);
    EXPECT_DOUBLE_EQ(r.RowHeight, h);
    EXPECT_NEAR(r.AccumulatedHeight, 1.0 + 7.5, 1e-12);
    EXPECT_EQ(r.DataBand, b.Find("BandData2"));
}

TEST(ListDataBand, RowHeightAndCellKinds)
{
    struct Case { const char *height; double rowH; const char *isMemo; const char *kind; };
    const Case cases[] = {
        {nullptr, 0.25, "1", "RvDataMemo"}, {"0", 0.25, "true", "TRaveDataText"},
        {"abc", 0.25, " 1", "TRaveDataText"}, {"10", 10 / 25.4, "0", "TRaveDataText"},
        {"-5", -5 / 25.4, nullptr, "TRaveDataText"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.height ? c.height : "(none)");
        std::string band = "<Band Type=\"DataView\"";
        if (c.height)
            band += std::string(" Height=\"") + c.height + "\"";
        band += "><DataField Field=\"A\" Visible=\"1\" Type=\"RvString\"";
        if (c.isMemo)
            band += std::string(" IsMemo=\"") + c.isMemo + "\"";
        band += "/></Band>";
        ListBuild b;
        ASSERT_TRUE(b.Build(Config(band))) << b.Msg;
        EXPECT_NEAR(b.Report->RowHeight, c.rowH, 1e-12);
        EXPECT_EQ(KindOf(b.Find("DataField6")), c.kind);
    }
}

TEST(ListDataBand, PlainBandsBuiltBeforeFollowTheDataBand)
{
    ListBuild b;
    ASSERT_TRUE(b.Build(Config("<Band Type=\"Header\"><Row Height=\"5\"><a Type=\"RvText\">h</a></Row></Band>"
                               "<Band Type=\"DataTitle\"><Row Type=\"RvTitleDetail\"/></Band>"
                               "<Band Type=\"Total\"><c Type=\"RvText\">合计</c></Band>"
                               "<Band Type=\"Footer\"><Row Height=\"5\"><a Type=\"RvText\">f</a></Row></Band>" +
                               std::string(OneColumn)), 4)) << b.Msg;
    pack::TRaveDataBand *data = b.Report->DataBand;
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->ControllerBand(), nullptr);
    int plainBands = 0;
    for (auto *c : b.Page()->Components())
        if (auto *band = dynamic_cast<pack::TRaveBand *>(c); band && band != data) {
            ++plainBands;
            const bool inFooterRegion = band->Parent()->Name().rfind("RegionFooter", 0) == 0;
            EXPECT_EQ(band->ControllerBand(), inFooterRegion ? nullptr : data) << band->Name();
        }
    EXPECT_EQ(plainBands, 5);   // header, title, total, body footer, footer-region band
    // Header 0.01 + 5 mm, title 0.3, four data rows of 0.25.
    EXPECT_NEAR(b.Report->AccumulatedHeight, 0.01 + In(5) + 0.3 + 4 * 0.25, 1e-12);
}

// ---- Total band -----------------------------------------------------------------------------

TEST(ListTotalBand, CaptionOverTwoColumnsAndASumUnderTheThird)
{
    ListBuild b;
    b.Load(Config("<Band Type=\"DataView\" Height=\"7\">"
                  "<DataField Field=\"A\" Visible=\"1\" Type=\"RvString\"/>"
                  "<DataField Field=\"B\" Visible=\"1\" Type=\"RvInt\"/>"
                  "<DataField Field=\" AMOUNT \" Visible=\"1\" Type=\"RvOther\" Format=\" #,##0.00 \" "
                  "Align=\" Right \" Font=\" Font:SimSun;Size:12 \"/></Band>"
                  "<Band Type=\"Total\"><Caption Type=\"RvText\" BeginIndex=\"1\" Count=\"2\"> 合 计 </Caption>"
                  "<Sum Type=\" rvtotal \" BeginIndex=\"3\"/></Band>"));
    pack::TRavePage *page = b.NewPage(4.5);
    TRvReport &r = *b.Report;
    r.ColWidths = {1.0, 1.5, 2.0};
    r.TableWidth = 4.5;
    r.FieldCount = r.ColumnCount = 3;
    r.BuildDataBand(b.Band("DataView"), page, r.Region);
    const double before = r.AccumulatedHeight;
    r.BuildTotalBand(b.Root(), page, r.Region);
    const double h = In(7);
    EXPECT_EQ(b.Names().back(), "VLine19");
    CheckComponents(b, {
        {"BandTotal12", "TRaveBand", "Region", 0, 0, 4.5, h},
        {"VLine13", "TRaveVLine", "BandTotal12", 0, 0, 0, h},
        {"HLine14", "TRaveHLine", "BandTotal12", 0, 0, 4.5, 0},
        {"HLine15", "TRaveHLine", "BandTotal12", h, 0, 4.5, 0},
        {"DataField16", "TRaveText", "BandTotal12", (h - Lh("Arial", 10)) / 2, 0.02, 2.46, Any},
        {"VLine17", "TRaveVLine", "BandTotal12", 0, 2.5, 0, h},
        {"DataCalcText18", "TRaveCalcText", "BandTotal12", (h - Lh("SimSun", 12)) / 2, 2.52, 1.96, Any},
        {"VLine19", "TRaveVLine", "BandTotal12", 0, 4.5, 0, h},
    });
    auto *band = b.Get<pack::TRaveBand>("BandTotal12");
    EXPECT_EQ(band->ControllerBand(), r.DataBand);
    EXPECT_TRUE(band->BandStyle().PrintLoc == pack::TBandPrintLocs{pack::plBodyFooter});
    EXPECT_TRUE(band->BandStyle().PrintOcc == pack::TBandPrintOccs{pack::poFirst});
    auto *caption = b.Get<pack::TRaveText>("DataField16");
    EXPECT_EQ(caption->Text(), " 合 计 ");
    EXPECT_EQ(caption->FontJustify(), pack::pjCenter);
    EXPECT_TRUE(caption->Truncate());
    auto *sum = b.Get<pack::TRaveCalcText>("DataCalcText18");
    EXPECT_EQ(sum->Controller(), r.DataBand);
    EXPECT_EQ(sum->DataView(), r.DataView);
    EXPECT_EQ(sum->DataField(), "AMOUNT");
    EXPECT_EQ(sum->DisplayFormat(), "#,##0.00");
    EXPECT_EQ(sum->FontJustify(), pack::pjRight);
    EXPECT_EQ(sum->CalcType(), pack::ctSum);
    EXPECT_EQ(sum->Font().Name(), "SimSun");
    EXPECT_TRUE(sum->Truncate());
    EXPECT_FALSE(sum->HeightSet());
    EXPECT_DOUBLE_EQ(r.AccumulatedHeight, before);
}

TEST(ListTotalBand, CellKindsSpansAndFormats)
{
    ListBuild b;
    ASSERT_TRUE(b.Build(Config(
        "<Band Type=\"DataView\">"
        "<DataField Field=\"A\" Visible=\"1\" Length=\"10\" Type=\"RvInt\" Format=\"0\"/>"
        "<DataField Field=\"B\" Visible=\"0\" Length=\"10\" Type=\"RvInt\"/>"
        "<DataField Field=\"C\" Visible=\"1\" Length=\"10\" Type=\"RvFloat\"/></Band>"
        "<Band Type=\"Total\"><x Type=\"Total\">ignored</x></Band>"
        "<Band Type=\"Total\">"
        "<a BeginIndex=\"3\" Type=\"RvCount\"/>"              // starts at the left edge all the same
        "<b BeginIndex=\"2\" Type=\"RvText\">hidden</b>"       // all hidden: no text
        "<c Type=\"RvAverage\" Format=\" \"/>"                 // column 1, its Format
        "<d BeginIndex=\"1\" Count=\"2147483647\" Type=\"RvMax\" Format=\"0.0\"/>"   // cut at the last column
        "<e BeginIndex=\"3\" Type=\"rvmin\"/><f Type=\"\"/></Band>"))) << b.Msg;
    // Columns: 3.95, 0, 3.95 in.
    std::vector<pack::TRaveComponent *> texts;
    std::vector<double> edges;
    for (auto *c : b.Report->DataBand->Parent()->Children().back()->Children()) {
        if (pack::IsExactly<pack::TRaveVLine>(c))
            edges.push_back(dynamic_cast<pack::TRaveControl *>(c)->Left());
        else if (!pack::IsExactly<pack::TRaveHLine>(c))
            texts.push_back(c);
    }
    ASSERT_EQ(texts.size(), 4u);
    const double w = 3.95;
    const std::vector<double> expectEdges{0, w, w, 2 * w, 4 * w, 5 * w, 6 * w};
    ASSERT_EQ(edges.size(), expectEdges.size());
    for (size_t i = 0; i < edges.size(); ++i)
        EXPECT_NEAR(edges[i], expectEdges[i], 1e-9) << i;
    const struct { pack::TRaveCalcType kind; const char *field; const char *format; double left; } want[] = {
        {pack::ctCount, "C", "", 0.02}, {pack::ctAverage, "A", "0", w + 0.02},
        {pack::ctMax, "A", "0.0", 2 * w + 0.02}, {pack::ctMin, "C", "", 4 * w + 0.02},
    };
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        auto *calc = dynamic_cast<pack::TRaveCalcText *>(texts[i]);
        ASSERT_NE(calc, nullptr);
        EXPECT_EQ(calc->CalcType(), want[i].kind);
        EXPECT_EQ(calc->DataField(), want[i].field);
        EXPECT_EQ(calc->DisplayFormat(), want[i].format);
        EXPECT_NEAR(calc->Left(), want[i].left, 1e-9);
    }
}

// ---- Footers --------------------------------------------------------------------------------

TEST(ListFooter, LxDecidesWhereTheFooterRowsGo)
{
    struct Case {
        const char *lx;          // nullptr: no attribute
        int dataCount;
        bool inRegion;           // rows in the page-footer region
    };
    const Case cases[] = {
        {nullptr, 0, false}, {"0", 0, false}, {" 1", 0, false}, {"true", 0, false},
        {"1", 0, true}, {"1", 30, true},
    };
    const double rowH = In(10);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lx ? c.lx : "(none)");
        std::string footer = "<Band Type=\"Footer\"";
        if (c.lx)
            footer += std::string(" Lx=\"") + c.lx + "\"";
        footer += "><Row Height=\"10\"><a Type=\"RvText\">主管：</a></Row></Band>";
        ListBuild b;
        ASSERT_TRUE(b.Build(Config(std::string(OneColumn) + footer), c.dataCount)) << b.Msg;
        TRvReport &r = *b.Report;
        pack::TRaveRegion *main = r.Region;
        const double lh11 = Lh("Arial", 11);
        const std::string regionName = c.inRegion ? "RegionFooter8" : "RegionFooter10";
        auto *footerRegion = b.Get<pack::TRaveRegion>(regionName);
        ASSERT_NE(footerRegion, nullptr);
        if (!c.inRegion) {
            CheckComponents(b, {
                {"BandHeader8", "TRaveBand", "Region1", 0, 0, 7.9, 0.01 + rowH},
                {"Text9", "TRaveText", "BandHeader8", 0.01 + rowH - Lh("Arial", 10), 0, 7.9, Any},
                {"RegionFooter10", "TRaveRegion", "Page1", main->Top() + main->Height(), 0.3, 7.9, 0.2},
                {"BandHeader11", "TRaveBand", "RegionFooter10", 0, 0, 7.9, 0.2},
                {"RvDataText12", "TRaveDataText", "BandHeader11", (0.2 - lh11) / 2, 0, 7.9, Any},
            });
            auto *bodyFooter = b.Get<pack::TRaveBand>("BandHeader8");
            EXPECT_EQ(bodyFooter->ControllerBand(), r.DataBand);
            EXPECT_TRUE(bodyFooter->BandStyle().PrintLoc == pack::TBandPrintLocs{pack::plBodyFooter});
            EXPECT_TRUE(bodyFooter->BandStyle().PrintOcc == pack::TBandPrintOccs{pack::poFirst});
        } else {
            const double accumulated = c.dataCount * 0.25;
            EXPECT_NEAR(r.AccumulatedHeight, accumulated, 1e-12);
            EXPECT_DOUBLE_EQ(main->Height(), 8.0);
            EXPECT_NEAR(main->Top(), c.dataCount ? 0.2 : 0.4, 1e-12);
            CheckComponents(b, {
                {"RegionFooter8", "TRaveRegion", "Page1", main->Top() + accumulated, 0.3, 7.9, 0.01 + rowH + 0.05},
                {"BandHeader9", "TRaveBand", "RegionFooter8", 0, 0, 7.9, 0.01 + rowH},
                {"Text10", "TRaveText", "BandHeader9", 0.01 + rowH - Lh("Arial", 10), 0, 7.9, Any},
                {"RvDataText11", "TRaveDataText", "BandHeader9", 0.01 + rowH, 0, 7.9, Any},
            });
            EXPECT_EQ(b.Names().back(), "RvDataText11");
        }
        auto *regionBand = dynamic_cast<pack::TRaveBand *>(footerRegion->Children().at(0));
        ASSERT_NE(regionBand, nullptr);
        EXPECT_TRUE(regionBand->Visible());
        EXPECT_TRUE(regionBand->BandStyle().PrintLoc == pack::TBandPrintLocs{pack::plBodyHeader});
        EXPECT_TRUE((regionBand->BandStyle().PrintOcc == pack::TBandPrintOccs{pack::poFirst, pack::poNewPage}));
        EXPECT_EQ(regionBand->ControllerBand(), nullptr);
    }
}

TEST(ListFooter, FooterWithoutRows)
{
    {
        ListBuild b;   // Lx off: the body-footer band is built and hidden
        ASSERT_TRUE(b.Build(Config("<Band Type=\"Footer\"><Other/></Band>"))) << b.Msg;
        EXPECT_FALSE(b.Get<pack::TRaveBand>("BandHeader2")->Visible());
    }
    {
        ListBuild b;   // Lx on: the page number sits at the top of a 0.01 in band
        ASSERT_TRUE(b.Build(Config("<Band Type=\"Footer\" Lx=\"1\"/>"))) << b.Msg;
        CheckComponents(b, {
            {"RegionFooter2", "TRaveRegion", "Page1", 0.4, 0.3, 7.9, 0.06},
            {"BandHeader3", "TRaveBand", "RegionFooter2", 0, 0, 7.9, 0.01},
            {"RvDataText4", "TRaveDataText", "BandHeader3", 0.01, 0, 7.9, Any},
        });
        EXPECT_TRUE(b.Get<pack::TRaveBand>("BandHeader3")->Visible());
    }
}

// ---- Data view fields -------------------------------------------------------------------------

TEST(ListDataViewFields, OneTypedFieldPerPrintedColumn)
{
    ListBuild b;
    ASSERT_TRUE(b.Build(Config(
        "<Band Type=\"DataView\">"
        "<DataField Field=\"S\" Visible=\"1\" Type=\"RVSTRING\" Format=\"ignored\"/>"
        "<DataField Field=\"D\" Visible=\"1\" Type=\"rvdate\" Format=\"yyyy-mm-dd\"/>"
        "<DataField Field=\"H\" Visible=\"0\" Type=\"RvInt\"/>"
        "<DataField Field=\"C\" Visible=\"1\" Type=\"RvCurrency\"/>"
        "<DataField Field=\"C\" Visible=\"1\" Type=\"RvCurrency\" Format=\"0.00\"/>"
        "<DataField Field=\"X\" Visible=\"1\" Type=\" RvInt\"/>"
        "<DataField Field=\"Y\" Visible=\"1\"/>"
        "<Other Field=\"Z\" Visible=\"1\" Type=\"RvInt\"/>"
        "</Band>"))) << b.Msg;
    const auto fields = b.Report->DataView->Fields();
    struct Want { const char *name, *cls, *fieldName, *format; };
    const Want want[] = {
        {"Xfukkm55912S", "TRaveStringField", "S", nullptr},
        {"Xfukkm55913D", "TRaveDateTimeField", "D", "yyyy-mm-dd"},
        {"Xfukkm55914C", "TRaveBCDField", "C", ""},
        {"Xfukkm55915C", "TRaveBCDField", "C", "0.00"},
    };
    ASSERT_EQ(fields.size(), std::size(want));
    for (size_t i = 0; i < fields.size(); ++i) {
        SCOPED_TRACE(want[i].name);
        EXPECT_EQ(fields[i]->Name(), want[i].name);
        EXPECT_STREQ(fields[i]->ClassName(), want[i].cls);
        EXPECT_EQ(fields[i]->FieldName(), want[i].fieldName);
        EXPECT_EQ(fields[i]->FullName(), want[i].fieldName);
        auto *formatted = dynamic_cast<pack::TRaveFormattedField *>(fields[i]);
        EXPECT_EQ(formatted != nullptr, want[i].format != nullptr);
        if (formatted) {
            EXPECT_EQ(formatted->DisplayFormat(), want[i].format);
        }
    }
    // Six printed columns get six cells, whether or not they have a field object.
    int cells = 0;
    for (auto *c : b.Report->DataBand->Children())
        cells += pack::Is<pack::TRaveFontControl>(c);
    EXPECT_EQ(cells, 6);
}

TEST(ListTitle, BoundGroupHeadingIsOneCentredLine)
{
    ListBuild b;
    ASSERT_TRUE(b.Build(Config(
        "<Band Type=\"DataTitle\"><Row Type=\"RvTitleParent\" Height=\"8\">"
        "<TitleFiled BeginIndex=\"1\" Count=\"1\" Type=\" rvparam \">  Param.Group  </TitleFiled>"
        "</Row></Band>" + std::string(OneColumn)))) << b.Msg;
    auto *heading = b.Get<pack::TRaveDataText>("RvMemo6");
    ASSERT_NE(heading, nullptr);
    const double lh = Lh("Arial", 10);
    EXPECT_EQ(heading->DataField(), "Param.Group");
    EXPECT_NEAR(heading->Top(), (In(8) - lh) / 2 + 0.04, 1e-9);
    EXPECT_NEAR(heading->Height(), (In(8) + lh) / 2, 1e-9);
    EXPECT_NEAR(heading->Left(), 0.01, 1e-9);
    EXPECT_NEAR(heading->Width(), 7.9 - 0.02, 1e-9);
    EXPECT_EQ(heading->FontJustify(), pack::pjCenter);
}
