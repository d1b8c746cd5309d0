#pragma once
// The print-settings record and its file.
//
// The file is an XML document rooted at "PrinterSet": "PARAMETERS" with "PARAMETER"
// (NAME, VALUE) entries for all reports, and per report a "Report" with its "Name" (the
// configuration's file name without directory) and "Printer" (DriverName, Paper, Bins,
// ScaleType, Scale, Orient, OffSetY, OffSetX, SortFields). Beside it, "<name>.ini" section
// "SysConfig" key "PrintConfirmVisible" = "1" shows the dialog's confirmation check box.
// The library never creates the file; the page-setup dialog writes into one that exists.
// Numbers are written and read with "." as the decimal separator whatever the locale.
#include "classlib/XmlDocument.h"
#include "report_service/RvrptGlobal.h"

#include <cstdint>
#include <string>

namespace quillmark::output {

using report::TSortFields;

struct TPrintConfig {
    bool Valid = false;          // a record that was never loaded is all zero and not valid
    std::string DriverName;      // "%s on %s" (device, port) or the device name; '' keeps the printer
    std::string Paper;           // a form name, or "custom" for PaperLength x PaperWidth
    std::string Bins;            // a paper source name
    int32_t Orient = 0;          // 0 portrait, 1 landscape, other values keep the orientation
    int32_t ScaleType = 0;       // 0 automatic (the report's fit scale), otherwise Scale
    int32_t Scale = 0;           // percent
    int32_t RangeType = 0;       // 0 all pages, otherwise PageFrom..PageTo
    int32_t PageFrom = 0;
    int32_t PageTo = 0;
    int32_t Copies = 0;
    double OffSetY = 0;          // millimetres, positive downwards
    double OffSetX = 0;          // millimetres, positive to the right
    double PaperLength = 0;      // millimetres, for "custom"
    double PaperWidth = 0;
    bool StorePosition = false;  // Orient, OffSetY, OffSetX come from and go to the file
    TSortFields SortFields;
    std::string ParamText;       // parameter text: the file's parameters, "chkYlqxqrVisible"
};

// The user scale of the page-setup dialog's spin edit, in percent.
constexpr int32_t MinUserScale = 1;
constexpr int32_t MaxUserScale = 150;
// A scale brought into MinUserScale .. MaxUserScale as the dialog's spin edit does.
int32_t ClampUserScale(int32_t Scale);

// Marks Config valid with the default printer, paper, source, portrait page, 100 % scale, all
// pages from 1 to PageTo, one copy and no offsets; paper size and parameters stay.
void ResetPrintChoices(TPrintConfig &Config, int PageTo);

// Fills Config from the defaults, the settings file and its .ini. Always true: a missing file or
// one that does not load leaves the defaults. The caller sets StorePosition and SortFields first.
bool LoadPrintConfig(const std::string &SetupFile, const std::string &ConfigFile, TPrintConfig &Config);

// Inserts or updates one PARAMETER under the first PARAMETERS of Root; false on an XML error.
bool SetConfigParameter(classlib::TXmlNode *Root, const std::string &Name, const std::string &Value);

// What the page-setup dialog hands to the settings save besides its record.
struct TSetupDialogValues {
    bool ConfirmVisible = false;   // the check box "预览打印前需确认" is shown
    bool ConfirmChecked = false;
    // The sort column: with KeepSort the record's SortFields stay (a title that names no field);
    // otherwise they become SortFields (empty, or the one chosen entry). SortText is what the
    // file gets: '' or the order character followed by the field name.
    bool KeepSort = false;
    TSortFields SortFields;
    std::string SortText;
};

// The writing half of the dialog's save: writes the report's entry into the existing file.
// True when saved or when ConfigFile is empty; false with the message in Msg otherwise. Errors
// while adding the entry's elements or saving the file propagate (classlib::EXmlError).
bool WritePrintConfig(const std::string &SetupFile, const std::string &ConfigFile, TPrintConfig &Config,
                      const TSetupDialogValues &Dialog, std::string &Msg);

// The key of a report's entry: the configuration file's name without its directory.
std::string ReportKey(const std::string &ConfigFile);
// The report's entry below Root (the first child whose first "Name" child has exactly the key's
// text), or nullptr.
classlib::TXmlNode *FindReportEntry(classlib::TXmlNode *Root, const std::string &Key);

} // namespace quillmark::output
