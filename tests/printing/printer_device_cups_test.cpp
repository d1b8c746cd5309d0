// The printer device on the private print server: printers, selection, papers and bins with
// their ids, the device-mode record, offsets and resolution, and jobs that reach the PDF.
#include "printing/PrinterDevice.h"

#include "classlib/Gbk.h"
#include "support/CupsTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace quillmark::printing;
using namespace quillmark::test;
using quillmark::classlib::AsciiLower;

namespace {

// Runs TRPPrinterDevice against the Office, Label and Stopped queues and compares its answers with
// fixed values. Tests build their own device, which starts on the default printer Office, so a
// choice made in one does not reach the next, while the queues are shared. Paper sizes are in
// tenths of a millimetre, margins in points and device caps in pixels. The job tests near the end
// print a small PDF and use the returned id to find the output file and its title.
std::string PortOf(const std::string &queue) { return "qmpdf:" + cups::OutDir(queue); }

} // namespace

TEST(PrinterDevice, ListsTheInstalledPrintersAndSelectsTheDefault)
{
    TRPPrinterDevice dev;
    // Other tests may add queues of their own to the shared server.
    const std::vector<std::string> &printers = dev.Printers();
    for (const char *queue : {"Office", "Label", "Stopped"})
        EXPECT_NE(std::find(printers.begin(), printers.end(), queue), printers.end()) << queue;
    // A set drops duplicates, so equal sizes mean that no printer is listed twice.
    EXPECT_EQ(std::set<std::string>(printers.begin(), printers.end()).size(), printers.size());
    EXPECT_EQ(dev.DeviceName(), "Office");
    EXPECT_EQ(dev.Port(), PortOf("Office"));
    EXPECT_EQ(dev.Description(), "Office printer");
    EXPECT_TRUE(dev.HasDevMode());
}

// One call of SelectPrinter: name and exact go in, selects is the expected result. Where selects
// is false, expected is still Office, because a failed selection must leave the current printer
// alone.
struct SelectCase {
    const char *name;
    bool exact;
    bool selects;
    const char *expected; // device name afterwards (the start is Office)
};
// Named by its fields: the default printer would read the struct's padding bytes.
void PrintTo(const SelectCase &c, std::ostream *os) { *os << c.name << (c.exact ? " exact" : ""); }

class PrinterSelection : public ::testing::TestWithParam<SelectCase> {};

TEST_P(PrinterSelection, FollowsTheMatchingRules)
{
    const SelectCase &c = GetParam();
    TRPPrinterDevice dev;
    ASSERT_EQ(dev.DeviceName(), "Office");
    std::string name = c.name;
    // The port contains the queue's output directory, which is looked up here at run time, so the
    // table only carries a marker. "Label on @PORT@" becomes "Label on qmpdf:" followed by Label's
    // directory.
    const std::string tag = "@PORT@";
    if (auto pos = name.find(tag); pos != std::string::npos)
        name.replace(pos, tag.size(), PortOf("Label"));
    EXPECT_EQ(dev.SelectPrinter(name, c.exact), c.selects) << name;
    EXPECT_EQ(dev.DeviceName(), c.expected) << name;
}

// With exact set, "Labe" is refused, while "abe" without it reaches Label, so a bare part of a
// device name counts only in the loose mode. The "on" forms may be cut short after the port's
// beginning even with exact set. An empty name selects nothing.
INSTANTIATE_TEST_SUITE_P(Names, PrinterSelection, ::testing::Values(
    SelectCase{"Label", true, true, "Label"},
    SelectCase{"label", true, false, "Office"},            // a device name matches exactly
    SelectCase{"Labe", true, false, "Office"},
    SelectCase{"Label on @PORT@", true, true, "Label"},    // the dialog's "%s on %s" text
    SelectCase{"LABEL on QMPDF:", true, true, "Label"},    // contained, ignoring case
    SelectCase{"Stopped on qmpdf:/", true, true, "Stopped"},
    SelectCase{"Nobody on qmpdf:", true, false, "Office"},
    SelectCase{"abe", false, true, "Label"},
    SelectCase{"", true, false, "Office"},
    SelectCase{"Off\"ice/../Label", true, false, "Office"},
    SelectCase{"'; rm -rf /", false, false, "Office"}));

