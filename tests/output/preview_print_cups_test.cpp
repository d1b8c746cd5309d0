// The preview windows reached through the exports, on a print server of these tests' own:
// printing what the windows show (page range, one job per copy, the confirmation, a printer that
// is not ready), the re-run after the page-setup dialog, the embedded window's print method, and
// the life of the embedded window and its report object across requests.
#include <QScrollArea>   // before pack/RenderPreview.h, which needs the complete type

#include "quillmark/Quillmark.h"

#include "../printing/support/CupsTestUtil.h"
#include "../report_service/fixtures/requests/RequestFixtures.h"
#include "fixtures/preview/PreviewFixture.h"

#include "classlib/SqliteDataSet.h"
#include "classlib/Strings.h"
#include "output/PrinterCheck.h"
#include "output/RvFormSetupDialog.h"
#include "output/RvFormStatus.h"
#include "pack/NdrWriter.h"
#include "printing/PrinterDevice.h"
#include "report_service/RvReportUtil.h"
#include "report_service/RvrptGlobal.h"

#include <QAction>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <cups/cups.h>
#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <regex>
#include <set>
#include <thread>
#include <vector>

using namespace quillmark;
using namespace quillmark::test::preview;
using output::RsPreviewFormEx;
using output::TRsPreviewForm;
using output::TRsPreviewFormEx;
using output::TRsSetupForm;
using report::PrintReport;
using report::PrintReportEx;
using report::ShowNoFormReport;
namespace tc = quillmark::test::cups;
namespace fx = quillmark::test::requests;

