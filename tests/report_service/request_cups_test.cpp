// Report requests on the private print server: every message a request can return, the
// exception guard, the one-complete-object rule, printed output read back from the PDF (rows,
// sort order, parameters, offsets), the paper save and restore, and the printer check.
#include "quillmark/Quillmark.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <set>

#include "TestEnv.h"
#include "../printing/support/CupsTestUtil.h"
#include "classlib/Gbk.h"
#include "classlib/MemDataSet.h"
#include "classlib/SqliteDataSet.h"
#include "classlib/Strings.h"
#include "fixtures/requests/RequestFixtures.h"
#include "printing/PrinterDevice.h"
#include "report_service/RvReportUtil.h"
#include "report_service/RvrptGlobal.h"

using namespace quillmark;
using namespace quillmark::report;
using classlib::TStringList;
using quillmark::test::ReadFile;
using quillmark::test::RunCommand;
using quillmark::test::ScratchDir;
using quillmark::test::WriteFile;
namespace fs = std::filesystem;
namespace cups = quillmark::test::cups;
namespace fx = quillmark::test::requests;

namespace {

// Position of a word in points from the page's top-left corner.
struct WordBox {
    // Stays false when the word is not on the page. x and y are then 0, which would read as the
    // page corner, so the offset tests assert found before they compare positions.
    bool found = false;
    double x = 0, y = 0;
};
// Takes the first word element in pdftotext's bounding box listing whose whole text matches, and
// reads its xMin and yMin. The word goes into the pattern unescaped, so characters special to a
// regular expression would act as such; the tests pass the plain word MARK.
WordBox FindWord(const std::string &pdf, const std::string &word)
{
    const std::string html = RunCommand("pdftotext -bbox '" + pdf + "' -").output;
    const std::regex re("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>" + word + "</word>");
    std::smatch m;
    WordBox box;
    if (std::regex_search(html, m, re)) {
        box.found = true;
        box.x = std::stod(m[1]);
        box.y = std::stod(m[2]);
    }
    return box;
}

// Row names in the order they appear in the text.
std::vector<std::string> RowOrder(const std::string &text)
{
    std::vector<std::string> rows;
    // Matches R and two digits anywhere in the text, titles included. Repeated rows are kept, so a
    // comparison with Names fails on a missing, doubled or misplaced row.
    const std::regex re("R[0-9][0-9]");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
        rows.push_back(it->str());
    return rows;
}

// Counts up or down with both ends included: Names(1, 30) gives R01 to R30, Names(30, 1) gives R30
// to R01, and equal ends give a single name.
std::vector<std::string> Names(int from, int to)
{
    std::vector<std::string> names;
    // The direction comes from the two arguments and not from i, so it cannot turn around during
    // the loop.
    for (int i = from; from <= to ? i <= to : i >= to; i += from <= to ? 1 : -1) {
        char name[8];
        std::snprintf(name, sizeof name, "R%02d", i);
        names.push_back(name);
    }
    return names;
}

// The input files of one request, written to a scratch directory by the constructor. A test that
// needs a missing or different file removes or overwrites it afterwards, so the rest of the set
// stays valid and only the intended step can stop the run.
struct Request {
    std::string dir, templ, config, setup, db;

    explicit Request(const std::string &name, const std::string &configXml = fx::ModelConfigXml(),
                     const std::string &sort = "", const std::string &driver = "Office")
    {
        // The name becomes part of the directory name. Two Requests alive in the same test need
        // different names, as offset_file and offset_file_ex have, or they would share their
        // files.
        dir = ScratchDir("request_cups_" + name);
        templ = fx::WriteSalesTemplate(dir);
        config = dir + "/report.xml";
        WriteFile(config, configXml);
        setup = dir + "/setup.xml";
        // The settings entry carries the file name given to config above, and Letter as its paper.
        // The paper restore test depends on Letter differing from the user size it selects first.
        WriteFile(setup, fx::SettingsXml("report.xml", driver, "Letter", sort));
        db = fx::WriteSalesDatabase(dir);
    }
};

// A data set that fails when it is opened: the run raises from inside.
class TFailingDataSet : public classlib::TMemDataSet {
public:
    // The field is defined up front, so that the open itself is what fails and not a data set
    // without fields.
    TFailingDataSet() { AddField("Name", classlib::TFieldType::ftString); }
protected:
    void DoOpen() override { throw classlib::EDatabaseError("the host's data set cannot open"); }
};

} // namespace

