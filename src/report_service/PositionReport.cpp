// The positioned report: a page of the configured size with one band that holds every item at
// its own millimetre position.
#include <string>

#include "classlib/NumberText.h"
#include "printing/PrinterDevice.h"
#include "report_service/ListLayoutSupport.h"

namespace quillmark::report {

using classlib::TXmlNode;

namespace {

// Only the trimmed text "1" switches a flag on; "true", "yes" or "01" all read as off.
bool AttrIsOne(TXmlNode *node, const char *name)
{
    return layout::TrimmedAttr(node, name) == "1";
}

} // namespace

// Builds the project from Root in a fixed order: report and first page, margins, page size,
// region, then the band with its items. Each step uses objects or fields that the previous ones
// set, so the order matters. Any exception on the way ends in the same false result.
bool TRvReport::BuildPositionReport(TXmlNode *Root, std::string &ErrorMsg)
{
    ErrorMsg.clear();
    Region = nullptr;   // the last build's went with its project
    try {
        // Checked inside the try, so a null Root or an absent Project becomes a false result with
        // a message and no exception reaches the caller.
        if (!Project || !Root)
            throw pack::ERaveProjectError("report object without its parts");
        pack::TRaveReport *report = Project->ProjectManager().NewReport();
        ReportName = report->Name();
        pack::TRavePage *page = report->FirstPage();

        // The region stands at the printer's unprintable offsets, with no extra margin.
        TopMargin = layout::DeviceOffsetInch(printing::PHYSICALOFFSETY, printing::LOGPIXELSY);
        LeftMargin = layout::DeviceOffsetInch(printing::PHYSICALOFFSETX, printing::LOGPIXELSX);

        TXmlNode *band = Root->FindChild("Band");
        if (band == nullptr)
            throw pack::ERaveError("configuration without a Band");
        const double widthMM = GetNodeAttrFloat(band, "Width");
        const double heightMM = GetNodeAttrFloat(band, "Height");
        // The attributes are millimetres while the page and region work in inches: a Width of 254
        // gives a PrintableWidth of 10.
        PrintableWidth = MMToInch(widthMM);
        PrintableHeight = MMToInch(heightMM);
        // Only a band with both sizes set switches the paper to custom. If either is zero,
        // PrintConfig keeps the paper it already had. These fields take the millimetre values, not
        // the inches used for the page.
        if (PrintableWidth != 0 && PrintableHeight != 0) {
            PrintConfig.Paper = "custom";
            PrintConfig.PaperLength = heightMM;
            PrintConfig.PaperWidth = widthMM;
        }

        page->SetPageHeight(PrintableHeight);
        page->SetPageWidth(PrintableWidth);

        Region = layout::NewNamed<pack::TRaveRegion>(*this, page, page, "Region");
        // The region is shifted by the margins but keeps the full configured size. Items are
        // placed inside its band, so their X and Y count from this shifted corner, not from the
        // edge of the sheet.
        Region->SetTop(TopMargin);
        Region->SetLeft(LeftMargin);
        Region->SetWidth(PrintableWidth);
        Region->SetHeight(PrintableHeight);
        layout::Announce(Region);

        FitScale = 100;
        BuildPositionBand(band, page, Region);
        return true;
    } catch (...) {
        // One fixed text replaces whatever the exception said, so the messages thrown above are
        // not seen by the caller.
        ErrorMsg = "初始化报表过程中出错！";
        return false;
    }
}

// Fills one band, as high as the region, with a control for each item whose Type is recognised;
// others add nothing. No running position is kept, so skipping or resizing one item never moves
// another.
void TRvReport::BuildPositionBand(TXmlNode *BandNode, pack::TRavePage *Page,
                                  pack::TRaveRegion *Region)
{
    auto *band = layout::NewNamed<pack::TRaveBand>(*this, Page, Region, "PositionBand");
    band->SetHeight(Region->Height());
    layout::Announce(band);

    const int count = BandNode->ElementCount();
    for (int i = 0; i < count; ++i) {
        // Comments, processing instructions and stray text between the items are no items.
        TXmlNode *node = BandNode->Element(i);

        const std::string type = layout::TrimmedAttr(node, "Type");
        const std::string bitName = layout::TrimmedAttr(node, "BitName");
        const bool isMemo = AttrIsOne(node, "IsMemo");
        const bool isTrunc = AttrIsOne(node, "IsTrunc");
        const double y = layout::AttrInch(node, "Y");
        const double x = layout::AttrInch(node, "X");
        const double width = layout::AttrInch(node, "Width");
        const double height = layout::AttrInch(node, "Height");
        const pack::TPrintJustify justify = AlignToJustify(layout::TrimmedAttr(node, "Align"));

        // An item without a Type is left out; nothing has been created for it at this point.
        if (type.empty())
            continue;

        // Height is left out here because each kind treats it differently: memos and bitmaps take
        // it only when positive, lines take it as it stands, and single-line texts don't take it.
        auto place = [&](pack::TRaveControl *c) {
            c->SetTop(y);
            c->SetLeft(x);
            c->SetWidth(width);
        };
        // The rest of a text item after its content: justification, truncation, a memo's
        // height, the font, then the announcement.
        auto finish = [&](auto *c, auto setText, bool isMemoItem) {
            // The content comes as a callback because literal items call SetText and bound ones
            // SetDataField, while the steps after it are the same for both.
            setText();
            c->SetFontJustify(justify);
            c->SetTruncate(isTrunc);
            // A memo with no positive Height keeps the height it was created with.
            if (isMemoItem && height > 0)
                c->SetHeight(height);
            layout::ApplyFontSpec(*this, c->Font(), layout::TrimmedAttr(node, "Font"));
            layout::Announce(c);
        };
        // Runs only from the callbacks of the RvParam branches, so the text of other items is
        // never parsed as a parameter expression.
        auto dataField = [&] {
            std::string field;
            ParamExprToDataField(node->Text(), field);
            return field;
        };

        // Type is compared without regard to case, and IsMemo then picks the control: "rvtext"
        // with IsMemo="1" fails this test and becomes a memo in the next branch.
        if (IsSameText(type, "RvText") && !isMemo) {
            auto *text = layout::NewNamed<pack::TRaveText>(*this, Page, band, "Text");
            place(text);
            finish(text, [&] { text->SetText(node->Text()); }, false);
        } else if (IsSameText(type, "RvText")) {
            auto *memo = layout::NewNamed<TRaveMemo>(*this, Page, band, "RvMemo");
            place(memo);
            finish(memo, [&] { memo->SetText(node->Text()); }, true);
        } else if (IsSameText(type, "RvParam") && !isMemo) {
            auto *text = layout::NewNamed<pack::TRaveDataText>(*this, Page, band, "DataText");
            place(text);
            finish(text, [&] { text->SetDataField(dataField()); }, false);
        } else if (IsSameText(type, "RvParam")) {
            auto *memo = layout::NewNamed<TRaveDataMemo>(*this, Page, band, "DataMemo");
            place(memo);
            finish(memo, [&] { memo->SetDataField(dataField()); }, true);
        } else if (IsSameText(type, "RaveBitmap")) {
            // Created without NewNamed because the name comes from the item's BitName; a generated
            // name is used only when that is empty.
            auto *bitmap = pack::CreateComponent<pack::TRaveBitmap>(Page, band);
            // The host's pictures find their component by this name.
            bitmap->SetName(bitName.empty() ? "Bitmap" + NextNameSuffix() : bitName);
            place(bitmap);
            if (height > 0)
                bitmap->SetHeight(height);
            layout::Announce(bitmap);
        } else if (IsSameText(type, "RvLine")) {
            auto *line = layout::NewNamed<pack::TRaveHLine>(*this, Page, band, "RvLine");
            place(line);
            line->SetHeight(height);
            // LineWidth and LineStyle are set only when the attribute exists, and a style that is
            // no integer is ignored, so the line otherwise keeps its own defaults.
            if (node->HasAttribute("LineWidth"))
                line->SetLineWidth(GetNodeAttrFloat(node, "LineWidth"));
            if (node->HasAttribute("LineStyle")) {
                if (const auto style = classlib::TryStrToInt(node->Attribute("LineStyle")))
                    line->SetLineStyle(static_cast<int>(*style));
            }
            // The last branch takes any Type that contains "barcode" in any case, and hands the
            // type text on unchanged to BuildBarCode.
            layout::Announce(line);
        } else if (classlib::AsciiUpper(type).find("BARCODE") != std::string::npos) {
            BuildBarCode(type, band, Page, y, x, width, height, node);
        }
    }
}

} // namespace quillmark::report
