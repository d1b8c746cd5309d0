// The text correction per print scale, and the layout half of applying print settings.
#include "output/PrintConfigApply.h"

#include "pack/NdrWriter.h"
#include "pack/RaveReport.h"
#include "pack/RaveShapes.h"
#include "pack/RaveText.h"
#include "pack/RvProject.h"
#include "report_service/RvMemo.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace quillmark;
using namespace quillmark::output;

// A print scale in percent and the distance in inches that is added to a text's Top: positive
// moves it down, negative up.
struct AdjustCase {
    int scale;
    double inches;
};
// Named by its fields: the default printer would read the struct's padding bytes.
void PrintTo(const AdjustCase &c, std::ostream *os) { *os << c.scale << " -> " << c.inches; }

class ScaleTopAdjustTable : public ::testing::TestWithParam<AdjustCase> {};

TEST_P(ScaleTopAdjustTable, GivesTheCorrection)
{
    EXPECT_NEAR(ScaleTopAdjust(GetParam().scale), GetParam().inches, 1e-12) << GetParam().scale;
}

// The rows sit on both sides of the places where the rule changes. From 10 to 20 the value falls
// by 0.005 for each percent: 11 gives 0.25 - 0.005 = 0.245 and 15 gives 0.225. Above 105 it goes
// in steps, so 106 and 114 share -0.015. The ends are flat at 0.25 and -0.25, and the two extreme
// int values check that no arithmetic overflows on the way there.
INSTANTIATE_TEST_SUITE_P(Scales, ScaleTopAdjustTable, ::testing::Values(
    AdjustCase{-50, 0.25}, AdjustCase{0, 0.25}, AdjustCase{5, 0.25}, AdjustCase{10, 0.25},
    AdjustCase{11, 0.245}, AdjustCase{15, 0.225}, AdjustCase{20, 0.2}, AdjustCase{55, 0.1105},
    AdjustCase{80, 0.05}, AdjustCase{95, 0.015}, AdjustCase{99, 0.003}, AdjustCase{100, 0.0},
    AdjustCase{104, 0.0}, AdjustCase{105, 0.0}, AdjustCase{106, -0.015}, AdjustCase{114, -0.015},
    AdjustCase{115, -0.035}, AdjustCase{125, -0.035}, AdjustCase{135, -0.09}, AdjustCase{145, -0.09},
    AdjustCase{150, -0.13}, AdjustCase{195, -0.25}, AdjustCase{199, -0.25}, AdjustCase{200, -0.25},
    AdjustCase{250, -0.25}, AdjustCase{2147483647, -0.25}, AdjustCase{-2147483647 - 1, 0.25}));

namespace {

// A project with one report whose first page holds one component of every kind that matters,
// and a second page with a text of its own.
struct Layout {
    // The pointers below refer to components created under this project, so they are good only as
    // long as the Layout lives; the struct does not delete them.
    pack::TRvProject project;
    pack::TRvNDRWriter writer;
    pack::TRavePage *page = nullptr;
    pack::TRaveRegion *region = nullptr;
    pack::TRaveRegion *region2 = nullptr;
    pack::TRaveBand *band = nullptr;
    std::vector<pack::TRaveControl *> moved;     // the pack's five text classes
    std::vector<pack::TRaveControl *> kept;      // everything else
    pack::TRaveText *otherPageText = nullptr;