// ---- Messages ---------------------------------------------------------------------------

struct MessageCase {
    // Also names the scratch directory and the generated test, so it must be unique and made of
    // letters, digits and underscores.
    const char *name;
    // An empty string is not the same as nullptr: it leaves an empty file on disk, which gets past
    // the existence check and fails later, as in the case no_root.
    const char *config;   // nullptr: no configuration file
    bool templ;           // write the template
    const char *driver;   // the settings' printer
    const char *message;  // PrintReport's; nullptr: the fixed exception message
};

// GoogleTest finds this function by argument lookup and prints the case name instead of the raw
// bytes of the struct. It has to stay in the namespace of MessageCase for that.
void PrintTo(const MessageCase &c, std::ostream *os)
{
    *os << c.name;
}


class RequestMessages : public ::testing::TestWithParam<MessageCase> {};

// Runs the same broken input through both entry points. They share the messages of the individual
// steps and differ in the fixed text used when an exception ends the run.
TEST_P(RequestMessages, BothRequestsReturnTheMessageOfTheStepThatStopped)
{
    const MessageCase &c = GetParam();
    // A null config cannot become a std::string, so the file is first written empty and then
    // removed below.
    Request r(c.name, c.config ? c.config : "", "", c.driver);
    if (!c.config)
        fs::remove(r.config);
    if (!c.templ)
        fs::remove(r.templ);
    // Taken once before both calls, so the comparison at the end covers the jobs of either.
    const auto before = cups::JobPdfs("Office");

    std::string msg = "old";
    EXPECT_FALSE(PrintReport(r.templ, r.config, r.setup, false, false, 0, nullptr, nullptr, msg, nullptr));
    EXPECT_EQ(msg, c.message ? c.message : "打印过程中出现错误！");

    // Set again because the first call has left the expected text in msg; a second call that wrote
    // nothing would otherwise pass in the cases where both messages are equal.
    msg = "old";
    EXPECT_FALSE(PrintReportEx(r.templ, r.config, r.setup, false, false, 0, nullptr, nullptr, 0, 0, 0,
                               msg, nullptr, nullptr));
    EXPECT_EQ(msg, c.message ? c.message : "打印过程中出现错误，请检查打印机是否已联接！");
    EXPECT_FALSE(PaperSaved) << "the paper is restored on every way out";
    EXPECT_EQ(cups::JobPdfs("Office"), before) << "nothing was printed";
}

