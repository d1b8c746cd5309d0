// Project, project manager, data views and fields, data-set connection.
#include <gtest/gtest.h>

#include "TestEnv.h"
#include "classlib/Application.h"
#include "classlib/MemDataSet.h"
#include "pack/RavePack.h"

using namespace quillmark::pack;
using quillmark::classlib::TFieldType;
using quillmark::classlib::TMemDataSet;

namespace {
// Exercises the report model from both ends: projects built in memory through the manager, and
// projects loaded from XML text or files, which the helper here writes into a scratch directory
// and returns by path. Lookup by name, path and full name is checked on loaded reports, then the
// open and close cycle of the project object that holds the manager. Data tests hang fields on a
// data view and format the current record of an in-memory data set. The view finds that data set
// through a connection registered by name, and since the registry is shared by the whole process,
// each test must let its connections go before another can reuse their names.
std::string WriteTemplate(const std::string &name, const std::string &xml)
{
    std::string path = quillmark::test::ScratchDir("model_project") + "/" + name;
    quillmark::test::WriteFile(path, xml);
    return path;
}

// Both reports hold a Page1 and a text named Title, so a bare name is ambiguous and a lookup has
// to depend on where it starts. Only Sales has a full name that differs from its name, and only
// its Title sits inside a region and a band.
const char *kTwoReports = R"(<?xml version="1.0" encoding="UTF-8"?>
<RaveProject Version="1">
  <DataView Name="DataView1" ConnectionName="Conn"/>
  <Report Name="Sales" FullName="Monthly sales">
    <Page Name="Page1"><Region Name="Region1"><Band Name="Band1"><Text Name="Title"/></Band></Region></Page>
  </Report>
  <Report Name="Stock"><Page Name="Page1"><Text Name="Title"/></Page></Report>
</RaveProject>
)";
} // namespace

// Default names take the lowest number that is free among all the manager's objects, not one per
// kind and not a running counter. The deletion and the rename below each change which number comes
// next.
TEST(ModelProjectManager, NewReportHasOnePageAndAUniqueName)
{
    TRaveProjectManager manager;
    TRaveReport *r1 = manager.NewReport();
    TRaveReport *r2 = manager.NewReport();
    EXPECT_EQ(r1->Name(), "Report1");
    EXPECT_EQ(r2->Name(), "Report2");
    ASSERT_NE(r1->FirstPage(), nullptr);
    EXPECT_EQ(r1->Pages().size(), 1u);
    EXPECT_EQ(r1->FirstPage()->Owner(), r1);
    EXPECT_EQ(r1->FirstPage()->Report(), r1);
    // Deleting a report directly also takes it out of the manager, which frees its name; r1 must
    // not be used after this.
    delete r1;
    EXPECT_EQ(manager.NewReport()->Name(), "Report1");   // lowest free number
    // A data view named Report3 takes that number away from reports.
    manager.NewDataView()->SetName("Report3");
    EXPECT_EQ(manager.NewReport()->Name(), "Report4");
    // The first view gave up its default name when it became Report3, so number 1 is free again
    // for data views.
    EXPECT_EQ(manager.NewDataView()->Name(), "DataView1");
    // Report2, the second Report1 and Report4 remain; the deleted one is no longer counted.
    EXPECT_EQ(manager.Reports().size(), 3u);
    EXPECT_EQ(manager.DataViews().size(), 2u);
}

