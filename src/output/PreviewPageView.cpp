// The page view of the preview windows: the stream shown, paging and zoom actions with their
// enabling rules, and what a page or zoom change writes into the fields and the status bar.
#include "output/RvFormPreviewModal.h"

#include <QAction>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "classlib/Gbk.h"
#include "classlib/NumberText.h"
#include "pack/NdrWriter.h"
#include "pack/RenderPreview.h"
#include "report_service/ReportSafeCall.h"
#include "report_service/RvReportUtil.h"
#include "report_service/RvrptGlobal.h"

namespace quillmark::output {

using classlib::fromQString;
using classlib::toQString;

// ---- Stream and actions -----------------------------------------------------------------

void TRsPreviewFormBase::OpenReportPages(pack::TRvNDRWriter &Writer)
{
    // The writer is stored before the stream is opened, because the page change handler reads its
    // scale for the status bar. Only the address is kept, so the writer must outlive its use here.
    // FReport must be set already.
    FNDRWriter = &Writer;
    std::string ignored;
    // Kept in a member because RefreshActions enables the column action from it again and again,
    // without reading the configuration anew.
    FCustomColumns = report::CheckConfigDataField(FReport->ConfigFile, ignored);
    panelCopies->setEnabled(!report::IsPositionConfig(FReport->ConfigFile, ignored));
    edt_copies->setEnabled(panelCopies->isEnabled());
    FNDRStream = Writer.Stream();
    OpenPreviewStream();
}

void TRsPreviewFormBase::OpenPreviewStream()
{
    pack::TRvPageStream *shown = NDRPreview->PageStream;
    // The old stream is deleted only if this window owns it and another one takes its place.
    // Opening the same stream again must not delete what is about to be drawn.
    if (OwnsShownStream() && shown && shown != FNDRStream)
        delete shown;
    NDRPreview->PageStream = FNDRStream;
    NDRPreview->Render();
    // Without a valid print configuration the copies field keeps its present text.
    if (FReport && FReport->PrintConfig.Valid)
        edt_copies->setText(toQString(classlib::IntToStr(FReport->PrintConfig.Copies)));
}

void TRsPreviewFormBase::RefreshActions()
{
    // Runs at once, for callers that have just changed something. ScheduleActionUpdate is the
    // delayed way and leaves the column action alone.
    actnFile_Custom->setEnabled(FCustomColumns);
    UpdateActionsIdle();
}

void TRsPreviewFormBase::ScheduleActionUpdate()
{
    // The update handlers run when the application is idle.
    if (updatePending_)
        return;
    // The flag merges requests: a page change and a zoom change in the same handler lead to one
    // update.
    updatePending_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the update, so a request made during it is scheduled and not lost. With
        // this as context, the timer does nothing once the window is gone.
        updatePending_ = false;
        UpdateActionsIdle();
    });
}

void TRsPreviewFormBase::UpdateActionsIdle()
{
    actnPage_FirstUpdate(actnPage_First);
    actnPage_PreviousUpdate(actnPage_Previous);
    actnPage_NextUpdate(actnPage_Next);
    actnPage_LastUpdate(actnPage_Last);
    actnZoom_outUpdate(actnZoom_out);
    actnZoom_InUpdate(actnZoom_In);
}

void TRsPreviewFormBase::actnPage_FirstUpdate(QObject *)
{
    // With no page or on the first one, there is nothing to go back to.
    actnPage_First->setEnabled(NDRPreview->CurrentPage() > 1);
}
void TRsPreviewFormBase::actnPage_PreviousUpdate(QObject *)
{
    actnPage_Previous->setEnabled(NDRPreview->CurrentPage() > 1);
}
void TRsPreviewFormBase::actnPage_NextUpdate(QObject *)
{
    // Without pages both numbers are 0 at most, so next and last stay off.
    actnPage_Next->setEnabled(NDRPreview->Pages() > NDRPreview->CurrentPage());
}
void TRsPreviewFormBase::actnPage_LastUpdate(QObject *)
{
    actnPage_Last->setEnabled(NDRPreview->Pages() > NDRPreview->CurrentPage());
}
void TRsPreviewFormBase::actnZoom_outUpdate(QObject *)
{
    // The action goes off at exactly 10 percent, as zooming in does at 200.
    actnZoom_out->setEnabled(NDRPreview->ZoomFactor() > 10.0);
}
void TRsPreviewFormBase::actnZoom_InUpdate(QObject *)
{
    actnZoom_In->setEnabled(NDRPreview->ZoomFactor() < 200.0);
}