namespace {

// Drives PrintReport and ShowNoFormReport through their preview windows and judges the outcome by
// the jobs and PDFs that reach a CUPS server owned by this suite. A modal window or dialog blocks
// its caller, so each test registers its step, through OnModalPreview or WhenModal, before the
// call that opens it. Embedded instead returns with the window docked in a host widget and fills a
// TPrintEvent, which CallPrintEvent fires as the host would. The docked window sits in the global
// RsPreviewFormEx and holds the one report object that can exist, so TearDown deletes it before
// the next test.
constexpr const char *kQueue = "PreviewQ";
constexpr const char *kStopped = "PreviewStop";

std::unique_ptr<tc::OwnServer> gServer;

std::set<int> ServerJobs(const std::string &queue) { return gServer->Jobs(queue); }

// Finds jobs by id against a snapshot taken just before the print, so jobs of earlier tests on the
// same server do not count. A test that prints to kStopped has to name that queue both here and in
// ServerJobs.
std::vector<int> NewJobs(const std::set<int> &before, const std::string &queue = kQueue)
{
    return gServer->NewJobs(before, queue);
}

// If no file arrives, the path where it was expected is returned, such as 7.pdf in the queue's
// folder for job 7. The reader then fails on a named file instead of value() throwing on an empty
// optional.
std::string JobPdf(int id, const std::string &queue = kQueue)
{
    return gServer->WaitForJobFile(queue, id)
        .value_or(gServer->OutDir(queue) + "/" + std::to_string(id) + ".pdf");
}

// A host control of 640 x 480 on the screen.
struct ShownHost : QWidget {
    // Shows itself on construction, so a test can hold it in a unique_ptr and destroy it to play a
    // host that goes away.
    ShownHost()
    {
        resize(640, 480);
        show();
    }
};

// Settings root text that turns the confirmation before a preview's print on.
const std::string kConfirmOn =
    "  <PARAMETERS>\n    <PARAMETER><NAME>PrintConfirm</NAME><VALUE>1</VALUE></PARAMETER>\n  </PARAMETERS>\n";

// A host's own print event, handed in and expected back unchanged.
void HostPrintEvent(void *, void *) {}

// A report object made while another one lives has a null Project. The probe is destroyed on
// return, so asking does not itself block the next report.
bool AnotherReportCanBeMade()
{
    report::TRvReport probe;
    return probe.Project != nullptr;
}

// Template, 100 rows of data (three pages), configuration and settings for one test.
struct Files {
    std::string dir, templ, config, setup, db;
    explicit Files(const std::string &name, const std::string &driver = kQueue,
                   const std::string &rootExtra = "")
    {
        // The name picks the folder, so two sets used side by side need different names, as
        // embedded_fail and embedded_fail_broken have.
        dir = test::ScratchDir("preview_print_" + name);
        templ = fx::WriteSalesTemplate(dir);
        config = dir + "/report.xml";
        test::WriteFile(config, fx::ModelConfigXml());
        setup = dir + "/setup.xml";
        std::string settings = fx::SettingsXml("report.xml", driver, "Letter", "");
        // Inserts rootExtra right behind the root's opening tag: the tag has 12 characters and its
        // line break makes 13, and the replaced length of 0 removes nothing. SettingsXml must
        // return the tag followed by a line break.
        if (!rootExtra.empty())
            settings.replace(settings.find("<PrinterSet>\n") + 13, 0, rootExtra);
        test::WriteFile(setup, settings);
        db = fx::WriteSalesDatabase(dir, 100);
    }
};

class PreviewPrint : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        gServer = std::make_unique<tc::OwnServer>("preview-print-server");
        ASSERT_TRUE(gServer->Started());
        ASSERT_TRUE(gServer->AddQueue(kQueue));
        ASSERT_TRUE(gServer->AddQueue(kStopped));
        // A disabled queue stops printing but still accepts jobs. A job sent to it by mistake
        // would therefore wait there and show up in NewJobs, so a count of zero proves that
        // nothing was sent.
        ASSERT_EQ(gServer->Run(std::string("cupsdisable ") + kStopped), 0);
        gServer->Use();
    }
    static void TearDownTestSuite()
    {
        gServer->StopUsing();
        gServer.reset();
    }
    void SetUp() override { ASSERT_TRUE(printing::PrinterDevice().SelectPrinter(kQueue, true)); }
    void TearDown() override
    {
        // Deleting null is harmless, so tests whose window is already gone need no special case.
        // The window's destructor has to reset the global, which is checked below once the
        // deferred deletes have run.
        delete RsPreviewFormEx;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(output::RsPreviewForm, nullptr);
        EXPECT_EQ(RsPreviewFormEx, nullptr);
        EXPECT_FALSE(report::PaperSaved);
    }

    // PrintReport with the modal preview; `step` runs on the window, which is closed after it.
    bool Modal(Files &f, std::function<void(TRsPreviewForm *)> step, std::string &msg)
    {
        classlib::TSqliteDataSet data(f.db, "SELECT Name, Amount FROM sales");
        bool ran = false;
        // Registered first, because PrintReport returns only after the preview closes. `ran`
        // exposes a request that never opened a window, where the checks inside `step` would be
        // skipped unnoticed.
        OnModalPreview(step, ran);
        const bool ok = PrintReport(f.templ, f.config, f.setup, true, false, 0, &data, nullptr, msg, nullptr);
        EXPECT_TRUE(ran);
        return ok;
    }

    // ShowNoFormReport into `host`.
    bool Embedded(Files &f, QWidget *host, TPrintEvent &event, std::string &msg, bool showSetup = false,
                  classlib::TDataSet *data = nullptr)
    {
        // Tests that need several pages of rows pass `data`; the others leave it null.
        return ShowNoFormReport(host, f.templ, f.config, f.setup, data, nullptr, event, msg, nullptr,
                                nullptr, 0, 0, 0, showSetup, 12345);
    }

    void CallPrintEvent(const TPrintEvent &event)
    {
        // A failed ASSERT leaves only this helper, not the calling test, which goes on and fails
        // at its job count.
        ASSERT_NE(event.Code, nullptr);
        event.Code(event.Data, nullptr);
    }
};

} // namespace

TEST_F(PreviewPrint, ThePageRangePrintsOnceForEveryCopy)
{
    Files f("range");
    std::string msg = "untouched";
    int pages = 0;
    EXPECT_TRUE(Modal(f, [&](TRsPreviewForm *form) {
        pages = form->NDRPreview->Pages();
        // The range 2 to 3 used below needs a third page. On failure this leaves the step, not the
        // whole test, and the window is still closed.
        ASSERT_GE(pages, 3);
        EXPECT_EQ(S(form->windowTitle()), "报表预览  -- [ 销售报表 ]");
        // All pages, one copy.
        auto before = ServerJobs(kQueue);
        form->actnFile_Print->trigger();
        auto jobs = NewJobs(before);
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(tc::PdfPages(JobPdf(jobs[0])), pages);
        // Pages 2..3, two copies: two jobs of two pages, neither with the first page's rows.
        form->FReport->PrintConfig.RangeType = 1;
        // The range is set on the report while the copies are typed into the window's own box, so
        // the print has to bring both together.
        form->FReport->PrintConfig.PageFrom = 2;
        form->FReport->PrintConfig.PageTo = 3;
        form->edt_copies->setText("2");
        before = ServerJobs(kQueue);
        // The first print used the action and this one uses the shortcut, which covers both ways
        // in.
        QTest::keyClick(KeyTarget(form), Qt::Key_P, Qt::AltModifier);
        jobs = NewJobs(before);
        ASSERT_EQ(jobs.size(), 2u);
        for (int id : jobs) {
            const std::string pdf = JobPdf(id);
            EXPECT_EQ(tc::PdfPages(pdf), 2);
            const std::string text = tc::PdfText(pdf);
            // R01 stands on the first page, so finding it would mean the range was ignored. R100
            // does not contain R01, so the last row cannot match by accident.
            EXPECT_EQ(text.find("R01"), std::string::npos);
            // With exactly three pages the last row, R100, falls into the range. With more pages
            // it may lie beyond page 3, so a row from the middle is looked for instead.
            EXPECT_NE(text.find(pages == 3 ? "R100" : "R50"), std::string::npos);
        }
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(NewJobs(before, kStopped).size(), 0u);
        SavePicture(form, "preview_modal_sales");
    }, msg));
    // A successful request leaves the caller's message as it was, unlike PrintReportDirect, which
    // empties it.
    EXPECT_EQ(msg, "untouched");
}

