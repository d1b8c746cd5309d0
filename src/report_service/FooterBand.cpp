// The footer of the list report: the body-footer band after the last record, and the
// page-footer region with the page number "第n/N页" on every page. With the Footer band's Lx
// "1" the footer rows go into the page-footer region right under the body instead.
#include "report_service/ListLayoutSupport.h"

namespace quillmark::report {

using classlib::TXmlNode;

namespace {

const char *const PageNumberExpr = "'第 '+Report.CurrentPage+'/'+Report.TotalPages+'页'";

bool FooterLxOn(TXmlNode *footerBand)
{
    return footerBand != nullptr && footerBand->HasAttribute("Lx") &&
           footerBand->Attribute("Lx") == "1";
}

// The Footer band's Row and RowTable children, into `band` from the running top.
void BuildFooterRows(TRvReport &report, TXmlNode *footerBand, pack::TRavePage *page,
                            pack::TRaveBand *band, double &runningTop)
{
    for (TXmlNode *child : footerBand->ChildElements()) {
        const std::string name = classlib::Trim(child->NodeName());
        if (classlib::SameText(name, "Row"))
            report.BuildRow(child, page, band, runningTop);
        else if (classlib::SameText(name, "RowTable"))
            report.BuildRowTable(child, page, band, runningTop);
    }
}

} // namespace

void TRvReport::BuildFooterBand(TXmlNode *FooterBand, pack::TRavePage *Page,
                                pack::TRaveRegion *Region)
{
    if (FooterLxOn(FooterBand))
        return;
    auto *band = layout::NewNamed<pack::TRaveBand>(*this, Page, Region, "BandHeader");
    band->BandStyle().PrintLoc = {pack::plBodyFooter};
    band->BandStyle().PrintOcc = {pack::poFirst};
    if (DataBand != nullptr)
        band->SetControllerBand(DataBand);
    layout::Announce(band);

    double runningTop = 0.01;
    BuildFooterRows(*this, FooterBand, Page, band, runningTop);
    if (runningTop == 0.01)
        band->SetVisible(false);
    else
        band->SetHeight(runningTop);
}

void TRvReport::BuildFooterRegion(TXmlNode *FooterBand, pack::TRavePage *Page)
{
    const bool lx = FooterLxOn(FooterBand);
    auto *region = layout::NewNamed<pack::TRaveRegion>(*this, Page, Page, "RegionFooter");
    // Under the main region; with Lx on, right under the body bands built so far.
    region->SetTop(Region->Top() + (lx ? AccumulatedHeight : Region->Height()));
    region->SetLeft(LeftMargin);
    region->SetWidth(PrintableWidth);
    region->SetHeight(0.2);
    layout::Announce(region);

    auto *band = layout::NewNamed<pack::TRaveBand>(*this, Page, region, "BandHeader");
    band->SetHeight(0.2);
    band->BandStyle().PrintLoc = {pack::plBodyHeader};
    band->BandStyle().PrintOcc = {pack::poFirst, pack::poNewPage};
    layout::Announce(band);

    double runningTop = 0.01;
    if (lx) {
        BuildFooterRows(*this, FooterBand, Page, band, runningTop);
        // The band stays visible even when empty: it carries the page number.
        band->SetHeight(runningTop);
        region->SetHeight(band->Height() + 0.05);
    }

    const double lh = FontHeightInch("Arial", 11);
    auto *pageNumber = layout::NewNamed<pack::TRaveDataText>(*this, Page, band, "RvDataText");
    pageNumber->SetTop(lx ? band->Height() : (0.2 - lh) / 2);
    pageNumber->SetLeft(0);
    pageNumber->SetWidth(region->Width());
    std::string dataField;
    ParamExprToDataField(PageNumberExpr, dataField);
    pageNumber->SetDataField(dataField);
    pageNumber->Font().SetName("Arial");
    pageNumber->Font().SetSize(11);
    pageNumber->Font().SetStyle(0);
    pageNumber->SetFontJustify(pack::pjRight);
    pageNumber->SetTruncate(true);
    layout::Announce(pageNumber);
}

} // namespace quillmark::report
