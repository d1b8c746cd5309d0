// The page-setup dialog reads the installed printers afresh at every opening: queues added and
// removed while the process runs, on a print server of this test's own.
#include "output/RvFormSetupDialog.h"

#include "../printing/support/CupsTestUtil.h"
#include "TestEnv.h"
#include "classlib/XmlDocument.h"
#include "fixtures/setup_dialog/SetupDialogFixture.h"
#include "printing/PrinterDevice.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>

using namespace quillmark;
using namespace quillmark::output;
using namespace quillmark::test::setupdialog;
using printing::PrinterDevice;
namespace tc = quillmark::test::cups;

namespace {

// Shared by the whole suite: created once before the first test and released after the last.
// Queues a test adds stay on it until that test removes them.
std::unique_ptr<tc::OwnServer> gServer;

// Looks only at the list the device holds at this moment and asks for no new reading. That is why
// the tests can use it to tell whether opening the dialog has refreshed the list.
bool Listed(const std::string &queue)
{
    const auto &printers = PrinterDevice().Printers();
    return std::find(printers.begin(), printers.end(), queue) != printers.end();
}

std::string StoredDriver(const std::string &setupFile, const std::string &key)
{
    classlib::TXmlDocument doc;
    doc.LoadFromFile(setupFile);
    for (classlib::TXmlNode *entry : doc.DocumentElement()->ChildNodes()) {
        classlib::TXmlNode *n = entry->FindChild("Name");
        if (!n || n->Text() != key)
            continue;
        classlib::TXmlNode *printer = entry->FindChild("Printer");
        classlib::TXmlNode *value = printer ? printer->FindChild("DriverName") : nullptr;
        return value ? value->Text() : "<none>";
    }
    return "<none>";
}

class SetupDialogPrinters : public ::testing::Test {
protected:
    // The order matters: Main must exist before it can be made the default, and both must be done
    // before Use, which has the device read the list.
    static void SetUpTestSuite()
    {
        gServer = std::make_unique<tc::OwnServer>("setup-dialog-printers");
        ASSERT_TRUE(gServer->Started());
        ASSERT_TRUE(gServer->AddQueue("Main"));
        ASSERT_EQ(gServer->Run("lpadmin -d Main"), 0);
        gServer->Use();   // the device reads the list now: Main only
    }
    static void TearDownTestSuite()
    {
        // The device is taken off this server while the server object still exists.
        gServer->StopUsing();
        gServer.reset();
    }
    void SetUp() override
    {
        // The device outlives each test, and a test may leave another queue selected, even one
        // already removed. Every test therefore starts from Main again.
        ASSERT_TRUE(PrinterDevice().SelectPrinter("Main", true));
        // The running test's name gives each test its own directory, so stored choices do not
        // carry over.
        dir = test::ScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        setup = EmptySettings(dir);
        list = WriteConfig(dir, "sales.xml", kListConfig);
    }
    // The long form used in the label, the record and the file: for Main it is "Main on qmpdf:"
    // followed by that queue's output directory.
    std::string Display(const std::string &queue) const { return queue + " on qmpdf:" + gServer->OutDir(queue); }

    // Opens the dialog on `config`, runs `step`, then accepts with OK.
    bool Accept(TPrintConfig &config, std::function<void(TRsSetupForm *)> step, std::string &msg)
    {
        // Set up before ShowSetupForm, which returns only once the dialog is closed. The steps may
        // therefore capture the tests' local variables by reference.
        WhenModal<TRsSetupForm>([step](TRsSetupForm *f) {
            step(f);
            QTest::mouseClick(f->Btn_OK, Qt::LeftButton);
        });
        return ShowSetupForm(setup, list, 0, 0, 0, config, msg, 0);
    }
    std::string dir, setup, list;
};

} // namespace

TEST_F(SetupDialogPrinters, AQueueAddedWhileRunningIsOffered)
{
    ASSERT_FALSE(Listed("Fresh"));
    ASSERT_TRUE(gServer->AddQueue("Fresh"));
    TPrintConfig config = LoadedConfig();
    // The bare queue name goes in; the checks below expect the long form with the address to come
    // out, on screen, in the record and in the file.
    config.DriverName = "Fresh";
    std::string msg;
    bool offered = false;
    const bool ok = Accept(config, [&](TRsSetupForm *f) {
        // Asked while the dialog is open and with no refresh by the test, so the new queue can
        // only have been found by the opening itself.
        offered = Listed("Fresh");
        EXPECT_EQ(S(f->DriverNameText()), Display("Fresh"));
    }, msg);
    EXPECT_TRUE(ok);
    EXPECT_EQ(msg, "0");
    EXPECT_TRUE(offered);
    EXPECT_EQ(config.DriverName, Display("Fresh"));
    EXPECT_EQ(StoredDriver(setup, "sales.xml"), Display("Fresh"));
    // The server is shared, so the queue is removed for the tests that follow.
    ASSERT_EQ(gServer->Run("lpadmin -x Fresh"), 0);
}

