// The data band of the list report: one ruled row per record, one cell per printed column.
#include "report_service/ListLayoutSupport.h"

namespace quillmark::report {

using classlib::TXmlNode;

namespace {

// Vertical lines follow the row's height; the line under the row stays on its bottom edge
// when a memo makes the row taller.
constexpr pack::TRaveAnchor StretchWithRow = pack::MakeAnchor(pack::acStretch, pack::acKeep);
constexpr pack::TRaveAnchor StayAtBottom = pack::MakeAnchor(pack::acSpread, pack::acKeep);
static_assert(StretchWithRow == 0x30 && StayAtBottom == 0x50);

} // namespace

void TRvReport::BuildDataBand(TXmlNode *Node, pack::TRavePage *Page, pack::TRaveRegion *Region)
{
    double h = 0.25;
    const double configured = GetNodeAttrFloat(Node, "Height");
    if (configured != 0)
        h = MMToInch(configured);
    RowHeight = h;

    if (ColWidths.empty())
        TableWidth = BuildColumnWidths(Node);
    BuildDataViewFields(Node);

    DataBand = pack::CreateComponent<pack::TRaveDataBand>(Page);
    DataBand->SetParent(Region);
    DataBand->SetHeight(h);
    DataBand->SetName("BandData" + NextNameSuffix());
    DataBand->SetDataView(DataView);
    layout::Announce(DataBand);

    layout::NewVLine(*this, Page, DataBand, 0, 0, h)->SetAnchor(StretchWithRow);
    // No line on top: the title block's bottom edge, or the row before, closes the row.
    layout::NewHLine(*this, Page, DataBand, h, 0, TableWidth)->SetAnchor(StayAtBottom);

    double x = 0;
    for (size_t i = 0; i < ColWidths.size(); ++i) {
        if (ColWidths[i] == 0)
            continue;
        TXmlNode *column = Node->Element(static_cast<int>(i));
        const double left = x;
        const double w = ColWidths[i];
        x += w;
        const pack::TPrintJustify justify = AlignToJustify(layout::TrimmedAttr(column, "Align"));

        pack::TRaveFontControl *cell = nullptr;
        if (column->HasAttribute("IsMemo") && column->Attribute("IsMemo") == "1") {
            auto *memo = pack::CreateComponent<TRaveDataMemo>(Page);
            memo->SetDataView(DataView);
            memo->SetDataField(column->Attribute("Field"));
            memo->SetFontJustify(justify);
            memo->SetTruncate(true);
            cell = memo;
        } else {
            auto *text = pack::CreateComponent<pack::TRaveDataText>(Page);
            text->SetDataView(DataView);
            text->SetDataField(column->Attribute("Field"));
            text->SetFontJustify(justify);
            text->SetTruncate(true);
            cell = text;
        }
        cell->SetParent(DataBand);
        cell->SetName("DataField" + NextNameSuffix());
        const double lh =
            layout::ApplyFontSpec(*this, cell->Font(), layout::TrimmedAttr(column, "Font"));
        cell->SetTop((h - lh) / 2 - 0.03);
        cell->SetLeft(left + 0.02);
        cell->SetWidth(w - 0.04);
        cell->SetHeight(h - 0.1);
        layout::Announce(cell);

        layout::NewVLine(*this, Page, DataBand, 0, x, h)->SetAnchor(StretchWithRow);
    }

    // The plain bands built before it (header and column titles) follow the data band.
    for (pack::TRaveComponent *component : Page->Components())
        if (pack::IsExactly<pack::TRaveBand>(component))
            static_cast<pack::TRaveBand *>(component)->SetControllerBand(DataBand);

    AccumulatedHeight += DataCount * h;
}

} // namespace quillmark::report
