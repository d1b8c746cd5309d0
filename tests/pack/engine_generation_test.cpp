// Generation rules: page breaks, repeating bands, totals, growing memos, page numbers, scale.
#include <gtest/gtest.h>

#include <QLabel>
#include <cmath>

#include "support/EngineSupport.h"
#include "classlib/Gbk.h"

using namespace quillmark;
using namespace quillmark::pack;
using quillmark::test::LetterPaper;
using quillmark::test::ReportFixture;
using classlib::TFieldType;

namespace {

// A list: header band (first + new page), data band of one data text, total band (count).
struct ListReport {
    // Built before the constructor's body adds to it. The pointers below refer to components
    // created on its page, and this struct deletes none of them.
    ReportFixture f;
    TRaveBand *header = nullptr;
    TRaveDataBand *data = nullptr;
    TRaveBand *total = nullptr;
    TRaveCalcText *count = nullptr;

    // The region is 7.5 in wide. After the 0.5 in header, a page takes as many rows as fit whole
    // into regionHeight - 0.5, and the total band needs another 0.25 in after the last row. Tests
    // choose their page breaks through these numbers.
    explicit ListReport(double regionHeight, int records, double rowHeight = 0.25)
        : f(7.5, regionHeight)
    {
        f.AddField("Name", TFieldType::ftString);
        f.AddField("Qty", TFieldType::ftInteger);
        header = f.AddBand(0.5, {plBodyHeader}, {poFirst, poNewPage});
        f.AddText(header, 0, 0.1, "Header");
        data = f.AddDataBand(rowHeight);
        // The data band does not exist yet when the header is made, so the link follows here. It
        // ties the header's repeats to the rows: a page that holds only the total gets no header.
        header->SetControllerBand(data);
        f.AddDataText(data, 0, 0.02, "Name");
        total = f.AddBand(0.25, {plBodyFooter}, {poFirst}, data);
        count = CreateComponent<TRaveCalcText>(f.Page, total);
        count->SetName("Count1");
        count->SetController(data);
        count->SetDataView(f.View);
        // Qty is filled in each record, so the count equals the number of records. A null would
        // not be counted.
        count->SetDataField("Qty");
        count->SetCalcType(ctCount);
        count->SetWidth(2);
        // Names begin with R, the mark by which Rows tells them from the header and the total.
        for (int i = 1; i <= records; ++i)
            f.Data.AppendRecord({"R" + std::to_string(i), i});
    }
};

// Picks the row texts of a page by their first letter and keeps the stream's order. A header or
// caption beginning with R would be taken for a row too, so the reports used with it must avoid
// that letter elsewhere.
std::vector<std::string> Rows(const ReportFixture &f, int page)
{
    std::vector<std::string> rows;
    for (const auto &t : f.Texts(page))
        if (!t.empty() && t[0] == 'R')
            rows.push_back(t);
    return rows;
}

} // namespace

TEST(EngineGeneration, PageBreakRepeatsControlledHeaders)
{
    LetterPaper paper;
    // Header 0.5 + 4 rows of 0.25 = 1.5 in per page.
    ListReport r(1.5, 10);
    ASSERT_EQ(r.f.Generate(), 3);   // 4 + 4 + 2 rows, the total under the last
    // Runs on over the page breaks, so a row that is lost, repeated or out of order at a break
    // fails against its expected name.
    int seen = 0;
    for (int p = 1; p <= r.f.Stream.PageCount(); ++p) {
        auto texts = r.f.Texts(p);
        auto rows = Rows(r.f, p);
        // A page may hold the total alone, and such a page has no header to check.
        if (!rows.empty()) {
            EXPECT_EQ(texts.front(), "Header") << "page " << p;
        }
        for (const auto &row : rows)
            EXPECT_EQ(row, "R" + std::to_string(++seen));
    }
    EXPECT_EQ(seen, 10);
}

TEST(EngineGeneration, TotalsAfterLastRecordAndPageCount)
{
    LetterPaper paper;
    // Header 0.5 + 6 rows = 2.0 in; 10 rows: page 1 rows 1-6, page 2 header + rows 7-10 + total.
    ListReport r(2.0, 10);
    ASSERT_EQ(r.f.Generate(), 2);
    EXPECT_EQ(Rows(r.f, 1).size(), 6u);
    EXPECT_EQ(Rows(r.f, 2).size(), 4u);
    auto texts = r.f.Texts(2);
    EXPECT_EQ(texts.front(), "Header");
    // The total covers both pages: 10, not the 4 rows of page 2, so a page break does not reset
    // it.
    EXPECT_EQ(texts.back(), "10");   // count after the last record
}

// Where the rows and the total fall for a region's height and a number of records.
struct PagingCase {
    // Becomes part of the test's name, so it must be unique among the cases and hold only letters,
    // digits and underscores.
    const char *name;
    double regionHeight;
    int records;
    int pages;
    int page;            // the page whose texts are checked
    const char *texts;   // joined with '|'
};

class EnginePaging : public ::testing::TestWithParam<PagingCase> {};

