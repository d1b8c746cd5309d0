/*
 * Encodes a value as a bar code through libzint and draws it as filled rectangles and text runs.
 * DrawBarCode turns the component's class and properties into options, has EncodeBarCode build the
 * symbol, then scales it into the box. The symbol between the two is measured in modules and holds
 * plain copies, so nothing of libzint outlives the encoding. A value that cannot be encoded ends
 * in false before anything is written.
 */
#include "pack/BarCode.h"

#include <zint.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "pack/NdrWriter.h"
#include "pack/RaveBarCodes.h"

namespace quillmark::pack {

namespace {

// Lets the unique_ptr in EncodeBarCode free the symbol, with the vector it owns, on every return
// path.
struct SymbolDeleter {
    void operator()(zint_symbol *s) const { ZBarcode_Delete(s); }
};

// Code set A holds upper case, digits, punctuation and control characters; lower case is
// shifted up, anything else cannot be shown in it.
bool PrepareCode128(TCodePage128 codePage, std::string &data, int &symbology)
{
    symbology = BARCODE_CODE128;
    switch (codePage) {
    case cpCodeB:
        symbology = BARCODE_CODE128B;
        // Accepts bytes 0x20 to 0x7F, so a GBK lead byte refuses the value. Empty data would pass
        // here, but EncodeBarCode has already turned it away.
        return std::all_of(data.begin(), data.end(), [](char c) {
            unsigned char u = static_cast<unsigned char>(c);
            return u >= 0x20 && u <= 0x7F;
        });
    case cpCodeC:
        // Set C packs two digits into one character: "1234" passes, while "123" is refused rather
        // than padded.
        return !data.empty() && data.size() % 2 == 0 &&
               std::all_of(data.begin(), data.end(), [](char c) { return c >= '0' && c <= '9'; });
    default:
        // Changes the caller's copy in place, so the shifted text is what gets encoded: "ab-1"
        // becomes "AB-1", while "{" (0x7B) makes the value fail.
        for (char &c : data) {
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
            if (static_cast<unsigned char>(c) > 0x5F)
                return false;
        }
        return true;
    }
}

} // namespace

bool EncodeBarCode(const TBarCodeOptions &options, std::string_view value, TBarCodeSymbol &out)
{
    // Reset first, so that an early false leaves no bars of a previous symbol behind.
    out = TBarCodeSymbol();
    std::string data(value);
    if (data.empty())
        return false;
    int symbology = BARCODE_CODE128;
    switch (options.Kind) {
    case TBarCodeKind::PostNet:
        symbology = BARCODE_POSTNET;
        break;
    case TBarCodeKind::I2of5:
        symbology = BARCODE_C25INTER;
        break;
    case TBarCodeKind::Code39:
        symbology = options.Extended ? BARCODE_EXCODE39 : BARCODE_CODE39;
        break;
    case TBarCodeKind::Code128:
        if (!PrepareCode128(options.CodePage, data, symbology))
            return false;
        break;
    case TBarCodeKind::UPC:
        symbology = BARCODE_UPCA;
        break;
    case TBarCodeKind::EAN:
        // EAN-13 only: 12 digits get their check digit, 13 digits must carry the right one.
        if (data.size() != 12 && data.size() != 13)
            return false;
        symbology = BARCODE_EANX;
        break;
    }
    // UPC-A takes 11 digits, or 12 with the check digit included.
    if (options.Kind == TBarCodeKind::UPC && data.size() != 11 && data.size() != 12)
        return false;

    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol)
        return false;
    symbol->symbology = symbology;
    // At libzint's scale of 1 a module is two units wide. DrawBarCode multiplies by inches per
    // module and relies on this 0.5.
    symbol->scale = 0.5f;   // one vector unit per module
    // Bytes pass as they are, because the value is GBK and not UTF-8.
    symbol->input_mode = DATA_MODE;
    symbol->show_hrt = options.PrintReadable ? 1 : 0;
    symbol->output_options = BARCODE_NO_QUIET_ZONES;
    // The meaning of option_2 depends on the symbology, so it is set for these two alone, where 1
    // asks for a check digit.
    if ((options.Kind == TBarCodeKind::Code39 || options.Kind == TBarCodeKind::I2of5) &&
        options.UseChecksum)
        symbol->option_2 = 1;
    const int rc = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char *>(data.data()), static_cast<int>(data.size()), 0);
    // Codes below ZINT_ERROR are warnings that still leave a usable symbol.
    if (rc >= ZINT_ERROR || !symbol->vector)
        return false;
    const zint_vector *v = symbol->vector;
    out.Width = v->width;
    out.Height = v->height;
    for (const zint_vector_rect *r = v->rectangles; r; r = r->next)
        out.Bars.push_back({r->x, r->y, r->width, r->height});
    for (const zint_vector_string *s = v->strings; s; s = s->next)
        out.Labels.push_back({std::string(reinterpret_cast<const char *>(s->text), s->length), s->x,
                              s->y, s->fsize, s->halign});
    out.Readable = reinterpret_cast<const char *>(symbol->text);
    return !out.Bars.empty();
}

