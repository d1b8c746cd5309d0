// The account report's cards on the private print server's office printer (unprintable margins
// of 0.25 in) with Letter paper selected, read back from the built component tree.
#include <gtest/gtest.h>

#include "fixtures/position/PositionFixture.h"
#include "printing/PrinterDevice.h"

using namespace quillmark;
using namespace quillmark::test::position;
using quillmark::test::list::CheckComponents;

namespace {

// Builds account reports from small XML configurations and compares the resulting component tree,
// by name, parent and position, with hand-computed values in inches. The fixture selects the
// printer and paper on the shared device before each test, and the page size and margins of the
// report follow from that choice. The tests cover wrapping cards onto a second row, the row height
// taken from the band, and a landscape page that makes the wrap disappear.
class AccountOnLetter : public ::testing::Test {
protected:
    void SetUp() override
    {
        printing::TRPPrinterDevice &device = printing::PrinterDevice();
        ASSERT_TRUE(device.SelectPrinter("Office", true));
        ASSERT_TRUE(device.SelectPaper("Letter", true));
    }
};

// Widths are in millimetres. Only the first column sets a font and has blanks around its title,
// and the second has no alignment, so the defaults can be checked beside explicit values.
const char *kThreeColumns =
    "<Band Type=\"DataView\">"
    "<DataField Visible=\"1\" Length=\"50\" Title=\" Name \" Field=\"Name\" Type=\"RvString\""
    " Align=\"Center\" Font=\"Font:SimSun;Size:12;Style:Bold\"/>"
    "<DataField Visible=\"1\" Length=\"60\" Title=\"City\" Field=\"City\" Type=\"RvString\"/>"
    "<DataField Visible=\"1\" Length=\"80\" Title=\"Note\" Field=\"Note\" Type=\"RvString\" Align=\"Right\"/>"
    "</Band>";

} // namespace

