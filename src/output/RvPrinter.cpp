#include "output/RvPrinter.h"

#include "classlib/Gbk.h"
#include "pack/NdrWriter.h"
#include "printing/PrinterDevice.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quillmark::output {

namespace {
constexpr char kSpace = 0x20;

// Next character position, as the system's character stepping does in the GBK code page: a
// lead byte with a byte after it is one double-byte character, whatever that byte is.
size_t NextChar(std::string_view text, size_t i)
{
    return i + classlib::CharLength(text, i);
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

void TRvPrinterCanvas::TextOutRun(pack::TRPRender &render, std::string_view text, int flags,
                                  double x, double y)
{
    QPainter *painter = render.Painter();
    if (painter == nullptr || !FontSizeRoundsToNine(render.CurrentFont().Size)) {
        pack::TRvRenderCanvas::TextOutRun(render, text, flags, x, y);
        return;
    }
    // One device unit less after every character, as a character extra of -1 does: each
    // character is placed by itself (a GBK double-byte character is one character). Qt's own
    // letter spacing cannot serve: it scales an absolute spacing by whole multiples of the
    // screen resolution.
    const QString chars = render.QTextOf(text);
    const QFontMetricsF metrics(painter->font(), painter->device());
    double deviceX = render.DeviceX(x);
    const double deviceY = render.DeviceY(y);
    QChar last;
    double lastAdvance = 0;
    for (const QChar c : chars) {
        const QString one(c);
        painter->drawText(QPointF(deviceX, deviceY), one);
        if (c != last) {
            last = c;
            lastAdvance = metrics.horizontalAdvance(one);
        }
        deviceX += lastAdvance - 1.0;
    }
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
    const QByteArray pdf = RenderPdfBytes(FirstPage, LastPage, dpi, title);
    if (pdf.isEmpty())
        throw pack::EPackEngineError("The printer renderer produced no document");
    return device.PrintPdfData(std::string(pdf.constData(), static_cast<size_t>(pdf.size())), title);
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