// Comparing the joined string checks the texts and their order at once, so an extra header or a
// total on the wrong side of a row fails as well.
TEST_P(EnginePaging, RowsAndTotalFallOnTheirPages)
{
    const PagingCase &c = GetParam();
    LetterPaper paper;
    ListReport r(c.regionHeight, c.records);
    ASSERT_EQ(r.f.Generate(), c.pages);
    EXPECT_EQ(r.f.Joined(c.page), c.texts);
}

// The heights are sums of quarters of an inch, which a double holds exactly. The two exact-fit
// cases therefore test how the engine compares room with height, not a rounding error in the
// table.
INSTANTIATE_TEST_SUITE_P(
    EngineGeneration, EnginePaging,
    ::testing::Values(
        // Rows fill page 1 exactly (0.5 + 4 x 0.25 = 1.5): the total needs a page of its own.
        PagingCase{"FooterOnNewPageHasNoRepeatedHeaders", 1.5, 4, 2, 2, "4"},
        // Header + 4 rows + total = 1.75 exactly.
        PagingCase{"BandEndingExactlyAtRegionEndMakesNoEmptyPage", 1.75, 4, 1, 1, "Header|R1|R2|R3|R4|4"},
        PagingCase{"EmptyDataSetPrintsHeadersFootersAndZeroTotals", 5.0, 0, 1, 1, "Header|0"}),
    [](const ::testing::TestParamInfo<PagingCase> &info) { return std::string(info.param.name); });

TEST(EngineGeneration, NoDataSetStillPrintsOnePage)
{
    LetterPaper paper;
    ListReport r(5.0, 3);
    // The three records stay in the data set, but the connection no longer leads to them. No row
    // may print, and the count must read 0 rather than stay blank.
    r.f.Connection.SetDataSet(nullptr);
    r.f.Data.Open();
    r.f.Project.Execute();
    ASSERT_EQ(r.f.Stream.PageCount(), 1);
    EXPECT_EQ(r.f.Joined(1), "Header|0");
}

TEST(EngineGeneration, BandTallerThanRegionPrintsClippedOnPageOfItsOwn)
{
    LetterPaper paper;
    ReportFixture f(7.5, 1.0);
    f.AddField("Name", TFieldType::ftString);
    auto *data = f.AddDataBand(3.0);
    f.AddDataText(data, 0, 0.1, "Name");
    f.AddDataText(data, 0, 2.0, "Name");   // below the region's end: clipped away
    for (int i = 1; i <= 3; ++i)
        f.Data.AppendRecord({"T" + std::to_string(i)});
    // The 3.0 in band does not fit even an empty region of 1.0 in. It has to print there all the
    // same, because moving it to yet another page would never end. Each of the three records so
    // takes one page.
    ASSERT_EQ(f.Generate(), 3);
    for (int p = 1; p <= 3; ++p)
        EXPECT_EQ(f.Joined(p), "T" + std::to_string(p));
}

TEST(EngineGeneration, HiddenBandTakesNoRoom)
{
    LetterPaper paper;
    ReportFixture f;
    auto *a = f.AddBand(1.0);
    f.AddText(a, 0, 0, "A");
    auto *hidden = f.AddBand(2.0);
    f.AddText(hidden, 0, 0, "Hidden");
    hidden->SetVisible(false);
    auto *b = f.AddBand(1.0);
    f.AddText(b, 0, 0, "B");
    ASSERT_EQ(f.Generate(), 1);
    auto texts = f.Stream.Texts(0);
    ASSERT_EQ(texts.size(), 2u);
    // Both texts lie at the top of their bands, so Y gives the band's position. The region starts
    // at 0.5 in and A takes 1.0 in, which puts B at 1.5; with the hidden band's 2.0 in it would be
    // at 3.5.
    EXPECT_NEAR(texts.begin()[0].Y, 0.5, 1e-6);
    EXPECT_NEAR(texts.begin()[1].Y, 1.5, 1e-6);   // directly under A
}

TEST(EngineGeneration, UncontrolledNewPageBandPrintsOnEveryPage)
{
    LetterPaper paper;
    ReportFixture f(7.5, 1.0);
    f.AddField("Name", TFieldType::ftString);
    // No controller is set, unlike the header in ListReport, so the repeat does not depend on a
    // data band's rows.
    auto *title = f.AddBand(0.25, {plBodyHeader}, {poFirst, poNewPage});
    f.AddText(title, 0, 0, "Title");
    auto *once = f.AddBand(0.25);
    f.AddText(once, 0, 0, "Once");
    auto *data = f.AddDataBand(0.25);
    f.AddDataText(data, 0, 0, "Name");
    for (int i = 1; i <= 5; ++i)
        f.Data.AppendRecord({"R" + std::to_string(i)});
    // A page has room for four bands of 0.25 in. Page 1 spends two on the title and the single
    // band, leaving two rows; page 2 spends one on the title and takes the other three.
    ASSERT_EQ(f.Generate(), 2);
    EXPECT_EQ(f.Joined(1), "Title|Once|R1|R2");
    EXPECT_EQ(f.Joined(2), "Title|R3|R4|R5");
}

