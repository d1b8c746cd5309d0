// The printer renderer's 9-point rules as they reach a PDF at the printer's resolution, against
// the same page stream drawn by the screen preview, which applies no such rule.
#include "output/RvPrinter.h"

#include "TestEnv.h"
#include "classlib/Gbk.h"
#include "fixtures/drivers/PdfContent.h"
#include "pack/NdrStream.h"
#include "pack/Render.h"
#include <QScrollArea>   // RenderPreview.h keeps a QPointer to one
#include "pack/RenderPreview.h"

#include <QByteArray>
#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

using namespace quillmark;
using quillmark::test::drivers::FontSizes;
using quillmark::test::drivers::PdfContent;

namespace {

constexpr const char *kText = "ABCDEFGHIJKLMNOPQRST";   // 20 characters

// A one-page stream with one left-justified run of `text` in `face` at `points`.
void OneRun(pack::TRvPageStream &stream, double points, const std::string &text = kText,
            const std::string &face = "Arial", pack::TPrintJustify justify = pack::pjLeft,
            float width = 6.0f)
{
    stream.BeginPage(8.5, 11.0);
    pack::TStreamFont font;
    font.Name = face;
    font.Size = points;
    const int index = stream.FontIndex(font);
    stream.AddText(1.0f, 1.0f, width, 0.0f, text, index, justify, false);
}

// The device-to-point scale of the page ("0.12 0 0 -0.12 0 792 cm" at 600 dpi).
std::optional<double> PageScale(const std::string &content)
{
    static const QRegularExpression cm(QStringLiteral("([0-9.]+) 0 0 -([0-9.]+) 0 [0-9.]+ cm"));
    const auto m = cm.match(QString::fromStdString(content));
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toDouble();
}

struct Word { double xMin, xMax; };

// Word boxes of the PDF as pdftotext reads them back (points).
std::vector<Word> Words(const QByteArray &pdf, const std::string &name)
{
    const std::string path = test::ScratchDir("printer_rules_pdf_" + name) + "/page.pdf";
    test::WriteFile(path, pdf.toStdString());
    const auto r = test::RunCommand("pdftotext -bbox '" + path + "' -");
    EXPECT_EQ(r.exitCode, 0);
    std::vector<Word> words;
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\""));
    auto it = word.globalMatch(QString::fromStdString(r.output));
    while (it.hasNext()) {
        const auto m = it.next();
        words.push_back({m.captured(1).toDouble(), m.captured(2).toDouble()});
    }
    return words;
}

QByteArray PrinterPdf(pack::TRvPageStream &stream, int dpi)
{
    output::TRvPrinter printer;
    printer.PageStream = &stream;
    return printer.RenderPdfBytes(1, 9999, dpi);
}

QByteArray PreviewPdf(pack::TRvPageStream &stream, int dpi)
{
    pack::TRvRenderPreview preview;
    preview.PageStream = &stream;
    return preview.RenderPdfBytes(1, 9999, dpi);
}

struct HeightCase {
    double points;
    int dpi;
    int printed;    // font size in device units in the printer's PDF
    int preview;    // the same in the preview's drawing (the PDF holds whole device units)
};

const HeightCase kHeightCases[] = {
    {9.0, 600, 75, 75},
    {9.4, 600, 75, 78},     // 78.33
    {8.6, 600, 75, 72},     // 71.67
    {8.51, 600, 75, 71},    // 70.92
    {8.5, 600, 71, 71},     // 70.83: not 9 points
    {9.5, 600, 79, 79},     // 79.17: not 9 points
    {10.0, 600, 83, 83},
    {-9.0, 600, 75, 75},
    {9.0, 300, 38, 38},     // MulDiv rounds 37.5 up
    {9.3, 300, 38, 39},     // 38.75
    {9.2, 1200, 150, 153},  // 153.33
};

TEST(PrinterRulesPdf, NinePointFontHeightAtThePrintersResolution)
{
    for (const HeightCase &c : kHeightCases) {
        SCOPED_TRACE(testing::Message() << c.points << " pt at " << c.dpi << " dpi");
        pack::TRvPageStream stream;
        OneRun(stream, c.points);
        const std::string printed = PdfContent(PrinterPdf(stream, c.dpi));
        const std::string preview = PdfContent(PreviewPdf(stream, c.dpi));
        ASSERT_TRUE(PageScale(printed).has_value());
        EXPECT_NEAR(*PageScale(printed), 72.0 / c.dpi, 1e-6);   // one unit is one printer dot
        const std::vector<double> printedSizes = FontSizes(printed);
        const std::vector<double> previewSizes = FontSizes(preview);
        ASSERT_FALSE(printedSizes.empty());
        ASSERT_FALSE(previewSizes.empty());
        for (double size : printedSizes)
            EXPECT_EQ(size, c.printed);
        for (double size : previewSizes)
            EXPECT_EQ(size, c.preview);
    }
}

