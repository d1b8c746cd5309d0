// The example reports generated at reduced print scales show the same texts as at 100 %: the
// scale correction moves texts down, and a text that then starts below its region's end (the
// page number under the footer rows) still prints.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "TestEnv.h"
#include "classlib/Gbk.h"
#include "classlib/SqliteDataSet.h"
#include "classlib/Strings.h"
#include "pack/NdrStream.h"
#include "pack/NdrWriter.h"
#include "report_service/RequestSteps.h"
#include "report_service/RvReportUtil.h"

using namespace quillmark;
using quillmark::test::ReadFile;
using quillmark::test::ScratchDir;
using quillmark::test::SourcePath;
using quillmark::test::WriteFile;
namespace fs = std::filesystem;

namespace {

// The database of an example's SQL script.
std::string MakeDatabase(const std::string &dir, const std::string &script)
{
    const std::string path = dir + "/data.db";
    sqlite3 *db = nullptr;
    // Opening creates the database file when there is none. The connection is closed again below,
    // and only the path goes back to the caller, who opens the data set from it.
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char *error = nullptr;
    // A failed script is reported without leaving the function, so the message is still freed and
    // the connection closed.
    EXPECT_EQ(sqlite3_exec(db, ReadFile(SourcePath(script)).c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    // SQLite allocates the message, so it is released with SQLite's own function, which accepts
    // null when there was no error.
    sqlite3_free(error);
    sqlite3_close(db);
    return path;
}

// The list example with its footer rows in the page-footer region (Lx "1") and a row table
// among them: the page number then sits right under the footer rows, at the region's end.
std::string FooterRegionVariant(const std::string &config)
{
    std::string xml = config;
    const std::string footer = "<Band Type=\"Footer\">";
    // Only the first footer band is changed. If the tag is not found, the check reports it and
    // replace throws, because the position then lies past the end of the text.
    const size_t at = xml.find(footer);
    EXPECT_NE(at, std::string::npos);
    // The inserted text opens the band but does not close it: the original footer content and its
    // closing tag follow the new row table.
    xml.replace(at, footer.size(),
                "<Band Type=\"Footer\" Lx=\"1\"><RowTable Height=\"7\"><Line Height=\"7\">"
                "<Cell Type=\"RvText\" LengthBase=\"50%\">FOOT-CELL</Cell>"
                "<Cell Type=\"RvText\" LengthBase=\"50%\">FOOT-CELL-2</Cell></Line></RowTable>");
    return xml;
}

// The inputs of one report run. The template and configuration paths lie inside dir, params and
// pictures hold "name=value" lines, and an empty db means that the report runs without a data set.
struct Example {
    const char *name;
    std::string dir, templ, config, db, query;
    classlib::TStringList params, pictures;
    int dataCount = 0;
};

// Every text the report's pages show, with its count, at `scale` percent.
std::map<std::string, int> TextsAt(const Example &e, int scale)
{
    std::map<std::string, int> texts;
    auto report = std::make_unique<report::TRvReport>();
    report->SetProjectFile(e.templ);
    report->ConfigFile = e.config;
    report->Preview = true;
    report->ShowSetup = false;
    report->Generated = true;   // generation only
    report->PrintConfig.Valid = true;
    // Scale type and percentage are set together here; the check on the writer further down
    // confirms that the percentage took effect.
    report->PrintConfig.ScaleType = 1;
    report->PrintConfig.Scale = scale;
    report->PrintConfig.Copies = 1;
    std::unique_ptr<classlib::TSqliteDataSet> data;
    if (!e.db.empty())
        data = std::make_unique<classlib::TSqliteDataSet>(e.db, e.query);
    // The run takes pointers to lists it may modify, so it gets copies and the example stays the
    // same for the next scale.
    classlib::TStringList params = e.params, pictures = e.pictures;
    std::string msg;
    const bool ok = report::PrepareAndExecute(*report, e.dataCount, data.get(), &params, &pictures, msg, nullptr);
    EXPECT_TRUE(ok) << classlib::toUtf8(msg);
    // After a failed run the writer is not read. The empty map then fails the caller's comparisons
    // as well.
    if (!ok)
        return texts;
    const pack::TRvPageStream &stream = *report->NDRWriter->Stream();
    // Without this check, a scale that was ignored would give equal texts at every step and the
    // comparison would prove nothing.
    EXPECT_EQ(report->NDRWriter->ScaleX, scale);
    // Texts are counted over all pages together and without their positions, so a text may move to
    // another place or page but may not vanish or be doubled.
    for (int page = 0; page < stream.PageCount(); ++page)
        for (const auto &run : stream.Texts(page))
            ++texts[stream.ResolvedText(run)];
    return texts;
}

std::vector<Example> Examples()
{
    // One Example is filled step by step and pushed as a copy after each step. Later variants
    // therefore inherit what they do not set: "list-wide" changes only the name and configuration.
    // Moving an assignment above an earlier push_back would change that earlier example too.
    std::vector<Example> list;
    {
        Example e;
        e.name = "list";
        e.dir = ScratchDir("scaled_texts_list");
        for (const char *file : {"list-template.xml", "sales-list.xml", "sales-list-wide.xml"})
            fs::copy_file(SourcePath(std::string("examples/list/") + file), e.dir + "/" + file);
        e.templ = e.dir + "/list-template.xml";
        e.config = e.dir + "/sales-list.xml";
        e.db = MakeDatabase(e.dir, "examples/list/sales.sql");
        e.query = "SELECT * FROM sales";
        e.params = {"Company=华东分公司", "Period=2026年1月—12月", "Dept=销售部", "Maker=王芳",
                    "PrintDate=2026-12-27"};
        list.push_back(e);
        e.name = "list-wide";
        e.config = e.dir + "/sales-list-wide.xml";
        list.push_back(e);
        e.name = "list-footer-region";
        e.config = e.dir + "/sales-footer-region.xml";
        // The variant is derived from the copied configuration and written beside it, which leaves
        // the source examples untouched.
        WriteFile(e.config, FooterRegionVariant(ReadFile(e.dir + "/sales-list.xml")));
        // The query and the count have to agree: five rows are selected and five are announced to
        // the report.
        e.query = "SELECT * FROM sales LIMIT 5";
        e.dataCount = 5;
        list.push_back(e);
    }
    {
        Example e;
        e.name = "position";
        e.dir = ScratchDir("scaled_texts_position");
        for (const char *file : {"position-template.xml", "shipping-label.xml", "logo.png"})
            fs::copy_file(SourcePath(std::string("examples/position/") + file), e.dir + "/" + file);
        e.templ = e.dir + "/position-template.xml";
        e.config = e.dir + "/shipping-label.xml";
        e.params = {"order=QM-2026-0042", "sender=Quillmark Works, 1 Harbour Road", "receiver=张三",
                    "address=88 Garden Street, Hangzhou", "ref=REF4711", "tracking=12345670",
                    "upc=03600029145", "ean=400638133393", "zip=123456789"};
        e.pictures = {"Logo=" + e.dir + "/logo.png"};
        list.push_back(e);
    }
    {
        // This example sets no parameters or pictures, so both lists stay empty and dataCount
        // keeps its default of 0.
        Example e;
        e.name = "account";
        e.dir = ScratchDir("scaled_texts_account");
        for (const char *file : {"account-template.xml", "customer-cards.xml"})
            fs::copy_file(SourcePath(std::string("examples/account/") + file), e.dir + "/" + file);
        e.templ = e.dir + "/account-template.xml";
        e.config = e.dir + "/customer-cards.xml";
        e.db = MakeDatabase(e.dir, "examples/account/customers.sql");
        e.query = "SELECT * FROM customers";
        list.push_back(e);
    }
    return list;
}

} // namespace

TEST(ScaledTexts, EveryExampleShowsTheSameTextsFromTenToOneHundredPercent)
{
    for (const Example &e : Examples()) {
        SCOPED_TRACE(e.name);
        const std::map<std::string, int> full = TextsAt(e, 100);
        // An empty reference would let the loop below pass without comparing anything, so the test
        // stops here.
        ASSERT_FALSE(full.empty());
        for (int scale : {10, 25, 50, 65, 80, 95}) {
            SCOPED_TRACE(scale);
            const std::map<std::string, int> scaled = TextsAt(e, scale);
            for (const auto &[text, count] : full) {
                auto it = scaled.find(text);
                // A text that is missing at this scale counts as 0, so the message shows the
                // expected count beside it.
                EXPECT_EQ(it == scaled.end() ? 0 : it->second, count) << classlib::toUtf8(text);
            }
            // The loop only looks up texts known from the full-size run. Equal sizes rule out
            // additional texts at the reduced scale, so the two checks together make the maps
            // equal.
            EXPECT_EQ(scaled.size(), full.size());
        }
    }
}

TEST(ScaledTexts, FooterRegionCarriesThePageNumberAtSixtyFivePercent)
{
    for (const Example &e : Examples()) {
        // The name has to match the one given in Examples(), because any other example is skipped.
        if (std::string(e.name) != "list-footer-region")
            continue;
        const std::map<std::string, int> texts = TextsAt(e, 65);
        // The key includes the page total, so finding "第1/1页" also shows that the report still
        // takes a single page at this scale. On a map, count tells only that the text is present,
        // not how often it was printed.
        EXPECT_EQ(texts.count("第1/1页"), 1u);
        EXPECT_EQ(texts.count("FOOT-CELL"), 1u);
    }
}
