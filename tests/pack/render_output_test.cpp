// Renderers: PDF pages and sizes read back, page ranges, images, the text hooks, the preview.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QTemporaryDir>
#include <cmath>

#include "TestEnv.h"
#include "classlib/Gbk.h"
#include "pack/Render.h"
#include "pack/RenderPreview.h"
#include "support/EngineSupport.h"

using namespace quillmark;
using namespace quillmark::pack;
using quillmark::test::RunCommand;
using quillmark::test::ScratchDir;

namespace {

TStreamFont Arial(double size = 12)
{
    TStreamFont f;
    f.Name = "Arial";
    f.Size = size;
    return f;
}

// Pages of the given sizes, each with "Page n of <total>" and a box of lines.
TRvPageStream MakeStream(const std::vector<std::pair<double, double>> &sizes)
{
    TRvPageStream s;
    const int font = s.FontIndex(Arial());
    const int pen = s.PenIndex(TStreamPen{});
    for (size_t i = 0; i < sizes.size(); ++i) {
        s.BeginPage(sizes[i].first, sizes[i].second);
        // The total is not known while pages are being added, so the text carries a mark that is
        // replaced when the page is drawn.
        std::string text = "Page " + std::to_string(i + 1) + " of " + kTotalPagesMark;
        s.AddText(1.0, 1.0, 4.0, 0, text, font, pjLeft, false);
        s.AddLine(1, 2, 3, 2, pen);
        s.AddLine(1, 2, 1, 3, pen);
    }
    return s;
}

std::string PdfInfo(const std::string &path)
{
    // Error output is merged in, so when pdfinfo fails its message shows up in the failed
    // expectation.
    return RunCommand("pdfinfo '" + path + "' 2>&1").output;
}

int PdfPages(const std::string &path)
{
    // sed prints just the number after "Pages:". No such line gives an empty string and -1, which
    // no expected count matches; stoi stops at the trailing newline.
    const std::string out = RunCommand("pdfinfo '" + path + "' | sed -n 's/^Pages: *//p'").output;
    return out.empty() ? -1 : std::stoi(out);
}

} // namespace

TEST(RenderOutput, PdfPagesSizesAndDeferredPageCount)
{
    TRvPageStream stream = MakeStream({{8.5, 11}, {11, 8.5}, {8.27, 11.69}});
    TRPRender render;
    render.PageStream = &stream;
    const std::string dir = ScratchDir("render_pdf");
    const std::string path = dir + "/all.pdf";
    // A last page beyond the end is cut to the stream's length, and the return value is the number
    // of pages written: 3 here, not 9999.
    ASSERT_EQ(render.RenderPdfFile(path, 1, 9999, 600, "作业标题"), 3);
    const std::string info = PdfInfo(path);
    EXPECT_EQ(PdfPages(path), 3);
    // Page sizes come from the stream, landscape included.
    std::string sizes = RunCommand("pdfinfo -f 1 -l 3 '" + path + "' | grep 'size:'").output;
    // PDF sizes are in points, 72 to the inch: 8.5 x 72 = 612 and 11 x 72 = 792. For the third
    // page 8.27 x 72 = 595.44, so just the whole part is searched for.
    EXPECT_NE(sizes.find("612 x 792"), std::string::npos) << sizes;
    EXPECT_NE(sizes.find("792 x 612"), std::string::npos) << sizes;
    EXPECT_NE(sizes.find("595"), std::string::npos) << sizes;
    const std::string text = RunCommand("pdftotext -layout '" + path + "' -").output;
    EXPECT_NE(text.find("Page 2 of 3"), std::string::npos) << text;
    // pdfinfo prints UTF-8, so the title literal is converted before the search.
    EXPECT_NE(info.find(classlib::toUtf8("作业标题")), std::string::npos) << info;
}

TEST(RenderOutput, PageRanges)
{
    TRvPageStream stream = MakeStream({{8.5, 11}, {8.5, 11}, {8.5, 11}, {8.5, 11}, {8.5, 11}});
    TRPRender render;
    render.PageStream = &stream;
    const std::string dir = ScratchDir("render_range");
    struct Case { int first, last, pages; const char *firstText; };
    // A first page of 0 counts as 1. A range that starts after the last page, or ends before it
    // starts, gives 0 pages. The texts keep the stream's numbering: the file made from pages 2 to
    // 3 opens with "Page 2 of 5", not "Page 1 of 2".
    const Case cases[] = {{2, 3, 2, "Page 2 of 5"}, {4, 9999, 2, "Page 4 of 5"}, {5, 99, 1, "Page 5 of 5"},
                          {0, 1, 1, "Page 1 of 5"}, {6, 9999, 0, nullptr}, {3, 2, 0, nullptr}};
    int n = 0;
    for (const Case &c : cases) {
        // A path of its own for each case keeps a file written by an earlier case from disturbing
        // the check that nothing is written.
        const std::string path = dir + "/r" + std::to_string(++n) + ".pdf";
        EXPECT_EQ(render.RenderPdfFile(path, c.first, c.last, 300), c.pages) << n;
        if (c.pages == 0) {
            EXPECT_FALSE(QFile::exists(QString::fromStdString(path))) << "nothing is written";
            continue;
        }
        EXPECT_EQ(PdfPages(path), c.pages);
        const std::string text = RunCommand("pdftotext -f 1 -l 1 '" + path + "' -").output;
        EXPECT_NE(text.find(c.firstText), std::string::npos) << text;
    }
    // An empty range gives an empty byte array here, matching the missing file above.
    EXPECT_TRUE(render.RenderPdfBytes(7, 9999, 300).isEmpty());
    EXPECT_TRUE(render.RenderPdfBytes(1, 1, 300).startsWith("%PDF"));
}