// Each case spoils one input and leaves the others usable. A missing Name is caught while the
// configuration is read, whereas a Name holding one blank gets through that and is refused later
// as an empty report name. The two cases with nullptr, XML cut off before its end and a DataView
// that names the component Logo, end in an exception instead of a step's own message.
INSTANTIATE_TEST_SUITE_P(
    Steps, RequestMessages,
    ::testing::Values(
        MessageCase{"no_template", "<R Type=\"RvModel\" Name=\"Sales\"/>", false, "Office",
                    "打印报表模板文件不存在！"},
        MessageCase{"no_config", nullptr, true, "Office", "打印报表配置文件不存在！"},
        MessageCase{"stopped", "<R Type=\"RvModel\" Name=\"Sales\"/>", true, "Stopped",
                    "当前打印机：【Stopped】当前状态信息：不可用！"},
        MessageCase{"malformed", "<R Type=\"RvModel\" Name=\"Sales\"", true, "Office", nullptr},
        MessageCase{"no_root", "", true, "Office", "读取配置文件错误：配置文件为空或格式不对！"},
        MessageCase{"no_type", "<R Name=\"Sales\"/>", true, "Office",
                    "读取配置文件错误：没有定义报表类型(Type)！"},
        MessageCase{"no_name", "<R Type=\"RvModel\"/>", true, "Office",
                    "读取配置文件错误：没有设置报表名称(Name)！"},
        MessageCase{"wrong_type", "<R Type=\"RvList\" Name=\"Sales\"/>", true, "Office",
                    "读取配置文件错误：报表类型定义错误(Type)！"},
        MessageCase{"empty_name", "<R Type=\"RvModel\" Name=\" \"/>", true, "Office",
                    "没有指定要打印报表的名称！"},
        MessageCase{"unknown_report", "<R Type=\"RvModel\" Name=\"Nope\"/>", true, "Office",
                    "没有找到名称为:[Nope]的报表！"},
        MessageCase{"view_not_a_view", "<R Type=\"RvModel\" Name=\"Sales\" DataView=\"Logo\"/>", true,
                    "Office", nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Requests, ASecondCompleteReportObjectEndsWithTheFixedMessage)
{
    Request r("second_object");
    // Must stay alive during the requests. It holds the fixed connection name, so the report
    // object a request creates is left without its parts and raises on first use.
    TRvReport alive;
    fx::ExpectRequestsRefused(r.templ, r.config, r.setup, true);
}

TEST(Requests, AnExceptionInsideTheRunBecomesTheFixedMessage)
{
    Request r("throwing_data");
    // Serves both requests: the open fails in each, so the second call meets the same exception as
    // the first.
    TFailingDataSet data;
    std::string msg;
    EXPECT_FALSE(PrintReport(r.templ, r.config, r.setup, false, false, 0, &data, nullptr, msg, nullptr));
    EXPECT_EQ(msg, "打印过程中出现错误！");
    EXPECT_FALSE(PrintReportEx(r.templ, r.config, r.setup, false, false, 0, &data, nullptr, 0, 0, 0, msg,
                               nullptr, nullptr));
    EXPECT_EQ(msg, "打印过程中出现错误，请检查打印机是否已联接！");
    // A picture named after a component that is no bitmap raises inside the run as well.
    TStringList pictures{"TitleText=" + r.templ};
    // msg still holds the longer text of PrintReportEx, so finding the shorter one below shows
    // that this call wrote it.
    EXPECT_FALSE(PrintReport(r.templ, r.config, r.setup, false, false, 0, nullptr, nullptr, msg, &pictures));
    EXPECT_EQ(msg, "打印过程中出现错误！");
    EXPECT_FALSE(PaperSaved);
}

// Answers the next modal dialog: accept (OK) or reject (Cancel), once it shows.
void AnswerNextDialog(bool accept)
{
    // Has no parent and outlives this function, because the dialog appears only later, inside the
    // request. The handler frees it on both of its ways out.
    auto *timer = new QTimer;
    timer->setInterval(20);
    // Shared because the handler's captures are const copies; the count lives outside the lambda
    // and can still be raised.
    auto tries = std::make_shared<int>(0);
    // Runs in the dialog's own event loop while the request is blocked in it. That is why the
    // tests call this function before the request: afterwards nobody could answer the dialog.
    QObject::connect(timer, &QTimer::timeout, [timer, tries, accept] {
        // The cast gives null both when no modal widget is up and when it is not a QDialog; either
        // counts as one more try.
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            if (accept)
                dialog->accept();
            else
                dialog->reject();
            // Deletion is deferred because the timer is still emitting the signal that called this
            // handler.
            timer->deleteLater();
        } else if (++*tries > 500) {
            // Gives up at the 501st empty poll, after about 10 seconds of running event loop (501
            // times 20 ms). A timer left behind could answer the dialog of a later test.
            timer->deleteLater();
        }
    });
    timer->start();
}

TEST(Requests, ACancelledPageSetupDialogStopsTheDirectPrint)
{
    Request r("dialog_cancel");
    const auto before = cups::JobPdfs("Office");
    AnswerNextDialog(false);
    std::string msg;
    EXPECT_FALSE(PrintReport(r.templ, r.config, r.setup, false, true, 0, nullptr, nullptr, msg, nullptr));
    // The result is False, as for an error; this fixed text is what tells a cancel from a failure.
    EXPECT_EQ(msg, "@cancel@");
    EXPECT_EQ(cups::JobPdfs("Office"), before);
    EXPECT_FALSE(PaperSaved);
}

TEST(Requests, AnAcceptedPageSetupDialogPrints)
{
    Request r("dialog_accept");
    classlib::TSqliteDataSet data(r.db, "SELECT Name, Amount FROM sales");
    const auto before = cups::JobPdfs("Office");
    AnswerNextDialog(true);
    // A run that prints leaves the caller's message as it was, unlike the run without output in
    // the next test, which clears it.
    std::string msg = "keep me";
    EXPECT_TRUE(PrintReport(r.templ, r.config, r.setup, false, true, 0, &data, nullptr, msg, nullptr));
    EXPECT_EQ(msg, "keep me");
    // The job arrives some time after the request returns, so the test waits for a file that is
    // not in the earlier listing.
    const std::string pdf = cups::WaitForNewJobPdf("Office", before);
    ASSERT_FALSE(pdf.empty());
    // The settings hold no sort entry here, so the rows keep the order in which the query delivers
    // them.
    EXPECT_EQ(RowOrder(cups::PdfText(pdf)), Names(1, 30));
}

TEST(Requests, APageSetupDialogThatEndsWithoutOutputCompletesTheRequest)
{
    // The dialog saves the settings but not its column choice (the configuration is gone by the
    // time the user accepts): nothing prints and the request is done, with the message cleared.
    const char *listConfig = "<Report Type=\"RvCustom\"><Band Type=\"DataView\">"
                             "<DataField Field=\"Name\" Title=\"Name\" Visible=\"1\"/>"
                             "</Band></Report>";
    Request r("dialog_nocolumns", listConfig);
    // AnswerNextDialog cannot be used: the configuration has to disappear after the dialog has
    // opened and before it is accepted.
    auto *timer = new QTimer;
    timer->setInterval(20);
    auto tries = std::make_shared<int>(0);
    const std::string config = r.config;
    QObject::connect(timer, &QTimer::timeout, [timer, tries, config] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            // Comes before accept, since accepting is what starts the saving that must find the
            // file gone.
            fs::remove(config);
            dialog->accept();
            timer->deleteLater();
        } else if (++*tries > 500) {
            timer->deleteLater();
        }
    });
    timer->start();
    std::string msg = "old";
    EXPECT_TRUE(PrintReport(r.templ, r.config, r.setup, false, true, 0, nullptr, nullptr, msg, nullptr));
    EXPECT_EQ(msg, "");
    // Without its configuration a run could not have printed: True comes from the dialog.
    EXPECT_FALSE(fs::exists(r.config)) << "the dialog did not run";
    EXPECT_FALSE(PaperSaved);
}

