/*
 * Turns one print-settings record into state on three targets: the global printer device, the
 * page-stream writer and the first page of the selected report. ApplyPrintConfig drops an invalid
 * record, then runs the device half and the layout half as asked, in that order. The layout half
 * settles on one clamped scale and uses it both for the writer and for the text shift that
 * ScaleTopAdjust returns. Shifts are added to the present positions, so applying the layout twice
 * to the same loaded page moves its components twice.
 */
#include "output/PrintConfigApply.h"

#include "pack/NdrWriter.h"
#include "pack/RaveReport.h"
#include "pack/RaveText.h"
#include "pack/RvProject.h"
#include "printing/PrinterDevice.h"
#include "report_service/RvrptGlobal.h"

#include <cmath>
#include <limits>

namespace quillmark::output {

using printing::TDevMode;
using printing::TRPPrinterDevice;

namespace {

// Inches per tenth of the scale, T1 (10 %) .. T20 (200 %).
constexpr double kTopAdjust[20] = {0.25,   0.2,    0.185, 0.152, 0.13, 0.091, 0.078,
                                   0.05,   0.03,   0.0,   -0.015, -0.035, -0.06, -0.09,
                                   -0.13,  -0.15,  -0.175, -0.19, -0.22, -0.25};

// Trunc(mm * 10) into the record's 16-bit member; out of range and NaN are clamped.
int16_t TenthsOfMm(double mm)
{
    // 297 mm becomes 2970, while 4000 mm would be 40000 and ends as 32767. The limits are tested
    // before the cast because converting a double that does not fit the integer type is undefined.
    double v = std::trunc(mm * 10);
    // Only NaN differs from itself; it would pass both range comparisons below and reach the cast.
    if (!(v == v))
        return 0;
    if (v > std::numeric_limits<int16_t>::max())
        return std::numeric_limits<int16_t>::max();
    if (v < std::numeric_limits<int16_t>::min())
        return std::numeric_limits<int16_t>::min();
    return static_cast<int16_t>(v);
}

// Needs a record the caller has locked; unlocking it and marking it changed stay with the caller.
void WriteUserSize(TDevMode &dm, const TPrintConfig &c)
{
    dm.dmFields |= printing::DM_PAPERLENGTH | printing::DM_PAPERWIDTH;
    dm.dmPaperSize = printing::DMPAPER_USER;
    dm.dmPaperLength = TenthsOfMm(c.PaperLength);
    dm.dmPaperWidth = TenthsOfMm(c.PaperWidth);
}

// Round half to even; a scale that is not a number or out of range stays 100.
int32_t RoundScale(double v)
{
    if (!std::isfinite(v) || v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min())
        return 100;
    // With the default rounding mode 82.5 gives 82 and 83.5 gives 84.
    return static_cast<int32_t>(std::nearbyint(v));
}

// The scale the writer gets: within the dialog's range also for a record made elsewhere and for
// an extreme fit scale (a table thousands of times wider than the paper rounds to 0), so that
// no page comes out blank or with coordinates beyond the paper's number range.
int32_t PrintScale(const TPrintConfig &c, double autoScale)
{
    return ClampUserScale(c.ScaleType == 0 ? RoundScale(autoScale) : c.Scale);
}

// The types are matched exactly, so a class derived from one of these gets no vertical correction
// unless it is listed itself.
bool IsScaledText(const pack::TRaveComponent *c)
{
    return pack::IsExactly<pack::TRaveText>(c) || pack::IsExactly<pack::TRaveDataText>(c) ||
           pack::IsExactly<pack::TRaveMemo>(c) || pack::IsExactly<pack::TRaveDataMemo>(c) ||
           pack::IsExactly<pack::TRaveCalcText>(c);
}

// The printer is chosen first because papers and bins are those of the selected printer. Empty
// fields leave the device's present choice alone.
void DeviceHalf(pack::TRvNDRWriter *writer, const TPrintConfig &c)
{
    TRPPrinterDevice &device = printing::PrinterDevice();
    device.EnsureInformationContext();
    if (!c.DriverName.empty() && c.DriverName != device.DeviceName())
        device.SelectPrinter(c.DriverName, true);
    if (!c.Paper.empty() && c.Paper != "custom")
        device.SelectPaper(c.Paper, false);
    if (!c.Bins.empty())
        device.SelectBin(c.Bins, false);
    // Any other Orient value keeps the orientation of both device and writer.
    if (c.Orient == 0 || c.Orient == 1) {
        if (TDevMode *dm = device.LockDevMode()) {
            dm->dmFields |= printing::DM_ORIENTATION;
            dm->dmOrientation = c.Orient == 0 ? printing::DMORIENT_PORTRAIT : printing::DMORIENT_LANDSCAPE;
            if (c.Paper == "custom")
                WriteUserSize(*dm, c);
            device.UnlockDevMode();
        }
        device.SetDevModeChanged(true);
        if (writer)
            writer->Orientation = c.Orient == 0 ? pack::poPortrait : pack::poLandscape;
    }
}

// Accepts a null project or writer and skips the steps that need it; the device is still updated.
void LayoutHalf(pack::TRvProject *project, pack::TRvNDRWriter *writer, const TPrintConfig &c, double autoScale)
{
    TRPPrinterDevice &device = printing::PrinterDevice();
    // This runs whatever Orient holds, whereas DeviceHalf writes a user size only along with an
    // orientation.
    if (c.Paper == "custom") {
        if (TDevMode *dm = device.LockDevMode()) {
            dm->dmFields |= printing::DM_PAPERSIZE;
            WriteUserSize(*dm, c);
            dm->dmFields |= printing::DM_DEFAULTSOURCE;
            dm->dmDefaultSource = printing::DMBIN_MANUAL;
            device.UnlockDevMode();
        }
        device.SetDevModeChanged(true);
    }
    const int32_t scale = PrintScale(c, autoScale);
    if (writer) {
        writer->ScaleX = scale;
        writer->ScaleY = scale;
    }
    pack::TRaveReport *report = project ? project->SelectedReport() : nullptr;
    pack::TRavePage *page = report ? report->FirstPage() : nullptr;
    // At 100 percent the correction is 0.0, so the walk over the components is skipped.
    if (page && scale != 100) {
        const double adjust = ScaleTopAdjust(scale);
        for (pack::TRaveComponent *comp : page->Components())
            if (IsScaledText(comp))
                if (auto *control = pack::As<pack::TRaveControl>(comp))
                    control->SetTop(control->Top() + adjust);
    }
    // Offsets are in millimetres and positions in inches. Only regions are moved here, while the
    // scale correction above moves only texts.
    if (page && (c.OffSetY != 0 || c.OffSetX != 0)) {
        const double dx = report::MMToInch(c.OffSetX);
        const double dy = report::MMToInch(c.OffSetY);
        for (pack::TRaveComponent *comp : page->Components())
            if (pack::IsExactly<pack::TRaveRegion>(comp)) {
                auto *region = static_cast<pack::TRaveRegion *>(comp);
                region->SetLeft(region->Left() + dx);
                region->SetTop(region->Top() + dy);
            }
    }
    if (writer)
        writer->Copies = c.Copies;
    // Copies are made by rendering repeatedly, one job each, so the device must stay at 1 or the
    // two counts would multiply.
    device.SetCopies(1);
}

} // namespace

double ScaleTopAdjust(int32_t Scale)
{
    if (Scale <= 10)
        return kTopAdjust[0];
    if (Scale >= 200)
        return kTopAdjust[19];
    // Below 100 the value is interpolated between neighbouring entries: 85 gives i = 8, entries
    // 0.05 and 0.03, and 0.05 - 0.02 * 0.5 = 0.04.
    if (Scale < 100) {
        const int i = Scale / 10;  // 1 .. 9
        const double ti = kTopAdjust[i - 1], next = kTopAdjust[i];
        return ti - (ti - next) * (Scale / 10.0 - i);
    }
    // From 100 up the nearest entry is taken without interpolation: 104 uses the entry for 100,
    // which is 0.0, and 125 is a tie that goes to the even 12, giving -0.035.
    const int i = static_cast<int>(std::nearbyint(Scale / 10.0));  // 10 .. 20
    return kTopAdjust[i - 1];
}

// The device half goes first so that a user paper size from the layout half is written to the
// printer just selected.
void ApplyPrintConfig(pack::TRvProject *Project, pack::TRvNDRWriter *Writer, TPrintConfig Config,
                      double AutoScale, bool ApplyDevice, bool ApplyLayout)
{
    if (!Config.Valid)
        return;
    if (ApplyDevice)
        DeviceHalf(Writer, Config);
    if (ApplyLayout)
        LayoutHalf(Project, Writer, Config, AutoScale);
}

} // namespace quillmark::output
