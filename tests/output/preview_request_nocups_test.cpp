// ShowNoFormReport on a machine without printers: the earlier embedded window still goes, the
// request stops with its message and creates no report object.
#include "quillmark/Quillmark.h"

#include "fixtures/drivers/PagedReport.h"
#include "fixtures/preview/PreviewFixture.h"

#include "output/RvFormPreview.h"
#include "printing/PrinterDevice.h"
#include "report_service/RvReportUtil.h"
#include "report_service/RvrptGlobal.h"

#include <memory>

using namespace quillmark;
using namespace quillmark::test::preview;
using output::RsPreviewFormEx;
using output::TRsPreviewFormEx;

// An embedded two-page preview is opened first, so the request has an earlier window to remove
// before it stops for lack of a printer.
TEST(PreviewRequestWithoutPrinters, TheEarlierWindowGoesAndTheRequestStops)
{
    printing::PrinterDevice().Refresh();
    QWidget host;
    host.resize(400, 300);
    auto report = std::make_unique<report::TRvReport>();
    ASSERT_TRUE(report->Project);
    test::drivers::BuildPagedReport(*report, 2);
    report->Preview = true;
    report->SetPreviewParent(&host);
    report->SetEmbeddedPreview(true);
    // release() hands the report to the embedded window, which frees it together with itself.
    ASSERT_TRUE(output::ShowReportPreviewEmbedded(*report.release()));
    // QPointer turns null once the widget is destroyed, so the later check touches no freed
    // memory.
    QPointer<TRsPreviewFormEx> earlier(RsPreviewFormEx);
    ASSERT_FALSE(earlier.isNull());

    const std::string dir = test::ScratchDir("preview_request_nocups");
    TPrintEvent event;
    // The address of a local gives event.Data a known value, so the request's leaving it alone can
    // be checked.
    int marker = 0;
    event.Data = &marker;
    std::string msg = "old";
    EXPECT_FALSE(report::ShowNoFormReport(&host, dir + "/none.qrt", dir + "/none.xml", dir + "/none.set",
                                          nullptr, nullptr, event, msg, nullptr, nullptr, 0, 0, 0, false, 0));
    EXPECT_EQ(msg, "当前系统没有安装打印机！");
    EXPECT_TRUE(earlier.isNull());
    EXPECT_EQ(RsPreviewFormEx, nullptr);
    EXPECT_EQ(event.Data, &marker);
    EXPECT_EQ(event.Code, nullptr);
    EXPECT_FALSE(report::PaperSaved);
    // Project would stay null while the earlier window's report still held the connection name.
    report::TRvReport probe;
    EXPECT_NE(probe.Project, nullptr) << "no report object is left behind";
}