TEST(Requests, APageSetupDialogWhoseSettingsCannotBeSavedFailsWithItsMessage)
{
    // The dialog is accepted but its settings file is missing: nothing prints, and the request
    // says why instead of reporting a completed request.
    Request r("dialog_nosave");
    // Removed before the request, so the dialog opens without a settings file and the failure
    // shows only when the accepted values are to be saved.
    fs::remove(r.setup);
    const auto before = cups::JobPdfs("Office");
    AnswerNextDialog(true);
    std::string msg = "old";
    EXPECT_FALSE(PrintReport(r.templ, r.config, r.setup, false, true, 0, nullptr, nullptr, msg, nullptr));
    EXPECT_EQ(msg, "打印配置文件不存在！");
    EXPECT_EQ(cups::JobPdfs("Office"), before);
    EXPECT_FALSE(fs::exists(r.setup)) << "the library never creates a settings file";
}

// ---- Printed output ------------------------------------------------------------------------

TEST(Requests, PrintReportPrintsTheRowsInTheSettingsSortOrder)
{
    // In a sort entry the first character is the direction and the rest the field: 0Amount sorts
    // by Amount ascending, 1Name by Name descending.
    Request r("print_sorted", fx::ModelConfigXml(), "0Amount");
    classlib::TSqliteDataSet data(r.db, "SELECT Name, Amount FROM sales");
    TStringList params{"datacount=12", "who=甲方"};
    const auto before = cups::JobPdfs("Office");
    std::string msg = "keep me";
    // The sixth argument is the largest 32-bit int here; the thirty rows must come out all the
    // same.
    ASSERT_TRUE(PrintReport(r.templ, r.config, r.setup, false, false, 0x7fffffff, &data, &params, msg,
                            nullptr));
    EXPECT_EQ(msg, "keep me");
    const std::string pdf = cups::WaitForNewJobPdf("Office", before);
    ASSERT_FALSE(pdf.empty()) << "no job arrived";
    const std::string text = cups::PdfText(pdf);
    EXPECT_NE(text.find("SALES-TITLE"), std::string::npos) << text;
    EXPECT_EQ(RowOrder(text), Names(30, 1)) << "Amount ascending: R30 has the smallest amount";
    // The parameters are project parameters, "datacount" included.
    EXPECT_NE(text.find(classlib::toUtf8("count=12 who=甲方")), std::string::npos) << text;
    // The job title lies beside the PDF: the last four characters, .pdf, are cut off and .title is
    // put in their place. The expected text is converted to UTF-8 to match the file.
    EXPECT_EQ(ReadFile(pdf.substr(0, pdf.size() - 4) + ".title"), classlib::toUtf8("销售报表") + "\n");
}

