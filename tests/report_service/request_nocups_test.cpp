// Report requests and the printer check on a print server without any printer.
#include "quillmark/Quillmark.h"

#include <gtest/gtest.h>

#include "TestEnv.h"
#include "classlib/Strings.h"
#include "fixtures/requests/RequestFixtures.h"
#include "report_service/RvReportUtil.h"
#include "report_service/RvrptGlobal.h"

using namespace quillmark;
using namespace quillmark::report;
using quillmark::test::ScratchDir;
using quillmark::test::WriteFile;
namespace fx = quillmark::test::requests;

TEST(RequestsWithoutPrinters, EveryRequestStopsAtThePrinterCheck)
{
    const std::string dir = ScratchDir("request_nocups");
    const std::string templ = fx::WriteSalesTemplate(dir);
    const std::string config = dir + "/report.xml";
    WriteFile(config, fx::ModelConfigXml());
    const std::string setup = dir + "/setup.xml";
    WriteFile(setup, fx::SettingsXml("report.xml", "Office", "", ""));

    // A live report object holds the connection name: a request that created one of its own
    // would end with its fixed exception message instead of the printer message.
    TRvReport holder;
    classlib::TStringList params{"datacount=3"};

    std::string msg;
    EXPECT_FALSE(PrintReport(templ, config, setup, false, false, 0, nullptr, &params, msg, nullptr));
    EXPECT_EQ(msg, "当前系统没有安装打印机！");
    EXPECT_FALSE(PaperSaved);

    msg.clear();
    EXPECT_FALSE(PrintReportEx(templ, config, setup, true, false, 0, nullptr, &params, 1, 2, 0, msg,
                               nullptr, nullptr));
    EXPECT_EQ(msg, "当前系统没有安装打印机！");
    EXPECT_FALSE(PaperSaved);

    msg.clear();
    EXPECT_FALSE(CheckPrinter(setup, msg));
    EXPECT_EQ(msg, "当前系统没有安装打印机！");
    msg.clear();
    EXPECT_FALSE(CheckPrinter("", msg));
    EXPECT_EQ(msg, "当前系统没有安装打印机！");
}
