// A direct print keeps the progress window after generation and shows in it the page being
// printed while the document is made and sent to the print server.
#include "output/RvFormPreview.h"

#include "../printing/support/CupsTestUtil.h"
#include "TestEnv.h"
#include "fixtures/drivers/PagedReport.h"
#include "fixtures/drivers/StatusPaints.h"
#include "output/RvFormStatus.h"
#include "printing/PrinterDevice.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace quillmark;
using output::RvStatusForm;
namespace tc = quillmark::test::cups;
using std::chrono::milliseconds;

namespace {

constexpr const char *kQueue = "StatusPrint";
std::unique_ptr<tc::OwnServer> gServer;

std::string Generating(int page) { return "正在生成第 " + std::to_string(page) + " 页"; }
std::string Printing(int page) { return "正在打印第 " + std::to_string(page) + " 页"; }

class StatusPrint : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        gServer = std::make_unique<tc::OwnServer>("status-print-server");
        ASSERT_TRUE(gServer->Started());
        ASSERT_TRUE(gServer->AddQueue(kQueue));
        gServer->Use();
    }
    static void TearDownTestSuite()
    {
        gServer->StopUsing();
        gServer.reset();
    }
};

TEST_F(StatusPrint, TheWindowShowsThePageBeingPrinted)
{
    constexpr int kPages = 12;
    struct Case {
        const char *name;
        milliseconds interval;
        std::vector<int> shown;   // printed pages whose text is painted, per copy
    } cases[] = {
        {"every page", milliseconds(0), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        // The generation's last page was just painted: each copy shows its last page.
        {"throttled: the last page of each copy", milliseconds(60000), {kPages}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(printing::PrinterDevice().SelectPrinter(kQueue, true));
        report::TRvReport report;
        ASSERT_TRUE(report.Project && report.NDRWriter);
        test::drivers::BuildPagedReport(report, kPages);
        report.PrintConfig.Valid = true;
        report.PrintConfig.Copies = 2;
        const std::set<int> before = gServer->Jobs(kQueue);
        test::drivers::StatusPaints paints(c.interval);
        std::string msg;
        ASSERT_TRUE(output::PrintReportDirect(report, msg));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(RvStatusForm, nullptr);
        EXPECT_EQ(gServer->NewJobs(before, kQueue).size(), 2u);

        // What the label showed after the last page was generated: the printed pages, copy
        // after copy, in the same window.
        const std::vector<std::string> &texts = paints.LabelTexts();
        auto last = std::find(texts.begin(), texts.end(), Generating(kPages));
        ASSERT_NE(last, texts.end());
        std::vector<std::string> expected;
        for (int copy = 0; copy < 2; ++copy)
            for (int page : c.shown)
                expected.push_back(Printing(page));
        EXPECT_EQ(std::vector<std::string>(last + 1, texts.end()), expected);
    }
}

} // namespace
