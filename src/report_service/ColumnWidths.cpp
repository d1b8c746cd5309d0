// Column widths and the column-title grid of the list report: the plain computations.
#include "report_service/ColumnWidths.h"

#include <algorithm>

#include "classlib/Gbk.h"
#include "report_service/ListLayoutSupport.h"

namespace quillmark::report {

double ColumnNaturalWidth(const TColumnSpec &column)
{
    const double inches = column.LengthMM / 25.4;
    // A zero, negative or NaN length gives 1 inch; 50.8 mm gives 2.
    return inches > 0 ? inches : 1.0;
}

double ComputeColumnWidths(const std::vector<TColumnSpec> &columns, double fitScale,
                           double printableWidth, std::vector<double> &widths)
{
    double total = 0;
    widths.assign(columns.size(), 0.0);
    for (size_t i = 0; i < columns.size(); ++i) {
        // A child that is no data field keeps its 0 entry, so the indexes still match the band's
        // children.
        if (!columns[i].IsDataField)
            continue;
        widths[i] = columns[i].Visible ? ColumnNaturalWidth(columns[i]) : 0.0;
        total += widths[i];
    }
    if (fitScale == 100.0) {
        // The total stays fixed while the columns are scaled: widths 2, 1 and 1 on a printable
        // width of 8 become 4, 2 and 2. Skipping zero widths also means there is no division when
        // the total is 0.
        for (double &w : widths)
            if (w > 0)
                w = printableWidth * w / total;
        total = printableWidth;
    }
    return total;
}

double ComputeTitleGrid(const std::vector<TTitleRowSpec> &rows, int fieldCount,
                        std::vector<double> &rowHeights, std::vector<std::vector<int>> &grid)
{
    const int rowCount = static_cast<int>(rows.size());
    const int columns = fieldCount > 0 ? fieldCount : 0;
    double height = 0;
    rowHeights.assign(rowCount, 0.0);
    for (int r = 0; r < rowCount; ++r) {
        if (!rows[r].IsRow)
            continue;
        const double h = rows[r].HeightMM / 25.4;
        rowHeights[r] = h > 0 ? h : 0.3;
        height += rowHeights[r];
    }
    // Runs on across all rows, so a new cell never reuses an identifier from another row.
    int id = 0;
    grid.assign(rowCount, {});
    // Works upwards, each row starting as a copy of the one below. Columns that no group covers
    // keep the lower identifier, and that equality is what merges cells vertically. Over a detail
    // row 1 2 3 4, a parent group with BeginIndex 2 and Count 2 gives 1 5 5 4, so the first and
    // last columns span both rows.
    for (int r = rowCount - 1; r >= 0; --r) {
        if (r < rowCount - 1)
            grid[r] = grid[r + 1];
        else
            grid[r].assign(columns, 0);
        const std::string &type = rows[r].Type;
        if (classlib::SameText(type, "RvTitleDetail") || classlib::SameText(type, "RvTitleIndex")) {
            for (int c = 0; c < columns; ++c)
                grid[r][c] = ++id;
        } else if (classlib::SameText(type, "RvTitleParent")) {
            for (const auto &group : rows[r].Groups) {
                // BeginIndex counts from 1. Values not above 0 fall back to the first column and
                // to a single column; where groups overlap, the later one wins.
                const int begin = group.BeginIndex > 0 ? group.BeginIndex : 1;
                const int count = group.Count > 0 ? group.Count : 1;
                ++id;
                // Columns past the last DataView child are dropped; counted from the first
                // column so that a huge Count cannot overflow.
                for (int c = begin - 1; c - (begin - 1) < count && c < columns; ++c)
                    grid[r][c] = id;
            }
        } else {
            // Any other row type discards the copied identifiers, and the rows above then start
            // from these zeros.
            grid[r].assign(columns, 0);
        }
    }
    return height;
}

bool TitleRowContiguous(const std::vector<std::vector<int>> &grid, int rowIndex)
{
    // A row outside the grid counts as contiguous, as does one with fewer than two columns.
    if (rowIndex < 0 || rowIndex >= static_cast<int>(grid.size()))
        return true;
    const auto &row = grid[rowIndex];
    // Only a jump upwards breaks the row: 1 5 5 4 fails at the first 5, while 5 5 6 6 passes.
    // Equal or falling identifiers are accepted.
    for (size_t c = 1; c < row.size(); ++c)
        if (row[c] > row[c - 1] + 1)
            return false;
    return true;
}

TTitleCellRect TitleCellRect(const std::vector<std::vector<int>> &grid,
                             const std::vector<double> &rowHeights,
                             const std::vector<double> &colWidths, int rowIndex, int colIndex,
                             int span)
{
    TTitleCellRect rect;
    // The smaller size bounds the row index, so both the grid and the heights can be read for each
    // row used below.
    const int rows = static_cast<int>(std::min(grid.size(), rowHeights.size()));
    if (rowIndex < 0 || rowIndex >= rows || colIndex < 0 ||
        colIndex >= static_cast<int>(grid[rowIndex].size()))
        return rect;
    const int id = grid[rowIndex][colIndex];
    auto idAt = [&](int r) {
        return colIndex < static_cast<int>(grid[r].size()) ? grid[r][colIndex] : 0;
    };
    // Adds up the rows whose identifier differs in this column, which leaves out those the cell
    // itself covers. In the grid 1 5 5 4 over 1 2 3 4, the lower cell 2 starts below the first
    // row, but the lower cell 1 starts at 0.
    for (int r = 0; r <= rowIndex; ++r)
        if (idAt(r) != id)
            rect.Top += rowHeights[r];
    const int widthCount = static_cast<int>(colWidths.size());
    for (int c = 0; c < colIndex && c < widthCount; ++c)
        rect.Left += colWidths[c];
    // Comparing the distance from colIndex avoids adding a large span to it, which could overflow.
    // A span of 0 or less gives width 0.
    for (int c = colIndex; c - colIndex < span && c < widthCount; ++c)
        rect.Width += colWidths[c];
    // Grows upwards only, so a merged cell gets its full height when asked for by its lowest row.
    for (int r = rowIndex; r >= 0 && idAt(r) == id; --r)
        rect.Height += rowHeights[r];
    return rect;
}

} // namespace quillmark::report

