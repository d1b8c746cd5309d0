// The printer device against a print server of this test's own: refused jobs, a server that goes
// away, descriptions in Chinese.
#include "printing/PrinterDevice.h"

#include "classlib/Gbk.h"
#include "support/CupsTestUtil.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

using namespace quillmark::printing;
using namespace quillmark::test;

namespace {

// Runs the device against a private print server, so that queues can be closed, made default or
// lost without touching the environment's server. The fixture points libcups at that server's
// socket and writes a one-page A4 PDF to print. Each test then adds its queues first and
// constructs the device last, since the expected list and default are those present at
// construction.
class OwnServerDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Started());
        saved = cupsServer();
        cupsSetServer(server.Socket().c_str());
        pdf = server.Dir() + "/in.pdf";
        cups::MakePdf(pdf, 595, 842);
    }
    // Runs before the server member is destroyed, so libcups has left the private socket by the
    // time that server is stopped.
    void TearDown() override { cupsSetServer(saved.c_str()); }
    cups::OwnServer server{"device-own-server"};
    std::string saved, pdf;
};

} // namespace

TEST_F(OwnServerDevice, RefusedJobRaises)
{
    ASSERT_TRUE(server.AddQueue("Closed"));
    ASSERT_EQ(server.Run("cupsreject Closed"), 0);
    TRPPrinterDevice dev;
    // A queue that rejects jobs is still listed and can be selected; the refusal surfaces only
    // when a job is sent.
    ASSERT_TRUE(dev.SelectPrinter("Closed", true));
    EXPECT_THROW(dev.PrintPdfFile(pdf, "refused"), EPrintJobError);
    EXPECT_TRUE(std::filesystem::is_empty(server.Dir() + "/out/Closed"));
}

TEST_F(OwnServerDevice, ServerThatWentAwayRaisesAndKeepsTheSelection)
{
    ASSERT_TRUE(server.AddQueue("Gone"));
    TRPPrinterDevice dev;
    ASSERT_TRUE(dev.SelectPrinter("Gone", true));
    ASSERT_EQ(dev.Papers().size(), 7u);
    // The server keeps running; libcups is merely pointed at a socket path that has no listener,
    // which looks the same to the device.
    const std::string elsewhere = ScratchDir("device-gone") + "/none.sock";
    cupsSetServer(elsewhere.c_str());
    EXPECT_THROW(dev.PrintPdfFile(pdf, "lost"), EPrintingError);
    EXPECT_EQ(dev.DeviceName(), "Gone");
    EXPECT_EQ(dev.Papers().size(), 7u);
    EXPECT_TRUE(dev.FindPrinter("Gone"));   // known to the device
    TRPPrinterDevice::TPrinterStatus status;
    // FindPrinter answers from the list already read, while a status needs a reply from the server
    // and so fails.
    EXPECT_FALSE(dev.QueryStatus("Gone", status));
}

TEST_F(OwnServerDevice, DescriptionAndTitleInChinese)
{
    const std::string info = "财务室打印机";
    ASSERT_TRUE(server.AddQueue("Finance", "-D '" + quillmark::classlib::toUtf8(info) + "'"));
    ASSERT_EQ(server.Run("lpadmin -d Finance"), 0);
    TRPPrinterDevice dev;
    EXPECT_EQ(dev.DeviceName(), "Finance");
    // The queue is created with UTF-8 text, and the device must hand it back in the program's own
    // encoding.
    EXPECT_EQ(dev.Description(), info);
    const std::string title = "二月份销售报表";
    int id = dev.PrintPdfFile(pdf, title);
    std::string path = server.Dir() + "/out/Finance/" + std::to_string(id) + ".title";
    // Printing returns the job id before the backend has necessarily written its files, so this
    // polls for up to 500 x 20 ms, about 10 s.
    for (int i = 0; i < 500 && !std::filesystem::exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ReadFile(path), quillmark::classlib::toUtf8(title) + "\n");
}

TEST_F(OwnServerDevice, DefaultDestinationIsSelectedAtStart)
{
    ASSERT_TRUE(server.AddQueue("First"));
    ASSERT_TRUE(server.AddQueue("Second"));
    ASSERT_EQ(server.Run("lpadmin -d Second"), 0);
    TRPPrinterDevice dev;
    EXPECT_EQ(dev.Printers().size(), 2u);
    EXPECT_EQ(dev.DeviceName(), "Second");
    // The index counts from zero, so the default is found by name and not taken as the first
    // entry.
    EXPECT_EQ(dev.PrinterIndex(), 1);
}
