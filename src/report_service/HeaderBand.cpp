// The header band of the list report and the plain rows of header and footer: literal texts
// and bound values on one line.
#include "report_service/ListLayoutSupport.h"

namespace quillmark::report {

using classlib::TXmlNode;

void TRvReport::BuildHeaderBand(TXmlNode *HeaderBand, pack::TRavePage *Page,
                                pack::TRaveRegion *Region)
{
    auto *band = layout::NewNamed<pack::TRaveBand>(*this, Page, Region, "BandHeader");
    band->BandStyle().PrintLoc = {pack::plBodyHeader};
    band->BandStyle().PrintOcc = {pack::poFirst, pack::poNewPage};
    layout::Announce(band);

    double runningTop = 0.01;
    for (TXmlNode *child : HeaderBand->ChildElements()) {
        const std::string name = classlib::Trim(child->NodeName());
        if (classlib::SameText(name, "Row"))
            BuildRow(child, Page, band, runningTop);
        else if (classlib::SameText(name, "RowTable"))
            BuildRowTable(child, Page, band, runningTop);
    }
    // A header that holds nothing prints nothing and takes no room.
    if (runningTop == 0.01)
        band->SetVisible(false);
    else
        band->SetHeight(runningTop);
    AccumulatedHeight = runningTop;
}

void TRvReport::BuildRow(TXmlNode *RowNode, pack::TRavePage *Page, pack::TRaveBand *ParentBand,
                         double &RunningTop)
{
    const double width = ParentBand->Width();
    const double rowH = layout::AttrInch(RowNode, "Height");
    double maxLine = 0;
    for (TXmlNode *child : RowNode->ChildElements()) {
        double lh = 0;
        const double margin = layout::AttrInch(child, "Margin");
        const pack::TPrintJustify justify = AlignToJustify(child->Attribute("Align"));
        const double top = RunningTop;
        // A right-aligned text ends `margin` before the right edge; the others start there.
        const double left = justify == pack::pjRight ? 0 : margin;
        const std::string type = layout::TrimmedAttr(child, "Type");

        pack::TRaveText *text = nullptr;
        if (classlib::SameText(type, "RvText")) {
            text = layout::NewNamed<pack::TRaveText>(*this, Page, ParentBand, "Text");
            text->SetTop(top);
            text->SetLeft(left);
            text->SetWidth(width - margin);
            text->SetText(child->Text());
        } else if (classlib::SameText(type, "RvParam")) {
            auto *dataText = layout::NewNamed<pack::TRaveDataText>(*this, Page, ParentBand, "DataText");
            dataText->SetTop(top);
            dataText->SetLeft(left);
            dataText->SetWidth(width - margin);
            std::string dataField;
            ParamExprToDataField(child->Text(), dataField);
            dataText->SetDataField(dataField);
            text = dataText;
        }
        if (text != nullptr) {
            text->SetFontJustify(justify);
            text->SetTruncate(true);
            lh = layout::ApplyFontSpec(*this, text->Font(), layout::TrimmedAttr(child, "Font"));
            // The line sits on the row's bottom edge unless the font is taller than the row.
            if (rowH > 0)
                text->SetTop(rowH - lh > 0 ? top + (rowH - lh) : top);
            layout::Announce(text);
        }
        if (lh > maxLine)
            maxLine = lh;
    }
    RunningTop += rowH > maxLine ? rowH : maxLine;
}

} // namespace quillmark::report
