// Sample host: loads libquillmark.so, builds the host objects a real program would (a SQLite
// data set, the report parameters, the pictures) and prints the sample reports through the
// library's exported functions, found by name.
//
//   quillmark-sample-host [--report list|wide|label|account|all] [--preview]
//                         [--examples DIR] [--library FILE] [--work DIR]
#include <QApplication>
#include <QDate>

#include <dlfcn.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "classlib/Gbk.h"
#include "classlib/SqliteDataSet.h"
#include "classlib/Strings.h"
#include "quillmark/Quillmark.h"

namespace fs = std::filesystem;
using namespace quillmark;

namespace {

// One row per report. The folder does more than locate files: it also decides which parameters and
// pictures the report gets.
struct SampleReport {
    const char *key;        // command-line name
    const char *folder;     // below the examples folder
    const char *templateFile;
    const char *configFile;
    // nullptr means the report runs without a data set. Only this field is tested, so a row that
    // names a script needs a query as well.
    const char *sqlFile;
    const char *query;
};

// Row order is the print order for "all". "list" and "wide" differ only in their configuration
// file, so both build and read the same sales data.
const SampleReport kReports[] = {
    {"list", "list", "list-template.xml", "sales-list.xml", "sales.sql", "SELECT * FROM sales"},
    {"wide", "list", "list-template.xml", "sales-list-wide.xml", "sales.sql", "SELECT * FROM sales"},
    {"label", "position", "position-template.xml", "shipping-label.xml", nullptr, nullptr},
    {"account", "account", "account-template.xml", "customer-cards.xml", "customers.sql",
     "SELECT * FROM customers"},
};

// Host texts are written in UTF-8 here and handed over in GBK, as a GBK host holds them.
std::string Gbk(const char *utf8) { return classlib::fromUtf8(utf8); }

// Builds one Name=Value line. Only the value goes through the GBK conversion; the name is added as
// it is, so keep it plain ASCII.
void AddParam(classlib::TStrings &params, const char *name, const char *utf8Value)
{
    params.Add(std::string(name) + "=" + Gbk(utf8Value));
}

// Chooses by folder, not by key, so "list" and "wide" share one set. A folder that is neither
// "list" nor "position" falls through to the account parameters.
void FillParams(const SampleReport &report, classlib::TStrings &params)
{
    const std::string today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    if (std::strcmp(report.folder, "list") == 0) {
        AddParam(params, "Company", "北京华联商贸有限公司");
        AddParam(params, "Period", "2026年1月至12月");
        AddParam(params, "Dept", "销售部");
        AddParam(params, "Maker", "张伟");
        AddParam(params, "PrintDate", today.c_str());
    } else if (std::strcmp(report.folder, "position") == 0) {
        AddParam(params, "order", "SO-2026-0815");
        AddParam(params, "sender", "杭州西湖茶叶合作社 0571-88886666");
        AddParam(params, "receiver", "王芳 13800138000");
        AddParam(params, "address", "上海市浦东新区世纪大道100号");
        AddParam(params, "ref", "REF42");
        AddParam(params, "tracking", "1234567890");
        AddParam(params, "upc", "03600029145");
        AddParam(params, "ean", "690123456789");
        AddParam(params, "zip", "20500");
    } else {
        AddParam(params, "Company", "北京华联商贸有限公司");
        AddParam(params, "PrintDate", today.c_str());
    }
}

// Makes the sample database from its SQL script; the data set then reads it.
std::string MakeDatabase(const fs::path &sqlFile, const fs::path &workDir)
{
    fs::create_directories(workDir);
    // The database takes the script's name: sales.sql becomes sales.db in the work folder.
    fs::path db = workDir / sqlFile.filename().replace_extension(".db");
    // The script must start from an empty database, not on top of the tables of an earlier run.
    // Removing a file that does not exist is no error.
    fs::remove(db);
    std::ifstream in(sqlFile, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + sqlFile.string());
    std::stringstream script;
    script << in.rdbuf();
    sqlite3 *handle = nullptr;
    if (sqlite3_open(db.c_str(), &handle) != SQLITE_OK)
        throw std::runtime_error("cannot create " + db.string());
    char *error = nullptr;
    int rc = sqlite3_exec(handle, script.str().c_str(), nullptr, nullptr, &error);
    // The text is copied before sqlite3_free releases it; the pointer stays null when the script
    // succeeds.
    std::string message = error ? error : "";
    sqlite3_free(error);
    // Closed before rc is tested, so the handle is released on failure too, and the file is no
    // longer open here when the data set opens it.
    sqlite3_close(handle);
    if (rc != SQLITE_OK)
        throw std::runtime_error(sqlFile.string() + ": " + message);
    return db.string();
}

// The cast is unchecked: F has to be the pointer type declared for exactly this name, or the call
// goes through a wrong signature.
template <typename F>
F Resolve(void *library, const char *name)
{
    void *symbol = dlsym(library, name);
    if (!symbol)
        throw std::runtime_error(std::string("libquillmark.so has no ") + name);
    return reinterpret_cast<F>(symbol);
}

bool RunReport(void *library, const SampleReport &report, const fs::path &examples,
               const fs::path &work, bool preview)
{
    auto printReport = Resolve<report::PrintReportFunc>(library, "PrintReport");
    const fs::path folder = examples / report.folder;

    // Declared outside the if so that it outlives the print call. Without a script it stays empty,
    // and data.get() passes nullptr, which the library takes as no data set.
    std::unique_ptr<classlib::TSqliteDataSet> data;
    if (report.sqlFile) {
        data = std::make_unique<classlib::TSqliteDataSet>(
            MakeDatabase(folder / report.sqlFile, work), report.query);
        data->Open();
    }
    classlib::TStringList params;
    FillParams(report, params);
    classlib::TStringList pictures;
    if (std::strcmp(report.folder, "position") == 0)
        pictures.Add("Logo=" + (folder / "logo.png").string());

    std::string message;
    // With preview set the call is modal, so under "all" the next report starts only after this
    // window is closed.
    bool ok = printReport((folder / report.templateFile).string(), (folder / report.configFile).string(),
                          (folder / "PrintSet.xml").string(), preview, false, 0, data.get(), &params,
                          message, &pictures);
    // The library's message is GBK and is turned back into UTF-8 for the terminal.
    std::printf("%-8s %s%s%s\n", report.key, ok ? "printed" : "failed",
                message.empty() ? "" : ": ", classlib::toUtf8(message).c_str());
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    // Must exist before any library function runs. It also takes Qt's own options out of argc and
    // argv, so the loop below sees only the rest.
    QApplication app(argc, argv);
    std::string which = "all";
    bool preview = false;
    fs::path examples = QM_EXAMPLES_DIR;
    fs::path libraryFile = QM_LIBRARY_FILE;
    fs::path work = fs::temp_directory_path() / "quillmark-sample-host";
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Captures i by reference and advances it past the value: for "--report wide", i goes from
        // 1 to 2 and the loop continues at 3.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--report")
            which = value();
        else if (arg == "--preview")
            preview = true;
        else if (arg == "--examples")
            examples = value();
        else if (arg == "--library")
            libraryFile = value();
        else if (arg == "--work")
            work = value();
        else {
            std::fprintf(stderr,
                         "usage: %s [--report list|wide|label|account|all] [--preview] "
                         "[--examples DIR] [--library FILE] [--work DIR]\n", argv[0]);
            return 2;
        }
    }

    // RTLD_NOW makes unresolved symbols fail here instead of in the middle of a report. RTLD_LOCAL
    // keeps the library's names out of the global scope; dlsym on the handle still finds them.
    void *library = dlopen(libraryFile.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "cannot load %s: %s\n", libraryFile.c_str(), dlerror());
        return 1;
    }
    int failures = 0;
    bool known = false;
    try {
        // A report that returns false is counted and the next one still runs; an exception, such
        // as an unreadable script, ends the whole run.
        for (const SampleReport &report : kReports) {
            if (which != "all" && which != report.key)
                continue;
            known = true;
            if (!RunReport(library, report, examples, work, preview))
                ++failures;
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "sample host: %s\n", error.what());
        return 1;
    }
    if (!known) {
        std::fprintf(stderr, "unknown report: %s\n", which.c_str());
        return 2;
    }
    // Exit status: 0 when each chosen report succeeded, 1 for a load or report failure, 2 for a
    // wrong command line.
    return failures == 0 ? 0 : 1;
}
