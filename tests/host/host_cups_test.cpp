// A host as hosts are written: it loads libquillmark.so with dlopen, finds the exports by name
// and calls them with its own objects (a SQLite data set, string lists). The private print
// server takes the printed report.
#include "quillmark/Quillmark.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

#include <QWidget>

#include "TestEnv.h"
#include "../printing/support/CupsTestUtil.h"
#include "classlib/Gbk.h"
#include "classlib/SqliteDataSet.h"
#include "classlib/Strings.h"
#include "../report_service/fixtures/requests/RequestFixtures.h"

using namespace quillmark;
using quillmark::test::RunCommand;
using quillmark::test::ScratchDir;
using quillmark::test::WriteFile;
namespace fs = std::filesystem;
namespace cups = quillmark::test::cups;
namespace fx = quillmark::test::requests;

namespace {

// The slash in this path makes dlopen open exactly this file and skip the library search path, so
// an installed copy is not picked up by accident.
const std::string kLibrary = std::string(QM_BINARY_DIR) + "/libquillmark.so";

// Compared as a whole set, so a missing export and an extra one both fail the test, and the order
// in which nm prints them does not matter.
const std::set<std::string> kExports = {
    "CheckPrinter",       "ConfigAdjustPos",    "GetConfigFieldList", "PrintReport",
    "PrintReportEx",      "SetConfigFieldList", "SetConfigFieldTitle", "SetConfigIndexTitle",
    "ShowNoFormReport",
};

class Library {
public:
    // RTLD_NOW binds every function the library needs at load, so an unresolved one fails here and
    // not in the middle of a later call. RTLD_LOCAL keeps its symbols out of the global scope,
    // which leaves dlsym on this handle as the way to them. A failed load is not reported here;
    // the tests ask Loaded() first.
    Library() { handle_ = dlopen(kLibrary.c_str(), RTLD_NOW | RTLD_LOCAL); }
    ~Library()
    {
        if (handle_)
            dlclose(handle_);
    }
    bool Loaded() const { return handle_ != nullptr; }
    template <class F>
    F Find(const char *name) const
    {
        // dlsym knows no types: F has to be the exact signature of the export, and a mismatch
        // would show up only as a bad call. An unknown name gives null, which is why each test
        // asserts its pointers before using them.
        return reinterpret_cast<F>(dlsym(handle_, name));
    }

private:
    void *handle_ = nullptr;
};

Library &Lib()
{
    // Loaded at the first call of Lib() and then shared by the tests, so a pointer from Find stays
    // good until the process ends and the destructor closes the handle.
    static Library library;
    return library;
}

} // namespace

TEST(Host, TheLibraryExportsExactlyItsFunctions)
{
    ASSERT_TRUE(fs::exists(kLibrary)) << kLibrary << " is not built";
    // -D reads the dynamic table, which is what dlsym sees, and --defined-only leaves out the
    // symbols the library merely imports. The quotes keep a build path with spaces in one piece.
    const auto result = RunCommand("nm -D --defined-only '" + kLibrary + "'");
    ASSERT_EQ(result.exitCode, 0);
    std::set<std::string> names;
    std::istringstream lines(result.output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string address, type, name;
        fields >> address >> type >> name;
        if (type == "A")   // the version node, not a symbol
            continue;
        // T is a global symbol in the code section, so an exported variable (B, D) or a weak
        // symbol (W) fails even before the names are compared.
        EXPECT_EQ(type, "T") << line;
        // The cut is at the first '@', here position 11. For a name without a version find gives
        // npos, and substr then keeps the whole name.
        names.insert(name.substr(0, name.find('@')));   // "PrintReport@@QUILLMARK_0"
    }
    EXPECT_EQ(names, kExports);
}

TEST(Host, ColumnExportsWorkThroughDlsym)
{
    ASSERT_TRUE(Lib().Loaded()) << dlerror();
    auto adjust = Lib().Find<report::ConfigAdjustPosFunc>("ConfigAdjustPos");
    auto list = Lib().Find<report::GetConfigFieldListFunc>("GetConfigFieldList");
    auto states = Lib().Find<report::SetConfigFieldListFunc>("SetConfigFieldList");
    auto byField = Lib().Find<report::SetConfigFieldTitleFunc>("SetConfigFieldTitle");
    auto byIndex = Lib().Find<report::SetConfigIndexTitleFunc>("SetConfigIndexTitle");
    ASSERT_TRUE(adjust && list && states && byField && byIndex);

    const std::string dir = ScratchDir("host_columns");
    const std::string config = dir + "/list.xml";
    WriteFile(config, "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<Report Type=\"RvCustom\">\n"
                      "  <Band Type=\"DataView\">\n"
                      "    <DataField Field=\"Name\" Title=\"名称\" Visible=\"1\"/>\n"
                      "    <DataField Field=\"Amount\" Title=\"金额\" Visible=\"1\"/>\n"
                      "  </Band>\n</Report>\n");
    EXPECT_TRUE(adjust(config, 0));
    std::string msg;
    // One digit for each column in file order: Name gets 0 and Amount gets 1. The same digits come
    // back below as the first character of each list entry.
    ASSERT_TRUE(states(config, "01", msg)) << msg;
    // The key is written in lower case although the file says "Amount": field names have to match
    // without regard to case.
    classlib::TStringList titles{"amount=金额（元）"};
    ASSERT_TRUE(byField(config, &titles, msg)) << msg;
    // Column numbers start at 1, so this renames Name, which then reads back as "0客户".
    classlib::TStringList indexTitles{"1=客户"};
    ASSERT_TRUE(byIndex(config, &indexTitles, msg)) << msg;

    classlib::TStrings *fields = nullptr;   // the library creates both lists for the host
    classlib::TStrings *map = nullptr;
    ASSERT_TRUE(list(config, fields, map, msg)) << msg;
    // Takes ownership at once, before the next assertion can leave the test and leak the lists.
    std::unique_ptr<classlib::TStrings> ownFields(fields), ownMap(map);
    ASSERT_EQ(fields->Count(), 2);
    EXPECT_EQ(fields->Strings(0), "0客户");
    EXPECT_EQ(fields->Strings(1), "1金额（元）");
    EXPECT_EQ(map->Values("Amount"), "金额（元）");
}