struct SpacingCase {
    double points;
    bool tighter;
};

TEST(PrinterRulesPdf, NinePointRunsAreOneDeviceUnitTighterPerCharacter)
{
    const SpacingCase cases[] = {{9.0, true}, {9.4, true}, {8.5, false}, {9.5, false}, {10.0, false}};
    for (const SpacingCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.points << " pt");
        pack::TRvPageStream stream;
        OneRun(stream, c.points);
        const auto printed = Words(PrinterPdf(stream, 600), "printed");
        const auto preview = Words(PreviewPdf(stream, 600), "preview");
        ASSERT_EQ(printed.size(), 1u);
        ASSERT_EQ(preview.size(), 1u);
        EXPECT_NEAR(printed[0].xMin, 72.0, 0.01);
        EXPECT_NEAR(preview[0].xMin, 72.0, 0.01);
        const double printedWidth = printed[0].xMax - printed[0].xMin;
        const double previewWidth = preview[0].xMax - preview[0].xMin;
        if (!c.tighter) {
            EXPECT_NEAR(printedWidth, previewWidth, 0.01);
            continue;
        }
        // The same font size on both sides, so the difference is the spacing alone: one
        // device unit after each of the first 19 characters, 1/600 in each.
        pack::TRvPageStream nine;
        OneRun(nine, 9.0);
        const auto previewNine = Words(PreviewPdf(nine, 600), "preview9");
        ASSERT_EQ(previewNine.size(), 1u);
        const double naturalWidth = previewNine[0].xMax - previewNine[0].xMin;
        EXPECT_NEAR(naturalWidth - printedWidth, 19 * 72.0 / 600, 0.02);
    }
}

TEST(PrinterRulesPdf, GbkTextIsTighterByOneUnitPerDoubleByteCharacter)
{
    const std::string text = "正在生成第一页报表";   // 9 characters, 18 bytes
    pack::TRvPageStream stream;
    OneRun(stream, 9.0, text, "宋体");
    const auto printed = Words(PrinterPdf(stream, 600), "gbk_printed");
    const auto preview = Words(PreviewPdf(stream, 600), "gbk_preview");
    ASSERT_FALSE(printed.empty());
    ASSERT_FALSE(preview.empty());
    const double printedWidth = printed.back().xMax - printed.front().xMin;
    const double previewWidth = preview.back().xMax - preview.front().xMin;
    EXPECT_NEAR(previewWidth - printedWidth, 8 * 72.0 / 600, 0.02);
}

// A block-justified 9-point line is taken apart by the printer's word routines and spread
// over its box: the first word at the left edge, the last one ending at the right edge less
// the tightening of its own characters.
class CountingPrinter : public output::TRvPrinter {
public:
    int cuts = 0;
    void CutFirstWord(std::string &text, std::string &word) override
    {
        ++cuts;
        output::TRvPrinter::CutFirstWord(text, word);
    }
};

TEST(PrinterRulesPdf, BlockJustifiedGbkLineFillsItsBox)
{
    pack::TRvPageStream stream;
    OneRun(stream, 9.0, "报表 打印 预览", "宋体", pack::pjBlock, 5.0f);
    CountingPrinter printer;
    printer.PageStream = &stream;
    const auto words = Words(printer.RenderPdfBytes(1, 9999, 600), "block");
    EXPECT_EQ(printer.cuts, 3);
    ASSERT_EQ(words.size(), 3u);
    EXPECT_NEAR(words.front().xMin, 72.0, 0.05);
    EXPECT_NEAR(words.back().xMax, 72.0 + 5 * 72.0 - 72.0 / 600, 0.3);
    EXPECT_LT(words[0].xMax, words[1].xMin);
    EXPECT_LT(words[1].xMax, words[2].xMin);
}

// The text a reader gets back is unchanged by the per-character placement.
TEST(PrinterRulesPdf, PrintedNinePointTextReadsBack)
{
    pack::TRvPageStream stream;
    OneRun(stream, 9.0, "Total 12.50 合计");
    const std::string path = test::ScratchDir("printer_rules_pdf_text") + "/page.pdf";
    test::WriteFile(path, PrinterPdf(stream, 600).toStdString());
    const auto r = test::RunCommand("pdftotext '" + path + "' -");
    EXPECT_NE(r.output.find("Total 12.50"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(classlib::toUtf8("合计")), std::string::npos) << r.output;
}

} // namespace
