#pragma once
// Small helpers shared by the layout builders of the list report: creating, naming and
// announcing components, ruling lines, fonts and the placement rules of title texts.
#include <string>

#include "classlib/Gbk.h"
#include "classlib/XmlDocument.h"
#include "pack/RavePack.h"
#include "report_service/ColumnWidths.h"
#include "report_service/RvMemo.h"
#include "report_service/RvReportUtil.h"
#include "report_service/RvrptGlobal.h"

namespace quillmark::report::layout {

// The pack's component-added notification; it changes no geometry.
void Announce(pack::TRaveComponent *component);

// A component owned by the page, placed in `parent` and named prefix + the next name suffix.
template <class T>
T *NewNamed(TRvReport &report, pack::TRavePage *page, pack::TRaveComponent *parent,
            const char *prefix)
{
    T *component = pack::CreateComponent<T>(page, parent);
    component->SetName(prefix + report.NextNameSuffix());
    return component;
}

// Ruling: "HLine" + n of height 0 and "VLine" + n of width 0, announced.
pack::TRaveHLine *NewHLine(TRvReport &report, pack::TRavePage *page, pack::TRaveComponent *parent,
                           double top, double left, double width);
pack::TRaveVLine *NewVLine(TRvReport &report, pack::TRavePage *page, pack::TRaveComponent *parent,
                           double top, double left, double height);

// Applies a font spec to a component's font through a scratch copy and returns the line
// height of the resulting font in inches.
double ApplyFontSpec(TRvReport &report, pack::TRaveFont &font, const std::string &spec);

// Width of `text` in `font`, inches.
double TextWidthIn(const pack::TRaveFont &font, const std::string &text);

// An attribute's text, trimmed (empty when missing).
inline std::string TrimmedAttr(classlib::TXmlNode *node, const char *name)
{
    return classlib::Trim(node->Attribute(name));
}

// Millimetre attribute in inches (0 when missing or not a number).
inline double AttrInch(classlib::TXmlNode *node, const char *name)
{
    return MMToInch(GetNodeAttrFloat(node, name));
}

// The printer's unprintable offset along one axis in inches (a driver that reports no
// resolution counts as 100 pixels per inch).
double DeviceOffsetInch(int offsetIndex, int pixelsIndex);
// Margins of the list and account reports: the printer's offsets plus 0.3 in (left) and
// 0.4 in (top).
void SetListMargins();
// The main region of the list and account reports, not yet announced: at `top`, from the left
// margin over the printable width, down to 0.5 in above the paper's end (the whole paper
// height when that leaves nothing).
pack::TRaveRegion *NewMainRegion(TRvReport &report, pack::TRavePage *page, double top);

// The width of a row cell that starts at x in a row `width` wide, and x moved to its end: the
// last cell ends exactly at the right edge, cut or stretched.
inline double NextCellWidth(double &x, double cellW, double width)
{
    if (width - x - cellW < 0.0001) {
        cellW = width - x;
        x = width;
    } else {
        x += cellW;
    }
    return cellW;
}

// Placement of title texts in a box (top and height), for a line height lh.
// Wrapped: as many lines as the text needs in width w, centred, 0.04 in lower.
void PlaceWrapped(pack::TRaveControl &text, double boxTop, double boxHeight, double lh,
                  double textWidth, double w);
// One line, centred, 0.04 in lower; with `setHeight` also its height.
void PlaceSingleLine(pack::TRaveControl &text, double boxTop, double boxHeight, double lh,
                     bool setHeight);

} // namespace quillmark::report::layout