TEST(RenderOutput, ImageShowsLinesAndJustifiedTexts)
{
    TRvPageStream stream;
    const int font = stream.FontIndex(Arial(20));
    TStreamPen thick;
    // 0.02 inch is 2 pixels at 100 dpi, so the line at y = 1 inch surely covers pixel row 100
    // while row 90 stays white.
    thick.Width = 0.02f;
    const int pen = stream.PenIndex(thick);
    stream.BeginPage(4, 4);
    stream.AddLine(1, 1, 3, 1, pen);
    stream.AddText(0.5, 2.0, 3.0, 0, "WWW", font, pjRight, false);
    stream.AddText(0.5, 3.0, 3.0, 0, "WWW", font, pjLeft, false);
    TRPRender render;
    render.PageStream = &stream;
    const double dpi = 100;
    QImage image = render.RenderImage(1, dpi);
    ASSERT_EQ(image.width(), 400);
    EXPECT_EQ(qGray(image.pixel(200, 100)), 0);     // on the line
    EXPECT_EQ(qGray(image.pixel(200, 90)), 255);    // above it
    // Gives the leftmost and rightmost dark column within rows y0 to y1 - 1. Without any ink it
    // returns (width, -1), which is far from the expected edges, so a text that was not drawn
    // fails the checks too.
    auto inkRange = [&](int y0, int y1) {
        int minX = image.width(), maxX = -1;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                }
        return std::pair<int, int>(minX, maxX);
    };
    // The texts start at y = 2.0 and 3.0 inches, rows 200 and 300. A 20 point line is about 28
    // pixels high at 100 dpi, so 40 rows hold it.
    auto right = inkRange(200, 240);
    auto left = inkRange(300, 340);
    // The box runs from 0.5 to 0.5 + 3.0 = 3.5 inches, columns 50 to 350. The tolerance of 4
    // pixels allows for the blank margin beside a glyph and for smoothing.
    EXPECT_NEAR(right.second, 350, 4);   // ends at the box's right edge
    EXPECT_NEAR(left.first, 50, 4);      // starts at its left edge
    // The stream has one page; asking for page 2 gives a null image rather than the last page,
    // unlike the preview, which clamps.
    EXPECT_TRUE(render.RenderImage(2, dpi).isNull());
}

TEST(RenderOutput, ClippedTextStaysInItsBox)
{
    TRvPageStream stream;
    const int font = stream.FontIndex(Arial(20));
    stream.BeginPage(4, 2);
    // Twelve Ws at 20 points are much wider than the one inch box, so without clipping they would
    // run on to the right. The last argument turns clipping on.
    stream.AddText(0.5, 0.5, 1.0, 0, "WWWWWWWWWWWW", font, pjLeft, true);
    TRPRender render;
    render.PageStream = &stream;
    QImage image = render.RenderImage(1, 100);
    // The box ends at 1.5 inches, column 150. The scan starts at 152 to leave two columns for a
    // smoothed edge, and its rows 40 to 89 surround the text line.
    for (int y = 40; y < 90; ++y)
        for (int x = 152; x < 400; ++x)
            ASSERT_EQ(qGray(image.pixel(x, y)), 255) << x << "," << y;
}