TEST(ModelProjectManager, FindsReportsAndComponentsIgnoringCase)
{
    TRaveProjectManager manager;
    LoadTemplateText(kTwoReports, "two.xml", manager);
    TRaveReport *sales = manager.FindReport("SALES", false);
    ASSERT_NE(sales, nullptr);
    // The flag decides whether full names are searched. With false, "Monthly sales" is not found,
    // while with true it leads to Sales; Stock, which has no full name, is still found by its
    // plain name with true.
    EXPECT_EQ(manager.FindReport("monthly SALES", false), nullptr);
    EXPECT_EQ(manager.FindReport("monthly SALES", true), sales);
    EXPECT_EQ(manager.FindReport("stock", true)->Name(), "Stock");
    EXPECT_EQ(manager.FindReport("", true), nullptr);

    TRaveReport *stock = manager.FindReport("Stock", false);
    // The second argument is the page whose components are searched, so the same name gives a
    // different object for each report.
    TRaveComponent *salesTitle = manager.FindRaveComponent("title", sales->FirstPage());
    TRaveComponent *stockTitle = manager.FindRaveComponent("TITLE", stock->FirstPage());
    ASSERT_NE(salesTitle, nullptr);
    ASSERT_NE(stockTitle, nullptr);
    EXPECT_NE(salesTitle, stockTitle);
    EXPECT_EQ(salesTitle->Parent()->Name(), "Band1");
    // Region1 exists only under Sales, and a search from the Stock page does not spill over into
    // the other report.
    EXPECT_EQ(manager.FindRaveComponent("Region1", stock->FirstPage()), nullptr);
    EXPECT_EQ(manager.FindRaveComponent("dataview1", nullptr)->ClassName(), std::string("TRaveDataView"));
    // Without a starting page, a dotted path of report, page and component picks out one of the
    // two Titles. FullPath gives back the same form.
    EXPECT_EQ(manager.FindRaveComponent("Stock.Page1.Title", nullptr), stockTitle);
    EXPECT_EQ(manager.FindRaveComponent("Nothing", nullptr), nullptr);
    EXPECT_EQ(stockTitle->FullPath(), "Stock.Page1.Title");
}

TEST(ModelProject, OpenCloseParametersAndSelection)
{
    std::string path = WriteTemplate("two.xml", kTwoReports);
    TRvProject project;
    project.SetParam("ReportTitle", "月报");   // before the project opens
    EXPECT_FALSE(project.Active());
    // Before opening, asking for the manager raises, whereas selecting a report just answers
    // false, so callers can try a selection without a guard.
    EXPECT_THROW(project.ProjectManager(), ERaveProjectError);
    EXPECT_FALSE(project.SelectReport("Sales", false));

    project.SetProjectFile(path);
    project.Open();
    ASSERT_TRUE(project.Active());
    EXPECT_EQ(project.ProjectManager().Reports().size(), 2u);
    EXPECT_TRUE(project.SelectReport("monthly sales", true));
    EXPECT_EQ(project.SelectedReport()->Name(), "Sales");
    EXPECT_FALSE(project.SelectReport("monthly sales", false));
    EXPECT_EQ(project.SelectedReport()->Name(), "Sales");   // kept

    // Run-time building in the open project, then close: everything goes.
    TRaveReport *built = project.ProjectManager().NewReport();
    // The loaded reports are called Sales and Stock, so number 1 is still free.
    EXPECT_EQ(built->Name(), "Report1");
    // Closing frees the manager and everything in it, so built and any report pointer taken
    // earlier are dangling from here on.
    project.Close();
    EXPECT_FALSE(project.Active());
    EXPECT_EQ(project.SelectedReport(), nullptr);

    // Open loads the file afresh; parameters survive.
    project.Open();
    EXPECT_EQ(project.ProjectManager().Reports().size(), 2u);
    EXPECT_EQ(project.ProjectManager().FindReport("Report1", false), nullptr);
    EXPECT_EQ(project.GetParam("REPORTTITLE"), "月报");
    // A name in other letter case overwrites the existing entry instead of adding one, and the
    // spelling used first is the one that ParamNames lists.
    project.SetParam("reporttitle", "年报");
    EXPECT_EQ(project.GetParam("ReportTitle"), "年报");
    EXPECT_EQ(project.ParamNames(), std::vector<std::string>{"ReportTitle"});
    EXPECT_EQ(project.GetParam("Missing"), "");
    EXPECT_FALSE(project.HasParam("Missing"));
}

TEST(ModelProject, SelectedReportGoneIsNotSelected)
{
    TRvProject project;
    project.Open();   // no file: an empty project
    TRaveReport *report = project.ProjectManager().NewReport();
    ASSERT_TRUE(project.SelectReport("report1", false));
    // The project must notice the report's end by itself; otherwise the selection would point at
    // freed memory.
    delete report;
    EXPECT_EQ(project.SelectedReport(), nullptr);
}