TEST(EngineGeneration, CursorRestoredAfterRun)
{
    LetterPaper paper;
    ListReport r(5.0, 5);
    r.f.Data.Open();
    r.f.Data.Next();
    r.f.Data.Next();
    ASSERT_EQ(r.f.Data.RecNo(), 3);
    // The run walks the caller's own data set from its first record, so it has to put the cursor
    // back on record 3 afterwards.
    r.f.Project.Execute();
    EXPECT_EQ(r.f.Data.RecNo(), 3);
    EXPECT_EQ(Rows(r.f, 1).size(), 5u);   // from the first record all the same
}

TEST(EngineGeneration, CalculatedTotals)
{
    LetterPaper paper;
    ReportFixture f;
    f.AddField("Name", TFieldType::ftString);
    f.AddField("Amount", TFieldType::ftFloat);
    auto *data = f.AddDataBand(0.25);
    f.AddDataText(data, 0, 0, "Name");
    auto *total = f.AddBand(0.25, {plBodyFooter}, {poFirst}, data);
    struct Case { TRaveCalcType type; const char *field; const char *format; const char *expected; };
    // The amounts are 1.5, 1500, null and 5, which add up to 1506.5. The average divides by the
    // three values present, 1506.5 / 3 = 502.17, and not by the four records.
    const Case cases[] = {
        {ctSum, "Amount", "#,##0.00", "1,506.50"},
        {ctCount, "Amount", "", "3"},          // the null is not counted
        {ctCount, "Name", "", "4"},            // the blank is
        {ctMin, "Amount", "0.0", "1.5"},
        {ctMax, "Amount", "0", "1500"},
        {ctAverage, "Amount", "0.00", "502.17"},
    };
    int n = 0;
    // All six totals share one band and one run. They are created in table order, which is the
    // order in which their texts are read back below.
    for (const Case &c : cases) {
        auto *calc = CreateComponent<TRaveCalcText>(f.Page, total);
        calc->SetName("Calc" + std::to_string(++n));
        calc->SetController(data);
        calc->SetDataView(f.View);
        calc->SetDataField(c.field);
        calc->SetCalcType(c.type);
        calc->SetDisplayFormat(c.format);
        calc->SetWidth(1);
    }
    f.Data.AppendRecord({"a", 1.5});
    f.Data.AppendRecord({"", 1500.0});
    f.Data.AppendRecord({"c", nullptr});
    f.Data.AppendRecord({"d", 5.0});
    ASSERT_EQ(f.Generate(), 1);
    auto texts = f.Texts(1);
    // Four name texts come first, the blank name included as an empty text, and then the six
    // totals. This is why the totals start at index 4.
    ASSERT_EQ(texts.size(), 4u + 6u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(texts[4 + i], cases[i].expected) << "case " << i;
}

TEST(EngineGeneration, GrowingMemoKeepsRulingClosed)
{
    LetterPaper paper;
    ReportFixture f;
    f.AddField("Note", TFieldType::ftString);
    const double h = 0.25;
    auto *data = f.AddDataBand(h);
    auto *memo = CreateComponent<TRaveDataMemo>(f.Page, data);
    memo->SetName("Memo1");
    memo->SetDataView(f.View);
    memo->SetDataField("Note");
    // Truncation must not cost lines here: the row grows with the memo, and the text count at the
    // end includes every wrapped line.
    memo->SetTruncate(true);
    memo->SetLeft(0.02);
    memo->SetWidth(1.0);
    memo->SetTop(0.02);
    memo->SetHeight(h - 0.1);
    auto *left = CreateComponent<TRaveVLine>(f.Page, data);
    left->SetName("Left1");
    // As high as the row, so the vertical lines of neighbouring rows meet end to end.
    left->SetHeight(h);
    left->SetWidth(0);
    left->SetAnchor(0x30);
    auto *under = CreateComponent<TRaveHLine>(f.Page, data);
    under->SetName("Under1");
    // Lies on the row's lower edge, so its Y in the stream tells where the row ended after
    // growing.
    under->SetTop(h);
    under->SetHeight(0);
    under->SetWidth(1.04);
    under->SetAnchor(0x50);
    f.Data.AppendRecord({"short"});
    f.Data.AppendRecord({"one two three four five six seven eight nine ten eleven twelve"});
    f.Data.AppendRecord({"short"});
    ASSERT_EQ(f.Generate(), 1);

    const double lh = memo->Font().LineHeightInch();
    auto lines = f.Stream.Lines(0);
    // The vertical lines of the three rows join into one; the horizontal ones lie on each
    // row's (grown) bottom.
    std::vector<double> bottoms;
    double vTop = 1e9, vBottom = -1;
    for (const auto &l : lines) {
        // Equal X at both ends marks a vertical line. Only its extent is kept, since the rows'
        // vertical lines may arrive joined, while each horizontal line is kept as a row's bottom.
        if (std::fabs(l.X1 - l.X2) < 1e-6) {
            vTop = std::min<double>(vTop, std::min(l.Y1, l.Y2));
            vBottom = std::max<double>(vBottom, std::max(l.Y1, l.Y2));
        } else {
            bottoms.push_back(l.Y1);
        }
    }
    ASSERT_EQ(bottoms.size(), 3u);
    // Wraps with the memo's own font and width, so the expected number of lines follows the font
    // in use instead of a fixed figure.
    auto wrapped = WrapText("one two three four five six seven eight nine ten eleven twelve", memo->Font(), 1.0);
    ASSERT_GT(wrapped.size(), 1u);
    // The box holds one line as designed, so n lines add n - 1 line heights. Three lines, for
    // example, would make the row 0.25 in plus two line heights.
    const double grown = h + (static_cast<double>(wrapped.size()) - 1) * lh;
    EXPECT_NEAR(bottoms[0], 0.5 + h, 1e-5);                 // a fitting memo grows nothing
    // The first row ends at 0.5 + 0.25 = 0.75 in, and the grown row follows directly. The third
    // row is back at 0.25 in, so growth in one record does not carry over to the next.
    EXPECT_NEAR(bottoms[1], 0.5 + h + grown, 1e-5);
    EXPECT_NEAR(bottoms[2], 0.5 + 2 * h + grown, 1e-5);
    EXPECT_NEAR(vTop, 0.5, 1e-5);
    EXPECT_NEAR(vBottom, bottoms[2], 1e-5);                 // ruling closed round the grown row
    // Every wrapped line is printed.
    EXPECT_EQ(f.Texts(1).size(), 2 + wrapped.size());
}

TEST(EngineGeneration, WrapRules)
{
    TRaveFont font("Arial", 10);
    // Wider than any text wrapped with it, so only line ends can break. "\r\n" makes one break,
    // not two, and a lone "\n" also breaks.
    const double wide = 100;
    EXPECT_EQ(WrapText("a b", font, wide), (std::vector<std::string>{"a b"}));
    EXPECT_EQ(WrapText("a\r\nb\nc", font, wide), (std::vector<std::string>{"a", "b", "c"}));
    // Narrow: breaks at blanks, never inside a word that fits.
    auto lines = WrapText("alpha beta gamma", font, font.TextWidthInch("alpha beta") + 0.01);
    // The blank at the break is dropped: the second line is "gamma" without a leading space. The
    // 0.01 in of slack keeps rounding from pushing "beta" down.
    EXPECT_EQ(lines, (std::vector<std::string>{"alpha beta", "gamma"}));
    // Chinese text has no blanks: it breaks between characters.
    std::string chinese = "中文报表打印";
    TRaveFont song("SimSun", 10);
    auto cn = WrapText(chinese, song, song.TextWidthInch("中文报") + 0.01);
    // In UTF-8 each of these characters takes three bytes, so a break has to fall on a character's
    // edge and not on any byte.
    EXPECT_EQ(cn, (std::vector<std::string>{"中文报", "表打印"}));
    // A word wider than the memo is cut where it overflows.
    auto cut = WrapText("abcdefghij", font, font.TextWidthInch("abcd") + 0.001);
    ASSERT_GE(cut.size(), 2u);
    // Only the first piece is compared, because the number of letters in later pieces depends on
    // their widths.
    EXPECT_EQ(cut[0], "abcd");
}

TEST(EngineGeneration, PageNumbersOnEveryPage)
{
    LetterPaper paper;
    ReportFixture f(7.5, 1.0);
    f.AddField("Name", TFieldType::ftString);
    auto *data = f.AddDataBand(0.25);
    f.AddDataText(data, 0, 0, "Name");
    // A footer region under the main one, its band on every page.
    auto *footer = CreateComponent<TRaveRegion>(f.Page, f.Page);
    footer->SetName("Footer");
    footer->SetLeft(0.5);
    // The main region ends at 0.5 + 1.0 = 1.5 in, so the footer region starts right where it stops
    // and takes no room from the rows.
    footer->SetTop(1.5);
    footer->SetWidth(7.5);
    footer->SetHeight(0.2);
    auto *band = CreateComponent<TRaveBand>(f.Page, footer);
    band->SetName("FooterBand");
    band->SetHeight(0.2);
    band->BandStyle().PrintLoc = {plBodyHeader};
    // With no controller and the new-page occurrence, the band prints on every page, as the title
    // band does in the test above.
    band->BandStyle().PrintOcc = {poFirst, poNewPage};
    auto *number = CreateComponent<TRaveDataText>(f.Page, band);
    number->SetName("PageNo");
    number->SetWidth(7.5);
    number->SetFontJustify(pjRight);
    // The total is not known while page 1 is being laid out, yet page 1 must show it. The check on
    // every page therefore covers filling in the total as well as counting up.
    number->SetDataField("'第 '+Report.CurrentPage+'/'+Report.TotalPages+'页'");
    for (int i = 1; i <= 45; ++i)
        f.Data.AppendRecord({"R" + std::to_string(i)});
    // 45 rows at four a page fill 11 pages and leave one row for the twelfth, so both numbers
    // reach two digits.
    ASSERT_EQ(f.Generate(), 12);   // 4 rows a page
    for (int p = 1; p <= 12; ++p) {
        auto texts = f.Texts(p);
        ASSERT_FALSE(texts.empty());
        // The footer's text is the last on the page, after the rows of the main region.
        EXPECT_EQ(texts.back(), "第 " + std::to_string(p) + "/12页") << "page " << p;
    }
}

TEST(EngineGeneration, PageSizeFromPageOrPaperAndOrientation)
{
    struct Case { double pageW, pageH; bool deviceLandscape; TPageOrientation writer; double w, h; };
    // A page size of zero takes the paper's, 8.5 x 11 in here. The writer's orientation then goes
    // before the device's, and poDefault leaves the device's in force: a landscape device with
    // poPortrait gives 8.5 x 11.
    const Case cases[] = {
        {8.27, 11.69, false, poDefault, 8.27, 11.69},
        {8.27, 11.69, true, poLandscape, 8.27, 11.69},   // the page's own size stays
        {0, 0, false, poDefault, 8.5, 11},
        {0, 0, true, poDefault, 11, 8.5},
        {0, 0, false, poLandscape, 11, 8.5},
        {0, 0, true, poPortrait, 8.5, 11},
    };
    for (const Case &c : cases) {
        // Paper and fixture are made anew in each pass, so a row does not inherit the orientation
        // or page size of the row before.
        LetterPaper paper(c.deviceLandscape);
        ReportFixture f;
        f.Page->SetPageWidth(c.pageW);
        f.Page->SetPageHeight(c.pageH);
        f.Writer.Orientation = c.writer;
        f.AddText(f.AddBand(0.3), 0, 0, "x");
        ASSERT_EQ(f.Generate(), 1);
        EXPECT_NEAR(f.Stream.Page(0).Width, c.w, 1e-5);
        EXPECT_NEAR(f.Stream.Page(0).Height, c.h, 1e-5);
    }
}

TEST(EngineGeneration, ScaleAppliesToEveryPositionSizeFontAndLine)
{
    LetterPaper paper;
    ReportFixture f;
    auto *band = f.AddBand(1.0);
    auto *t = f.AddText(band, 1.0, 0.2, "Scaled", 3.0);
    t->Font().SetSize(12);
    auto *line = CreateComponent<TRaveHLine>(f.Page, band);
    line->SetName("L1");
    line->SetLeft(0.5);
    line->SetTop(0.5);
    line->SetWidth(2.0);
    line->SetLineWidth(2);
    // The scale is a percentage, so 50 halves the lengths.
    f.Writer.ScaleX = 50;
    f.Writer.ScaleY = 50;
    ASSERT_EQ(f.Generate(), 1);
    EXPECT_DOUBLE_EQ(f.Writer.ScaleX, 50);   // read back as set
    const auto &page = f.Stream.Page(0);
    EXPECT_NEAR(page.Width, 8.5, 1e-6);      // the paper does not scale
    const auto &run = *f.Stream.Texts(0).begin();
    // The region's 0.5 in offset is scaled along with the text's own position: (0.5 + 1.0) x 0.5 =
    // 0.75 in. Scaling the offset inside the band alone would give 1.0.
    EXPECT_NEAR(run.X, (0.5 + 1.0) * 0.5, 1e-6);
    EXPECT_NEAR(run.Y, (0.5 + 0.2) * 0.5, 1e-6);
    EXPECT_NEAR(run.Width, 1.5, 1e-6);
    EXPECT_NEAR(f.Stream.Font(run.Font()).Size, 6.0, 1e-9);
    const auto &l = *f.Stream.Lines(0).begin();
    // The line runs from 0.5 + 0.5 = 1.0 to 3.0 in before scaling, and so from 0.5 to 1.5 in on
    // the page.
    EXPECT_NEAR(l.X1, 0.5, 1e-6);
    EXPECT_NEAR(l.X2, 1.5, 1e-6);
    EXPECT_NEAR(l.Y1, 0.5, 1e-6);
    // The component keeps its designed line width; only the pen written to the stream is halved.
    EXPECT_NEAR(f.Stream.Pen(l.Pen).Width, line->PenWidthInch() * 0.5, 1e-6);
}

TEST(EngineGeneration, ParamsAsTheyStandAtTheStart)
{
    LetterPaper paper;
    ReportFixture f;
    f.Project.SetParam("Who", "甲方");
    auto *band = f.AddBand(0.3);
    // A parameter that was not set gives an empty text, so the expression still prints its other
    // parts instead of failing.
    auto *t = f.AddDataText(band, 0, 0, "Param.Who + ' / ' + Param.Missing");
    t->SetDataView(nullptr);
    ASSERT_EQ(f.Generate(), 1);
    EXPECT_EQ(f.Joined(1), "甲方 / ");
}

TEST(EngineGeneration, WriterStatusAndRange)
{
    LetterPaper paper;
    // Rows fall 4 + 4 + 4 + 2, and the total fits under the last two.
    ListReport r(1.5, 14);   // 4 pages
    QLabel label;
    r.f.Writer.StatusLabel = &label;
    r.f.Writer.StatusFormat = "正在生成第 %p 页";
    std::vector<std::string> seen;
    // Reads the label at the moment of the callback. Page 1 finding its own text there shows that
    // the label is updated before OnPage is called.
    r.f.Writer.OnPage = [&](int) { seen.push_back(classlib::fromQString(label.text())); };
    // The range limits what is written, not what is generated. All four pages are laid out and
    // reported, since the total and the later rows depend on the earlier pages.
    r.f.Writer.FirstPage = 2;
    r.f.Writer.LastPage = 3;
    r.f.Generate();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], "正在生成第 1 页");
    EXPECT_EQ(seen[3], "正在生成第 4 页");
    EXPECT_EQ(r.f.Stream.PageCount(), 2);    // only pages 2 and 3 written
    EXPECT_EQ(r.f.Stream.TotalPages(), 4);
    // Page 1 of the stream is page 2 of the report, so it begins after the four rows of the page
    // left out.
    EXPECT_EQ(Rows(r.f, 1).front(), "R5");
}

