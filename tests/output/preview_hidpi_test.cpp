// The modal preview on a screen with a device pixel ratio of 2 (QT_SCALE_FACTOR=2, headless):
// the page is drawn at the screen's pixels, not at 1x and scaled up.
#include "fixtures/drivers/PagedReport.h"
#include "fixtures/preview/PreviewFixture.h"

#include "output/RvFormPreview.h"
#include "pack/NdrWriter.h"

#include <cmath>
#include <memory>

using namespace quillmark;
using namespace quillmark::test::preview;
using output::TRsPreviewForm;

TEST(PreviewAtPixelRatioTwo, ThePageIsDrawnAtTheScreensPixels)
{
    ASSERT_DOUBLE_EQ(qApp->devicePixelRatio(), 2.0);
    report::TRvReport report;
    ASSERT_TRUE(report.Project && report.NDRWriter);
    test::drivers::BuildPagedReport(report, 2);
    report.Preview = true;
    bool ran = false;
    OnModalPreview([&](TRsPreviewForm *form) {
        EXPECT_DOUBLE_EQ(form->ScrollBox1->devicePixelRatioF(), 2.0);
        const QImage &page = form->NDRPreview->PageImage();
        const QImage at1x = form->NDRPreview->RenderImage(1, form->NDRPreview->ScreenDpi());
        EXPECT_DOUBLE_EQ(page.devicePixelRatio(), 2.0);
        EXPECT_NEAR(page.width(), 2 * at1x.width(), 1);
        EXPECT_NEAR(page.height(), 2 * at1x.height(), 1);
        // The view keeps its size in the window's own units.
        QWidget *view = form->ScrollBox1->widget();
        ASSERT_NE(view, nullptr);
        EXPECT_NEAR(view->width(), at1x.width() + 2 * std::lround(at1x.width() / 100.0) +
                                       form->NDRPreview->ShadowDepth, 1);
        const QPixmap drawn = view->grab();
        EXPECT_DOUBLE_EQ(drawn.devicePixelRatio(), 2.0);
        EXPECT_NEAR(drawn.width(), 2 * view->width(), 1);
        SavePicture(form, "preview_modal_2x");
    }, ran);
    EXPECT_TRUE(output::ShowReportPreview(report));
    EXPECT_TRUE(ran);
}

// This program runs at a scale factor of 2, set before the application starts.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
