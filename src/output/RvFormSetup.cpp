/*
 * Loads and saves the print settings that one XML setup file keeps for many reports. Each report
 * has an entry under the root, found by the file name of its configuration, with a Printer node
 * for its choices; a PARAMETERS list beside the entries is shared by all reports. Loading starts
 * from defaults and overlays what the file holds, so a missing or unreadable file still gives a
 * usable configuration. Saving is strict: it stops with a message in Msg when the file is absent,
 * does not parse or has another root, and otherwise changes the loaded document in place, so other
 * reports' entries survive.
 */
#include "output/RvFormSetup.h"

#include "classlib/Errors.h"
#include "classlib/FileUtils.h"
#include "classlib/IniFile.h"
#include "classlib/NumberText.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace quillmark::output {

using classlib::TXmlDocument;
using classlib::TXmlNode;
using report::ReadChildFloat;
using report::ReadChildInt;
using report::ReadChildText;
using report::SetParamValue;
using report::WriteChildText;

namespace {

// A number that converts to infinity or NaN counts as one that does not convert.
void ReadFiniteFloat(TXmlNode *node, const char *name, double &value)
{
    // Reading into a local first keeps a non-finite number out of the caller's field, which ends
    // up as 0.0 instead.
    double v = 0;
    ReadChildFloat(node, name, v, 0);
    value = std::isfinite(v) ? v : 0.0;
}

// SortFields and StorePosition are left alone on purpose of the loader below, which reads both as
// input from its caller.
void ResetDefaults(TPrintConfig &c)
{
    ResetPrintChoices(c, 1);
    c.PaperLength = 200.0;
    c.PaperWidth = 200.0;
    c.ParamText.clear();
}

} // namespace

int32_t ClampUserScale(int32_t Scale) { return std::clamp(Scale, MinUserScale, MaxUserScale); }

// RangeType 0 makes the preview windows print without a page range, so PageFrom and PageTo only
// matter once a range is chosen. ParamText and the paper size are not touched here.
void ResetPrintChoices(TPrintConfig &Config, int PageTo)
{
    Config.Valid = true;
    Config.DriverName.clear();
    Config.Paper.clear();
    Config.Bins.clear();
    Config.Orient = 0;
    Config.ScaleType = 0;
    Config.Scale = 100;
    Config.RangeType = 0;
    Config.PageFrom = 1;
    Config.PageTo = PageTo;
    Config.Copies = 1;
    Config.OffSetY = 0.0;
    Config.OffSetX = 0.0;
}

// The directory is dropped, so "a/sale.xml" and "b/sale.xml" share the entry "sale.xml".
std::string ReportKey(const std::string &ConfigFile) { return classlib::ExtractFileName(ConfigFile); }

// Returns the first element whose Name child equals Key exactly, case included. A null Root gives
// nullptr, so a document without a root needs no check by the caller.
TXmlNode *FindReportEntry(TXmlNode *Root, const std::string &Key)
{
    if (!Root)
        return nullptr;
    for (TXmlNode *child : Root->ChildNodes()) {
        if (!child->IsElement())
            continue;
        TXmlNode *name = child->FindChild("Name");
        if (name && name->Text() == Key)
            return child;
    }
    return nullptr;
}

bool LoadPrintConfig(const std::string &SetupFile, const std::string &ConfigFile, TPrintConfig &Config)
{
    // Must come first: every early return below hands back the configuration as it stands at that
    // point.
    ResetDefaults(Config);
    if (!classlib::FileExists(SetupFile))
        return true;
    std::unique_ptr<TXmlDocument> doc;
    try {
        doc = std::make_unique<TXmlDocument>();
        doc->LoadFromFile(SetupFile, classlib::MaxSetupFileSize);
    } catch (const classlib::EXmlError &) {
        // A file that does not parse counts like a missing one, and the defaults stay.
        return true;
    }
    TXmlNode *root = doc->DocumentElement();

    if (root)
        for (TXmlNode *list : root->ChildNodes()) {
            if (!list->IsElement() || list->NodeName() != "PARAMETERS")
                continue;
            for (TXmlNode *param : list->ChildNodes()) {
                if (!param->IsElement())
                    continue;
                std::string name, value;
                bool hasName = ReadChildText(param, "NAME", name, "");
                bool hasValue = ReadChildText(param, "VALUE", value, "");
                // A parameter needs both children and a non-empty name; an incomplete one is
                // skipped without stopping the load.
                if (hasName && hasValue && !name.empty())
                    Config.ParamText = SetParamValue(Config.ParamText, name, value);
            }
        }

    // The ini file sits beside the setup file, "print.xml" giving "print.ini". It is read after
    // the parameter list, and any value but "1" leaves ParamText as it is.
    const std::string iniName = classlib::ChangeFileExt(SetupFile, ".ini");
    if (classlib::FileExists(iniName)) {
        classlib::TIniFile ini(iniName);
        if (ini.ReadString("SysConfig", "PrintConfirmVisible", "") == "1")
            Config.ParamText = SetParamValue(Config.ParamText, "chkYlqxqrVisible", "1");
    }

    TXmlNode *entry = FindReportEntry(root, ReportKey(ConfigFile));
    if (!entry)
        return true;
    TXmlNode *printer = entry->FindChild("Printer");
    if (!printer)
        return true;

    Config.Valid = true;
    ReadChildText(printer, "DriverName", Config.DriverName, "");
    ReadChildText(printer, "Paper", Config.Paper, "");
    ReadChildText(printer, "Bins", Config.Bins, "");
    ReadChildInt(printer, "ScaleType", Config.ScaleType, 0);
    // A sort order the caller already set wins over the stored one.
    if (Config.SortFields.empty()) {
        std::string sortText;
        ReadChildText(printer, "SortFields", sortText, "");
        report::ParseSortFields(Config.SortFields, sortText);
    }
    // The number of copies is not stored in the file, so each load starts at one.
    Config.Copies = 1;
    // A file edited by hand can hold any number; it prints as the dialog would show it.
    ReadChildInt(printer, "Scale", Config.Scale, 100);
    Config.Scale = ClampUserScale(Config.Scale);
    // Without StorePosition the orientation and both offsets keep their zero defaults, even if the
    // file has values for them.
    if (Config.StorePosition) {
        ReadChildInt(printer, "Orient", Config.Orient, 0);
        ReadFiniteFloat(printer, "OffSetY", Config.OffSetY);
        ReadFiniteFloat(printer, "OffSetX", Config.OffSetX);
    }
    return true;
}

