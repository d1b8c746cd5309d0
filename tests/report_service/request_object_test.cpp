// The report object: creation, the one-complete-object rule, Execute's checks and messages,
// the sort text and its use, parameters, pictures and the reset of a re-run.
// Preview runs that only regenerate the page stream: no printer is needed.
#include "report_service/RvReportUtil.h"

#include <gtest/gtest.h>

#include <QImage>

#include <sys/stat.h>

#include <memory>

#include "TestEnv.h"
#include "classlib/MemDataSet.h"
#include "classlib/SqliteDataSet.h"
#include "fixtures/requests/RequestFixtures.h"
#include "pack/NdrWriter.h"
#include "pack/RavePack.h"

using namespace quillmark;
using namespace quillmark::report;
using quillmark::test::WriteFile;
namespace fx = quillmark::test::requests;

namespace {

using Files = fx::ReportFiles;

Files MakeFiles(const std::string &name, const std::string &configXml = fx::ModelConfigXml())
{
    return fx::WriteReportFiles("request_object_" + name, configXml, 30);
}

// A report object ready for Execute: prepared for a preview that only regenerates the stream.
std::unique_ptr<TRvReport> Prepared(const Files &f)
{
    // The properties are set before Prepare, which reads the files they name. Tests that change
    // the report name, sort entries or data set do so on the returned object, before Execute.
    auto report = std::make_unique<TRvReport>();
    report->SetProjectFile(f.templ);
    report->ConfigFile = f.config;
    report->Preview = true;
    report->Generated = true;
    std::string msg;
    // ADD_FAILURE records the error and goes on, since an ASSERT cannot leave a function that
    // returns a value. The test still gets the object, but has already failed.
    if (!report->Prepare(msg, 0))
        ADD_FAILURE() << "Prepare: " << msg;
    return report;
}

// The component belongs to the project, so the pointer is valid no longer than the report. A
// bitmap is reached by casting the result with pack::As.
pack::TRaveComponent *Find(TRvReport &report, const char *name)
{
    return report.Project->ProjectManager().FindRaveComponent(name, nullptr);
}

} // namespace

TEST(ReportObject, CreationSetsItsPartsAndFlags)
{
    TRvReport report;
    ASSERT_NE(report.Project, nullptr);
    ASSERT_NE(report.NDRWriter, nullptr);
    ASSERT_NE(report.Connection, nullptr);
    ASSERT_NE(report.XMLDocument, nullptr);
    // Project and writer are tied together at creation: the project's engine is the writer this
    // same object owns.
    EXPECT_EQ(report.Project->Engine(), report.NDRWriter.get());
    EXPECT_EQ(report.NDRWriter->StatusFormat, "正在生成第 %p 页");
    // The name is fixed, and that is what limits the program to one complete object: a second
    // connection cannot take it while the first one lives.
    EXPECT_EQ(report.Connection->Name(), "Xfukkm5591");
    EXPECT_TRUE(report.ShowSetup);
    EXPECT_TRUE(report.Preview);
    EXPECT_FALSE(report.Generated);
    EXPECT_FALSE(report.EmbeddedPreview);
    EXPECT_DOUBLE_EQ(report.FitScale, 100.0);
    EXPECT_EQ(report.DataSet, nullptr);
    EXPECT_EQ(report.PrintEvent.Code, nullptr);
}

TEST(ReportObject, OnlyOneCompleteObjectAtATime)
{
    const Files f = MakeFiles("one");
    // Held by pointer so that it can be destroyed in the middle of the test, before third is
    // created.
    auto first = std::make_unique<TRvReport>();
    {
        // Creation itself does not throw; it leaves an object without parts. The error comes from
        // the calls that need a part, while SetParam and SetPicture do nothing.
        TRvReport second;
        EXPECT_EQ(second.Project, nullptr);
        EXPECT_EQ(second.NDRWriter, nullptr);
        EXPECT_EQ(second.Connection, nullptr);
        EXPECT_EQ(second.XMLDocument, nullptr);
        EXPECT_ANY_THROW(second.SetProjectFile(f.templ));
        std::string msg;
        EXPECT_ANY_THROW(second.Prepare(msg, 0));
        EXPECT_ANY_THROW(second.Execute(msg));
        second.SetParam("a", "b");   // nothing to set: no effect, no error
        second.SetPicture("Logo", f.templ);
    }
    EXPECT_EQ(first->Connection->Name(), "Xfukkm5591") << "the failed second object took nothing";
    // Destroying the first object gives its connection name back, so third comes out complete.
    first.reset();
    TRvReport third;
    EXPECT_NE(third.Connection, nullptr) << "the name is free again";
}