TEST(EngineGeneration, WriterWithoutStreamRaises)
{
    LetterPaper paper;
    ReportFixture f;
    f.Writer.SetStream(nullptr);
    EXPECT_THROW(f.Generate(), EPackEngineError);
    // The same project runs again after the exception, so the failed run must leave it usable.
    f.Writer.StreamMode = smMemory;   // a stream of the writer's own
    f.AddText(f.AddBand(0.3), 0, 0, "x");
    EXPECT_NO_THROW(f.Project.Execute());
    ASSERT_NE(f.Writer.Stream(), nullptr);
    EXPECT_EQ(f.Writer.Stream()->PageCount(), 1);
}

TEST(EngineGeneration, AtLeastOnePage)
{
    LetterPaper paper;
    ReportFixture f;
    // With no band and no data there is still one page, and it is blank.
    ASSERT_EQ(f.Generate(), 1);
    EXPECT_EQ(f.Stream.Texts(0).size(), 0u);
}

namespace {

// One band holding one memo of `text`; returns the memo's lines as written into the stream.
struct MemoCase {
    ReportFixture f;
    TRaveMemo *memo = nullptr;
    MemoCase(const std::string &text, double height, bool expand, bool truncate, TPrintJustify justify = pjLeft)
    {
        auto *band = f.AddBand(3.0);
        memo = CreateComponent<TRaveMemo>(f.Page, band);
        memo->SetName("Memo1");
        memo->SetText(text);
        // The truncation test wraps the text at this same width to learn how many lines to expect,
        // so the two figures must stay equal.
        memo->SetWidth(1.5);
        memo->SetHeight(height);
        memo->SetExpandParent(expand);
        memo->SetTruncate(truncate);
        memo->SetFontJustify(justify);
    }
};

// Must wrap to at least four lines at 1.5 in, or a box of 2.5 lines would have nothing to cut off.
const char *kLongText =
    "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi rho sigma";

} // namespace

