// Data-field expressions: parsing into items and evaluation against parameters and data.
#include <gtest/gtest.h>

#include "classlib/MemDataSet.h"
#include "pack/RavePack.h"

using namespace quillmark::pack;
using quillmark::classlib::TCurrency;
using quillmark::classlib::TFieldType;
using quillmark::classlib::TMemDataSet;

namespace {

// The context ties together a project with parameters, a data view and fixed page numbers. The
// view finds its data set through the connection of the same name, so both names must stay equal.
struct ExpressionFixture : ::testing::Test {
    void SetUp() override
    {
        data.AddField("NAME", TFieldType::ftString);
        data.AddField("AMOUNT", TFieldType::ftCurrency);
        data.AddField("Unit Price", TFieldType::ftFloat);
        data.AddField("O'Brien", TFieldType::ftString);
        data.AddField("EXTRA", TFieldType::ftInteger);
        // TCurrency counts ten-thousandths, so 12345000 units are 1234.5. The second record has
        // nulls in all fields but NAME.
        data.AppendRecord({"苹果", TCurrency{12345000}, 2.5, "x", 7});
        data.AppendRecord({"梨", nullptr, nullptr, nullptr, nullptr});
        data.Open();
        connection.SetName("ExprConn");
        connection.SetDataSet(&data);

        view = new TRaveDataView(nullptr);
        view->SetConnectionName("ExprConn");
        // Only three of the five data fields get a view field. O'Brien and EXTRA stay out, so that
        // expressions naming them have to fall back to the data set.
        auto *name = CreateComponent<TRaveStringField>(view, view);
        name->SetFieldName("NAME");
        auto *amount = CreateComponent<TRaveBCDField>(view, view);
        amount->SetFieldName("AMOUNT");
        amount->SetDisplayFormat("#,##0.00");
        auto *price = CreateComponent<TRaveFloatField>(view, view);
        price->SetFieldName("Unit Price");
        price->SetDisplayFormat("0.000");

        project.SetParam("ReportTitle", "销售日报");
        project.SetParam("MyParamPm89881", "第");
        project.SetParam("MyParamPm89882", "页");
        context.project = &project;
        context.dataView = view;
        context.currentPage = 3;
        context.totalPages = 12;
    }
    // The view is deleted here, while the data set and the connection it refers to still exist; as
    // members they are destroyed after TearDown.
    void TearDown() override { delete view; }

    TMemDataSet data;
    TRvDataSetConnection connection;
    TRaveDataView *view = nullptr;
    TRvProject project;
    TRaveEvalContext context;
};

} // namespace

TEST(ExpressionParse, ItemsAndKinds)
{
    // Items are split at plus signs outside quotes and trimmed, with or without blanks around the
    // plus. Prefixes ignore case, so report.totalpages is still the page total, and the blank
    // inside Unit Price belongs to the name.
    TRaveExpression e("Param.MyParamPm89881 + Report.CurrentPage + Param.X+report.totalpages + Unit Price + 'a+b'");
    using K = TRaveExprItemKind;
    std::vector<TRaveExprItem> expected = {
        {K::Param, "MyParamPm89881"}, {K::CurrentPage, ""}, {K::Param, "X"},
        {K::TotalPages, ""},          {K::Name, "Unit Price"}, {K::Literal, "a+b"},
    };
    EXPECT_EQ(e.Items(), expected);
    EXPECT_TRUE(e.UsesTotalPages());
    EXPECT_TRUE(e.UsesCurrentPage());
    EXPECT_TRUE(e.UsesData());
    EXPECT_TRUE(TRaveExpression("").Empty());
    // Empty items between plus signs are dropped, which leaves nothing here.
    EXPECT_TRUE(TRaveExpression("  +  + ").Empty());
    // A doubled quote inside a literal is one quote. A quote opens a literal only at the start of
    // an item, so O'Brien remains a name, and an unclosed literal runs to the end of the text.
    EXPECT_EQ(TRaveExpression("'it''s'").Items(), (std::vector<TRaveExprItem>{{K::Literal, "it's"}}));
    EXPECT_EQ(TRaveExpression("O'Brien").Items(), (std::vector<TRaveExprItem>{{K::Name, "O'Brien"}}));
    EXPECT_EQ(TRaveExpression("'open").Items(), (std::vector<TRaveExprItem>{{K::Literal, "open"}}));
    EXPECT_FALSE(TRaveExpression("Param.A").UsesData());
}