// ---- The report object's members: read the configuration, keep the results --------------

namespace quillmark::report {

using classlib::TXmlNode;

double TRvReport::BuildColumnWidths(TXmlNode *DataViewBand)
{
    if (DataViewBand == nullptr)
        return 0;
    std::vector<TColumnSpec> columns;
    // Takes every child element, printed or not, because BuildDataBand uses a width's index to
    // find its element again.
    for (TXmlNode *child : DataViewBand->ChildElements())
        columns.push_back({child->NodeName() == "DataField", child->Attribute("Visible") == "1",
                           GetNodeAttrFloat(child, "Length")});
    return ComputeColumnWidths(columns, FitScale, PrintableWidth, ColWidths);
}

double TRvReport::BuildTitleGrid(TXmlNode *DataTitleBand)
{
    if (DataTitleBand == nullptr)
        return 0;
    std::vector<TTitleRowSpec> rows;
    for (TXmlNode *child : DataTitleBand->ChildElements()) {
        TTitleRowSpec row;
        row.IsRow = child->NodeName() == "Row";
        row.HeightMM = GetNodeAttrFloat(child, "Height");
        row.Type = child->Attribute("Type");
        // Groups are gathered whatever the row's Type; ComputeTitleGrid reads them only for
        // "RvTitleParent".
        for (TXmlNode *group : child->ChildElements())
            if (group->NodeName() == "TitleFiled")
                row.Groups.push_back({GetNodeAttrInt(group, "BeginIndex"),
                                      GetNodeAttrInt(group, "Count")});
        rows.push_back(std::move(row));
    }
    // FieldCount sets the number of grid columns, so it must be known before this call.
    return ComputeTitleGrid(rows, FieldCount, TitleRowHeights, TitleGrid);
}

bool TRvReport::IsTitleRowContiguous(int RowIndex)
{
    return TitleRowContiguous(TitleGrid, RowIndex);
}

void TRvReport::GetTitleCellRect(int RowIndex, int ColIndex, int Span, TTitleCellRect &Rect)
{
    // Reads the stored results, so BuildTitleGrid and the column widths must come first; with an
    // empty grid the rectangle is all zeros.
    Rect = TitleCellRect(TitleGrid, TitleRowHeights, ColWidths, RowIndex, ColIndex, Span);
}

} // namespace quillmark::report
