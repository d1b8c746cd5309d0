#pragma once
// The page stream: the pack's in-memory description of generated pages, drawn by both renderers.
// Plain data. Records of all pages live in stream-wide arrays; a page is a range of each array.
// Lengths are inches (float) measured from the paper's top-left corner.
#include <QImage>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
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

// Growable storage for a stream's records in chunks, so growth never copies what is stored
// (a single vector of a large report doubles and copies hundreds of MiB). Indexes are logical:
// 0..size() in the order of appending. The records from the open group's start (a page) on
// always sit together in one chunk, so a group reads as one contiguous range: when the last
// chunk fills, the open group moves to a new chunk.
template <typename T> class TChunkedArray {
public:
    explicit TChunkedArray(size_t chunkItems = 65536) : chunkItems_(chunkItems) {}
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Items that appends from now on keep together with the ones before them.
    void BeginGroup() { groupBegin_ = size_; }
    void push_back(const T &item)
    {
        if (chunks_.empty() || chunks_.back().size == chunks_.back().capacity)
            Grow();
        Chunk &c = chunks_.back();
        c.data[c.size++] = item;
        ++size_;
    }
    // An item of the open group (it is in the last chunk).
    T &GroupItem(size_t index) { return chunks_.back().data[index - chunks_.back().first]; }
    // Items [begin, end) of one group.
    const T *Items(size_t begin, size_t end, const T **last) const
    {
        if (begin >= end) {
            *last = nullptr;
            return nullptr;
        }
        auto it = std::upper_bound(chunks_.begin(), chunks_.end(), begin,
                                   [](size_t i, const Chunk &c) { return i < c.first; });
        const T *b = (it - 1)->data.get() + (begin - (it - 1)->first);
        *last = b + (end - begin);
        return b;
    }
    // Bytes of chunk memory taken (what the stored items occupy plus unused room).
    size_t CapacityBytes() const
    {
        size_t n = 0;
        for (const auto &c : chunks_)
            n += c.capacity * sizeof(T);
        return n;
    }

private:
    struct Chunk {
        std::unique_ptr<T[]> data;
        size_t first = 0, size = 0, capacity = 0;
    };
    void Grow()
    {
        // The open group's items in the full chunk move along, so the group stays contiguous.
        size_t moving = 0;
        if (!chunks_.empty()) {
            const Chunk &c = chunks_.back();
            moving = std::min(size_ - groupBegin_, c.size);
        }
        const size_t capacity = std::max(chunkItems_, moving * 2);
        Chunk fresh{std::make_unique_for_overwrite<T[]>(capacity), size_ - moving, moving, capacity};
        if (moving > 0) {
            Chunk &c = chunks_.back();
            std::copy(c.data.get() + c.size - moving, c.data.get() + c.size, fresh.data.get());
            c.size -= moving;
            if (c.size == 0) {       // the group filled the whole chunk: replace it
                chunks_.back() = std::move(fresh);
                return;
            }
        }
        chunks_.push_back(std::move(fresh));
    }
    std::vector<Chunk> chunks_;
    size_t chunkItems_;
    size_t size_ = 0;
    size_t groupBegin_ = 0;
};

// Text bytes in fixed chunks; a text never spans two chunks, so its offset finds it directly
// (offsets skip the unused end of a chunk).
class TTextPool {
public:
    static constexpr unsigned kChunkBits = 20;          // 1 MiB chunks; a text is below 64 KiB
    static constexpr size_t kChunkBytes = size_t(1) << kChunkBits;
    // The offset of the appended copy of text (text.size() < kChunkBytes).
    size_t Append(std::string_view text)
    {
        if (chunks_.empty() || used_ + text.size() > kChunkBytes) {
            chunks_.push_back(std::make_unique_for_overwrite<char[]>(kChunkBytes));
            used_ = 0;
        }
        if (!text.empty())
            std::memcpy(chunks_.back().get() + used_, text.data(), text.size());
        const size_t offset = ((chunks_.size() - 1) << kChunkBits) + used_;
        used_ += text.size();
        bytes_ += text.size();
        return offset;
    }
    std::string_view Text(size_t offset, size_t length) const
    {
        if (length == 0)
            return {};
        return {chunks_[offset >> kChunkBits].get() + (offset & (kChunkBytes - 1)), length};
    }
    size_t size() const { return bytes_; }   // text bytes stored
    size_t CapacityBytes() const { return chunks_.size() * kChunkBytes; }

private:
    std::vector<std::unique_ptr<char[]>> chunks_;
    size_t used_ = 0;
    size_t bytes_ = 0;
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
        return textPool_.Text(run.TextOffset, run.TextLength);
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
    TChunkedArray<TStreamText> texts_;
    TChunkedArray<TStreamLine> lines_;
    TChunkedArray<TStreamRect> rects_{4096};
    TChunkedArray<TStreamPicture> pictures_{256};
    TTextPool textPool_;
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