// Each case uses a fresh project, so a failed Open cannot influence the next one. A failure has to
// leave the project inactive and name the file in its message.
TEST(ModelProject, UnreadableFilesRaiseNamingTheFile)
{
    std::string dir = quillmark::test::ScratchDir("model_project_bad");
    struct Case {
        const char *file;
        const char *content;   // nullptr: no file at all
    } cases[] = {{"missing.xml", nullptr}, {"empty.xml", ""}, {"garbage.xml", "<RaveProject"},
                 {"wrong.xml", "<Other/>"}};
    for (const Case &c : cases) {
        std::string path = dir + "/" + c.file;
        if (c.content != nullptr) quillmark::test::WriteFile(path, c.content);
        TRvProject project;
        project.SetProjectFile(path);
        try {
            project.Open();
            // ADD_FAILURE records the fault without leaving the test, so the remaining files are
            // still tried.
            ADD_FAILURE() << c.file << " opened";
        } catch (const ERaveTemplateError &e) {
            EXPECT_NE(std::string(e.what()).find(c.file), std::string::npos) << e.what();
        }
        EXPECT_FALSE(project.Active()) << c.file;
    }
}

TEST(ModelData, DataViewFieldsAndFormattedValues)
{
    TRaveProjectManager manager;
    TRaveDataView *view = manager.NewDataObject<TRaveDataView>();
    EXPECT_EQ(view->Name(), "DataView1");
    view->SetConnectionName("ModelDataConn");

    auto *name = CreateComponent<TRaveStringField>(view, view);
    name->SetName("Xfukkm55911NAME");
    name->SetFieldName("NAME");
    name->SetFullName("NAME");
    auto *amount = CreateComponent<TRaveBCDField>(view, view);
    amount->SetName("Xfukkm55912AMOUNT");
    amount->SetFieldName("AMOUNT");
    amount->SetDisplayFormat("#,##0.00");
    auto *amount2 = CreateComponent<TRaveFloatField>(view, view);
    amount2->SetName("Xfukkm55913AMOUNT");   // same FieldName, another field object
    amount2->SetFieldName("AMOUNT");
    EXPECT_EQ(view->Fields().size(), 3u);
    // Two fields share the FieldName AMOUNT; the lookup ignores case and gives the one created
    // first.
    EXPECT_EQ(view->FindField("amount"), amount);
    EXPECT_EQ(amount->DataView(), view);
    EXPECT_TRUE(Is<TRaveFormattedField>(amount));
    EXPECT_FALSE(Is<TRaveFormattedField>(name));
    EXPECT_TRUE(Is<TRaveDataField>(name));

    // The view stores only the connection's name and resolves it when asked. It has no connection
    // here, yet finds one below without being touched again.
    EXPECT_EQ(view->Connection(), nullptr);
    TMemDataSet data;
    data.AddField("NAME", TFieldType::ftString);
    data.AddField("AMOUNT", TFieldType::ftCurrency);
    // Currency is an integer scaled by 10,000, so 12345678912 stands for 1234567.8912. The field
    // with a display format rounds it to 1,234,567.89, and the one without shows all four
    // decimals.
    data.AppendRecord({"甲", quillmark::classlib::TCurrency{12345678912}});
    data.AppendRecord({nullptr, nullptr});
    data.Open();
    // Declared after the data set, so it is destroyed first and its pointer never outlives the
    // data.
    TRvDataSetConnection connection;
    connection.SetName("ModelDataConn");
    connection.SetDataSet(&data);
    EXPECT_EQ(view->Connection(), &connection);
    EXPECT_EQ(view->DataSet(), &data);

    EXPECT_EQ(amount->FormatValue(*data.FieldByName("AMOUNT")), "1,234,567.89");
    EXPECT_EQ(amount2->FormatValue(*data.FieldByName("AMOUNT")), "1234567.8912");
    EXPECT_EQ(name->FormatValue(*data.FieldByName("NAME")), "甲");
    data.Next();
    EXPECT_EQ(amount->FormatValue(*data.FieldByName("AMOUNT")), "");   // null
    EXPECT_EQ(name->FormatValue(*data.FieldByName("NAME")), "");
}

