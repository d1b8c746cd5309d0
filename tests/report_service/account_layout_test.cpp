// The account report without a printer (8.5 x 11 in paper, margins 0.3 / 0.4 in), and its
// card band built on a region of a chosen width.
#include <gtest/gtest.h>

#include "fixtures/position/PositionFixture.h"

using namespace quillmark;
using namespace quillmark::test::position;
using quillmark::test::list::CheckComponents;

namespace {

const std::string kInitError = "初始化报表过程中出错！";

// A DataView band with visible columns of the given lengths in mm.
std::string Columns(std::initializer_list<const char *> lengths, const std::string &extra = "")
{
    std::string xml = "<Band Type=\"DataView\"" + extra + ">";
    int i = 0;
    for (const char *length : lengths) {
        xml += "<DataField Visible=\"1\" Title=\"T" + std::to_string(i) + "\" Field=\"F" +
               std::to_string(i) + "\"";
        if (*length)
            xml += std::string(" Length=\"") + length + "\"";
        xml += "/>";
        ++i;
    }
    return xml + "</Band>";
}

// Builds the card band alone on a region `width` inches wide.
bool BuildBandOnly(Build &b, const std::string &bandXml, double width)
{
    b.Load(AccountConfig(bandXml));
    pack::TRavePage *page = b.NewPage(width);
    report::TXmlNode *band = b.Band("DataView");
    b.Report->InitAccountPageAndColumns(band);
    b.Report->PrintableWidth = width;
    try {
        b.Report->BuildAccountBand(band, page, b.Report->Region);
    } catch (const std::exception &e) {
        ADD_FAILURE() << e.what();
        return false;
    }
    return true;
}

// Names of the band's children that are of class T, in order.
template <class T>
std::vector<std::string> NamesOf(pack::TRaveComponent *band)
{
    std::vector<std::string> names;
    for (pack::TRaveComponent *c : band->Children())
        if (pack::IsExactly<T>(c))
            names.push_back(c->Name());
    return names;
}

} // namespace

TEST(AccountLayout, PageSetUpTouchesOnlyPaperColumnCountAndWidth)
{
    Build b;
    b.Load(AccountConfig(Columns({"150", "150", ""}) + "<Band Type=\"Other\"/>"));
    report::TRvReport &r = *b.Report;
    r.FitScale = 63;
    r.TableWidth = 2.5;
    r.FieldCount = 9;
    report::LeftMargin = 0.3;
    r.InitAccountPageAndColumns(b.Band("DataView"));
    EXPECT_DOUBLE_EQ(r.PaperWidthInch, 8.5);
    EXPECT_DOUBLE_EQ(r.PaperHeightInch, 11.0);
    EXPECT_EQ(r.ColumnCount, 3);
    EXPECT_DOUBLE_EQ(r.PrintableWidth, 7.9);
    // Neither the fit scale nor the list report's column figures change.
    EXPECT_DOUBLE_EQ(r.FitScale, 63);
    EXPECT_DOUBLE_EQ(r.TableWidth, 2.5);
    EXPECT_EQ(r.FieldCount, 9);
}

TEST(AccountLayout, PaperAndMarginsWithoutAPrinter)
{
    Build b;
    b.Report->FitScale = 100;
    // The columns together are far wider than the paper: the cards wrap, nothing is scaled.
    ASSERT_TRUE(b.Account(AccountConfig(Columns({"150", "150", "150"})))) << b.Msg;
    report::TRvReport &r = *b.Report;
    EXPECT_DOUBLE_EQ(report::LeftMargin, 0.3);
    EXPECT_DOUBLE_EQ(report::TopMargin, 0.4);
    EXPECT_DOUBLE_EQ(r.PaperWidthInch, 8.5);
    EXPECT_DOUBLE_EQ(r.PaperHeightInch, 11.0);
    EXPECT_DOUBLE_EQ(r.PrintableWidth, 7.9);
    EXPECT_DOUBLE_EQ(r.FitScale, 100);
    EXPECT_EQ(r.ColumnCount, 3);
    CheckComponents(b, {{"Region1", "TRaveRegion", "Page1", 0.4, 0.3, 7.9, 11 - 0.4 - 0.5}});
    // Three card rows of 0.5 in, each with its left rule, then the dotted line.
    EXPECT_EQ(NamesOf<pack::TRaveVLine>(r.DataBand).size(), 3u);
    EXPECT_DOUBLE_EQ(r.DataBand->Height(), 3 * 0.5 + 0.25);
    EXPECT_DOUBLE_EQ(b.Get<pack::TRaveHLine>(b.Names().back())->Top(), 1.6);
}