namespace {

// A canvas that counts its hooks and shows every run in upper case.
class CountingCanvas : public TRvRenderCanvas {
public:
    int fonts = 0;
    std::vector<std::string> runs;
    QFont CreateFont(TRPRender &render) override
    {
        ++fonts;
        return TRvRenderCanvas::CreateFont(render);
    }
    void TextOutRun(TRPRender &render, std::string_view text, int flags, double x, double y) override
    {
        // The run is recorded before the case change, so the list shows what the renderer passed
        // in, while the PDF shows what the hook made of it. The string is copied because the view
        // belongs to the caller.
        runs.emplace_back(text);
        TRvRenderCanvas::TextOutRun(render, classlib::AsciiUpper(text), flags, x, y);
    }
};

// Counts the calls of the word routines and forwards each to the base class, so the drawing itself
// does not change.
class WordCountingRender : public TRPRender {
public:
    int inner = 0, words = 0, leading = 0;
    int CountInnerSpaces(const std::string &text) override
    {
        ++inner;
        return TRPRender::CountInnerSpaces(text);
    }
    void CutFirstWord(std::string &text, std::string &word) override
    {
        ++words;
        TRPRender::CutFirstWord(text, word);
    }
    void CutLeadingSpaces(std::string &text, std::string &spaces) override
    {
        ++leading;
        TRPRender::CutLeadingSpaces(text, spaces);
    }
};

} // namespace

TEST(RenderOutput, CanvasHooksAndWordRoutinesDrawThePdf)
{
    TRvPageStream stream;
    const int a = stream.FontIndex(Arial(10));
    const int b = stream.FontIndex(Arial(14));
    stream.BeginPage(8.5, 11);
    stream.AddText(1, 1, 5, 0, "plain run", a, pjLeft, false);
    stream.AddText(1, 2, 5, 0, "  block of three words", b, pjBlock, false);
    stream.AddText(1, 3, 5, 0, "again", a, pjCenter, false);
    WordCountingRender render;
    auto canvas = std::make_unique<CountingCanvas>();
    // The renderer takes ownership below; moving the unique_ptr leaves the object where it is, so
    // this pointer stays usable as long as the renderer keeps the canvas.
    CountingCanvas *c = canvas.get();
    render.SetCanvas(std::move(canvas));
    render.PageStream = &stream;
    const std::string path = ScratchDir("render_hooks") + "/hooks.pdf";
    ASSERT_EQ(render.RenderPdfFile(path, 1, 9999, 600), 1);
    // Three runs use fonts a, b, a: the third takes the font already made for the first.
    EXPECT_EQ(c->fonts, 2);   // once per stream font
    // The justified line goes word by word: "block", " of", " three", " words".
    EXPECT_EQ(c->runs, (std::vector<std::string>{"plain run", "block", " of", " three", " words", "again"}));
    // The word routines run for the justified line alone, although "plain run" has a space as
    // well. Its two leading spaces are cut once, then one word is cut at a time, four in total.
    EXPECT_EQ(render.inner, 1);
    EXPECT_EQ(render.leading, 1);
    EXPECT_EQ(render.words, 4);
    // Upper case in the PDF proves that the text handed on by the overridden hook is what gets
    // drawn.
    const std::string text = RunCommand("pdftotext '" + path + "' -").output;
    EXPECT_NE(text.find("PLAIN RUN"), std::string::npos) << text;
}

TEST(RenderOutput, BaseWordRoutines)
{
    TRPRender r;
    struct CountCase { std::string text; int inner; };
    // Spaces at both ends are left out: "  a b  c " has 6, minus 2 leading and 1 trailing gives 3.
    // A text of spaces alone loses them twice, 3 - 3 - 3 = -3, so a caller has to cope with a
    // result below zero.
    for (const CountCase &c : std::vector<CountCase>{{"  a b  c ", 3}, {"abc", 0}, {"   ", -3}, {"", 0},
                                                     {"中 文", 1}}) {
        EXPECT_EQ(r.CountInnerSpaces(c.text), c.inner) << c.text;
    }
    struct CutCase { std::string text, word, rest; };
    // A word takes the spaces in front of it along, and the rest keeps those before the next word,
    // so word plus rest is again the input. A text of spaces alone is cut as one word, which
    // leaves nothing behind.
    for (const CutCase &c : std::vector<CutCase>{{"  ab cd", "  ab", " cd"}, {"one", "one", ""},
                                                 {"   ", "   ", ""}, {"中文 ab", "中文", " ab"}}) {
        std::string text = c.text, word;
        r.CutFirstWord(text, word);
        EXPECT_EQ(word, c.word);
        EXPECT_EQ(text, c.rest);
    }
    std::string text = "  ab", spaces;
    r.CutLeadingSpaces(text, spaces);
    EXPECT_EQ(spaces, "  ");
    EXPECT_EQ(text, "ab");
    // spaces still holds two blanks from the call before, so the empty result shows that the
    // routine overwrites its output even when there is nothing to cut.
    text = "ab";
    r.CutLeadingSpaces(text, spaces);
    EXPECT_EQ(spaces, "");
    EXPECT_EQ(text, "ab");
}

