// The column-title band of the list report: free text rows across the table, group headings,
// column headings and column numbers, ruled on the title grid. It repeats on every page.
#include "report_service/ListLayoutSupport.h"

namespace quillmark::report {

using classlib::TXmlNode;

namespace {

// A row's Type attribute is matched against these without regard to letter case. prevType is
// either empty or one of these constants, so the row builders can compare it exactly.
const char *const KindText = "RvTitleText";
const char *const KindParent = "RvTitleParent";
const char *const KindDetail = "RvTitleDetail";
const char *const KindIndex = "RvTitleIndex";

struct TRowBox {
    double Top = 0;
    double Height = 0;
    double Bottom() const { return Top + Height; }
};

// Row r of the title block: its bottom is the sum of the heights down to it.
TRowBox TitleRow(const std::vector<double> &heights, int r)
{
    // With heights 0.2, 0.3 and 0.25, row 1 adds up to a bottom of 0.5, so Height is 0.3 and Top
    // is 0.2. An index past the end gives a row of no height at the bottom of the block; a
    // negative one gives zeros.
    TRowBox box;
    double bottom = 0;
    for (int i = 0; i <= r && i < static_cast<int>(heights.size()); ++i)
        bottom += heights[i];
    box.Height = r >= 0 && r < static_cast<int>(heights.size()) ? heights[r] : 0;
    box.Top = bottom - box.Height;
    return box;
}

// Grid-row texts: Arial 10 regular, centred.
double SetGridFont(pack::TRaveFontControl &text)
{
    // The returned line height, 13 / 78 or about 0.167 inch, is what callers place the text with,
    // so the font set here and the one measured below must stay the same.
    text.Font().SetName("Arial");
    text.Font().SetSize(10);
    text.Font().SetStyle(0);
    text.SetFontJustify(pack::pjCenter);
    return FontHeightInch("Arial", 10);
}

} // namespace

void TRvReport::BuildDataTitleBand(TXmlNode *Root, pack::TRavePage *Page,
                                   pack::TRaveRegion *Region)
{
    // Widths that are already there are kept. TableWidth is set together with them, and both must
    // be ready before the first line is drawn, since the row builders take their extents from
    // them.
    if (ColWidths.empty())
        TableWidth = BuildColumnWidths(FindNodeByAttr(Root, "Band", "Type", "DataView"));
    TXmlNode *titleBand = FindNodeByAttr(Root, "Band", "Type", "DataTitle");
    const double titleHeight = BuildTitleGrid(titleBand);

    auto *band = layout::NewNamed<pack::TRaveBand>(*this, Page, Region, "BandTitle");
    band->SetHeight(titleHeight);
    band->BandStyle().PrintLoc = {pack::plBodyHeader};
    band->BandStyle().PrintOcc = {pack::poFirst, pack::poNewPage};
    layout::Announce(band);

    // The block's left and bottom edges; no row draws them.
    layout::NewVLine(*this, Page, band, 0, 0, titleHeight);
    layout::NewHLine(*this, Page, band, titleHeight, 0, TableWidth);

    // Kind of the last row built, empty before the first. The builders use it to decide whether
    // they must draw their own top line. Elements that are skipped or have an unknown Type leave
    // it unchanged.
    std::string prevType;
    const std::vector<TXmlNode *> rows =
        titleBand != nullptr ? titleBand->ChildElements() : std::vector<TXmlNode *>{};
    // The index counts all child elements of the band, not just the rows, and is passed on as the
    // row's index into TitleRowHeights. An element that is skipped still uses up its number.
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        TXmlNode *row = rows[i];
        if (!classlib::SameText(classlib::Trim(row->NodeName()), "Row"))
            continue;
        const std::string type = row->Attribute("Type");
        if (classlib::SameText(type, KindText)) {
            BuildTitleTextRow(row, i, prevType, Page, band);
            prevType = KindText;
        } else if (classlib::SameText(type, KindParent)) {
            BuildTitleParentRow(row, i, prevType, Page, band);
            prevType = KindParent;
        } else if (classlib::SameText(type, KindDetail)) {
            BuildTitleDetailRow(FindNodeByAttr(Root, "Band", "Type", "DataView"), i, prevType,
                                Page, band);
            prevType = KindDetail;
        } else if (classlib::SameText(type, KindIndex)) {
            BuildTitleIndexRow(FindNodeByAttr(Root, "Band", "Type", "DataView"), i, prevType,
                               Page, band);
            prevType = KindIndex;
        }
    }
    // Added once for the whole block, whatever rows it holds.
    AccumulatedHeight += titleHeight;
}