// Amount falls as the row number rises, so Amount ascending and Name descending give the same
// rows. The last case is the one whose order differs from the file's, and its lower-case key shows
// that option names ignore case.
TEST(Requests, PrintReportExSortsByItsOptionsOrByTheFile)
{
    struct Case {
        const char *options;   // nullptr: no option list
        std::vector<std::string> rows;
    } cases[] = {
        {nullptr, Names(30, 1)},            // the file: Amount ascending
        {"SortFields=", Names(30, 1)},      // empty: the file's order stays
        {"SortFields=1Name", Names(30, 1)}, // Name descending
        {"sortfields=0Name", Names(1, 30)},
    };
    for (const Case &c : cases) {
        // Files and data set are made anew in each turn, so a sort applied to the data set by one
        // case cannot carry over to the next.
        Request r("printex_sort", fx::ModelConfigXml(), "0Amount");
        classlib::TSqliteDataSet data(r.db, "SELECT Name, Amount FROM sales");
        TStringList options;
        if (c.options)
            options.Add(c.options);
        const auto before = cups::JobPdfs("Office");
        std::string msg;
        // A null list and a list whose SortFields is empty are separate cases; both must fall back
        // to the order in the settings file.
        ASSERT_TRUE(PrintReportEx(r.templ, r.config, r.setup, false, false, 0, &data, nullptr, 0, 0, 0, msg,
                                  nullptr, c.options ? &options : nullptr))
            << msg;
        const std::string pdf = cups::WaitForNewJobPdf("Office", before);
        ASSERT_FALSE(pdf.empty());
        EXPECT_EQ(RowOrder(cups::PdfText(pdf)), c.rows) << (c.options ? c.options : "(none)");
    }
}

