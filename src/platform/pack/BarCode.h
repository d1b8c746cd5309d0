#pragma once
// Bar codes drawn from libzint's vector output: POSTNET, Interleaved 2 of 5, Code 39, Code 128
// (code set A, B or C), UPC-A and EAN-13, with check digits and a human-readable line.
#include <string>
#include <string_view>
#include <vector>

#include "pack/NdrStream.h"
#include "pack/RaveTypes.h"

namespace quillmark::pack {

class TRaveBaseBarCode;
class TRvNDRWriter;

enum class TBarCodeKind { PostNet, I2of5, Code39, Code128, UPC, EAN };

struct TBarCodeOptions {
    TBarCodeKind Kind = TBarCodeKind::Code128;
    TCodePage128 CodePage = cpCodeA;   // Code 128 only
    bool UseChecksum = false;          // Code 39 and 2 of 5 (the others always carry theirs)
    bool Extended = false;             // full-ASCII Code 39
    bool PrintReadable = true;
};

// A symbol in modules: bars (x, y, width, height) and text lines, from the symbol's corner.
struct TBarCodeSymbol {
    struct Bar { double X, Y, Width, Height; };
    struct Label { std::string Text; double X, Y, Size; int Align; };   // Align: 0 centre, 1 left, 2 right
    std::vector<Bar> Bars;
    std::vector<Label> Labels;   // Y is the baseline; Size the font height, in modules
    double Width = 0, Height = 0;
    std::string Readable;        // the human-readable text, check digits included
};

// Encodes `data` (GBK bytes). False when the symbology cannot encode it (nothing to draw).
bool EncodeBarCode(const TBarCodeOptions &options, std::string_view data, TBarCodeSymbol &symbol);

// The options of a bar-code component by its class.
TBarCodeOptions BarCodeOptionsOf(const TRaveBaseBarCode &code);

// Draws `code` showing `value` in the box (x, y, width, height), layout inches from the paper's
// corner: narrowest bar BarWidth, bars from the box's top down to its bottom less the readable
// line. False when nothing was drawn.
bool DrawBarCode(TRvNDRWriter &writer, const TRaveBaseBarCode &code, double x, double y,
                 double width, double height, std::string_view value);

} // namespace quillmark::pack
