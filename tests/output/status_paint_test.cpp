// The progress window paints while a report is generated, although no event loop runs: once
// before the first page, then the progress text as the pages are made (throttled, the last
// page always).
#include "output/RvFormPreview.h"

#include "TestEnv.h"
#include "fixtures/drivers/PagedReport.h"
#include "fixtures/drivers/StatusPaints.h"
#include "output/RvFormStatus.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace quillmark;
using output::RvStatusForm;
using std::chrono::milliseconds;

namespace {

const std::string kGenerating = "正在生成第 ";

std::string PageText(int page)
{
    return "正在生成第 " + std::to_string(page) + " 页";
}

// Generates a report of `pages` pages under the progress window while `paints` records.
void Generate(int pages, test::drivers::StatusPaints &paints, int *windowPaintsAtFirstPage = nullptr)
{
    report::TRvReport report;
    ASSERT_TRUE(report.Project && report.NDRWriter);
    test::drivers::BuildPagedReport(report, pages);
    report.NDRWriter->OnPage = [&](int page) {
        if (page == 1 && windowPaintsAtFirstPage)
            *windowPaintsAtFirstPage = paints.WindowPaints();
    };
    paints.Clear();
    ASSERT_TRUE(output::GenerateReport(report));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(RvStatusForm, nullptr);
    output::ReleasePageStream(*report.NDRWriter);
}

// Without a throttle every page paints: the label's paints grow with the pages.
TEST(StatusPaint, TheLabelPaintsAsThePagesAreMadeAndMoreForMorePages)
{
    test::drivers::StatusPaints paints(milliseconds(0));
    int counts[2] = {0, 0};
    const int pages[2] = {50, 400};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(pages[i]);
        int windowPaintsAtFirstPage = 0;
        Generate(pages[i], paints, &windowPaintsAtFirstPage);
        counts[i] = paints.LabelPaints(kGenerating);
        // The window was painted, with its label still empty, before the first page.
        EXPECT_GT(windowPaintsAtFirstPage, 0);
        ASSERT_FALSE(paints.LabelTexts().empty());
        EXPECT_EQ(paints.LabelTexts().front(), "");
        EXPECT_EQ(paints.LabelTexts().back(), PageText(pages[i]));
    }
    EXPECT_GT(counts[0], 0);
    EXPECT_GT(counts[1], counts[0]);
    EXPECT_GE(counts[1], 400);
}

// With the throttle the first page's text paints at once and the last page's at the end,
// however fast the pages come.
TEST(StatusPaint, AThrottledRunPaintsTheFirstAndTheLastPage)
{
    test::drivers::StatusPaints paints(milliseconds(60000));
    Generate(300, paints);
    EXPECT_EQ(paints.LabelPaints(kGenerating), 2);
    std::vector<std::string> progress;
    for (const std::string &text : paints.LabelTexts())
        if (!text.empty())
            progress.push_back(text);
    const std::vector<std::string> expected = {PageText(1), PageText(300)};
    EXPECT_EQ(progress, expected);
}

} // namespace