// Compares each print with one made at offset 0, 0, so the position of the text within its region
// cancels out and only the shift is left.
TEST(Requests, PrintReportExClampsItsOffsetsAndMovesTheRegions)
{
    // MarkText sits at the corner of the region MarkRegion (0.1 in, 9.0 in).
    auto printAt = [](const char *name, double x, double y) {
        Request r(name);
        const auto before = cups::JobPdfs("Office");
        std::string msg;
        EXPECT_TRUE(PrintReportEx(r.templ, r.config, r.setup, false, false, 0, nullptr, nullptr, x, y, 0,
                                  msg, nullptr, nullptr))
            << msg;
        const std::string pdf = cups::WaitForNewJobPdf("Office", before);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda has to
        // return a WordBox. A missing file gives a box that is not found, which the assertion
        // below reports.
        EXPECT_FALSE(pdf.empty());
        return pdf.empty() ? WordBox{} : FindWord(pdf, "MARK");
    };
    const WordBox base = printAt("offset_base", 0, 0);
    const WordBox small = printAt("offset_small", 10, 5);
    // Limited to 200 and -200 mm. The mark stays on the Letter page: across it moves from 2.54 to
    // 202.54 of 215.9 mm, and down from 228.6 to 28.6 mm, so it can still be found.
    const WordBox clamped = printAt("offset_clamped", 250, -300);
    const WordBox limit = printAt("offset_limit", 200, -200);
    const WordBox notANumber = printAt("offset_nan", 0, std::nan(""));
    ASSERT_TRUE(base.found && small.found && clamped.found && limit.found && notANumber.found);
    // Points per millimetre, about 2.835; a shift of 10 mm is therefore about 28.35 points.
    const double mm = 72.0 / 25.4;
    EXPECT_NEAR(small.x - base.x, 10 * mm, 0.5);
    EXPECT_NEAR(small.y - base.y, 5 * mm, 0.5);
    EXPECT_NEAR(clamped.x - base.x, 200 * mm, 0.5);
    EXPECT_NEAR(clamped.y - base.y, -200 * mm, 0.5);
    // Much tighter than the tolerance above: a clamped offset must land where the limit itself
    // does.
    EXPECT_NEAR(limit.x, clamped.x, 0.01);
    EXPECT_NEAR(limit.y, clamped.y, 0.01);
    // Not a number counts as -200 mm.
    EXPECT_NEAR(notANumber.x, base.x, 0.01);
    EXPECT_NEAR(notANumber.y - base.y, -200 * mm, 0.5);
}

TEST(Requests, PrintReportTakesItsOffsetsFromTheFileAndIgnoresDataCount)
{
    Request r("offset_file");
    // Replaces the settings written by the constructor, this time with offsets of 10 mm across and
    // 5 mm down.
    WriteFile(r.setup, fx::SettingsXml("report.xml", "Office", "Letter", "",
                                       "      <Orient>0</Orient>\n      <OffSetY>5</OffSetY>\n"
                                       "      <OffSetX>10</OffSetX>\n"));
    TStringList params{"datacount=abc"};
    const auto before = cups::JobPdfs("Office");
    std::string msg;
    ASSERT_TRUE(PrintReport(r.templ, r.config, r.setup, false, false, 0, nullptr, &params, msg, nullptr)) << msg;
    const std::string pdf = cups::WaitForNewJobPdf("Office", before);
    ASSERT_FALSE(pdf.empty());
    const WordBox mark = FindWord(pdf, "MARK");
    ASSERT_TRUE(mark.found);
    // With no base print to subtract, this is the absolute position: 0.1 in plus 10 mm is about
    // 0.494 in, or 35.5 points. The wider tolerance leaves room for where the word starts within
    // its region.
    EXPECT_NEAR(mark.x, (0.1 + 10 / 25.4) * 72, 2.0);
    EXPECT_NE(cups::PdfText(pdf).find("count=abc"), std::string::npos) << "the pair is still a parameter";

    // PrintReportEx ignores the file's offsets and uses its own.
    Request ex("offset_file_ex");
    // The same settings text as in the first run, so the file offers this request the offsets it
    // has to ignore.
    WriteFile(ex.setup, ReadFile(r.setup));
    const auto before2 = cups::JobPdfs("Office");
    ASSERT_TRUE(PrintReportEx(ex.templ, ex.config, ex.setup, false, false, 0, nullptr, nullptr, 0, 0, 0, msg,
                              nullptr, nullptr));
    const std::string pdf2 = cups::WaitForNewJobPdf("Office", before2);
    ASSERT_FALSE(pdf2.empty());
    const WordBox mark2 = FindWord(pdf2, "MARK");
    ASSERT_TRUE(mark2.found);
    // PrintReportEx was given 0, 0, so its mark stands the full 10 mm, about 28.35 points, to the
    // left of the first one.
    EXPECT_NEAR(mark.x - mark2.x, 10 * 72 / 25.4, 0.5);
}

