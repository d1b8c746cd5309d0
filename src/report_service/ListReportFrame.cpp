// The frame of the list report: the new report, margins and paper from the printer, the columns'
// width and the automatic fit scale, the main region, then the bands in their fixed order.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "printing/PrinterDevice.h"
#include "report_service/ListLayoutSupport.h"

namespace quillmark::report {

using classlib::TXmlNode;

namespace {

// Builds one list report page from the layout's XML, working from the outside in. Printer margins
// come first, because the column pass needs them to choose between widening the printable area and
// setting FitScale; the main region then takes its size from those results, and the bands are
// placed inside it. The page footer comes last since its position depends on the finished region
// or on the height the bands have used. Bad dimensions and exceptions end the build with false and
// a message in ErrorMsg.
bool FooterLxOn(TXmlNode *footerBand)
{
    return footerBand != nullptr && footerBand->HasAttribute("Lx") &&
           footerBand->Attribute("Lx") == "1";
}

} // namespace

bool TRvReport::BuildCustomReport(TXmlNode *Root, std::string &ErrorMsg)
{
    ErrorMsg.clear();
    auto NoDataCount = [this] { return DataCount == 0; };
    // Components of an earlier build went with its project.
    DataView = nullptr;
    // BuildFooterBand makes any non-null DataBand its controller, so a pointer left from an
    // earlier build would reach a band that is gone.
    DataBand = nullptr;
    Region = nullptr;
    try {
        if (!Project || !Connection)
            throw pack::ERaveProjectError("report object without its parts");
        pack::TRaveReport *report = Project->ProjectManager().NewReport();
        ReportName = report->Name();
        pack::TRavePage *page = report->FirstPage();

        layout::SetListMargins();

        TXmlNode *dataViewBand = FindNodeByAttr(Root, "Band", "Type", "DataView");
        // Sets the paper size and PrintableWidth that NewMainRegion reads below.
        InitPageAndColumns(dataViewBand);

        Connection->SetDataSet(DataSet);

        Region = layout::NewMainRegion(*this, page, NoDataCount() ? TopMargin : TopMargin - 0.2);

        TXmlNode *footerBand = FindNodeByAttr(Root, "Band", "Type", "Footer");
        // Replaces the height reckoned from the paper. The footer region is then placed by
        // AccumulatedHeight, not by this height.
        if (FooterLxOn(footerBand))
            Region->SetHeight(8.0);

        // The pages print at FitScale percent, which brings the region back to its height.
        if (NoDataCount() && FitScale != 100) {
            // A very wide table can round FitScale down to 0, which must not reach the division
            // below.
            if (FitScale == 0 || !std::isfinite(FitScale)) {
                ErrorMsg = "打印设置错误，请检查！";
                return false;
            }
            // At 80 percent a region 9.6 high becomes 12.0 and prints 9.6 high again.
            Region->SetHeight(Region->Height() * 100 / FitScale);
        }
        // The negated comparison also catches a height that is not a number.
        if (!(Region->Height() > 0)) {
            ErrorMsg = "纸张高度或宽度设置不能小于零，请检查！";
            Region->SetHeight(0.1);
            return false;
        }
        // Announced only now that its height is final.
        layout::Announce(Region);

        if (TXmlNode *headerBand = FindNodeByAttr(Root, "Band", "Type", "Header"))
            BuildHeaderBand(headerBand, page, Region);
        // Without a visible column the title, data and total bands are left out, while header and
        // footer are still built.
        if (ColumnCount > 0 && FindNodeByAttr(Root, "Band", "Type", "DataTitle"))
            BuildDataTitleBand(Root, page, Region);
        if (ColumnCount > 0 && dataViewBand)
            BuildDataBand(dataViewBand, page, Region);
        if (ColumnCount > 0 && FindNodeByAttr(Root, "Band", "Type", "Total"))
            BuildTotalBand(Root, page, Region);
        if (footerBand)
            BuildFooterBand(footerBand, page, Region);
        // Runs even without a Footer band, since the region carries the page number; a null band
        // counts as Lx off.
        BuildFooterRegion(footerBand, page);
        return true;
    } catch (...) {
        ErrorMsg = "初始化报表过程中出错！";
        return false;
    }
}

// Looks up the driver's form whose id is the selected paper. Letter size stays when the driver
// lists no forms, a query fails or no id matches.
void TRvReport::InitPaperSize()
{
    PaperWidthInch = 8.5;
    PaperHeightInch = 11.0;

    printing::TRPPrinterDevice &device = printing::PrinterDevice();
    const std::string deviceName = device.DeviceName();
    const std::string port = device.Port();
    const int forms = device.DeviceCapabilities(deviceName, port, printing::DC_PAPERNAMES, nullptr);
    if (forms > 0) {
        // Room for what the driver says now, should it list more forms than a moment ago.
        const int room = std::max({forms,
            device.DeviceCapabilities(deviceName, port, printing::DC_PAPERSIZE, nullptr),
            device.DeviceCapabilities(deviceName, port, printing::DC_PAPERS, nullptr)});
        std::vector<printing::TPoint> sizes(room);
        std::vector<uint16_t> ids(room);
        const int sizeCount =
            device.DeviceCapabilities(deviceName, port, printing::DC_PAPERSIZE, sizes.data());
        const int idCount =
            device.DeviceCapabilities(deviceName, port, printing::DC_PAPERS, ids.data());
        const printing::TDevMode *devMode = device.DevMode();
        if (sizeCount >= 0 && idCount >= 0 && devMode != nullptr) {
            // The shortest of the three counts keeps the index valid for both arrays.
            const int count = std::min({forms, sizeCount, idCount});
            for (int i = 0; i < count; ++i) {
                if (ids[i] != static_cast<uint16_t>(devMode->dmPaperSize))
                    continue;
                // The driver gives tenths of a millimetre: A4 is 2100 by 2970, about 8.27 by 11.69
                // in.
                PaperWidthInch = MMToInch(sizes[i].x / 10.0);
                PaperHeightInch = MMToInch(sizes[i].y / 10.0);
                if (!(PaperWidthInch > 0))
                    PaperWidthInch = 8.5;
                if (!(PaperHeightInch > 0))
                    PaperHeightInch = 11.0;
            }
        }
        // Done once, after the search, so it turns the Letter fallback as well.
        if (devMode != nullptr && devMode->dmOrientation == printing::DMORIENT_LANDSCAPE)
            std::swap(PaperWidthInch, PaperHeightInch);
    }
}

void TRvReport::InitPageAndColumns(TXmlNode *DataViewBand)
{
    InitPaperSize();

    TableWidth = 0;
    FieldCount = 0;
    ColumnCount = 0;
    if (DataViewBand != nullptr) {
        // FieldCount takes in every child element, ColumnCount only the visible DataField ones.
        FieldCount = DataViewBand->ElementCount();
        for (int i = 0; i < FieldCount; ++i) {
            TXmlNode *column = DataViewBand->Element(i);
            if (column->NodeName() != "DataField" || column->Attribute("Visible") != "1")
                continue;
            ++ColumnCount;
            TableWidth += ColumnNaturalWidth({true, true, GetNodeAttrFloat(column, "Length")});
        }
    }

    PrintableWidth = TableWidth;
    // With margins of 0.55 on 8.5 in paper, a 6 in table widens PrintableWidth to 7.4. A 9 in
    // table needs 10.1, so PrintableWidth stays 9 and FitScale becomes 84.
    if (2 * LeftMargin + TableWidth < PaperWidthInch)
        PrintableWidth = PaperWidthInch - 2 * LeftMargin;
    else
        FitScale = std::nearbyint(PaperWidthInch * 100 / (2 * LeftMargin + TableWidth));
}

} // namespace quillmark::report
