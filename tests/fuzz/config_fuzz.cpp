// The report configuration, through the column exports and a report request. The input is a
// configuration file. Checks: a false result carries a message; a column function that fails
// leaves the file byte for byte as it was; a file the column functions saved lists again with
// the states and titles they wrote; the request (generation only, no printer) either succeeds
// or says why.
#include "FuzzSupport.h"

#include <memory>

#include "FuzzReport.h"
#include "classlib/Strings.h"
#include "quillmark/Quillmark.h"
#include "report_service/ReportSafeCall.h"

using namespace quillmark;
using quillmark::fuzz::Check;

namespace {

constexpr const char *Target = "config";

struct Columns {
    bool ok = false;
    std::string msg;
    std::unique_ptr<classlib::TStrings> list;
    std::unique_ptr<classlib::TStrings> map;
};

Columns List(const std::string &file)
{
    Columns c;
    classlib::TStrings *list = nullptr;
    classlib::TStrings *map = nullptr;
    c.ok = report::GetConfigFieldList(file, list, map, c.msg);
    c.list.reset(list);
    c.map.reset(map);
    Check(c.ok ? c.msg.empty() : !c.msg.empty(), Target,
          "GetConfigFieldList: result and message disagree (" + c.msg + ")");
    if (c.ok)
        Check(c.list && c.map, Target, "GetConfigFieldList succeeded without its lists");
    return c;
}

// A writing column function: false carries a message and leaves the file as it was; true
// leaves a file that lists again with as many columns.
void CheckWrite(const char *what, bool ok, const std::string &msg, const std::string &file,
                const std::string &before, int columns)
{
    if (!ok) {
        Check(!msg.empty(), Target, std::string(what) + " failed without a message");
        Check(fuzz::ReadBytes(file) == before, Target,
              std::string(what) + " failed (" + msg + ") and changed the file");
        return;
    }
    Check(msg.empty(), Target, std::string(what) + " succeeded with a message: " + msg);
    Columns again = List(file);
    Check(again.ok, Target, std::string(what) + " saved a file that does not list again: " + again.msg);
    Check(again.list->Count() == columns, Target,
          std::string(what) + " saved a file with another number of columns");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Setup();
    const std::string file = fuzz::ScratchDir() + "config.xml";
    const std::string input(fuzz::AsText(data, size));
    fuzz::WriteBytes(file, input);

    std::string msg;
    report::CheckConfigDataField(file, msg);
    report::IsPositionConfig(file, msg);
    report::IsModelConfig(file, msg);

    const Columns first = List(file);
    if (first.ok && first.list->Count() > 0) {
        const int n = first.list->Count();
        // Every column switched the other way.
        std::string states;
        for (int i = 0; i < n; ++i)
            states += first.list->Strings(i).substr(0, 1) == "1" ? '0' : '1';
        std::string before = fuzz::ReadBytes(file);
        msg.clear();
        bool ok = report::SetConfigFieldList(file, states, msg);
        CheckWrite("SetConfigFieldList", ok, msg, file, before, n);
        if (ok) {
            Columns again = List(file);
            for (int i = 0; i < n; ++i) {
                Check(again.list->Strings(i).substr(0, 1) == states.substr(i, 1), Target,
                      "SetConfigFieldList: column " + std::to_string(i + 1) + " lists another state");
                Check(again.list->Strings(i).substr(1) == first.list->Strings(i).substr(1), Target,
                      "SetConfigFieldList: column " + std::to_string(i + 1) + " lost its title");
            }
        }

        // The first column retitled by number, then a field retitled by name.
        classlib::TStringList byIndex{"1=新标题"};
        before = fuzz::ReadBytes(file);
        msg.clear();
        ok = report::SetConfigIndexTitle(file, &byIndex, msg);
        CheckWrite("SetConfigIndexTitle", ok, msg, file, before, n);
        if (ok)
            Check(List(file).list->Strings(0).substr(1) == "新标题", Target,
                  "SetConfigIndexTitle: the first column lists another title");

        if (first.map->Count() > 0) {
            classlib::TStringList byField{first.map->Names(0) + "=字段标题", "\x01=x"};
            before = fuzz::ReadBytes(file);
            msg.clear();
            ok = report::SetConfigFieldTitle(file, &byField, msg);
            Check(!ok, Target, "SetConfigFieldTitle accepted a field that no column has");
            CheckWrite("SetConfigFieldTitle", ok, msg, file, before, n);
            byField.Delete(1);
            msg.clear();
            ok = report::SetConfigFieldTitle(file, &byField, msg);
            CheckWrite("SetConfigFieldTitle", ok, msg, file, before, n);
        }
    }

    // The request runs the file as it came.
    fuzz::WriteBytes(file, input);
    output::TPrintConfig settings;
    settings.StorePosition = true;
    output::LoadPrintConfig("", file, settings);
    msg.clear();
    const bool ok = fuzz::GenerateReport(file, settings, msg);
    Check(ok || !msg.empty(), Target, "the report request failed without a message");
    return 0;
}
