/*
 * Turns the pages of a page stream into painter calls and wraps that routine for PDF devices, PDF
 * files, PDF bytes and images. An output chooses its pages and device, then calls DrawPage, which
 * draws pictures, rectangles and lines itself and hands texts to DrawText. Text passes through
 * SelectFont, which keeps font, pen and metrics in step, and leaves through the canvas, whose
 * hooks read the renderer's current state. Stream positions are inches, scaled by the dots per
 * inch given to DrawPage. Fonts and character advances stay cached from page to page until the
 * stream, its revision or a resolution changes.
 */
#include "pack/Render.h"

#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <optional>

#include "classlib/Gbk.h"

namespace quillmark::pack {

namespace {

// TColor is 0x00BBGGRR.
QColor ColorOf(uint32_t bgr)
{
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// The numbers are those of TPenStyle. Solid (0), inside frame (6) and unknown values share the
// default branch and give a solid line.
Qt::PenStyle PenStyleOf(uint8_t style)
{
    switch (style) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    case 5: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

QPageLayout LayoutFor(const TStreamPage &page)
{
    // The size is passed in portrait form and the orientation separately, because QPageLayout
    // swaps the sides itself: a page 11 wide and 8.5 high becomes 8.5 x 11 plus Landscape. A
    // square page counts as portrait.
    const bool landscape = page.Width > page.Height;
    QSizeF portrait = landscape ? QSizeF(page.Height, page.Width) : QSizeF(page.Width, page.Height);
    if (portrait.width() <= 0 || portrait.height() <= 0)
        portrait = QSizeF(8.5, 11.0);
    // Zero margins put the painter's origin at the paper's corner, which DrawPage relies on.
    return QPageLayout(QPageSize(portrait, QPageSize::Inch, QString(), QPageSize::FuzzyMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

} // namespace

// ----- canvas -----

QFont TRvRenderCanvas::CreateFont(TRPRender &render)
{
    const TStreamFont &f = render.CurrentFont();
    QFont font(classlib::toQString(f.Name));
    double deviceDpi = 72.0;
    if (render.Painter() && render.Painter()->device())
        deviceDpi = render.Painter()->device()->logicalDpiY();
    // Point sizes are relative to the device's logical resolution; the renderer's may differ
    // (a zoomed preview).
    double size = std::fabs(f.Size) * render.ResolutionY() / deviceDpi;
    // Qt accepts only point sizes above zero, so a size of 0 becomes 1.
    font.setPointSizeF(size > 0 ? size : 1.0);
    font.setBold(f.Style & 1);
    font.setItalic(f.Style & 2);
    font.setUnderline(f.Style & 4);
    font.setStrikeOut(f.Style & 8);
    // RunWidth adds up the advances of single characters; kerning would make the drawn run differ
    // from that sum, and centred, right-aligned and justified text would be misplaced.
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferNoHinting);
    // Report text needs no complex shaping; Qt then maps characters straight to glyphs.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

void TRvRenderCanvas::TextOutRun(TRPRender &render, std::string_view text, int, double x, double y)
{
    render.Painter()->drawText(QPointF(render.DeviceX(x), render.DeviceY(y)), render.QTextOf(text));
}

// ----- renderer -----

TRPRender::TRPRender() : canvas_(std::make_unique<TRvRenderCanvas>()) {}

TRPRender::~TRPRender() = default;

void TRPRender::SetCanvas(std::unique_ptr<TRvRenderCanvas> canvas)
{
    // A null canvas brings back the base one, so canvas_ always points to an object. Clearing
    // cacheStream_ makes the next DrawPage drop the fonts that the former canvas made.
    canvas_ = canvas ? std::move(canvas) : std::make_unique<TRvRenderCanvas>();
    cacheStream_ = nullptr;
}

// Counts the blanks between the first and the last non-blank character. "  a b  c " has 6 blanks,
// 2 leading and 1 trailing, which gives 3. A text of blanks only counts them as both leading and
// trailing, so three blanks give -3; callers must test for <= 0 and not for 0.
int TRPRender::CountInnerSpaces(const std::string &text)
{
    int leading = 0, total = 0, trailing = 0;
    bool atStart = true;
    for (size_t i = 0; i < text.size(); i += classlib::CharLength(text, i)) {
        if (text[i] == ' ') {
            ++total;
            ++trailing;
            if (atStart)
                ++leading;
        } else {
            atStart = false;
            trailing = 0;
        }
    }
    return total - (trailing + leading);
}

// Blanks before the word stay part of it: " ab cd" gives the word " ab" and leaves " cd".
// DrawJustifiedLine counts those blanks to know how far to widen the gap. Without a blank after a
// word, the whole text becomes the word and `text` ends empty.
void TRPRender::CutFirstWord(std::string &text, std::string &word)
{
    word.clear();
    bool inWord = false;
    for (size_t i = 0; i < text.size(); i += classlib::CharLength(text, i)) {
        if (text[i] == ' ') {
            if (inWord) {
                word = text.substr(0, i);
                text.erase(0, i);
                return;
            }
        } else {
            inWord = true;
        }
    }
    word = std::move(text);
    text.clear();
}

void TRPRender::CutLeadingSpaces(std::string &text, std::string &spaces)
{
    spaces.clear();
    for (size_t i = 0; i < text.size(); i += classlib::CharLength(text, i)) {
        if (text[i] != ' ') {
            text.erase(0, i);
            return;
        }
        spaces += ' ';
    }
    text.clear();
}

QString TRPRender::QTextOf(std::string_view text) const
{
    // Compares address and length, not content, so the cached string serves only the very buffer
    // that DrawText registered. A copy of the same text is converted anew.
    if (text.data() == runGbk_.data() && text.size() == runGbk_.size())
        return runText_;
    return classlib::toQString(text);
}

std::pair<int, int> TRPRender::PageRange(int pageCount, int first, int last)
{
    if (first < 1)
        first = 1;
    // With 10 pages, first 3 and last 9999 give {2, 10}; last 5 gives {2, 5}; first 12 gives {0,
    // 0}.
    int end = (last >= 9999 || last > pageCount) ? pageCount : last;
    if (first > end)
        return {0, 0};
    return {first - 1, end};
}

void TRPRender::SelectFont(int index)
{
    if (index == currentFontIndex_)
        return;
    // Runs that the canvas still holds belong to the old font and colour, so they must be drawn
    // before the current font changes.
    canvas_->FlushRuns(*this);
    currentFontIndex_ = index;
    currentFont_ = PageStream->Font(index);
    if (!fontMade_[index]) {
        fontCache_[index] = canvas_->CreateFont(*this);
        fontMade_[index] = true;
    }
    currentQFont_ = fontCache_[index];
    painter_->setFont(currentQFont_);
    // Text takes its colour from the painter's pen, so the pen is set together with the font.
    painter_->setPen(ColorOf(currentFont_.Color));
    metrics_.emplace(currentQFont_, painter_->device());
}

// Adds up cached advances per UTF-16 unit. The cache belongs to the current font, so SelectFont
// must have run before, which also fills metrics_.
double TRPRender::RunWidth(const QString &text)
{
    auto &cache = advances_[currentFontIndex_];
    double width = 0;
    for (QChar ch : text) {
        const char16_t code = ch.unicode();
        auto it = cache.find(code);
        if (it == cache.end())
            it = cache.emplace(code, metrics_->horizontalAdvance(ch)).first;
        width += it->second;
    }
    return width;
}

double TRPRender::TextWidthDevice(std::string_view text)
{
    return RunWidth(classlib::toQString(text));
}

// Spreads the free width over the inner blanks and draws the line word by word; left, baseline and
// width are device units. A line without inner blanks, or one already as wide as the box, is drawn
// in one piece from the left.
void TRPRender::DrawJustifiedLine(std::string text, double left, double baseline, double width)
{
    const int inner = CountInnerSpaces(text);
    const double natural = TextWidthDevice(text);
    if (inner <= 0 || natural >= width) {
        // The text here is a copy, so the cached run is dropped and QTextOf converts what it is
        // given.
        runGbk_ = {};
        canvas_->TextOutRun(*this, text, taLeft | taBaseline, left / dpiX_, baseline / dpiY_);
        return;
    }
    // Trailing blanks are not widened: measure the text without them.
    std::string trimmed = text;
    while (!trimmed.empty() && trimmed.back() == ' ')
        trimmed.pop_back();
    // With a box of 300, a trimmed width of 270 and 3 inner blanks, each blank gains 10. Leading
    // blanks are part of the trimmed width but are not widened, so the last word ends at the right
    // edge.
    const double extra = (width - TextWidthDevice(trimmed)) / inner;
    std::string spaces, word;
    double x = left;
    CutLeadingSpaces(text, spaces);
    if (!spaces.empty())
        x += TextWidthDevice(spaces);
    bool first = true;
    while (!text.empty()) {
        CutFirstWord(text, word);
        size_t blanks = 0;
        while (blanks < word.size() && word[blanks] == ' ')
            ++blanks;
        // Also ends the loop when a CutFirstWord override returns an empty word.
        if (blanks == word.size())
            break; // trailing blanks
        // The word's own blanks are drawn with it at natural width; only the extra is added here,
        // so two blanks at 10 each shift the word by 20. The first word stays at the left edge.
        if (!first)
            x += extra * static_cast<double>(blanks);
        runGbk_ = {};
        canvas_->TextOutRun(*this, word, taLeft | taBaseline, x / dpiX_, baseline / dpiY_);
        x += TextWidthDevice(word);
        first = false;
    }
}

void TRPRender::DrawText(const TStreamText &run)
{
    // Comes first because the measuring below uses the metrics and advances of the run's font.
    SelectFont(run.Font());
    std::string resolved;
    std::string_view gbk = PageStream->TextOf(run);
    if (run.Deferred()) {
        // gbk only views the characters, so `resolved` must live until the run has been drawn.
        resolved = PageStream->ResolvedText(run);
        gbk = resolved;
    }
    if (gbk.empty())
        return;
    runGbk_ = gbk;
    runText_ = classlib::toQString(gbk);

    const QFontMetricsF &fm = *metrics_;
    const double left = DeviceX(run.X);
    const double boxWidth = DeviceX(run.Width);
    const double top = DeviceY(run.Y);
    const double baseline = top + fm.ascent();
    const TPrintJustify justify = run.Justify();
    double x = left;
    double width = 0;
    // Left-aligned text without clipping needs no width, so the measuring is skipped for it.
    const bool measure = justify != pjLeft || run.Clipped();
    if (measure)
        width = RunWidth(runText_);
    if (justify == pjCenter)
        x = left + (boxWidth - width) / 2;
    else if (justify == pjRight)
        x = left + boxWidth - width;

    const double boxHeight = run.Height > 0 ? DeviceY(run.Height) : 0;
    // Clipping costs a flush and a painter save, so it is done only when the text really leaves
    // its box; 0.01 device units absorb rounding. Centred text 120 wide in a box of 100 starts 10
    // left of it and is clipped on both sides.
    const bool clip = run.Clipped() &&
                      (x < left - 0.01 || x + width > left + boxWidth + 0.01 ||
                       (boxHeight > 0 && fm.height() > boxHeight + 0.01));
    if (clip) {
        // Earlier runs must not fall under this clip, and the flush before restore() draws this
        // run while the clip still holds.
        canvas_->FlushRuns(*this);
        painter_->save();
        const double h = boxHeight > 0 ? boxHeight : fm.height() * 2;
        painter_->setClipRect(QRectF(left, top, boxWidth, h), Qt::IntersectClip);
    }
    if (justify == pjBlock && boxWidth > 0)
        DrawJustifiedLine(std::string(gbk), left, baseline, boxWidth);
    else
        canvas_->TextOutRun(*this, gbk, taLeft | taBaseline, x / dpiX_, baseline / dpiY_);
    if (clip) {
        canvas_->FlushRuns(*this);
        painter_->restore();
        // restore() brings back the font and pen of before the clip; the cache stays valid.
    }
    // The view may point into `resolved`, which ends with this call, so it must not be left
    // behind.
    runGbk_ = {};
}

void TRPRender::DrawPage(QPainter &painter, int index, double dpiX, double dpiY)
{
    if (!PageStream || index < 0 || index >= PageStream->PageCount())
        return;
    painter_ = &painter;
    dpiX_ = dpiX;
    dpiY_ = dpiY;
    pageIndex_ = index;
    const double deviceDpi = painter.device() ? painter.device()->logicalDpiY() : 0;
    // Cached fonts and advances depend on the stream's fonts and on both resolutions, so a change
    // in one of these empties them. Fonts are then made on first use in SelectFont.
    if (cacheStream_ != PageStream || cacheRevision_ != PageStream->Revision() || cacheDeviceDpi_ != deviceDpi || cacheDpi_ != dpiY ||
        fontCache_.size() != static_cast<size_t>(PageStream->FontCount())) {
        fontCache_.assign(PageStream->FontCount(), QFont());
        fontMade_.assign(PageStream->FontCount(), false);
        advances_.assign(PageStream->FontCount(), {});
        cacheStream_ = PageStream;
        cacheRevision_ = PageStream->Revision();
        cacheDeviceDpi_ = deviceDpi;
        cacheDpi_ = dpiY;
    }
    // Forces the first text to set font, pen and metrics again: the painter may be new, and the
    // lines below change its pen.
    currentFontIndex_ = -1;
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setBackgroundMode(Qt::TransparentMode);

    // Pictures first, then bars, lines and texts on top.
    for (const TStreamPicture &p : PageStream->Pictures(index)) {
        painter.drawImage(QRectF(DeviceX(p.X), DeviceY(p.Y), DeviceX(p.Width), DeviceY(p.Height)),
                          PageStream->Image(p.Image));
    }
    for (const TStreamRect &r : PageStream->Rects(index))
        painter.fillRect(QRectF(DeviceX(r.X), DeviceY(r.Y), DeviceX(r.Width), DeviceY(r.Height)),
                         ColorOf(r.Color));
    int pen = -1;
    for (const TStreamLine &l : PageStream->Lines(index)) {
        // Lines in a row with the same pen share one setPen call; -1 matches no pen, so the first
        // line sets it.
        if (static_cast<int>(l.Pen) != pen) {
            pen = static_cast<int>(l.Pen);
            const TStreamPen &p = PageStream->Pen(pen);
            QPen qpen(ColorOf(p.Color));
            qpen.setStyle(PenStyleOf(p.Style));
            qpen.setWidthF(p.Width * dpiX);
            qpen.setCapStyle(Qt::FlatCap);
            painter.setPen(qpen);
        }
        painter.drawLine(QLineF(DeviceX(l.X1), DeviceY(l.Y1), DeviceX(l.X2), DeviceY(l.Y2)));
    }
    for (const TStreamText &t : PageStream->Texts(index))
        DrawText(t);
    // The canvas draws through painter_, so held runs must go out before it is cleared and before
    // the caller starts a new page.
    canvas_->FlushRuns(*this);
    painter_ = nullptr;
    metrics_.reset();
}

int TRPRender::RenderPdf(QIODevice &output, int first, int last, int dpi, std::string_view title)
{
    if (!PageStream)
        return 0;
    auto [begin, end] = PageRange(PageStream->PageCount(), first, last);
    if (begin >= end)
        return 0;
    QPdfWriter pdf(&output);
    pdf.setResolution(dpi > 0 ? dpi : 600);
    pdf.setCreator(QStringLiteral("Quillmark"));
    if (!title.empty())
        pdf.setTitle(classlib::toQString(title));
    // The layout must be set before the painter begins, since that opens the first page; later
    // sizes are likewise set before newPage().
    pdf.setPageLayout(LayoutFor(PageStream->Page(begin)));
    QPainter painter;
    if (!painter.begin(&pdf))
        return 0;
    const double resolution = pdf.resolution();
    for (int i = begin; i < end; ++i) {
        if (i > begin) {
            // A list report's pages share one size; a page layout is costly to build.
            const TStreamPage &page = PageStream->Page(i);
            const TStreamPage &previous = PageStream->Page(i - 1);
            if (page.Width != previous.Width || page.Height != previous.Height)
                pdf.setPageLayout(LayoutFor(page));
            pdf.newPage();
        }
        DrawPage(painter, i, resolution, resolution);
        // Reports the page's number in the stream: output that starts at page 3 reports 3 first.
        if (OnPageRendered)
            OnPageRendered(i + 1);
    }
    painter.end();
    return end - begin;
}

int TRPRender::RenderPdfFile(const std::string &path, int first, int last, int dpi, std::string_view title)
{
    if (!PageStream)
        return 0;
    // Checked before the file is opened, so that an empty range neither creates a file nor
    // truncates an existing one.
    auto [begin, end] = PageRange(PageStream->PageCount(), first, last);
    if (begin >= end)
        return 0;
    QFile file(classlib::toQString(path));   // library paths are GBK
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    return RenderPdf(file, first, last, dpi, title);
}

QByteArray TRPRender::RenderPdfBytes(int first, int last, int dpi, std::string_view title)
{
    QByteArray bytes;
    if (PageStream) {
        // Spares the growing copies of a long document (a list report page takes 4 to 8 KiB).
        const auto [begin, end] = PageRange(PageStream->PageCount(), first, last);
        const qsizetype pages = std::max(0, end - begin);
        // Ten pages reserve 40960 + 65536 = 106496 bytes; the reserve stops at 32 MiB, and the
        // array can still grow beyond it.
        if (pages > 0)
            bytes.reserve(std::min<qsizetype>(pages * 4096 + 65536, qsizetype(32) << 20));
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    RenderPdf(buffer, first, last, dpi, title);
    buffer.close();
    return bytes;
}

QImage TRPRender::RenderImage(int page, double dpi)
{
    if (!PageStream || page < 1 || page > PageStream->PageCount() || dpi <= 0)
        return QImage();
    const TStreamPage &p = PageStream->Page(page - 1);
    // Rounded up so that a partial pixel at the edge is kept: 8.5 inches at 96 give 816 pixels.
    // The lower bound of 1 avoids an image without pixels.
    const int w = std::max(1, static_cast<int>(std::ceil(p.Width * dpi)));
    const int h = std::max(1, static_cast<int>(std::ceil(p.Height * dpi)));
    QImage image(w, h, QImage::Format_RGB32);
    // Inches become metres: 96 / 0.0254 is rounded to 3780. CreateFont reads the resulting logical
    // resolution, so it must be set before drawing.
    const int dpm = static_cast<int>(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawPage(painter, page - 1, dpi, dpi);
    painter.end();
    return image;
}

int RenderStreamToPdf(TRvPageStream &stream, const std::string &path, int first, int last, int dpi,
                      std::string_view title)
{
    TRPRender render;
    render.PageStream = &stream;
    return render.RenderPdfFile(path, first, last, dpi, title);
}

} // namespace quillmark::pack
