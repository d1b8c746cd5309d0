// The report object's notation members (name counter, alignment, width fraction, font spec,
// parameter expressions) and the helpers the layout builders share.
#include "report_service/ListLayoutSupport.h"

#include <cmath>

#include "printing/PrinterDevice.h"
#include "report_service/LayoutNotation.h"

namespace quillmark::report {

// Supplies the measurements, names and data fields from which the layout builders assemble their
// components, all lengths in inches. SetListMargins stores the margins in globals that
// NewMainRegion reads, so it has to run first, and the report's paper height and printable width
// must be set by then too. The name and parameter counters live in the report object and only
// count up here, which keeps generated names apart.
double layout::DeviceOffsetInch(int offsetIndex, int pixelsIndex)
{
    printing::TRPPrinterDevice &device = printing::PrinterDevice();
    const int pixels = device.GetDeviceCaps(pixelsIndex);
    return device.GetDeviceCaps(offsetIndex) / (pixels > 0 ? pixels : 100.0);
}

void layout::SetListMargins()
{
    // With an offset of 150 pixels at 600 pixels per inch the left margin is 0.25 + 0.3 = 0.55.
    LeftMargin = DeviceOffsetInch(printing::PHYSICALOFFSETX, printing::LOGPIXELSX) + 0.3;
    TopMargin = DeviceOffsetInch(printing::PHYSICALOFFSETY, printing::LOGPIXELSY) + 0.4;
}

pack::TRaveRegion *layout::NewMainRegion(TRvReport &report, pack::TRavePage *page, double top)
{
    auto *region = NewNamed<pack::TRaveRegion>(report, page, page, "Region");
    region->SetTop(top);
    region->SetLeft(LeftMargin);
    region->SetWidth(report.PrintableWidth);
    // The height is reckoned from TopMargin, not from `top`: a smaller `top` moves the region up
    // without making it taller.
    const double height = report.PaperHeightInch - TopMargin - 0.5;
    region->SetHeight(height > 0 ? height : report.PaperHeightInch);
    return region;
}

// One count serves all prefixes, so a suffix is not reused even between different kinds of
// component.
std::string TRvReport::NextNameSuffix()
{
    ++NameCounter;
    return std::to_string(NameCounter);
}

pack::TPrintJustify TRvReport::AlignToJustify(const std::string &Text)
{
    return static_cast<pack::TPrintJustify>(AlignWordOrdinal(Text));
}

double TRvReport::ParseLengthBase(const std::string &Text)
{
    return LengthBaseFraction(Text);
}

// Face, size and style are all overwritten, even by an empty spec. The returned line height
// depends on face and size only.
double TRvReport::ParseFontSpec(pack::TRaveFont &Font, const std::string &Spec)
{
    const TFontSpec spec = ParseFontSpecText(Spec);
    Font.SetName(spec.Face);
    Font.SetSize(spec.Size);
    Font.SetStyle(spec.Style);
    return FontHeightInch(spec.Face, spec.Size);
}

// Literals become project parameters and names are copied as they are. With ParamCounter at 0, 'No
// '+Code stores "No" as MyParamPm89881 and gives "Param.MyParamPm89881 + Code". DataField is
// assigned last, so an exception leaves it unchanged.
void TRvReport::ParamExprToDataField(const std::string &Expr, std::string &DataField)
{
    std::string rest = classlib::Trim(Expr);
    std::string out;
    while (!rest.empty()) {
        int kind = ExprTokenNone;
        std::string token;
        NextExprToken(rest, kind, token);
        if (kind == ExprTokenLiteral) {
            if (!Project)
                throw pack::ERaveProjectError("no project");
            ++ParamCounter;
            const std::string name = "MyParamPm8988" + std::to_string(ParamCounter);
            Project->SetParam(name, token);
            out += " + Param." + name;
        } else if (kind == ExprTokenName) {
            out += " + " + token;
        }
    }
    // Every part was added with a leading " + "; the first one's three characters go.
    if (!out.empty())
        out.erase(0, 3);
    DataField = out;
}

namespace layout {

void Announce(pack::TRaveComponent *component)
{
    if (pack::TRaveProjectManager *manager = component->ProjectManager())
        manager->AddComponent(component);
    else
        pack::AnnounceComponent(component);
}

pack::TRaveHLine *NewHLine(TRvReport &report, pack::TRavePage *page, pack::TRaveComponent *parent,
                           double top, double left, double width)
{
    auto *line = NewNamed<pack::TRaveHLine>(report, page, parent, "HLine");
    line->SetTop(top);
    line->SetLeft(left);
    line->SetHeight(0);
    line->SetWidth(width);
    Announce(line);
    return line;
}

pack::TRaveVLine *NewVLine(TRvReport &report, pack::TRavePage *page, pack::TRaveComponent *parent,
                           double top, double left, double height)
{
    auto *line = NewNamed<pack::TRaveVLine>(report, page, parent, "VLine");
    line->SetTop(top);
    line->SetLeft(left);
    line->SetHeight(height);
    line->SetWidth(0);
    Announce(line);
    return line;
}

double ApplyFontSpec(TRvReport &report, pack::TRaveFont &font, const std::string &spec)
{
    // If parsing throws, the component's font is still as it was.
    pack::TRaveFont scratch(font);
    const double lh = report.ParseFontSpec(scratch, spec);
    font.Assign(scratch);
    return lh;
}

double TextWidthIn(const pack::TRaveFont &font, const std::string &text)
{
    // A fractional font size is measured at its whole part.
    return TextWidthInch(font.Name(), static_cast<int>(font.Size()), font.Style(), text);
}

void PlaceWrapped(pack::TRaveControl &text, double boxTop, double boxHeight, double lh,
                  double textWidth, double w)
{
    // For a text width of 5 and w = 1.95, 5 / 2 = 2.5 gives 3 lines. An exact multiple also gets
    // one line more. With lh 0.2 in a box 1.0 high, 0.4 is spare, so the text starts 0.24 below
    // the box top.
    const double lines = std::trunc(textWidth / (w + 0.05)) + 1;
    const double spare = boxHeight - lines * lh;
    text.SetTop(spare < 0 ? boxTop + 0.04 : boxTop + spare / 2 + 0.04);
    text.SetHeight((lines * lh + boxHeight) / 2 + 0.1);
}

void PlaceSingleLine(pack::TRaveControl &text, double boxTop, double boxHeight, double lh,
                     bool setHeight)
{
    // A 0.2 line in a 0.5 box starts 0.19 below the box top and, if asked for, gets the height
    // 0.35.
    text.SetTop(boxTop + (boxHeight - lh) / 2 + 0.04);
    if (setHeight)
        text.SetHeight((boxHeight + lh) / 2);
}

} // namespace layout
} // namespace quillmark::report