TEST_F(SetupDialogPrinters, ARemovedQueueIsGoneAndNotSaved)
{
    ASSERT_TRUE(gServer->AddQueue("Gone"));
    // The queue was added behind the device's back; the list is read again before the queue is
    // selected.
    PrinterDevice().RefreshPrinters();
    ASSERT_TRUE(PrinterDevice().SelectPrinter("Gone", true));
    // First opening: the queue is there and is chosen.
    TPrintConfig config = LoadedConfig();
    std::string msg;
    ASSERT_TRUE(Accept(config, [&](TRsSetupForm *f) { EXPECT_EQ(S(f->DriverNameText()), Display("Gone")); }, msg));
    // From here the same record, now naming Gone with its address, goes into the second opening.
    ASSERT_EQ(config.DriverName, Display("Gone"));

    // Removed while the host runs; the stored choice and the device's selection still name it.
    ASSERT_EQ(gServer->Run("lpadmin -x Gone"), 0);
    // Starts as true, and `shown` starts empty, so the checks fail if the step never runs.
    bool listed = true;
    std::string shown;
    ASSERT_TRUE(Accept(config, [&](TRsSetupForm *f) {
        listed = Listed("Gone");
        shown = S(f->DriverNameText());
    }, msg));
    EXPECT_EQ(msg, "0");
    EXPECT_FALSE(listed);
    // The default printer takes its place, on the device, in the dialog and in the file.
    EXPECT_EQ(shown, Display("Main"));
    EXPECT_EQ(PrinterDevice().DeviceName(), "Main");
    EXPECT_EQ(config.DriverName, Display("Main"));
    EXPECT_EQ(StoredDriver(setup, "sales.xml"), Display("Main"));
}

TEST_F(SetupDialogPrinters, TheSelectionAndItsRecordStayWhenTheListIsReadAgain)
{
    ASSERT_TRUE(gServer->AddQueue("Other"));
    PrinterDevice().RefreshPrinters();
    ASSERT_TRUE(PrinterDevice().SelectPrinter("Other", true));
    ASSERT_TRUE(PrinterDevice().SelectPaper("Letter", true));
    // The paper's number is remembered rather than written out, so the later check compares the
    // device record before and after the refresh.
    const int16_t paper = PrinterDevice().DevMode()->dmPaperSize;
    ASSERT_TRUE(gServer->AddQueue("Later"));
    PrinterDevice().RefreshPrinters();
    // Shows that the list really was read again; without it the checks below could pass on a
    // refresh that did nothing.
    EXPECT_TRUE(Listed("Later"));
    EXPECT_EQ(PrinterDevice().DeviceName(), "Other");
    EXPECT_EQ(PrinterDevice().Port(), "qmpdf:" + gServer->OutDir("Other"));
    EXPECT_EQ(PrinterDevice().DevMode()->dmPaperSize, paper);
    // The change made by selecting Letter must still count as a change after the refresh.
    EXPECT_TRUE(PrinterDevice().DevModeChanged());
    ASSERT_EQ(gServer->Run("lpadmin -x Later"), 0);
    ASSERT_EQ(gServer->Run("lpadmin -x Other"), 0);
}

TEST_F(SetupDialogPrinters, ThePrintSetupDialogListsTheQueuesOfNow)
{
    TPrintConfig config = LoadedConfig();
    std::string msg;
    bool offered = false;
    const bool ok = Accept(config, [&](TRsSetupForm *f) {
        // Added while the page-setup dialog is open: the print-setup dialog offers it.
        ASSERT_TRUE(gServer->AddQueue("Extra"));
        // Armed before the click, because the click runs the second dialog to its end. Rejecting
        // that one leaves the page-setup dialog open, and Accept then closes it with OK.
        WhenModal<TRsPrintSetupDialog>([&](TRsPrintSetupDialog *d) {
            offered = d->cmbPrinter->findText(QStringLiteral("Extra")) >= 0;
            d->reject();
        }, f);
        QTest::mouseClick(f->Btn_PrintSetup, Qt::LeftButton);
    }, msg);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(offered);
    ASSERT_EQ(gServer->Run("lpadmin -x Extra"), 0);
}
