// Direct print on a private print server of these tests' own: page ranges, one job per copy,
// the progress window, the release of the page stream, and the clean-up when generation or
// printing fails.
#include "output/RvFormPreview.h"

#include "../printing/support/CupsTestUtil.h"
#include "TestEnv.h"
#include "classlib/Gbk.h"
#include "fixtures/drivers/PagedReport.h"
#include "fixtures/drivers/PdfContent.h"
#include "fixtures/drivers/StatusCloses.h"
#include "output/RvFormStatus.h"
#include "printing/PrinterDevice.h"

#include <QApplication>
#include <QLabel>
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>
#include <memory>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace quillmark;
using output::RvStatusForm;
namespace tc = quillmark::test::cups;

namespace {

// Prints a generated report through output::PrintReportDirect on a CUPS server started for this
// suite, then reads the job files back to see which pages arrived. The suite set-up makes one
// queue that takes jobs and one that refuses them; SetUp builds a fresh report whose OnPage
// callback notes the progress window's label in seen_. PrintAndCheckPages stores the queue's job
// ids in before_ ahead of the print and JobFiles takes the difference, so JobFiles has to follow a
// print. The failure tests call the driver themselves, because they expect an exception and a
// different state afterwards.
constexpr const char *kQueue = "Drivers";           // prints into its own folder
constexpr const char *kRejecting = "DriversReject"; // refuses every job

// The print server of these tests alone, so that the shared one keeps its queues.
std::unique_ptr<tc::OwnServer> gServer;

// labels grows by one for each page generated while a progress window exists; visiblePages counts
// the stricter case, a window that is visible and whose label is the writer's. Both must equal the
// number of generated pages.
struct ProgressSeen {
    std::vector<std::string> labels;
    int visiblePages = 0;
};

class DriverPrint : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        gServer = std::make_unique<tc::OwnServer>("driver-print-server");
        ASSERT_TRUE(gServer->Started());
        ASSERT_TRUE(gServer->AddQueue(kQueue));
        ASSERT_TRUE(gServer->AddQueue(kRejecting));
        // The queue still exists and can be selected as the printer, so the refusal comes when a
        // job is sent, after the pages have been generated.
        ASSERT_EQ(gServer->Run(std::string("cupsreject ") + kRejecting), 0);
        gServer->Use();
    }

    static void TearDownTestSuite()
    {
        gServer->StopUsing();
        gServer.reset();
    }

    void SetUp() override
    {
        // Selected anew for each test, because the refusal test switches to kRejecting and does
        // not switch back.
        ASSERT_TRUE(printing::PrinterDevice().SelectPrinter(kQueue, true));
        report_ = std::make_unique<report::TRvReport>();
        ASSERT_TRUE(report_->Project && report_->NDRWriter);
        test::drivers::BuildPagedReport(*report_, 5);
        Writer().Title = "直接打印测试";
        report_->PrintConfig.Valid = true;
        report_->PrintConfig.RangeType = 0;
        report_->PrintConfig.Copies = 1;
        // A page generated without a progress window adds no label, so the size check in
        // PrintAndCheckPages fails if the window appears late or goes early.
        Writer().OnPage = [this](int) {
            if (RvStatusForm != nullptr) {
                seen_.labels.push_back(classlib::fromQString(RvStatusForm->StatusLabel->text()));
                if (RvStatusForm->isVisible() && Writer().StatusLabel == RvStatusForm->StatusLabel)
                    ++seen_.visiblePages;
            }
        };
    }

    void TearDown() override
    {
        // No event loop runs between the tests, so objects waiting in deleteLater are freed here
        // by hand before the window pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(RvStatusForm, nullptr);
        report_.reset();
    }

    // Runs the driver and checks what every completed direct print leaves behind.
    void PrintAndCheck() { PrintAndCheckPages(5); }
    // `pages` is the number of pages generated, not printed: a range of 2 to 3 in a five-page
    // report still expects 5 labels. seen_ is not cleared here, so a second call in the same test
    // would count the first run's labels too.
    void PrintAndCheckPages(int pages)
    {
        // A non-empty start value, so that the empty text expected below proves the driver cleared
        // it.
        std::string msg = "stale";
        before_ = gServer->Jobs(kQueue);
        test::drivers::StatusCloses closes;
        EXPECT_TRUE(output::PrintReportDirect(*report_, msg));
        EXPECT_EQ(closes.Count(), 1);                   // closed after printing, then freed
        EXPECT_EQ(msg, "");
        EXPECT_TRUE(report_->Generated);
        EXPECT_EQ(RvStatusForm, nullptr);               // closed and freed
        EXPECT_EQ(Writer().StatusLabel, nullptr);
        EXPECT_EQ(Writer().Stream(), nullptr);          // released after printing
        EXPECT_FALSE(report_->Project->Active());       // closed on the normal path
        EXPECT_EQ(static_cast<int>(seen_.labels.size()), pages);   // every page generated
        EXPECT_EQ(seen_.visiblePages, pages);
    }

    // The PDF of each new job of the queue, in job order.
    std::vector<std::string> JobFiles()
    {
        std::vector<std::string> files;
        for (int id : gServer->NewJobs(before_, kQueue)) {
            auto file = gServer->WaitForJobFile(kQueue, id);
            // A missing file is reported and skipped; the caller's comparison of the file count
            // then fails as well. ASSERT_TRUE is not possible in a function that returns a value.
            EXPECT_TRUE(file.has_value()) << "job " << id << " wrote no file";
            if (file) {
                files.push_back(*file);
                EXPECT_EQ(gServer->JobTitle(kQueue, id), classlib::toUtf8("直接打印测试"));
            }
        }
        return files;
    }

    pack::TRvNDRWriter &Writer() { return *report_->NDRWriter; }

    std::unique_ptr<report::TRvReport> report_;
    ProgressSeen seen_;
    std::set<int> before_;
};

