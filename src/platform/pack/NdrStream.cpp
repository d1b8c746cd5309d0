/*
 * Collects the drawing output of a report as flat arrays of texts, lines, rectangles and pictures,
 * and hands them back page by page. BeginPage notes where each array stands, so a page owns the
 * items from its own start up to the next page's start. Items therefore have to be added in page
 * order, and they go to the page begun last. Fonts, pens and images are stored once and referred
 * to by index, so callers fetch the index before adding an item. Page totals inside texts stay as
 * marks until ResolvedText is called.
 */
#include "pack/NdrStream.h"

#include <atomic>
#include <cmath>

namespace quillmark::pack {

namespace {
constexpr float kJoinEpsilon = 1e-5f;
constexpr size_t kMaxOpenEnds = 64;

bool Near(float a, float b) { return std::fabs(a - b) <= kJoinEpsilon; }
} // namespace

namespace {
// Atomic, so streams built on different threads still draw different numbers.
std::atomic<uint64_t> gRevision{0};
}

TRvPageStream::TRvPageStream() : revision_(++gRevision) {}

// Assigning a newly built stream also drops the remembered font, pen and open line ends, whose
// indexes would otherwise point into emptied arrays.
void TRvPageStream::Clear()
{
    *this = TRvPageStream();
}

size_t TRvPageStream::ByteSize() const
{
    size_t bytes = pages_.size() * sizeof(TStreamPage) + texts_.size() * sizeof(TStreamText) +
                   lines_.size() * sizeof(TStreamLine) + rects_.size() * sizeof(TStreamRect) +
                   pictures_.size() * sizeof(TStreamPicture) + textPool_.size() +
                   pens_.size() * sizeof(TStreamPen);
    for (const auto &f : fonts_)
        bytes += sizeof(TStreamFont) + f.Name.size();
    for (const auto &image : images_)
        bytes += image.sizeInBytes();
    return bytes;
}

template <typename T>
static TRvPageStream::Range<T> Slice(const std::vector<TStreamPage> &pages, const TChunkedArray<T> &items,
                                     int page, uint32_t TStreamPage::*begin)
{
    size_t b = pages[page].*begin;
    // The last page has no successor, so it runs to the end of the array. With starts 0, 3 and 7
    // and ten items, page 1 gets items 3 to 6 and page 2 gets 7 to 9. The page number is not
    // checked here.
    size_t e = page + 1 < static_cast<int>(pages.size()) ? pages[page + 1].*begin : items.size();
    const T *last = nullptr;
    const T *first = items.Items(b, e, &last);
    return {first, last};
}

TRvPageStream::Range<TStreamText> TRvPageStream::Texts(int page) const
{
    return Slice(pages_, texts_, page, &TStreamPage::TextBegin);
}
TRvPageStream::Range<TStreamLine> TRvPageStream::Lines(int page) const
{
    return Slice(pages_, lines_, page, &TStreamPage::LineBegin);
}
TRvPageStream::Range<TStreamRect> TRvPageStream::Rects(int page) const
{
    return Slice(pages_, rects_, page, &TStreamPage::RectBegin);
}
TRvPageStream::Range<TStreamPicture> TRvPageStream::Pictures(int page) const
{
    return Slice(pages_, pictures_, page, &TStreamPage::PictureBegin);
}

std::string TRvPageStream::ResolvedText(const TStreamText &run) const
{
    const int pageCount = TotalPages();
    std::string_view text = TextOf(run);
    if (!run.Deferred())
        return std::string(text);
    // The total is final only once all pages exist, so it is filled in on reading and the stored
    // text keeps its mark. Each mark is replaced, not just the first.
    std::string count = std::to_string(pageCount);
    std::string out;
    out.reserve(text.size() + 4);
    for (char c : text) {
        if (c == kTotalPagesMark)
            out += count;
        else
            out += c;
    }
    return out;
}

void TRvPageStream::BeginPage(double widthInch, double heightInch)
{
    pages_.push_back({static_cast<float>(widthInch), static_cast<float>(heightInch),
                      static_cast<uint32_t>(texts_.size()), static_cast<uint32_t>(lines_.size()),
                      static_cast<uint32_t>(rects_.size()), static_cast<uint32_t>(pictures_.size())});
    texts_.BeginGroup();
    lines_.BeginGroup();
    rects_.BeginGroup();
    pictures_.BeginGroup();
    // Open ends belong to one page; keeping them would let a line on the new page stretch one on
    // the page before.
    openVertical_.clear();
    openHorizontal_.clear();
}

int TRvPageStream::FontIndex(const TStreamFont &font)
{
    if (lastFont_ >= 0 && fonts_[lastFont_] == font)
        return lastFont_;
    for (size_t i = 0; i < fonts_.size(); ++i)
        if (fonts_[i] == font)
            return lastFont_ = static_cast<int>(i);
    // The index shares a 16-bit field with the justification and flags, so it must not exceed
    // FontMask.
    if (fonts_.size() > TStreamText::FontMask)
        return lastFont_ = 0; // a stream with over 4095 distinct fonts reuses the first
    fonts_.push_back(font);
    return lastFont_ = static_cast<int>(fonts_.size() - 1);
}

int TRvPageStream::PenIndex(const TStreamPen &pen)
{
    if (lastPen_ >= 0 && pens_[lastPen_] == pen)
        return lastPen_;
    for (size_t i = 0; i < pens_.size(); ++i)
        if (pens_[i] == pen)
            return lastPen_ = static_cast<int>(i);
    pens_.push_back(pen);
    return lastPen_ = static_cast<int>(pens_.size() - 1);
}

int TRvPageStream::ImageIndex(const QImage &image)
{
    // Compares cache keys, not pixels: copies sharing the same image data match, while equal
    // pictures loaded separately are stored twice.
    for (size_t i = 0; i < images_.size(); ++i)
        if (images_[i].cacheKey() == image.cacheKey())
            return static_cast<int>(i);
    images_.push_back(image);
    return static_cast<int>(images_.size() - 1);
}

void TRvPageStream::AddText(float x, float y, float width, float height, std::string_view text,
                            int font, TPrintJustify justify, bool clip)
{
    if (pages_.empty())
        BeginPage(8.5, 11.0);
    // The run keeps its length in 16 bits, so the text is cut before it is pooled and measured.
    if (text.size() > 0xFFFF)
        text = text.substr(0, 0xFFFF);
    // Justification sits above the 12 font bits: font 5 with justification 1 gives 4096 + 5 =
    // 4101.
    TStreamText run{x, y, width, height, static_cast<uint32_t>(textPool_.Append(text)),
                    static_cast<uint16_t>(text.size()),
                    static_cast<uint16_t>((font & TStreamText::FontMask) | (justify << 12))};
    if (clip)
        run.FontFlags |= TStreamText::ClipFlag;
    if (text.find(kTotalPagesMark) != std::string_view::npos)
        run.FontFlags |= TStreamText::DeferredFlag;
    texts_.push_back(run);
}

void TRvPageStream::AddLine(float x1, float y1, float x2, float y2, int pen)
{
    if (pages_.empty())
        BeginPage(8.5, 11.0);
    // Diagonals and lines shorter than the tolerance in both directions are neither, and are
    // stored without joining.
    const bool vertical = Near(x1, x2) && !Near(y1, y2);
    const bool horizontal = Near(y1, y2) && !Near(x1, x2);
    if (vertical || horizontal) {
        // Normalise so that the line runs down or right, then try to continue an open end.
        if ((vertical && y2 < y1) || (horizontal && x2 < x1)) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        auto &ends = vertical ? openVertical_ : openHorizontal_;
        for (auto &end : ends) {
            // Only a piece starting where an earlier one of the same pen ended is joined:
            // (1,1)-(1,2) followed by (1,2)-(1,3) becomes a single line (1,1)-(1,3).
            if (end.pen == static_cast<uint32_t>(pen) && Near(end.x, x1) && Near(end.y, y1)) {
                TStreamLine &line = lines_.GroupItem(end.index);
                line.X2 = x2;
                line.Y2 = y2;
                end.x = x2;
                end.y = y2;
                return;
            }
        }
        // Bounds the search per line. The dropped entry's line stays in the stream but can no
        // longer be extended.
        if (ends.size() >= kMaxOpenEnds)
            ends.erase(ends.begin());
        // The index is the one the push below will fill, so it must be taken before that push.
        ends.push_back({x2, y2, static_cast<uint32_t>(pen), static_cast<uint32_t>(lines_.size())});
    }
    lines_.push_back({x1, y1, x2, y2, static_cast<uint32_t>(pen)});
}

void TRvPageStream::AddRect(float x, float y, float width, float height, uint32_t color)
{
    if (pages_.empty())
        BeginPage(8.5, 11.0);
    rects_.push_back({x, y, width, height, color});
}

void TRvPageStream::AddPicture(float x, float y, float width, float height, int image)
{
    if (pages_.empty())
        BeginPage(8.5, 11.0);
    pictures_.push_back({x, y, width, height, static_cast<uint32_t>(image)});
}

} // namespace quillmark::pack
