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

#include <algorithm>
#include <cmath>
#include <cstdint>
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

// ---- runs that leave the primary font or carry lines ----

constexpr uint8_t kUnderline = 4;
constexpr uint8_t kStrikeOut = 8;
constexpr int kDpi = 600;
constexpr double kUnit = 72.0 / kDpi;       // one device unit in points
constexpr double kRunX = 0.5, kRunY = 0.25;  // inches

// A small page holding one left-justified 9-point run, so images at the printer's resolution
// stay small.
void SmallPageRun(pack::TRvPageStream &stream, const std::string &text, const std::string &face,
                  uint8_t style)
{
    stream.BeginPage(5.0, 1.0);
    pack::TStreamFont font;
    font.Name = face;
    font.Size = 9.0;
    font.Style = style;
    stream.AddText(static_cast<float>(kRunX), static_cast<float>(kRunY), 4.0f, 0.0f, text,
                   stream.FontIndex(font), pack::pjLeft, false);
}

int CharCount(const std::string &gbk)
{
    int count = 0;
    for (size_t i = 0; i < gbk.size(); i += classlib::CharLength(gbk, i))
        ++count;
    return count;
}

// Left end of the first word to right end of the last one (points).
std::optional<Word> RunExtent(const QByteArray &pdf, const std::string &name)
{
    const std::vector<Word> words = Words(pdf, name);
    if (words.empty())
        return std::nullopt;
    return Word{words.front().xMin, words.back().xMax};
}

std::string ReadBack(const QByteArray &pdf, const std::string &name)
{
    const std::string path = test::ScratchDir("printer_rules_pdf_" + name) + "/page.pdf";
    test::WriteFile(path, pdf.toStdString());
    const auto r = test::RunCommand("pdftotext '" + path + "' -");
    EXPECT_EQ(r.exitCode, 0);
    std::string text = r.output;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\f'))
        text.pop_back();
    return text;
}

struct RunCase {
    const char *name;
    std::string text;     // GBK
    std::string face;
    uint8_t style;
};

// Chinese text in a Latin face is drawn from a fallback font; lines take the per-character path.
const RunCase kRunCases[] = {
    {"chinese_in_arial", "正在生成第一页报表", "Arial", 0},
    {"chinese_in_arial_with_latin_ends", "A合计金额B", "Arial", 0},
    {"mixed_latin_gbk_fullwidth_space", "Total合计\xA1\xA1" "12.50元", "Arial", 0},
    {"underlined_latin", kText, "Arial", kUnderline},
    {"struck_out_latin", kText, "Arial", kStrikeOut},
    {"underlined_chinese_in_arial", "正在生成第一页报表", "Arial", kUnderline},
    {"underlined_mixed", "Total合计\xA1\xA1" "12.50元", "Arial", kUnderline},
    {"struck_out_mixed", "Total合计\xA1\xA1" "12.50元", "Arial", kStrikeOut},
    {"underlined_and_struck_out_gbk_face", "报表打印", "宋体", kUnderline | kStrikeOut},
};

TEST(PrinterRulesPdf, RunsReadBackAndAreOneUnitTighterPerCharacter)
{
    for (const RunCase &c : kRunCases) {
        SCOPED_TRACE(c.name);
        pack::TRvPageStream stream;
        SmallPageRun(stream, c.text, c.face, c.style);
        const QByteArray printedPdf = PrinterPdf(stream, kDpi);
        const QByteArray previewPdf = PreviewPdf(stream, kDpi);
        // pdftotext turns a full-width space into a word gap, as it does with any space.
        const std::string expected = QString::fromStdString(classlib::toUtf8(c.text))
                                         .replace(QChar(0x3000), QChar(' '))
                                         .toStdString();
        EXPECT_EQ(ReadBack(printedPdf, std::string(c.name) + "_text"), expected);
        // Both sides draw at the same font size, so the difference is the spacing alone.
        const auto sizesOf = [](const QByteArray &pdf) {
            std::vector<double> sizes = FontSizes(PdfContent(pdf));
            std::sort(sizes.begin(), sizes.end());
            sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
            return sizes;
        };
        EXPECT_EQ(sizesOf(printedPdf), sizesOf(previewPdf));
        const auto printed = RunExtent(printedPdf, std::string(c.name) + "_printed");
        const auto preview = RunExtent(previewPdf, std::string(c.name) + "_preview");
        ASSERT_TRUE(printed.has_value());
        ASSERT_TRUE(preview.has_value());
        EXPECT_NEAR(printed->xMin, kRunX * 72.0, 0.01);
        EXPECT_NEAR(preview->xMin, kRunX * 72.0, 0.01);
        const double narrower = (preview->xMax - preview->xMin) - (printed->xMax - printed->xMin);
        EXPECT_NEAR(narrower, (CharCount(c.text) - 1) * kUnit, 0.02);
    }
}