// The fields up to copies go into PrintConfig; jobs and pages are what must come out. For
// range_with_two_copies, pages 4 to 5 with copies 2 expect two jobs of two pages each.
struct RangeCase {
    const char *name;
    bool valid;
    int rangeType, pageFrom, pageTo, copies;
    int jobs;
    std::vector<int> pages;   // pages each job prints
};

// GoogleTest finds this overload by argument type and shows the case name instead of the raw bytes
// of the struct.
void PrintTo(const RangeCase &c, std::ostream *os) { *os << c.name; }

class DriverPrintRange : public DriverPrint, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(DriverPrintRange, PrintsTheRangeOncePerCopy)
{
    const RangeCase &c = GetParam();
    report_->PrintConfig.Valid = c.valid;
    report_->PrintConfig.RangeType = c.rangeType;
    report_->PrintConfig.PageFrom = c.pageFrom;
    report_->PrintConfig.PageTo = c.pageTo;
    report_->PrintConfig.Copies = c.copies;
    PrintAndCheck();
    EXPECT_EQ(seen_.labels.front(), "正在生成第 1 页");

    const std::vector<std::string> files = JobFiles();
    ASSERT_EQ(static_cast<int>(files.size()), c.jobs);
    for (const std::string &file : files) {
        EXPECT_EQ(tc::PdfPages(file), static_cast<int>(c.pages.size())) << file;
        const std::string text = tc::PdfText(file);
        for (int page = 1; page <= 5; ++page) {
            const bool wanted = std::find(c.pages.begin(), c.pages.end(), page) != c.pages.end();
            // Checks unwanted pages as well as wanted ones: for the range 2 to 3, PAGE-1, PAGE-4
            // and PAGE-5 must be absent. The search is by substring, so it works for one-digit
            // pages; in a longer report PAGE-1 would also match PAGE-10.
            EXPECT_EQ(text.find("PAGE-" + std::to_string(page)) != std::string::npos, wanted)
                << file << " page " << page;
        }
    }
}