TEST(EngineGeneration, MemoTruncateClipsAtItsBox)
{
    LetterPaper paper;
    const double lh = TRaveFont().LineHeightInch();
    auto all = WrapText(kLongText, TRaveFont(), 1.5);
    ASSERT_GE(all.size(), 4u);
    struct Case { bool expand, truncate; size_t full; bool partial; };
    // A box of 2.5 lines: truncated, two whole lines and a clipped third; untruncated or
    // expanding memos print every line.
    const Case cases[] = {{false, true, 2, true}, {false, false, all.size(), false}, {true, true, all.size(), false}};
    for (const Case &c : cases) {
        MemoCase m(kLongText, 2.5 * lh, c.expand, c.truncate);
        ASSERT_EQ(m.f.Generate(), 1);
        size_t full = 0, partial = 0;
        for (const auto &run : m.f.Stream.Texts(0)) {
            // A height of 0 marks a run that is not cut. Otherwise the height is the part left
            // visible, here 2.5 - 2 = 0.5 of a line.
            if (run.Height == 0)
                ++full;
            else {
                ++partial;
                EXPECT_NEAR(run.Height, 0.5 * lh, 1e-5);
            }
        }
        EXPECT_EQ(full, c.full) << c.expand << c.truncate;
        EXPECT_EQ(partial > 0, c.partial) << c.expand << c.truncate;
    }
}

