/*
 * Turns drawing calls in layout inches into scaled records of a page stream. BeginReport picks and
 * clears the target and fixes the scale factors, so it has to run before BeginPage, which uses the
 * target unchecked. BeginPage then decides whether the page is written. The primitives return at
 * once while writing_ is false, so calls for skipped pages or after EndReport never reach the
 * target.
 */
#include "pack/NdrWriter.h"

#include <QImage>
#include <QLabel>

#include "classlib/Gbk.h"

namespace quillmark::pack {

TRvNDRWriter::~TRvNDRWriter()
{
    delete ownStream_;
}

TRvPageStream *TRvNDRWriter::Stream() const
{
    // In smMemory mode this is null until the first BeginReport, because Target creates the
    // writer's own stream on demand.
    return StreamMode == smUser ? userStream_ : ownStream_;
}

std::string TRvNDRWriter::StatusText(int page) const
{
    std::string out;
    std::string number = std::to_string(page);
    for (size_t i = 0; i < StatusFormat.size(); ++i) {
        // There is no escape for the percent sign: for page 3, "%%p" gives "%3", and a lone "%" at
        // the end is copied.
        if (StatusFormat[i] == '%' && i + 1 < StatusFormat.size() && StatusFormat[i + 1] == 'p') {
            out += number;
            ++i;
        } else {
            out += StatusFormat[i];
        }
    }
    return out;
}

TRvPageStream *TRvNDRWriter::Target()
{
    switch (StreamMode) {
    case smUser:
        if (!userStream_)
            throw EPackEngineError("The writer has no page stream to write into");
        return userStream_;
    case smMemory:
        // Created once and reused, so a later run clears the pages of the earlier one.
        if (!ownStream_)
            ownStream_ = new TRvPageStream();
        return ownStream_;
    default:
        throw EPackEngineError("The writer writes page streams into memory only");
    }
}

void TRvNDRWriter::BeginReport()
{
    target_ = Target();
    target_->Clear();
    pageNumber_ = 0;
    writing_ = false;
    // Taken once per run: a ScaleX of 50 gives 0.5, and changing it mid-run has no effect until
    // the next BeginReport.
    sx_ = ScaleX / 100.0;
    sy_ = ScaleY / 100.0;
    // Indexes cached in an earlier run may belong to another stream or to cleared tables, so force
    // a new lookup.
    lastFontIndex_ = -1;
    lastPenIndex_ = -1;
}

void TRvNDRWriter::BeginPage(int number, double widthInch, double heightInch)
{
    pageNumber_ = number;
    // Zero or less means no limit, as does 9999 or more: page 12000 is still written with the
    // default LastPage.
    const int last = LastPage <= 0 ? 9999 : LastPage;
    writing_ = number >= FirstPage && (last >= 9999 || number <= last);
    if (writing_)
        target_->BeginPage(widthInch, heightInch);
    // Progress is reported for skipped pages too, and ShowStatus is used only when a label is set.
    if (StatusLabel) {
        const QString text = classlib::toQString(StatusText(number));
        if (ShowStatus)
            ShowStatus(text);
        else
            StatusLabel->setText(text);
    }
    if (OnPage)
        OnPage(number);
}

void TRvNDRWriter::EndReport(int totalPages)
{
    if (target_)
        target_->SetTotalPages(totalPages);
    writing_ = false;
    target_ = nullptr;
}

void TRvNDRWriter::Text(double x, double y, double width, double height, std::string_view text,
                        const TStreamFont &font, TPrintJustify justify, bool clip)
{
    if (!writing_)
        return;
    if (lastFontIndex_ < 0 || !(font == lastFont_)) {
        // The unscaled font is remembered, since callers pass unscaled ones. At 50 percent a
        // 10-point font is stored as 5 points, and comparing against that would miss on every
        // call.
        lastFont_ = font;
        TStreamFont scaled = font;
        scaled.Size = font.Size * sy_;
        lastFontIndex_ = target_->FontIndex(scaled);
    }
    target_->AddText(static_cast<float>(x * sx_), static_cast<float>(y * sy_),
                     static_cast<float>(width * sx_), static_cast<float>(height * sy_), text,
                     lastFontIndex_, justify, clip);
}

void TRvNDRWriter::Line(double x1, double y1, double x2, double y2, const TStreamPen &pen)
{
    // Pen style 5 is "none", so such a line leaves no record.
    if (!writing_ || pen.Style == 5)
        return;
    if (lastPenIndex_ < 0 || !(pen == lastPen_)) {
        lastPen_ = pen;
        TStreamPen scaled = pen;
        // A line has one width for both directions, so it scales by the mean: factors 1.0 and 0.5
        // give 0.75.
        scaled.Width = static_cast<float>(pen.Width * (sx_ + sy_) / 2.0);
        lastPenIndex_ = target_->PenIndex(scaled);
    }
    target_->AddLine(static_cast<float>(x1 * sx_), static_cast<float>(y1 * sy_),
                     static_cast<float>(x2 * sx_), static_cast<float>(y2 * sy_), lastPenIndex_);
}

void TRvNDRWriter::Rect(double x, double y, double width, double height, uint32_t color)
{
    if (!writing_)
        return;
    target_->AddRect(static_cast<float>(x * sx_), static_cast<float>(y * sy_),
                     static_cast<float>(width * sx_), static_cast<float>(height * sy_), color);
}

void TRvNDRWriter::Picture(double x, double y, double width, double height, const QImage &image)
{
    if (!writing_ || image.isNull() || width <= 0 || height <= 0)
        return;
    target_->AddPicture(static_cast<float>(x * sx_), static_cast<float>(y * sy_),
                        static_cast<float>(width * sx_), static_cast<float>(height * sy_),
                        target_->ImageIndex(image));
}

} // namespace quillmark::pack
