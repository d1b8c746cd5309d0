// Print scales a hand-edited settings file or an extreme fit scale can hold, printed through the
// report requests on a print server of this test's own and read back from the PDF: every job
// shows its texts in a well-formed PDF; and the page number under footer rows at 65 %.
#include "quillmark/Quillmark.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../printing/support/CupsTestUtil.h"
#include "TestEnv.h"
#include "classlib/Gbk.h"
#include "classlib/SqliteDataSet.h"
#include "classlib/Strings.h"
#include "fixtures/requests/RequestFixtures.h"

using namespace quillmark;
using classlib::TStringList;
using quillmark::test::RunCommand;
using quillmark::test::WriteFile;
namespace cups = quillmark::test::cups;
namespace fx = quillmark::test::requests;

namespace {

constexpr const char *kQueue = "Scales";
std::unique_ptr<cups::OwnServer> gServer;

class PrintScale : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        gServer = std::make_unique<cups::OwnServer>("print-scale-server");
        ASSERT_TRUE(gServer->Started());
        ASSERT_TRUE(gServer->AddQueue(kQueue));
        gServer->Use();
    }
    static void TearDownTestSuite() { gServer.reset(); }

    // The settings file of `config` on the test queue with these scale elements.
    static std::string Settings(const std::string &dir, const std::string &config,
                                const std::string &scaleType, const std::string &scale)
    {
        const std::string path = dir + "/PrintSet.xml";
        WriteFile(path, "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<PrinterSet><Report><Name>" + config +
                            "</Name><Printer><DriverName>" + kQueue + "</DriverName><Paper>A4</Paper>"
                            "<ScaleType>" + scaleType + "</ScaleType><Scale>" + scale +
                            "</Scale></Printer></Report></PrinterSet>\n");
        return path;
    }

    // The PDF of the one job that `print` sends to the queue; empty when none arrived.
    template <typename Print> static std::string PrintedPdf(Print print)
    {
        const std::set<int> before = gServer->Jobs(kQueue);
        print();
        const std::vector<int> jobs = gServer->NewJobs(before, kQueue);
        EXPECT_EQ(jobs.size(), 1u);
        if (jobs.size() != 1)
            return {};
        return gServer->WaitForJobFile(kQueue, jobs[0]).value_or("");
    }

    // A PDF that poppler reads without complaint: its page count, and its text.
    static void ExpectWellFormed(const std::string &pdf, const std::vector<std::string> &words)
    {
        ASSERT_FALSE(pdf.empty()) << "no job arrived";
        EXPECT_GE(cups::PdfPages(pdf), 1);
        const auto render = RunCommand("pdftoppm -r 20 -f 1 -l 1 -png '" + pdf + "' '" + pdf + "-p' 2>&1");
        EXPECT_EQ(render.exitCode, 0);
        EXPECT_EQ(render.output, "") << "poppler reports faults in the page";
        const std::string text = RunCommand("pdftotext -raw '" + pdf + "' - 2>/dev/null").output;
        for (const std::string &word : words)
            EXPECT_NE(text.find(word), std::string::npos) << word << " not in:\n" << text;
    }
};

} // namespace

// The scale of a hand-edited settings file: whatever it holds, the report prints with its texts.
TEST_F(PrintScale, UserScaleOfAnyTextPrintsTheReport)
{
    const fx::ReportFiles f = fx::WriteReportFiles("print_scale_user", fx::ModelConfigXml(), 3);
    for (const char *scale : {"0", "-1", "1", "150", "151", "2147483647", "abc", "1e308", "NaN"}) {
        SCOPED_TRACE(scale);
        const std::string setup = Settings(f.dir, "report.xml", "1", scale);
        classlib::TSqliteDataSet data(f.db, "SELECT * FROM sales");
        std::string msg = "untouched";
        const std::string pdf = PrintedPdf([&] {
            EXPECT_TRUE(report::PrintReport(f.templ, f.config, setup, false, false, 0, &data, nullptr, msg,
                                            nullptr));
        });
        EXPECT_EQ(msg, "untouched");
        ExpectWellFormed(pdf, {"SALES-TITLE", "R01", "R03"});
    }
}