// Sizes are in tenths of a millimetre, so A4 with its 210 x 297 mm is 2100 x 2970.
struct PaperCase {
    const char *name;
    int id;
    int width;
    int length;
};

TEST(PrinterDevice, OfficePapersCarryTheWindowsIdsAndSizes)
{
    TRPPrinterDevice dev;
    ASSERT_TRUE(dev.SelectPrinter("Office", true));
    const PaperCase expected[] = {
        {"A4", 9, 2100, 2970},      {"Letter", 1, 2159, 2794}, {"A3", 8, 2970, 4200},
        {"A5", 11, 1480, 2100},     {"JIS B5", 13, 1820, 2570}, {"Legal", 5, 2159, 3556},
        {"Envelope #10", 20, 1048, 2413}};
    // The count has to match before the loop indexes Papers(). The loop compares by position, so
    // the order of the queue's papers is checked as well.
    ASSERT_EQ(dev.Papers().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const TPaperInfo &p = dev.Papers()[i];
        EXPECT_EQ(p.Name, expected[i].name);
        EXPECT_EQ(p.Id, expected[i].id) << p.Name;
        EXPECT_EQ(p.Width, expected[i].width) << p.Name;
        EXPECT_EQ(p.Length, expected[i].length) << p.Name;
        EXPECT_DOUBLE_EQ(p.MarginLeft, 18);
        EXPECT_DOUBLE_EQ(p.MarginTop, 18);
    }
    EXPECT_TRUE(dev.AllowsUserSize());
    // 1224 / 72 is 17 inches, and 17 * 254 gives 4318 tenths of a millimetre.
    EXPECT_EQ(dev.UserSizeMaxWidth(), 4318);  // 1224 pt
}

TEST(PrinterDevice, BinsCarryTheWindowsIds)
{
    TRPPrinterDevice dev;
    ASSERT_TRUE(dev.SelectPrinter("Office", true));
    std::vector<std::pair<std::string, int>> bins;
    for (const TBinInfo &b : dev.Bins())
        bins.emplace_back(b.Name, b.Id);
    EXPECT_EQ(bins, (std::vector<std::pair<std::string, int>>{
                        {"Auto", DMBIN_AUTO}, {"Tray 1", 257}, {"Tray 2", 258}, {"Manual Feed", DMBIN_MANUAL}}));
    EXPECT_EQ(dev.DevMode()->dmDefaultSource, DMBIN_AUTO);

    ASSERT_TRUE(dev.SelectPrinter("Label", true));
    EXPECT_TRUE(dev.Bins().empty());
    // A queue without bins leaves this bit clear, which tells a reader of the record that
    // dmDefaultSource holds no choice.
    EXPECT_EQ(dev.DevMode()->dmFields & DM_DEFAULTSOURCE, 0u);
}

TEST(PrinterDevice, LabelPapersWithoutWindowsIdsGetOwnIds)
{
    TRPPrinterDevice dev;
    ASSERT_TRUE(dev.SelectPrinter("Label", true));
    ASSERT_EQ(dev.PaperNames(), (std::vector<std::string>{"Label 4x2in", "Label 4x6in"}));
    const TPaperInfo &small = dev.Papers()[0];
    const TPaperInfo &large = dev.Papers()[1];
    // Ids above DMPAPER_USER cannot collide with the predefined Windows papers, and the two must
    // differ because dmPaperSize names a paper by id alone.
    EXPECT_GT(small.Id, DMPAPER_USER);
    EXPECT_GT(large.Id, DMPAPER_USER);
    EXPECT_NE(small.Id, large.Id);
    // 4 inches are 4 * 254 = 1016 and 2 inches are 508. The width stays the larger side here; the
    // sizes are not swapped into portrait.
    EXPECT_EQ(small.Width, 1016);
    EXPECT_EQ(small.Length, 508);
    // The default is the second paper in the list, so taking the first entry as default would fail
    // here.
    EXPECT_EQ(dev.DevMode()->dmPaperSize, large.Id);  // the queue's default
    EXPECT_FALSE(dev.AllowsUserSize());
}