TEST_F(PreviewPrint, PrintConfirmAsksFirstAndCancelPrintsNothing)
{
    Files f("confirm", kQueue, kConfirmOn);
    std::string msg;
    EXPECT_TRUE(Modal(f, [&](TRsPreviewForm *form) {
        // Cancel comes first, so the second round also shows that a cancelled print leaves the
        // window able to print.
        for (bool accept : {false, true}) {
            const auto before = ServerJobs(kQueue);
            bool asked = false;
            // The box opens inside trigger() and blocks it, so its handler must be in place
            // beforehand.
            WhenModal<QMessageBox>([&](QMessageBox *box) {
                asked = true;
                EXPECT_EQ(S(box->windowTitle()), "提示 ");
                EXPECT_EQ(S(box->text()), "确定打印？ ");
                EXPECT_EQ(box->icon(), QMessageBox::Warning);
                ASSERT_NE(box->button(QMessageBox::Cancel), nullptr);
                EXPECT_EQ(S(box->button(QMessageBox::Ok)->text()), "确定");
                EXPECT_EQ(S(box->button(QMessageBox::Cancel)->text()), "取消");
                box->button(accept ? QMessageBox::Ok : QMessageBox::Cancel)->click();
            }, form);
            form->actnFile_Print->trigger();
            EXPECT_TRUE(asked);
            EXPECT_EQ(NewJobs(before).size(), accept ? 1u : 0u);
        }
    }, msg));
}

TEST_F(PreviewPrint, APrinterThatIsNotReadyIsReportedAndNothingPrints)
{
    Files f("stopped", kStopped);
    std::string msg;
    EXPECT_TRUE(Modal(f, [&](TRsPreviewForm *form) {
        const auto before = ServerJobs(kStopped);
        std::string shown;
        WhenModal<QMessageBox>([&](QMessageBox *box) {
            EXPECT_EQ(S(box->windowTitle()), "提示");
            shown = S(box->text());
            EXPECT_EQ(S(box->button(QMessageBox::Ok)->text()), "确定");
            box->button(QMessageBox::Ok)->click();
        }, form);
        form->actnFile_Print->trigger();
        std::string expected;
        // The expected text is taken from the same check, so this test ties the window's message
        // to CheckPrinterState and not to a fixed wording. Only the queue's name is required in
        // it.
        EXPECT_FALSE(output::CheckPrinterState(kStopped, expected));
        EXPECT_EQ(shown, expected);
        EXPECT_NE(shown.find(kStopped), std::string::npos);
        EXPECT_EQ(NewJobs(before, kStopped).size(), 0u);
    }, msg));
}