TEST(ReportObject, ExecuteChecksInOrder)
{
    const Files f = MakeFiles("execute_checks");
    // One report serves all the checks, so a refused Execute must leave it fit for the next call.
    auto report = Prepared(f);
    std::string msg;

    report->ReportName = "";
    EXPECT_FALSE(report->Execute(msg));
    EXPECT_EQ(msg, "没有指定要打印报表的名称！");

    report->ReportName = "NoSuch";
    EXPECT_FALSE(report->Execute(msg));
    EXPECT_EQ(msg, "没有找到名称为:[NoSuch]的报表！");

    // Only the name counts when the report is looked up, not the full name.
    report->ReportName = "SalesFull";
    EXPECT_FALSE(report->Execute(msg));
    EXPECT_EQ(msg, "没有找到名称为:[SalesFull]的报表！");

    const std::string config = report->ConfigFile;
    // ReportName is still the unknown SalesFull, yet the message is about the configuration: the
    // file is checked before the report is looked up.
    report->ConfigFile = f.dir + "/gone.xml";
    EXPECT_FALSE(report->Execute(msg));
    EXPECT_EQ(msg, "打印报表配置文件不存在！");
    report->ConfigFile = config;

    // The configuration is back and the name still unknown, so this check also comes before the
    // lookup.
    report->SetProjectFile(f.dir + "/gone.qrt");
    EXPECT_FALSE(report->Execute(msg));
    EXPECT_EQ(msg, "打印报表模板文件不存在！");
}

TEST(ReportObject, ExecuteFindsTheReportIgnoringCaseAndSelectsIt)
{
    const Files f = MakeFiles("execute_case");
    auto report = Prepared(f);
    report->ReportName = "sALES";
    // Execute clears the message on success, whereas a PrintReport that prints leaves the caller's
    // text alone.
    std::string msg = "old";
    ASSERT_TRUE(report->Execute(msg)) << msg;
    EXPECT_EQ(msg, "");
    ASSERT_NE(report->Project->SelectedReport(), nullptr);
    EXPECT_EQ(report->Project->SelectedReport()->Name(), "Sales");
}

// Execute binds the host's data set and sorts it by the settings' sort entries.
struct SortCase {
    const char *name;
    const char *query;
    const char *ownSort;   // the data set's own order before the run; nullptr: none
    // Pairs of field name and direction: "0" is ascending and any other text descending.
    TSortFields fields;
    const char *sort;      // the data set's sort after the run
    const char *first;     // the first row's name after the run
};

class ExecuteSort : public ::testing::TestWithParam<SortCase> {};

TEST_P(ExecuteSort, BindsTheDataSetAndSortsItByItsEntries)
{
    const SortCase &c = GetParam();
    const Files f = MakeFiles(std::string("execute_sort_") + c.name);
    auto report = Prepared(f);
    classlib::TSqliteDataSet data(f.db, c.query);
    // The data set is opened before its own order is set, so this order is in place when
    // SetDataSet receives it.
    if (c.ownSort) {
        data.Open();
        data.SetSort(c.ownSort);
    }
    report->SetDataSet(&data);
    EXPECT_TRUE(data.Active()) << "SetDataSet opens a closed data set";
    // Set after Prepared has run and before Execute, which builds the sort text from these
    // entries.
    report->PrintConfig.SortFields = c.fields;
    std::string msg;
    ASSERT_TRUE(report->Execute(msg)) << msg;
    EXPECT_EQ(report->Connection->DataSet(), &data);
    EXPECT_EQ(data.Sort(), c.sort);
    // The run has moved through the records, so the data set goes back to its first row before the
    // name is read.
    data.First();
    EXPECT_EQ(data.FieldByName("Name")->AsString(), c.first);
}