// Lays the cells out from left to right as fractions of the table width, independent of the data
// columns. The row draws its bottom line across the full table; a text row directly above has
// already drawn the line at its top, so that one is not repeated.
void TRvReport::BuildTitleTextRow(TXmlNode *RowNode, int RowIndex, const std::string &PrevType,
                                  pack::TRavePage *Page, pack::TRaveBand *TitleBand)
{
    const double width = TableWidth;
    const TRowBox box = TitleRow(TitleRowHeights, RowIndex);
    if (PrevType != KindText)
        layout::NewHLine(*this, Page, TitleBand, box.Top, 0, width);
    layout::NewHLine(*this, Page, TitleBand, box.Bottom(), 0, width);

    double x = 0;
    for (TXmlNode *cell : RowNode->ChildElements()) {
        // The comparison is exact, so cells are dropped only once x has landed on the table width
        // itself.
        if (x == width)
            continue;   // the row is full
        const pack::TPrintJustify justify = AlignToJustify(layout::TrimmedAttr(cell, "Align"));
        // The left edge must be saved first, because NextCellWidth moves x on to the cell's right
        // edge. A length base of 0.25 on a table 8 inches wide asks for a cell of 2 inches.
        const double cellLeft = x;
        const double cellW = layout::NextCellWidth(
            x, ParseLengthBase(layout::TrimmedAttr(cell, "LengthBase")) * width, width);

        const std::string type = layout::TrimmedAttr(cell, "Type");
        if (classlib::SameText(type, "RvText")) {
            auto *memo = layout::NewNamed<TRaveMemo>(*this, Page, TitleBand, "RvMemo");
            memo->SetText(classlib::Trim(cell->Text()));
            memo->SetFontJustify(justify);
            memo->SetTruncate(true);
            const double lh =
                layout::ApplyFontSpec(*this, memo->Font(), layout::TrimmedAttr(cell, "Font"));
            // The text keeps 0.02 inch clear of the ruling on both sides: a cell from 1.0 to 2.5
            // gets text from 1.02 to 2.48.
            memo->SetLeft(cellLeft + 0.02);
            memo->SetWidth(cellW - 0.04);
            // Text, font and width have to be set by now, as the placement is worked out from the
            // measured text width and the width available.
            layout::PlaceWrapped(*memo, box.Top, box.Height, lh,
                                 layout::TextWidthIn(memo->Font(), memo->Text()), memo->Width());
            layout::Announce(memo);
        } else if (classlib::SameText(type, "RvParam")) {
            // A parameter cell is bound to a data field instead of holding fixed text. Its content
            // is not known while the layout is built, so it is placed as a single line without
            // being measured.
            auto *text = layout::NewNamed<pack::TRaveDataText>(*this, Page, TitleBand, "RvMemo");
            std::string dataField;
            ParamExprToDataField(cell->Text(), dataField);
            text->SetDataField(dataField);
            text->SetFontJustify(justify);
            text->SetTruncate(true);
            const double lh =
                layout::ApplyFontSpec(*this, text->Font(), layout::TrimmedAttr(cell, "Font"));
            layout::PlaceSingleLine(*text, box.Top, box.Height, lh, false);
            text->SetLeft(cellLeft + 0.02);
            text->SetWidth(cellW - 0.04);
            layout::Announce(text);
        }
        // x is now the cell's right edge. The line is drawn for any Type, so a cell without text
        // still shows as an empty box.
        layout::NewVLine(*this, Page, TitleBand, box.Top, x, box.Height);
    }
}

