#pragma once
// Column widths and the column-title grid of the list report, as plain data. The report object
// reads the configuration into these descriptions and keeps the results in its fields
// (ColWidths, TitleRowHeights, TitleGrid).
#include <string>
#include <vector>

namespace quillmark::report {

// One child of the DataView band.
struct TColumnSpec {
    bool IsDataField = false;   // element name exactly "DataField"
    bool Visible = false;       // attribute Visible exactly "1"
    double LengthMM = 0;        // attribute Length; not > 0 means 1 inch
};

// One child of the DataTitle band.
struct TTitleRowSpec {
    bool IsRow = false;          // element name exactly "Row": only such rows have a height
    double HeightMM = 0;         // not > 0 means 0.3 inch
    std::string Type;            // row kind, compared without regard to case, untrimmed
    struct Group { int BeginIndex = 0; int Count = 0; };
    std::vector<Group> Groups;   // children named exactly "TitleFiled" of an "RvTitleParent" row
};

// The cell rectangle of the title grid: inches from the top-left corner of the title block.
struct TTitleCellRect {
    double Top = 0;
    double Left = 0;
    double Width = 0;
    double Height = 0;
};

// Width of a visible column in inches before stretching.
double ColumnNaturalWidth(const TColumnSpec &column);

// Fills `widths` (one entry per column, 0 for a column that does not print) and returns the
// table width. An unscaled report (fitScale exactly 100) stretches the columns to
// `printableWidth`, keeping their proportions.
double ComputeColumnWidths(const std::vector<TColumnSpec> &columns, double fitScale,
                           double printableWidth, std::vector<double> &widths);

// Fills the row heights and the grid of cell identifiers (one row per title row, `fieldCount`
// identifiers each, built bottom row first) and returns the height of the title block.
double ComputeTitleGrid(const std::vector<TTitleRowSpec> &rows, int fieldCount,
                        std::vector<double> &rowHeights, std::vector<std::vector<int>> &grid);

// No identifier in the row is more than 1 greater than the one to its left.
bool TitleRowContiguous(const std::vector<std::vector<int>> &grid, int rowIndex);

// Rectangle of the cell at (rowIndex, colIndex) spanning `span` columns. Columns past the last
// one count nothing; rowIndex and colIndex must lie within the grid.
TTitleCellRect TitleCellRect(const std::vector<std::vector<int>> &grid,
                             const std::vector<double> &rowHeights,
                             const std::vector<double> &colWidths, int rowIndex, int colIndex,
                             int span);

} // namespace quillmark::report
