// Column widths and the title grid of the list report, as plain computations.
#include "report_service/ColumnWidths.h"

#include <gtest/gtest.h>

using namespace quillmark::report;

namespace {

// Col takes the length first so that the two flags can be left at their defaults, but the
// aggregate below wants dataField, visible, mm. Both flags are bool, so swapping them would still
// compile.
TColumnSpec Col(double mm, bool visible = true, bool dataField = true)
{
    return TColumnSpec{dataField, visible, mm};
}

// Each group is a pair of first column, counted from 1, and number of columns: {1, 2} covers
// columns 1 and 2. A row left at 0 mm does not come out flat but gets a default height of 0.3.
TTitleRowSpec Row(const std::string &type, double mm = 0,
                  std::vector<TTitleRowSpec::Group> groups = {}, bool isRow = true)
{
    TTitleRowSpec r;
    r.IsRow = isRow;
    r.HeightMM = mm;
    r.Type = type;
    r.Groups = std::move(groups);
    return r;
}

} // namespace

// With 100 as the second argument the lengths act as shares of their sum. Column one has 20 of
// 100, so it gets 20 / 100 * 7.5 = 1.5, and the three widths add up to exactly 7.5.
TEST(ListGrid, ColumnsStretchToThePrintableWidthWhenUnscaled)
{
    std::vector<double> widths;
    const double total = ComputeColumnWidths({Col(20), Col(30), Col(50)}, 100, 7.5, widths);
    EXPECT_DOUBLE_EQ(total, 7.5);
    ASSERT_EQ(widths.size(), 3u);
    EXPECT_DOUBLE_EQ(widths[0], 1.5);
    EXPECT_DOUBLE_EQ(widths[1], 2.25);
    EXPECT_DOUBLE_EQ(widths[2], 3.75);
}

// With 80 the 7.5 plays no part: each length is just converted from millimetres to inches, and the
// total, 100 / 25.4 or about 3.94, is returned although it is well short of 7.5.
TEST(ListGrid, ScaledReportKeepsTheConfiguredWidths)
{
    std::vector<double> widths;
    const double total = ComputeColumnWidths({Col(20), Col(30), Col(50)}, 80, 7.5, widths);
    EXPECT_DOUBLE_EQ(widths[0], 20 / 25.4);
    EXPECT_DOUBLE_EQ(widths[1], 30 / 25.4);
    EXPECT_DOUBLE_EQ(widths[2], 50 / 25.4);
    EXPECT_DOUBLE_EQ(total, 20 / 25.4 + 30 / 25.4 + 50 / 25.4);
}

TEST(ListGrid, HiddenAndForeignChildrenKeepTheirPlaceWithZero)
{
    // Passing 77 rather than 100 keeps stretching out of the result, so the one-inch fallback can
    // be read directly from the widths.
    std::vector<double> widths;
    // visible 1 in, hidden, not a DataField, visible without Length (1 in), negative (1 in)
    const double total = ComputeColumnWidths(
        {Col(25.4), Col(30, false), Col(30, true, false), Col(0), Col(-5)}, 77, 7.5, widths);
    // There is one width per column passed in, including those that get 0, so an index into the
    // widths still matches the column's position. The assertion also guards the indexing below.
    ASSERT_EQ(widths.size(), 5u);
    EXPECT_DOUBLE_EQ(widths[0], 1.0);
    EXPECT_DOUBLE_EQ(widths[1], 0.0);
    EXPECT_DOUBLE_EQ(widths[2], 0.0);
    EXPECT_DOUBLE_EQ(widths[3], 1.0);
    EXPECT_DOUBLE_EQ(widths[4], 1.0);
    EXPECT_DOUBLE_EQ(total, 3.0);
}

// With no visible length to share out, the return value is the full 7.5 rather than 0, even though
// the hidden column's own width is 0. The vector is reused on purpose: the second call must clear
// the entry left by the first.
TEST(ListGrid, NoVisibleColumnGivesThePrintableWidth)
{
    std::vector<double> widths;
    EXPECT_DOUBLE_EQ(ComputeColumnWidths({Col(20, false)}, 100, 7.5, widths), 7.5);
    EXPECT_DOUBLE_EQ(widths[0], 0.0);
    EXPECT_DOUBLE_EQ(ComputeColumnWidths({}, 100, 7.5, widths), 7.5);
    EXPECT_TRUE(widths.empty());
}