TEST(Host, PrintReportPrintsTheHostsDataSortedAsTheSettingsSay)
{
    ASSERT_TRUE(Lib().Loaded()) << dlerror();
    auto print = Lib().Find<report::PrintReportFunc>("PrintReport");
    auto check = Lib().Find<report::CheckPrinterFunc>("CheckPrinter");
    ASSERT_TRUE(print && check);

    const std::string dir = ScratchDir("host_print");
    const std::string templ = fx::WriteSalesTemplate(dir);
    const std::string config = dir + "/sales.xml";
    WriteFile(config, fx::ModelConfigXml());
    const std::string setup = dir + "/setup.xml";
    // The leading 1 asks for descending order: "1Name" has to arrive at the data set as "Name DESC
    // ", trailing blank included.
    WriteFile(setup, fx::SettingsXml("sales.xml", "Office", "A4", "1Name"));
    const std::string db = fx::WriteSalesDatabase(dir, 30);

    // A marker text: a successful call must leave the message as it was, neither cleared nor
    // filled.
    std::string msg = "untouched";
    ASSERT_TRUE(check(setup, msg));
    EXPECT_EQ(msg, "untouched");

    classlib::TSqliteDataSet data(db, "SELECT Name, Amount FROM sales");
    classlib::TStringList params{"who=主机"};
    // Taken before printing, because the new job is recognised by not being in this set.
    const auto before = cups::JobPdfs("Office");
    ASSERT_TRUE(print(templ, config, setup, false, false, -1, &data, &params, msg, nullptr));
    EXPECT_EQ(msg, "untouched");
    EXPECT_EQ(data.Sort(), "Name DESC ") << "the host's data set was sorted";

    const std::string pdf = cups::WaitForNewJobPdf("Office", before);
    ASSERT_FALSE(pdf.empty()) << "no job arrived";
    const std::string text = cups::PdfText(pdf);
    std::vector<std::string> rows;
    const std::regex re("R[0-9][0-9]");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
        rows.push_back(it->str());
    std::vector<std::string> expected;
    // Counts down from R30 to R01. The zero padding matters: the database sorts Name as text, and
    // without it R9 would come before R30 in descending order.
    for (int i = 30; i >= 1; --i) {
        char name[8];
        std::snprintf(name, sizeof name, "R%02d", i);
        expected.push_back(name);
    }
    EXPECT_EQ(rows, expected) << text;
    EXPECT_NE(text.find(classlib::toUtf8("who=主机")), std::string::npos) << text;
}

TEST(Host, FailuresComeBackAsMessages)
{
    ASSERT_TRUE(Lib().Loaded()) << dlerror();
    auto printEx = Lib().Find<report::PrintReportExFunc>("PrintReportEx");
    ASSERT_TRUE(printEx);
    const std::string dir = ScratchDir("host_fail");
    std::string msg;
    // The template, the configuration and the settings are all absent; the message has to be the
    // one about the template.
    EXPECT_FALSE(printEx(dir + "/none.qrt", dir + "/none.xml", dir + "/none.xml", false, false, 0,
                         nullptr, nullptr, 0, 0, 0, msg, nullptr, nullptr));
    EXPECT_EQ(msg, "打印报表模板文件不存在！");
    const std::string templ = fx::WriteSalesTemplate(dir);
    const std::string config = dir + "/broken.xml";
    // The template now exists, so the run gets as far as the configuration, which is cut off
    // inside a tag. The parse error has to come back as false and the general printing message,
    // replacing the text left in msg by the call above.
    WriteFile(config, "<Report Type=");
    EXPECT_FALSE(printEx(templ, config, "", false, false, 0, nullptr, nullptr, 0, 0, 0, msg, nullptr,
                         nullptr));
    EXPECT_EQ(msg, "打印过程中出现错误，请检查打印机是否已联接！");
}

TEST(Host, ShowNoFormReportIsFoundByNameAndKeepsTheEventOfAFailedRun)
{
    ASSERT_TRUE(Lib().Loaded()) << dlerror();
    auto show = Lib().Find<report::ShowNoFormReportFunc>("ShowNoFormReport");
    ASSERT_TRUE(show);
    const std::string dir = ScratchDir("host_embedded");
    QWidget parent;
    int marker = 0;
    TPrintEvent event;
    // The address of a local serves as a recognisable value: after the failed run Data must still
    // hold it, and Code, which the test does not set, must be null.
    event.Data = &marker;
    std::string msg;
    EXPECT_FALSE(show(&parent, dir + "/none.qrt", dir + "/none.xml", dir + "/none.xml", nullptr,
                      nullptr, event, msg, nullptr, nullptr, 0, 0, 0, false, 0));
    EXPECT_EQ(msg, "打印报表模板文件不存在！");
    EXPECT_EQ(event.Data, &marker);
    EXPECT_EQ(event.Code, nullptr);
}
