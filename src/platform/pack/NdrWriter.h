#pragma once
// The writer that generates a report's pages into a page stream (the project's engine).
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "pack/NdrStream.h"
#include "pack/RaveErrors.h"

class QLabel;
class QString;
class QImage;

namespace quillmark::pack {

// Failures of generation and rendering.
class EPackEngineError : public ERaveError {
public:
    using ERaveError::ERaveError;
};

// smUser: the writer writes into the stream it is given. smMemory: into a stream of its own
// (Stream() returns it). smFile and smTempFile are not supported: generation raises.
enum TStreamMode { smMemory = 0, smTempFile = 1, smFile = 2, smUser = 3 };

class TRvNDRWriter {
public:
    TRvNDRWriter() = default;
    virtual ~TRvNDRWriter();           // never releases a user stream
    TRvNDRWriter(const TRvNDRWriter &) = delete;
    TRvNDRWriter &operator=(const TRvNDRWriter &) = delete;

    // Settings (published names).
    std::string StatusFormat;          // "%p" becomes the number of the page being generated
    std::string Title;                 // the print job's name
    int FirstPage = 1;
    int LastPage = 9999;               // 9999: to the end
    TStreamMode StreamMode = smMemory;
    std::string FileName;
    QLabel *StatusLabel = nullptr;     // receives the progress text for every page
    // Shows the progress text in StatusLabel when set (a progress window that paints it while no
    // event loop runs); else the writer only sets the label's text.
    std::function<void(const QString &text)> ShowStatus;
    // poDefault: the printer device's orientation.
    TPageOrientation Orientation = poDefault;
    double ScaleX = 100.0;             // percent
    double ScaleY = 100.0;
    int Copies = 1;                    // stored only

    // The page stream written into (smUser: the caller's; the writer never releases it).
    TRvPageStream *Stream() const;
    void SetStream(TRvPageStream *stream) { userStream_ = stream; }

    // Called for every page generated, after the status label (tests, progress windows).
    std::function<void(int page)> OnPage;

    // The progress text for page `page`.
    std::string StatusText(int page) const;

    // ----- Generation protocol (the engine) -----
    // Starts a run: clears the target stream. Raises EPackEngineError when there is none.
    void BeginReport();
    // Starts report page `number` (1-based) of paper `widthInch` x `heightInch`. Pages outside
    // FirstPage..LastPage are laid out but not written.
    void BeginPage(int number, double widthInch, double heightInch);
    // Ends the run; `totalPages` resolves Report.TotalPages on every page.
    void EndReport(int totalPages);
    bool Writing() const { return writing_; }
    int PageNumber() const { return pageNumber_; }

    // Primitives in layout inches from the paper's corner; the writer applies ScaleX / ScaleY
    // (positions, sizes, font sizes, line widths).
    void Text(double x, double y, double width, double height, std::string_view text,
              const TStreamFont &font, TPrintJustify justify, bool clip);
    void Line(double x1, double y1, double x2, double y2, const TStreamPen &pen);
    void Rect(double x, double y, double width, double height, uint32_t color = 0);
    void Picture(double x, double y, double width, double height, const QImage &image);

private:
    TRvPageStream *Target();
    TRvPageStream *userStream_ = nullptr;
    TRvPageStream *ownStream_ = nullptr;
    TRvPageStream *target_ = nullptr;
    bool writing_ = false;
    int pageNumber_ = 0;
    double sx_ = 1.0, sy_ = 1.0;
    // Last font given and its scaled stream index, so a run of texts in one font costs no lookup.
    TStreamFont lastFont_;
    int lastFontIndex_ = -1;
    TStreamPen lastPen_;          // the last pen asked for, and its index in the stream
    int lastPenIndex_ = -1;
};

} // namespace quillmark::pack
