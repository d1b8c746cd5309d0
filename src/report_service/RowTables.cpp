// Ruled row tables of the header and footer: boxed cells of literal texts, bound values and
// stacks of sub-lines, ruled cell by cell.
#include <cmath>

#include "report_service/ListLayoutSupport.h"

namespace quillmark::report {

using classlib::TXmlNode;

namespace {

// Lines a text memo needs in its width.
double LineCount(const pack::TRaveMemoBase &memo)
{
    // Divides the text's width by the memo's, cuts the fraction and adds one. A text 5 wide in a
    // memo 1.95 wide gives 5 / 2 = 2.5, so 3 lines. The memo's font, text and width must already
    // be set.
    return std::trunc(layout::TextWidthIn(memo.Font(), memo.Text()) / (memo.Width() + 0.05)) + 1;
}

} // namespace

// Lays the table out row by row and cell by cell, then moves RunningTop on by the table's own
// Height, not by the sum of its rows.
void TRvReport::BuildRowTable(TXmlNode *TableNode, pack::TRavePage *Page,
                              pack::TRaveBand *ParentBand, double &RunningTop)
{
    const double tableH = layout::AttrInch(TableNode, "Height");
    const double width = ParentBand->Width();
    // A table that opens its band starts on the band's top edge.
    const double y0 = RunningTop - 0.01 > 0.01 ? RunningTop : 0;
    // Top of the current row. A RunningTop of up to about 0.02 has been pulled to 0 above, so
    // 0.015 starts at 0 while 0.5 stays 0.5.
    double y = y0;

    // Only the table's top and left edges are drawn here; each cell adds its own right and bottom
    // rule.
    layout::NewHLine(*this, Page, ParentBand, y0, 0, width);
    layout::NewVLine(*this, Page, ParentBand, y0, 0, tableH);

    // Both values live across rows. They follow literal text memos only; bound values do not
    // change them.
    const pack::TRaveMemoBase *lastTextMemo = nullptr;
    double lastMemoBottom = 0;
    const std::vector<TXmlNode *> rows = TableNode->ChildElements();
    const int lastRow = static_cast<int>(rows.size()) - 1;

    // Text, justification, font and horizontal place of a memo; returns its line height.
    auto setUpMemo = [&](pack::TRaveMemoBase &memo, TXmlNode *node, double cellLeft, double cellW) {
        memo.SetFontJustify(AlignToJustify(node->Attribute("Align")));
        memo.SetTruncate(true);
        const double lh = layout::ApplyFontSpec(*this, memo.Font(), layout::TrimmedAttr(node, "Font"));
        // Leaves 0.02 free on each side, clear of the rules: a cell from 1.0 to 3.0 holds a memo
        // from 1.02 to 2.98.
        memo.SetLeft(cellLeft + 0.02);
        memo.SetWidth(cellW - 0.04);
        return lh;
    };
    auto newDataMemo = [&](TXmlNode *node, double cellLeft, double cellW, double &lh) {
        auto *memo = layout::NewNamed<TRaveDataMemo>(*this, Page, ParentBand, "RvMemo");
        std::string dataField;
        ParamExprToDataField(node->Text(), dataField);
        memo->SetDataField(dataField);
        lh = setUpMemo(*memo, node, cellLeft, cellW);
        return memo;
    };
    auto newTextMemo = [&](TXmlNode *node, double cellLeft, double cellW, double &lh) {
        auto *memo = layout::NewNamed<TRaveMemo>(*this, Page, ParentBand, "RvMemo");
        memo->SetText(node->Text());
        // Comes after SetText and sets font and width, so the memo is ready for LineCount once
        // this returns.
        lh = setUpMemo(*memo, node, cellLeft, cellW);
        return memo;
    };

    for (int r = 0; r <= lastRow; ++r) {
        TXmlNode *row = rows[r];
        const double rowH = layout::AttrInch(row, "Height");
        double x = 0;
        for (TXmlNode *cell : row->ChildElements()) {
            if (x == width)
                continue;   // the row is full
            // NextCellWidth moves x on to the cell's right edge, so the left edge is kept first.
            // After the call x is the place of the right rule.
            const double cellLeft = x;
            const double cellW = layout::NextCellWidth(
                x, ParseLengthBase(cell->Attribute("LengthBase")) * width, width);
            double cellH = layout::AttrInch(cell, "Height");
            // Written as a negation so that NaN falls back to the row's height too, along with
            // zero and negative values.
            if (!(cellH > 0))
                cellH = rowH;

            const std::string type = layout::TrimmedAttr(cell, "Type");
            if (classlib::SameText(type, "RvText")) {
                double lh = 0;
                TRaveMemo *memo = newTextMemo(cell, cellLeft, cellW, lh);
                const double n = LineCount(*memo);
                // Centres the text block, or starts at the cell's top when the text is taller than
                // the cell. With cellH 1.0 and two lines of 0.2 the top is y + 0.3 and the height
                // 0.8, which ends 0.1 below the cell.
                memo->SetTop(cellH - n * lh >= 0 ? y + (cellH - n * lh) / 2 : y);
                memo->SetHeight((n * lh + cellH) / 2 + 0.1);
                lastTextMemo = memo;
                layout::Announce(memo);
            } else if (classlib::SameText(type, "RvParam")) {
                double lh = 0;
                TRaveDataMemo *memo = newDataMemo(cell, cellLeft, cellW, lh);
                memo->SetTop(y + (cellH - lh) / 2);
                memo->SetHeight((lh + cellH) / 2 + 0.1);
                layout::Announce(memo);
            } else if (classlib::SameText(type, "RvLines")) {
                // Sub-lines are stacked from the cell's top. One whose Type is not recognised
                // prints nothing but still takes its height.
                double subTop = y;
                for (TXmlNode *sub : cell->ChildElements()) {
                    double subH = layout::AttrInch(sub, "Height");
                    if (!(subH > 0))
                        subH = cellH;
                    const std::string subType = layout::TrimmedAttr(sub, "Type");
                    if (classlib::SameText(subType, "RvText")) {
                        double lh = 0;
                        TRaveMemo *memo = newTextMemo(sub, cellLeft, cellW, lh);
                        const double n = LineCount(*memo);
                        const double base =
                            subH - n * lh >= 0 ? subTop + (subH - n * lh) / 2 : subTop;
                        // A height of zero gets here only when the cell and its row have none
                        // either. lastMemoBottom stays 0 until a row with a literal text has been
                        // finished, so until then all three cases give the same top.
                        if (subH == 0)
                            memo->SetTop(base + lastMemoBottom);
                        else if (r == lastRow)
                            memo->SetTop(base + lastMemoBottom / 2);
                        else
                            memo->SetTop(base);
                        memo->SetHeight((n * lh + subH) / 2 + 0.1);
                        lastTextMemo = memo;
                        layout::Announce(memo);
                    } else if (classlib::SameText(subType, "RvParam")) {
                        double lh = 0;
                        TRaveDataMemo *memo = newDataMemo(sub, cellLeft, cellW, lh);
                        memo->SetTop(subTop + (subH - lh) / 2);
                        // One line of its font centred in the sub-line, like a bound cell.
                        memo->SetHeight((lh + subH) / 2 + 0.1);
                        layout::Announce(memo);
                    }
                    subTop += subH;
                }
            }

            // An RvNull cell gets no rules, but its width has already been taken from the row, so
            // the cells after it keep their places.
            if (!classlib::SameText(type, "RvNull")) {
                layout::NewVLine(*this, Page, ParentBand, y, x, cellH);
                layout::NewHLine(*this, Page, ParentBand, y + cellH, cellLeft, cellW);
            }
        }
        // Rows advance by the row's own height, even when a cell in it was given a different one.
        y += rowH;
        if (lastTextMemo != nullptr)
            lastMemoBottom = lastTextMemo->Top() + lastTextMemo->Height();
    }
    RunningTop += tableH;
}

} // namespace quillmark::report
