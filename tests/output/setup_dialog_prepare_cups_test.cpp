// The page-setup dialog where a direct print asks for it: preparing the report shows it, and its
// outcome decides whether the run goes on with the dialog's settings.
#include "output/RvFormSetupDialog.h"

#include "../report_service/fixtures/requests/RequestFixtures.h"
#include "TestEnv.h"
#include "fixtures/setup_dialog/SetupDialogFixture.h"
#include "printing/PrinterDevice.h"
#include "report_service/RvReportUtil.h"

#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace quillmark;
using namespace quillmark::output;
using namespace quillmark::test::setupdialog;
namespace fx = quillmark::test::requests;

namespace {

// What one Prepare call left behind. The config is copied out because the report itself dies with
// PrepareWith.
struct Prepared {
    bool result = false;
    std::string msg;
    TPrintConfig config;
};

// Runs a direct print's preparation up to the setup dialog and lets `step` act as the user. The
// step must close the dialog, since Prepare does not return while it is open.
Prepared PrepareWith(const std::string &name, std::function<void(TRsSetupForm *)> step)
{
    printing::PrinterDevice().Refresh();
    const std::string dir = test::ScratchDir("setup_prepare_" + name);
    report::TRvReport report;
    report.SetProjectFile(fx::WriteSalesTemplate(dir));
    report.ConfigFile = WriteConfig(dir, "report.xml", fx::ModelConfigXml());
    report.SetupFile = EmptySettings(dir);
    report.Preview = false;
    report.ShowSetup = true;
    report.PrintConfig = LoadedConfig();
    // Armed before Prepare, because the dialog opens and closes inside that call.
    WhenModal<TRsSetupForm>(std::move(step));
    Prepared p;
    p.result = report.Prepare(p.msg, 0);
    // Copied whatever the result, so a cancelled run can be checked for settings that leaked
    // through.
    p.config = report.PrintConfig;
    return p;
}

} // namespace

TEST(SetupDialogPrepare, AcceptedDialogGoesOnWithItsSettings)
{
    Prepared p = PrepareWith("accept", [](TRsSetupForm *f) {
        EXPECT_EQ(f->ActivePage(), f->pgGeneral);
        ChooseItem(f->cmb_papers, QStringLiteral("A5"));
        QTest::mouseClick(f->Btn_OK, Qt::LeftButton);
    });
    EXPECT_TRUE(p.result) << p.msg;
    EXPECT_EQ(p.config.Paper, "A5");
    // The choice must reach the device as well as the record.
    EXPECT_EQ(printing::PrinterDevice().CurrentPaper().Name, "A5");
}

TEST(SetupDialogPrepare, CancelledDialogStopsTheRun)
{
    Prepared p = PrepareWith("cancel", [](TRsSetupForm *f) { QTest::mouseClick(f->Btn_Cancel, Qt::LeftButton); });
    EXPECT_FALSE(p.result);
    EXPECT_EQ(p.msg, "@cancel@");
    // The run stops with a marker as its message, and no paper name from the dialog is left in the
    // record.
    EXPECT_EQ(p.config.Paper, "");
}