TEST_F(PreviewPrint, AcceptedPageSetupRerunsTheReportIntoTheSameWindow)
{
    Files f("rerun");
    std::string msg;
    EXPECT_TRUE(Modal(f, [&](TRsPreviewForm *form) {
        form->actnPage_Next->trigger();
        // Together with the page change above and the scrolling below, this moves the window away
        // from page 1, 100 percent and the top. Otherwise the reset after the re-run could not be
        // seen.
        form->NDRPreview->SetZoomFactor(150);
        Idle();
        QScrollBar *v = form->ScrollBox1->verticalScrollBar();
        ASSERT_GT(v->maximum(), 0);
        v->setValue(v->maximum());
        // Kept for its address alone; after the re-run it is compared, not read.
        pack::TRvPageStream *before = form->NDRPreview->PageStream;
        const int pages = form->NDRPreview->Pages();
        bool dialog = false;
        WhenModal<TRsSetupForm>([&](TRsSetupForm *setup) {
            dialog = true;
            setup->Btn_OK->click();
        }, form);
        QTest::keyClick(KeyTarget(form), Qt::Key_O, Qt::AltModifier);
        EXPECT_TRUE(dialog);
        EXPECT_EQ(output::RsPreviewForm, form);
        EXPECT_NE(form->NDRPreview->PageStream, before) << "the new pages";
        // The view and the writer must hold the same stream, or a later print would send other
        // pages than those shown.
        EXPECT_EQ(form->NDRPreview->PageStream, form->FNDRWriter->Stream());
        EXPECT_EQ(form->NDRPreview->Pages(), pages);
        EXPECT_EQ(form->NDRPreview->CurrentPage(), 1);
        EXPECT_DOUBLE_EQ(form->NDRPreview->ZoomFactor(), 100.0);
        EXPECT_EQ(v->value(), 0) << "the top of the new first page";
        EXPECT_EQ(StatusOf(form), StatusText(1, pages, "100"));
        // A cancelled dialog changes nothing.
        before = form->NDRPreview->PageStream;
        // The same dialog left by Cancel must not run the report again, so here the stream has to
        // stay the same object.
        WhenModal<TRsSetupForm>([&](TRsSetupForm *setup) { setup->Btn_Cancel->click(); }, form);
        form->actnFile_Options->trigger();
        EXPECT_EQ(form->NDRPreview->PageStream, before);
        // Printing goes on with the new pages.
        const auto jobs = ServerJobs(kQueue);
        form->actnFile_Print->trigger();
        EXPECT_EQ(NewJobs(jobs).size(), 1u);
    }, msg));
}

TEST_F(PreviewPrint, TheEmbeddedWindowDocksPrintsAndHoldsTheOneReportObject)
{
    Files f("embedded");
    classlib::TSqliteDataSet data(f.db, "SELECT Name, Amount FROM sales");
    QWidget host;
    host.resize(800, 600);
    host.show();
    TPrintEvent event;
    std::string msg = "untouched";
    ASSERT_TRUE(Embedded(f, &host, event, msg, false, &data));
    EXPECT_EQ(msg, "untouched");
    // QPointer turns null when the window is destroyed, so the later checks can ask whether it is
    // gone without touching freed memory.
    QPointer<TRsPreviewFormEx> form(RsPreviewFormEx);
    ASSERT_FALSE(form.isNull());
    EXPECT_EQ(form->parentWidget(), &host);
    EXPECT_EQ(form->geometry(), QRect(0, 0, 800, 600));
    // Both halves are compared: Data is the object the call is made on and Code the function. An
    // event with just one of them right would call into the wrong place.
    EXPECT_EQ(event.Data, form->PrintMethod().Data);
    EXPECT_EQ(event.Code, form->PrintMethod().Code);
    const int pages = form->NDRPreview->Pages();
    EXPECT_GE(pages, 3);
    EXPECT_FALSE(report::PaperSaved);
    Idle();
    SavePicture(&host, "preview_embedded_sales");

    // The host's print method prints all pages, asking nothing.
    auto before = ServerJobs(kQueue);
    CallPrintEvent(event);
    auto jobs = NewJobs(before);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(tc::PdfPages(JobPdf(jobs[0])), pages);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // Meanwhile the other requests fail: only one complete report object can exist.
    fx::ExpectRequestsRefused(f.templ, f.config, f.setup, false);
    EXPECT_FALSE(form.isNull()) << "the failed requests leave the window alone";

    // A second embedded request frees the first window and shows its own.
    QWidget host2;
    host2.resize(500, 400);
    host2.show();
    TPrintEvent event2;
    ASSERT_TRUE(Embedded(f, &host2, event2, msg));
    // The old window has to go before the new report is made, because its report object would
    // otherwise make the second request fail.
    EXPECT_TRUE(form.isNull());
    QPointer<TRsPreviewFormEx> second(RsPreviewFormEx);
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ(second->parentWidget(), &host2);
    EXPECT_EQ(host.findChildren<TRsPreviewFormEx *>().size(), 0);
    before = ServerJobs(kQueue);
    CallPrintEvent(event2);
    EXPECT_EQ(NewJobs(before).size(), 1u);
}

