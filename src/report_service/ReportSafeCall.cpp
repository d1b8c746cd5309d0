// The exported functions: report requests, the printer check and the column configuration.
// No exception leaves any of them.
#include "report_service/ReportSafeCall.h"

#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "classlib/Errors.h"
#include "classlib/FileUtils.h"
#include "classlib/Gbk.h"
#include "classlib/NumberText.h"
#include "classlib/Strings.h"
#include "classlib/XmlDocument.h"
#include "output/PrinterCheck.h"
#include "output/RvFormSetup.h"
#include "printing/PrinterDevice.h"
#include "report_service/RequestSteps.h"
#include "report_service/RvReportUtil.h"
#include "report_service/RvrptGlobal.h"

namespace quillmark::report {

using classlib::TStrings;
using classlib::TXmlDocument;
using classlib::TXmlNode;

namespace {

constexpr const char *ConfigMissingMessage = "配置文件不存在！";
constexpr const char *ConfigFormatMessage = "指定的配置文件格式不对！";
constexpr const char *NotCustomMessage = "配置文件指定的报表类型不是自定义报表(RvCustom)！";
constexpr const char *NotCustomOrAccountMessage =
    "配置文件指定的报表类型不是自定义报表(RvCustom)或(RvAccount)！";
constexpr const char *NoFieldBandMessage = "配置文件中不存在自定义字段节点！";
constexpr const char *CheckPrinterFailedMessage = "检查打印机时出现错误！";

// ---- Report requests ---------------------------------------------------------------------

int DataCountOf(TStrings *params)
{
    // A null list, an absent entry and a text that is no integer all count as 0; "datacount=12"
    // gives 12.
    if (!params)
        return 0;
    return classlib::TryStrToInt(params->Values("datacount")).value_or(0);
}

// Everything RunRequest needs from either export. The strings are held by reference, so an
// instance must not outlive the call whose arguments it wraps. Both exports fill it by position,
// so adding or moving a field means changing both initialisers.
struct RequestArgs {
    const std::string &ReportFile;
    const std::string &ConfigFile;
    const std::string &SetupFile;
    bool Preview;
    bool ShowSetup;
    classlib::TDataSet *DataSet;
    TStrings *Params;
    TStrings *Pictures;
    // PrintReportEx only.
    bool OwnPosition;
    // Read only when OwnPosition is true; PrintReport fills these fields with zeros and nullptr.
    double OffSetX;
    double OffSetY;
    int Orient;
    TStrings *Options;
    const char *FailedMessage;
};

// The common road of both print exports: check for a printer, note the paper, create the report,
// load its settings, then prepare and execute. What fails inside the try becomes FailedMessage
// here; what is thrown before it goes to the export's own handler.
bool RunRequest(const RequestArgs &args, std::string &ErrMsg)
{
    bool result = false;
    // Only PrintReportEx passes a data count on to Prepare; PrintReport always gives 0.
    const int dataCount = args.OwnPosition ? DataCountOf(args.Params) : 0;

    // Stops before the paper is noted, so this way out has nothing to restore.
    if (!output::HasPrinters()) {
        ErrMsg = NoPrinterMessage;
        return false;
    }
    // The paper must be noted before the guard can put it back. The guard is declared ahead of the
    // report, so it is destroyed after it, and the paper returns only once the report object is
    // gone.
    SaveDevicePaper();
    DevicePaperRestore restore;

    std::unique_ptr<TRvReport> report;
    try {
        report = NewRequestReport(args.ReportFile, args.ConfigFile, args.SetupFile,
                                  args.ShowSetup);
        report->Preview = args.Preview;

        if (!args.OwnPosition) {
            // StorePosition is set before loading, so LoadPrintConfig sees it. The other branch
            // loads with it false and then puts the caller's offsets and orientation over the
            // loaded ones.
            output::TPrintConfig config;
            config.StorePosition = true;
            output::LoadPrintConfig(args.SetupFile, args.ConfigFile, config);
            report->PrintConfig = config;
        } else {
            report->PrintConfig = OwnPositionConfig(args.SetupFile, args.ConfigFile, args.OffSetX,
                                                    args.OffSetY, args.Orient, args.Options);
        }

        result = PrepareAndExecute(*report, dataCount, args.DataSet, args.Params, args.Pictures,
                                   ErrMsg);
        report.reset();
    } catch (...) {
        // Replaces any message PrepareAndExecute may have set, and the result is forced to false.
        ErrMsg = args.FailedMessage;
        result = false;
        try {
            report.reset();
        } catch (...) {
        }
    }
    return result;
}

// ---- Column configuration ----------------------------------------------------------------

// The common road of the column functions up to the DataView band. `failure` receives the
// message of the step that stopped; nullptr band means stop.
TXmlNode *OpenFieldBand(TXmlDocument &doc, const std::string &configFile, const char *typeMessage,
                        std::string &ErrMsg)
{
    // ErrMsg is set to the text of the next check before that check runs, so a plain return of
    // nullptr carries the right message. On success it still holds the last of these texts, and
    // the caller must clear or replace it. The document belongs to the caller because the returned
    // band points into it.
    try {
        doc.LoadFromFile(configFile);
    } catch (...) {
        ErrMsg = ConfigFormatMessage;
        return nullptr;
    }
    TXmlNode *root = doc.DocumentElement();
    ErrMsg = typeMessage;
    if (!root)
        return nullptr;
    // Type is compared without regard to case but not trimmed, so a value with spaces around it is
    // refused.
    const std::string type = root->Attribute("Type");
    if (!IsSameText(type, "RvCustom") && !IsSameText(type, "RvAccount"))
        return nullptr;
    ErrMsg = NoFieldBandMessage;
    return FindNodeByAttr(root, "Band", "Type", "DataView");
}

// Writes the document back; a file that cannot be written stays as it was.
bool SaveConfig(TXmlDocument &doc, const std::string &configFile, std::string &ErrMsg)
{
    try {
        doc.SaveToFile(configFile);
    } catch (...) {
        ErrMsg = ConfigSaveFailedMessage;
        return false;
    }
    // Removes the text that the earlier checks left in ErrMsg.
    ErrMsg.clear();
    return true;
}

// The text of "Missing" without its last two characters (the trailing ", ").
std::string MissingList(const std::string &missing)
{
    // For "a, b, " this gives "a, b". The size test keeps size() - 2 from wrapping around on an
    // empty string.
    return missing.size() >= 2 ? missing.substr(0, missing.size() - 2) : std::string();
}

using TitleMatcher = bool (*)(TXmlNode *band, const std::string &name, const std::string &value);

// Sets the title on every child whose Field matches, without stopping at the first, so columns
// that share a field all get it. The result is false only when no child matched.
bool MatchByField(TXmlNode *band, const std::string &name, const std::string &value)
{
    bool matched = false;
    for (TXmlNode *child : band->ChildElements()) {
        if (IsSameText(child->Attribute("Field"), name)) {
            child->SetAttribute("Title", value);
            matched = true;
        }
    }
    return matched;
}

// The name is a column number counted from 1: "3" changes Element(2). A name that is no integer
// becomes -1, fails the range test and is reported as missing like a number beyond the last
// column.
bool MatchByIndex(TXmlNode *band, const std::string &name, const std::string &value)
{
    const int k = classlib::TryStrToInt(name).value_or(-1);
    if (k < 1 || k > band->ElementCount())
        return false;
    band->Element(k - 1)->SetAttribute("Title", value);
    return true;
}

// Changes the titles in memory through the matcher and writes the file only when every name found
// its column. One unmatched name means that the file keeps all its old titles.
bool SetTitles(const std::string &ConfigFile, TStrings *Titles, std::string &ErrMsg,
               TitleMatcher matcher, const char *missingHead, const char *missingLabel)
{
    ErrMsg = ConfigMissingMessage;
    if (!classlib::FileExists(ConfigFile))
        return false;
    // SaveConfig writes to this same file at the end, so the read-only mark has to go first.
    classlib::ClearReadOnly(ConfigFile);
    ErrMsg = "需要更新的字段名称列表为空！";
    if (!Titles || Titles->Count() == 0)
        return false;
    TXmlDocument doc;
    TXmlNode *band = OpenFieldBand(doc, ConfigFile, NotCustomMessage, ErrMsg);
    if (!band)
        return false;
    std::string missing;
    try {
        // The loop goes on after a miss, so the message can list all unmatched names and not just
        // the first.
        for (int i = 0; i < Titles->Count(); ++i) {
            const std::string name = Titles->Names(i);
            if (!matcher(band, name, Titles->ValueFromIndex(i)))
                missing += name + ", ";
        }
    } catch (...) {
        // A title the file cannot carry: nothing is saved.
        ErrMsg = ConfigSaveFailedMessage;
        return false;
    }
    // The titles already changed exist only in doc, which is dropped on this return.
    if (!missing.empty()) {
        ErrMsg = std::string(missingHead) + "\n\r" + missingLabel + MissingList(missing) + "！";
        return false;
    }
    return SaveConfig(doc, ConfigFile, ErrMsg);
}

// Guards a column function: an unexpected error becomes `message`.
template <class F>
bool Guarded(std::string &ErrMsg, const char *message, F body)
{
    // The body sets ErrMsg itself for the failures it expects; `message` is used only when
    // something is thrown. Assigning a string can itself throw when memory runs out, hence the
    // inner try: the caller then gets false with the earlier text.
    try {
        return body();
    } catch (...) {
        try {
            ErrMsg = message;
        } catch (...) {
        }
        return false;
    }
}

// Compares the root's Type with one value. ErrMsg is not cleared on a match and still holds the
// text preset below, so only the return value tells the outcome.
bool ProbeType(const std::string &ConfigFile, std::string &ErrMsg, const char *type)
{
    ErrMsg = ConfigMissingMessage;
    if (!classlib::FileExists(ConfigFile))
        return false;
    TXmlDocument doc;
    try {
        doc.LoadFromFile(ConfigFile);
    } catch (...) {
        ErrMsg = ConfigFormatMessage;
        return false;
    }
    TXmlNode *root = doc.DocumentElement();
    if (!root)
        return false;
    return IsSameText(root->Attribute("Type"), type);
}

} // namespace

// ---- Exports -----------------------------------------------------------------------------

extern "C" bool PrintReport(const std::string &ReportFile, const std::string &ConfigFile,
                            const std::string &SetupFile, bool Preview, bool ShowSetup,
                            int32_t /*Reserved*/, classlib::TDataSet *DataSet, TStrings *Params,
                            std::string &ErrMsg, TStrings *Pictures)
{
    // Asks RunRequest for the stored position. This handler covers the part of RunRequest outside
    // its own try, such as the search for printers.
    try {
        const RequestArgs args{ReportFile, ConfigFile, SetupFile, Preview, ShowSetup, DataSet,
                               Params, Pictures, false, 0.0, 0.0, 0, nullptr,
                               PrintReportFailedMessage};
        return RunRequest(args, ErrMsg);
    } catch (...) {
        ErrMsg = PrintReportFailedMessage;
        return false;
    }
}

extern "C" bool PrintReportEx(const std::string &ReportFile, const std::string &ConfigFile,
                              const std::string &SetupFile, bool Preview, bool ShowSetup,
                              int32_t /*Reserved*/, classlib::TDataSet *DataSet, TStrings *Params,
                              double OffSetX, double OffSetY, int32_t Orient, std::string &ErrMsg,
                              TStrings *Pictures, TStrings *Options)
{
    // As PrintReport, but with OwnPosition set, so the offsets, orientation, Options and the
    // "datacount" parameter take effect.
    try {
        const RequestArgs args{ReportFile, ConfigFile, SetupFile, Preview, ShowSetup, DataSet,
                               Params, Pictures, true, OffSetX, OffSetY, Orient, Options,
                               PrintReportExFailedMessage};
        return RunRequest(args, ErrMsg);
    } catch (...) {
        ErrMsg = PrintReportExFailedMessage;
        return false;
    }
}

// Gives true as soon as one printer named in the settings is ready. Without any usable name the
// currently selected printer decides.
extern "C" bool CheckPrinter(const std::string &SetupFile, std::string &ErrMsg)
{
    try {
        if (!output::HasPrinters()) {
            ErrMsg = NoPrinterMessage;
            return false;
        }
        // The printers that the settings file names, in document order.
        std::vector<std::string> driverNames;
        if (!SetupFile.empty() && classlib::FileExists(SetupFile)) {
            // Only XML errors lead to the fallback on the selected printer. Any other exception
            // leaves for the outer handler and fails the check.
            try {
                TXmlDocument doc;
                doc.LoadFromFile(SetupFile, classlib::MaxSetupFileSize);
                if (TXmlNode *root = doc.DocumentElement()) {
                    for (TXmlNode *entry : root->ChildElements()) {
                        // Node names are compared exactly, unlike the Type values of a
                        // configuration, which ignore case.
                        if (entry->NodeName() != "Report")
                            continue;
                        TXmlNode *printer = entry->FindChild("Printer");
                        if (!printer)
                            continue;
                        std::string driverName;
                        // The empty default marks an entry without a driver name, which is then
                        // not queued.
                        ReadChildText(printer, "DriverName", driverName, "");
                        if (!driverName.empty())
                            driverNames.push_back(driverName);
                    }
                }
            } catch (const classlib::EXmlError &) {
                driverNames.clear();   // unreadable: check the selected printer
            }
        }
        printing::TRPPrinterDevice &device = printing::PrinterDevice();
        if (driverNames.empty())
            return output::CheckPrinterState(device.DeviceName(), ErrMsg);
        // Success leaves the caller's message alone, also after a printer that was not ready;
        // a failure reports the last printer tried.
        std::string msg;
        // Many entries name the same printer: the server is asked once per printer.
        std::map<std::string, std::pair<bool, std::string>> checked;
        for (const std::string &driverName : driverNames) {
            // The comparison comes first, so a printer that is already current is not selected
            // again.
            const bool selected =
                driverName == device.DeviceName() || device.SelectPrinter(driverName, true);
            // A printer that cannot be selected is checked by its own name, so that the
            // check reports it missing rather than passing on another printer.
            const std::string deviceName = device.DeviceName();
            const std::string target = selected && !deviceName.empty() ? deviceName : driverName;
            // The result is kept together with its message, since a repeated name must be able to
            // report the same failure again without another query.
            auto it = checked.find(target);
            if (it == checked.end()) {
                const bool ready = output::CheckPrinterState(target, msg);
                it = checked.emplace(target, std::make_pair(ready, msg)).first;
            }
            if (it->second.first)
                return true;
            // Needed for results taken from the map. With the names A, B, A and neither ready, the
            // third round asks nothing, but this line brings A's message back, so the last printer
            // tried is the one reported.
            msg = it->second.second;
        }
        ErrMsg = msg;
        return false;
    } catch (...) {
        try {
            ErrMsg = CheckPrinterFailedMessage;
        } catch (...) {
        }
        return false;
    }
}

// Fills FieldList with one entry per column and FieldMap with field=title pairs. A list that
// arrives null is created with new and handed to the caller through the reference, also when a
// later step returns false. A missing file returns before either list is touched.
extern "C" bool GetConfigFieldList(const std::string &ConfigFile, TStrings *&FieldList,
                                   TStrings *&FieldMap, std::string &ErrMsg)
{
    return Guarded(ErrMsg, ConfigFormatMessage, [&] {
        ErrMsg = ConfigMissingMessage;
        if (!classlib::FileExists(ConfigFile))
            return false;
        if (FieldList)
            FieldList->Clear();
        else
            FieldList = new classlib::TStringList;
        if (FieldMap)
            FieldMap->Clear();
        else
            FieldMap = new classlib::TStringList;
        TXmlDocument doc;
        TXmlNode *band = OpenFieldBand(doc, ConfigFile, NotCustomMessage, ErrMsg);
        if (!band)
            return false;
        std::vector<std::pair<std::string, std::string>> pairs;
        for (TXmlNode *child : band->ChildElements()) {
            std::string title = child->Attribute("Title");
            // The first character is the visibility and the rest is the title: Visible="1" with
            // the title "Name" gives "1Name", any other Visible value "0Name".
            FieldList->Add((child->Attribute("Visible") == "1" ? "1" : "0") + title);
            std::string field = child->Attribute("Field");
            // A column with a blank Field appears in FieldList but not in FieldMap, so positions
            // in the two lists need not agree. The title is moved away here, so it must already
            // have been used for FieldList.
            if (!classlib::Trim(field).empty())
                pairs.emplace_back(std::move(field), std::move(title));
        }
        // As the name=value setter per column, without its search from the top each time.
        classlib::SetValuesInOrder(*FieldMap, pairs);
        ErrMsg.clear();
        return true;
    });
}

// States holds one character per column in document order, "1" for visible and "0" for hidden.
// Everything is checked before the first attribute changes.
extern "C" bool SetConfigFieldList(const std::string &ConfigFile, const std::string &States,
                                   std::string &ErrMsg)
{
    return Guarded(ErrMsg, ConfigSaveFailedMessage, [&] {
        ErrMsg = ConfigMissingMessage;
        if (!classlib::FileExists(ConfigFile))
            return false;
        classlib::ClearReadOnly(ConfigFile);
        ErrMsg = "需要更新的字段状态列表为空！";
        // Tested before trimming: a text of blanks passes here, shrinks to nothing and is then
        // refused by the count check unless the band has no columns.
        if (States.empty())
            return false;
        TXmlDocument doc;
        TXmlNode *band = OpenFieldBand(doc, ConfigFile, NotCustomMessage, ErrMsg);
        if (!band)
            return false;
        const std::string states = classlib::Trim(States);
        ErrMsg = "配置文件中报表的字段数目与更新状态列表不一致！";
        // Equal lengths are what make states[i] valid in the loop that writes the attributes.
        if (band->ElementCount() != static_cast<int>(states.size()))
            return false;
        ErrMsg = "更新状态列表存在不合法元素！";
        for (char c : states)
            if (c != '0' && c != '1')
                return false;
        // With three columns, "101" shows the first and third and hides the second.
        for (int i = 0; i < band->ElementCount(); ++i)
            band->Element(i)->SetAttribute("Visible", std::string(1, states[i]));
        return SaveConfig(doc, ConfigFile, ErrMsg);
    });
}

extern "C" bool SetConfigFieldTitle(const std::string &ConfigFile, TStrings *Titles,
                                    std::string &ErrMsg)
{
    // The names in Titles are compared with each column's Field attribute.
    return Guarded(ErrMsg, ConfigSaveFailedMessage, [&] {
        return SetTitles(ConfigFile, Titles, ErrMsg, MatchByField, "有部分字段没有找到匹配的项目:",
                         "  字段名:");
    });
}

extern "C" bool SetConfigIndexTitle(const std::string &ConfigFile, TStrings *Titles,
                                    std::string &ErrMsg)
{
    // The names in Titles are column numbers from 1, which also reaches columns that have no
    // Field.
    return Guarded(ErrMsg, ConfigSaveFailedMessage, [&] {
        return SetTitles(ConfigFile, Titles, ErrMsg, MatchByIndex,
                         "有部分字段没有找到匹配的项目：", "  字段序号：");
    });
}

extern "C" bool ConfigAdjustPos(const std::string & /*ConfigFile*/, int32_t /*Reserved*/)
{
    return true;
}

// ---- Probes for the output layer ---------------------------------------------------------

bool CheckConfigDataField(const std::string &ConfigFile, std::string &ErrMsg)
{
    if (ConfigFile.empty())
        return true;
    return Guarded(ErrMsg, ConfigFormatMessage, [&] {
        ErrMsg = ConfigMissingMessage;
        if (!classlib::FileExists(ConfigFile))
            return false;
        TXmlDocument doc;
        TXmlNode *band = OpenFieldBand(doc, ConfigFile, NotCustomOrAccountMessage, ErrMsg);
        if (!band)
            return false;
        ErrMsg.clear();
        // Looks only for the presence of the child; its attributes and visibility play no part.
        if (band->FindChild("DataField"))
            return true;
        ErrMsg = "配置文件中不存在列信息节点";
        return false;
    });
}

bool IsPositionConfig(const std::string &ConfigFile, std::string &ErrMsg)
{
    // ProbeType handles a file that does not load by itself; the guard turns whatever else is
    // thrown into false.
    return Guarded(ErrMsg, ConfigFormatMessage,
                   [&] { return ProbeType(ConfigFile, ErrMsg, "RvPosition"); });
}

bool IsModelConfig(const std::string &ConfigFile, std::string &ErrMsg)
{
    return Guarded(ErrMsg, ConfigFormatMessage,
                   [&] { return ProbeType(ConfigFile, ErrMsg, "RvModel"); });
}

} // namespace quillmark::report
