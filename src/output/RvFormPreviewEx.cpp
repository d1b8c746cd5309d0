#include "output/RvFormPreviewEx.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QStatusBar>

#include <cmath>

#include "classlib/Gbk.h"
#include "classlib/NumberText.h"
#include "output/PrinterCheck.h"
#include "output/RvFormPreview.h"
#include "output/RvFormSetupDialog.h"
#include "output/RvPrinter.h"
#include "pack/NdrWriter.h"
#include "pack/RenderPreview.h"
#include "pack/RvProject.h"
#include "report_service/ReportSafeCall.h"
#include "report_service/RvReportUtil.h"

namespace quillmark::output {

using classlib::fromQString;
using classlib::toQString;

TRsPreviewFormEx *RsPreviewFormEx = nullptr;

namespace {

std::uintptr_t NextSerial()
{
    static std::uintptr_t last = 0;
    return ++last;
}

} // namespace

// The host calls Code(Data, Sender); Data is the serial number of the window it was given. The
// host may keep the method longer than the window lives, so the call reaches the window only
// through the unit variable and only while that is the same, open window.
void PrintEventCode(void *Data, void *)
{
    TRsPreviewFormEx *form = RsPreviewFormEx;
    if (!form || form->closed_ || reinterpret_cast<std::uintptr_t>(Data) != form->serial_)
        return;
    form->actnFile_PrintExecute(nullptr);
}

TRsPreviewFormEx::TRsPreviewFormEx(QWidget *owner)
    : TRsPreviewFormBase(owner, "打印预览", 1090, 622), serial_(NextSerial())
{
    setObjectName("RsPreviewFormEx");
    sbarMain->setVisible(false);
    // Closing frees the window.
    setAttribute(Qt::WA_DeleteOnClose, true);
}

TRsPreviewFormEx::~TRsPreviewFormEx()
{
    pack::TRvPageStream *shown = NDRPreview ? NDRPreview->PageStream : nullptr;
    FormDestroy(this);
    // The writer must not keep pointing at a released stream; a stream of a failed re-run that
    // the window never showed is released with it.
    pack::TRvNDRWriter *writer = FReport ? FReport->NDRWriter.get() : nullptr;
    if (writer && writer->StreamMode == pack::smUser) {
        pack::TRvPageStream *pending = writer->Stream();
        writer->SetStream(nullptr);
        if (pending && pending != shown)
            delete pending;
    }
    delete shown;
    FNDRStream = nullptr;
    report::TRvReport *held = FReport;
    FReport = nullptr;
    FNDRWriter = nullptr;
    delete held;
    if (RsPreviewFormEx == this)
        RsPreviewFormEx = nullptr;
}

void TRsPreviewFormEx::SetReport(report::TRvReport *Report)
{
    if (FReport && FReport != Report) {
        report::TRvReport *old = FReport;
        FReport = nullptr;
        FNDRWriter = nullptr;
        delete old;
    }
    FReport = Report;
}

TPrintEvent TRsPreviewFormEx::PrintMethod()
{
    TPrintEvent event;
    event.Code = &PrintEventCode;
    event.Data = reinterpret_cast<void *>(serial_);
    return event;
}

void TRsPreviewFormEx::closeEvent(QCloseEvent *event)
{
    TRsPreviewFormBase::closeEvent(event);
    if (event->isAccepted())
        closed_ = true;
}

bool TRsPreviewFormEx::SetupBeforePrint()
{
    if (!FReport)
        return false;
    TPrintConfig copy = FReport->PrintConfig;
    if (FReport->ConfigFile.empty())
        return false;
    const int copies = PrintCopies();
    const int scale = FNDRWriter ? static_cast<int>(std::lround(FNDRWriter->ScaleX)) : 100;
    std::string msg;
    const bool ok = ShowSetupForm(FReport->SetupFile, FReport->ConfigFile, NDRPreview->Pages(),
                                  copies, scale, copy, msg, 0);
    if (!(ok && msg == "0"))
        return false;
    FReport->PrintConfig = copy;
    if (copy.Valid)
        edt_copies->setText(toQString(classlib::IntToStr(copy.Copies)));
    return true;
}

void TRsPreviewFormEx::actnFile_PrintExecute(QObject *)
{
    try {
        if (!FReport)
            return;
        if (FReport->ShowSetup && !SetupBeforePrint())
            return;
        const TPrintConfig copy = FReport->PrintConfig;
        const std::string name = PrinterNameFor(copy.DriverName);
        std::string msg;
        if (!CheckPrinterStateEx(name, msg))
            return;
        try {
            PrintShownStream(copy.Valid && copy.RangeType != 0, copy.PageFrom, copy.PageTo);
        } catch (...) {
        }
        RefreshActions();
    } catch (...) {
        // The embedded window never reports: the print simply does not happen.
    }
}

void TRsPreviewFormEx::TakeRerunPages()
{
    // The driver has already handed the new stream to the preview.
    NDRPreview->SetZoomFactor(100.0);
    NDRPreview->Render();
}

bool ShowReportPreviewEmbedded(report::TRvReport &Report)
{
    BeginReportRun(Report);
    pack::TRvNDRWriter &writer = *Report.NDRWriter;
    Report.Project->Execute();

    if (!RsPreviewFormEx)
        RsPreviewFormEx = new TRsPreviewFormEx(Report.PreviewParent);
    TRsPreviewFormEx &form = *RsPreviewFormEx;
    form.setWindowTitle(toQString(PreviewCaption(Report.ReportTitle)));
    form.resize(615, 450);
    form.SetReport(&Report);
    form.OpenReportPages(writer);

    // No border and no toolbar; docked into the host control at its size, from its corner.
    form.Panel1->setVisible(false);
    QWidget *host = Report.PreviewParent;
    if (host) {
        if (form.parentWidget() != host || form.isWindow())
            form.setParent(host, Qt::Widget);
        form.setGeometry(0, 0, host->width(), host->height());
    } else {
        form.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    }
    form.show();

    Report.PrintEvent = form.PrintMethod();
    Report.Project->Close();
    return true;
}

} // namespace quillmark::output