TEST(AccountLayout, WrapTestIsStrictAndIgnoresTheIndent)
{
    // Three 1 in columns on a 3 in region stay in one row; a fourth starts the next.
    Build b;
    ASSERT_TRUE(BuildBandOnly(b, Columns({"25.4", "25.4", "25.4", "25.4"}), 3.0));
    report::TRvReport &r = *b.Report;
    EXPECT_EQ(NamesOf<pack::TRaveVLine>(r.DataBand).size(), 2u);
    CheckComponents(b, {
        {"HLineR19", "TRaveHLine", "BandData1", 0, 3.1, 0, 0.5},
        {"VLine21", "TRaveVLine", "BandData1", 0.5, 0.1, 0, 0.5},
        {"RvMemo22", "TRaveText", "BandData1", 0.52, 0.12, 0.96, 0.15},
    });
    EXPECT_DOUBLE_EQ(r.DataBand->Height(), 1.25);
}

TEST(AccountLayout, FirstColumnWiderThanTheRowWrapsAtOnce)
{
    Build b;
    ASSERT_TRUE(BuildBandOnly(b, Columns({"127"}), 4.0));
    EXPECT_EQ(b.Names(), (std::vector<std::string>{"Region", "BandData1", "VLine2", "VLine3",
                                                   "RvMemo4", "DataField5", "HLineT6", "HLineB7",
                                                   "HLineR8", "HLineBB9", "HLine10"}));
    CheckComponents(b, {
        {"VLine2", "TRaveVLine", "BandData1", 0, 0.1, 0, 0.5},
        {"VLine3", "TRaveVLine", "BandData1", 0.5, 0.1, 0, 0.5},
        {"RvMemo4", "TRaveText", "BandData1", 0.52, 0.12, 5 - 0.04, 0.15},
        {"HLine10", "TRaveHLine", "BandData1", 1.1, 0, 4.0, 0},
    });
    EXPECT_DOUBLE_EQ(b.Report->DataBand->Height(), 1.25);
}

TEST(AccountLayout, ColumnsThatPrintNothing)
{
    // Visible without Length, hidden, visible with a blank or a word, and a foreign child.
    Build b;
    ASSERT_TRUE(b.Account(AccountConfig(
        "<Band Type=\"DataView\">"
        "<DataField Visible=\"1\" Field=\"A\" Type=\"RvString\"/>"
        "<DataField Visible=\"0\" Length=\"30\" Field=\"B\" Type=\"RvString\"/>"
        "<DataField Visible=\" 1\" Length=\"30\" Field=\"C\"/>"
        "<DataField Visible=\"yes\" Length=\"30\" Field=\"D\"/>"
        "<Column Visible=\"1\" Length=\"30\" Field=\"E\"/>"
        "<DataField Visible=\"1\" Length=\"\" Field=\"G\"/>"
        "</Band>")))
        << b.Msg;
    report::TRvReport &r = *b.Report;
    EXPECT_EQ(r.ColumnCount, 2);
    EXPECT_EQ(r.ColWidths, (std::vector<double>{0, 0, 0, 0, 0, 0}));
    // One empty card row: its left rule and the dotted line, H + h high; no field object.
    EXPECT_EQ(b.Names(), (std::vector<std::string>{"Region1", "BandData2", "VLine3", "HLine4"}));
    EXPECT_EQ(r.DataView->ComponentCount(), 0);
    EXPECT_DOUBLE_EQ(r.DataBand->Height(), 0.75);
    EXPECT_DOUBLE_EQ(b.Get<pack::TRaveHLine>("HLine4")->Top(), 0.6);
}

