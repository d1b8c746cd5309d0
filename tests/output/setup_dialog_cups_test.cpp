// The page-setup dialog on the private print server, driven as a user drives it: the outcome
// convention, the settings file and the column choice it writes, the device it changes, the
// report-type locks, the edit rules and the column page.
#include "output/RvFormSetupDialog.h"

#include "../printing/support/CupsTestUtil.h"
#include "TestEnv.h"
#include "classlib/XmlDocument.h"
#include "fixtures/setup_dialog/SetupDialogFixture.h"
#include "printing/PrinterDevice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <filesystem>

using namespace quillmark;
using namespace quillmark::output;
using namespace quillmark::test::setupdialog;
using printing::PrinterDevice;
using quillmark::test::ReadFile;
using quillmark::test::ScratchDir;
using quillmark::test::WriteFile;

namespace {

// What one run of the dialog hands back. In the tests below, true with "0" means accepted and true
// with "1" means cancelled. False means a save failed: the message is then the settings error
// text, or still "0" when just the column choice could not be written.
struct Outcome {
    bool result = false;
    std::string msg;
    TPrintConfig config;
};

using Step = std::function<void(TRsSetupForm *)>;

// Shows the dialog with `step` as the user; a step that leaves the dialog open is ended by
// Cancel after 15 s (and the test fails on its own checks).
Outcome Show(const std::string &setupFile, const std::string &configFile, const TPrintConfig &config,
             Step step, int pageCount = 0, int mode = 0, int copies = 0, int scale = 0)
{
    // The step and the guard are both set up before ShowSetupForm, because that call does not
    // return until the dialog is closed. Anything placed after it would run too late to act as the
    // user.
    WhenModal<TRsSetupForm>(std::move(step));
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        ADD_FAILURE() << "the dialog stayed open";
        // Boxes stacked on top of the form are closed first and the loop stops at the form itself,
        // which is then ended through reject() so that it takes the Cancel path.
        while (QWidget *m = QApplication::activeModalWidget())
            if (m != RsSetupForm)
                m->close();
            else
                break;
        // The global form pointer is null once the dialog is gone, so a late timeout has nothing
        // to reject.
        if (RsSetupForm)
            RsSetupForm->reject();
    });
    // The timer is a local object, so a dialog that ends in time stops it when this function
    // returns.
    guard.start(15000);
    Outcome o;
    // ShowSetupForm reads and changes the record it is given. Working on a copy keeps the caller's
    // record as it was, so one test can reuse it for a second run.
    o.config = config;
    o.result = ShowSetupForm(setupFile, configFile, pageCount, copies, scale, o.config, o.msg, mode);
    return o;
}

// Radio buttons and check boxes take clicks on their box and text, so click near the box.
void Click(QWidget *w)
{
    // Without a position QTest clicks the middle of the widget. In a wide radio button or check
    // box that point can lie to the right of the text, where the click would be ignored.
    if (qobject_cast<QRadioButton *>(w) || qobject_cast<QCheckBox *>(w))
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2));
    else
        QTest::mouseClick(w, Qt::LeftButton);
}

void ClickTab(QTabWidget *tabs, int index)
{
    // The mouse event goes to the tab bar, in the bar's own coordinates, so the page changes by
    // the route a user takes and not by a direct call on the tab widget.
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
}

// The dialog's label, the returned record and the settings file all spell a printer as name, " on
// ", port. This is that text for the printer the fixture selects.
std::string OfficeName() { return "Office on qmpdf:" + test::cups::OutDir("Office"); }

// The text of Report/Printer/<name> of the report's entry, or "<none>".
std::string Stored(const std::string &setupFile, const std::string &key, const std::string &name)
{
    classlib::TXmlDocument doc;
    doc.LoadFromFile(setupFile);
    for (classlib::TXmlNode *entry : doc.DocumentElement()->ChildNodes()) {
        classlib::TXmlNode *n = entry->FindChild("Name");
        // Entries are keyed by the bare file name of the report configuration, such as sales.xml,
        // and the first match wins.
        if (!n || n->Text() != key)
            continue;
        classlib::TXmlNode *printer = entry->FindChild("Printer");
        if (!printer)
            return "<none>";
        classlib::TXmlNode *value = printer->FindChild(name);
        return value ? value->Text() : "<none>";
    }
    return "<none>";
}

// Common ground for the dialog tests: a known printer on the shared device, an empty settings file
// and a report configuration with columns. Tests that need another report type write their own
// configuration into the same directory.
class SetupDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The printer device outlives a single test, and many tests leave another printer, paper
        // or orientation on it. Selecting Office again gives each test the same start; if that
        // fails, the assertion keeps the test body from running.
        PrinterDevice().Refresh();
        ASSERT_TRUE(PrinterDevice().SelectPrinter("Office", true));
        // The directory is named after the running test, so the settings one test writes are not
        // read by another.
        dir = ScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        setup = EmptySettings(dir);
        list = WriteConfig(dir, "sales.xml", kListConfig);
    }
    // setup is the path of the settings file and list the path of sales.xml, the configuration
    // that holds the columns. Both are rewritten before each test.
    std::string dir, setup, list;
};

} // namespace

// ---- Outcome convention ----------------------------------------------------------------------

struct CancelCase {
    const char *name;
    // A plain function pointer is enough here because the lambdas in the table capture nothing.
    void (*close)(TRsSetupForm *);
};

// WithParamInterface adds only the parameter. The fixture already derives from ::testing::Test, so
// TestWithParam would bring in a second copy of that base.
class SetupDialogCancel : public SetupDialog, public ::testing::WithParamInterface<CancelCase> {};