namespace {

// The frame that the three grid rows share: the top line after a text row (or as the first
// row), and one bottom line across the table when the row's cells follow each other; Closed
// says that no cell needs a bottom line of its own.
struct TGridRowFrame {
    TRowBox Box;
    bool Closed = false;
};

TGridRowFrame OpenGridRow(TRvReport &report, int rowIndex, const std::string &prevType,
                                 pack::TRavePage *page, pack::TRaveBand *band)
{
    TGridRowFrame frame;
    frame.Box = TitleRow(report.TitleRowHeights, rowIndex);
    // The last grid row counts as closed because BuildDataTitleBand has already drawn the bottom
    // line of the whole block.
    const bool last = rowIndex == static_cast<int>(report.TitleGrid.size()) - 1;
    // Below another grid row no top line is needed here, since that row rules its own bottom,
    // either in one piece or cell by cell.
    if (prevType.empty() || prevType == KindText)
        layout::NewHLine(report, page, band, frame.Box.Top, 0, report.TableWidth);
    frame.Closed = last;
    if (!last && report.IsTitleRowContiguous(rowIndex)) {
        layout::NewHLine(report, page, band, frame.Box.Bottom(), 0, report.TableWidth);
        frame.Closed = true;
    }
    return frame;
}

// A grid cell's right edge, then its bottom line when the row is not closed.
void CloseGridCell(TRvReport &report, const TGridRowFrame &frame,
                          const TTitleCellRect &rect, pack::TRavePage *page,
                          pack::TRaveBand *band)
{
    // The left edge is not drawn: it comes from the cell before or, for the first column, from the
    // block's left line.
    layout::NewVLine(report, page, band, rect.Top, rect.Left + rect.Width, rect.Height);
    if (!frame.Closed)
        layout::NewHLine(report, page, band, frame.Box.Bottom(), rect.Left, rect.Width);
}

// A heading memo in Arial 10, centred in its rectangle.
void NewHeadingMemo(TRvReport &report, pack::TRavePage *page, pack::TRaveBand *band,
                           const TTitleCellRect &rect, const std::string &text)
{
    auto *memo = layout::NewNamed<TRaveMemo>(report, page, band, "RvMemo");
    memo->SetTruncate(true);
    // The font must be set before TextWidthIn measures with it. The text itself is assigned only
    // after placing, so the measurement takes the parameter and not the memo's content.
    const double lh = SetGridFont(*memo);
    memo->SetLeft(rect.Left + 0.01);
    memo->SetWidth(rect.Width - 0.02);
    layout::PlaceWrapped(*memo, rect.Top, rect.Height, lh,
                         layout::TextWidthIn(memo->Font(), text), rect.Width - 0.02);
    memo->SetText(text);
    layout::Announce(memo);
}

} // namespace