TEST(PrinterDevice, SortedSwitchStaysAcrossPrinters)
{
    TRPPrinterDevice dev;
    ASSERT_TRUE(dev.SelectPrinter("Office", true));
    const std::vector<std::string> natural = dev.PaperNames();
    dev.SetPapersSorted(true);
    std::vector<std::string> sorted = natural;
    // The expected order ignores ASCII case and begins A3, A4, A5, while the queue's own order
    // begins A4, Letter, A3.
    std::sort(sorted.begin(), sorted.end(),
              [](const std::string &a, const std::string &b) { return AsciiLower(a) < AsciiLower(b); });
    EXPECT_EQ(dev.PaperNames(), sorted);
    EXPECT_NE(dev.PaperNames(), natural);
    // Going to another printer and back rebuilds the lists. The switch belongs to the device and
    // not to the printer, so the order has to be sorted again afterwards.
    ASSERT_TRUE(dev.SelectPrinter("Label", true));
    ASSERT_TRUE(dev.SelectPrinter("Office", true));
    EXPECT_TRUE(dev.PapersSorted());
    EXPECT_EQ(dev.PaperNames(), sorted);
    dev.SetBinsSorted(true);
    EXPECT_EQ(dev.BinNames(), (std::vector<std::string>{"Auto", "Manual Feed", "Tray 1", "Tray 2"}));
    // The driver's own list keeps its order.
    std::vector<char> names(64 * 16);
    // Names are written into fixed slots of 64 bytes, so the second one starts at offset 64. The
    // buffer has 16 slots for the 7 names.
    ASSERT_EQ(dev.DeviceCapabilities("Office", dev.Port(), DC_PAPERNAMES, names.data()), 7);
    EXPECT_STREQ(names.data(), "A4");
    EXPECT_STREQ(names.data() + 64, "Letter");
    dev.SetPapersSorted(false);
    EXPECT_EQ(dev.PaperNames(), natural);
}

TEST(PrinterDevice, DeviceCapabilitiesAnswerFromTheLists)
{
    TRPPrinterDevice dev;
    // A null buffer asks for the count only, which is what a caller needs to size the arrays for
    // the calls that follow.
    EXPECT_EQ(dev.DeviceCapabilities("Office", "", DC_PAPERNAMES, nullptr), 7);
    std::vector<TPoint> sizes(7);
    std::vector<uint16_t> ids(7);
    ASSERT_EQ(dev.DeviceCapabilities("Office", "", DC_PAPERSIZE, sizes.data()), 7);
    ASSERT_EQ(dev.DeviceCapabilities("Office", "", DC_PAPERS, ids.data()), 7);
    EXPECT_EQ(ids[0], 9);
    EXPECT_EQ(sizes[0].x, 2100);
    EXPECT_EQ(sizes[0].y, 2970);
    // Ids and sizes share the order of the paper list, so index 6 is its last entry, Envelope #10.
    EXPECT_EQ(ids[6], 20);
    EXPECT_EQ(dev.DeviceCapabilities("Label", "", DC_BINS, nullptr), 0);
    std::vector<uint16_t> bins(4);
    ASSERT_EQ(dev.DeviceCapabilities("Office", "", DC_BINS, bins.data()), 4);
    EXPECT_EQ(bins[3], DMBIN_MANUAL);
    // An unknown printer and an unknown capability both answer -1, which stays distinct from the 0
    // for Label's empty bin list.
    EXPECT_EQ(dev.DeviceCapabilities("Nobody", "", DC_PAPERS, nullptr), -1);
    EXPECT_EQ(dev.DeviceCapabilities("Office", "", 9999, nullptr), -1);
}