// Cancel undoes the record and the file but not the device: paper, source and orientation reach
// the device as soon as they are chosen in the dialog. The three ways of closing must agree on
// this.
TEST_P(SetupDialogCancel, LeavesTheSettingsAndKeepsTheDevice)
{
    TPrintConfig config = LoadedConfig();
    // These values differ from what the step chooses or from the usual scale of 100, so a value
    // that slipped from the dialog into the record would show.
    config.Paper = "A4";
    config.Scale = 77;
    const std::string before = ReadFile(setup);
    auto close = GetParam().close;
    Outcome o = Show(setup, list, config, [close](TRsSetupForm *f) {
        ChooseItem(f->cmb_papers, QStringLiteral("A5"));
        ChooseItem(f->cmb_bins, QStringLiteral("Tray 1"));
        Click(f->rb_landscape);
        close(f);
    });
    EXPECT_TRUE(o.result);
    // Cancelling is not a failure. The result stays true, and a caller has to look at the message
    // to tell it from an accepted dialog.
    EXPECT_EQ(o.msg, "1");
    EXPECT_EQ(o.config.Paper, "A4");
    EXPECT_EQ(o.config.Scale, 77);
    EXPECT_EQ(o.config.DriverName, "");
    EXPECT_EQ(ReadFile(setup), before);
    // The device keeps what the dialog chose.
    EXPECT_EQ(PrinterDevice().CurrentPaper().Name, "A5");
    // This number goes with Tray 1, chosen in the step; the accept test finds 258 after choosing
    // Tray 2.
    EXPECT_EQ(PrinterDevice().DevMode()->dmDefaultSource, 257);
    EXPECT_TRUE(PrinterDevice().Landscape());
    // The guard in Show depends on this pointer being cleared when the dialog ends.
    EXPECT_EQ(RsSetupForm, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Ways, SetupDialogCancel, ::testing::Values(
    CancelCase{"Button", [](TRsSetupForm *f) { Click(f->Btn_Cancel); }},
    CancelCase{"Escape", [](TRsSetupForm *f) { QTest::keyClick(f, Qt::Key_Escape); }},
    CancelCase{"Close", [](TRsSetupForm *f) { f->close(); }}),
    [](const auto &info) { return std::string(info.param.name); });

// One pass over the main fields, checked in three places afterwards: the returned record, the
// entry in the settings file and the device. Values are typed and clicked, so the edits' own rules
// run on the way.
TEST_F(SetupDialog, AcceptWritesTheSettingsAndReturnsThem)
{
    TPrintConfig config = LoadedConfig();
    Outcome o = Show(setup, list, config, [](TRsSetupForm *f) {
        EXPECT_EQ(S(f->DriverNameText()), OfficeName());
        // The button comes before the typing because the scale edit is enabled only while custom
        // scale is chosen, and a disabled edit takes no keys.
        Click(f->rb_customscale);
        EXPECT_TRUE(f->edt_scale->isEnabled());
        EXPECT_EQ(f->edt_scale->palette().color(QPalette::Base), QColor(Qt::white));
        TypeAndLeave(f->edt_scale, QStringLiteral("80"), f->edt_copies);
        Click(f->rb_landscape);
        EXPECT_TRUE(f->img_landscape->isVisibleTo(f));
        EXPECT_FALSE(f->img_portrait->isVisibleTo(f));
        // Leaving the edit is what normalises it, so the focus is moved to another edit. Offsets
        // keep one decimal, which turns 2.24 into 2.2 before OK reads it.
        TypeAndLeave(f->edt_OffsetY, QStringLiteral("2.24"), f->edt_OffsetX);
        EXPECT_EQ(f->edt_OffsetY->text(), QStringLiteral("2.2"));
        TypeAndLeave(f->edt_OffsetX, QStringLiteral("-3"), f->edt_OffsetY);
        TypeAndLeave(f->edt_copies, QStringLiteral("3"), f->edt_OffsetY);
        ChooseItem(f->cmb_papers, Q("JIS B5"));
        ChooseItem(f->cmb_bins, QStringLiteral("Tray 2"));
        Click(f->Btn_OK);
    });
    ASSERT_TRUE(o.result);
    EXPECT_EQ(o.msg, "0");
    EXPECT_TRUE(o.config.Valid);
    EXPECT_EQ(o.config.DriverName, OfficeName());
    EXPECT_EQ(o.config.Paper, "JIS B5");
    EXPECT_EQ(o.config.Bins, "Tray 2");
    // In the record, Orient 1 stands for landscape and ScaleType 1 for custom scale. RangeType
    // stays 0, all pages, because the step did not touch the range.
    EXPECT_EQ(o.config.Orient, 1);
    EXPECT_EQ(o.config.ScaleType, 1);
    EXPECT_EQ(o.config.Scale, 80);
    EXPECT_EQ(o.config.RangeType, 0);
    EXPECT_EQ(o.config.Copies, 3);
    EXPECT_DOUBLE_EQ(o.config.OffSetY, 2.2);
    EXPECT_DOUBLE_EQ(o.config.OffSetX, -3);

    EXPECT_EQ(Stored(setup, "sales.xml", "DriverName"), OfficeName());
    EXPECT_EQ(Stored(setup, "sales.xml", "Paper"), "JIS B5");
    EXPECT_EQ(Stored(setup, "sales.xml", "Bins"), "Tray 2");
    EXPECT_EQ(Stored(setup, "sales.xml", "ScaleType"), "1");
    EXPECT_EQ(Stored(setup, "sales.xml", "Scale"), "80");
    EXPECT_EQ(Stored(setup, "sales.xml", "Orient"), "1");
    EXPECT_EQ(Stored(setup, "sales.xml", "OffSetY"), "2.2");
    EXPECT_EQ(Stored(setup, "sales.xml", "OffSetX"), "-3");
    EXPECT_EQ(Stored(setup, "sales.xml", "SortFields"), "");

    // The device holds the same choice.
    EXPECT_EQ(PrinterDevice().DeviceName(), "Office");
    EXPECT_EQ(PrinterDevice().CurrentPaper().Name, "JIS B5");
    EXPECT_EQ(PrinterDevice().DevMode()->dmDefaultSource, 258);
    EXPECT_TRUE(PrinterDevice().Landscape());
    EXPECT_TRUE(PrinterDevice().DevModeChanged());
}

TEST_F(SetupDialog, AcceptWithoutSettingsFileReportsItAndStillReturnsTheValues)
{
    // Neither the file nor its folder exists, and saving creates neither of them.
    const std::string missing = dir + "/nothing/printset.xml";
    Outcome o = Show(missing, list, LoadedConfig(), [](TRsSetupForm *f) {
        TypeAndLeave(f->edt_copies, QStringLiteral("5"), f->edt_OffsetY);
        Click(f->Btn_OK);
    });
    EXPECT_FALSE(o.result);
    EXPECT_EQ(o.msg, "打印配置文件不存在！");
    // The record is filled although the save failed, so a false result does not mean that the
    // record is unchanged.
    EXPECT_EQ(o.config.Copies, 5);
    EXPECT_EQ(o.config.DriverName, OfficeName());
    EXPECT_FALSE(std::filesystem::exists(missing));
    // The column choice is not saved after a failed settings save.
    EXPECT_EQ(ReadFile(list), kListConfig);
}

// A copies or scale argument that is not 0 wins over the record: 4 replaces 2 and 90 replaces 60.
// With 0, as in the edit tests, the record's value is used. The scale type has no argument and
// still comes from the record.
TEST_F(SetupDialog, CopiesAndScaleArgumentsReplaceTheRecords)
{
    TPrintConfig config = LoadedConfig();
    config.ScaleType = 1;
    config.Scale = 60;
    config.Copies = 2;
    Outcome o = Show(setup, list, config, [](TRsSetupForm *f) {
        EXPECT_EQ(f->edt_copies->Text(), QStringLiteral("4"));
        EXPECT_EQ(f->edt_scale->Text(), QStringLiteral("90"));
        EXPECT_TRUE(f->rb_customscale->isChecked());
        EXPECT_TRUE(f->edt_scale->isEnabled());
        Click(f->Btn_OK);
    }, 0, 0, 4, 90);
    EXPECT_TRUE(o.result);
    EXPECT_EQ(o.config.Copies, 4);
    EXPECT_EQ(o.config.Scale, 90);
}

TEST_F(SetupDialog, AnInvalidRecordOpensWithTheDefaults)
{
    // Valid is false in a new record, so the dialog ignores its contents. Each field set here
    // differs from the default, which makes a value that is used by mistake visible. The last
    // page, 6, comes from the page count argument.
    TPrintConfig config;   // never loaded
    config.ScaleType = 1;
    config.Scale = 40;
    config.Copies = 9;
    config.OffSetY = 7;
    config.Paper = "A3";
    Outcome o = Show(setup, list, config, [](TRsSetupForm *f) {
        EXPECT_TRUE(f->rb_AutoScale->isChecked());
        EXPECT_EQ(f->edt_scale->Text(), QStringLiteral("100"));
        EXPECT_EQ(f->edt_copies->Text(), QStringLiteral("1"));
        EXPECT_EQ(f->edt_OffsetY->text(), QStringLiteral("0"));
        // The device's own paper, not the record's.
        EXPECT_EQ(f->cmb_papers->currentText(), QStringLiteral("A4"));
        EXPECT_EQ(f->edt_PageTo->text(), QStringLiteral("6"));
        Click(f->Btn_OK);
    }, 6);
    EXPECT_TRUE(o.result);
    // Accepting turns the record into a valid one, so the next dialog opened with it uses its
    // values.
    EXPECT_TRUE(o.config.Valid);
    EXPECT_EQ(o.config.Scale, 100);
    EXPECT_EQ(o.config.ScaleType, 0);
    EXPECT_EQ(o.config.PageTo, 6);
    EXPECT_EQ(o.config.Paper, "A4");
}

TEST_F(SetupDialog, TheRecordsPrinterPaperAndSourceReachTheDeviceAndTheLists)
{
    TPrintConfig config = LoadedConfig();
    // The bare printer name is enough to find the printer, although the dialog itself writes the
    // longer form with the port.
    config.DriverName = "Label";
    config.Bins = "";
    config.Orient = 1;
    Outcome o = Show(setup, list, config, [](TRsSetupForm *f) {
        EXPECT_EQ(S(f->DriverNameText()), "Label on qmpdf:" + test::cups::OutDir("Label"));
        EXPECT_TRUE(f->rb_landscape->isChecked());
        Click(f->Btn_Cancel);
    });
    // The record's printer and orientation are put on the device when the dialog opens, so they
    // remain there even though it was cancelled.
    EXPECT_EQ(PrinterDevice().DeviceName(), "Label");
    EXPECT_TRUE(PrinterDevice().Landscape());
    EXPECT_EQ(o.msg, "1");
}

TEST_F(SetupDialog, PaperAndSourceListsAreSortedAndShowTheDevicesChoice)
{
    // Paper and source are set on the device before the dialog opens. The boxes have to show these
    // choices, not the first item of each sorted list.
    PrinterDevice().SelectPaper("Letter", true);
    PrinterDevice().SelectBin("Manual Feed", true);
    Show(setup, list, LoadedConfig(), [](TRsSetupForm *f) {
        QStringList papers, bins;
        for (int i = 0; i < f->cmb_papers->count(); ++i)
            papers << f->cmb_papers->itemText(i);
        for (int i = 0; i < f->cmb_bins->count(); ++i)
            bins << f->cmb_bins->itemText(i);
        EXPECT_EQ(papers, (QStringList{"A3", "A4", "A5", "Envelope #10", "JIS B5", "Legal", "Letter"}));
        EXPECT_EQ(bins, (QStringList{"Auto", "Manual Feed", "Tray 1", "Tray 2"}));
        EXPECT_EQ(f->cmb_papers->currentText(), QStringLiteral("Letter"));
        EXPECT_EQ(f->cmb_bins->currentText(), QStringLiteral("Manual Feed"));
        Click(f->Btn_Cancel);
    });
}

// ---- Confirmation switch ---------------------------------------------------------------------

TEST_F(SetupDialog, ConfirmationBoxIsSavedOnlyWhenShown)
{
    // The parameter text holds name=value pairs separated by semicolons. The first pair decides
    // whether the confirmation box is shown and the second whether it is ticked. One click on the
    // visible, ticked box therefore has to turn PrintConfirm from 1 into 0.
    TPrintConfig config = LoadedConfig();
    config.ParamText = "chkYlqxqrVisible=1;PrintConfirm=1";
    Outcome o = Show(setup, list, config, [](TRsSetupForm *f) {
        EXPECT_TRUE(f->chkYlqxqr->isVisible());
        EXPECT_TRUE(f->chkYlqxqr->isChecked());
        Click(f->chkYlqxqr);
        Click(f->Btn_OK);
    });
    ASSERT_TRUE(o.result);
    EXPECT_EQ(report::GetParamValue(o.config.ParamText, "PrintConfirm"), "0");
    const std::string file = ReadFile(setup);
    EXPECT_NE(file.find("<NAME>PrintConfirm</NAME>"), std::string::npos) << file;
    EXPECT_NE(file.find("<VALUE>0</VALUE>"), std::string::npos) << file;

    // The hidden case gets its own settings file. In the first one, the parameters saved above
    // would be found by the search below.
    const std::string hiddenSetup = EmptySettings(ScratchDir("ConfirmationHidden"));
    config.ParamText = "PrintConfirm=1";
    o = Show(hiddenSetup, list, config, [](TRsSetupForm *f) {
        EXPECT_FALSE(f->chkYlqxqr->isVisible());
        // The hidden box still takes its tick from the record, but OK neither changes the
        // parameter text nor writes parameters to the file.
        EXPECT_TRUE(f->chkYlqxqr->isChecked());
        Click(f->Btn_OK);
    });
    ASSERT_TRUE(o.result);
    EXPECT_EQ(o.config.ParamText, "PrintConfirm=1");
    EXPECT_EQ(ReadFile(hiddenSetup).find("PARAMETERS"), std::string::npos);
}

// ---- Page and report types ---------------------------------------------------------------------

TEST_F(SetupDialog, ModeOneOpensTheColumnPageWithoutThePrinterButton)
{
    // Mode 1 opens the column page first. The print-setup button belongs to the general page, so
    // its visibility has to follow each change of page and not only the opening one.
    Show(setup, list, LoadedConfig(), [](TRsSetupForm *f) {
        EXPECT_EQ(f->ActivePage(), f->pgCustom);
        EXPECT_TRUE(f->CustomTabVisible());
        EXPECT_FALSE(f->Btn_PrintSetup->isVisible());
        ClickTab(f->pgMain, 0);
        EXPECT_EQ(f->ActivePage(), f->pgGeneral);
        EXPECT_TRUE(f->Btn_PrintSetup->isVisible());
        ClickTab(f->pgMain, 1);
        EXPECT_EQ(f->ActivePage(), f->pgCustom);
        EXPECT_FALSE(f->Btn_PrintSetup->isVisible());
        Click(f->Btn_Cancel);
    }, 0, 1);
}

TEST_F(SetupDialog, ModeOneWithoutColumnsStaysOnTheGeneralPage)
{
    // Three reasons for having no columns: a template report, XML that cannot be parsed and a file
    // that does not exist. The dialog treats them alike and opens on the general page without an
    // error.
    const std::string model = WriteConfig(dir, "model.xml", ModelConfig());
    const std::string broken = WriteConfig(dir, "broken.xml", "<Report");
    for (const std::string &config : {model, broken, dir + "/none.xml"}) {
        SCOPED_TRACE(config);
        Outcome o = Show(setup, config, LoadedConfig(), [](TRsSetupForm *f) {
            EXPECT_EQ(f->ActivePage(), f->pgGeneral);
            EXPECT_FALSE(f->CustomTabVisible());
            EXPECT_TRUE(f->Btn_PrintSetup->isVisible());
            EXPECT_EQ(f->ColumnList->count(), 0);
            // No way onto the column page.
            f->pgMain->setCurrentIndex(1);
            EXPECT_EQ(f->ActivePage(), f->pgGeneral);
            // Ctrl+Tab is the tab widget's own key for the next page, a route that does not depend
            // on the tab being visible.
            QTest::keyClick(f->pgMain, Qt::Key_Tab, Qt::ControlModifier);
            EXPECT_EQ(f->ActivePage(), f->pgGeneral);
            Click(f->Btn_OK);   // no columns: OK accepts at once
        }, 0, 1);
        EXPECT_TRUE(o.result);
        EXPECT_EQ(o.msg, "0");
        // The settings are saved even when the column file is broken or absent. The loop uses one
        // settings file, and each configuration is looked up under its own file name.
        EXPECT_EQ(Stored(setup, std::filesystem::path(config).filename().string(), "ScaleType"), "0");
    }
}

TEST_F(SetupDialog, PositionedReportFixesScaleRangeAndCopies)
{
    // For this report type the dialog shows fixed values and disables their controls. The record
    // (custom scale, 80) and the arguments (9 pages, 3 copies) all ask for something else, so the
    // test shows that the lock wins over both sources.
    const std::string position = WriteConfig(dir, "pos.xml", PositionConfig());
    TPrintConfig config = LoadedConfig();
    config.ScaleType = 1;
    config.Scale = 80;
    Outcome o = Show(setup, position, config, [](TRsSetupForm *f) {
        EXPECT_TRUE(f->rb_AutoScale->isChecked());
        EXPECT_FALSE(f->rb_customscale->isChecked());
        EXPECT_EQ(f->edt_scale->Text(), QStringLiteral("100"));
        EXPECT_TRUE(f->rb_RangeAll->isChecked());
        EXPECT_EQ(f->edt_PageFrom->text(), QStringLiteral("1"));
        EXPECT_EQ(f->edt_PageTo->text(), QStringLiteral("1"));
        EXPECT_EQ(f->edt_copies->Text(), QStringLiteral("1"));
        for (QWidget *w : std::initializer_list<QWidget *>{f->rb_AutoScale, f->rb_customscale, f->edt_scale,
                                                           f->rb_RangeAll, f->rb_Range, f->edt_PageFrom,
                                                           f->edt_PageTo, f->edt_copies})
            EXPECT_FALSE(w->isEnabled()) << S(w->objectName());
        EXPECT_TRUE(f->rb_portrait->isEnabled());
        Click(f->rb_customscale);   // disabled: nothing happens
        EXPECT_TRUE(f->rb_AutoScale->isChecked());
        Click(f->Btn_OK);
    }, 9, 0, 3, 0);
    ASSERT_TRUE(o.result);
    EXPECT_EQ(o.config.ScaleType, 0);
    // The edit showed 100, yet the record's 80 is returned and saved. Only the scale type is
    // forced to 0, so the user's percentage is not lost. Copies do follow the locked edit: 1, not
    // the 3 passed in.
    EXPECT_EQ(o.config.Scale, 80);
    EXPECT_EQ(o.config.Copies, 1);
    EXPECT_EQ(Stored(setup, "pos.xml", "ScaleType"), "0");
    EXPECT_EQ(Stored(setup, "pos.xml", "Scale"), "80");
}

TEST_F(SetupDialog, TemplateReportKeepsTheDevicesOrientation)
{
    const std::string model = WriteConfig(dir, "model.xml", ModelConfig());
    TPrintConfig config = LoadedConfig();
    // The lock stops the user, not the record: Orient 1 still brings up landscape, and the click
    // on portrait has no effect.
    config.Orient = 1;
    Outcome o = Show(setup, model, config, [](TRsSetupForm *f) {
        EXPECT_FALSE(f->rb_portrait->isEnabled());
        EXPECT_FALSE(f->rb_landscape->isEnabled());
        EXPECT_TRUE(f->rb_landscape->isChecked());
        EXPECT_TRUE(f->rb_customscale->isEnabled());
        Click(f->rb_portrait);
        EXPECT_TRUE(f->rb_landscape->isChecked());
        Click(f->Btn_OK);
    });
    ASSERT_TRUE(o.result);
    EXPECT_EQ(o.config.Orient, 1);
    EXPECT_EQ(Stored(setup, "model.xml", "Orient"), "1");
}

struct RangeCase {
    int pageCount;
    // Expected text of the last-page edit. A page count of 0 shows as 1, and other counts show as
    // they are.
    const char *to;
};

class SetupDialogRange : public SetupDialog, public ::testing::WithParamInterface<RangeCase> {};

// A stored page range is not taken up again. The record asks for pages 3 to 4, but the dialog
// opens at all pages, from 1 to the page count.
TEST_P(SetupDialogRange, OpensAtAllPages)
{
    TPrintConfig config = LoadedConfig();
    config.RangeType = 1;
    config.PageFrom = 3;
    config.PageTo = 4;
    const char *to = GetParam().to;
    Show(setup, list, config, [to](TRsSetupForm *f) {
        EXPECT_TRUE(f->rb_RangeAll->isChecked());
        EXPECT_FALSE(f->rb_Range->isChecked());
        EXPECT_FALSE(f->edt_PageFrom->isEnabled());
        EXPECT_EQ(f->edt_PageFrom->text(), QStringLiteral("1"));
        EXPECT_EQ(S(f->edt_PageTo->text()), to);
        Click(f->Btn_Cancel);
    }, GetParam().pageCount);
}

INSTANTIATE_TEST_SUITE_P(Counts, SetupDialogRange,
                         ::testing::Values(RangeCase{0, "1"}, RangeCase{1, "1"}, RangeCase{2, "2"},
                                           RangeCase{12, "12"}));

// ---- Edit rules ------------------------------------------------------------------------------

struct EditCase {
    // The name is looked up among the form's children, so one test body serves both the line edits
    // and the spin edits.
    const char *edit;      // objectName
    const char *typed;
    const char *expected;
    // Passed to the dialog as the number of pages; 0 means the count is not known.
    int pageCount;
    const char *other;     // text of the other page edit first, or nullptr
};

class SetupDialogEdit : public SetupDialog, public ::testing::WithParamInterface<EditCase> {};

TEST_P(SetupDialogEdit, LeavingTheEditNormalisesIt)
{
    TPrintConfig config = LoadedConfig();
    // These are the values an edit falls back to when its text is no number. They differ from what
    // the page edits show on opening: "x" in the first-page edit gives the record's 3, not the 1
    // displayed at the start.
    config.PageFrom = 3;
    config.PageTo = 6;
    config.Copies = 7;
    config.Scale = 60;
    config.ScaleType = 1;
    config.OffSetY = 1.5;
    config.OffSetX = -0.25;
    const EditCase c = GetParam();
    Show(setup, list, config, [c](TRsSetupForm *f) {
        Click(f->rb_Range);
        // A failed ASSERT leaves only this lambda. The dialog then stays open until the guard in
        // Show ends it.
        ASSERT_TRUE(f->edt_PageFrom->isEnabled());
        // The two page edits limit each other, so the other one must be filled and left before the
        // edit under test. With 5 as last page, a first page of 7 comes back as 5.
        if (c.other) {
            QWidget *other = std::string(c.edit) == "edt_PageFrom" ? f->edt_PageTo : f->edt_PageFrom;
            TypeAndLeave(other, QString::fromLatin1(c.other), f->edt_OffsetX);
        }
        QWidget *edit = f->findChild<QWidget *>(QString::fromLatin1(c.edit));
        ASSERT_NE(edit, nullptr);
        // The focus has to move to a different widget, since losing it is what starts the
        // normalising.
        QWidget *next = edit == f->edt_OffsetX ? static_cast<QWidget *>(f->edt_OffsetY) : f->edt_OffsetX;
        TypeAndLeave(edit, QString::fromLatin1(c.typed), next);
        // The spin edits are not QLineEdits, so their text is read through their own type.
        const QString text = qobject_cast<QLineEdit *>(edit) ? qobject_cast<QLineEdit *>(edit)->text()
                                                              : qobject_cast<TSpinEdit *>(edit)->Text();
        EXPECT_EQ(S(text), c.expected);
        Click(f->Btn_Cancel);
    }, c.pageCount, 0, 0, 0);
}

INSTANTIATE_TEST_SUITE_P(Rules, SetupDialogEdit, ::testing::Values(
    EditCase{"edt_PageFrom", "0", "1", 12, nullptr},
    EditCase{"edt_PageFrom", "7", "5", 12, "5"},
    EditCase{"edt_PageFrom", "2.5", "2", 12, nullptr},
    EditCase{"edt_PageFrom", "3.5", "4", 12, nullptr},
    EditCase{"edt_PageFrom", "x", "3", 12, nullptr},
    EditCase{"edt_PageFrom", "", "3", 12, nullptr},
    EditCase{"edt_PageTo", "0", "12", 12, nullptr},     // the settings' last page, raised to the count
    EditCase{"edt_PageTo", "0", "6", 0, nullptr},
    EditCase{"edt_PageTo", "50", "12", 12, nullptr},
    EditCase{"edt_PageTo", "50", "50", 0, nullptr},     // no count: no upper limit
    EditCase{"edt_PageTo", "2", "4", 12, "4"},
    EditCase{"edt_PageTo", "abc", "6", 0, nullptr},
    EditCase{"edt_PageTo", "12345", "1234", 0, nullptr},   // at most 4 characters
    EditCase{"edt_copies", "1000", "999", 0, nullptr},
    EditCase{"edt_copies", "0", "1", 0, nullptr},
    EditCase{"edt_copies", "2.5", "2", 0, nullptr},
    EditCase{"edt_copies", "3.5", "4", 0, nullptr},
    EditCase{"edt_copies", "-", "7", 0, nullptr},
    EditCase{"edt_copies", "4x", "4", 0, nullptr},        // a letter cannot be typed
    EditCase{"edt_scale", "151", "150", 0, nullptr},
    EditCase{"edt_scale", "-5", "1", 0, nullptr},
    EditCase{"edt_scale", "+", "60", 0, nullptr},
    EditCase{"edt_OffsetY", "2.24", "2.2", 0, nullptr},
    EditCase{"edt_OffsetY", "2.25", "2.3", 0, nullptr},
    EditCase{"edt_OffsetY", "-1.96", "-2", 0, nullptr},
    EditCase{"edt_OffsetY", "-0.04", "0", 0, nullptr},
    EditCase{"edt_OffsetY", "abc", "1.5", 0, nullptr},
    EditCase{"edt_OffsetY", "123456789", "12345678", 0, nullptr},
    EditCase{"edt_OffsetX", "abc", "-0.25", 0, nullptr},
    EditCase{"edt_OffsetX", "1e1", "10", 0, nullptr}));

TEST_F(SetupDialog, ScaleAndRangeEditsFollowTheirButtons)
{
    Show(setup, list, LoadedConfig(), [](TRsSetupForm *f) {
        // The disabled edits take the button colour of the application palette. Comparing with the
        // palette keeps the test independent of the style in use.
        const QColor face = QApplication::palette().color(QPalette::Button);
        EXPECT_FALSE(f->edt_scale->isEnabled());
        Click(f->rb_customscale);
        EXPECT_TRUE(f->edt_scale->isEnabled());
        EXPECT_EQ(f->edt_scale->palette().color(QPalette::Base), QColor(Qt::white));
        Click(f->rb_AutoScale);
        EXPECT_FALSE(f->edt_scale->isEnabled());
        EXPECT_EQ(f->edt_scale->palette().color(QPalette::Base), face);

        Click(f->rb_Range);
        EXPECT_TRUE(f->edt_PageFrom->isEnabled());
        EXPECT_TRUE(f->edt_PageTo->isEnabled());
        EXPECT_EQ(f->edt_PageTo->palette().color(QPalette::Base), QColor(Qt::white));
        Click(f->rb_RangeAll);
        EXPECT_FALSE(f->edt_PageFrom->isEnabled());
        EXPECT_EQ(f->edt_PageFrom->palette().color(QPalette::Base), face);
        Click(f->Btn_Cancel);
    });
}

TEST_F(SetupDialog, AcceptedRangeAndScale)
{
    Outcome o = Show(setup, list, LoadedConfig(), [](TRsSetupForm *f) {
        Click(f->rb_Range);
        // The first page is entered while the last is still 8, the page count, so 2 is within the
        // limit. The last page can then come down to 3 without falling below it.
        TypeAndLeave(f->edt_PageFrom, QStringLiteral("2"), f->edt_PageTo);
        TypeAndLeave(f->edt_PageTo, QStringLiteral("3"), f->edt_OffsetX);
        Click(f->Btn_OK);
    }, 8);
    ASSERT_TRUE(o.result);
    EXPECT_EQ(o.config.RangeType, 1);
    EXPECT_EQ(o.config.PageFrom, 2);
    EXPECT_EQ(o.config.PageTo, 3);
    EXPECT_EQ(o.config.ScaleType, 0);
    EXPECT_EQ(o.config.Scale, 100);
}

// ---- Column page -----------------------------------------------------------------------------

TEST_F(SetupDialog, ColumnChoiceAndSortColumnAreSaved)
{
    Outcome o = Show(setup, list, LoadedConfig(), [](TRsSetupForm *f) {
        QListWidget *columns = f->ColumnList;
        ASSERT_EQ(columns->count(), 4);
        EXPECT_EQ(S(columns->item(0)->text()), "名称");
        EXPECT_EQ(columns->item(0)->checkState(), Qt::Checked);
        EXPECT_EQ(columns->item(1)->checkState(), Qt::Unchecked);
        QStringList sort;
        for (int i = 0; i < f->cbbSortColumn->count(); ++i)
            sort << f->cbbSortColumn->itemText(i);
        // The page lists four columns, but only three follow the placeholder here; 备注 can be shown
        // or hidden but not sorted by.
        EXPECT_EQ(sort, (QStringList{Q("—请选择—"), Q("名称"), Q("数量"), Q("单价")}));
        EXPECT_EQ(f->cbbSortColumn->currentIndex(), 0);

        // A click on the check box toggles once, a click on the text toggles too.
        QTest::mouseClick(columns->viewport(), Qt::LeftButton, {}, CheckBoxRect(columns, 0).center());
        EXPECT_EQ(columns->item(0)->checkState(), Qt::Unchecked);
        QTest::mouseClick(columns->viewport(), Qt::LeftButton, {}, TextPoint(columns, 1));
        EXPECT_EQ(columns->item(1)->checkState(), Qt::Checked);
        // The last column starts ticked and gets four clicks: text, text, box, text. It goes off,
        // on, off and on again, so it is saved as visible. Mixing both kinds of click on one row
        // would reveal a click that toggles twice or not at all.
        QTest::mouseClick(columns->viewport(), Qt::LeftButton, {}, TextPoint(columns, 3));
        EXPECT_EQ(columns->item(3)->checkState(), Qt::Unchecked);
        QTest::mouseClick(columns->viewport(), Qt::LeftButton, {}, TextPoint(columns, 3));
        EXPECT_EQ(columns->item(3)->checkState(), Qt::Checked);
        QTest::mouseClick(columns->viewport(), Qt::LeftButton, {}, CheckBoxRect(columns, 3).center());
        EXPECT_EQ(columns->item(3)->checkState(), Qt::Unchecked);
        QTest::mouseClick(columns->viewport(), Qt::LeftButton, {}, TextPoint(columns, 3));
        EXPECT_EQ(columns->item(3)->checkState(), Qt::Checked);

        ChooseItem(f->cbbSortColumn, Q("单价"));
        Click(f->rbDesc);
        Click(f->Btn_OK);
    }, 0, 1);
    ASSERT_TRUE(o.result);
    EXPECT_EQ(o.msg, "0");
    ASSERT_EQ(o.config.SortFields.size(), 1u);
    // The box shows titles, while the record stores the field name that belongs to the chosen
    // title.
    EXPECT_EQ(o.config.SortFields[0].Field, "Price");
    EXPECT_EQ(o.config.SortFields[0].Order, "1");
    // In the file, the order digit stands directly before the field name; 1 is descending.
    EXPECT_EQ(Stored(setup, "sales.xml", "SortFields"), "1Price");
    const std::string saved = ReadFile(list);
    EXPECT_NE(saved.find("Field=\"Name\" Title=\"名称\" Visible=\"0\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("Field=\"Qty\" Title=\"数量\" Visible=\"1\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("Field=\"Price\" Title=\"单价\" Visible=\"1\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("Title=\"备注\" Visible=\"1\""), std::string::npos) << saved;
}

struct SortCase {
    // Compared without regard to case: "qty" selects the column whose field is Qty.
    const char *field;
    // Only "1" selects descending in these cases; "0" and the unknown "x" both give ascending.
    const char *order;
    const char *shown;    // chosen item
    bool descending;
};

class SetupDialogSort : public SetupDialog, public ::testing::WithParamInterface<SortCase> {};

TEST_P(SetupDialogSort, OpensWithTheFirstSortEntry)
{
    TPrintConfig config = LoadedConfig();
    // The second entry is there to be ignored. If it were used, the box would show 名称 and the
    // direction would be descending.
    config.SortFields = {{GetParam().field, GetParam().order}, {"Name", "1"}};
    const SortCase c = GetParam();
    Show(setup, list, config, [c](TRsSetupForm *f) {
        EXPECT_EQ(S(f->cbbSortColumn->currentText()), c.shown);
        EXPECT_EQ(f->rbDesc->isChecked(), c.descending);
        EXPECT_EQ(f->rbAsc->isChecked(), !c.descending);
        Click(f->Btn_Cancel);
    });
}

// An empty field, or one the report does not have, falls back to the placeholder, but the
// direction of that entry is still shown.
INSTANTIATE_TEST_SUITE_P(Entries, SetupDialogSort, ::testing::Values(
    SortCase{"Qty", "1", "数量", true},
    SortCase{"qty", "0", "数量", false},
    SortCase{"Price", "x", "单价", false},
    SortCase{"Gone", "1", "—请选择—", true},
    SortCase{"", "1", "—请选择—", true}));

TEST_F(SetupDialog, NoSortColumnClearsTheSortFields)
{
    TPrintConfig config = LoadedConfig();
    config.SortFields = {{"Qty", "1"}};
    Outcome o = Show(setup, list, config, [](TRsSetupForm *f) {
        // Choosing the placeholder removes the entry from the record, so the saved text is empty
        // and not a lone order digit.
        ChooseItem(f->cbbSortColumn, Q("—请选择—"));
        Click(f->Btn_OK);
    });
    ASSERT_TRUE(o.result);
    EXPECT_TRUE(o.config.SortFields.empty());
    EXPECT_EQ(Stored(setup, "sales.xml", "SortFields"), "");
}

TEST_F(SetupDialog, TwoColumnsWithOneTitleSortByTheFirst)
{
    const std::string twins = WriteConfig(dir, "twins.xml",
        "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<Report Type=\"RvCustom\">\n"
        "  <Band Type=\"DataView\">\n"
        "    <DataField Field=\"A\" Title=\"金额\" Visible=\"1\"/>\n"
        "    <DataField Field=\"B\" Title=\"金额\" Visible=\"1\"/>\n"
        "  </Band>\n</Report>\n");
    Outcome o = Show(setup, twins, LoadedConfig(), [](TRsSetupForm *f) {
        ASSERT_EQ(f->cbbSortColumn->count(), 3);
        f->cbbSortColumn->setFocus();
        // Both columns read the same in the box, so the second is reached with the End key and not
        // by its text.
        QTest::keyClick(f->cbbSortColumn, Qt::Key_End);
        EXPECT_EQ(f->cbbSortColumn->currentIndex(), 2);
        Click(f->Btn_OK);
    });
    ASSERT_TRUE(o.result);
    ASSERT_EQ(o.config.SortFields.size(), 1u);
    // The second item was chosen, but the field is found by its title and the first match is A.
    // The order digit 0 below is ascending, as no direction was clicked.
    EXPECT_EQ(o.config.SortFields[0].Field, "A");
    EXPECT_EQ(Stored(setup, "twins.xml", "SortFields"), "0A");
}

TEST_F(SetupDialog, AtLeastOneColumnMustBeShown)
{
    Outcome o = Show(setup, list, LoadedConfig(), [](TRsSetupForm *f) {
        Click(f->btnUnSelAll);
        for (int i = 0; i < f->ColumnList->count(); ++i)
            EXPECT_EQ(f->ColumnList->item(i)->checkState(), Qt::Unchecked);
        bool asked = false;
        // The handler for the message box is set up before OK is clicked, because that click does
        // not return until the box is closed. The flag proves that the box really appeared.
        WhenModal<QMessageBox>([&asked](QMessageBox *box) {
            asked = true;
            EXPECT_EQ(S(box->windowTitle()), "提示");
            EXPECT_EQ(S(box->text()), "请至少选择一个可以显示的列！");
            EXPECT_EQ(box->parentWidget(), nullptr);
            box->button(QMessageBox::Ok)->click();
        }, f);
        Click(f->Btn_OK);
        EXPECT_TRUE(asked);
        // After the warning the form is still open, so the user can tick columns and press OK
        // again.
        EXPECT_TRUE(f->isVisible());
        Click(f->btnSelAll);
        for (int i = 0; i < f->ColumnList->count(); ++i)
            EXPECT_EQ(f->ColumnList->item(i)->checkState(), Qt::Checked);
        Click(f->Btn_OK);
    }, 0, 1);
    ASSERT_TRUE(o.result);
    EXPECT_NE(ReadFile(list).find("Field=\"Qty\" Title=\"数量\" Visible=\"1\""), std::string::npos);
}

TEST_F(SetupDialog, ColumnSaveFailureStillSavesTheSettings)
{
    // A lambda cannot capture a member of the fixture by name, so the path is copied into a local
    // first.
    const std::string config = list;
    Outcome o = Show(setup, list, LoadedConfig(), [config](TRsSetupForm *f) {
        // The columns were read when the dialog opened, so OK still finds ticked ones. The missing
        // file is noticed only after the settings have been saved.
        std::filesystem::remove(config);
        Click(f->Btn_OK);
    });
    EXPECT_FALSE(o.result);
    // The settings part succeeded and left "0" in the message. Together with the false result,
    // this tells a failed column save from a failed settings save.
    EXPECT_EQ(o.msg, "0");
    EXPECT_EQ(Stored(setup, "sales.xml", "ScaleType"), "0");
    EXPECT_EQ(o.config.DriverName, OfficeName());
}

// ---- Print-setup dialog ----------------------------------------------------------------------

TEST_F(SetupDialog, PrintSetupChoosesAnotherPrinter)
{
    Outcome o = Show(setup, list, LoadedConfig(), [](TRsSetupForm *f) {
        // The handler for the inner dialog is set up inside the step of the outer one and before
        // the button is clicked, since the click waits for the inner dialog to end.
        WhenModal<TRsPrintSetupDialog>([](TRsPrintSetupDialog *d) {
            EXPECT_EQ(S(d->windowTitle()), "打印设置");
            EXPECT_EQ(d->cmbPrinter->currentText(), QStringLiteral("Office"));
            EXPECT_EQ(d->cmbPaper->currentText(), QStringLiteral("A4"));
            EXPECT_EQ(S(d->lblStatus->text()), "就绪");
            EXPECT_EQ(d->lblType->text(), QStringLiteral("Office printer"));
            ChooseItem(d->cmbPrinter, QStringLiteral("Label"));
            EXPECT_EQ(S(d->lblWhere->text()), "qmpdf:" + test::cups::OutDir("Label"));
            EXPECT_TRUE(d->cmbPaper->count() > 0);
            Click(d->rbLandscape);
            Click(d->btnOK);
        }, f);
        Click(f->Btn_PrintSetup);
        // After the inner OK the form reads the device again: printer text, orientation button and
        // picture all follow it, and its own OK then saves the new printer.
        EXPECT_EQ(S(f->DriverNameText()), "Label on qmpdf:" + test::cups::OutDir("Label"));
        EXPECT_TRUE(f->rb_landscape->isChecked());
        EXPECT_TRUE(f->img_landscape->isVisibleTo(f));
        Click(f->Btn_OK);
    });
    ASSERT_TRUE(o.result);
    EXPECT_EQ(PrinterDevice().DeviceName(), "Label");
    EXPECT_EQ(o.config.DriverName, "Label on qmpdf:" + test::cups::OutDir("Label"));
    EXPECT_EQ(o.config.Orient, 1);
    EXPECT_EQ(Stored(setup, "sales.xml", "DriverName"), o.config.DriverName);
}

// Unlike the page-setup form, this dialog puts its choices on the device only when accepted. After
// its Cancel, the form and the device both still show Office, Legal and portrait.
TEST_F(SetupDialog, PrintSetupCancelLeavesTheDevice)
{
    PrinterDevice().SelectPaper("Legal", true);
    Outcome o = Show(setup, list, LoadedConfig(), [](TRsSetupForm *f) {
        WhenModal<TRsPrintSetupDialog>([](TRsPrintSetupDialog *d) {
            EXPECT_EQ(d->cmbPaper->currentText(), QStringLiteral("Legal"));
            ChooseItem(d->cmbPrinter, QStringLiteral("Label"));
            Click(d->rbLandscape);
            Click(d->btnCancel);
        }, f);
        Click(f->Btn_PrintSetup);
        EXPECT_EQ(S(f->DriverNameText()), OfficeName());
        EXPECT_EQ(f->cmb_papers->currentText(), QStringLiteral("Legal"));
        EXPECT_TRUE(f->rb_portrait->isChecked());
        Click(f->Btn_Cancel);
    });
    EXPECT_EQ(o.msg, "1");
    EXPECT_EQ(PrinterDevice().DeviceName(), "Office");
    EXPECT_EQ(PrinterDevice().CurrentPaper().Name, "Legal");
    EXPECT_FALSE(PrinterDevice().Landscape());
}

// ---- Errors ----------------------------------------------------------------------------------

TEST_F(SetupDialog, AnErrorInsideAHandlerEndsTheDialogAndReachesTheCaller)
{
    TPrintConfig config = LoadedConfig();
    config.Scale = 55;
    // ShowSetupForm is called directly here, because Show would lose the message and the record
    // when the exception passes through it. The marks 55 and "untouched" show that neither is
    // changed on the way out.
    std::string msg = "untouched";
    const std::string before = ReadFile(setup);
    WhenModal<TRsSetupForm>([](TRsSetupForm *f) {
        // A print-setup dialog that fails, installed after the form installed its own.
        PrinterDevice().SetPrintSetupDialog(
            [](printing::TRPPrinterDevice &) -> bool { throw printing::EPrintServerError("server gone"); });
        // The click fails inside a Qt event handler, and Qt does not support exceptions passing
        // through its event loop. The error therefore has to end the dialog and come out of
        // ShowSetupForm itself.
        Click(f->Btn_PrintSetup);
    });
    EXPECT_THROW(ShowSetupForm(setup, list, 0, 0, 0, config, msg, 0), printing::EPrintServerError);
    // No window may be left behind: a modal one would block the dialogs of the tests that follow.
    EXPECT_EQ(RsSetupForm, nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(msg, "untouched");
    EXPECT_EQ(config.Scale, 55);
    EXPECT_EQ(ReadFile(setup), before);
    // The device is shared, so the usual print-setup dialog is installed again. Otherwise the
    // throwing one would stay in place after this test.
    InstallPrintSetupDialog();
}
