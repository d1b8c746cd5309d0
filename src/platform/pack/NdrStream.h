#pragma once
// The page stream: the pack's in-memory description of generated pages, drawn by both renderers.
// Plain data. Records of all pages live in stream-wide arrays; a page is a range of each array.
// Lengths are inches (float) measured from the paper's top-left corner.
#include <QImage>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pack/RaveTypes.h"

namespace quillmark::pack {


// The byte that stands for the report's page count inside a run's text; replaced when drawn.
inline constexpr char kTotalPagesMark = '\x01';

// The full font record of a run.
struct TStreamFont {
    std::string Name;          // face, GBK
    double Size = 10.0;        // points
    uint8_t Style = 0;         // TFontStyles bits (bold 1, italic 2, underline 4, strike-out 8)
    uint32_t Color = 0;        // TColor: 0x00BBGGRR
    uint8_t CharSet = 1;       // DEFAULT_CHARSET
    uint8_t Pitch = 0;         // default pitch
    bool operator==(const TStreamFont &) const = default;
};

// A line's pen. Width in inches (0 draws the thinnest line the device has).
struct TStreamPen {
    float Width = 1.0f / 72.0f;
    uint8_t Style = 0;         // pen style: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 none, 6 inside frame
    uint32_t Color = 0;        // TColor: 0x00BBGGRR
    bool operator==(const TStreamPen &) const = default;
};

// One line of text. Y is the top of the text line; the box is X..X+Width (and Height when
// clipped vertically, 0 = one line). Justification places the text within the box.
struct TStreamText {
    float X, Y, Width, Height;
    uint32_t TextOffset;       // into the stream's text pool
    uint16_t TextLength;
    uint16_t FontFlags;        // font index (12 bits) | justify << 12 | flags << 14
    enum : uint16_t { FontMask = 0x0FFF, ClipFlag = 0x4000, DeferredFlag = 0x8000 };
    uint16_t Font() const { return FontFlags & FontMask; }
    TPrintJustify Justify() const { return static_cast<TPrintJustify>((FontFlags >> 12) & 3); }
    bool Clipped() const { return FontFlags & ClipFlag; }
    bool Deferred() const { return FontFlags & DeferredFlag; }
};

struct TStreamLine {
    float X1, Y1, X2, Y2;
    uint32_t Pen;
};

// A filled rectangle (bar-code bars).
struct TStreamRect {
    float X, Y, Width, Height;
    uint32_t Color;            // TColor
};

struct TStreamPicture {
    float X, Y, Width, Height;
    uint32_t Image;            // into the stream's image table
};

struct TStreamPage {
    float Width, Height;       // paper size, inches
    uint32_t TextBegin, LineBegin, RectBegin, PictureBegin;
};

// The memory stream that a writer fills and renderers draw. Created empty by whoever runs the
// report, handed to the writer, released by its creator (never by the writer).
class TRvPageStream {
public:
    TRvPageStream();
    int PageCount() const { return static_cast<int>(pages_.size()); }
    bool Empty() const { return pages_.empty(); }
    void Clear();
    // The report's page count (Report.TotalPages); the stream's page count unless the writer
    // wrote only a range of the report's pages.
    int TotalPages() const { return totalPages_ > 0 ? totalPages_ : PageCount(); }
    void SetTotalPages(int count) { totalPages_ = count; }
    // Unique to this stream's content: new for every stream and whenever it is cleared
    // (renderers key their caches on it).
    uint64_t Revision() const { return revision_; }

    // Bytes the stream holds (records, text, tables; pictures counted by their pixel data once).
    size_t ByteSize() const;

    // Page access, 0-based.
    const TStreamPage &Page(int index) const { return pages_[index]; }
    template <typename T> struct Range {
        const T *b, *e;
        const T *begin() const { return b; }
        const T *end() const { return e; }
        size_t size() const { return e - b; }
    };
    Range<TStreamText> Texts(int page) const;
    Range<TStreamLine> Lines(int page) const;
    Range<TStreamRect> Rects(int page) const;
    Range<TStreamPicture> Pictures(int page) const;

    std::string_view TextOf(const TStreamText &run) const
    {
        return std::string_view(textPool_).substr(run.TextOffset, run.TextLength);
    }
    // The run's text as it is drawn (the page count in place of its mark).
    std::string ResolvedText(const TStreamText &run) const;

    const TStreamFont &Font(int index) const { return fonts_[index]; }
    int FontCount() const { return static_cast<int>(fonts_.size()); }
    const TStreamPen &Pen(int index) const { return pens_[index]; }
    const QImage &Image(int index) const { return images_[index]; }

    // Writing (the writer and the engine).
    void BeginPage(double widthInch, double heightInch);
    int FontIndex(const TStreamFont &font);
    int PenIndex(const TStreamPen &pen);
    int ImageIndex(const QImage &image);
    void AddText(float x, float y, float width, float height, std::string_view text, int font,
                 TPrintJustify justify, bool clip);
    // Continues the previous collinear line of the same pen when it ends where this one starts.
    void AddLine(float x1, float y1, float x2, float y2, int pen);
    void AddRect(float x, float y, float width, float height, uint32_t color = 0);
    void AddPicture(float x, float y, float width, float height, int image);

private:
    std::vector<TStreamPage> pages_;
    std::vector<TStreamText> texts_;
    std::vector<TStreamLine> lines_;
    std::vector<TStreamRect> rects_;
    std::vector<TStreamPicture> pictures_;
    std::string textPool_;
    std::vector<TStreamFont> fonts_;
    std::vector<TStreamPen> pens_;
    std::vector<QImage> images_;
    int totalPages_ = 0;
    uint64_t revision_ = 0;
    int lastFont_ = -1;
    int lastPen_ = -1;
    // Open vertical and horizontal line ends of the current page, for joining segments.
    struct OpenEnd { float x, y; uint32_t pen; uint32_t index; };
    std::vector<OpenEnd> openVertical_;
    std::vector<OpenEnd> openHorizontal_;
};

} // namespace quillmark::pack
