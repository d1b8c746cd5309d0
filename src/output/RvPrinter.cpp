#include "output/RvPrinter.h"

#include "classlib/Gbk.h"
#include "pack/NdrWriter.h"
#include "printing/PrinterDevice.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QIODevice>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quillmark::output {

namespace {
constexpr char kSpace = 0x20;
// A character that does not shape to a single glyph; it is drawn as text by itself.
constexpr int kDrawAsText = -2;
// Fonts kept before the glyph cache starts afresh.
constexpr size_t kGlyphCacheFonts = 64;

// Next character position, as the system's character stepping does in the GBK code page: a
// lead byte with a byte after it is one double-byte character, whatever that byte is.
size_t NextChar(std::string_view text, size_t i)
{
    return i + classlib::CharLength(text, i);
}

// Qt's PDF writer puts a text operation's first glyph at an absolute position and every later
// glyph at a distance from the one before; a number gets nine significant digits, cut. A run
// joins the glyph run of its line only where that cut changes nothing (the position, on Qt's
// 1/64 unit grid, and the distance are written exactly), so the document reads back as before.
bool WrittenExactly(double value)
{
    const double a = std::fabs(std::trunc(value * 64.0) / 64.0);   // Qt's 1/64 unit, cut
    if (a >= 1.0e9)
        return false;
    double scale = 1.0e9;
    for (double digit = 1.0; digit <= a && scale > 1.0; digit *= 10.0)
        scale /= 10.0;
    const double scaled = a * scale;
    return scaled == std::floor(scaled);
}
} // namespace

long long RoundHalfEven(double value)
{
    const double floorValue = std::floor(value);
    const double fraction = value - floorValue;
    double rounded;
    if (fraction > 0.5)
        rounded = floorValue + 1.0;
    else if (fraction < 0.5)
        rounded = floorValue;
    else
        rounded = std::fmod(floorValue, 2.0) == 0.0 ? floorValue : floorValue + 1.0;
    return static_cast<long long>(rounded);
}

bool FontSizeRoundsToNine(double sizePoints)
{
    if (!std::isfinite(sizePoints) || std::fabs(sizePoints) > 1.0e6)
        return false;
    const long long rounded = RoundHalfEven(sizePoints);
    return rounded == 9 || rounded == -9;
}

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const int64_t product = static_cast<int64_t>(a) * b;
    const bool negative = (product < 0) != (c < 0);
    const int64_t absProduct = product < 0 ? -product : product;
    const int64_t absDivisor = c < 0 ? -static_cast<int64_t>(c) : c;
    const int64_t quotient = (absProduct + absDivisor / 2) / absDivisor;
    return static_cast<int>(negative ? -quotient : quotient);
}

int NinePointHeight(int dpiY)
{
    return -MulDiv(9, dpiY, 72);
}

