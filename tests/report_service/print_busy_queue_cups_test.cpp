// A queue that is still printing, on a print server of this test's own: a second report prints
// while the first job is in the backend; and the printer check asks the server once per printer
// however many entries of the settings file name it (counted in the server's access_log).
#include "quillmark/Quillmark.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "../printing/support/CupsTestUtil.h"
#include "TestEnv.h"
#include "classlib/Gbk.h"
#include "classlib/SqliteDataSet.h"
#include "fixtures/requests/RequestFixtures.h"
#include "printing/PrinterDevice.h"

using namespace quillmark;
using quillmark::test::ReadFile;
using quillmark::test::WriteFile;
namespace cups = quillmark::test::cups;
namespace fx = quillmark::test::requests;
namespace fs = std::filesystem;

namespace {

std::unique_ptr<cups::OwnServer> gServer;

class BusyQueue : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        gServer = std::make_unique<cups::OwnServer>("busy-queue-server");
        ASSERT_TRUE(gServer->Started());
        ASSERT_TRUE(gServer->AddQueue("Office"));
        ASSERT_TRUE(gServer->AddQueue("Halted"));
        ASSERT_TRUE(gServer->AddQueue("Paused"));
        ASSERT_EQ(gServer->Run("cupsdisable Halted"), 0);
        ASSERT_EQ(gServer->Run("cupsdisable Paused"), 0);
        gServer->Use();
    }
    static void TearDownTestSuite() { gServer.reset(); }

    static int State(const std::string &queue)
    {
        printing::TRPPrinterDevice::TPrinterStatus status;
        return printing::PrinterDevice().QueryStatus(queue, status) ? status.State : -1;
    }

    // IPP requests the server has answered so far, not counting the marks. The server logs a
    // request after its answer, but before it reads the next one: a mark request (Get-Jobs, which
    // the library does not send) whose log line has arrived shows that the lines before it are
    // complete.
    static int Requests()
    {
        const auto count = [](const std::string &log, const std::string &what) {
            int n = 0;
            for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1))
                ++n;
            return n;
        };
        const std::string path = gServer->Dir() + "/log/access_log";
        const int marks = count(ReadFile(path), " Get-Jobs ");
        ippDelete(cupsDoRequest(CUPS_HTTP_DEFAULT, ippNewRequest(IPP_OP_GET_JOBS), "/"));
        std::string log = ReadFile(path);
        for (int i = 0; i < 500 && count(log, " Get-Jobs ") <= marks; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            log = ReadFile(path);
        }
        EXPECT_EQ(count(log, " Get-Jobs "), marks + 1);
        return count(log, "\"POST ") - marks - 1;
    }

    // A settings file whose entries name these printers, in this order.
    static std::string Settings(const std::string &path, const std::vector<std::string> &printers)
    {
        std::string xml = "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<PrinterSet>\n";
        for (size_t i = 0; i < printers.size(); ++i)
            xml += "  <Report><Name>r" + std::to_string(i) + ".xml</Name><Printer><DriverName>" + printers[i] +
                   "</DriverName></Printer></Report>\n";
        WriteFile(path, xml + "</PrinterSet>\n");
        return path;
    }
};

} // namespace

TEST_F(BusyQueue, ASecondReportPrintsWhileTheFirstIsStillPrinting)
{
    const fx::ReportFiles f = fx::WriteReportFiles("busy_queue_print", fx::ModelConfigXml(), 3);
    const std::string setup = f.dir + "/PrintSet.xml";
    WriteFile(setup, fx::SettingsXml("report.xml", "Office", "", ""));
    const std::string hold = gServer->OutDir("Office") + "/.hold";
    const std::set<int> before = gServer->Jobs("Office");

    WriteFile(hold, "");   // the backend keeps the first job until the file is gone
    classlib::TSqliteDataSet data(f.db, "SELECT * FROM sales");
    std::string msg = "untouched";
    ASSERT_TRUE(report::PrintReport(f.templ, f.config, setup, false, false, 0, &data, nullptr, msg, nullptr))
        << classlib::toUtf8(msg);
    bool processing = false;
    for (int i = 0; i < 1000 && !processing; ++i) {
        processing = State("Office") == 4;
        if (!processing)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(processing);

    const bool second = report::PrintReport(f.templ, f.config, setup, false, false, 0, &data, nullptr, msg,
                                            nullptr);
    fs::remove(hold);
    EXPECT_TRUE(second);
    EXPECT_EQ(msg, "untouched") << classlib::toUtf8(msg);

    const std::vector<int> jobs = gServer->NewJobs(before, "Office");
    ASSERT_EQ(jobs.size(), 2u);
    for (int id : jobs) {
        const auto pdf = gServer->WaitForJobFile("Office", id);
        ASSERT_TRUE(pdf.has_value()) << id;
        EXPECT_NE(cups::PdfText(*pdf).find("SALES-TITLE"), std::string::npos) << id;
    }
}

TEST_F(BusyQueue, PrinterCheckAsksTheServerOncePerPrinter)
{
    const std::string dir = test::ScratchDir("busy_queue_check");
    printing::TRPPrinterDevice &device = printing::PrinterDevice();
    struct Case {
        std::vector<std::string> few, many;   // the same printers, in the same order at the end
        std::string message;
    };
    std::vector<std::string> stopped(2000, "Halted"), two;
    for (int i = 0; i < 1000; ++i) {
        two.push_back("Halted");
        two.push_back("Paused");
    }
    const Case cases[] = {
        {{"Halted"}, stopped, "当前打印机：【Halted】当前状态信息：不可用！"},
        {{"Halted", "Paused"}, two, "当前打印机：【Paused】当前状态信息：不可用！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.many.size());
        int counts[3];
        int n = 0;
        // The first check also loads the printers' capabilities once; the second is the measure.
        for (const auto *printers : {&c.few, &c.few, &c.many}) {
            ASSERT_TRUE(device.SelectPrinter("Office", true));
            const std::string file = Settings(dir + "/setup" + std::to_string(printers->size()) + ".xml", *printers);
            std::string msg;
            const int start = Requests();
            EXPECT_FALSE(report::CheckPrinter(file, msg));
            counts[n++] = Requests() - start;
            EXPECT_EQ(msg, c.message);
            EXPECT_EQ(device.DeviceName(), printers->back());
        }
        EXPECT_GT(counts[1], 0);
        EXPECT_EQ(counts[2], counts[1]);
    }
}