TEST(EngineGeneration, BlockJustifiedMemoKeepsItsLastLineLeft)
{
    LetterPaper paper;
    MemoCase m(kLongText, 2.0, true, false, pjBlock);
    ASSERT_EQ(m.f.Generate(), 1);
    auto runs = m.f.Stream.Texts(0);
    ASSERT_GE(runs.size(), 3u);
    for (size_t i = 0; i + 1 < runs.size(); ++i)
        EXPECT_EQ(runs.begin()[i].Justify(), pjBlock);
    // The last line of a block paragraph is usually short, and stretching it would tear its few
    // words apart.
    EXPECT_EQ(runs.begin()[runs.size() - 1].Justify(), pjLeft);
}

TEST(EngineGeneration, PicturesStretchToTheirBoxAndEmptyOnesDrawNothing)
{
    LetterPaper paper;
    ReportFixture f;
    auto *band = f.AddBand(3.0);
    QImage image(10, 5, QImage::Format_RGB32);
    image.fill(Qt::red);
    struct Case { double w, h; bool image; };
    // Only the first row has both a box and an image. The second lacks a box and the third an
    // image, and neither may leave a picture in the stream.
    const Case cases[] = {{2.0, 1.0, true}, {0, 0, true}, {1.0, 1.0, false}};
    int n = 0;
    for (const Case &c : cases) {
        auto *b = CreateComponent<TRaveBitmap>(f.Page, band);
        b->SetName("Bitmap" + std::to_string(++n));
        b->SetLeft(0.25 * n);
        b->SetWidth(c.w);
        b->SetHeight(c.h);
        if (c.image)
            b->Image().SetImage(image);
    }
    ASSERT_EQ(f.Generate(), 1);
    auto pictures = f.Stream.Pictures(0);
    ASSERT_EQ(pictures.size(), 1u);
    const auto &p = *pictures.begin();
    // 0.5 + 0.25 x 1 = 0.75 in is the place of the first bitmap; the other two would lie at 1.0
    // and 1.25.
    EXPECT_NEAR(p.X, 0.75, 1e-6);
    EXPECT_NEAR(p.Width, 2.0, 1e-6);
    EXPECT_NEAR(p.Height, 1.0, 1e-6);
    // The stream keeps the image at its own 10 x 5 pixels, and the box size is stored beside it.
    EXPECT_EQ(f.Stream.Image(p.Image).size(), image.size());
}

