// What a built list report shows once the pack generates it (the generation driver, no
// printer): the page stream's texts for columns with and without field objects, totals over
// hidden columns, hidden bands, and the page numbers.
#include <gtest/gtest.h>

#include <algorithm>

#include "classlib/MemDataSet.h"
#include "fixtures/list/ListFixture.h"
#include "pack/NdrStream.h"
#include "pack/NdrWriter.h"

using namespace quillmark;
using namespace quillmark::report;
using namespace quillmark::test::list;
using quillmark::test::ScratchDir;
using quillmark::test::WriteFile;

namespace {

struct GenerationRun {
    classlib::TMemDataSet data;
    std::unique_ptr<TRvReport> report = std::make_unique<TRvReport>();
    std::string msg;

    // Prepares `bands` as a list report over `rows` records and generates it.
    bool Generate(const std::string &name, const std::string &bands, int rows)
    {
        data.AddField("NAME", classlib::TFieldType::ftString);
        data.AddField("QTY", classlib::TFieldType::ftInteger);
        data.AddField("NOTE", classlib::TFieldType::ftString);
        for (int i = 1; i <= rows; ++i)
            data.AppendRecord({"N" + std::to_string(i), i, "注" + std::to_string(i)});
        const std::string dir = ScratchDir(name);
        WriteFile(dir + "/t.xml", "<RaveProject Version=\"1\"/>");
        WriteFile(dir + "/c.xml", Config(bands));
        report->SetProjectFile(dir + "/t.xml");
        report->ConfigFile = dir + "/c.xml";
        report->Preview = true;
        report->Generated = true;   // the generation driver
        if (!report->Prepare(msg, 0))
            return false;
        report->SetDataSet(&data);
        return report->Execute(msg);
    }

    const pack::TRvPageStream &Stream() { return *report->NDRWriter->Stream(); }

    // Every text of a page, in stream order.
    std::vector<std::string> Texts(int page)
    {
        std::vector<std::string> out;
        for (const auto &run : Stream().Texts(page))
            out.push_back(Stream().ResolvedText(run));
        return out;
    }
    bool Shows(int page, const std::string &text)
    {
        const auto t = Texts(page);
        return std::find(t.begin(), t.end(), text) != t.end();
    }
};

const char *const Columns =
    "<Band Type=\"DataView\" Height=\"6\">"
    "<DataField Field=\"NAME\" Title=\"名称\" Visible=\"1\" Length=\"30\" Type=\"RvString\"/>"
    "<DataField Field=\"QTY\" Title=\"数量\" Visible=\"0\" Length=\"20\" Type=\"RvInt\"/>"
    "<DataField Field=\"NOTE\" Title=\"备注\" Visible=\"1\" Length=\"40\" Type=\"Text\"/>"
    "</Band>";

} // namespace

TEST(ListGenerate, CellsTotalsAndPageNumbers)
{
    GenerationRun run;
    ASSERT_TRUE(run.Generate("list_generate_cells",
                             std::string("<Band Type=\"Header\"/>"
                                         "<Band Type=\"DataTitle\"><Row Type=\"RvTitleDetail\"/></Band>") +
                                 Columns +
                                 "<Band Type=\"Total\"><c Type=\"RvText\">合计</c>"
                                 "<c BeginIndex=\"2\" Type=\"RvTotal\"/><c BeginIndex=\"3\" Type=\"RvCount\" Format=\"0条\"/></Band>",
                             5))
        << run.msg;
    ASSERT_EQ(run.Stream().PageCount(), 1);
    // A column without a field object in the data view shows the data set's field.
    for (int i = 1; i <= 5; ++i) {
        EXPECT_TRUE(run.Shows(0, "N" + std::to_string(i))) << i;
        EXPECT_TRUE(run.Shows(0, "注" + std::to_string(i))) << i;
    }
    EXPECT_TRUE(run.Shows(0, "名称"));
    EXPECT_FALSE(run.Shows(0, "数量"));   // hidden column: no heading
    EXPECT_TRUE(run.Shows(0, "合计"));
    // The sum over the hidden column has width 0 and is not made; the count reads the data
    // set's field of a column the data view has no field for.
    EXPECT_FALSE(run.Shows(0, "15"));
    EXPECT_TRUE(run.Shows(0, "5条")) << ::testing::PrintToString(run.Texts(0));
    EXPECT_TRUE(run.Shows(0, "第1/1页")) << ::testing::PrintToString(run.Texts(0));
}

TEST(ListGenerate, EveryPageHasItsTitlesAndNumber)
{
    GenerationRun run;
    ASSERT_TRUE(run.Generate("list_generate_pages",
                             std::string("<Band Type=\"DataTitle\"><Row Type=\"RvTitleDetail\"/></Band>") +
                                 Columns,
                             120))
        << run.msg;
    const int pages = run.Stream().PageCount();
    ASSERT_GT(pages, 1);
    for (int p = 0; p < pages; ++p) {
        SCOPED_TRACE(p);
        EXPECT_TRUE(run.Shows(p, "名称"));
        EXPECT_TRUE(run.Shows(p, "第" + std::to_string(p + 1) + "/" + std::to_string(pages) + "页"));
    }
    EXPECT_TRUE(run.Shows(0, "N1"));
    EXPECT_TRUE(run.Shows(pages - 1, "N120"));
}