// In the first case Amount with "0" gives "Amount ASC ", the blank field is skipped and Name with
// "x" gives "Name DESC "; a comma joins them, and R30 with the smallest amount comes first. The
// rejected field leaves an empty sort and the order of the query, so R01 stays in front.
INSTANTIATE_TEST_SUITE_P(
    ReportObject, ExecuteSort,
    ::testing::Values(
        SortCase{"ExecuteBindsTheDataSetAndSortsIt", "SELECT Name, Amount FROM sales", nullptr,
                 {{"Amount", "0"}, {"", "1"}, {"Name", "x"}}, "Amount ASC ,Name DESC ", "R30"},
        // A rejected sort leaves the data unsorted and the run going.
        SortCase{"ARejectedSortLeavesTheDataUnsortedAndTheRunGoing", "SELECT Name, Amount FROM sales",
                 nullptr, {{"NoSuchField", "0"}}, "", "R01"},
        // Entries without field names sort nothing: the data set's own order is not touched.
        SortCase{"SortEntriesWithoutFieldNamesSortNothing",
                 "SELECT Name, Amount FROM sales ORDER BY Amount", "Name DESC ",
                 {{"", "0"}, {"", "1"}}, "Name DESC ", "R30"}),
    [](const ::testing::TestParamInfo<SortCase> &info) { return std::string(info.param.name); });

// Each entry ends in a blank, and the comma is put only between entries that have a field name. A
// skipped entry in the middle therefore leaves no double comma: Name, blank, Date gives "Name ASC
// ,Date DESC ".
TEST(ReportObject, SortText)
{
    struct Case {
        TSortFields fields;
        std::string text;
    } cases[] = {
        {{}, ""},
        {{{"", "0"}, {"", "1"}}, ""},
        {{{"Name", "0"}}, "Name ASC "},
        {{{"Name", "0"}, {"", "1"}, {"Date", "x"}}, "Name ASC ,Date DESC "},
        {{{"Name", "0"}, {"Date", "1"}}, "Name ASC ,Date DESC "},
        {{{"金额", "1"}, {"Qty", ""}}, "金额 DESC ,Qty DESC "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TRvReport::BuildSortText(c.fields), c.text);
}

TEST(ReportObject, ParametersReachTheOpenProjectOnly)
{
    const Files f = MakeFiles("params");
    TRvReport report;
    report.SetProjectFile(f.templ);
    report.ConfigFile = f.config;
    // The project is not open before Prepare. The value is dropped and not kept for later, so
    // callers have to set parameters after Prepare.
    report.SetParam("Before", "x");
    EXPECT_FALSE(report.Project->HasParam("Before"));
    std::string msg;
    ASSERT_TRUE(report.Prepare(msg, 0)) << msg;
    report.SetParam("After", "值");
    EXPECT_EQ(report.Project->GetParam("After"), "值");
}

TEST(ReportObject, PicturesLoadOrTakeNoRoom)
{
    const Files f = MakeFiles("pictures");
    const std::string png = f.dir + "/logo.png";
    QImage image(40, 20, QImage::Format_RGB32);
    // A new QImage has undefined pixels until it is filled.
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromLocal8Bit(png.c_str()), "PNG"));
    WriteFile(f.dir + "/broken.png", "not a picture");

    struct Case {
        std::string file;
        bool loaded;
    } cases[] = {{png, true}, {f.dir + "/missing.png", false}, {f.dir + "/broken.png", false}};
    for (const Case &c : cases) {
        // A picture that fails to load sets the component's size to 0, so each case needs a fresh
        // report to start from the template's size.
        auto report = Prepared(f);
        report->SetPicture("logo", c.file);   // names ignore case
        auto *logo = pack::As<pack::TRaveBitmap>(Find(*report, "Logo"));
        ASSERT_NE(logo, nullptr);
        EXPECT_EQ(!logo->Image().Empty(), c.loaded) << c.file;
        // A loaded picture keeps the component's 1.0 by 1.0 from the template, although the image
        // is 40 by 20 pixels. One that cannot be loaded shrinks it to nothing.
        EXPECT_DOUBLE_EQ(logo->Width(), c.loaded ? 1.0 : 0.0) << c.file;
        EXPECT_DOUBLE_EQ(logo->Height(), c.loaded ? 1.0 : 0.0) << c.file;
    }

    auto report = Prepared(f);
    report->SetPicture("NoSuchComponent", png);   // nothing happens
    // An unknown name is ignored, but a component of another class is an error. PrintReport turns
    // that exception into its fixed message.
    EXPECT_THROW(report->SetPicture("NotBitmap", png), pack::ERaveClassError);
    report->ReportName = "NoSuchReport";
    // With a valid report name this missing file would set the width to 0; a width still at 1.0
    // shows that the call stopped before it.
    report->SetPicture("Logo", f.dir + "/missing.png");
    EXPECT_DOUBLE_EQ(pack::As<pack::TRaveBitmap>(Find(*report, "Logo"))->Width(), 1.0)
        << "without its report nothing is touched";
}

