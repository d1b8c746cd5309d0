// Applying print settings to the printer device on the private print server.
#include "output/PrintConfigApply.h"

#include "../printing/support/CupsTestUtil.h"
#include "pack/NdrWriter.h"
#include "printing/PrinterDevice.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace quillmark;
using namespace quillmark::output;
using namespace quillmark::printing;

namespace {

class ApplyDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The device is shared by the whole process, so a printer or paper chosen by an earlier
        // test would carry over. Refresh brings back the default printer; the state is set to None
        // afterwards so that a test can tell whether applying the settings moved it.
        PrinterDevice().Refresh();
        PrinterDevice().SetState(TDeviceState::None);
        // A fatal failure in SetUp skips the test body, so no test runs against another default
        // printer.
        ASSERT_EQ(PrinterDevice().DeviceName(), "Office");
    }
    TRPPrinterDevice &dev = PrinterDevice();
    pack::TRvNDRWriter writer;
};

// A valid baseline: portrait, 100 %, one copy, 200 x 200 mm, no printer, paper or bin set here.
// Each test changes just the fields it is about. Valid has to be true, or ApplyPrintConfig does
// nothing.
TPrintConfig Settings()
{
    TPrintConfig c;
    c.Valid = true;
    c.Orient = 0;
    c.Scale = 100;
    c.Copies = 1;
    c.PaperLength = 200;
    c.PaperWidth = 200;
    return c;
}

bool HasOption(TRPPrinterDevice &dev, const std::string &name, const std::string &value)
{
    // Kept in a local so that begin and end belong to the same list. Name and value must both
    // match exactly.
    auto options = dev.JobOptions();
    return std::find(options.begin(), options.end(), TJobOption{name, value}) != options.end();
}

} // namespace

struct DriverCase {
    const char *driverName;
    const char *expected;
};

class ApplyDriver : public ApplyDevice, public ::testing::WithParamInterface<DriverCase> {};

TEST_P(ApplyDriver, SelectsThePrinterByName)
{
    TPrintConfig c = Settings();
    std::string name = GetParam().driverName;
    // The output directory is looked up when the test runs, so the table holds a placeholder. The
    // result has the form "Label on qmpdf:<directory>", and the part from " on " onwards must not
    // stop the printer from being found.
    if (name == "@DIALOG@")
        name = "Label on qmpdf:" + test::cups::OutDir("Label");
    c.DriverName = name;
    // The last two arguments choose the half to apply: true, false is the device half (printer,
    // paper, bin, orientation), false, true the layout half (scale, offsets, copies). A null
    // project is allowed in both.
    ApplyPrintConfig(nullptr, &writer, c, 0, true, false);
    EXPECT_EQ(dev.DeviceName(), GetParam().expected);
    EXPECT_EQ(dev.State(), TDeviceState::InformationContext);
}

// Printer names match by exact case, so "label" does not select Label. An empty, unknown or
// malformed name leaves the current printer, Office, in place.
INSTANTIATE_TEST_SUITE_P(Names, ApplyDriver, ::testing::Values(
    DriverCase{"Label", "Label"},
    DriverCase{"@DIALOG@", "Label"},
    DriverCase{"", "Office"},
    DriverCase{"label", "Office"},
    DriverCase{"Nobody", "Office"},
    DriverCase{"Off\"ice/..", "Office"}));

