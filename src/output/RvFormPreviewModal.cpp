// The modal preview window (its printing with confirmation and messages, its re-run hand-over,
// its modal loop) and the modal-preview driver. What both preview windows share is in
// PreviewControls.cpp, PreviewPageView.cpp, PreviewKeys.cpp and PreviewRerun.cpp.
#include "output/RvFormPreviewModal.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QMessageBox>

#include "classlib/Gbk.h"
#include "output/ChineseUi.h"
#include "output/PrinterCheck.h"
#include "output/RvFormPreview.h"
#include "pack/NdrWriter.h"
#include "pack/RenderPreview.h"
#include "pack/RvProject.h"
#include "report_service/RvReportUtil.h"
#include "report_service/RvrptGlobal.h"

namespace quillmark::output {

using classlib::fromQString;
using classlib::toQString;

TRsPreviewForm *RsPreviewForm = nullptr;

namespace {

constexpr const char *PrintFailedText = "打印时发生错误，请检查打印机！";

} // namespace

// ---- TRsPreviewForm -----------------------------------------------------------------------

TRsPreviewForm::TRsPreviewForm(QWidget *owner) : TRsPreviewFormBase(owner, "预览", 815, 521)
{
    setObjectName("RsPreviewForm");
}

TRsPreviewForm::~TRsPreviewForm()
{
    // A re-run that failed after it gave the writer a new stream leaves the shown one to no
    // one else; the writer's current stream is the driver's to release.
    if (NDRPreview && NDRPreview->PageStream &&
        (!FNDRWriter || NDRPreview->PageStream != FNDRWriter->Stream())) {
        delete NDRPreview->PageStream;
    }
    if (NDRPreview)
        NDRPreview->PageStream = nullptr;
    if (RsPreviewForm == this)
        RsPreviewForm = nullptr;
}

int TRsPreviewForm::ShowModal()
{
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    QEventLoop loop;
    modalLoop_ = &loop;
    if (isVisible())
        loop.exec(QEventLoop::DialogExec);
    modalLoop_ = nullptr;
    hide();
    return 2;   // closed
}

void TRsPreviewForm::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (modalLoop_)
        modalLoop_->quit();
}

void TRsPreviewForm::ReportHandlerError(const std::string &Message)
{
    QMessageBox box(QMessageBox::NoIcon, toQString("提示"),
                    toQString(Message.empty() ? std::string(PrintFailedText) : Message),
                    QMessageBox::Ok, this);
    SetChineseButtons(box);
    box.exec();
}

void TRsPreviewForm::actnFile_PrintExecute(QObject *)
{
    Guarded([&] {
        const TPrintConfig copy = FReport ? FReport->PrintConfig : TPrintConfig{};
        if (report::GetParamValue(copy.ParamText, "PrintConfirm") == "1") {
            QMessageBox confirm(QMessageBox::Warning, toQString("提示 "), toQString("确定打印？ "),
                                QMessageBox::Ok | QMessageBox::Cancel, this);
            confirm.setObjectName("PrintConfirmBox");
            SetChineseButtons(confirm);
            if (confirm.exec() != QMessageBox::Ok)
                return;
        }
        const std::string name = PrinterNameFor(copy.DriverName);
        std::string msg;
        if (!CheckPrinterState(name, msg)) {
            ReportHandlerError(msg);
            return;
        }
        try {
            PrintShownStream(copy.Valid && copy.RangeType != 0, copy.PageFrom, copy.PageTo);
        } catch (...) {
            ReportHandlerError(PrintFailedText);
        }
        RefreshActions();
    });
}

int TRsPreviewForm::RerunDataCount(int Mode) const
{
    return Mode == 0 && FReport ? FReport->DataCount : 0;
}

void TRsPreviewForm::TakeRerunPages()
{
    pack::TRvPageStream *shown = NDRPreview->PageStream;
    pack::TRvPageStream *fresh = FNDRWriter ? FNDRWriter->Stream() : nullptr;
    if (!fresh)
        return;
    if (shown && shown != fresh)
        delete shown;
    FNDRStream = fresh;
    NDRPreview->PageStream = fresh;
    NDRPreview->SetZoomFactor(100.0);
    NDRPreview->Render();
}

// ---- The modal-preview driver -------------------------------------------------------------

std::string PreviewCaption(const std::string &ReportTitle)
{
    if (ReportTitle.empty())
        return "报表预览";
    return "报表预览  -- [ " + ReportTitle + " ]";
}

bool ShowReportPreview(report::TRvReport &Report)
{
    BeginReportRun(Report);
    pack::TRvNDRWriter &writer = *Report.NDRWriter;
    {
        // Clean-up in this order: the window, the progress window, the page stream.
        struct StreamRelease {
            pack::TRvNDRWriter &writer;
            ~StreamRelease() { ReleasePageStream(writer); }
        } streamRelease{writer};
        TStatusGeneration status(Report);
        // A preview started from inside another one's modal loop hands the variable back to
        // the outer window when it ends.
        struct FormFree {
            TRsPreviewForm *outer = RsPreviewForm;
            TRsPreviewForm *form = nullptr;
            ~FormFree()
            {
                delete form;
                RsPreviewForm = outer;
            }
        } formFree;

        status.Generate();
        status.Close();

        formFree.form = new TRsPreviewForm(nullptr);
        RsPreviewForm = formFree.form;
        TRsPreviewForm &form = *RsPreviewForm;
        form.setWindowTitle(toQString(PreviewCaption(Report.ReportTitle)));
        form.resize(615, 450);
        form.setWindowState(Qt::WindowMaximized);
        form.FReport = &Report;
        form.OpenReportPages(writer);
        form.ShowModal();
    }
    Report.Project->Close();
    return true;
}

} // namespace quillmark::output
