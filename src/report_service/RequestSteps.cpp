/*
 * Takes a print request from noting the printer's paper to running the report. SaveDevicePaper and
 * the destructor of DevicePaperRestore work through the shared PaperSaved flag and saved sizes:
 * the first fills them, the second uses them and clears the flag. In between, the caller creates
 * the report, gives it its print settings and passes it to PrepareAndExecute, which feeds it data
 * only after Prepare has agreed.
 */
#include "report_service/RequestSteps.h"

#include <cmath>

#include "printing/PrinterDevice.h"
#include "report_service/RvReportUtil.h"
#include "report_service/RvrptGlobal.h"

namespace quillmark::report {

void SaveDevicePaper()
{
    // While a saved paper is waiting to be restored, another call must not replace it with the
    // size a report has set since.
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
        // Set last, so an exception while reading the sizes cannot mark a half-filled record as
        // saved.
        PaperSaved = true;
    } catch (...) {
        PaperSaved = false;
    }
}

DevicePaperRestore::~DevicePaperRestore()
{
    if (!PaperSaved)
        return;
    try {
        printing::PrinterDevice().SetPaperSize(SavedPaperSize, SavedPaperWidth, SavedPaperLength);
    } catch (...) {
        // The request's outcome stands; the paper stays as the report left it.
    }
    // Cleared even when the restore failed, so the next request notes the paper afresh.
    PaperSaved = false;
}

std::unique_ptr<TRvReport> NewRequestReport(const std::string &ReportFile,
                                            const std::string &ConfigFile,
                                            const std::string &SetupFile, bool ShowSetup)
{
    auto report = std::make_unique<TRvReport>();
    report->SetProjectFile(ReportFile);
    report->ConfigFile = ConfigFile;
    report->SetupFile = SetupFile;
    report->ShowSetup = ShowSetup;
    return report;
}

double ClampOffset(double value)
{
    // NaN fails both comparisons below and would pass through unchanged, so it is caught first. An
    // offset of 250 becomes 200.
    if (std::isnan(value))
        return -200.0;
    if (value < -200.0)
        value = -200.0;
    if (value > 200.0)
        value = 200.0;
    return value;
}

output::TPrintConfig OwnPositionConfig(const std::string &SetupFile, const std::string &ConfigFile,
                                       double OffSetX, double OffSetY, int Orient,
                                       classlib::TStrings *Options)
{
    output::TPrintConfig config;
    config.SortFields.clear();
    config.StorePosition = false;
    output::LoadPrintConfig(SetupFile, ConfigFile, config);
    // These assignments must follow the load, or the stored values would win over the caller's.
    config.OffSetX = ClampOffset(OffSetX);
    config.OffSetY = ClampOffset(OffSetY);
    config.Orient = Orient;
    if (Options) {
        const std::string sortText = Options->Values("SortFields");
        if (!sortText.empty()) {
            // Drops the loaded sort fields, so the given ones replace them; an empty option leaves
            // the loaded ones alone.
            config.SortFields.clear();
            ParseSortFields(config.SortFields, sortText);
        }
    }
    return config;
}

bool PrepareAndExecute(TRvReport &report, int dataCount, classlib::TDataSet *DataSet,
                       classlib::TStrings *Params, classlib::TStrings *Pictures,
                       std::string &ErrMsg, bool *prepared)
{
    std::string msg;
    if (!report.Prepare(msg, dataCount)) {
        ErrMsg = msg;
        // A Prepare that stops without a message counts as a success. `prepared` is not written on
        // this path, so the caller must initialise it.
        return msg.empty();
    }
    if (prepared)
        *prepared = true;
    if (DataSet)
        report.SetDataSet(DataSet);
    // The list is handed over whole and also entry by entry, in both cases after Prepare and
    // before Execute.
    report.Params = Params;
    if (Params)
        for (int i = 0; i < Params->Count(); ++i)
            report.SetParam(Params->Names(i), Params->ValueFromIndex(i));
    report.Pictures = Pictures;
    if (Pictures)
        for (int i = 0; i < Pictures->Count(); ++i)
            report.SetPicture(Pictures->Names(i), Pictures->ValueFromIndex(i));
    if (report.Execute(msg))
        return true;
    ErrMsg = msg;
    return false;
}

} // namespace quillmark::report