TEST_F(ApplyDevice, PaperBinAndOrientationReachTheDeviceAndTheWriter)
{
    TPrintConfig c = Settings();
    // Unlike printer names, paper names match without regard to case: "b5" selects B5.
    c.Paper = "b5";
    c.Bins = "Tray 2";
    c.Orient = 1;
    ApplyPrintConfig(nullptr, &writer, c, 0, true, false);
    // The pointer is kept across the second apply below, so the checks there rely on the device
    // updating this same record.
    const TDevMode *dm = dev.DevMode();
    EXPECT_EQ(dm->dmPaperSize, 13);
    EXPECT_EQ(dm->dmDefaultSource, 258);
    EXPECT_EQ(dm->dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_TRUE(dm->dmFields & DM_ORIENTATION);
    EXPECT_TRUE(dev.DevModeChanged());
    EXPECT_EQ(writer.Orientation, pack::poLandscape);
    EXPECT_TRUE(HasOption(dev, "PageSize", "B5"));
    EXPECT_TRUE(HasOption(dev, "InputSlot", "Tray2"));
    // In IPP, orientation-requested 4 is landscape and 3 is portrait.
    EXPECT_TRUE(HasOption(dev, "orientation-requested", "4"));

    // Names the printer does not know leave the earlier paper and bin as they are instead of
    // falling back to a default, while the orientation still changes.
    c.Orient = 0;
    c.Paper = "Nothing";
    c.Bins = "Nowhere";
    ApplyPrintConfig(nullptr, &writer, c, 0, true, false);
    EXPECT_EQ(dm->dmPaperSize, 13);
    EXPECT_EQ(dm->dmDefaultSource, 258);
    EXPECT_EQ(dm->dmOrientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(writer.Orientation, pack::poPortrait);
}

TEST_F(ApplyDevice, CustomPaperIsWrittenNeverSelectedByName)
{
    TPrintConfig c = Settings();
    c.Paper = "custom";
    // Millimetres in the record become tenths in the device mode: 279.4 gives 2794. The job option
    // keeps millimetres and puts the width first.
    c.PaperLength = 279.4;
    c.PaperWidth = 215.9;
    ApplyPrintConfig(nullptr, &writer, c, 0, true, false);
    const TDevMode *dm = dev.DevMode();
    EXPECT_EQ(dm->dmPaperSize, DMPAPER_USER);
    EXPECT_EQ(dm->dmPaperLength, 2794);
    EXPECT_EQ(dm->dmPaperWidth, 2159);
    EXPECT_TRUE(dm->dmFields & DM_PAPERLENGTH);
    EXPECT_TRUE(dm->dmFields & DM_PAPERWIDTH);
    EXPECT_EQ(dm->dmDefaultSource, DMBIN_AUTO);  // the manual feed comes with the layout half
    EXPECT_TRUE(HasOption(dev, "PageSize", "Custom.215.9x279.4mm"));

    ApplyPrintConfig(nullptr, &writer, c, 100, false, true);
    EXPECT_EQ(dm->dmDefaultSource, DMBIN_MANUAL);
    EXPECT_TRUE(dm->dmFields & DM_DEFAULTSOURCE);
    EXPECT_TRUE(HasOption(dev, "InputSlot", "Manual"));
}

TEST_F(ApplyDevice, OtherOrientationLeavesOrientationAndUserSizeToTheLayoutHalf)
{
    // Neither 0 nor 1, so the device half must touch neither orientation nor custom size; the
    // layout half then writes the size, 200 mm as 2000.
    for (int orient : {2, -1}) {
        // Without this the second round would start with the custom paper the first one left, and
        // the A4 check would fail. The writer is reset below for the same reason.
        PrinterDevice().Refresh();
        TPrintConfig c = Settings();
        c.Paper = "custom";
        c.Orient = orient;
        writer.Orientation = pack::poDefault;
        ApplyPrintConfig(nullptr, &writer, c, 0, true, false);
        const TDevMode *dm = dev.DevMode();
        EXPECT_EQ(dm->dmPaperSize, DMPAPER_A4);
        EXPECT_EQ(dm->dmOrientation, DMORIENT_PORTRAIT);
        EXPECT_FALSE(dev.DevModeChanged());
        EXPECT_EQ(writer.Orientation, pack::poDefault);
        ApplyPrintConfig(nullptr, &writer, c, 0, false, true);
        EXPECT_EQ(dm->dmPaperSize, DMPAPER_USER);
        EXPECT_EQ(dm->dmPaperLength, 2000);
        EXPECT_EQ(dm->dmPaperWidth, 2000);
        EXPECT_TRUE(dev.DevModeChanged());
    }
}

TEST_F(ApplyDevice, CopiesGoToTheWriterAndTheDeviceKeepsOne)
{
    // Starts at 4 so that the 1 found afterwards proves a reset. The writer alone carries the 3
    // copies; a count on both sides could multiply.
    dev.SetCopies(4);
    TPrintConfig c = Settings();
    c.Copies = 3;
    ApplyPrintConfig(nullptr, &writer, c, 100, false, true);
    EXPECT_EQ(writer.Copies, 3);
    EXPECT_EQ(dev.Copies(), 1);
    EXPECT_TRUE(HasOption(dev, "copies", "1"));
}

TEST_F(ApplyDevice, InvalidRecordChangesNothing)
{
    TPrintConfig c = Settings();
    c.Valid = false;
    c.DriverName = "Label";
    c.Orient = 1;
    // Both halves are requested, so it is the Valid flag alone that holds everything back.
    ApplyPrintConfig(nullptr, &writer, c, 0, true, true);
    EXPECT_EQ(dev.DeviceName(), "Office");
    EXPECT_EQ(dev.DevMode()->dmOrientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(dev.State(), TDeviceState::None);
    EXPECT_EQ(writer.Orientation, pack::poDefault);
}

TEST_F(ApplyDevice, LandscapeSettingsReachThePrintedPdf)
{
    TPrintConfig c = Settings();
    c.DriverName = "Office";
    c.Paper = "A5";
    c.Orient = 1;
    ApplyPrintConfig(nullptr, &writer, c, 0, true, false);
    const std::string pdf = test::ScratchDir("apply-landscape") + "/in.pdf";
    // Inches times 72 gives points. The size is asked from the device after the settings are
    // applied, so it is already turned: A5 landscape is 210 x 148 mm, about 595 x 420 points.
    test::cups::MakePdf(pdf, dev.PaperWidthInch() * 72, dev.PaperHeightInch() * 72);
    int id = dev.PrintPdfFile(pdf, "landscape A5");
    // Waits by job id, so a file from another job on the same queue is not taken for this one.
    auto out = test::cups::WaitForJobFile("Office", id);
    ASSERT_TRUE(out);
    double w = 0, h = 0;
    ASSERT_TRUE(test::cups::PdfPageSize(*out, w, h));
    EXPECT_NEAR(w, 595, 1);
    EXPECT_NEAR(h, 420, 1);
}
