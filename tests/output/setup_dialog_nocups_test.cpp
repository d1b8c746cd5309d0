// The page-setup dialog on a print server without printers.
#include "output/RvFormSetupDialog.h"

#include "TestEnv.h"
#include "fixtures/setup_dialog/SetupDialogFixture.h"
#include "printing/PrinterDevice.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace quillmark;
using namespace quillmark::output;
using namespace quillmark::test::setupdialog;

// ShowSetupForm has to give up before it builds a dialog. The checks look at each thing it could
// have altered: the message, the record, the global form pointer and the settings file.
TEST(SetupDialogNoPrinter, ReportsItAndShowsNothing)
{
    const std::string dir = test::ScratchDir("SetupDialogNoPrinter");
    const std::string setup = EmptySettings(dir);
    // Taken before the call, so the last check can compare the settings file's whole content.
    const std::string before = test::ReadFile(setup);
    const std::string list = WriteConfig(dir, "sales.xml", kListConfig);
    TPrintConfig config = LoadedConfig();
    config.Paper = "A4";
    // Should a dialog open after all, it is closed again and the test fails.
    const ModalCloser probe;
    std::string msg = "untouched";
    EXPECT_FALSE(ShowSetupForm(setup, list, 3, 2, 50, config, msg, 0));
    EXPECT_EQ(msg, "请先安装打印机！");
    EXPECT_FALSE(probe.Shown());
    EXPECT_EQ(config.Paper, "A4");
    EXPECT_EQ(config.Copies, 1);
    // None of the 3, 2 and 50 passed in may turn up in the record.
    EXPECT_EQ(config.Scale, 100);
    EXPECT_EQ(RsSetupForm, nullptr);
    EXPECT_EQ(test::ReadFile(setup), before);
}

TEST(SetupDialogNoPrinter, FillingFromAnEmptyDeviceSaysSo)
{
    // Built directly and never shown, so filling the controls is tested apart from ShowSetupForm's
    // early refusal.
    TRsSetupForm form;
    TPrintConfig config = LoadedConfig();
    config.Paper = "A4";
    config.Bins = "Tray 1";
    form.InitFromConfig(config, 0);
    EXPECT_EQ(S(form.lbl_DriverName->text()), "没有安装打印机！");
    EXPECT_EQ(form.cmb_papers->count(), 0);
    EXPECT_EQ(form.cmb_bins->count(), 0);
    EXPECT_TRUE(form.rb_portrait->isChecked());
    // The record keeps its own names.
    EXPECT_EQ(form.FConfig.Paper, "A4");
    EXPECT_EQ(form.FConfig.Bins, "Tray 1");
    // The label's notice is display text only and must not reach the record as a printer name.
    EXPECT_EQ(form.FConfig.DriverName, "");
}