TEST_F(PreviewPrint, DestroyingTheHostControlFreesTheWindowAndItsReport)
{
    Files f("host_gone");
    auto host = std::make_unique<QWidget>();
    host->resize(640, 480);
    host->show();
    TPrintEvent event;
    std::string msg;
    ASSERT_TRUE(Embedded(f, host.get(), event, msg));
    QPointer<TRsPreviewFormEx> form(RsPreviewFormEx);
    // Confirms that the window really holds the report object, so that the opposite result after
    // the host is gone means it was released.
    EXPECT_FALSE(AnotherReportCanBeMade());
    // Destroying a Qt parent destroys its children, so the window gets no close event from the
    // user here. Its destructor alone must free the report and clear the global.
    host.reset();
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(RsPreviewFormEx, nullptr);
    EXPECT_TRUE(AnotherReportCanBeMade());
    // A direct print works again.
    const auto before = ServerJobs(kQueue);
    // The first false asks for no preview, so the report goes straight to the printer.
    EXPECT_TRUE(PrintReport(f.templ, f.config, f.setup, false, false, 0, nullptr, nullptr, msg, nullptr));
    EXPECT_EQ(NewJobs(before).size(), 1u);
}

TEST_F(PreviewPrint, APrintMethodKeptAfterItsWindowWentDoesNothing)
{
    // Three ways for the window to go while the host still holds its event: closed by key and
    // freed later, freed at once with its parent, or freed to make room for another window.
    enum class Loss { Esc, HostDestroyed, Replaced };
    for (Loss loss : {Loss::Esc, Loss::HostDestroyed, Loss::Replaced}) {
        SCOPED_TRACE(static_cast<int>(loss));
        Files f("kept_method");
        auto host = std::make_unique<ShownHost>();
        TPrintEvent event;
        std::string msg;
        ASSERT_TRUE(Embedded(f, host.get(), event, msg));
        QPointer<TRsPreviewFormEx> form(RsPreviewFormEx);
        ASSERT_FALSE(form.isNull());
        TPrintEvent later;
        switch (loss) {
        case Loss::Esc:
            // The key press needs a focused widget inside the docked window, and the event loop
            // has to run once for the focus change to take effect.
            form->ScrollBox1->setFocus();
            QApplication::processEvents();
            QTest::keyClick(KeyTarget(form), Qt::Key_Escape);
            ASSERT_FALSE(form->isVisible());
            break;   // closed; freed once the event loop comes back (checked below as well)
        case Loss::HostDestroyed:
            host.reset();
            ASSERT_TRUE(form.isNull());
            break;
        case Loss::Replaced:
            // The next request frees the window first: its successor may take the same address.
            ASSERT_TRUE(Embedded(f, host.get(), later, msg));
            ASSERT_FALSE(RsPreviewFormEx == nullptr);
            break;
        }
        const auto before = ServerJobs(kQueue);
        ModalCloser boxes;
        // Called twice on purpose. After Esc the first call meets a closed window that still
        // exists, and the second, after the deferred deletes, one that has been freed. In the
        // other two cases the window is already gone at the first call.
        CallPrintEvent(event);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (loss == Loss::Esc)
            EXPECT_TRUE(form.isNull());
        CallPrintEvent(event);
        Idle();
        EXPECT_EQ(NewJobs(before).size(), 0u) << "no job";
        EXPECT_FALSE(boxes.Shown()) << "no message box";
        // The old event must not print through the window that took its place. `before` dates from
        // ahead of the two old calls, so a total of one job means that the new event alone
        // printed.
        if (loss == Loss::Replaced) {
            CallPrintEvent(later);
            EXPECT_EQ(NewJobs(before).size(), 1u) << "the new window's method prints";
        }
        // Frees the replacement window before the next round; in the other two cases the pointer
        // is already null.
        delete RsPreviewFormEx;
    }
}

TEST_F(PreviewPrint, AFailedEmbeddedRequestKeepsThePrintEventAndStillClosesTheEarlierWindow)
{
    Files f("embedded_fail");
    QWidget host;
    host.resize(640, 480);
    TPrintEvent event;
    std::string msg;
    ASSERT_TRUE(Embedded(f, &host, event, msg));
    QPointer<TRsPreviewFormEx> form(RsPreviewFormEx);

    Files broken("embedded_fail_broken");
    // The template is removed from a separate folder, so the request fails on it while the files
    // of the first window stay complete.
    std::filesystem::remove(broken.templ);
    int marker = 0;
    TPrintEvent passed;
    passed.Code = &HostPrintEvent;
    passed.Data = &marker;
    // A copy is passed in and compared with the original afterwards. A host that had its own print
    // event before the failed request must get exactly that one back.
    TPrintEvent inOut = passed;
    msg = "old";
    EXPECT_FALSE(Embedded(broken, &host, inOut, msg));
    EXPECT_EQ(msg, "打印报表模板文件不存在！");
    EXPECT_EQ(inOut.Code, passed.Code);
    EXPECT_EQ(inOut.Data, passed.Data);
    // The earlier window is freed although nothing replaces it, so after a failed request the host
    // shows no preview.
    EXPECT_TRUE(form.isNull()) << "the earlier window is gone in any case";
    EXPECT_EQ(RsPreviewFormEx, nullptr);
    EXPECT_TRUE(AnotherReportCanBeMade()) << "the request freed its report object";
}