// ---- the same runs as pixels ----

bool Dark(const QImage &image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 128;
}

struct InkBox {
    int left = -1, right = -1, top = -1, bottom = -1;
    long long pixels = 0;
    bool Empty() const { return pixels == 0; }
};

InkBox Ink(const QImage &image, int fromX, int toX)
{
    InkBox box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = std::max(0, fromX); x < std::min(image.width(), toX); ++x) {
            if (!Dark(image, x, y))
                continue;
            ++box.pixels;
            if (box.left < 0 || x < box.left)
                box.left = x;
            box.right = std::max(box.right, x);
            if (box.top < 0)
                box.top = y;
            box.bottom = y;
        }
    }
    return box;
}

QImage PrinterImage(pack::TRvPageStream &stream)
{
    output::TRvPrinter printer;
    printer.PageStream = &stream;
    return printer.RenderImage(1, kDpi);
}

QImage PreviewImage(pack::TRvPageStream &stream)
{
    pack::TRvRenderPreview preview;
    preview.PageStream = &stream;
    return preview.RenderImage(1, kDpi);
}

// Dark pixels by which two glyph cells differ, with the second shifted by `shift` columns.
long long CellDifference(const QImage &a, const QImage &b, int left, int width, int top,
                         int bottom, int shift)
{
    long long differ = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x < left + width; ++x)
            differ += Dark(a, x, y) != Dark(b, x - shift, y);
    return differ;
}

// Chinese characters in a Latin face: every character's glyph is the one the base renderer
// draws (the fallback font's for the Chinese ones), only moved one device unit closer to the
// character before. Where the run starts in the face itself, the fallback font is the second
// font of the run.
struct GlyphCase {
    const char *name;
    std::string text;   // without spaces: every character has ink
};

const GlyphCase kGlyphCases[] = {
    {"chinese_in_arial", "正在生成第一页报表"},
    {"latin_then_chinese", "A合计金额B"},
    {"mixed", "Total合计12.50元"},
};

TEST(PrinterRulesPdf, FallbackGlyphsMatchTheBaseRenderersGlyphs)
{
    for (const GlyphCase &c : kGlyphCases) {
        SCOPED_TRACE(c.name);
        pack::TRvPageStream stream;
        SmallPageRun(stream, c.text, "Arial", 0);
        const QImage printed = PrinterImage(stream);
        pack::TRPRender base;
        base.PageStream = &stream;
        const QImage reference = base.RenderImage(1, kDpi);
        ASSERT_FALSE(printed.isNull());
        ASSERT_FALSE(reference.isNull());
        const InkBox referenceInk = Ink(reference, 0, reference.width());
        const InkBox printedInk = Ink(printed, 0, printed.width());
        ASSERT_FALSE(referenceInk.Empty());
        EXPECT_EQ(printedInk.top, referenceInk.top);
        EXPECT_EQ(printedInk.bottom, referenceInk.bottom);

        // Each character's cell in the base renderer's drawing: from the end of the run of the
        // characters before it to the end of the run that includes it.
        std::vector<int> bounds{static_cast<int>(std::lround(kRunX * kDpi))};
        for (size_t i = 0; i < c.text.size(); i += classlib::CharLength(c.text, i)) {
            pack::TRvPageStream prefix;
            SmallPageRun(prefix, c.text.substr(0, i + classlib::CharLength(c.text, i)), "Arial", 0);
            pack::TRPRender prefixBase;
            prefixBase.PageStream = &prefix;
            const auto extent = RunExtent(prefixBase.RenderPdfBytes(1, 9999, kDpi),
                                          std::string(c.name) + "_prefix");
            ASSERT_TRUE(extent.has_value());
            bounds.push_back(static_cast<int>(std::lround(extent->xMax / kUnit)));
        }
        for (size_t i = 0; i + 1 < bounds.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "character " << i);
            // Inner columns only: a neighbour's ink may reach over the cell's edge.
            const int left = bounds[i] + 2, width = bounds[i + 1] - bounds[i] - 4;
            ASSERT_GT(width, 10);
            const InkBox glyph = Ink(reference, left, left + width);
            ASSERT_GT(glyph.pixels, 40);   // a real glyph, not a blank or a sliver
            // Tightened by i units: the printed cell sits i columns further left.
            const long long differ = CellDifference(reference, printed, left, width, referenceInk.top,
                                                    referenceInk.bottom, static_cast<int>(i));
            EXPECT_LE(differ, glyph.pixels / 20) << "of " << glyph.pixels << " dark pixels";
        }
    }
}