void TRvReport::BuildTitleParentRow(TXmlNode *RowNode, int RowIndex, const std::string &PrevType,
                                    pack::TRavePage *Page, pack::TRaveBand *TitleBand)
{
    const TGridRowFrame frame = OpenGridRow(*this, RowIndex, PrevType, Page, TitleBand);
    for (TXmlNode *heading : RowNode->ChildElements()) {
        const int begin = GetNodeAttrInt(heading, "BeginIndex");
        const int count = GetNodeAttrInt(heading, "Count");
        // BeginIndex counts from 1 and first from 0; a missing or invalid attribute reads as 0 and
        // falls back to column 1 and a span of 1. BeginIndex 3 with Count 2 covers ColWidths[2]
        // and ColWidths[3].
        const int first = (begin > 0 ? begin : 1) - 1;
        const int span = count > 0 ? count : 1;
        // A heading over columns that do not exist, or are all hidden, makes nothing.
        if (first >= FieldCount || first >= static_cast<int>(ColWidths.size()))
            continue;
        TTitleCellRect rect;
        GetTitleCellRect(RowIndex, first, span, rect);
        if (rect.Width == 0)
            continue;
        const std::string text = classlib::Trim(heading->Text());
        const std::string type = layout::TrimmedAttr(heading, "Type");
        if (classlib::SameText(type, "RvText")) {
            NewHeadingMemo(*this, Page, TitleBand, rect, text);
        } else if (classlib::SameText(type, "RvParam")) {
            auto *dataText = layout::NewNamed<pack::TRaveDataText>(*this, Page, TitleBand, "RvMemo");
            dataText->SetTruncate(true);
            const double lh = SetGridFont(*dataText);
            layout::PlaceSingleLine(*dataText, rect.Top, rect.Height, lh, true);
            dataText->SetLeft(rect.Left + 0.01);
            dataText->SetWidth(rect.Width - 0.02);
            std::string dataField;
            ParamExprToDataField(text, dataField);
            dataText->SetDataField(dataField);
            layout::Announce(dataText);
        }
        CloseGridCell(*this, frame, rect, Page, TitleBand);
    }
}

void TRvReport::BuildTitleDetailRow(TXmlNode *DataViewBand, int RowIndex,
                                    const std::string &PrevType, pack::TRavePage *Page,
                                    pack::TRaveBand *TitleBand)
{
    const TGridRowFrame frame = OpenGridRow(*this, RowIndex, PrevType, Page, TitleBand);
    // Child j of the data band describes column j, so its Title goes with ColWidths[j]; the loop
    // ends at the shorter of the two. Without a data band only the row's frame is drawn.
    const int children = DataViewBand != nullptr ? DataViewBand->ElementCount() : 0;
    for (int j = 0; j < children && j < static_cast<int>(ColWidths.size()); ++j) {
        // Width 0 marks a hidden column, which gets neither heading nor lines.
        if (ColWidths[j] == 0)
            continue;
        TTitleCellRect rect;
        GetTitleCellRect(RowIndex, j, 1, rect);
        NewHeadingMemo(*this, Page, TitleBand, rect,
                       layout::TrimmedAttr(DataViewBand->Element(j), "Title"));
        CloseGridCell(*this, frame, rect, Page, TitleBand);
    }
}

void TRvReport::BuildTitleIndexRow(TXmlNode * /*DataViewBand*/, int RowIndex,
                                   const std::string &PrevType, pack::TRavePage *Page,
                                   pack::TRaveBand *TitleBand)
{
    const TGridRowFrame frame = OpenGridRow(*this, RowIndex, PrevType, Page, TitleBand);
    int number = 0;
    for (int j = 0; j < static_cast<int>(ColWidths.size()); ++j) {
        if (ColWidths[j] == 0)
            continue;
        // Only visible columns are counted, so the printed numbers have no gaps: widths 1.2, 0 and
        // 0.8 are numbered 1 and 2.
        ++number;
        TTitleCellRect rect;
        GetTitleCellRect(RowIndex, j, 1, rect);
        auto *memo = layout::NewNamed<TRaveMemo>(*this, Page, TitleBand, "RvMemo");
        memo->SetTruncate(true);
        const double lh = SetGridFont(*memo);
        layout::PlaceSingleLine(*memo, rect.Top, rect.Height, lh, true);
        // The number starts at the cell's left edge itself.
        memo->SetLeft(rect.Left);
        memo->SetWidth(rect.Width - 0.02);
        memo->SetText(std::to_string(number));
        layout::Announce(memo);
        CloseGridCell(*this, frame, rect, Page, TitleBand);
    }
}

} // namespace quillmark::report