TEST(ListGrid, GroupOverTwoColumnsAboveDetailRow)
{
    std::vector<double> heights;
    std::vector<std::vector<int>> grid;
    const double h = ComputeTitleGrid({Row("RvTitleParent", 8, {{1, 2}}), Row("RvTitleDetail", 10)},
                                      3, heights, grid);
    EXPECT_DOUBLE_EQ(h, 18 / 25.4);
    ASSERT_EQ(grid.size(), 2u);
    // Numbers are handed out from the detail row upwards: its cells take 1 to 3 and the group
    // above takes the next one, 4. Column 3 has no group, so the upper row repeats the 3 from
    // below, which marks one cell spanning both rows.
    EXPECT_EQ(grid[1], (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(grid[0], (std::vector<int>{4, 4, 3}));
    EXPECT_TRUE(TitleRowContiguous(grid, 0));

    const std::vector<double> widths{1.0, 1.5, 2.0};
    // The last three arguments are row, column and column span, with row and column counted from
    // 0, unlike the groups. The width is the sum of the spanned columns, 1.0 + 1.5 = 2.5.
    const auto group = TitleCellRect(grid, heights, widths, 0, 0, 2);
    EXPECT_DOUBLE_EQ(group.Top, 0);
    EXPECT_DOUBLE_EQ(group.Left, 0);
    EXPECT_DOUBLE_EQ(group.Width, 2.5);
    EXPECT_DOUBLE_EQ(group.Height, 8 / 25.4);
    // The third column's heading reaches up through the group row.
    const auto third = TitleCellRect(grid, heights, widths, 1, 2, 1);
    EXPECT_DOUBLE_EQ(third.Top, 0);
    EXPECT_DOUBLE_EQ(third.Left, 2.5);
    EXPECT_DOUBLE_EQ(third.Width, 2.0);
    EXPECT_DOUBLE_EQ(third.Height, 18 / 25.4);
    // Column 1 holds 4 above and 1 below. The numbers differ, so its heading starts under the 8 mm
    // group row and keeps its own 10 mm.
    const auto first = TitleCellRect(grid, heights, widths, 1, 0, 1);
    EXPECT_DOUBLE_EQ(first.Top, 8 / 25.4);
    EXPECT_DOUBLE_EQ(first.Height, 10 / 25.4);
}

TEST(ListGrid, GroupOverTheMiddleColumnIsNotContiguous)
{
    std::vector<double> heights;
    std::vector<std::vector<int>> grid;
    ComputeTitleGrid({Row("RvTitleParent", 8, {{2, 1}}), Row("RvTitleDetail", 10)}, 3, heights,
                     grid);
    // Columns 1 and 3 both carry their detail numbers up, leaving the group's 4 between them. Here
    // the row is reported as not contiguous, whereas {4, 4, 3}, with a carried cell on one side,
    // is.
    EXPECT_EQ(grid[0], (std::vector<int>{1, 4, 3}));
    EXPECT_FALSE(TitleRowContiguous(grid, 0));
    EXPECT_TRUE(TitleRowContiguous(grid, 1));
}

TEST(ListGrid, TextRowAboveGivesItsHeightToEveryTop)
{
    std::vector<double> heights;
    std::vector<std::vector<int>> grid;
    ComputeTitleGrid({Row("RvTitleText", 5), Row("rvtitledetail", 10)}, 2, heights, grid);
    // A text row has no cells in the grid, so it holds zeros and nothing merges into it, yet its 5
    // mm still push the detail row down. The lower-case type shows that case does not matter.
    EXPECT_EQ(grid[0], (std::vector<int>{0, 0}));
    const std::vector<double> widths{1.0, 1.0};
    for (int c = 0; c < 2; ++c) {
        const auto rect = TitleCellRect(grid, heights, widths, 1, c, 1);
        EXPECT_DOUBLE_EQ(rect.Top, 5 / 25.4);
        EXPECT_DOUBLE_EQ(rect.Height, 10 / 25.4);
    }
}

TEST(ListGrid, TwoDetailRowsDoNotMerge)
{
    std::vector<double> heights;
    std::vector<std::vector<int>> grid;
    ComputeTitleGrid({Row("RvTitleDetail"), Row("RvTitleIndex")}, 3, heights, grid);
    EXPECT_EQ(grid[1], (std::vector<int>{1, 2, 3}));
    // The upper detail row gets fresh numbers instead of repeating 1 to 3, so no cell spans both
    // rows and the height checked below is 0.3, not 0.6.
    EXPECT_EQ(grid[0], (std::vector<int>{4, 5, 6}));
    EXPECT_DOUBLE_EQ(heights[0], 0.3);
    const std::vector<double> widths{1, 1, 1};
    EXPECT_DOUBLE_EQ(TitleCellRect(grid, heights, widths, 1, 1, 1).Height, 0.3);
}

TEST(ListGrid, GroupsPastTheLastColumnAreCut)
{
    std::vector<double> heights;
    std::vector<std::vector<int>> grid;
    ComputeTitleGrid({Row("RvTitleParent", 8, {{0, 0}, {3, 5}}), Row("RvTitleDetail", 10)}, 4,
                     heights, grid);
    // BeginIndex 0 and Count 0 mean column 1 alone; the second group stops at column 4.
    EXPECT_EQ(grid[0], (std::vector<int>{5, 2, 6, 6}));
    const std::vector<double> widths{1, 1, 1, 1};
    // The span of 5 is cut here as well: from column index 2 just two columns remain, giving a
    // width of 2.0.
    const auto rect = TitleCellRect(grid, heights, widths, 0, 2, 5);
    EXPECT_DOUBLE_EQ(rect.Width, 2.0);
    EXPECT_DOUBLE_EQ(rect.Left, 2.0);
}

TEST(ListGrid, LaterGroupOverwritesEarlierOne)
{
    std::vector<double> heights;
    std::vector<std::vector<int>> grid;
    ComputeTitleGrid({Row("RvTitleParent", 8, {{1, 3}, {2, 1}}), Row("RvTitleDetail", 10)}, 3,
                     heights, grid);
    // The first group fills all three columns with 4, then the second writes 5 over the middle
    // one. The order of the groups therefore decides the result.
    EXPECT_EQ(grid[0], (std::vector<int>{4, 5, 4}));
}

TEST(ListGrid, HeightsOnlyForRowElements)
{
    std::vector<double> heights;
    std::vector<std::vector<int>> grid;
    const double h = ComputeTitleGrid(
        {Row("RvTitleDetail", 10, {}, false), Row("RvTitleDetail", -3), Row("Bogus", 7)}, 2,
        heights, grid);
    // The default of 0.3 is already in inches and is not divided by 25.4. It also replaces the
    // negative height, while the element that is not a row gets 0.
    EXPECT_EQ(heights, (std::vector<double>{0.0, 0.3, 7 / 25.4}));
    EXPECT_DOUBLE_EQ(h, 0.3 + 7 / 25.4);
    // A child that is not "Row" still takes part in the grid.
    EXPECT_EQ(grid[0], (std::vector<int>{3, 4}));
    EXPECT_EQ(grid[1], (std::vector<int>{1, 2}));
    // The unknown type adds height but takes no cell numbers, so numbering starts at the row above
    // it.
    EXPECT_EQ(grid[2], (std::vector<int>{0, 0}));
}

TEST(ListGrid, EmptyTitleBand)
{
    // Both vectors start with stale content to show that an empty band clears them.
    std::vector<double> heights{1};
    std::vector<std::vector<int>> grid{{1}};
    EXPECT_DOUBLE_EQ(ComputeTitleGrid({}, 3, heights, grid), 0);
    EXPECT_TRUE(heights.empty());
    EXPECT_TRUE(grid.empty());
}

TEST(ListGrid, HiddenColumnsAddNothingToRectangles)
{
    std::vector<double> heights;
    std::vector<std::vector<int>> grid;
    ComputeTitleGrid({Row("RvTitleParent", 8, {{1, 3}}), Row("RvTitleDetail", 10)}, 3, heights,
                     grid);
    // The hidden middle column keeps its place with width 0. The group is 1.0 + 0.0 + 2.0 = 3.0
    // wide, and the third column starts right after the first, at 1.0.
    const std::vector<double> widths{1.0, 0.0, 2.0};
    const auto group = TitleCellRect(grid, heights, widths, 0, 0, 3);
    EXPECT_DOUBLE_EQ(group.Width, 3.0);
    EXPECT_DOUBLE_EQ(TitleCellRect(grid, heights, widths, 1, 2, 1).Left, 1.0);
    EXPECT_DOUBLE_EQ(TitleCellRect(grid, heights, widths, 1, 1, 1).Width, 0.0);
}