TEST_F(ExpressionFixture, EvaluatesItemsAsOneText)
{
    struct Case {
        const char *expression;
        const char *expected;
    } cases[] = {
        {"Param.ReportTitle", "销售日报"},
        {"param.reporttitle", "销售日报"},                 // parameter names ignore case
        {"Param.MyParamPm89881 + Report.CurrentPage + Param.MyParamPm89882", "第3页"},
        {"Report.CurrentPage + '/' + Report.TotalPages", "3/12"},
        {"NAME", "苹果"},
        {"name", "苹果"},                                  // field names ignore case
        {"AMOUNT", "1,234.50"},                            // the data view field's format
        {"Unit Price", "2.500"},                           // blanks inside the name
        {"  Unit Price  ", "2.500"},
        {"O'Brien", "x"},                                  // not in the view: the data set's field
        {"EXTRA", "7"},
        {"NAME + ' ' + AMOUNT", "苹果 1,234.50"},
        {"Missing", ""},                                   // neither: empty
        {"Param.Missing", ""},
        {"Missing + NAME", "苹果"},
        {"", ""},
    };
    // No call moves the data set, so all cases read the first record.
    for (const Case &c : cases)
        EXPECT_EQ(EvaluateExpression(c.expression, context), c.expected) << c.expression;
}

TEST_F(ExpressionFixture, ParsedOnceAndEvaluatedPerRecord)
{
    // The parsed expression holds no values: each Evaluate reads the data set's current record, so
    // moving the cursor is enough to change the text.
    TRaveExpression e("NAME + ':' + AMOUNT + ':' + O'Brien");
    data.First();
    EXPECT_EQ(e.Evaluate(context), "苹果:1,234.50:x");
    data.Next();
    // Only the null values vanish. The two ':' literals are still joined, which gives the name
    // followed by two colons.
    EXPECT_EQ(e.Evaluate(context), "梨::");   // nulls show nothing
    data.Next();
    EXPECT_TRUE(data.Eof());
    // Past the last record the text is left open; the rule is only that evaluating does not raise.
    EXPECT_NO_THROW(e.Evaluate(context));
}

TEST_F(ExpressionFixture, DataSourcesInOrder)
{
    // Without a data view: the only named connection's data set.
    TRaveEvalContext noView = context;
    noView.dataView = nullptr;
    EXPECT_EQ(EvaluateExpression("AMOUNT", noView), "1234.5");   // no view field: default text
    // An explicit data set wins.
    TMemDataSet other;
    other.AddField("NAME", TFieldType::ftString);
    other.AppendRecord({"橙"});
    other.Open();
    TRaveEvalContext explicitSet = context;
    // The copied context still has its data view, yet the explicit set takes over completely:
    // AMOUNT is not in it and gives empty text instead of the view's 1,234.50.
    explicitSet.dataSet = &other;
    EXPECT_EQ(EvaluateExpression("NAME", explicitSet), "橙");
    EXPECT_EQ(EvaluateExpression("AMOUNT", explicitSet), "");
    // A data view whose connection does not exist reads nothing.
    view->SetConnectionName("NoSuchConnection");
    // A view that is set but can't find its connection does not fall back to the only connection,
    // as a null view does. Parameters don't depend on data and still show.
    EXPECT_EQ(EvaluateExpression("NAME", context), "");
    EXPECT_EQ(EvaluateExpression("Param.ReportTitle", context), "销售日报");
    // Without a project, parameters are empty.
    TRaveEvalContext bare;
    EXPECT_EQ(EvaluateExpression("Param.ReportTitle + 'x'", bare), "x");
}

TEST_F(ExpressionFixture, ResolvesFieldReferences)
{
    // A reference has two halves: the view field, which brings the display format, and the data
    // field, which brings the value. AMOUNT has both, EXTRA only the data field, and an unknown
    // name has no data field.
    auto ref = TRaveExpression::ResolveField("amount", context);
    ASSERT_NE(ref.viewField, nullptr);
    ASSERT_NE(ref.dataField, nullptr);
    EXPECT_EQ(ref.dataField->FieldName(), "AMOUNT");
    auto dataOnly = TRaveExpression::ResolveField("EXTRA", context);
    EXPECT_EQ(dataOnly.viewField, nullptr);
    EXPECT_NE(dataOnly.dataField, nullptr);
    auto none = TRaveExpression::ResolveField("Nope", context);
    EXPECT_EQ(none.dataField, nullptr);
}