TEST(RenderPreview, ZoomPagingAndEvents)
{
    TRvPageStream stream = MakeStream({{8.5, 11}, {8.5, 11}, {8.5, 11}});
    QScrollArea area;
    area.resize(800, 600);
    area.show();
    TRvRenderPreview preview;
    int pageChanges = 0, zoomChanges = 0;
    // The handlers are set before the first Render, as that call already counts as a page change.
    preview.OnPageChange = [&] { ++pageChanges; };
    preview.OnZoomChange = [&] { ++zoomChanges; };
    preview.SetScrollBox(&area);
    preview.PageStream = &stream;
    EXPECT_FALSE(preview.PageDrawn());
    preview.Render();
    EXPECT_TRUE(preview.PageDrawn());
    EXPECT_EQ(preview.Pages(), 3);
    EXPECT_EQ(preview.CurrentPage(), 1);
    EXPECT_EQ(pageChanges, 1);
    preview.NextPage();
    preview.NextPage();
    // Already on page 3, the last one: the page stays, yet the event fires again.
    preview.NextPage();
    EXPECT_EQ(preview.CurrentPage(), 3);
    preview.RenderPage(0);
    EXPECT_EQ(preview.CurrentPage(), 1);
    preview.RenderPage(99);
    EXPECT_EQ(preview.CurrentPage(), 3);
    preview.PrevPage();
    EXPECT_EQ(preview.CurrentPage(), 2);
    // One event from Render, three from NextPage, two from RenderPage and one from PrevPage: 7.
    // Calls that are clamped count like the others.
    EXPECT_EQ(pageChanges, 7);

    const double dpi = preview.ScreenDpi();
    EXPECT_EQ(preview.PageImage().width(), static_cast<int>(std::ceil(8.5 * dpi)));
    // The factor is a percentage with an upper limit of 200. Clamped calls still raise the event:
    // the four zoom calls up to ZoomOut give the count of 4 below.
    preview.SetZoomFactor(250);
    EXPECT_DOUBLE_EQ(preview.ZoomFactor(), 200);
    preview.ZoomIn();
    EXPECT_DOUBLE_EQ(preview.ZoomFactor(), 200);
    preview.SetZoomFactor(15);
    preview.ZoomOut();
    EXPECT_DOUBLE_EQ(preview.ZoomFactor(), 10);
    EXPECT_EQ(zoomChanges, 4);
    preview.SetZoomFactor(50);
    // The image is measured after a redraw at the new factor; at 50 percent it is half as wide,
    // rounded up to whole pixels.
    preview.Redraw();
    EXPECT_EQ(preview.PageImage().width(), static_cast<int>(std::ceil(8.5 * dpi * 0.5)));

    const double width = preview.ZoomPageWidthFactor();
    const double whole = preview.ZoomPageFactor();
    EXPECT_GT(width, whole);   // a wide, short window
    // The page has to fit together with its shadow, so the shadow's depth comes off the viewport
    // height first. At 96 dpi, for instance, the page is 1056 pixels high, and 528 free pixels
    // would give a factor of 50.
    EXPECT_NEAR(whole, (area.viewport()->height() - preview.ShadowDepth) / (11 * dpi) * 100, 0.5);
    ASSERT_NE(area.widget(), nullptr);
    // The widget placed in the scroll area is wider than the page image by the shadow.
    EXPECT_EQ(area.widget()->width(), preview.PageImage().width() + preview.ShadowDepth);
}

TEST(RenderPreview, DrawsTheSamePageAsTheImageRenderer)
{
    TRvPageStream stream = MakeStream({{8.5, 11}});
    TRvRenderPreview preview;
    preview.PageStream = &stream;
    // No scroll box is set here, so Render has to work without one. At the starting zoom the
    // preview must match the renderer pixel for pixel at the screen's resolution.
    preview.Render();
    TRPRender render;
    render.PageStream = &stream;
    QImage direct = render.RenderImage(1, preview.ScreenDpi());
    EXPECT_EQ(preview.PageImage(), direct);
}

TEST(RenderOutput, ChineseTextReadsBackFromThePdf)
{
    TRvPageStream stream;
    TStreamFont song;
    song.Name = "宋体";
    song.Size = 12;
    const int font = stream.FontIndex(song);
    stream.BeginPage(8.5, 11);
    stream.AddText(1, 1, 5, 0, "第 3/12页 报表打印", font, pjLeft, false);
    TRPRender render;
    render.PageStream = &stream;
    const std::string path = ScratchDir("render_chinese") + "/cn.pdf";
    ASSERT_EQ(render.RenderPdfFile(path, 1, 1, 600), 1);
    const std::string text = RunCommand("pdftotext '" + path + "' -").output;
    // Finding the text again needs more than drawn glyphs: the PDF must also map them back to
    // their characters. The sample mixes Chinese, digits, a slash and a blank in one run.
    EXPECT_NE(text.find(classlib::toUtf8("第 3/12页 报表打印")), std::string::npos) << text;
}