void TRsPreviewFormBase::actnPage_FirstExecute(QObject *)
{
    // The refresh that follows sets the buttons right away, so a quick second click already meets
    // the new state.
    NDRPreview->RenderPage(1);
    RefreshActions();
}
void TRsPreviewFormBase::actnPage_PreviousExecute(QObject *)
{
    NDRPreview->PrevPage();
    RefreshActions();
}
void TRsPreviewFormBase::actnPage_NextExecute(QObject *)
{
    NDRPreview->NextPage();
    RefreshActions();
}
void TRsPreviewFormBase::actnPage_LastExecute(QObject *)
{
    NDRPreview->RenderPage(NDRPreview->Pages());
    RefreshActions();
}
void TRsPreviewFormBase::actnZoom_outExecute(QObject *)
{
    NDRPreview->ZoomOut();
    RefreshActions();
}
void TRsPreviewFormBase::actnZoom_InExecute(QObject *)
{
    NDRPreview->ZoomIn();
    RefreshActions();
}
void TRsPreviewFormBase::actnZoom_PageWidthExecute(QObject *)
{
    NDRPreview->SetZoomFactor(NDRPreview->ZoomPageWidthFactor());
    RefreshActions();
}
void TRsPreviewFormBase::ZoomWholePage()
{
    NDRPreview->SetZoomFactor(NDRPreview->ZoomPageFactor());
    // The drawn page is rounded up to whole pixels and may pass the view by one or two, which
    // would bring in both scroll bars: then the zoom comes down by what it passes.
    QWidget *page = ScrollBox1->widget();
    // Without a page widget there is nothing to measure, and the calculated factor stands.
    if (!page)
        return;
    // This is the room without scroll bars, so bars visible at the moment do not distort the
    // result.
    const QSize room = ScrollBox1->maximumViewportSize();
    const QSize drawn = page->size();
    if (drawn.width() <= room.width() && drawn.height() <= room.height())
        return;
    // The 2 pixels leave space for rounding up again. With room for 800 by 600 and a page drawn
    // 450 by 601, the factors are 1.773 and 0.995; the smaller one wins and takes a zoom of 75 to
    // about 74.6.
    const double fit = std::min((room.width() - 2.0) / drawn.width(),
                                (room.height() - 2.0) / drawn.height());
    NDRPreview->SetZoomFactor(NDRPreview->ZoomFactor() * fit);
}

void TRsPreviewFormBase::actnZoom_PageExecute(QObject *)
{
    ZoomWholePage();
    RefreshActions();
}
void TRsPreviewFormBase::actnFile_ExitExecute(QObject *)
{
    close();
}

// ---- Preview events ---------------------------------------------------------------------

void TRsPreviewFormBase::NDRPreviewPageChange(QObject *)
{
    // Drawing the same page of the same stream again, for instance at another zoom, keeps the
    // scroll position. A new page or stream starts at the top.
    if (NDRPreview->CurrentPage() != shownPage_ || NDRPreview->PageStream != shownStream_)
        ScrollBox1->verticalScrollBar()->setValue(0);
    shownPage_ = NDRPreview->CurrentPage();
    shownStream_ = NDRPreview->PageStream;
    const std::string current = classlib::IntToStr(NDRPreview->CurrentPage());
    const std::string count = classlib::IntToStr(NDRPreview->Pages());
    edt_page->setText(toQString(current));
    const QString total = toQString("共" + std::string(" ") + count + "页");
    lbl_Page->setText(total);
    // The label grows with the number of digits, so the toolbar has to be measured again straight
    // after.
    lbl_Page->setFixedWidth(fontMetrics().horizontalAdvance(total) + 8);
    FitToolbar();
    // Before a writer is set, 100 is shown.
    const double scale = FNDRWriter ? FNDRWriter->ScaleX : 100.0;
    const std::string status = " 第" + std::string(" ") + current + " " + "页/总共" + " " + count +
                               "页" + "        当前缩放: " + classlib::FloatToStr(scale) + "%";
    sbarMain->showMessage(toQString(status));
    ScheduleActionUpdate();
}

void TRsPreviewFormBase::NDRPreviewZoomChange(QObject *)
{
    // Only the text is rounded: 74.6 shows as 75 while the preview keeps its fraction.
    cmb_zoom->setText(QString::number(std::lround(NDRPreview->ZoomFactor())));
    // FormCreate already sets a zoom when no page has been drawn, and then there is nothing to
    // redraw.
    if (NDRPreview->PageDrawn())
        NDRPreview->Redraw();
    ScheduleActionUpdate();
}

} // namespace quillmark::output