    Layout()
    {
        project.Open();
        pack::TRaveReport *report = project.ProjectManager().NewReport();
        // EXPECT and not ASSERT, because ASSERT returns from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(project.SelectReport(report->Name(), false));
        page = report->FirstPage();
        region = pack::CreateComponent<pack::TRaveRegion>(page, page);
        region->SetLeft(0.5);
        region->SetTop(1.0);
        // A second region at another place, so that a test can tell adding an offset to each
        // region from setting them all to one position.
        region2 = pack::CreateComponent<pack::TRaveRegion>(page, page);
        region2->SetLeft(2.0);
        region2->SetTop(3.0);
        // The band sits in the first region and the components sit in the band. Moving the region
        // therefore carries them along without any change to their own Top.
        band = pack::CreateComponent<pack::TRaveBand>(page, region);
        moved.push_back(pack::CreateComponent<pack::TRaveText>(page, band));
        moved.push_back(pack::CreateComponent<pack::TRaveDataText>(page, band));
        moved.push_back(pack::CreateComponent<pack::TRaveCalcText>(page, band));
        moved.push_back(pack::CreateComponent<pack::TRaveMemo>(page, band));
        moved.push_back(pack::CreateComponent<pack::TRaveDataMemo>(page, band));
        // These two share their class names with the pack's memos but come from the report
        // namespace, and they must stay where they are. A check by class name alone would move
        // them too.
        kept.push_back(pack::CreateComponent<report::TRaveMemo>(page, band));
        kept.push_back(pack::CreateComponent<report::TRaveDataMemo>(page, band));
        kept.push_back(pack::CreateComponent<pack::TRaveLine>(page, band));
        kept.push_back(pack::CreateComponent<pack::TRaveHLine>(page, band));
        // Every component gets its own Top: 0.1 to 0.9 for the texts that move, then from 1.1 on
        // for the rest. A value written to the wrong component therefore shows.
        double top = 0.1;
        for (auto *c : moved) {
            c->SetTop(top);
            top += 0.2;
        }
        for (auto *c : kept) {
            c->SetTop(top);
            top += 0.2;
        }
        // The text on this second page must keep its 0.7, which shows that the correction stops at
        // the first page.
        auto *page2 = pack::CreateComponent<pack::TRavePage>(report);
        otherPageText = pack::CreateComponent<pack::TRaveText>(page2, page2);
        otherPageText->SetTop(0.7);
    }

    std::vector<double> Tops(const std::vector<pack::TRaveControl *> &list) const
    {
        // Copies the numbers in list order, so a result taken before the apply can be compared
        // with one taken after it, index by index.
        std::vector<double> tops;
        for (auto *c : list)
            tops.push_back(c->Top());
        return tops;
    }
};

// Scale type 1 prints at the scale given here, type 0 at the fit scale handed to ApplyPrintConfig.
// The 3 copies differ from the writer's initial 1, so a test can see whether they arrived.
TPrintConfig Config(int scaleType, int scale)
{
    TPrintConfig c;
    c.Valid = true;
    c.ScaleType = scaleType;
    c.Scale = scale;
    c.Copies = 3;
    c.Orient = 5;   // leaves the orientation alone
    return c;
}

} // namespace

// One request and the whole percentage the writer must end up with. The autoScale field is the fit
// scale, a double that has to be rounded and limited first.
struct LayoutCase {
    int scaleType;
    int scale;
    double autoScale;
    int expectedScale;
};
void PrintTo(const LayoutCase &c, std::ostream *os)
{
    *os << c.scaleType << "/" << c.scale << "/" << c.autoScale;
}

class LayoutScale : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutScale, ScalesTheWriterAndMovesOnlyThePacksTexts)
{
    const LayoutCase &c = GetParam();
    Layout l;
    const auto movedBefore = l.Tops(l.moved);
    const auto keptBefore = l.Tops(l.kept);
    ApplyPrintConfig(&l.project, &l.writer, Config(c.scaleType, c.scale), c.autoScale, false, true);
    EXPECT_EQ(l.writer.ScaleX, c.expectedScale);
    EXPECT_EQ(l.writer.ScaleY, c.expectedScale);
    EXPECT_EQ(l.writer.Copies, 3);
    // The shift follows the scale that is really used, after rounding and limiting, and not the
    // one asked for. At 80 a text at 0.1 goes to 0.1 + 0.05 = 0.15.
    const double shift = c.expectedScale == 100 ? 0.0 : ScaleTopAdjust(c.expectedScale);
    const auto movedAfter = l.Tops(l.moved);
    for (size_t i = 0; i < movedAfter.size(); ++i)
        EXPECT_NEAR(movedAfter[i], movedBefore[i] + shift, 1e-12) << l.moved[i]->ClassName();
    // Compared for exact equality, unlike the moved texts, since nothing may be added to these
    // values at all.
    EXPECT_EQ(l.Tops(l.kept), keptBefore);
    EXPECT_DOUBLE_EQ(l.otherPageText->Top(), 0.7);
    EXPECT_DOUBLE_EQ(l.region->Top(), 1.0);
    EXPECT_DOUBLE_EQ(l.region->Left(), 0.5);
}