TEST(Requests, AUserPaperSelectedBeforeTheRequestIsSelectedAfterIt)
{
    // The same device object that the requests print through, so a paper selected here is what
    // they find, save and put back.
    printing::TRPPrinterDevice &device = printing::PrinterDevice();
    ASSERT_TRUE(device.SelectPrinter("Office", true));
    ASSERT_TRUE(device.AllowsUserSize());
    device.SetPaperSize(printing::DMPAPER_USER, 1500, 2000);
    ASSERT_EQ(device.DevMode()->dmPaperSize, printing::DMPAPER_USER);

    Request r("paper_restore");   // the settings choose Letter
    const auto before = cups::JobPdfs("Office");
    std::string msg;
    ASSERT_TRUE(PrintReport(r.templ, r.config, r.setup, false, false, 0, nullptr, nullptr, msg, nullptr)) << msg;
    const std::string pdf = cups::WaitForNewJobPdf("Office", before);
    ASSERT_FALSE(pdf.empty());
    // Letter in points: 8.5 in times 72 is 612 and 11 in times 72 is 792. Without this check the
    // test would also pass if the request had never changed the paper.
    EXPECT_NE(RunCommand("pdfinfo '" + pdf + "'").output.find("612 x 792"), std::string::npos)
        << "the report printed on Letter";

    const printing::TDevMode *devMode = device.DevMode();
    ASSERT_NE(devMode, nullptr);
    EXPECT_EQ(devMode->dmPaperSize, printing::DMPAPER_USER);
    EXPECT_EQ(devMode->dmPaperWidth, 1500);
    EXPECT_EQ(devMode->dmPaperLength, 2000);
    EXPECT_FALSE(PaperSaved);
}

TEST(Requests, ARequestStartedWhilePaperIsSavedSavesNothing)
{
    printing::TRPPrinterDevice &device = printing::PrinterDevice();
    ASSERT_TRUE(device.SelectPrinter("Office", true));
    device.SetPaperSize(printing::DMPAPER_A4, 0, 0);
    // As if an outer request had saved a user paper and were still running.
    PaperSaved = true;
    // These values differ from the A4 selected above. A request that saved again would overwrite
    // them and bring back A4 at its end.
    SavedPaperSize = printing::DMPAPER_USER;
    SavedPaperWidth = 1200;
    SavedPaperLength = 1800;
    Request r("paper_nested");
    std::string msg;
    const auto before = cups::JobPdfs("Office");
    ASSERT_TRUE(PrintReport(r.templ, r.config, r.setup, false, false, 0, nullptr, nullptr, msg, nullptr)) << msg;
    EXPECT_FALSE(cups::WaitForNewJobPdf("Office", before).empty());
    EXPECT_FALSE(PaperSaved) << "the request that ends first restores and clears";
    // The user size comes from the globals set above and not from the paper the device had when
    // the request began.
    EXPECT_EQ(device.DevMode()->dmPaperSize, printing::DMPAPER_USER);
    EXPECT_EQ(device.DevMode()->dmPaperWidth, 1200);
    EXPECT_EQ(device.DevMode()->dmPaperLength, 1800);
    // The device is shared with the other tests, so it does not keep the user size.
    device.SetPaperSize(printing::DMPAPER_A4, 0, 0);
}