TEST(EngineGeneration, CardsRepeatPerRecordWithDottedClosingLine)
{
    LetterPaper paper;
    // Two cards take 2.5 of the 2.6 in, and a third would need 3.75. Five records therefore spread
    // over three pages as 2 + 2 + 1.
    ReportFixture f(7.5, 2.6);
    f.AddField("Name", TFieldType::ftString);
    auto *card = f.AddDataBand(1.25);
    auto *title = f.AddText(card, 0.12, 0.02, "Name");
    title->SetTruncate(true);
    f.AddDataText(card, 0.12, 0.27, "Name");
    auto *closing = CreateComponent<TRaveHLine>(f.Page, card);
    closing->SetName("Closing");
    closing->SetTop(1.1);
    closing->SetWidth(7.4);
    closing->SetHeight(0);
    closing->SetLineStyle(psDot);
    for (int i = 1; i <= 5; ++i)
        f.Data.AppendRecord({"Card" + std::to_string(i)});
    ASSERT_EQ(f.Generate(), 3);   // two cards a page
    EXPECT_EQ(f.Joined(1), "Name|Card1|Name|Card2");
    EXPECT_EQ(f.Joined(3), "Name|Card5");
    auto lines = f.Stream.Lines(0);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(f.Stream.Pen(lines.begin()->Pen).Style, psDot);
    // The second card starts one card height below the first: 0.5 + 1.25 + 1.1 = 2.85 in.
    EXPECT_NEAR(lines.begin()[1].Y1, 0.5 + 1.25 + 1.1, 1e-6);
}

TEST(EngineGeneration, TextsWithoutWidthAreNeitherClippedNorWrapped)
{
    LetterPaper paper;
    ReportFixture f;
    auto *band = f.AddBand(1.0);
    auto *t = f.AddText(band, 0, 0, "no width", 0);
    // Truncation is on for all three components, so the width alone decides whether a run is
    // clipped.
    t->SetTruncate(true);
    auto *memo = CreateComponent<TRaveMemo>(f.Page, band);
    memo->SetName("Memo1");
    memo->SetWidth(0);
    memo->SetText("a memo without width");
    memo->SetTruncate(true);
    auto *boxed = f.AddText(band, 0, 0.5, "boxed", 1.0);
    boxed->SetTruncate(true);
    ASSERT_EQ(f.Generate(), 1);
    EXPECT_EQ(f.Joined(1), "no width|a memo without width|boxed");
    auto runs = f.Stream.Texts(0);
    EXPECT_FALSE(runs.begin()[0].Clipped());
    EXPECT_FALSE(runs.begin()[1].Clipped());
    EXPECT_TRUE(runs.begin()[2].Clipped());
}

namespace {

// A data set that passes the records of a memory data set through and counts how its values
// are read.
class CountingDataSet : public quillmark::classlib::TDataSet {
public:
    struct Counts {
        int conversions = 0;      // AsInteger, AsFloat, AsCurrency, AsDateTime (they may raise)
        int tries = 0;            // TryAs...
    };

