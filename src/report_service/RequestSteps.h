#pragma once
// The steps the report-request exports share: the device paper kept across a request, the
// print settings of a request that brings its own position, and the run of a report object
// from Prepare to Execute.
#include <memory>
#include <string>

#include "classlib/DataSet.h"
#include "classlib/Strings.h"
#include "output/RvFormSetup.h"

namespace quillmark::report {

class TRvReport;

inline constexpr const char *NoPrinterMessage = "当前系统没有安装打印机！";

// Notes the device's paper before a request (once; a failure leaves nothing to restore).
void SaveDevicePaper();

// Puts the noted paper back on every way out of a request.
struct DevicePaperRestore {
    DevicePaperRestore() = default;
    DevicePaperRestore(const DevicePaperRestore &) = delete;
    DevicePaperRestore &operator=(const DevicePaperRestore &) = delete;
    ~DevicePaperRestore();
};

// A request's report object with its project, configuration and settings files and whether
// the page-setup dialog shows.
std::unique_ptr<TRvReport> NewRequestReport(const std::string &ReportFile,
                                            const std::string &ConfigFile,
                                            const std::string &SetupFile, bool ShowSetup);

// Offsets outside -200..200 mm are cut to that range; NaN counts as -200.
double ClampOffset(double value);

// The settings of a request with its own offsets and orientation: the saved settings (no
// stored position), the offsets and orientation given, and "SortFields" of Options when set.
output::TPrintConfig OwnPositionConfig(const std::string &SetupFile, const std::string &ConfigFile,
                                       double OffSetX, double OffSetY, int Orient,
                                       classlib::TStrings *Options);

// Prepare, then data set, parameters, pictures and Execute. Returns the request's result and
// sets ErrMsg as the request reports it; `prepared` tells whether Prepare let it go on.
// Exceptions pass through to the export's own handler.
bool PrepareAndExecute(TRvReport &report, int dataCount, classlib::TDataSet *DataSet,
                       classlib::TStrings *Params, classlib::TStrings *Pictures,
                       std::string &ErrMsg, bool *prepared = nullptr);

} // namespace quillmark::report
