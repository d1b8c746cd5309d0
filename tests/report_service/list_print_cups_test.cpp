// The list report end to end on the private print server: the example of examples/list (a
// Chinese sales list over 200 records of a SQLite data set) printed through PrintReport, read
// back from the PDF the queue wrote; the same list wider than the paper, scaled to fit; and the
// frame's paper, margins and fit scale taken from a real printer.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QImage>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "../printing/support/CupsTestUtil.h"
#include "classlib/Gbk.h"
#include "classlib/SqliteDataSet.h"
#include "classlib/Strings.h"
#include "fixtures/list/ListFixture.h"
#include "printing/PrinterDevice.h"
#include "quillmark/Quillmark.h"

using namespace quillmark;
using namespace quillmark::test::list;
using quillmark::test::ReadFile;
using quillmark::test::RunCommand;
using quillmark::test::ScratchDir;
using quillmark::test::SourcePath;
namespace fs = std::filesystem;
namespace cups = quillmark::test::cups;

namespace {

struct Example {
    std::string dir, templ, config, wide, setup, db;
};

// The example's files in a scratch folder, and its database made from sales.sql.
Example CopyExample(const std::string &name)
{
    Example e;
    e.dir = ScratchDir(name);
    for (const char *file : {"list-template.xml", "sales-list.xml", "sales-list-wide.xml",
                             "PrintSet.xml", "PrintSet.ini"})
        fs::copy_file(SourcePath(std::string("examples/list/") + file), e.dir + "/" + file);
    e.templ = e.dir + "/list-template.xml";
    e.config = e.dir + "/sales-list.xml";
    e.wide = e.dir + "/sales-list-wide.xml";
    e.setup = e.dir + "/PrintSet.xml";
    e.db = e.dir + "/sales.db";
    sqlite3 *db = nullptr;
    EXPECT_EQ(sqlite3_open(e.db.c_str(), &db), SQLITE_OK);
    char *error = nullptr;
    const std::string sql = ReadFile(SourcePath("examples/list/sales.sql"));
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    return e;
}

classlib::TStringList Params()
{
    return {"Company=华东分公司", "Period=2026年1月—12月", "Dept=销售部", "Maker=王芳",
            "PrintDate=2026-12-27"};
}

// The title of an Office job; empty while its backend has not written it.
std::string TitleOf(int id)
{
    try {
        return cups::JobTitle("Office", id);
    } catch (const std::exception &) {
        return {};
    }
}

// Prints `config` over the example's data and parameters on the default queue (Office) and
// returns the PDF of the job named `title`
// (other tests may print on the same queue meanwhile).
std::string PrintOnOffice(const Example &e, const std::string &config, const std::string &title)
{
    classlib::TSqliteDataSet data(e.db, "SELECT * FROM sales");
    classlib::TStringList params = Params();
    const std::set<int> before = cups::JobFiles("Office");
    std::string msg = "untouched";
    EXPECT_TRUE(report::PrintReport(e.templ, config, e.setup, false, false, -1, &data, &params,
                                    msg, nullptr)) << msg;
    EXPECT_EQ(msg, "untouched");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        for (int id : cups::JobFiles("Office"))
            if (!before.count(id) && TitleOf(id) == classlib::toUtf8(title))
                if (auto path = cups::WaitForJobFile("Office", id))
                    return *path;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {};
}

std::string U(const char *gbk) { return classlib::toUtf8(gbk); }

// Rightmost x (points) of the words of a page, from pdftotext's bounding boxes.
double RightmostWord(const std::string &pdf, int page)
{
    const std::string html = RunCommand("pdftotext -bbox -f " + std::to_string(page) + " -l " +
                                         std::to_string(page) + " '" + pdf + "' -").output;
    double right = 0;
    const std::regex re("xMax=\"([0-9.]+)\"");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), re); it != std::sregex_iterator(); ++it)
        right = std::max(right, std::stod((*it)[1]));
    return right;
}

// PNG pictures of a page for a person to look at, in <build>/pictures/list/.
void WritePicture(const std::string &pdf, int page, const std::string &name)
{
    const std::string dir = std::string(QM_BINARY_DIR) + "/pictures/list";
    fs::create_directories(dir);
    RunCommand("pdftoppm -png -r 100 -singlefile -f " + std::to_string(page) + " -l " +
               std::to_string(page) + " '" + pdf + "' '" + dir + "/" + name + "'");
    EXPECT_FALSE(QImage(QString::fromStdString(dir + "/" + name + ".png")).isNull()) << name;
}

} // namespace

