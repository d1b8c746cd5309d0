// The account report: one ruled card of titled values per record, its cells wrapping into a
// further card row when the printable width is used up, each card closed by a dotted line.
#include <string>

#include "printing/PrinterDevice.h"
#include "report_service/ListLayoutSupport.h"

namespace quillmark::report {

using classlib::TXmlNode;

namespace {

bool IsPrintedColumn(TXmlNode *column)
{
    // Both comparisons are exact. The column count and the widths share this test, so they agree
    // on which children can print.
    return column->NodeName() == "DataField" && column->Attribute("Visible") == "1";
}

// A rule of the card: a horizontal-line component over its box (width 0 draws vertically).
void NewRule(TRvReport &report, pack::TRavePage *page, pack::TRaveBand *band, const char *prefix,
             double top, double left, double width, double height)
{
    auto *line = layout::NewNamed<pack::TRaveHLine>(report, page, band, prefix);
    line->SetTop(top);
    line->SetLeft(left);
    line->SetWidth(width);
    line->SetHeight(height);
    layout::Announce(line);
}

} // namespace

// Sets up page, margins, column count and region in that order, then hands the DataView band to
// BuildAccountBand. Exceptions do not leave the method: they end in the catch below as a false
// result with a message.
bool TRvReport::BuildAccountReport(TXmlNode *Root, std::string &ErrorMsg)
{
    ErrorMsg.clear();
    // Components of an earlier build went with its project.
    DataView = nullptr;
    DataBand = nullptr;
    Region = nullptr;
    try {
        if (!Project || !Connection || !Root)
            throw pack::ERaveProjectError("report object without its parts");
        pack::TRaveReport *report = Project->ProjectManager().NewReport();
        ReportName = report->Name();
        pack::TRavePage *page = report->FirstPage();

        layout::SetListMargins();

        InitAccountPageAndColumns(FindNodeByAttr(Root, "Band", "Type", "DataView"));

        Connection->SetDataSet(DataSet);

        Region = layout::NewMainRegion(*this, page, TopMargin);
        layout::Announce(Region);

        TXmlNode *dataViewBand = FindNodeByAttr(Root, "Band", "Type", "DataView");
        // Without a DataView band or a printed column the report keeps just its page and region,
        // and the build still succeeds.
        if (dataViewBand != nullptr && ColumnCount > 0)
            BuildAccountBand(dataViewBand, page, Region);
        return true;
    } catch (...) {
        // Every failure ends in this one text, including the missing-parts exception thrown above;
        // the exception's own message is dropped.
        ErrorMsg = "初始化报表过程中出错！";
        return false;
    }
}

void TRvReport::InitAccountPageAndColumns(TXmlNode *DataViewBand)
{
    InitPaperSize();

    ColumnCount = 0;
    if (DataViewBand != nullptr) {
        const int children = DataViewBand->ElementCount();
        for (int i = 0; i < children; ++i)
            if (IsPrintedColumn(DataViewBand->Element(i)))
                ++ColumnCount;
    }
    // However wide the columns are together: the cards wrap instead.
    PrintableWidth = PaperWidthInch - 2 * LeftMargin;
}

bool TRvReport::BuildAccountColumnWidths(TXmlNode *DataViewBand)
{
    if (DataViewBand == nullptr)
        return false;
    const int children = DataViewBand->ElementCount();
    // One entry per child, not per printed column, so that index i means the same element here, in
    // BuildDataViewFields and in BuildAccountBand. Children that do not print keep 0, which those
    // loops skip.
    ColWidths.assign(children, 0.0);
    for (int i = 0; i < children; ++i) {
        TXmlNode *column = DataViewBand->Element(i);
        if (IsPrintedColumn(column))
            ColWidths[i] = MMToInch(GetNodeAttrFloat(column, "Length"));
    }
    return children > 0;
}

void TRvReport::BuildAccountBand(TXmlNode *DataViewBand, pack::TRavePage *Page,
                                 pack::TRaveRegion *Region)
{
    double h = MMToInch(GetNodeAttrFloat(DataViewBand, "Height"));
    // Written as a negated comparison so that a NaN also falls back to the minimum. A Height of 5
    // mm is about 0.2 in and becomes 0.25; 10 mm stays at about 0.39.
    if (!(h > 0.25))
        h = 0.25;
    // A card row is two lines of height h: titles in the upper one, values in the lower.
    const double cardRow = 2 * h;

    // The widths must be filled first, because BuildDataViewFields creates fields only for columns
    // whose width is not 0. It also creates the DataView that the band and the value cells are
    // bound to below.
    BuildAccountColumnWidths(DataViewBand);
    BuildDataViewFields(DataViewBand);

    DataBand = pack::CreateComponent<pack::TRaveDataBand>(Page, Region);
    DataBand->SetHeight(cardRow);
    DataBand->SetName("BandData" + NextNameSuffix());
    DataBand->SetDataView(DataView);
    layout::Announce(DataBand);

    double x = 0.1;
    double y = 0;
    double used = 0;
    // Cells draw only their right edge, so the left edge of each card row needs a line of its own.
    layout::NewVLine(*this, Page, DataBand, y, x, cardRow);

    pack::TRaveFont font;
    for (size_t i = 0; i < ColWidths.size(); ++i) {
        const double w = ColWidths[i];
        if (w == 0)
            continue;
        TXmlNode *column = DataViewBand->Element(static_cast<int>(i));

        // Strictly wider than the printable width; the row's 0.1 in indent does not count.
        if (used + w > PrintableWidth) {
            // Starts a new card row. With a printable width of 7 and columns of 3, 3 and 2, the
            // third would reach 8, so it moves down: used becomes 2, y grows by cardRow, and the
            // band grows by the same amount to hold it.
            used = w;
            x = 0.1;
            y += cardRow;
            DataBand->SetHeight(DataBand->Height() + cardRow);
            layout::NewVLine(*this, Page, DataBand, y, 0.1, cardRow);
        } else {
            used += w;
        }

        const pack::TPrintJustify justify = AlignToJustify(layout::TrimmedAttr(column, "Align"));

        auto *title = layout::NewNamed<pack::TRaveText>(*this, Page, DataBand, "RvMemo");
        title->SetText(layout::TrimmedAttr(column, "Title"));
        title->SetTruncate(true);
        // The text sits 0.02 in inside its cell on the left and at the top; taking 0.04 off the
        // width leaves the same gap on the right.
        title->SetTop(y + 0.02);
        title->SetLeft(x + 0.02);
        title->SetWidth(w - 0.04);
        title->SetHeight(h - 0.1);
        title->SetFontJustify(justify);
        // Starts again from the new title's own font, so that settings parsed for the previous
        // column do not carry over. The result serves both the title and the value.
        font.Assign(title->Font());
        ParseFontSpec(font, layout::TrimmedAttr(column, "Font"));
        title->Font().Assign(font);
        layout::Announce(title);

        auto *value = layout::NewNamed<pack::TRaveDataText>(*this, Page, DataBand, "DataField");
        value->SetDataView(DataView);
        value->SetDataField(column->Attribute("Field"));
        value->SetFontJustify(justify);
        value->Font().Assign(font);
        value->SetTruncate(true);
        // One line height below the title, in the lower half of the card row.
        value->SetTop(y + h + 0.02);
        value->SetLeft(x + 0.02);
        value->SetWidth(w - 0.04);
        value->SetHeight(h - 0.1);
        layout::Announce(value);

        // Top edge, divider between title and value, right edge, and bottom edge of the cell. A
        // width of 0 makes the third one vertical over the full card row.
        NewRule(*this, Page, DataBand, "HLineT", y, x, w, 0);
        NewRule(*this, Page, DataBand, "HLineB", y + h, x, w, 0);
        NewRule(*this, Page, DataBand, "HLineR", y, x + w, 0, cardRow);
        NewRule(*this, Page, DataBand, "HLineBB", y + cardRow, x + 0.01, w, 0);

        x += w;
    }

    // Placed from the band height before the last increase. With h = 0.25 and two card rows the
    // rows end at 1.0, the dotted line lies at 1.1 and the band ends at 1.25, which leaves a gap
    // before the next record.
    pack::TRaveHLine *closing =
        layout::NewHLine(*this, Page, DataBand, DataBand->Height() + 0.1, 0, PrintableWidth);
    closing->SetLineStyle(pack::psDot);

    DataBand->SetHeight(DataBand->Height() + h);
}

} // namespace quillmark::report