// Where a run's line lies on an image: the rows the styled run darkens that the same run without
// the line leaves light, and the columns it covers there.
struct LineBand {
    std::vector<int> rows;
    bool fullRow = false;       // one row dark across the whole run
    int gaps = 0;               // columns of the run without line ink in any of the rows
    int firstGap = -1;
};

LineBand FindLine(const QImage &styled, const QImage &plain, int left, int right)
{
    LineBand band;
    const int width = right - left + 1;
    for (int y = 0; y < styled.height(); ++y) {
        int dark = 0, extra = 0;
        for (int x = left; x <= right; ++x) {
            const bool d = Dark(styled, x, y);
            dark += d;
            extra += d && !Dark(plain, x, y);
        }
        if (extra >= 3) {   // the glyphs are drawn alike: only the line makes a difference
            band.rows.push_back(y);
            band.fullRow = band.fullRow || dark == width;
        }
    }
    for (int x = left; x <= right; ++x) {
        const bool covered = std::any_of(band.rows.begin(), band.rows.end(),
                                         [&](int y) { return Dark(styled, x, y); });
        if (!covered && band.gaps++ == 0)
            band.firstGap = x;
    }
    return band;
}

// Left and right pixel column of a run's advance, less a column at each end for antialiased edges.
std::pair<int, int> RunColumns(const QByteArray &pdf, const std::string &name)
{
    const auto extent = RunExtent(pdf, name);
    if (!extent)
        return {0, -1};
    return {static_cast<int>(std::ceil(extent->xMin / kUnit)) + 1,
            static_cast<int>(std::floor(extent->xMax / kUnit)) - 1};
}

struct LineCase {
    const char *name;
    std::string text;
    std::string face;
    uint8_t style;
    // Qt sets a run's line at the position of the font each character comes from, in the
    // base renderer as well: a run that changes fonts gets a line in steps, still unbroken.
    bool oneFont;
};

const LineCase kLineCases[] = {
    {"underlined_latin", kText, "Arial", kUnderline, true},
    {"struck_out_latin", kText, "Arial", kStrikeOut, true},
    {"underlined_chinese_in_arial", "正在生成第一页报表", "Arial", kUnderline, true},
    {"struck_out_chinese_in_arial", "正在生成第一页报表", "Arial", kStrikeOut, true},
    {"underlined_gbk_face", "报表打印\xA1\xA1预览", "宋体", kUnderline, true},
    {"struck_out_gbk_face", "报表打印\xA1\xA1预览", "宋体", kStrikeOut, true},
    // The ASCII space comes from another font than the Chinese characters around it.
    {"underlined_gbk_face_with_space", "报表 打印", "宋体", kUnderline, false},
    {"underlined_mixed", "Total合计\xA1\xA1" "12.50元", "Arial", kUnderline, false},
    {"struck_out_mixed", "Total合计\xA1\xA1" "12.50元", "Arial", kStrikeOut, false},
};