// Updates the first parameter called Name, or appends one, creating the list if needed. A null
// Root or any exception gives false instead of reaching the caller.
bool SetConfigParameter(TXmlNode *Root, const std::string &Name, const std::string &Value)
{
    try {
        if (!Root)
            return false;
        TXmlNode *list = Root->FindChild("PARAMETERS");
        if (!list) {
            list = Root->AddChild("PARAMETERS");
            TXmlNode *param = list->AddChild("PARAMETER");
            WriteChildText(param, "NAME", Name);
            WriteChildText(param, "VALUE", Value);
            return true;
        }
        for (TXmlNode *param : list->ChildNodes()) {
            if (!param->IsElement())
                continue;
            std::string name;
            ReadChildText(param, "NAME", name, "");
            if (name == Name) {
                WriteChildText(param, "VALUE", Value);
                return true;
            }
        }
        TXmlNode *param = list->AddChild("PARAMETER");
        WriteChildText(param, "NAME", Name);
        WriteChildText(param, "VALUE", Value);
        return true;
    } catch (...) {
        return false;
    }
}

bool WritePrintConfig(const std::string &SetupFile, const std::string &ConfigFile, TPrintConfig &Config,
                      const TSetupDialogValues &Dialog, std::string &Msg)
{
    // Without a configuration file there is no key to store under, which counts as success with
    // nothing written.
    if (ConfigFile.empty())
        return true;
    if (SetupFile.empty()) {
        Msg = "打印机配置文件路径为空！";
        return false;
    }
    if (!classlib::FileExists(SetupFile)) {
        // A bare file name lives in the current directory, which exists.
        const std::string dir = classlib::ExtractFilePath(SetupFile);
        if (!dir.empty() && !classlib::ForceDirectories(dir)) {
            Msg = "保存打印机配置时创建文件目录失败！";
            return false;
        }
    }
    if (!classlib::FileExists(SetupFile)) {
        Msg = "打印配置文件不存在！";
        return false;
    }
    // The read-only attribute has to go before SaveToFile writes over the setup file.
    classlib::ClearReadOnly(ConfigFile);
    classlib::ClearReadOnly(SetupFile);

    TXmlDocument doc;
    try {
        doc.LoadFromFile(SetupFile, classlib::MaxSetupFileSize);
    } catch (const classlib::EXmlError &) {
        Msg = "打印机配置文件错误！";
        return false;
    }
    doc.SetAutoIndent(true);
    TXmlNode *root = doc.DocumentElement();
    if (!root || root->NodeName() != "PrinterSet") {
        Msg = "打印机配置文件错误！";
        return false;
    }

    // When the dialog did not show the confirm choice, the stored PrintConfirm stays unchanged.
    // Otherwise the file and ParamText both get it, so a print in this session sees the same value
    // as a later load.
    if (Dialog.ConfirmVisible) {
        const std::string v = Dialog.ConfirmChecked ? "1" : "0";
        SetConfigParameter(root, "PrintConfirm", v);
        Config.ParamText = SetParamValue(Config.ParamText, "PrintConfirm", v);
    }

    const std::string key = ReportKey(ConfigFile);
    TXmlNode *entry = nullptr;
    try {
        entry = FindReportEntry(root, key);
    } catch (const classlib::EClassLibError &) {
        Msg = "保存打印设置时出错！";
        return false;
    }
    // Existing nodes are reused, so saving the same report twice overwrites its entry rather than
    // adding a second.
    if (!entry)
        entry = root->AddChild("Report");
    WriteChildText(entry, "Name", key);
    TXmlNode *printer = entry->FindChild("Printer");
    if (!printer)
        printer = entry->AddChild("Printer");

    WriteChildText(printer, "DriverName", Config.DriverName);
    WriteChildText(printer, "Paper", Config.Paper);
    WriteChildText(printer, "Bins", Config.Bins);
    WriteChildText(printer, "ScaleType", classlib::IntToStr(Config.ScaleType));
    WriteChildText(printer, "Scale", classlib::IntToStr(Config.Scale));
    // Same condition as in loading: without StorePosition, position values already in the file are
    // kept.
    if (Config.StorePosition) {
        WriteChildText(printer, "Orient", classlib::IntToStr(Config.Orient));
        WriteChildText(printer, "OffSetY", classlib::FloatToStr(Config.OffSetY));
        WriteChildText(printer, "OffSetX", classlib::FloatToStr(Config.OffSetX));
    }
    // The sort text goes to the file in either case; KeepSort only decides whether the
    // configuration in memory keeps its current sort order.
    WriteChildText(printer, "SortFields", Dialog.SortText);
    if (!Dialog.KeepSort)
        Config.SortFields = Dialog.SortFields;

    doc.SaveToFile(SetupFile);
    doc.Close();
    return true;
}

} // namespace quillmark::output
