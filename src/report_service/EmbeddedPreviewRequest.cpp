// The export ShowNoFormReport: a report request whose report is shown in the embedded preview
// window docked into a control of the host. The window takes the report object over; the
// call returns while it stays open. No exception leaves it.
#include <cmath>
#include <memory>

#include "classlib/NumberText.h"
#include "classlib/Strings.h"
#include "output/PrinterCheck.h"
#include "output/RvFormPreviewEx.h"
#include "output/RvFormSetup.h"
#include "printing/PrinterDevice.h"
#include "quillmark/Quillmark.h"
#include "report_service/ReportSafeCall.h"
#include "report_service/RvReportUtil.h"
#include "report_service/RvrptGlobal.h"

namespace quillmark::report {

namespace {

constexpr const char *NoPrinterMessage = "当前系统没有安装打印机！";

// The device's paper as it was before the request; restored at its end.
void SaveDevicePaper()
{
    if (PaperSaved)
        return;
    try {
        const printing::TDevMode *devMode = printing::PrinterDevice().DevMode();
        if (!devMode) {
            PaperSaved = false;
            return;
        }
        SavedPaperSize = devMode->dmPaperSize;
        SavedPaperLength = devMode->dmPaperLength;
        SavedPaperWidth = devMode->dmPaperWidth;
        PaperSaved = true;
    } catch (...) {
        PaperSaved = false;
    }
}

struct DevicePaperRestore {
    ~DevicePaperRestore()
    {
        if (!PaperSaved)
            return;
        try {
            printing::PrinterDevice().SetPaperSize(SavedPaperSize, SavedPaperWidth,
                                                   SavedPaperLength);
        } catch (...) {
            // The request's outcome stands; the paper stays as the report left it.
        }
        PaperSaved = false;
    }
};

double ClampOffset(double value)
{
    if (std::isnan(value))
        return -200.0;
    if (value < -200.0)
        value = -200.0;
    if (value > 200.0)
        value = 200.0;
    return value;
}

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
        report = std::make_unique<TRvReport>();
        report->SetProjectFile(ReportFile);
        report->ConfigFile = ConfigFile;
        report->SetupFile = SetupFile;
        report->ShowSetup = ShowSetup;
        report->SetPreviewParent(PreviewParent);
        report->SetEmbeddedPreview(true);
        report->PrintEvent = PrintEvent;

        output::TPrintConfig config;
        config.SortFields.clear();
        config.StorePosition = false;
        output::LoadPrintConfig(SetupFile, ConfigFile, config);
        config.OffSetX = ClampOffset(OffSetX);
        config.OffSetY = ClampOffset(OffSetY);
        config.Orient = Orient;
        if (Options) {
            const std::string sortText = Options->Values("SortFields");
            if (!sortText.empty()) {
                config.SortFields.clear();
                ParseSortFields(config.SortFields, sortText);
            }
        }
        report->PrintConfig = config;

        std::string msg;
        if (!report->Prepare(msg, dataCount)) {
            ErrMsg = msg;
            result = msg.empty();
        } else {
            if (DataSet)
                report->SetDataSet(DataSet);
            report->Params = Params;
            if (Params)
                for (int i = 0; i < Params->Count(); ++i)
                    report->SetParam(Params->Names(i), Params->ValueFromIndex(i));
            report->Pictures = Pictures;
            if (Pictures)
                for (int i = 0; i < Pictures->Count(); ++i)
                    report->SetPicture(Pictures->Names(i), Pictures->ValueFromIndex(i));
            if (report->Execute(msg))
                result = true;
            else
                ErrMsg = msg;
            PrintEvent = report->PrintEvent;
        }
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
