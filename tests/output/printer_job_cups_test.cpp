// The printer renderer's print job: its document goes to the print server while it is drawn,
// and a document that fails half-way leaves a cancelled job, never a printed one.
#include "output/RvPrinter.h"

#include "../printing/support/CupsTestUtil.h"
#include "pack/NdrStream.h"
#include "printing/PrinterDevice.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace quillmark;
namespace tc = quillmark::test::cups;

namespace {

// Watches a print job from inside the rendering that produces it. The fixture selects the queue,
// Render draws the pages, and the OnPageRendered callback asks the server for the newest job
// midway. One test lets the document finish and reads the delivered PDF; the other throws from the
// callback and expects a cancelled job without a file.
constexpr const char *kQueue = "Office";

void BuildPages(pack::TRvPageStream &stream, int pages)
{
    const pack::TStreamFont cell{"宋体", 9.0};
    for (int p = 1; p <= pages; ++p) {
        stream.BeginPage(8.5, 11.0);
        const int font = stream.FontIndex(cell);
        stream.AddText(1.0f, 1.0f, 4.0f, 0.2f, "第" + std::to_string(p) + "页 page" + std::to_string(p),
                       font, pack::pjLeft, false);
    }
}

struct JobInfo {
    int id = 0;
    ipp_jstate_t state = IPP_JSTATE_PENDING;
};

// The newest job of the queue, of every state.
JobInfo NewestJob()
{
    cups_job_t *jobs = nullptr;
    // The 0 asks for the jobs of all users, and finished or cancelled ones count too. Job ids
    // rise, so the highest is the newest; an empty queue or a failed query leaves id 0.
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, kQueue, 0, CUPS_WHICHJOBS_ALL);
    JobInfo newest;
    for (int i = 0; i < count; ++i)
        if (jobs[i].id > newest.id)
            newest = {jobs[i].id, jobs[i].state};
    cupsFreeJobs(count, jobs);
    return newest;
}

class PrinterJob : public ::testing::Test {
protected:
    void SetUp() override
    {
        printing::TRPPrinterDevice &device = printing::PrinterDevice();
        device.Refresh();
        // The renderer is given no queue name in these tests, so the device must have it selected
        // before Render.
        ASSERT_TRUE(device.SelectPrinter(kQueue, true));
    }
};

TEST_F(PrinterJob, TheJobExistsWhileItsDocumentIsDrawnAndPrintsEveryPage)
{
    pack::TRvPageStream stream;
    BuildPages(stream, 6);
    output::TRvPrinter printer;
    printer.PageStream = &stream;
    const int before = NewestJob().id;
    JobInfo during;
    int rendered = 0;
    printer.OnPageRendered = [&](int page) {
        ++rendered;
        if (page == 4)
            during = NewestJob();
    };
    const int id = printer.Render();
    EXPECT_EQ(rendered, 6);
    ASSERT_GT(id, before);
    // The job was created before the document was complete, and waited for it.
    EXPECT_EQ(during.id, id);
    // Pending (3) and held (4) lie below processing (5). JobInfo's default state would pass as
    // well, so the id comparison above is what proves a job was found.
    EXPECT_LT(during.state, IPP_JSTATE_PROCESSING);
    const auto pdf = tc::WaitForJobFile(kQueue, id);
    ASSERT_TRUE(pdf);
    EXPECT_EQ(tc::PdfPages(*pdf), 6);
    EXPECT_NE(tc::PdfText(*pdf, 6).find("page6"), std::string::npos);
}

TEST_F(PrinterJob, ADocumentFailingHalfWayCancelsItsJob)
{
    pack::TRvPageStream stream;
    BuildPages(stream, 6);
    output::TRvPrinter printer;
    printer.PageStream = &stream;
    const int before = NewestJob().id;
    int jobDuring = 0;
    printer.OnPageRendered = [&](int page) {
        if (page == 3) {
            // Render returns no id when it throws, so the job's id is noted before that.
            jobDuring = NewestJob().id;
            throw std::runtime_error("stopped at page 3");
        }
    };
    EXPECT_THROW(printer.Render(), std::runtime_error);
    ASSERT_GT(jobDuring, before);
    const JobInfo after = NewestJob();
    EXPECT_EQ(after.id, jobDuring);
    EXPECT_EQ(after.state, IPP_JSTATE_CANCELED);
    // That no file arrives can only be shown by waiting out a limit, here a short one.
    EXPECT_FALSE(tc::WaitForJobFile(kQueue, jobDuring, 1500));
}

} // namespace
