// Printer checks against printers that are busy printing or refuse jobs, on a print server of
// this test's own (so that the shared test server keeps its queues).
#include "output/PrinterCheck.h"

#include "../printing/support/CupsTestUtil.h"
#include "printing/PrinterDevice.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

using namespace quillmark;
using namespace quillmark::test;

namespace {

// Runs the printer checks against queues whose state the test itself controls. SetUp starts an
// empty CUPS server in a scratch folder and points this process's CUPS client at its socket;
// AddQueue then creates a queue that delivers into a folder under out, and Run drives it with the
// command-line tools. The server handles jobs on its own time, so the busy test polls for the
// wanted state before it compares results and messages.
class OwnServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = ScratchDir("check-busy");
        script_ = SourcePath("tests/printing/cups-fixture.sh");
        ASSERT_EQ(RunCommand("bash '" + script_ + "' start '" + dir_ + "' empty 2>&1").exitCode, 0);
        saved_ = cupsServer();
        cupsSetServer((dir_ + "/run/cups.sock").c_str());
    }
    void TearDown() override
    {
        // The client goes back to the saved server first, so that later tests in this process do
        // not talk to a socket that is gone.
        cupsSetServer(saved_.c_str());
        RunCommand("bash '" + script_ + "' stop '" + dir_ + "'");
    }
    int Run(const std::string &command)
    {
        // The tools are separate processes that cupsSetServer does not reach, so they get the
        // socket through the environment.
        return RunCommand("CUPS_SERVER='" + dir_ + "/run/cups.sock' " + command + " >/dev/null 2>&1").exitCode;
    }
    void AddQueue(const std::string &name, const std::string &query = "")
    {
        RunCommand("mkdir -p '" + dir_ + "/out/" + name + "' && chmod 777 '" + dir_ + "/out/" + name + "'");
        // After -p, the option -E enables the queue and lets it accept jobs; placed before -p it
        // would ask for encryption instead.
        ASSERT_EQ(Run("lpadmin -p " + name + " -E -v 'qmpdf:" + dir_ + "/out/" + name + query + "' -P '" +
                      SourcePath("tests/fixtures/printers/office.ppd") + "'"), 0);
    }
    int State(const std::string &name)
    {
        printing::TRPPrinterDevice::TPrinterStatus status;
        // A failed query gives -1, which equals no IPP printer state, so WaitForState simply tries
        // again.
        return printing::PrinterDevice().QueryStatus(name, status) ? status.State : -1;
    }
    bool WaitForState(const std::string &name, int state)
    {
        // 500 tries with 20 ms between them give the server at least 10 seconds. A state that
        // passes between two polls is missed, hence the held jobs.
        for (int i = 0; i < 500; ++i) {
            if (State(name) == state)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    bool WaitForReason(const std::string &name, const std::string &reason)
    {
        for (int i = 0; i < 500; ++i) {
            printing::TRPPrinterDevice::TPrinterStatus status;
            if (printing::PrinterDevice().QueryStatus(name, status))
                for (const std::string &r : status.Reasons)
                    if (r == reason)
                        return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    std::string dir_, script_, saved_;
};

} // namespace

// A queue that works through a job takes the next one: "processing" is ready, and only the
// printer's reasons refuse it (the backend holds the job while <out>/.hold exists and reports
// the reason written into <out>/.reason).
TEST_F(OwnServer, PrinterBusyPrintingIsReadyUnlessItsReasonsSayOtherwise)
{
    AddQueue("Busy");
    const std::string out = dir_ + "/out/Busy";
    const std::string pdf = dir_ + "/in.pdf";
    cups::MakePdf(pdf, 595, 842);
    struct Case {
        const char *reason;   // "" none
        bool ready;
    } cases[] = {{"", true}, {"offline-report", false}, {"media-empty-error", false}, {"", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reason);
        // The hold must exist before lp runs, or the job could finish before state 4 (processing)
        // is ever seen.
        WriteFile(out + "/.hold", "");
        if (*c.reason)
            WriteFile(out + "/.reason", c.reason);
        ASSERT_EQ(Run("lp -d Busy '" + pdf + "'"), 0);
        ASSERT_TRUE(WaitForState("Busy", 4));
        // The state can turn to processing before the backend's reason arrives; checking too early
        // would find the printer ready.
        if (*c.reason)
            ASSERT_TRUE(WaitForReason("Busy", c.reason));
        std::string msg = "keep", msgEx = "keep";
        EXPECT_EQ(output::CheckPrinterState("Busy", msg), c.ready);
        EXPECT_EQ(output::CheckPrinterStateEx("Busy", msgEx), c.ready);
        EXPECT_EQ(msg, c.ready ? "keep" : "当前打印机：【Busy】当前状态信息：不可用！");
        EXPECT_EQ(msgEx, c.ready ? "keep" : "当前打印机:[Busy]当前状态信息:不可用！");
        // Removing a file that does not exist is no error, so the cases without a reason pass here
        // too. Waiting for state 3 (idle) keeps the next case from mistaking this job for its own.
        std::filesystem::remove(out + "/.reason");
        std::filesystem::remove(out + "/.hold");
        ASSERT_TRUE(WaitForState("Busy", 3));
    }
    std::string after = "keep";
    EXPECT_TRUE(output::CheckPrinterState("Busy", after));
    EXPECT_EQ(after, "keep");
}

TEST_F(OwnServer, IdlePrinterPassesAndLeavesTheMessage)
{
    AddQueue("Idle");
    std::string msg = "keep", msgEx = "keep";
    EXPECT_TRUE(output::CheckPrinterState("Idle", msg));
    EXPECT_TRUE(output::CheckPrinterStateEx("Idle", msgEx));
    EXPECT_EQ(msg, "keep");
    EXPECT_EQ(msgEx, "keep");
    EXPECT_TRUE(output::PrinterInstalled());
}

TEST_F(OwnServer, PrinterThatRejectsJobsIsNotAvailable)
{
    AddQueue("Closed");
    // A rejecting queue is still idle, so the state number alone would not reveal it.
    ASSERT_EQ(Run("cupsreject Closed"), 0);
    std::string msg;
    EXPECT_FALSE(output::CheckPrinterState("Closed", msg));
    EXPECT_EQ(msg, "当前打印机：【Closed】当前状态信息：不可用！");
    ASSERT_EQ(Run("cupsaccept Closed"), 0);
    EXPECT_TRUE(output::CheckPrinterState("Closed", msg));
}