// ---- Printer check -------------------------------------------------------------------------

TEST(CheckPrinterExport, VisitsTheSettingsPrintersUntilOneIsReady)
{
    const std::string dir = ScratchDir("check_printer");
    printing::TRPPrinterDevice &device = printing::PrinterDevice();
    // Writes one Report entry per driver name and returns the path. The file name depends only on
    // the number of drivers, so cases of equal length overwrite each other; each file is therefore
    // written right before its check.
    auto settings = [&](std::vector<std::string> drivers) {
        std::string xml = "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<PrinterSet>\n";
        int n = 0;
        for (const std::string &d : drivers)
            xml += "  <Report><Name>r" + std::to_string(++n) + ".xml</Name><Printer><DriverName>" + d +
                   "</DriverName></Printer></Report>\n";
        // This printer stands outside the Report entries and must not be visited: with Stopped
        // alone in the list the check fails, although Label would be ready.
        xml += "  <Other><Printer><DriverName>Label</DriverName></Printer></Other>\n</PrinterSet>\n";
        const std::string path = dir + "/setup" + std::to_string(drivers.size()) + ".xml";
        WriteFile(path, xml);
        return path;
    };

    // With an empty name and Ghost, the empty one does not stand for the selected printer, since
    // Office is ready and the check would pass. Ghost is not found, its name goes into the message
    // and Office stays selected. With Ghost and Office, the search goes on past the unknown
    // printer and succeeds.
    struct Case {
        std::vector<std::string> drivers;
        bool ok;
        std::string message;       // "" with ok: untouched
        std::string selectedAfter;
    } cases[] = {
        {{"Stopped", "Label"}, true, "", "Label"},
        {{"Stopped"}, false, "当前打印机：【Stopped】当前状态信息：不可用！", "Stopped"},
        {{"", "Ghost"}, false, "没有找到当前打印机：【Ghost】！", "Office"},
        {{"Ghost", "Office"}, true, "", "Office"},
    };
    for (const Case &c : cases) {
        // The check changes the selection, so each case starts from Office again.
        ASSERT_TRUE(device.SelectPrinter("Office", true));
        std::string msg = "untouched";
        EXPECT_EQ(CheckPrinter(settings(c.drivers), msg), c.ok);
        EXPECT_EQ(msg, c.ok ? "untouched" : c.message);
        EXPECT_EQ(device.DeviceName(), c.selectedAfter);
    }

    // No file, an unreadable one, or one that names no printer: the selected printer is checked.
    WriteFile(dir + "/broken.xml", "<PrinterSet><Report>");
    WriteFile(dir + "/none.xml", "<PrinterSet><Report><Name>x</Name></Report></PrinterSet>");
    for (const std::string &file : {dir + "/missing.xml", dir + "/broken.xml", dir + "/none.xml",
                                    std::string()}) {
        // Each file is tried with a stopped and then with a ready printer selected. The result
        // follows the selection, which shows that the file had no part in it.
        ASSERT_TRUE(device.SelectPrinter("Stopped", true));
        std::string msg;
        EXPECT_FALSE(CheckPrinter(file, msg)) << file;
        EXPECT_EQ(msg, "当前打印机：【Stopped】当前状态信息：不可用！");
        ASSERT_TRUE(device.SelectPrinter("Office", true));
        msg = "untouched";
        EXPECT_TRUE(CheckPrinter(file, msg)) << file;
        EXPECT_EQ(msg, "untouched");
    }
}
