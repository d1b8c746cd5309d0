#pragma once
// The library's printer renderer and its text rules. Printed 9-point text gets a font of exactly
// 9 points at the printer's vertical resolution and one device unit less between characters;
// the word routines of justified lines step through GBK text one character at a time, so a
// double-byte character is never split. The screen preview applies none of this.
#include <QFont>
#include <QRawFont>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pack/Render.h"

namespace quillmark::pack { class TRvNDRWriter; }

namespace quillmark::output {

// ---- text rules (usable without a renderer) ----

// Round half to even, as the printer rules round a font size.
long long RoundHalfEven(double value);
// True when `sizePoints` rounds to 9 or -9: above 8.5 and below 9.5 (or the same below zero).
bool FontSizeRoundsToNine(double sizePoints);
// a * b / c rounded to the nearest integer, halves away from zero; -1 when c is 0.
int MulDiv(int a, int b, int c);
// Font height of a 9-point text at `dpiY` dots per inch: -MulDiv(9, dpiY, 72) (-75 at 600 dpi).
int NinePointHeight(int dpiY);

// Number of spaces (byte 0x20) between the words of a line: all spaces less the leading and
// trailing ones. An empty text gives 0, a text of n spaces -n.
int GbkCountInnerSpaces(std::string_view text);
// Removes the first word with the spaces before it from `text` into `word`; the rest starts with
// the space that ended the word. A text of one word or of spaces only moves whole into `word`.
void GbkCutFirstWord(std::string &text, std::string &word);
// Removes the spaces at the start of `text` into `spaces`.
void GbkCutLeadingSpaces(std::string &text, std::string &spaces);

// ---- the printer renderer ----

// The printer's canvas: a 9-point font gets exactly 9 points at the vertical resolution drawn
// at, and every run in it is drawn one device unit tighter between characters.
class TRvPrinterCanvas : public pack::TRvRenderCanvas {
public:
    QFont CreateFont(pack::TRPRender &render) override;
    void TextOutRun(pack::TRPRender &render, std::string_view text, int flags, double x,
                    double y) override;
    void FlushRuns(pack::TRPRender &render) override;

private:
    // A character of a font as drawn: its glyph in one of the font's raw fonts (the font itself
    // or a fallback) and its advance. Glyph -1 marks a character Qt does not draw as one glyph.
    struct TCharGlyph {
        int rawFont = -1;
        int glyph = -1;
        double advance = 0;
    };
    struct TFontGlyphs {
        QFont font;
        int dpiX = 0, dpiY = 0;
        std::vector<QRawFont> rawFonts;
        std::unordered_map<char32_t, TCharGlyph> chars;
    };
    // Draws the first `count` glyphs gathered as one glyph run.
    void FlushRuns(pack::TRPRender &render, size_t count);
    TFontGlyphs &GlyphsFor(const QFont &key, const QPainter &painter);
    const TCharGlyph &CharGlyph(TFontGlyphs &glyphs, const QPainter &painter, char32_t code);

    // Shaped characters by font and device resolution; kept across renderings.
    std::vector<TFontGlyphs> glyphCache_;
    int lastGlyphs_ = -1;
    // The glyph run being gathered: one raw font, one baseline, absolute x positions.
    QRawFont runFont_;
    double runY_ = 0;
    bool runExact_ = false;        // its first glyph's position is written exactly
    std::vector<quint32> runGlyphs_;
    std::vector<QPointF> runPositions_;
};

class TRvPrinter : public pack::TRPRender {
public:
    // `owner` (may be nullptr) names the print job with its Title; it does not free the printer.
    explicit TRvPrinter(pack::TRvNDRWriter *owner = nullptr);

    pack::TRvNDRWriter *Owner() const { return owner_; }

    // Pages to print, 1-based; LastPage 9999 means up to the last page.
    int FirstPage = 1;
    int LastPage = 9999;

    // Prints FirstPage..LastPage of PageStream on the printer device's selected printer as one
    // print job, at the device's resolution. Returns the job id; 0, and no job at all, when no
    // page of the stream falls into the range. Raises when rendering or the print server fails;
    // a job is sent only once its document is complete.
    int Render();

    int CountInnerSpaces(const std::string &text) override;
    void CutFirstWord(std::string &text, std::string &word) override;
    void CutLeadingSpaces(std::string &text, std::string &spaces) override;

private:
    pack::TRvNDRWriter *owner_;
};

} // namespace quillmark::output