    // Wraps the fields once, so the inner set must have its fields by now, and later ones are not
    // seen. Set and fields are held by reference and must outlive this object.
    explicit CountingDataSet(quillmark::classlib::TDataSet &inner) : inner_(inner)
    {
        for (int i = 0; i < inner.FieldCount(); ++i)
            fields_.push_back(std::make_unique<Field>(*inner.Fields(i), counts));
    }
    bool Active() const override { return inner_.Active(); }
    void Open() override { inner_.Open(); }
    void Close() override { inner_.Close(); }
    void First() override { inner_.First(); }
    void Next() override { inner_.Next(); }
    bool Eof() const override { return inner_.Eof(); }
    int RecordCount() const override { return inner_.RecordCount(); }
    int RecNo() const override { return inner_.RecNo(); }
    int FieldCount() const override { return inner_.FieldCount(); }
    // Hands out the wrapper instead of the inner field, which is what makes the reads countable.
    quillmark::classlib::TField *Fields(int index) const override { return fields_[index].get(); }
    quillmark::classlib::TBookmark GetBookmark() const override { return inner_.GetBookmark(); }
    void GotoBookmark(quillmark::classlib::TBookmark b) override { inner_.GotoBookmark(b); }

    // The wrapped fields refer to this member. Declared ahead of fields_, it is destroyed after
    // them.
    Counts counts;

private:
    class Field : public quillmark::classlib::TField {
    public:
        Field(quillmark::classlib::TField &inner, Counts &counts)
            : TField(inner.FieldName(), inner.DataType(), inner.Index()), inner_(inner), counts_(counts) {}
        bool IsNull() const override { return inner_.IsNull(); }
        std::string AsString() const override { return inner_.AsString(); }
        // The count goes up before the inner call, so a conversion that raises is counted too. The
        // counter is held by reference, which lets a const method change it.
        int64_t AsInteger() const override { return ++counts_.conversions, inner_.AsInteger(); }
        double AsFloat() const override { return ++counts_.conversions, inner_.AsFloat(); }
        quillmark::classlib::TCurrency AsCurrency() const override { return ++counts_.conversions, inner_.AsCurrency(); }
        double AsDateTime() const override { return ++counts_.conversions, inner_.AsDateTime(); }
        bool AsBoolean() const override { return inner_.AsBoolean(); }
        std::optional<int64_t> TryAsInteger() const override { return ++counts_.tries, inner_.TryAsInteger(); }
        std::optional<double> TryAsFloat() const override { return ++counts_.tries, inner_.TryAsFloat(); }
        std::optional<quillmark::classlib::TCurrency> TryAsCurrency() const override
        {
            return ++counts_.tries, inner_.TryAsCurrency();
        }
        std::optional<double> TryAsDateTime() const override { return ++counts_.tries, inner_.TryAsDateTime(); }

    private:
        quillmark::classlib::TField &inner_;
        Counts &counts_;
    };

    quillmark::classlib::TDataSet &inner_;
    std::vector<std::unique_ptr<Field>> fields_;
};

} // namespace

// Totals over a text column: a count reads no value as a number; the others ask whether it is
// one without raising, and texts that are no numbers are counted only.
TEST(EngineGeneration, TotalsOverTextAskWithoutRaising)
{
    struct Case {
        TRaveCalcType type;
        const char *expected;
        int tries;   // per record
    };
    // The sum is 12.5 + 7 = 19.5 and the average 19.5 / 2 = 9.75, so "abc" adds to neither the sum
    // nor the divisor. The count takes "12.5", "abc", the blank and "7".
    const Case cases[] = {
        {ctCount, "4", 0},   // the blank is counted, the null is not
        {ctSum, "19.50", 1},
        {ctMin, "7.00", 1},
        {ctMax, "12.50", 1},
        {ctAverage, "9.75", 1},
    };
    for (const Case &c : cases) {
        LetterPaper paper;
        ReportFixture f;
        f.AddField("Text", TFieldType::ftString);
        auto *data = f.AddDataBand(0.25);
        auto *total = f.AddBand(0.25, {plBodyFooter}, {poFirst}, data);
        auto *calc = CreateComponent<TRaveCalcText>(f.Page, total);
        calc->SetName("Calc1");
        calc->SetController(data);
        calc->SetDataView(f.View);
        calc->SetDataField("Text");
        calc->SetCalcType(c.type);
        calc->SetDisplayFormat(c.type == ctCount ? "" : "0.00");
        calc->SetWidth(1);
        for (const char *v : {"12.5", "abc", "", "7"})
            f.Data.AppendRecord({v});
        f.Data.AppendRecord({nullptr});
        // Opened before it is wrapped, because the counting set copies the list of fields when it
        // is built.
        f.Data.Open();
        CountingDataSet counting(f.Data);
        f.Connection.SetDataSet(&counting);
        ASSERT_EQ(f.Generate(), 1);
        const auto texts = f.Texts(1);
        // The data band has no text of its own, so the total is the only one on the page.
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0], c.expected) << c.type;
        EXPECT_EQ(counting.counts.conversions, 0) << c.type;
        // The blank and the null are passed over without a try. "12.5", "abc" and "7" are asked
        // once each, and for a count not at all.
        EXPECT_EQ(counting.counts.tries, c.tries * 3) << c.type;   // the texts that are not blank
        // The counting set is destroyed before the fixture at the end of the pass, so the
        // connection must stop pointing to it.
        f.Connection.SetDataSet(&f.Data);
    }
}
