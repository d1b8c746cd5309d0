// The paper of a page without its own size comes from the printer device's current form; the
// rendered PDF, submitted as a job, keeps the page size.
#include <gtest/gtest.h>

#include <QDir>
#include <cstdlib>

#include "TestEnv.h"
#include "pack/Render.h"
#include "printing/PrinterDevice.h"
#include "support/EngineSupport.h"

using namespace quillmark;
using namespace quillmark::pack;
using quillmark::test::ReportFixture;
using quillmark::test::RunCommand;

namespace {

// Returns 0 once the device is set up, -1 when the printer can't be selected and -2 when the paper
// can't. A null paper skips the paper step and leaves the form that selecting the printer gave.
// The device is shared by the tests, so each of them selects before it generates.
int SelectPaper(const char *printer, const char *paper, bool landscape)
{
    auto &device = printing::PrinterDevice();
    if (!device.SelectPrinter(printer, true))
        return -1;
    if (paper && !device.SelectPaper(paper, false))
        return -2;
    if (printing::TDevMode *dm = device.LockDevMode()) {
        // A device mode's dmFields says which members count, so the orientation bit is set along
        // with the value. Portrait is written out too, so a case does not lean on the orientation
        // of the one before.
        dm->dmFields |= printing::DM_ORIENTATION;
        dm->dmOrientation = landscape ? printing::DMORIENT_LANDSCAPE : printing::DMORIENT_PORTRAIT;
        device.UnlockDevMode();
    }
    device.SetDevModeChanged(true);
    return 0;
}

} // namespace

TEST(EnginePaper, PageTakesTheDevicesCurrentForm)
{
    // Sizes are in inches: A4 is 210 / 25.4 = 8.27 wide, and landscape Letter swaps 8.5 x 11 into
    // 11 x 8.5.
    struct Case { const char *printer; const char *paper; bool landscape; double w, h; };
    const Case cases[] = {
        {"Office", "A4", false, 210 / 25.4, 297 / 25.4},
        {"Office", "Letter", true, 11.0, 8.5},
        {"Label", nullptr, false, 4.0, 6.0},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(SelectPaper(c.printer, c.paper, c.landscape), 0) << c.printer;
        ReportFixture f;
        f.AddText(f.AddBand(0.3), 0, 0, "x");
        ASSERT_EQ(f.Generate(), 1);
        EXPECT_NEAR(f.Stream.Page(0).Width, c.w, 0.01) << c.printer << " " << (c.paper ? c.paper : "");
        EXPECT_NEAR(f.Stream.Page(0).Height, c.h, 0.01) << c.printer << " " << (c.paper ? c.paper : "");
    }
}

TEST(EnginePaper, RenderedPdfIsAcceptedAsAJob)
{
    ASSERT_EQ(SelectPaper("Office", "A4", false), 0);
    ReportFixture f;
    f.AddText(f.AddBand(0.3), 0, 0, "Job text");
    ASSERT_EQ(f.Generate(), 1);
    TRPRender render;
    render.PageStream = &f.Stream;
    QByteArray pdf = render.RenderPdfBytes(1, 9999, printing::PrinterDevice().YDPI(), "engine job");
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    const int job = printing::PrinterDevice().PrintPdfData(pdf.toStdString(), "engine job");
    ASSERT_GT(job, 0);
    const char *cupsDir = std::getenv("QM_CUPS_DIR");
    ASSERT_NE(cupsDir, nullptr);
    const std::string out = std::string(cupsDir) + "/out/Office/" + std::to_string(job) + ".pdf";
    // The job is written asynchronously. A missing or half-written file makes pdfinfo fail, so the
    // loop tries up to 1000 times with 0.02 seconds between.
    bool done = false;
    for (int i = 0; i < 1000 && !done; ++i) {
        done = RunCommand("pdfinfo '" + out + "' >/dev/null 2>&1").exitCode == 0;
        if (!done)
            RunCommand("sleep 0.02");
    }
    ASSERT_TRUE(done) << out;
    // pdfinfo reports points: 210 / 25.4 * 72 = 595.28, the width of A4.
    EXPECT_NE(RunCommand("pdfinfo '" + out + "'").output.find("595"), std::string::npos);
    EXPECT_NE(RunCommand("pdftotext '" + out + "' -").output.find("Job text"), std::string::npos);
}
