#pragma once
// The renderer base: one drawing routine that turns a page of a page stream into painter calls.
// The screen preview and the printer renderer both derive from TRPRender; the printer renderer
// of the library overrides the text hooks (TRvRenderCanvas::CreateFont / TextOutRun and the
// word routines of justified lines).
#include <QByteArray>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pack/NdrStream.h"

class QPainter;
class QIODevice;

namespace quillmark::pack {

class TRPRender;

// Alignment flags of TextOutRun (the run is always placed by its left end on its baseline).
enum TTextAlignFlags : int { taLeft = 0, taBaseline = 24 };

// The canvas through which a renderer outputs text. Override to change how fonts are made and
// runs are drawn.
class TRvRenderCanvas {
public:
    virtual ~TRvRenderCanvas() = default;
    // The font for the renderer's CurrentFont() on its device (ResolutionY dots per inch).
    // Called once per stream font and rendering; the result is cached.
    virtual QFont CreateFont(TRPRender &render);
    // Draws one run of GBK `text` with its left end at X and its baseline at Y (inches from the
    // paper's corner) in the renderer's current font and colour.
    virtual void TextOutRun(TRPRender &render, std::string_view text, int flags, double x, double y);
    // Draws what the canvas still holds of earlier runs; called before the painter's clip, pen
    // or page changes, so that a canvas may join the runs of a line into one drawing operation.
    virtual void FlushRuns(TRPRender &) {}
};

class TRPRender {
public:
    TRPRender();
    virtual ~TRPRender();
    TRPRender(const TRPRender &) = delete;
    TRPRender &operator=(const TRPRender &) = delete;

    // The stream drawn; not owned.
    TRvPageStream *PageStream = nullptr;
    // Called after each page of a document output (PDF) is drawn, with its 1-based page number,
    // so that a caller can show progress while a long document is made and sent.
    std::function<void(int page)> OnPageRendered;

    TRvRenderCanvas &Canvas() { return *canvas_; }
    void SetCanvas(std::unique_ptr<TRvRenderCanvas> canvas);

    // Word routines of justified output; a space is the byte 0x20.
    virtual int CountInnerSpaces(const std::string &text);
    virtual void CutFirstWord(std::string &text, std::string &word);
    virtual void CutLeadingSpaces(std::string &text, std::string &spaces);

    // ----- State while a page is drawn (for the canvas hooks) -----
    QPainter *Painter() const { return painter_; }
    double ResolutionX() const { return dpiX_; }
    double ResolutionY() const { return dpiY_; }
    const TStreamFont &CurrentFont() const { return currentFont_; }
    const QFont &CurrentQFont() const { return currentQFont_; }
    int CurrentPageIndex() const { return pageIndex_; }
    // Device coordinate of a page position in inches.
    double DeviceX(double inch) const { return inch * dpiX_; }
    double DeviceY(double inch) const { return inch * dpiY_; }
    // The QString of GBK `text` (cached for the run being drawn).
    QString QTextOf(std::string_view text) const;

    // Draws page `index` (0-based) of PageStream with `painter`, whose device has dpiX x dpiY
    // dots per inch and its origin at the paper's corner. The one drawing routine of every output.
    void DrawPage(QPainter &painter, int index, double dpiX, double dpiY);

    // 0-based [begin, end) of the pages first..last (1-based; last 9999 = to the end) that the
    // stream has; empty when none.
    static std::pair<int, int> PageRange(int pageCount, int first, int last);

    // Renders pages first..last of PageStream as a PDF at `dpi`, page sizes from the stream,
    // document title `title` (GBK). Returns the number of pages written; with none nothing is
    // written at all.
    int RenderPdf(QIODevice &output, int first, int last, int dpi, std::string_view title = {});
    // `path` is GBK, like every path inside the library.
    int RenderPdfFile(const std::string &path, int first, int last, int dpi, std::string_view title = {});
    QByteArray RenderPdfBytes(int first, int last, int dpi, std::string_view title = {});
    // Page `page` (1-based) as a white image at `dpi`; a null image when the stream has no such page.
    QImage RenderImage(int page, double dpi);

private:
    void SelectFont(int index);
    void DrawText(const TStreamText &run);
    void DrawJustifiedLine(std::string text, double left, double baseline, double width);
    double TextWidthDevice(std::string_view text);

    std::unique_ptr<TRvRenderCanvas> canvas_;
    QPainter *painter_ = nullptr;
    double dpiX_ = 96, dpiY_ = 96;
    int pageIndex_ = -1;
    TStreamFont currentFont_;
    QFont currentQFont_;
    std::optional<QFontMetricsF> metrics_;   // of the current font on the current device
    int currentFontIndex_ = -1;
    // Fonts made for the current device, by stream font index.
    std::vector<QFont> fontCache_;
    std::vector<bool> fontMade_;
    // Advances of single characters per stream font on the current device: a run's width is the
    // sum of its characters' (text is drawn without kerning), which spares a second shaping.
    std::vector<std::unordered_map<char16_t, double>> advances_;
    double RunWidth(const QString &text);
    const TRvPageStream *cacheStream_ = nullptr;
    double cacheDeviceDpi_ = 0;
    uint64_t cacheRevision_ = 0;
    double cacheDpi_ = 0;
    mutable std::string_view runGbk_;
    mutable QString runText_;
};

// Renders pages first..last of `stream` into a PDF file at `dpi` with the base text rules.
int RenderStreamToPdf(TRvPageStream &stream, const std::string &path, int first, int last, int dpi,
                      std::string_view title = {});

} // namespace quillmark::pack
