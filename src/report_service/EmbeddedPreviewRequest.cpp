// The export ShowNoFormReport: a report request whose report is shown in the embedded preview
// window docked into a control of the host. The window takes the report object over; the
// call returns while it stays open. No exception leaves it.
#include <memory>

#include "classlib/NumberText.h"
#include "classlib/Strings.h"
#include "output/PrinterCheck.h"
#include "output/RvFormPreviewEx.h"
#include "output/RvFormSetup.h"
#include "printing/PrinterDevice.h"
#include "quillmark/Quillmark.h"
#include "report_service/ReportSafeCall.h"
#include "report_service/RequestSteps.h"
#include "report_service/RvReportUtil.h"
#include "report_service/RvrptGlobal.h"

namespace quillmark::report {

namespace {

// The embedded window holds the report object: it is no longer the request's to free.
void ReleaseUnlessHeld(std::unique_ptr<TRvReport> &report)
{
    if (report && output::RsPreviewFormEx && output::RsPreviewFormEx->FReport == report.get())
        report.release();
    else
        report.reset();
}

} // namespace

bool ShowNoFormReport(QWidget *PreviewParent, const std::string &ReportFile,
                      const std::string &ConfigFile, const std::string &SetupFile,
                      classlib::TDataSet *DataSet, classlib::TStrings *Params,
                      TPrintEvent &PrintEvent, std::string &ErrMsg, classlib::TStrings *Pictures,
                      classlib::TStrings *Options, double OffSetX, double OffSetY, int32_t Orient,
                      bool ShowSetup, int32_t /*Reserved*/)
{
    bool result = false;
    int dataCount = 0;
    try {
        if (Params)
            dataCount = classlib::TryStrToInt(Params->Values("datacount")).value_or(0);
        // The earlier embedded window goes first, even when this request fails at once.
        delete output::RsPreviewFormEx;
        output::RsPreviewFormEx = nullptr;
        if (!output::HasPrinters()) {
            ErrMsg = NoPrinterMessage;
            return false;
        }
    } catch (...) {
        ErrMsg = PreviewFailedMessage;
        return false;
    }
    SaveDevicePaper();
    DevicePaperRestore restore;

    std::unique_ptr<TRvReport> report;
    try {
        report = NewRequestReport(ReportFile, ConfigFile, SetupFile, ShowSetup);
        report->SetPreviewParent(PreviewParent);
        report->SetEmbeddedPreview(true);
        report->PrintEvent = PrintEvent;

        report->PrintConfig =
            OwnPositionConfig(SetupFile, ConfigFile, OffSetX, OffSetY, Orient, Options);

        bool prepared = false;
        result = PrepareAndExecute(*report, dataCount, DataSet, Params, Pictures, ErrMsg,
                                   &prepared);
        if (prepared)
            PrintEvent = report->PrintEvent;
        ReleaseUnlessHeld(report);
    } catch (...) {
        ErrMsg = PreviewFailedMessage;
        result = false;
        try {
            ReleaseUnlessHeld(report);
        } catch (...) {
        }
    }
    return result;
}

} // namespace quillmark::report