TEST(PrinterRulesPdf, LinesRunUnbrokenAcrossTheTightenedRun)
{
    for (const LineCase &c : kLineCases) {
        SCOPED_TRACE(c.name);
        pack::TRvPageStream styled, plain;
        SmallPageRun(styled, c.text, c.face, c.style);
        SmallPageRun(plain, c.text, c.face, 0);
        const QImage image = PrinterImage(styled);
        const QImage without = PrinterImage(plain);
        const QImage preview = PreviewImage(styled);
        const QImage previewWithout = PreviewImage(plain);
        // Kept in the scratch folder for a look when a case fails.
        image.save(QString::fromStdString(
            test::ScratchDir(std::string("printer_rules_pdf_") + c.name + "_image") + "/page.png"));

        const auto [left, right] = RunColumns(PrinterPdf(styled, kDpi), std::string(c.name) + "_line");
        ASSERT_GT(right - left, 100);
        const LineBand line = FindLine(image, without, left, right);
        ASSERT_FALSE(line.rows.empty());
        EXPECT_EQ(line.gaps, 0) << "first gap at column " << line.firstGap << " of " << left << ".."
                                << right;
        if (c.oneFont) {
            EXPECT_TRUE(line.fullRow);
        }

        // Under the text or through it, at the rows the base renderer draws it.
        const InkBox glyphs = Ink(without, 0, without.width());
        const int middle = (glyphs.top + glyphs.bottom) / 2;
        for (int y : line.rows) {
            if (c.style == kUnderline)
                EXPECT_GT(y, middle) << "row " << y;
            else
                EXPECT_TRUE(y > glyphs.top && y < glyphs.bottom) << "row " << y;
        }
        const auto [previewLeft, previewRight] =
            RunColumns(PreviewPdf(styled, kDpi), std::string(c.name) + "_preview_line");
        const LineBand previewLine = FindLine(preview, previewWithout, previewLeft, previewRight);
        EXPECT_EQ(line.rows, previewLine.rows);

        // The line ends where the tightened run does, not where the base renderer's run ends.
        const InkBox printedInk = Ink(image, 0, image.width());
        const InkBox previewInk = Ink(preview, 0, preview.width());
        EXPECT_NEAR(previewInk.right - printedInk.right, CharCount(c.text) - 1, 1.0);
        EXPECT_EQ(previewRight - right, CharCount(c.text) - 1);
    }
}

} // namespace

namespace {

struct JoinCase {
    const char *name;
    float xs[3];            // left ends of three runs on one baseline, inches
    int textObjects;        // text operations the page gets
};

// At 600 dpi: 1.0 in is 600 units, written exactly; 1.7051 in is 1023.06 units, whose 1/64 grid
// position needs six decimals after four digits, which Qt's writer cuts.
const JoinCase kJoinCases[] = {
    {"exact positions: one text operation", {0.5f, 1.0f, 1.5f}, 1},
    {"a cut position starts its own", {0.5f, 1.0f, 1.7051f}, 2},
};

int TextObjects(const std::string &content)
{
    int count = 0;
    for (size_t at = content.find("BT\n"); at != std::string::npos; at = content.find("BT\n", at + 3))
        ++count;
    return count;
}

} // namespace

// The 9-point runs of one line go into one text operation where the PDF then reads back exactly
// as with one operation per run; each run stays one unit tighter per character and in place.
TEST(PrinterRulesPdf, NinePointRunsOfALineShareATextOperation)
{
    for (const JoinCase &c : kJoinCases) {
        SCOPED_TRACE(c.name);
        pack::TRvPageStream stream;
        stream.BeginPage(8.5, 11.0);
        pack::TStreamFont font;
        font.Name = "Arial";
        font.Size = 9.0;
        const int index = stream.FontIndex(font);
        for (float x : c.xs)
            stream.AddText(x, 1.0f, 0.4f, 0.0f, "ABC", index, pack::pjLeft, false);
        const QByteArray pdf = PrinterPdf(stream, 600);
        EXPECT_EQ(TextObjects(PdfContent(pdf)), c.textObjects);
        const auto words = Words(pdf, "joined");
        ASSERT_EQ(words.size(), 3u);
        pack::TRvPageStream single;
        OneRun(single, 9.0, "ABC");
        const auto one = Words(PrinterPdf(single, 600), "single");
        ASSERT_EQ(one.size(), 1u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(words[i].xMin, c.xs[i] * 72.0, 0.01);
            EXPECT_NEAR(words[i].xMax - words[i].xMin, one[0].xMax - one[0].xMin, 0.001);
        }
    }
}