TEST(PrinterDevice, PaperAndBinSelectionIsNotExact)
{
    TRPPrinterDevice dev;
    ASSERT_TRUE(dev.SelectPrinter("Office", true));
    // A part of the name is enough and case is ignored: "b5" is found in "JIS B5", whose id is 13.
    EXPECT_TRUE(dev.SelectPaper("b5", false));
    EXPECT_EQ(dev.DevMode()->dmPaperSize, 13);
    EXPECT_TRUE(dev.DevModeChanged());
    EXPECT_TRUE(dev.SelectPaper("A", false));   // the first entry containing "a": A4
    EXPECT_EQ(dev.DevMode()->dmPaperSize, 9);
    EXPECT_FALSE(dev.SelectPaper("Tabloid", false));
    EXPECT_EQ(dev.DevMode()->dmPaperSize, 9);
    // Office does allow user sizes, yet they cannot be chosen by name; SetPaperSize is the way to
    // them.
    EXPECT_FALSE(dev.SelectPaper("custom", false));
    EXPECT_TRUE(dev.SelectBin("tray 2", false));
    EXPECT_EQ(dev.DevMode()->dmDefaultSource, 258);
    EXPECT_TRUE(dev.SelectBin("manual", false));
    EXPECT_EQ(dev.DevMode()->dmDefaultSource, DMBIN_MANUAL);
    EXPECT_FALSE(dev.SelectBin("Envelope", false));
    EXPECT_EQ(dev.DevMode()->dmDefaultSource, DMBIN_MANUAL);
    // A new printer starts from its own defaults.
    ASSERT_TRUE(dev.SelectPrinter("Office", true));
    // Selecting the printer that is already current also discards the choices made above and
    // clears the changed flag.
    EXPECT_EQ(dev.DevMode()->dmPaperSize, 9);
    EXPECT_EQ(dev.DevMode()->dmDefaultSource, DMBIN_AUTO);
    EXPECT_FALSE(dev.DevModeChanged());
}

TEST(PrinterDevice, PaperSetterSelectsUserSizesOnlyWhereAllowed)
{
    TRPPrinterDevice dev;
    ASSERT_TRUE(dev.SelectPrinter("Office", true));
    // Width and length are both nonzero, so they win over id 9 and the record turns into a user
    // size.
    dev.SetPaperSize(9, 1000, 1500);
    EXPECT_EQ(dev.DevMode()->dmPaperSize, DMPAPER_USER);
    EXPECT_EQ(dev.DevMode()->dmPaperWidth, 1000);
    EXPECT_EQ(dev.DevMode()->dmPaperLength, 1500);
    EXPECT_NEAR(dev.PaperWidthInch(), 1000 / 254.0, 1e-9);
    // One zero is enough to make the id count. The 1500 is dropped and both stored sizes become 0,
    // so no remains of the earlier user size are left.
    dev.SetPaperSize(11, 0, 1500);
    EXPECT_EQ(dev.DevMode()->dmPaperSize, 11);
    EXPECT_EQ(dev.DevMode()->dmPaperWidth, 0);
    EXPECT_EQ(dev.DevMode()->dmPaperLength, 0);
    EXPECT_EQ(dev.CurrentPaper().Name, "A5");
    // Save and restore around a paper choice gives back the named paper, not a user size.
    TDevMode saved = *dev.DevMode();
    ASSERT_TRUE(dev.SelectPaper("Letter", false));
    // The saved record holds id 11 with sizes 0 and 0, so this call takes the named-paper path and
    // A5 comes back.
    dev.SetPaperSize(saved.dmPaperSize, saved.dmPaperWidth, saved.dmPaperLength);
    EXPECT_EQ(dev.DevMode()->dmPaperSize, 11);

    ASSERT_TRUE(dev.SelectPrinter("Label", true));
    const int16_t labelDefault = dev.DevMode()->dmPaperSize;
    // Both sizes are nonzero as in the first call, but this printer ignores them and keeps the id.
    dev.SetPaperSize(labelDefault, 1000, 1500);  // no user sizes on this printer
    EXPECT_EQ(dev.DevMode()->dmPaperSize, labelDefault);
    EXPECT_EQ(dev.DevMode()->dmPaperWidth, 0);
}

// Expected device caps for one printer and orientation; offsets and width are in pixels at the
// given dpi.
struct GeometryCase {
    const char *printer;
    bool landscape;
    int dpi;
    int offsetX;
    int offsetY;
    int width;   // PHYSICALWIDTH
};
void PrintTo(const GeometryCase &c, std::ostream *os) { *os << c.printer << (c.landscape ? " landscape" : ""); }

class DeviceGeometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(DeviceGeometry, OffsetsAndResolutionComeFromTheQueue)
{
    const GeometryCase &c = GetParam();
    TRPPrinterDevice dev;
    ASSERT_TRUE(dev.SelectPrinter(c.printer, true));
    if (c.landscape) {
        // The orientation is written straight into the record between lock and unlock. The caps
        // are read only after that and have to follow the change.
        TDevMode *dm = dev.LockDevMode();
        ASSERT_NE(dm, nullptr);
        dm->dmOrientation = DMORIENT_LANDSCAPE;
        dev.UnlockDevMode();
    }
    EXPECT_EQ(dev.GetDeviceCaps(LOGPIXELSX), c.dpi);
    EXPECT_EQ(dev.GetDeviceCaps(LOGPIXELSY), c.dpi);
    // Points become pixels as points / 72 * dpi, rounded: on Label 6 points give 16.9, so 17, and
    // 9 points give 25.4, so 25. Landscape swaps the two offsets, and the width becomes the long
    // side, 6 * 203 = 1218.
    EXPECT_EQ(dev.GetDeviceCaps(PHYSICALOFFSETX), c.offsetX);
    EXPECT_EQ(dev.GetDeviceCaps(PHYSICALOFFSETY), c.offsetY);
    EXPECT_EQ(dev.GetDeviceCaps(PHYSICALWIDTH), c.width);
}

// Office: 18 pt margins at 600 dpi are 150 pixels, A4 is 4961 pixels wide. Label: 4x6 in with
// 6 pt left/right and 9 pt top/bottom margins at 203 dpi.
INSTANTIATE_TEST_SUITE_P(FixturePrinters, DeviceGeometry, ::testing::Values(
    GeometryCase{"Office", false, 600, 150, 150, 4961},
    GeometryCase{"Office", true, 600, 150, 150, 7016},
    GeometryCase{"Label", false, 203, 17, 25, 812},
    GeometryCase{"Label", true, 203, 25, 17, 1218}));

TEST(PrinterDevice, ListReportMarginOnOfficeIsAQuarterInchMore)
{
    TRPPrinterDevice dev;
    ASSERT_TRUE(dev.SelectPrinter("Office", true));
    // The cast keeps the fraction: 150 / 600 in integers would be 0. As doubles it is 0.25, and
    // adding 0.3 makes 0.55.
    double left = double(dev.GetDeviceCaps(PHYSICALOFFSETX)) / dev.GetDeviceCaps(LOGPIXELSX) + 0.3;
    EXPECT_DOUBLE_EQ(left, 0.55);
}

TEST(PrinterDevice, StateAndCopies)
{
    TRPPrinterDevice dev;
    EXPECT_EQ(dev.State(), TDeviceState::None);
    dev.EnsureInformationContext();
    EXPECT_EQ(dev.State(), TDeviceState::InformationContext);
    dev.SetState(TDeviceState::DeviceContext);
    // Ensuring an information context only lifts the device out of None. It must not pull a device
    // context back down.
    dev.EnsureInformationContext();
    EXPECT_EQ(dev.State(), TDeviceState::DeviceContext);
    EXPECT_EQ(dev.Copies(), 1);
    // Without an installed dialog the call reports false, the same as a dialog that was not
    // confirmed.
    EXPECT_FALSE(dev.PrintSetupDialog());
    // The callback gets the device itself and its result is passed on, so a printer chosen inside
    // stays selected afterwards.
    dev.SetPrintSetupDialog([](TRPPrinterDevice &d) { return d.SelectPrinter("Label", true); });
    EXPECT_TRUE(dev.PrintSetupDialog());
    EXPECT_EQ(dev.DeviceName(), "Label");
}

// One print job: the settings to make, one option that must appear in JobOptions, and the page
// size the output must have. An empty paper keeps the queue's default, and "user" sets a user
// size.
struct JobCase {
    const char *printer;
    const char *paper;       // selected by name, or "" / "user"
    bool landscape;
    double width, height;    // of the printed PDF, points
    const char *optionName;
    const char *optionValue;
};
void PrintTo(const JobCase &c, std::ostream *os) { *os << c.printer << " " << c.paper; }

class DeviceJob : public ::testing::TestWithParam<JobCase> {};

