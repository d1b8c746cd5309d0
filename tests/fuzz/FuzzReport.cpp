/*
 * Runs one report request over a data set made to fit the configuration. ColumnFields reads the
 * field names out of the file, GenerateReport turns them into columns with three rows, and
 * PrepareAndExecute works from those and the fixed template. A request that returns true with a
 * writer must leave a usable print scale, or the process aborts. An exception ends as a false
 * result with a fixed message.
 */
#include "FuzzReport.h"

#include <QCoreApplication>
#include <QEvent>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>

#include "FuzzSupport.h"
#include "classlib/Gbk.h"
#include "classlib/MemDataSet.h"
#include "classlib/Strings.h"
#include "classlib/XmlDocument.h"
#include "output/RvFormPreview.h"
#include "pack/NdrStream.h"
#include "pack/NdrWriter.h"
#include "report_service/ReportSafeCall.h"
#include "report_service/RequestSteps.h"
#include "report_service/RvReportUtil.h"

namespace quillmark::fuzz {

namespace {

constexpr const char *Template =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<RaveProject Version=\"1\">\n"
    "  <DataView Name=\"Orders\" ConnectionName=\"Xfukkm5591\">\n"
    "    <StringField Name=\"OrderNo\" FieldName=\"NO\"/>\n"
    "  </DataView>\n"
    "  <Report Name=\"OrderList\" FullName=\"Orders\">\n"
    "    <Page Name=\"Page1\">\n"
    "      <Region Name=\"Region1\" Width=\"7\" Height=\"9\">\n"
    "        <DataBand Name=\"Rows\" DataView=\"Orders\" Height=\"0.25\">\n"
    "          <DataText Name=\"No\" DataView=\"Orders\" DataField=\"NO\"/>\n"
    "        </DataBand>\n"
    "      </Region>\n"
    "    </Page>\n"
    "  </Report>\n"
    "</RaveProject>\n";

// Field names of the configuration's columns (as many as a data set reasonably holds).
std::set<std::string> ColumnFields(const std::string &configFile)
{
    // NO is there from the start because the template's DataText reads it, even when the
    // configuration names no field.
    std::set<std::string> names{"NO"};
    try {
        classlib::TXmlDocument doc(configFile);
        classlib::TXmlNode *root = doc.DocumentElement();
        if (!root)
            return names;
        for (classlib::TXmlNode *band : root->ChildNodes()) {
            if (!band->IsElement())
                continue;
            for (classlib::TXmlNode *column : band->ChildNodes()) {
                if (!column->IsElement())
                    continue;
                const std::string field = classlib::Trim(column->Attribute("Field"));
                // Upper-casing lets the set fold duplicates: "no" and "NO" give one column. NO
                // counts towards the limit, so the file adds at most 63 names.
                if (!field.empty() && names.size() < 64)
                    names.insert(classlib::AsciiUpper(field));
            }
        }
    } catch (...) {
        // The request itself reports what is wrong with the file.
    }
    // After an exception this still holds the names gathered before it, or just NO when the file
    // did not load.
    return names;
}

} // namespace

const std::string &TemplateFile()
{
    // The initialiser runs on the first call only, so the template is written once per process and
    // later inputs reuse it.
    static const std::string file = [] {
        const std::string path = ScratchDir() + "request-template.xml";
        WriteBytes(path, Template);
        return path;
    }();
    return file;
}

bool GenerateReport(const std::string &ConfigFile, const output::TPrintConfig &Settings,
                    std::string &ErrMsg)
{
    classlib::TMemDataSet data;
    for (const std::string &name : ColumnFields(ConfigFile)) {
        try {
            // A name that makes AddField throw is dropped, which is why the rows below are sized
            // by FieldCount and not by the number of names.
            data.AddField(name, classlib::TFieldType::ftString);
        } catch (...) {
        }
    }
    // Every field of a row holds the row's number as text: with NO and QTY, row 2 is "2", "2". The
    // three rows match datacount and the 3 given to PrepareAndExecute.
    for (int row = 1; row <= 3; ++row) {
        std::vector<classlib::TFieldValue> values(data.FieldCount(), classlib::TFieldValue(std::to_string(row)));
        data.AppendRecord(values);
    }
    classlib::TStringList params{"Company=公司", "Period=2026-12", "DocNo=12345", "datacount=3"};

    bool ok = false;
    try {
        auto report = report::NewRequestReport(TemplateFile(), ConfigFile, "", false);
        report->Preview = true;
        report->Generated = true;   // the generating driver: no window, no printer
        report->PrintConfig = Settings;
        ok = report::PrepareAndExecute(*report, 3, &data, &params, nullptr, ErrMsg);
        if (ok && report->NDRWriter) {
            // A page printed at no size, a negative or an absurd one is a blank print.
            const double x = report->NDRWriter->ScaleX, y = report->NDRWriter->ScaleY;
            // Check aborts instead of throwing, so the handlers below cannot turn a bad scale into
            // an ordinary failed request. A scale of 10000 passes, 0 does not.
            Check(std::isfinite(x) && std::isfinite(y) && x > 0 && y > 0 && x <= 10000 && y <= 10000,
                  "request", "the writer prints at a scale of " + std::to_string(x) + " x " +
                                 std::to_string(y) + " %");
        }
        if (getenv("QM_FUZZ_VERBOSE")) {
            const pack::TRvPageStream *stream = report->NDRWriter ? report->NDRWriter->Stream() : nullptr;
            std::fprintf(stderr, "  request: %s, %d pages, \"%s\"\n", ok ? "true" : "false",
                         stream ? stream->PageCount() : -1, classlib::toUtf8(ErrMsg).c_str());
        }
        if (report->NDRWriter)
            output::ReleasePageStream(*report->NDRWriter);
    } catch (const std::exception &e) {
        if (getenv("QM_FUZZ_VERBOSE"))
            std::fprintf(stderr, "  request raised: %s\n", classlib::toUtf8(e.what()).c_str());
        ErrMsg = report::PrintReportFailedMessage;
        // The exception may come after ok was set to true, so it is reset here.
        ok = false;
    } catch (...) {
        ErrMsg = report::PrintReportFailedMessage;
        ok = false;
    }
    // The progress window of the run is freed later; free it now, as an event loop would.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ok;
}

} // namespace quillmark::fuzz