TEST_F(AccountOnLetter, ThreeColumnsWrapToASecondCardRow)
{
    Build b;
    ASSERT_TRUE(b.Account(AccountConfig(kThreeColumns))) << b.Msg;
    EXPECT_EQ(b.Msg, "");
    report::TRvReport &r = *b.Report;

    EXPECT_NEAR(report::LeftMargin, 0.55, 1e-9);
    EXPECT_NEAR(report::TopMargin, 0.65, 1e-9);
    EXPECT_NEAR(r.PaperWidthInch, 8.5, 1e-3);
    EXPECT_NEAR(r.PaperHeightInch, 11.0, 1e-3);
    // The sheet less a margin on both sides: 8.5 - 2 x 0.55 = 7.4 in.
    EXPECT_NEAR(r.PrintableWidth, 7.4, 1e-3);
    EXPECT_EQ(r.ColumnCount, 3);
    EXPECT_DOUBLE_EQ(r.FitScale, 100);

    // One running counter numbers the components, so the names also fix the order of creation. A
    // card row opens with a VLine, each card then takes six numbers, and the closing HLine comes
    // last. Creating one more component anywhere shifts every later name.
    const std::vector<std::string> names = b.Names();
    EXPECT_EQ(names, (std::vector<std::string>{
                         "Region1", "BandData5", "VLine6",
                         "RvMemo7", "DataField8", "HLineT9", "HLineB10", "HLineR11", "HLineBB12",
                         "RvMemo13", "DataField14", "HLineT15", "HLineB16", "HLineR17", "HLineBB18",
                         "VLine19",
                         "RvMemo20", "DataField21", "HLineT22", "HLineB23", "HLineR24", "HLineBB25",
                         "HLine26"}));
    // The data view's field objects took the numbers between the region and the band.
    ASSERT_NE(r.DataView, nullptr);
    EXPECT_NE(r.DataView->FindOwned("Xfukkm55912Name"), nullptr);
    EXPECT_NE(r.DataView->FindOwned("Xfukkm55913City"), nullptr);
    EXPECT_NE(r.DataView->FindOwned("Xfukkm55914Note"), nullptr);

    // In inches these are about 1.9685, 2.3622 and 3.1496.
    const double w1 = In(50), w2 = In(60), w3 = In(80);
    const double paperH = r.PaperHeightInch;
    // The four numbers are top, left, width and height, relative to the parent. A card row is 0.5
    // in high, a 0.25 title above a 0.25 value, so the second row's parts repeat the first row's
    // tops plus 0.5. The band is 2 x 0.5 for the rows plus 0.25 more, 1.25 in all. Texts are inset
    // by 0.02 on each side, hence the width less 0.04.
    CheckComponents(b, {
        {"Region1", "TRaveRegion", "Page1", 0.65, 0.55, r.PrintableWidth, paperH - 0.65 - 0.5},
        {"BandData5", "TRaveDataBand", "Region1", 0, 0, r.PrintableWidth, 1.25},
        {"VLine6", "TRaveVLine", "BandData5", 0, 0.1, 0, 0.5},
        // First row: 50 and 60 mm side by side.
        {"RvMemo7", "TRaveText", "BandData5", 0.02, 0.12, w1 - 0.04, 0.15},
        {"DataField8", "TRaveDataText", "BandData5", 0.27, 0.12, w1 - 0.04, 0.15},
        {"HLineT9", "TRaveHLine", "BandData5", 0, 0.1, w1, 0},
        {"HLineB10", "TRaveHLine", "BandData5", 0.25, 0.1, w1, 0},
        {"HLineR11", "TRaveHLine", "BandData5", 0, 0.1 + w1, 0, 0.5},
        {"HLineBB12", "TRaveHLine", "BandData5", 0.5, 0.11, w1, 0},
        {"RvMemo13", "TRaveText", "BandData5", 0.02, 0.1 + w1 + 0.02, w2 - 0.04, 0.15},
        {"HLineR17", "TRaveHLine", "BandData5", 0, 0.1 + w1 + w2, 0, 0.5},
        // 4.3307 + 3.1496 exceeds 7.4 in: the 80 mm column starts the second row.
        {"VLine19", "TRaveVLine", "BandData5", 0.5, 0.1, 0, 0.5},
        {"RvMemo20", "TRaveText", "BandData5", 0.52, 0.12, w3 - 0.04, 0.15},
        {"DataField21", "TRaveDataText", "BandData5", 0.77, 0.12, w3 - 0.04, 0.15},
        {"HLineT22", "TRaveHLine", "BandData5", 0.5, 0.1, w3, 0},
        {"HLineB23", "TRaveHLine", "BandData5", 0.75, 0.1, w3, 0},
        {"HLineR24", "TRaveHLine", "BandData5", 0.5, 0.1 + w3, 0, 0.5},
        {"HLineBB25", "TRaveHLine", "BandData5", 1.0, 0.11, w3, 0},
        // The dotted closing line under the last card row.
        {"HLine26", "TRaveHLine", "BandData5", 1.1, 0, r.PrintableWidth, 0},
    });

    ASSERT_EQ(r.DataBand, b.Find("BandData5"));
    EXPECT_EQ(r.DataBand->DataView(), r.DataView);
    EXPECT_EQ(b.Get<pack::TRaveHLine>("HLine26")->LineStyle(), pack::psDot);
    EXPECT_EQ(b.Get<pack::TRaveHLine>("HLineBB25")->LineStyle(), pack::psSolid);

    auto *title = b.Get<pack::TRaveText>("RvMemo7");
    auto *value = b.Get<pack::TRaveDataText>("DataField8");
    // The configuration has " Name " with blanks, which are trimmed off.
    EXPECT_EQ(title->Text(), "Name");
    EXPECT_TRUE(title->Truncate());
    EXPECT_TRUE(value->Truncate());
    EXPECT_EQ(title->FontJustify(), pack::pjCenter);
    EXPECT_EQ(value->FontJustify(), pack::pjCenter);
    EXPECT_EQ(title->Font().Name(), "SimSun");
    EXPECT_EQ(title->Font().Size(), 12);
    EXPECT_EQ(title->Font().Style(), pack::fsBold);
    // The column has a single Font attribute, and it applies to the title and the value alike.
    EXPECT_EQ(value->Font(), title->Font());
    EXPECT_EQ(value->DataView(), r.DataView);
    EXPECT_EQ(value->DataField(), "Name");
    EXPECT_EQ(b.Get<pack::TRaveDataText>("DataField21")->FontJustify(), pack::pjRight);
    EXPECT_EQ(b.Get<pack::TRaveText>("RvMemo13")->FontJustify(), pack::pjLeft);
    // With no Font attribute the text falls back to Arial, and with no Align it is set left.
    EXPECT_EQ(b.Get<pack::TRaveText>("RvMemo13")->Font().Name(), "Arial");
}