// A list whose columns are thousands of times wider than the paper rounds its fit scale to 0:
// the automatic scale prints at the smallest user scale instead of a blank page.
TEST_F(PrintScale, AutomaticScaleFromAnExtremeFitScalePrintsTheReport)
{
    const std::string config =
        "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<Report Type=\"RvCustom\" Title=\"WIDE\">"
        "<Band Type=\"Header\"><Row Height=\"8\"><Item Type=\"RvText\">WIDE-HEAD</Item></Row></Band>"
        "<Band Type=\"DataView\" Height=\"6\">"
        "<DataField Field=\"Name\" Title=\"NameTitle\" Visible=\"1\" Length=\"1000000\" Type=\"RvString\"/>"
        "<DataField Field=\"Amount\" Title=\"AmountTitle\" Visible=\"1\" Length=\"1000000\" Type=\"RvInt\"/>"
        "</Band></Report>\n";
    const fx::ReportFiles f = fx::WriteReportFiles("print_scale_auto", config, 3);
    const std::string setup = Settings(f.dir, "report.xml", "0", "100");
    classlib::TSqliteDataSet data(f.db, "SELECT * FROM sales");
    TStringList params{"datacount=3"};
    std::string msg = "untouched";
    const std::string pdf = PrintedPdf([&] {
        EXPECT_TRUE(report::PrintReportEx(f.templ, f.config, setup, false, false, 0, &data, &params, 0, 0, 0,
                                          msg, nullptr, nullptr));
    });
    EXPECT_EQ(msg, "untouched");
    ExpectWellFormed(pdf, {"WIDE-HEAD"});
}

// Footer rows in the page-footer region (Lx "1") with a row table: at 65 % the scale correction
// moves the page number below the region's end, and it still prints under the rows.
TEST_F(PrintScale, PageNumberUnderTheFooterRowsPrintsAtSixtyFivePercent)
{
    const std::string config =
        "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<Report Type=\"RvCustom\" Title=\"销售清单\">"
        "<Band Type=\"Header\"><Row Height=\"8\"><Item Type=\"RvText\" Align=\"Center\">销售清单</Item></Row></Band>"
        "<Band Type=\"DataTitle\"><Row Type=\"RvTitleDetail\" Height=\"7\"/></Band>"
        "<Band Type=\"DataView\" Height=\"6\">"
        "<DataField Field=\"Name\" Title=\"名称\" Visible=\"1\" Length=\"40\" Type=\"RvString\"/>"
        "<DataField Field=\"Amount\" Title=\"金额\" Visible=\"1\" Length=\"30\" Type=\"RvInt\"/>"
        "</Band>"
        "<Band Type=\"Footer\" Lx=\"1\"><RowTable Height=\"14\">"
        "<Line Height=\"7\"><Cell Type=\"RvText\" LengthBase=\"50%\">主管</Cell>"
        "<Cell Type=\"RvText\" LengthBase=\"50%\">审核</Cell></Line>"
        "<Line Height=\"7\"><Cell Type=\"RvText\" LengthBase=\"100%\">FOOT-ROW</Cell></Line>"
        "</RowTable></Band></Report>\n";
    const fx::ReportFiles f = fx::WriteReportFiles("print_scale_page_number", config, 5);
    for (const char *scale : {"100", "65"}) {
        SCOPED_TRACE(scale);
        const std::string setup = Settings(f.dir, "report.xml", "1", scale);
        classlib::TSqliteDataSet data(f.db, "SELECT * FROM sales");
        TStringList params{"datacount=5"};
        std::string msg = "untouched";
        const std::string pdf = PrintedPdf([&] {
            EXPECT_TRUE(report::PrintReportEx(f.templ, f.config, setup, false, false, 0, &data, &params, 0, 0,
                                              0, msg, nullptr, nullptr));
        });
        ExpectWellFormed(pdf, {"FOOT-ROW", "R05", classlib::toUtf8("第1/1页")});
    }
}