int GbkCountInnerSpaces(std::string_view text)
{
    int leading = 0, total = 0, trailing = 0;
    bool atStart = true;
    for (size_t i = 0; i < text.size(); i = NextChar(text, i)) {
        if (text[i] == kSpace) {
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

void GbkCutFirstWord(std::string &text, std::string &word)
{
    word.clear();
    if (text.empty())
        return;
    bool inWord = false;
    for (size_t i = 0; i < text.size(); i = NextChar(text, i)) {
        const bool isSpace = text[i] == kSpace;
        if (!inWord) {
            if (!isSpace)
                inWord = true;
        } else if (isSpace) {
            word = text.substr(0, i);
            text.erase(0, i);
            return;
        }
    }
    word = std::move(text);
    text.clear();
}

void GbkCutLeadingSpaces(std::string &text, std::string &spaces)
{
    spaces.clear();
    for (size_t i = 0; i < text.size(); i = NextChar(text, i)) {
        if (text[i] == kSpace) {
            spaces += kSpace;
        } else {
            text.erase(0, i);
            return;
        }
    }
    text.clear();
}

// ---- the printer renderer ----

QFont TRvPrinterCanvas::CreateFont(pack::TRPRender &render)
{
    QFont font = pack::TRvRenderCanvas::CreateFont(render);
    if (FontSizeRoundsToNine(render.CurrentFont().Size)) {
        // Whatever height the ordinary way gave (a reduced super- or subscript one included).
        const int dpiY = static_cast<int>(std::lround(render.ResolutionY()));
        font.setPixelSize(std::max(1, -NinePointHeight(dpiY)));
    }
    return font;
}

TRvPrinterCanvas::TFontGlyphs &TRvPrinterCanvas::GlyphsFor(const QFont &key, const QPainter &painter)
{
    const QPaintDevice *device = painter.device();
    const int dpiX = device ? device->logicalDpiX() : 0;
    const int dpiY = device ? device->logicalDpiY() : 0;
    const auto matches = [&](const TFontGlyphs &g) {
        return g.dpiX == dpiX && g.dpiY == dpiY && g.font == key;
    };
    if (lastGlyphs_ >= 0 && matches(glyphCache_[lastGlyphs_]))
        return glyphCache_[lastGlyphs_];
    for (size_t i = 0; i < glyphCache_.size(); ++i) {
        if (matches(glyphCache_[i])) {
            lastGlyphs_ = static_cast<int>(i);
            return glyphCache_[i];
        }
    }
    if (glyphCache_.size() >= kGlyphCacheFonts)
        glyphCache_.clear();
    TFontGlyphs &made = glyphCache_.emplace_back();
    made.font = key;
    made.dpiX = dpiX;
    made.dpiY = dpiY;
    lastGlyphs_ = static_cast<int>(glyphCache_.size() - 1);
    return made;
}

const TRvPrinterCanvas::TCharGlyph &TRvPrinterCanvas::CharGlyph(TFontGlyphs &glyphs,
                                                                const QPainter &painter, char32_t code)
{
    const auto found = glyphs.chars.find(code);
    if (found != glyphs.chars.end())
        return found->second;
    const QString one = QString::fromUcs4(&code, 1);
    TCharGlyph entry;
    entry.advance = QFontMetricsF(painter.font(), painter.device()).horizontalAdvance(one);
    // Shaped the way drawText shapes it, so a character the font lacks gets the same fallback.
    QTextLayout layout(one, painter.font(), painter.device());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() == 1 && runs.front().glyphIndexes().size() == 1) {
        const QRawFont raw = runs.front().rawFont();
        auto it = std::find(glyphs.rawFonts.begin(), glyphs.rawFonts.end(), raw);
        if (it == glyphs.rawFonts.end())
            it = glyphs.rawFonts.insert(glyphs.rawFonts.end(), raw);
        entry.rawFont = static_cast<int>(it - glyphs.rawFonts.begin());
        entry.glyph = static_cast<int>(runs.front().glyphIndexes().front());
    } else if (!runs.isEmpty()) {
        entry.rawFont = kDrawAsText;
    }
    return glyphs.chars.emplace(code, entry).first->second;
}

void TRvPrinterCanvas::TextOutRun(pack::TRPRender &render, std::string_view text, int flags,
                                  double x, double y)
{
    QPainter *painter = render.Painter();
    if (painter == nullptr || !FontSizeRoundsToNine(render.CurrentFont().Size)) {
        pack::TRvRenderCanvas::TextOutRun(render, text, flags, x, y);
        return;
    }
    // One device unit less after every character, as a character extra of -1 does (a GBK
    // double-byte character is one character). Qt's own letter spacing cannot serve: it scales
    // an absolute spacing by whole multiples of the screen resolution. The characters' glyphs
    // are placed by hand; the glyphs of the runs of one baseline and raw font, up to a change of
    // font, pen, clip or page, are drawn as one glyph run (one text operation of the PDF).
    const QString chars = render.QTextOf(text);
    const QPointF origin(render.DeviceX(x), render.DeviceY(y));
    const QFont &font = painter->font();
    if (font.underline() || font.strikeOut() || font.overline()) {
        // Qt lays a glyph run's lines by the metrics of the font each glyph comes from; drawn
        // character by character they keep the look of the font's own lines.
        FlushRuns(render);
        const QFontMetricsF metrics(font, painter->device());
        double deviceX = origin.x();
        for (qsizetype i = 0; i < chars.size();) {
            const qsizetype length =
                chars[i].isHighSurrogate() && i + 1 < chars.size() && chars[i + 1].isLowSurrogate() ? 2 : 1;
            const QString one = chars.mid(i, length);
            painter->drawText(QPointF(deviceX, origin.y()), one);
            deviceX += metrics.horizontalAdvance(one) - 1.0;
            i += length;
        }
        return;
    }
    TFontGlyphs &glyphs = GlyphsFor(render.CurrentQFont(), *painter);
    // Where this run's glyphs start among those gathered; a run of its own from the first flush on.
    size_t start = runGlyphs_.size();
    double offset = 0;
    for (qsizetype i = 0; i < chars.size();) {
        qsizetype length = 1;
        char32_t code = chars[i].unicode();
        if (chars[i].isHighSurrogate() && i + 1 < chars.size() && chars[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(chars[i], chars[i + 1]);
            length = 2;
        }
        const TCharGlyph &g = CharGlyph(glyphs, *painter, code);
        if (g.rawFont >= 0) {
            const QRawFont &raw = glyphs.rawFonts[g.rawFont];
            const double glyphX = origin.x() + offset;
            const bool joins = !runGlyphs_.empty() && runY_ == origin.y() && runFont_ == raw &&
                               (runGlyphs_.size() > start ||
                                (runExact_ && WrittenExactly(glyphX) &&
                                 WrittenExactly(glyphX - runPositions_.back().x())));
            if (!runGlyphs_.empty() && !joins) {
                FlushRuns(render);
                start = 0;
            }
            if (runGlyphs_.empty()) {
                runFont_ = raw;
                runY_ = origin.y();
                runExact_ = WrittenExactly(glyphX);
            }
            runGlyphs_.push_back(static_cast<quint32>(g.glyph));
            // Absolute positions with the run's origin at x 0: the same sums as origin + offset.
            runPositions_.emplace_back(glyphX, 0.0);
        } else if (g.rawFont == kDrawAsText) {
            // Drawn before the glyphs of this run gathered so far, after those of earlier runs.
            FlushRuns(render, start);
            start = 0;
            painter->drawText(origin + QPointF(offset, 0.0), chars.mid(i, length));
        }
        offset += g.advance - 1.0;
        i += length;
    }
}

void TRvPrinterCanvas::FlushRuns(pack::TRPRender &render)
{
    FlushRuns(render, runGlyphs_.size());
}

void TRvPrinterCanvas::FlushRuns(pack::TRPRender &render, size_t count)
{
    if (count == 0)
        return;
    QGlyphRun run;
    run.setRawFont(runFont_);
    run.setRawData(runGlyphs_.data(), runPositions_.data(), static_cast<int>(count));
    render.Painter()->drawGlyphRun(QPointF(0.0, runY_), run);
    runGlyphs_.erase(runGlyphs_.begin(), runGlyphs_.begin() + count);
    runPositions_.erase(runPositions_.begin(), runPositions_.begin() + count);
    // What is left starts a run of its own, at an absolute position.
    if (!runPositions_.empty())
        runExact_ = WrittenExactly(runPositions_.front().x());
}

TRvPrinter::TRvPrinter(pack::TRvNDRWriter *owner) : owner_(owner)
{
    SetCanvas(std::make_unique<TRvPrinterCanvas>());
}

int TRvPrinter::Render()
{
    if (PageStream == nullptr)
        return 0;
    const auto [begin, end] = PageRange(PageStream->PageCount(), FirstPage, LastPage);
    if (begin >= end)
        return 0;
    printing::TRPPrinterDevice &device = printing::PrinterDevice();
    const int dpi = device.YDPI() > 0 ? device.YDPI() : 100;
    const std::string title = owner_ ? owner_->Title : std::string();
    // The document goes to the print server while it is made, so no copy of it is held.
    return device.PrintPdfStream(title, [&](QIODevice &job) {
        if (RenderPdf(job, FirstPage, LastPage, dpi, title) == 0)
            throw pack::EPackEngineError("The printer renderer produced no document");
    });
}

int TRvPrinter::CountInnerSpaces(const std::string &text)
{
    return GbkCountInnerSpaces(text);
}

void TRvPrinter::CutFirstWord(std::string &text, std::string &word)
{
    GbkCutFirstWord(text, word);
}

void TRvPrinter::CutLeadingSpaces(std::string &text, std::string &spaces)
{
    GbkCutLeadingSpaces(text, spaces);
}

} // namespace quillmark::output