TEST_F(AccountOnLetter, RowHeightFromTheDataViewBand)
{
    struct Case {
        const char *height;
        // The expected height of one line in inches. 0.25 is the floor: a height of 5 mm is about
        // 0.197 in and is raised to it, as are missing, zero and unreadable values, while 10 mm is
        // about 0.394 in and is kept.
        double h;
    } cases[] = {{"", 0.25}, {"Height=\"0\"", 0.25}, {"Height=\"5\"", 0.25},
                 {"Height=\"abc\"", 0.25}, {"Height=\"10\"", 10 / 25.4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.height);
        // A new build for each case restarts the numbering, so the same names hold throughout. The
        // band is number 2 here because this field, declared without a Type, takes no number
        // before it.
        Build b;
        ASSERT_TRUE(b.Account(AccountConfig(std::string("<Band Type=\"DataView\" ") + c.height +
                                            "><DataField Visible=\"1\" Length=\"30\" Field=\"A\"/></Band>")))
            << b.Msg;
        // A card is a title line over a value line, so H is two lines. For 10 mm, h is about 0.394
        // and H about 0.787, which makes the band H + h, about 1.181 in.
        const double h = c.h, H = 2 * c.h;
        CheckComponents(b, {
            {"BandData2", "TRaveDataBand", "Region1", 0, 0, Any, H + h},
            {"VLine3", "TRaveVLine", "BandData2", 0, 0.1, 0, H},
            {"RvMemo4", "TRaveText", "BandData2", 0.02, 0.12, In(30) - 0.04, h - 0.1},
            {"DataField5", "TRaveDataText", "BandData2", h + 0.02, 0.12, In(30) - 0.04, h - 0.1},
            {"HLineR8", "TRaveHLine", "BandData2", 0, 0.1 + In(30), 0, H},
            {"HLineBB9", "TRaveHLine", "BandData2", H, 0.11, In(30), 0},
            {"HLine10", "TRaveHLine", "BandData2", H + 0.1, 0, b.Report->PrintableWidth, 0},
        });
    }
}

TEST_F(AccountOnLetter, LandscapeSwapsThePaper)
{
    printing::TRPPrinterDevice &device = printing::PrinterDevice();
    printing::TDevMode *mode = device.LockDevMode();
    ASSERT_NE(mode, nullptr);
    // Edits the shared device's record in place, so the change would outlast this test.
    mode->dmOrientation = printing::DMORIENT_LANDSCAPE;
    device.UnlockDevMode();
    Build b;
    // The result is kept and not asserted at once: a failed ASSERT returns immediately, which
    // would skip the reset to portrait and leave later tests a landscape page.
    const bool ok = b.Account(AccountConfig(kThreeColumns));
    mode = device.LockDevMode();
    mode->dmOrientation = printing::DMORIENT_PORTRAIT;
    device.UnlockDevMode();
    ASSERT_TRUE(ok) << b.Msg;
    EXPECT_NEAR(b.Report->PaperWidthInch, 11.0, 1e-3);
    EXPECT_NEAR(b.Report->PaperHeightInch, 8.5, 1e-3);
    // All three columns now fit in one card row.
    EXPECT_EQ(b.Find("VLine19"), nullptr);
    // One card row of 0.5 plus 0.25. The width is now 11 - 2 x 0.55 = 9.9 in, and the three
    // columns need only about 7.48.
    EXPECT_NEAR(b.Report->DataBand->Height(), 0.75, 1e-9);
}