TEST_F(PreviewPrint, WithShowSetupEveryPrintOpensThePageSetupDialogFirst)
{
    Files f("embedded_setup");
    classlib::TSqliteDataSet data(f.db, "SELECT Name, Amount FROM sales");
    // Declared after `data` and therefore destroyed before it, so the docked window goes while its
    // data set still exists.
    ShownHost host;
    TPrintEvent event;
    std::string msg;
    ASSERT_TRUE(Embedded(f, &host, event, msg, true, &data));
    ASSERT_GE(RsPreviewFormEx->NDRPreview->Pages(), 3);
    // Cancelled: nothing printed, nothing shown.
    auto before = ServerJobs(kQueue);
    bool dialog = false;
    WhenModal<TRsSetupForm>([&](TRsSetupForm *setup) {
        dialog = true;
        setup->Btn_Cancel->click();
    });
    CallPrintEvent(event);
    EXPECT_TRUE(dialog);
    EXPECT_EQ(NewJobs(before).size(), 0u);
    // Accepted with the range 2..3: that range prints.
    dialog = false;
    WhenModal<TRsSetupForm>([&](TRsSetupForm *setup) {
        dialog = true;
        // The range is entered in the dialog rather than in PrintConfig, so the job shows that the
        // print takes over what was just accepted: pages 2 to 3 make a PDF of 2 pages.
        setup->rb_Range->setChecked(true);
        setup->edt_PageFrom->setText("2");
        setup->edt_PageTo->setText("3");
        setup->Btn_OK->click();
    });
    before = ServerJobs(kQueue);
    CallPrintEvent(event);
    EXPECT_TRUE(dialog);
    const auto jobs = NewJobs(before);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(tc::PdfPages(JobPdf(jobs[0])), 2);
}

TEST_F(PreviewPrint, AnEmbeddedPrintOnAPrinterThatIsNotReadyEndsSilently)
{
    // Confirmation is switched on as well, so that both possible boxes, the question and the
    // printer message, would have a reason to appear.
    Files f("embedded_stopped", kStopped, kConfirmOn);
    ShownHost host;
    TPrintEvent event;
    std::string msg;
    ASSERT_TRUE(Embedded(f, &host, event, msg));
    const auto before = ServerJobs(kStopped);
    bool boxShown = false;
    // An unexpected modal box would block CallPrintEvent for good. Its own event loop still runs
    // this timer, which notes the box and closes it within a few milliseconds.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QWidget *m = QApplication::activeModalWidget()) {
            boxShown = true;
            m->close();
        }
    });
    watch.start(5);
    CallPrintEvent(event);
    Idle();
    EXPECT_FALSE(boxShown) << "no confirmation and no message";
    EXPECT_EQ(NewJobs(before, kStopped).size(), 0u);
}

TEST_F(PreviewPrint, AltOInTheDockedWindowRerunsIntoTheSameWindow)
{
    Files f("embedded_rerun");
    ShownHost host;
    TPrintEvent event;
    std::string msg;
    ASSERT_TRUE(Embedded(f, &host, event, msg));
    QPointer<TRsPreviewFormEx> form(RsPreviewFormEx);
    // The re-run must reuse this object, since a second complete report cannot exist while the
    // window holds the first.
    report::TRvReport *held = form->FReport;
    form->NDRPreview->RenderPage(2);
    form->NDRPreview->SetZoomFactor(130);
    Idle();
    QScrollBar *v = form->ScrollBox1->verticalScrollBar();
    ASSERT_GT(v->maximum(), 0);
    v->setValue(v->maximum());
    pack::TRvPageStream *shown = form->NDRPreview->PageStream;
    bool dialog = false;
    WhenModal<TRsSetupForm>([&](TRsSetupForm *setup) {
        dialog = true;
        setup->Btn_OK->click();
    });
    form->ScrollBox1->setFocus();
    QApplication::processEvents();
    QTest::keyClick(KeyTarget(form), Qt::Key_O, Qt::AltModifier);
    EXPECT_TRUE(dialog);
    ASSERT_FALSE(form.isNull());
    EXPECT_EQ(RsPreviewFormEx, form.data());
    EXPECT_EQ(form->FReport, held);
    EXPECT_NE(form->NDRPreview->PageStream, shown);
    EXPECT_EQ(form->NDRPreview->CurrentPage(), 1);
    EXPECT_DOUBLE_EQ(form->NDRPreview->ZoomFactor(), 100.0);
    EXPECT_EQ(v->value(), 0) << "the top of the new first page";
    EXPECT_EQ(form->parentWidget(), &host);
    // The panel has to stay hidden in a docked window; a re-run must not bring it back.
    EXPECT_FALSE(form->Panel1->isVisible());
    EXPECT_EQ(held->PrintEvent.Data, form->PrintMethod().Data) << "the same method as before";
    // The host keeps the event from its first request and is not told about the re-run, so that
    // event has to stay valid. The print below uses it.
    EXPECT_EQ(held->PrintEvent.Data, event.Data);
    const auto before = ServerJobs(kQueue);
    CallPrintEvent(event);
    EXPECT_EQ(NewJobs(before).size(), 1u);
}