TEST(ModelData, DateAndNumberFieldsFormatTheirKind)
{
    TMemDataSet data;
    data.AddField("D", TFieldType::ftDateTime);
    data.AddField("I", TFieldType::ftInteger);
    data.AddField("S", TFieldType::ftString);
    // A date is a count of days from 1899-12-30 with the time as the fraction: 45000 is 15 March
    // 2023 and .5 is noon.
    data.AppendRecord({45000.5, 1234567, "not a date"});
    data.Open();
    TRaveDataView view(nullptr);
    auto *d = CreateComponent<TRaveDateTimeField>(&view);
    // In this format the slash stands for the date separator, which comes out as a hyphen, and nn
    // means minutes because mm is the month.
    d->SetDisplayFormat("yyyy/mm/dd hh:nn");
    auto *i = CreateComponent<TRaveIntegerField>(&view);
    i->SetDisplayFormat("#,##0");
    auto *s = CreateComponent<TRaveDateTimeField>(&view);
    s->SetDisplayFormat("yyyy");
    EXPECT_EQ(d->FormatValue(*data.FieldByName("D")), "2023-03-15 12:00");
    EXPECT_EQ(i->FormatValue(*data.FieldByName("I")), "1,234,567");
    // A value that is not of the field's kind shows its own text.
    EXPECT_EQ(s->FormatValue(*data.FieldByName("S")), "not a date");
    d->SetDisplayFormat("");
    EXPECT_EQ(d->FormatValue(*data.FieldByName("D")), "2023-03-15 12:00:00");
}

TEST(ModelConnection, SecondConnectionOfTheSameNameFails)
{
    TRvDataSetConnection first;
    first.SetName("Xfukkm5591");
    EXPECT_EQ(TRvDataSetConnection::Find("XFUKKM5591"), &first);
    {
        TRvDataSetConnection second;
        EXPECT_THROW(second.SetName("xfukkm5591"), ERaveNameError);
        EXPECT_EQ(second.Name(), "");
        EXPECT_THROW(second.SetName("bad name"), ERaveNameError);
        second.SetName("OtherConn");
        EXPECT_EQ(TRvDataSetConnection::Find("otherconn"), &second);
        // The registry of the application object holds both names.
        EXPECT_EQ(quillmark::classlib::TApplication::Instance().FindComponent("OtherConn"), &second);
        // A rename has to check the new name before giving up the old one, so that a clash leaves
        // the connection registered as it was.
        EXPECT_THROW(second.SetName("Xfukkm5591"), ERaveNameError);
        EXPECT_EQ(second.Name(), "OtherConn");   // unchanged after the failure
    }
    // The second one is gone: its name is free, the first one's is not.
    EXPECT_EQ(TRvDataSetConnection::Find("OtherConn"), nullptr);
    TRvDataSetConnection third;
    EXPECT_NO_THROW(third.SetName("OtherConn"));
    first.SetName("Renamed");
    TRvDataSetConnection fourth;
    EXPECT_NO_THROW(fourth.SetName("Xfukkm5591"));   // released by the rename
}

TEST(ModelConnection, FreedConnectionReleasesItsName)
{
    auto *connection = new TRvDataSetConnection;
    connection->SetName("Xfukkm5591");
    delete connection;
    TRvDataSetConnection again;
    EXPECT_NO_THROW(again.SetName("Xfukkm5591"));
    // At this point again is the only connection the test has alive; the deleted one must not be
    // counted.
    EXPECT_EQ(TRvDataSetConnection::Single(), &again);
}

TEST(ModelProject, FixtureAndItsBrokenCopies)
{
    std::string dir = "tests/pack/fixtures/model/";
    TRvProject good;
    good.SetProjectFile(quillmark::test::SourcePath(dir + "good.xml"));
    // An assertion, not an expectation, because the lines below need an open project; asking a
    // closed one for its manager raises.
    ASSERT_NO_THROW(good.Open());
    auto *rows = As<TRaveDataBand>(good.ProjectManager().FindRaveComponent("rows", nullptr));
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->DataView()->Name(), "Orders");
    EXPECT_DOUBLE_EQ(rows->Width(), 7.0);

    struct Case {
        const char *file;
        // The text the message must quote. The quotation marks are part of the search, so a
        // message that only mentions "Orders" does not pass for "Order".
        const char *fault;
    } cases[] = {{"broken-reference.xml", "\"Order\""}, {"broken-number.xml", "\"7 in\""}};
    for (const Case &c : cases) {
        TRvProject project;
        project.SetProjectFile(quillmark::test::SourcePath(dir + c.file));
        try {
            project.Open();
            ADD_FAILURE() << c.file;
        } catch (const ERaveTemplateError &e) {
            std::string message = e.what();
            EXPECT_NE(message.find(c.file), std::string::npos) << message;
            EXPECT_NE(message.find(c.fault), std::string::npos) << message;
        }
        EXPECT_FALSE(project.Active());
    }
}
