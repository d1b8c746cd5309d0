#pragma once
// The pack's font manager: text widths in a font, in units of 1/136 inch.
#include <cstdint>
#include <string>
#include <string_view>

namespace quillmark::pack {

// Font style set (the class library's TFontStyles).
enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = uint8_t;

class TRPFontManager {
public:
    static TRPFontManager &Instance();

    // Width of GBK `text` in face `faceName` (GBK), `sizePoints`, `style`, in 1/136 inch.
    double TextWidth(std::string_view faceName, double sizePoints, TFontStyles style,
                     std::string_view text);
};

} // namespace quillmark::pack