TEST(ReportObject, EveryPrepareStartsTheBuildStateAfresh)
{
    const Files f = MakeFiles("reset");
    auto report = Prepared(f);
    // The build state gets values unlike those a fresh run starts with, so a field that Prepare
    // forgets to reset shows up below.
    report->NameCounter = 9;
    report->ParamCounter = 4;
    report->AccumulatedHeight = 3.5;
    report->FitScale = 77;
    report->ColWidths = {1, 2};
    report->TitleRowHeights = {0.3};
    report->TitleGrid = {{1, 2}};
    // Project parameters are not part of the build state: this one must survive the second
    // Prepare.
    report->Project->SetParam("Kept", "yes");
    std::string msg;
    ASSERT_TRUE(report->Prepare(msg, 3)) << msg;
    EXPECT_EQ(report->NameCounter, 0);
    EXPECT_EQ(report->ParamCounter, 0);
    EXPECT_DOUBLE_EQ(report->AccumulatedHeight, 0);
    EXPECT_DOUBLE_EQ(report->FitScale, 100);
    EXPECT_TRUE(report->ColWidths.empty());
    EXPECT_TRUE(report->TitleRowHeights.empty());
    EXPECT_TRUE(report->TitleGrid.empty());
    EXPECT_EQ(report->DataCount, 3);
    EXPECT_EQ(report->Project->GetParam("Kept"), "yes");
}

TEST(ReportObject, APreviewNeitherShowsTheDialogNorChecksThePrinter)
{
    // No print server here: a printer check or the dialog would stop the run.
    const Files f = MakeFiles("preview_flags");
    // Built by hand because Prepared would also set Generated. Here the preview flag alone has to
    // keep the dialog away, even with ShowSetup on.
    TRvReport report;
    report.SetProjectFile(f.templ);
    report.ConfigFile = f.config;
    report.Preview = true;
    report.ShowSetup = true;
    std::string msg;
    EXPECT_TRUE(report.Prepare(msg, 0)) << msg;
}

// A data set that opens but fails as soon as the report reads it.
class TUnreadableDataSet : public classlib::TMemDataSet {
public:
    TUnreadableDataSet() { AddField("Name", classlib::TFieldType::ftString); }
    // Reading starts with First, so the failure comes after a successful open. TMemDataSet does
    // the real work while Broken is off.
    void First() override
    {
        if (Broken)
            throw classlib::EDatabaseError("the records cannot be read");
        TMemDataSet::First();
    }
    bool Broken = false;
};

TEST(ReportObject, AFailingDriverBecomesTheControlsMessage)
{
    const Files f = MakeFiles("driver_fails");
    auto report = Prepared(f);
    TUnreadableDataSet data;
    report->SetDataSet(&data);
    // Switched on only after SetDataSet has opened the data, so the exception arises inside
    // Execute. Execute catches it there and returns False with its own message.
    data.Broken = true;
    std::string msg;
    EXPECT_FALSE(report->Execute(msg));
    EXPECT_EQ(msg, "报表打印控件调用出错！");
}

TEST(ReportObject, PrepareGivesTheOwnerWriteAccessToBothFiles)
{
    const Files f = MakeFiles("readonly");
    // Read-only for everyone, so the write permission found below can only come from Prepare.
    ASSERT_EQ(chmod(f.templ.c_str(), 0444), 0);
    ASSERT_EQ(chmod(f.config.c_str(), 0444), 0);
    TRvReport report;
    report.SetProjectFile(f.templ);
    report.ConfigFile = f.config;
    std::string msg;
    ASSERT_TRUE(report.Prepare(msg, 0)) << msg;
    for (const std::string &file : {f.templ, f.config}) {
        struct stat st {};
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        // Looks at the permission bit instead of trying to write, because a test run as root could
        // write to a read-only file too.
        EXPECT_TRUE(st.st_mode & S_IWUSR) << file;
    }
}