TEST(AccountLayout, ColumnPlacesCountForeignChildren)
{
    {
        Build b;
        b.Load(AccountConfig("<Band Type=\"DataView\"><!-- first --><DataField Visible=\"1\" Length=\"25.4\"/>"
                             "<Other/><DataField Visible=\"1\" Length=\"50.8\"/><DataField Visible=\"0\" Length=\"10\"/></Band>"));
        EXPECT_TRUE(b.Report->BuildAccountColumnWidths(b.Band("DataView")));
        // Foreign elements hold a place; the comment is no child element and holds none.
        EXPECT_EQ(b.Report->ColWidths, (std::vector<double>{1.0, 0, 2.0, 0}));

        b.Report->ColWidths = {7};
        EXPECT_FALSE(b.Report->BuildAccountColumnWidths(nullptr));
        EXPECT_EQ(b.Report->ColWidths, (std::vector<double>{7}));
    }
    // One report object at a time: the connection name is held once.
    Build empty;
    empty.Load(AccountConfig("<Band Type=\"DataView\"></Band>"));
    EXPECT_FALSE(empty.Report->BuildAccountColumnWidths(empty.Band("DataView")));
    EXPECT_TRUE(empty.Report->ColWidths.empty());
}

TEST(AccountLayout, TitlesTrimmedFieldsAsWritten)
{
    Build b;
    ASSERT_TRUE(b.Account(AccountConfig(
        "<Band Type=\"DataView\"><DataField Visible=\"1\" Length=\"40\" Title=\"  Total \""
        " Field=\" Amount \" Align=\" right \"/></Band>")))
        << b.Msg;
    EXPECT_EQ(b.Get<pack::TRaveText>("RvMemo4")->Text(), "Total");
    EXPECT_EQ(b.Get<pack::TRaveDataText>("DataField5")->DataField(), " Amount ");
    EXPECT_EQ(b.Get<pack::TRaveDataText>("DataField5")->FontJustify(), pack::pjRight);
}

TEST(AccountLayout, LastDataViewBandCountsAndOthersAreIgnored)
{
    Build b;
    ASSERT_TRUE(b.Account(AccountConfig(
        "<Band Type=\"Header\"><Row><Cell Type=\"RvText\">ignored</Cell></Row></Band>" +
        Columns({"30", "30"}) + Columns({"40"}, " Height=\"10\"") +
        "<Band Type=\"Footer\"/><Band Type=\"Total\"/>")))
        << b.Msg;
    EXPECT_EQ(b.Report->ColumnCount, 1);
    EXPECT_EQ(b.Names(), (std::vector<std::string>{"Region1", "BandData2", "VLine3", "RvMemo4",
                                                   "DataField5", "HLineT6", "HLineB7", "HLineR8",
                                                   "HLineBB9", "HLine10"}));
    CheckComponents(b, {{"HLineR8", "TRaveHLine", "BandData2", 0, 0.1 + In(40), 0, 2 * In(10)}});
}

TEST(AccountLayout, WithoutDataViewOrVisibleColumnThePageStaysEmpty)
{
    for (const std::string &bands :
         {std::string(""), std::string("<Band Type=\"Header\"/>"),
          std::string("<Band Type=\"DataView\"><DataField Visible=\"0\" Length=\"20\"/></Band>")}) {
        SCOPED_TRACE(bands);
        Build b;
        ASSERT_TRUE(b.Account(AccountConfig(bands))) << b.Msg;
        EXPECT_EQ(b.Msg, "");
        EXPECT_EQ(b.Names(), (std::vector<std::string>{"Region1"}));
        EXPECT_EQ(b.Report->DataBand, nullptr);
        EXPECT_EQ(b.Report->DataView, nullptr);
        EXPECT_EQ(b.Report->ColumnCount, 0);
    }
}

TEST(AccountLayout, FieldObjectThePackRefusesFailsTheBuild)
{
    Build b;
    EXPECT_FALSE(b.Account(AccountConfig(
        "<Band Type=\"DataView\"><DataField Visible=\"1\" Length=\"20\" Field=\"Two words\""
        " Type=\"RvString\"/></Band>")));
    EXPECT_EQ(b.Msg, kInitError);
}