TEST_F(PreviewPrint, TheEmbeddedWindowPrintsWithoutAskingEvenWhenConfirmationIsOn)
{
    Files f("embedded_confirm", kQueue, kConfirmOn);
    ShownHost host;
    TPrintEvent event;
    std::string msg;
    ASSERT_TRUE(Embedded(f, &host, event, msg));
    // Makes sure the setting reached the report. Without it no question would be due and the test
    // would prove nothing.
    ASSERT_EQ(report::GetParamValue(RsPreviewFormEx->FReport->PrintConfig.ParamText, "PrintConfirm"), "1");
    bool asked = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QWidget *m = QApplication::activeModalWidget()) {
            asked = true;
            m->close();
        }
    });
    watch.start(5);
    const auto before = ServerJobs(kQueue);
    CallPrintEvent(event);
    EXPECT_FALSE(asked);
    EXPECT_EQ(NewJobs(before).size(), 1u);
}

// The sample list report with its data (rows of sales) in a scratch folder.
struct ListFiles {
    std::string dir, templ, config, setup, db;
    explicit ListFiles(const std::string &name)
    {
        dir = test::ScratchDir(name);
        // The tests work on copies because accepting the setup dialog saves the settings, which
        // would otherwise change the sample files.
        for (const char *file : {"list-template.xml", "sales-list.xml", "PrintSet.xml", "PrintSet.ini"})
            std::filesystem::copy_file(test::SourcePath(std::string("examples/list/") + file), dir + "/" + file,
                                       std::filesystem::copy_options::overwrite_existing);
        templ = dir + "/list-template.xml";
        config = dir + "/sales-list.xml";
        setup = dir + "/PrintSet.xml";
        db = dir + "/sales.db";
        // The SQL script fills the database from scratch, so one left by an earlier run is removed
        // first; sqlite3_open then creates a new file.
        std::filesystem::remove(db);
        sqlite3 *handle = nullptr;
        EXPECT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
        const std::string sql = test::ReadFile(test::SourcePath("examples/list/sales.sql"));
        EXPECT_EQ(sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(handle);
    }
};

TEST_F(PreviewPrint, UserColumnsOpenTheDialogOnItsColumnPageAndRerunTheListReport)
{
    ListFiles f("preview_print_user_columns");
    const std::string dir = f.dir, db = f.db;
    classlib::TSqliteDataSet data(db, "SELECT * FROM sales");
    classlib::TStringList params{"Company=C", "Period=P", "Dept=D", "Maker=M", "PrintDate=2026-12-27"};

    bool ran = false;
    // Uses WhenModal directly because Modal passes no parameters to the report. The step therefore
    // has to close the preview itself at its end, or PrintReport would not return.
    WhenModal<TRsPreviewForm>([&](TRsPreviewForm *form) {
        ran = true;
        Idle();
        EXPECT_TRUE(form->FCustomColumns);
        EXPECT_TRUE(form->actnFile_Custom->isEnabled());
        form->actnPage_Next->trigger();
        pack::TRvPageStream *before = form->NDRPreview->PageStream;
        // Starts at -1, which no open dialog reports, so a dialog that never opened cannot pass
        // for one on its first page.
        int page = -1;
        WhenModal<TRsSetupForm>([&](TRsSetupForm *setup) {
            page = setup->pgMain->currentIndex();
            setup->Btn_OK->click();
        }, form);
        QTest::keyClick(KeyTarget(form), Qt::Key_T, Qt::AltModifier);
        EXPECT_EQ(page, 1) << "the column page";
        EXPECT_NE(form->NDRPreview->PageStream, before);
        EXPECT_EQ(form->NDRPreview->CurrentPage(), 1);
        EXPECT_EQ(form->FReport->DataCount, 0);
        form->close();
    });
    std::string msg = "untouched";
    EXPECT_TRUE(PrintReport(dir + "/list-template.xml", dir + "/sales-list.xml", dir + "/PrintSet.xml", true,
                            false, 0, &data, &params, msg, nullptr)) << msg;
    EXPECT_TRUE(ran);
    EXPECT_EQ(msg, "untouched");
}

TEST_F(PreviewPrint, AModelReportHasNoUserColumns)
{
    Files f("no_user_columns");
    std::string msg;
    EXPECT_TRUE(Modal(f, [&](TRsPreviewForm *form) {
        EXPECT_FALSE(form->actnFile_Custom->isEnabled());
        bool dialog = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // The preview itself is a modal widget and is active here, so the cast picks out the
            // setup dialog and leaves the preview open.
            if (auto *setup = qobject_cast<TRsSetupForm *>(QApplication::activeModalWidget())) {
                dialog = true;
                setup->Btn_Cancel->click();
            }
        });
        watch.start(5);
        // The disabled action is not enough: the shortcut is a second way to the dialog and has to
        // do nothing as well.
        QTest::keyClick(KeyTarget(form), Qt::Key_T, Qt::AltModifier);
        Idle();
        EXPECT_FALSE(dialog);
    }, msg));
}