// A class that matches none of the tests keeps the defaults: Code 128 with code set A.
TBarCodeOptions BarCodeOptionsOf(const TRaveBaseBarCode &code)
{
    TBarCodeOptions o;
    o.UseChecksum = code.UseChecksum();
    o.PrintReadable = code.PrintReadable();
    if (IsExactly<TRavePostNetBarCode>(&code) || Is<TRavePostNetBarCode>(&code))
        o.Kind = TBarCodeKind::PostNet;
    else if (Is<TRaveI2of5BarCode>(&code))
        o.Kind = TBarCodeKind::I2of5;
    else if (auto *c39 = dynamic_cast<const TRaveCode39BarCode *>(&code)) {
        o.Kind = TBarCodeKind::Code39;
        o.Extended = c39->Extended();
    } else if (auto *c128 = dynamic_cast<const TRaveCode128BarCode *>(&code)) {
        o.Kind = TBarCodeKind::Code128;
        o.CodePage = c128->CodePage();
    } else if (Is<TRaveUPCBarCode>(&code))
        o.Kind = TBarCodeKind::UPC;
    else if (Is<TRaveEANBarCode>(&code))
        o.Kind = TBarCodeKind::EAN;
    return o;
}

bool DrawBarCode(TRvNDRWriter &writer, const TRaveBaseBarCode &code, double x, double y,
                 double width, double height, std::string_view value)
{
    TBarCodeSymbol symbol;
    if (!EncodeBarCode(BarCodeOptionsOf(code), value, symbol) || symbol.Height <= 0)
        return false;
    const double module = code.BarWidth() > 0 ? code.BarWidth() : 0.01;
    // With 100 modules of 0.01 inch the code is 1 inch wide; in a box at x = 1 of width 3 it
    // starts at 2 when centred and at 3 when right-justified. A code wider than the box is not
    // shrunk and sticks out.
    const double codeWidth = symbol.Width * module;
    double left = x;
    if (code.BarCodeJustify() == pjCenter)
        left = x + (width - codeWidth) / 2;
    else if (code.BarCodeJustify() == pjRight)
        left = x + width - codeWidth;
    // Vertically the symbol (bars and readable line) fills the box.
    const double unitY = height > 0 ? height / symbol.Height : module;
    // X and Y scale separately: the box's height stretches the bars but never changes the width
    // ratios a scanner reads.
    for (const auto &bar : symbol.Bars)
        writer.Rect(left + bar.X * module, y + bar.Y * unitY, bar.Width * module, bar.Height * unitY, 0);
    if (!symbol.Labels.empty()) {
        TStreamFont font;
        font.Name = code.Font().Name();
        font.Color = 0;
        for (const auto &label : symbol.Labels) {
            // The label's size is its em height in modules and Y its baseline; a text run is
            // placed by its top (the baseline less the face's ascent, about 0.9 em).
            const double em = label.Size * unitY;
            // Inches to points: 8 modules of 0.01 inch give 5.76 pt. The size never goes below 1
            // pt.
            font.Size = std::max(1.0, em * 72.0);
            const double top = y + label.Y * unitY - em * 0.905;
            // The run's box is 20 modules wider than the code, and is then shifted so that its
            // centre, left or right edge falls on the label's X, as Align asks.
            const double textWidth = codeWidth + 20 * module;
            double boxLeft = left + label.X * module;
            TPrintJustify justify = pjCenter;
            if (label.Align == 0)
                boxLeft -= textWidth / 2;
            else if (label.Align == 1)
                justify = pjLeft;
            else {
                boxLeft -= textWidth;
                justify = pjRight;
            }
            writer.Text(boxLeft, top, textWidth, 0, label.Text, font, justify, false);
        }
    }
    return true;
}

} // namespace quillmark::pack