// The fit scale is rounded first and then limited: 0.4 becomes 0 and then 1, and 151 becomes 150.
// In the row 0, 50, 77.4 the record's 50 is ignored because the type is 0. Large values split in
// two: 2147483647.0 still counts as a number and is limited to 150, while 1e300, NaN and the
// infinities give 100.
INSTANTIATE_TEST_SUITE_P(Scales, LayoutScale, ::testing::Values(
    LayoutCase{1, 80, 0, 80},        // a list report at 80 %: down by 0.05 in
    LayoutCase{1, 120, 0, 120},      // a template report at 120 %: up by 0.035 in
    LayoutCase{1, 100, 55, 100},     // user scale 100: nothing moves
    LayoutCase{0, 0, 100, 100},      // automatic, fit scale 100
    LayoutCase{0, 0, 82.5, 82},      // half to even
    LayoutCase{0, 0, 83.5, 84},
    LayoutCase{0, 50, 77.4, 77},
    LayoutCase{0, 0, 1e300, 100},    // a fit scale that is no usable number prints at 100
    // The writer never gets a scale outside the dialog's 1 .. 150, from the record or the fit.
    LayoutCase{1, 0, 100, 1}, LayoutCase{1, -1, 100, 1}, LayoutCase{1, 1, 100, 1},
    LayoutCase{1, 150, 100, 150}, LayoutCase{1, 151, 100, 150}, LayoutCase{1, 2147483647, 100, 150},
    LayoutCase{1, -2147483647 - 1, 100, 1}, LayoutCase{0, 100, 0, 1}, LayoutCase{0, 100, 0.4, 1},
    LayoutCase{0, 100, -1, 1}, LayoutCase{0, 100, 1, 1}, LayoutCase{0, 100, 150, 150},
    LayoutCase{0, 100, 151, 150}, LayoutCase{0, 100, 2147483647.0, 150},
    LayoutCase{0, 100, -2147483648.0, 1}, LayoutCase{0, 100, 1e308, 100},
    LayoutCase{0, 100, std::numeric_limits<double>::quiet_NaN(), 100},
    LayoutCase{0, 100, std::numeric_limits<double>::infinity(), 100},
    LayoutCase{0, 100, -std::numeric_limits<double>::infinity(), 100}));

TEST(ApplyLayout, OffsetsMoveExactlyTheRegions)
{
    Layout l;
    // At scale 100 the text correction is zero, so any movement seen here comes from the offsets.
    TPrintConfig c = Config(1, 100);
    c.OffSetY = 10;
    c.OffSetX = -5;
    const auto movedBefore = l.Tops(l.moved);
    ApplyPrintConfig(&l.project, &l.writer, c, 100, false, true);
    // Offsets are in millimetres and positions in inches: 10 / 25.4 is about 0.394, so Top goes
    // from 1.0 to about 1.394. OffSetY acts on Top and OffSetX on Left, where -5 takes 0.5 to
    // about 0.303.
    EXPECT_NEAR(l.region->Top(), 1.0 + 10 / 25.4, 1e-12);
    EXPECT_NEAR(l.region->Left(), 0.5 - 5 / 25.4, 1e-12);
    EXPECT_NEAR(l.region2->Top(), 3.0 + 10 / 25.4, 1e-12);
    EXPECT_NEAR(l.region2->Left(), 2.0 - 5 / 25.4, 1e-12);
    EXPECT_EQ(l.Tops(l.moved), movedBefore);
}

TEST(ApplyLayout, InvalidRecordAppliesNothing)
{
    Layout l;
    // Scale 50, 3 copies and an offset would each leave a visible trace if the record were applied
    // in spite of Valid being false.
    TPrintConfig c = Config(1, 50);
    c.Valid = false;
    c.OffSetY = 10;
    const auto movedBefore = l.Tops(l.moved);
    ApplyPrintConfig(&l.project, &l.writer, c, 100, true, true);
    // The values a new writer starts with.
    EXPECT_EQ(l.writer.ScaleX, 100.0);
    EXPECT_EQ(l.writer.Copies, 1);
    EXPECT_EQ(l.Tops(l.moved), movedBefore);
    EXPECT_DOUBLE_EQ(l.region->Top(), 1.0);
}

TEST(ApplyLayout, WithoutProjectOnlyTheWriterChanges)
{
    pack::TRvNDRWriter writer;
    // Without a project there are no texts or regions to move, but the scale and the copies must
    // still reach the writer.
    ApplyPrintConfig(nullptr, &writer, Config(1, 70), 100, false, true);
    EXPECT_EQ(writer.ScaleX, 70.0);
    EXPECT_EQ(writer.Copies, 3);
    ApplyPrintConfig(nullptr, nullptr, Config(1, 70), 100, false, true);  // nothing to do, no crash
}
