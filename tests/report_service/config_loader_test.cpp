// The configuration loader through TRvReport::Prepare: every message of the file checks and the
// loader, the title, the template report and its data view, and the errors that pass on.
// Preview runs only: no printer is needed.
#include "report_service/RvReportUtil.h"

#include <gtest/gtest.h>

#include <memory>

#include "TestEnv.h"
#include "classlib/Errors.h"
#include "fixtures/requests/RequestFixtures.h"
#include "pack/NdrWriter.h"
#include "pack/RavePack.h"

using namespace quillmark;
using namespace quillmark::report;
using quillmark::test::WriteFile;
namespace fx = quillmark::test::requests;

namespace {

using Files = fx::ReportFiles;

// The name goes behind a common prefix, so tests that pass different names ask the fixture for
// different file sets. The XML becomes the configuration, while the template comes from the
// fixture. The tests below rely on what it holds: a data view SalesView connected to HostData, and
// a component TitleText that is no data view.
Files MakeFiles(const std::string &name, const std::string &configXml)
{
    return fx::WriteReportFiles("config_loader_" + name, configXml);
}

// Sets what Prepare reads before it is called. Callers keep the report until the end of the test,
// because they look at its XMLDocument, Project and NDRWriter afterwards, even when Prepare has
// thrown.
std::unique_ptr<TRvReport> PreviewReport(const Files &f)
{
    auto report = std::make_unique<TRvReport>();
    report->SetProjectFile(f.templ);
    report->ConfigFile = f.config;
    report->Preview = true;
    report->ShowSetup = true;   // a preview never shows the dialog
    return report;
}

} // namespace

// One configuration that Prepare must turn down. The name is used both for the file set and as the
// suffix of the test name, so it must be unique and made of letters, digits and underscores.
struct LoaderCase {
    const char *name;
    const char *xml;
    const char *message;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LoaderCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const LoaderCase &c, std::ostream *os)
{
    *os << c.name;
}


class LoaderMessages : public ::testing::TestWithParam<LoaderCase> {};

TEST_P(LoaderMessages, PrepareStopsWithTheLoadersMessage)
{
    const LoaderCase &c = GetParam();
    const Files f = MakeFiles(c.name, c.xml);
    auto report = PreviewReport(f);
    // A text that is already there shows that Prepare replaces the message and does not append to
    // it.
    std::string msg = "old";
    EXPECT_FALSE(report->Prepare(msg, 0));
    EXPECT_EQ(msg, c.message);
    EXPECT_FALSE(report->XMLDocument->Active()) << "the parsed configuration is released";
}

// A missing Type and an empty one give different messages: the first is undefined, the second is a
// wrong type. Each case for a type error other than the blank files carries a Name, so that the
// name check cannot be what stops it.
INSTANTIATE_TEST_SUITE_P(
    Configurations, LoaderMessages,
    ::testing::Values(
        LoaderCase{"empty", "", "读取配置文件错误：配置文件为空或格式不对！"},
        LoaderCase{"blank", "  \n", "读取配置文件错误：配置文件为空或格式不对！"},
        LoaderCase{"no_type", "<Report Title=\"t\" Name=\"Sales\"/>",
                   "读取配置文件错误：没有定义报表类型(Type)！"},
        LoaderCase{"model_no_name", "<Report Type=\"RvModel\"/>",
                   "读取配置文件错误：没有设置报表名称(Name)！"},
        LoaderCase{"wrong_type", "<Report Type=\"RvChart\" Name=\"Sales\"/>",
                   "读取配置文件错误：报表类型定义错误(Type)！"},
        LoaderCase{"empty_type", "<Report Type=\"\" Name=\"Sales\"/>",
                   "读取配置文件错误：报表类型定义错误(Type)！"}),
    [](const auto &info) { return std::string(info.param.name); });

// Each block spoils one path and leaves the other right, so the message can come from that path
// alone. The reports are set up by hand because PreviewReport would name both files.
TEST(ConfigLoader, MissingFilesAreReportedFirst)
{
    const Files f = MakeFiles("files", fx::ModelConfigXml());
    std::string msg;
    {
        TRvReport report;
        report.SetProjectFile(f.dir + "/missing.qrt");
        report.ConfigFile = f.config;
        EXPECT_FALSE(report.Prepare(msg, 0));
        EXPECT_EQ(msg, "打印报表模板文件不存在！");
    }
    {
        TRvReport report;
        report.ConfigFile = f.config;   // no template named at all
        EXPECT_FALSE(report.Prepare(msg, 0));
        EXPECT_EQ(msg, "打印报表模板文件不存在！");
    }
    {
        TRvReport report;
        report.SetProjectFile(f.templ);
        report.ConfigFile = f.dir + "/missing.xml";
        EXPECT_FALSE(report.Prepare(msg, 0));
        EXPECT_EQ(msg, "打印报表配置文件不存在！");
        // The same object is prepared again after a failure, now with an empty path, which counts
        // as a missing file too.
        report.ConfigFile = "";
        EXPECT_FALSE(report.Prepare(msg, 0));
        EXPECT_EQ(msg, "打印报表配置文件不存在！");
    }
}

// The start tag is never closed. Unlike an empty file, which gives a message and false, broken XML
// leaves Prepare as an exception, and the document must be released on that way out as well.
TEST(ConfigLoader, MalformedConfigurationRaises)
{
    const Files f = MakeFiles("malformed", "<Report Type=\"RvModel\" Name=\"Sales\"");
    auto report = PreviewReport(f);
    std::string msg;
    EXPECT_THROW(report->Prepare(msg, 0), classlib::EXmlError);
    EXPECT_FALSE(report->XMLDocument->Active());
}

