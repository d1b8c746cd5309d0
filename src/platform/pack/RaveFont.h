#pragma once
// The pack's font class: face, size in points, style set, colour, character set, pitch.
#include <string>

#include "pack/FontManager.h"
#include "pack/RaveTypes.h"

namespace quillmark::pack {

class TRaveFont {
public:
    TRaveFont() = default;
    TRaveFont(std::string name, double size, TFontStyles style = 0)
        : name_(std::move(name)), size_(size), style_(style) {}

    const std::string &Name() const { return name_; }     // face, GBK
    void SetName(const std::string &name) { name_ = name; }
    double Size() const { return size_; }                  // points
    void SetSize(double size) { size_ = size; }
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles style) { style_ = style; }
    bool Bold() const { return style_ & fsBold; }
    bool Italic() const { return style_ & fsItalic; }
    bool Underline() const { return style_ & fsUnderline; }
    bool StrikeOut() const { return style_ & fsStrikeOut; }
    TColor Color() const { return color_; }
    void SetColor(TColor color) { color_ = color; }
    uint8_t Charset() const { return charset_; }           // 1 = default, 134 = GB2312
    void SetCharset(uint8_t charset) { charset_ = charset; }
    TFontPitch Pitch() const { return pitch_; }
    void SetPitch(TFontPitch pitch) { pitch_ = pitch; }

    void Assign(const TRaveFont &other) { *this = other; }
    bool operator==(const TRaveFont &) const = default;

    // Width of GBK `text` in this font, inches (font manager).
    double TextWidthInch(std::string_view text) const;
    // Line height of this font (ascent + descent), inches.
    double LineHeightInch() const;

private:
    std::string name_ = "Arial";
    double size_ = 10.0;
    TFontStyles style_ = 0;
    TColor color_ = clBlack;
    uint8_t charset_ = 1;
    TFontPitch pitch_ = fpDefault;
};

// Line height (ascent + descent) of a font, inches, at the font manager's fixed resolution.
double FontLineHeightInch(std::string_view faceName, double sizePoints, TFontStyles style);

} // namespace quillmark::pack