TEST_P(DeviceJob, TheDeviceModeReachesThePdf)
{
    const JobCase &c = GetParam();
    TRPPrinterDevice dev;
    ASSERT_TRUE(dev.SelectPrinter(c.printer, true));
    if (std::string(c.paper) == "user") {
        // 1000 x 1500 tenths are 100 x 150 mm, which gives the option Custom.100x150mm and a page
        // of 283.5 x 425.2 points.
        dev.SetPaperSize(0, 1000, 1500);
    } else if (*c.paper) {
        ASSERT_TRUE(dev.SelectPaper(c.paper, false));
    }
    if (c.landscape) {
        dev.LockDevMode()->dmOrientation = DMORIENT_LANDSCAPE;
        dev.UnlockDevMode();
    }
    auto options = dev.JobOptions();
    EXPECT_NE(std::find(options.begin(), options.end(), TJobOption{c.optionName, c.optionValue}), options.end())
        << c.optionName << "=" << c.optionValue;
    EXPECT_NE(std::find(options.begin(), options.end(), TJobOption{"copies", "1"}), options.end());

    const std::string pdf = ScratchDir(std::string("device-job-") + c.printer + c.paper) + "/in.pdf";
    // The input page takes the device's current paper size, and inches times 72 are points. Two
    // pages let the count below show that the whole document came through.
    cups::MakePdf(pdf, dev.PaperWidthInch() * 72, dev.PaperHeightInch() * 72, 2);
    const std::string title = "报表一 job";
    int id = dev.PrintPdfFile(pdf, title);
    ASSERT_GT(id, 0);
    auto out = cups::WaitForJobFile(c.printer, id);
    ASSERT_TRUE(out);
    // The server's title is compared as UTF-8, so the title is converted first; the Chinese
    // characters make a wrong conversion visible.
    EXPECT_EQ(cups::JobTitle(c.printer, id), quillmark::classlib::toUtf8(title));
    EXPECT_EQ(cups::PdfPages(*out), 2);
    double w = 0, h = 0;
    ASSERT_TRUE(cups::PdfPageSize(*out, w, h));
    // The table holds rounded sizes, A4 being 595.28 x 841.89 points, hence the tolerance of one
    // point.
    EXPECT_NEAR(w, c.width, 1.0);
    EXPECT_NEAR(h, c.height, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Settings, DeviceJob, ::testing::Values(
    JobCase{"Office", "", false, 595, 842, "PageSize", "A4"},
    JobCase{"Office", "", true, 842, 595, "orientation-requested", "4"},
    JobCase{"Office", "A5", false, 420, 595, "PageSize", "A5"},
    JobCase{"Office", "user", false, 283.5, 425.2, "PageSize", "Custom.100x150mm"},
    JobCase{"Label", "4x2", false, 288, 144, "PageSize", "w288h144"}));

TEST(PrinterDevice, EveryJobIsItsOwnFileWithItsName)
{
    TRPPrinterDevice dev;
    ASSERT_TRUE(dev.SelectPrinter("Label", true));
    const std::string pdf = ScratchDir("device-jobs") + "/in.pdf";
    cups::MakePdf(pdf, 288, 432);
    std::vector<int> ids;
    // The three jobs are sent before any is waited for, so they may queue up behind each other.
    // The index ties each id to its title in the next loop.
    for (int i = 0; i < 3; ++i)
        ids.push_back(dev.PrintPdfFile(pdf, "copy " + std::to_string(i)));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(cups::WaitForJobFile("Label", ids[i]));
        EXPECT_EQ(cups::JobTitle("Label", ids[i]), "copy " + std::to_string(i));
    }
    EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), 3u);
}

TEST(PrinterDevice, JobOnAStoppedQueueIsAcceptedButNotPrinted)
{
    TRPPrinterDevice dev;
    ASSERT_TRUE(dev.SelectPrinter("Stopped", true));
    const std::string pdf = ScratchDir("device-stopped") + "/in.pdf";
    cups::MakePdf(pdf, 595, 842);
    int id = dev.PrintPdfFile(pdf, "held");
    EXPECT_GT(id, 0);
    // This wait is meant to run out: the queue takes the job and gives it an id but writes no
    // file.
    EXPECT_FALSE(cups::WaitForJobFile("Stopped", id, 500));
    // The queue is shared and would keep the held job, so it is removed here.
    RunCommand("cancel " + std::to_string(id));
}

TEST(PrinterDevice, MissingFileIsAJobError)
{
    TRPPrinterDevice dev;
    // A file that does not exist is reported by an exception and not by a special job id.
    EXPECT_THROW(dev.PrintPdfFile("/nonexistent/file.pdf", "x"), EPrintJobError);
}