// Range type 0 ignores the bounds, so 2 to 3 still prints five pages, while types 1 and 2 apply
// them. Copies of 0 or -4 count as one. A range of 3 to 40 is cut to 3 to 5, and 7 to 9 leaves no
// page and therefore no job, even with two copies. The names become test name suffixes, so they
// must be unique and use letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, DriverPrintRange,
    ::testing::Values(
        RangeCase{"range_2_to_3", true, 1, 2, 3, 1, 1, {2, 3}},
        RangeCase{"all_pages_three_copies", true, 0, 2, 3, 3, 3, {1, 2, 3, 4, 5}},
        RangeCase{"range_with_two_copies", true, 2, 4, 5, 2, 2, {4, 5}},
        RangeCase{"copies_zero_is_one", true, 0, 0, 0, 0, 1, {1, 2, 3, 4, 5}},
        RangeCase{"negative_copies_is_one", true, 0, 0, 0, -4, 1, {1, 2, 3, 4, 5}},
        RangeCase{"invalid_config_prints_all", false, 1, 2, 3, 1, 1, {1, 2, 3, 4, 5}},
        RangeCase{"range_to_9999", true, 1, 4, 9999, 1, 1, {4, 5}},
        RangeCase{"range_past_the_end_is_cut", true, 1, 3, 40, 1, 1, {3, 4, 5}},
        RangeCase{"range_outside_the_report_prints_nothing", true, 1, 7, 9, 2, 0, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// The job is drawn by the library's printer renderer: a 9.4-point text carries the height of
// exactly 9 points at the printer's 600 dpi (75 units), where the screen rule would give 78.
TEST_F(DriverPrint, JobsAreDrawnWithThePrinterTextRules)
{
    test::drivers::BuildPagedReport(*report_, 2, 9.4);
    PrintAndCheckPages(2);
    const std::vector<std::string> files = JobFiles();
    ASSERT_EQ(files.size(), 1u);
    const QByteArray pdf = QByteArray::fromStdString(test::ReadFile(files[0]));
    const std::vector<double> sizes = test::drivers::FontSizes(test::drivers::PdfContent(pdf));
    // Without this check an empty list would let the loop below pass untested.
    ASSERT_FALSE(sizes.empty());
    // At 72 points to the inch, 9 x 600 / 72 = 75, while 9.4 x 600 / 72 = 78.3.
    for (double size : sizes)
        EXPECT_EQ(size, 75.0);
}

TEST_F(DriverPrint, AFailingGenerationSendsNothingAndCleansUp)
{
    // Replaces the recording callback from SetUp, so seen_ stays empty. Pages 1 and 2 are
    // generated before the exception.
    Writer().OnPage = [](int page) {
        if (page == 3)
            throw std::runtime_error("generation fails on page 3");
    };
    const std::set<int> before = gServer->Jobs(kQueue);
    std::string msg = "stale";
    EXPECT_THROW(output::PrintReportDirect(*report_, msg), std::runtime_error);
    // The text is cleared although the driver raises; the error itself travels in the exception.
    EXPECT_EQ(msg, "");
    EXPECT_EQ(RvStatusForm, nullptr);
    EXPECT_EQ(Writer().StatusLabel, nullptr);
    EXPECT_EQ(Writer().Stream(), nullptr);
    EXPECT_TRUE(report_->Project->Active());   // left open after a failure
    EXPECT_TRUE(gServer->NewJobs(before, kQueue).empty());
}

TEST_F(DriverPrint, APrinterThatRefusesTheJobRaisesAfterTheCleanUp)
{
    ASSERT_TRUE(printing::PrinterDevice().SelectPrinter(kRejecting, true));
    // Two copies would mean two jobs; the refusal has to end the run with neither of them in the
    // queue.
    report_->PrintConfig.Copies = 2;
    const std::set<int> before = gServer->Jobs(kRejecting);
    std::string msg = "stale";
    test::drivers::StatusCloses closes;
    EXPECT_ANY_THROW(output::PrintReportDirect(*report_, msg));
    EXPECT_EQ(closes.Count(), 1);   // closed, then freed, also after a failure
    EXPECT_EQ(msg, "");
    EXPECT_EQ(RvStatusForm, nullptr);
    EXPECT_EQ(Writer().StatusLabel, nullptr);
    EXPECT_EQ(Writer().Stream(), nullptr);
    EXPECT_TRUE(report_->Project->Active());
    EXPECT_TRUE(gServer->NewJobs(before, kRejecting).empty());   // nothing left in its queue
    // is_empty raises for a missing path, so the queue's output folder must exist even though no
    // job wrote to it.
    EXPECT_TRUE(std::filesystem::is_empty(gServer->OutDir(kRejecting)));
}

} // namespace
