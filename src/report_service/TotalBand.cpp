// The total band of the list report: one ruled row after the last record, with captions and
// figures calculated over all printed records.
#include "report_service/ListLayoutSupport.h"

namespace quillmark::report {

using classlib::TXmlNode;

namespace {

// The calculation of a total cell's Type; false for a caption or an empty cell.
bool CalcKind(const std::string &type, pack::TRaveCalcType &kind)
{
    struct Entry { const char *word; pack::TRaveCalcType kind; };
    static const Entry entries[] = {
        {"RvTotal", pack::ctSum}, {"RvCount", pack::ctCount}, {"RvAverage", pack::ctAverage},
        {"RvMax", pack::ctMax},   {"RvMin", pack::ctMin},
    };
    for (const Entry &e : entries)
        if (classlib::SameText(type, e.word)) {
            kind = e.kind;
            return true;
        }
    return false;
}

} // namespace

void TRvReport::BuildTotalBand(TXmlNode *Root, pack::TRavePage *Page, pack::TRaveRegion *Region)
{
    const double h = RowHeight;
    auto *band = pack::CreateComponent<pack::TRaveBand>(Page, Region);
    band->SetHeight(h);
    band->SetControllerBand(DataBand);
    band->SetName("BandTotal" + NextNameSuffix());
    band->BandStyle().PrintLoc = {pack::plBodyFooter};
    band->BandStyle().PrintOcc = {pack::poFirst};
    layout::Announce(band);

    layout::NewVLine(*this, Page, band, 0, 0, h);
    layout::NewHLine(*this, Page, band, 0, 0, TableWidth);
    layout::NewHLine(*this, Page, band, h, 0, TableWidth);

    double x = 0;
    TXmlNode *dataViewBand = FindNodeByAttr(Root, "Band", "Type", "DataView");
    TXmlNode *totalBand = FindNodeByAttr(Root, "Band", "Type", "Total");
    for (TXmlNode *cell : totalBand->ChildElements()) {
        int b = GetNodeAttrInt(cell, "BeginIndex");
        int c = GetNodeAttrInt(cell, "Count");
        if (b <= 0)
            b = 1;
        if (c <= 0)
            c = 1;
        // A first column that does not exist is a configuration error and ends the build.
        TXmlNode *column = dataViewBand->Element(b - 1);
        // A span past the last column is cut there.
        double w = 0;
        for (int i = b - 1; i - (b - 1) < c && i < static_cast<int>(ColWidths.size()); ++i)
            w += ColWidths[i];
        std::string format;
        try {
            format = layout::TrimmedAttr(cell, "Format");
            if (format.empty())
                format = layout::TrimmedAttr(column, "Format");
        } catch (...) {
            format.clear();
        }
        const double left = x;
        x += w;

        const std::string type = layout::TrimmedAttr(cell, "Type");
        pack::TRaveCalcType kind = pack::ctSum;
        pack::TRaveFontControl *text = nullptr;
        // A span whose columns are all hidden shows nothing.
        const bool shown = w != 0;
        if (shown && classlib::SameText(type, "RvText")) {
            auto *caption = layout::NewNamed<pack::TRaveText>(*this, Page, band, "DataField");
            caption->SetText(cell->Text());
            caption->SetFontJustify(pack::pjCenter);
            caption->SetTruncate(true);
            text = caption;
        } else if (shown && CalcKind(type, kind)) {
            auto *calc = layout::NewNamed<pack::TRaveCalcText>(*this, Page, band, "DataCalcText");
            calc->SetController(DataBand);
            calc->SetDataView(DataView);
            calc->SetDataField(layout::TrimmedAttr(column, "Field"));
            calc->SetDisplayFormat(format);
            calc->SetFontJustify(AlignToJustify(layout::TrimmedAttr(column, "Align")));
            calc->SetTruncate(true);
            calc->SetCalcType(kind);
            text = calc;
        }
        if (text != nullptr) {
            const double lh =
                layout::ApplyFontSpec(*this, text->Font(), layout::TrimmedAttr(column, "Font"));
            text->SetTop((h - lh) / 2);
            text->SetLeft(left + 0.02);
            text->SetWidth(w - 0.04);
            layout::Announce(text);
        }
        layout::NewVLine(*this, Page, band, 0, x, h);
    }
}

} // namespace quillmark::report
