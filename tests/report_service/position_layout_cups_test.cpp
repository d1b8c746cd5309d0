// The positioned report on the private print server's office printer: the main region stands
// at the printer's unprintable offsets (0.25 in), with nothing added.
#include <gtest/gtest.h>

#include "fixtures/position/PositionFixture.h"
#include "printing/PrinterDevice.h"

using namespace quillmark;
using namespace quillmark::test::position;
using quillmark::test::list::CheckComponents;

TEST(PositionOnOffice, RegionAtTheUnprintableOffsets)
{
    printing::TRPPrinterDevice &device = printing::PrinterDevice();
    ASSERT_TRUE(device.SelectPrinter("Office", true));
    ASSERT_TRUE(device.SelectPaper("A4", true));
    Build b;
    ASSERT_TRUE(b.Position(A4Page("<Item Type=\"RvText\" X=\"10\" Y=\"20\">x</Item>"))) << b.Msg;
    EXPECT_NEAR(report::LeftMargin, 0.25, 1e-9);
    EXPECT_NEAR(report::TopMargin, 0.25, 1e-9);
    CheckComponents(b, {
        {"Region1", "TRaveRegion", "Page1", 0.25, 0.25, In(210), In(297)},
        {"PositionBand2", "TRaveBand", "Region1", 0, 0, In(210), In(297)},
        {"Text3", "TRaveText", "PositionBand2", In(20), In(10), 0, Any},
    });
    EXPECT_DOUBLE_EQ(b.Report->FitScale, 100);
}