TEST(ConfigLoader, UnreadableTemplateRaises)
{
    const Files f = MakeFiles("bad_template", fx::ModelConfigXml());
    // Overwrites the good template that MakeFiles wrote. The path still exists, so the
    // missing-file check passes and the error comes from reading the content.
    WriteFile(f.templ, "<not a template");
    auto report = PreviewReport(f);
    std::string msg;
    EXPECT_THROW(report->Prepare(msg, 0), pack::ERaveError);
}

// Blanks around each attribute are cut off and the type is matched without regard to letter case,
// but the blank inside the title stays.
TEST(ConfigLoader, ModelReportReadsTitleNameAndBindsItsDataView)
{
    const Files f = MakeFiles("model", "<?xml version=\"1.0\" encoding=\"GBK\"?>"
                                       "<Report Type=\"  rvMODEL \" Title=\"  销售 报表 \" "
                                       "Name=\"  Sales \" DataView=\" SalesView \"/>");
    auto report = PreviewReport(f);
    std::string msg = "old";
    ASSERT_TRUE(report->Prepare(msg, 7)) << msg;
    EXPECT_EQ(msg, "");
    EXPECT_EQ(report->DataCount, 7);
    EXPECT_EQ(report->ReportName, "Sales");
    EXPECT_EQ(report->ReportTitle, "销售 报表");
    // One title has to reach three places: the report, the writer and the project's parameter.
    EXPECT_EQ(report->NDRWriter->Title, "销售 报表");
    EXPECT_EQ(report->Project->GetParam("ReportTitle"), "销售 报表");
    ASSERT_TRUE(report->Project->Active());
    auto *view = pack::As<pack::TRaveDataView>(
        report->Project->ProjectManager().FindRaveComponent("SalesView", nullptr));
    ASSERT_NE(view, nullptr);
    // The next test finds HostData on a view that was not bound, so a different name here proves
    // that Prepare changed the connection.
    EXPECT_EQ(view->ConnectionName(), "Xfukkm5591");
    EXPECT_FALSE(report->XMLDocument->Active());
}

TEST(ConfigLoader, DataViewThatNamesNothingLeavesTheTemplateAlone)
{
    // Runs once with a name the project does not hold and once with no attribute added. Neither is
    // an error: Prepare succeeds and the view keeps the template's connection.
    for (const char *attr : {" DataView=\"NoSuchView\"", ""}) {
        const Files f = MakeFiles("model_noview", fx::ModelConfigXml("Sales", attr));
        auto report = PreviewReport(f);
        std::string msg;
        ASSERT_TRUE(report->Prepare(msg, 0)) << msg;
        auto *view = pack::As<pack::TRaveDataView>(
            report->Project->ProjectManager().FindRaveComponent("SalesView", nullptr));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->ConnectionName(), "HostData") << attr;
    }
}

// The lookup succeeds here, since TitleText exists, and the failure is its kind. An unknown name
// is passed over, but a wrong kind raises.
TEST(ConfigLoader, DataViewThatNamesAnotherKindOfComponentRaises)
{
    const Files f = MakeFiles("model_notview", fx::ModelConfigXml("Sales", " DataView=\"TitleText\""));
    auto report = PreviewReport(f);
    std::string msg;
    EXPECT_THROW(report->Prepare(msg, 0), pack::ERaveClassError);
    EXPECT_FALSE(report->XMLDocument->Active());
}

TEST(ConfigLoader, NoTitleLeavesTheTitleEmpty)
{
    const Files f = MakeFiles("notitle", "<Report Type=\"RvModel\" Name=\"Sales\"/>");
    auto report = PreviewReport(f);
    std::string msg;
    ASSERT_TRUE(report->Prepare(msg, 0)) << msg;
    EXPECT_EQ(report->ReportTitle, "");
    EXPECT_EQ(report->NDRWriter->Title, "");
    // The parameter must be absent, not present with an empty value.
    EXPECT_FALSE(report->Project->HasParam("ReportTitle"));
}

// The title is taken over before the type is checked, so it stays set although Prepare fails.
// Moving the type check ahead of it would break this test.
TEST(ConfigLoader, TheTitleIsSetEvenWhenTheTypeIsMissing)
{
    const Files f = MakeFiles("title_notype", "<?xml version=\"1.0\" encoding=\"GBK\"?><Report Title=\"只有标题\"/>");
    auto report = PreviewReport(f);
    std::string msg;
    EXPECT_FALSE(report->Prepare(msg, 0));
    EXPECT_EQ(report->ReportTitle, "只有标题");
    EXPECT_EQ(report->Project->GetParam("ReportTitle"), "只有标题");
}

// A custom report needs no Name in the configuration, unlike a model report. Prepare fills
// ReportName with that of the report it built, which must differ from the template's Sales.
TEST(ConfigLoader, ALowerCaseCustomTypeBuildsAListReport)
{
    const Files f = MakeFiles("custom", "<?xml version=\"1.0\" encoding=\"GBK\"?><Report Type=\"  rvcustom \"><Band Type=\"DataView\">"
                                        "<DataField Field=\"Name\" Title=\"名称\" Visible=\"1\" Length=\"30\"/>"
                                        "</Band></Report>");
    auto report = PreviewReport(f);
    std::string msg;
    ASSERT_TRUE(report->Prepare(msg, 0)) << msg;
    ASSERT_FALSE(report->ReportName.empty());
    EXPECT_NE(report->Project->ProjectManager().FindReport(report->ReportName, false), nullptr)
        << "the report built at run time is in the project";
    EXPECT_NE(report->ReportName, "Sales");
}
