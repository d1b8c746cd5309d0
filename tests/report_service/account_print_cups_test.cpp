// The account-report example printed through PrintReport on the private print server: 50
// customer records become 50 cards, one under the other, across as many A4 pages as the cards'
// height allows.
#include "quillmark/Quillmark.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>

#include "TestEnv.h"
#include "../printing/support/CupsTestUtil.h"
#include "classlib/Gbk.h"
#include "classlib/SqliteDataSet.h"
#include "classlib/Strings.h"

using namespace quillmark;
using quillmark::test::ReadFile;
using quillmark::test::RunCommand;
using quillmark::test::ScratchDir;
using quillmark::test::SourcePath;
namespace fs = std::filesystem;
namespace cups = quillmark::test::cups;

namespace {

std::vector<std::string> Codes(const std::string &text)
{
    std::vector<std::string> codes;
    const std::regex re("C[0-9]{3}");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator();
         ++it)
        codes.push_back(it->str());
    return codes;
}

int Occurrences(const std::string &text, const std::string &word)
{
    int n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++n;
    return n;
}

} // namespace

TEST(AccountPrint, FiftyRecordsPrintTheirCardsAcrossPages)
{
    const std::string dir = ScratchDir("account_print");
    for (const char *name : {"account-template.xml", "customer-cards.xml", "PrintSet.xml",
                             "PrintSet.ini"})
        fs::copy_file(SourcePath(std::string("examples/account/") + name), dir + "/" + name,
                      fs::copy_options::overwrite_existing);
    const std::string db = dir + "/customers.db";
    {
        sqlite3 *handle = nullptr;
        ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
        const std::string sql = ReadFile(SourcePath("examples/account/customers.sql"));
        char *error = nullptr;
        const int rc = sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, &error);
        const std::string reason = error ? error : "";
        sqlite3_free(error);
        sqlite3_close(handle);
        ASSERT_EQ(rc, SQLITE_OK) << reason;
    }
    classlib::TSqliteDataSet data(db, "SELECT * FROM customers");

    const auto before = cups::JobPdfs("Office");
    std::string msg;
    ASSERT_TRUE(report::PrintReport(dir + "/account-template.xml", dir + "/customer-cards.xml",
                                    dir + "/PrintSet.xml", false, false, 0, &data, nullptr, msg,
                                    nullptr))
        << classlib::toUtf8(msg);
    const std::string pdf = cups::WaitForNewJobPdf("Office", before);
    ASSERT_FALSE(pdf.empty()) << "no job arrived";

    // A4 on the office printer: margins 0.25 + 0.3 in left, 0.25 + 0.4 in top; the region ends
    // 0.5 in above the paper's bottom. Cards of two rows of 7 mm title and 7 mm value lines,
    // plus one line's height for the dotted closing line.
    const double paperH = 297 / 25.4;
    const double regionH = paperH - 0.65 - 0.5;
    const double h = 7 / 25.4;
    const double card = 2 * (2 * h) + h;
    const int perPage = static_cast<int>(std::floor(regionH / card));
    const int pages = (50 + perPage - 1) / perPage;
    ASSERT_GT(pages, 1);

    const std::string info = RunCommand("pdfinfo '" + pdf + "'").output;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(info, m, std::regex("Pages:\\s+([0-9]+)"))) << info;
    EXPECT_EQ(std::stoi(m[1]), pages) << info;
    ASSERT_TRUE(std::regex_search(info, m, std::regex("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")));
    EXPECT_NEAR(std::stod(m[1]), 595.3, 1.0);
    EXPECT_NEAR(std::stod(m[2]), 841.9, 1.0);

    std::vector<std::string> all;
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        const std::string text = RunCommand("pdftotext -f " + std::to_string(page) + " -l " +
                                            std::to_string(page) + " -raw '" + pdf + "' -")
                                     .output;
        const std::vector<std::string> codes = Codes(text);
        EXPECT_EQ(static_cast<int>(codes.size()), page < pages ? perPage : 50 - perPage * (pages - 1))
            << text;
        // Every card shows each printed column's title once; the hidden column is not printed.
        EXPECT_EQ(Occurrences(text, classlib::toUtf8("客户编号")), static_cast<int>(codes.size()));
        EXPECT_EQ(Occurrences(text, classlib::toUtf8("开户日期")), static_cast<int>(codes.size()));
        EXPECT_EQ(Occurrences(text, classlib::toUtf8("备注")), 0);
        all.insert(all.end(), codes.begin(), codes.end());
    }
    std::vector<std::string> want;
    for (int i = 1; i <= 50; ++i) {
        char code[8];
        std::snprintf(code, sizeof code, "C%03d", i);
        want.push_back(code);
    }
    EXPECT_EQ(all, want);

    // The values of the first record, formatted as their columns say.
    const std::string first =
        RunCommand("pdftotext -f 1 -l 1 -raw '" + pdf + "' -").output;
    EXPECT_NE(first.find(classlib::toUtf8("刘娜")), std::string::npos) << first;
    EXPECT_NE(first.find("36,661.52"), std::string::npos) << first;
    EXPECT_NE(first.find("2019-02-22"), std::string::npos) << first;
}