TEST(ListPrint, SalesListOf200RecordsPrintsEveryRowTotalsAndPageNumbers)
{
    const Example e = CopyExample("list_print_sales");
    const std::string pdf = PrintOnOffice(e, e.config, "销售明细表");
    ASSERT_FALSE(pdf.empty()) << "no job arrived";

    const int pages = cups::PdfPages(pdf);
    ASSERT_GT(pages, 1);
    const std::string text = cups::PdfText(pdf);

    // Header rows, the row table and the column titles.
    for (const char *word : {"销售明细表", "单位：华东分公司", "统计期间：2026年1月—12月", "制表部门",
                             "销售部", "王芳", "数量与金额", "客户名称", "经办人"})
        EXPECT_NE(text.find(U(word)), std::string::npos) << U(word);

    // Every bill in order of its number, each once.
    std::vector<int> bills;
    const std::regex bill("XS2026([0-9]{4})");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), bill); it != std::sregex_iterator(); ++it)
        bills.push_back(std::stoi((*it)[1]));
    std::vector<int> expected(200);
    for (int i = 0; i < 200; ++i)
        expected[i] = i + 1;
    EXPECT_EQ(bills, expected);

    // Formatted values of the first bill: date, quantity, price, amount, memo column.
    const std::string first = cups::PdfText(pdf, 1);
    for (const char *value : {"2026-01-08", "上海东方百货", "6.03", "229.14", "现款结算"})
        EXPECT_NE(first.find(U(value)), std::string::npos) << U(value);

    // The totals on the last page: quantity, amount and the number of bills.
    const std::string last = cups::PdfText(pdf, pages);
    EXPECT_TRUE(std::regex_search(last, std::regex(U("合") + "\\s+" + U("计")))) << last;
    EXPECT_NE(last.find("12,020"), std::string::npos) << last;
    EXPECT_NE(last.find("537,646.80"), std::string::npos) << last;
    EXPECT_NE(last.find(U("200笔")), std::string::npos) << last;
    EXPECT_NE(last.find(U("打印日期：2026-12-27")), std::string::npos) << last;

    // A page number at the foot of every page.
    for (int p = 1; p <= pages; ++p) {
        const std::string number = U("第") + std::to_string(p) + "/" + std::to_string(pages) + U("页");
        EXPECT_NE(cups::PdfText(pdf, p).find(number), std::string::npos) << number;
    }
    WritePicture(pdf, 1, "sales-list-page-1");
    WritePicture(pdf, pages, "sales-list-page-" + std::to_string(pages));
}

TEST(ListPrint, ListWiderThanThePaperPrintsScaledToFit)
{
    const Example e = CopyExample("list_print_wide");
    const std::string pdf = PrintOnOffice(e, e.wide, "销售明细表（宽表）");
    ASSERT_FALSE(pdf.empty()) << "no job arrived";
    const std::string info = RunCommand("pdfinfo '" + pdf + "'").output;
    EXPECT_NE(info.find("595"), std::string::npos) << info;   // A4 portrait, 595 x 842 pt
    const int pages = cups::PdfPages(pdf);
    ASSERT_GT(pages, 0);
    // 284 mm of columns between 0.55 in margins on A4: printed at 67 %, the last column (the
    // remarks) and the page number end inside the paper.
    const std::string firstPage = cups::PdfText(pdf, 1);
    EXPECT_NE(firstPage.find(U("现款结算")), std::string::npos);
    EXPECT_NE(firstPage.find(U("第1/")), std::string::npos);
    EXPECT_LT(RightmostWord(pdf, 1), 595.0);
    const std::string text = cups::PdfText(pdf);
    EXPECT_NE(text.find("XS20260200"), std::string::npos);
    WritePicture(pdf, 1, "sales-list-wide-page-1");
}

TEST(ListPrint, FramePaperAndMarginsComeFromThePrinter)
{
    printing::TRPPrinterDevice &device = printing::PrinterDevice();
    ASSERT_TRUE(device.SelectPrinter("Office", true));
    struct Case { const char *paper; bool landscape; double width, height; double fitScale; };
    // "none": a paper id that no form of the printer has; the frame keeps 8.5 x 11.
    // A 10 in table between margins of 0.25 + 0.3 in.
    const Case cases[] = {
        {"Letter", false, 8.5, 11.0, 77},                            // Round(850 / 11.1)
        {"A4", false, 210 / 25.4, 297 / 25.4, 74},                   // Round(826.8 / 11.1)
        {"Letter", true, 11.0, 8.5, 99},                             // 11.1 does not fit in 11
        {"A3", true, 420 / 25.4, 297 / 25.4, 100},
        {"none", false, 8.5, 11.0, 77},
        {"none", true, 11.0, 8.5, 99},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.paper) + (c.landscape ? " landscape" : ""));
        const bool known = std::string(c.paper) != "none";
        if (known) {
            ASSERT_TRUE(device.SelectPaper(c.paper, true));
        }
        printing::TDevMode *mode = device.LockDevMode();
        ASSERT_NE(mode, nullptr);
        if (!known)
            mode->dmPaperSize = 999;
        mode->dmOrientation = c.landscape ? printing::DMORIENT_LANDSCAPE : printing::DMORIENT_PORTRAIT;
        device.UnlockDevMode();
        device.SetDevModeChanged(true);

        ListBuild b;
        ASSERT_TRUE(b.Build(Config("<Band Type=\"DataView\"><DataField Field=\"A\" Visible=\"1\" "
                                   "Length=\"254\" Type=\"RvString\"/></Band>"))) << b.Msg;
        EXPECT_NEAR(report::LeftMargin, 0.55, 1e-9);
        EXPECT_NEAR(report::TopMargin, 0.65, 1e-9);
        EXPECT_NEAR(b.Report->PaperWidthInch, c.width, 1e-9);
        EXPECT_NEAR(b.Report->PaperHeightInch, c.height, 1e-9);
        EXPECT_DOUBLE_EQ(b.Report->FitScale, c.fitScale);
        EXPECT_NEAR(b.Report->Region->Left(), 0.55, 1e-9);
        EXPECT_NEAR(b.Report->Region->Top(), 0.65, 1e-9);
    }
    // Back to the printer's defaults for the tests after this one.
    device.Refresh();
}