TEST_F(PreviewPrint, AnEmbeddedRerunRunsWithDataCountZero)
{
    // "datacount" moves the list report's region up; a re-run of the docked window lays the
    // pages out as a request without it does.
    ListFiles f("preview_print_embedded_datacount");
    ShownHost host;
    // Runs one request into the shared host, lets `step` work on the window and returns its first
    // page as an image. Each call replaces the window of the call before.
    auto pageOf = [&](const std::vector<std::string> &extra, std::function<void(TRsPreviewFormEx *)> step) {
        classlib::TSqliteDataSet data(f.db, "SELECT * FROM sales");
        classlib::TStringList params{"Company=C", "Period=P", "Dept=D", "Maker=M", "PrintDate=2026-12-27"};
        for (const std::string &p : extra)
            params.Add(p);
        TPrintEvent event;
        std::string msg;
        EXPECT_TRUE(ShowNoFormReport(&host, f.templ, f.config, f.setup, &data, &params, event, msg, nullptr,
                                     nullptr, 0, 0, 0, false, 0)) << msg;
        TRsPreviewFormEx *form = RsPreviewFormEx;
        // Without a window the result is a null image, which the check on `plain` below catches.
        if (!form)
            return QImage();
        if (step)
            step(form);
        // Images are comparable only for the same page at the same zoom, so this is checked for
        // fresh requests and after a re-run alike.
        EXPECT_EQ(form->NDRPreview->CurrentPage(), 1);
        EXPECT_DOUBLE_EQ(form->NDRPreview->ZoomFactor(), 100.0);
        return form->NDRPreview->PageImage().copy();
    };
    const QImage plain = pageOf({}, nullptr);
    const QImage counted = pageOf({"datacount=200"}, nullptr);
    ASSERT_FALSE(plain.isNull());
    // If both layouts were equal, the comparison after the re-run would pass whatever the re-run
    // did with datacount.
    ASSERT_NE(plain, counted) << "datacount changes the layout";
    for (bool columns : {false, true}) {
        SCOPED_TRACE(columns ? "user columns" : "page setup");
        bool dialog = false;
        // Starts with datacount=200 and accepts the dialog, which runs the report again. The page
        // must then match a request without datacount, not the `counted` image it started from.
        const QImage rerun = pageOf({"datacount=200"}, [&](TRsPreviewFormEx *form) {
            pack::TRvPageStream *shown = form->NDRPreview->PageStream;
            WhenModal<TRsSetupForm>([&](TRsSetupForm *setup) {
                dialog = true;
                setup->Btn_OK->click();
            });
            Idle();
            (columns ? form->actnFile_Custom : form->actnFile_Options)->trigger();
            EXPECT_NE(form->NDRPreview->PageStream, shown) << "the report ran again";
        });
        EXPECT_TRUE(dialog);
        // A fresh request without datacount, on the settings as the dialog saved them.
        EXPECT_EQ(rerun, pageOf({}, nullptr));
    }
}
