/*
 * Presents CUPS printers in the terms of a Windows printer device: paper and bin ids, a
 * device-mode record and device capabilities. The first call that needs the printer list loads it
 * and selects the default printer. Selecting reads that printer's capabilities once, resets the
 * device mode to its defaults and copies its papers and bins, sorted if asked. Later choices are
 * stored in the device mode, from which page sizes, printable areas and most job options are
 * worked out. Names pass through fromUtf8 on their way in and toUtf8 on their way to the server.
 */
#include "printing/PrinterDevice.h"

#include "classlib/Gbk.h"
#include "printing/CupsClient.h"

#include <QIODevice>
#include <QPageSize>
#include <QSizeF>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <set>

namespace quillmark::printing {

using classlib::AsciiLower;
using classlib::fromUtf8;
using classlib::toUtf8;

// What has been read of one printer. data_ owns one record per entry of printers_, at the same
// index. loaded is set even when the server gave no answer, with ok left false, so a failing
// printer is not asked again until its record is replaced.
struct TRPPrinterDevice::TPrinterData {
    bool loaded = false;
    bool ok = false;
    cups::Capabilities caps;
    std::vector<TPaperInfo> papers;  // the server's order
    std::vector<TBinInfo> bins;
    int defaultPaperId = 0;
    int defaultBinId = 0;
};

namespace {

// An inch is 72 points or 254 tenths of a millimetre, so 595 points give 2099.
int TenthsMm(double points) { return static_cast<int>(std::lround(points * 254.0 / 72.0)); }

// Substring test ignoring ASCII case. An empty part would match everything, so the callers turn
// empty names away first.
bool Contains(const std::string &text, const std::string &part)
{
    return AsciiLower(text).find(AsciiLower(part)) != std::string::npos;
}

// Windows bin ids of the usual source keywords (PPD InputSlot or IPP media-source).
int KnownBinId(const std::string &key)
{
    std::string k;
    // Separators are dropped, so "Large-Capacity" and "large_capacity" both find largecapacity. A
    // result of 0 means the keyword is not in the table.
    for (char c : AsciiLower(key))
        if (c != '-' && c != '_' && c != ' ')
            k += c;
    struct Entry { const char *key; int id; };
    static const Entry table[] = {
        {"upper", DMBIN_UPPER}, {"top", DMBIN_UPPER}, {"onlyone", DMBIN_UPPER},
        {"lower", DMBIN_LOWER}, {"bottom", DMBIN_LOWER},
        {"middle", DMBIN_MIDDLE},
        {"manual", DMBIN_MANUAL}, {"manualfeed", DMBIN_MANUAL},
        {"envelope", DMBIN_ENVELOPE},
        {"envmanual", DMBIN_ENVMANUAL}, {"manualenvelope", DMBIN_ENVMANUAL},
        {"auto", DMBIN_AUTO}, {"autoselect", DMBIN_AUTO},
        {"tractor", DMBIN_TRACTOR},
        {"smallformat", DMBIN_SMALLFMT}, {"largeformat", DMBIN_LARGEFMT},
        {"largecapacity", DMBIN_LARGECAPACITY},
        {"cassette", DMBIN_CASSETTE},
        {"formsource", DMBIN_FORMSOURCE},
    };
    for (const Entry &e : table)
        if (k == e.key)
            return e.id;
    return 0;
}

// Windows paper id of a size in points, 0 when Windows has none for it. A standard size also
// gets its exact dimensions (PPD sizes are whole points: A4 would be 209.9 mm wide).
int WindowsPaperId(double width, double length, int &tenthsWidth, int &tenthsLength)
{
    // The fuzzy match tolerates the rounding of PPD sizes: 595 by 842 points is still A4. Whenever
    // 0 is returned, the two outputs are untouched and the caller's own rounded dimensions stand.
    QPageSize size(QSizeF(width, length), QPageSize::Point, QString(), QPageSize::FuzzyMatch);
    if (!size.isValid() || size.id() == QPageSize::Custom)
        return 0;
    int id = size.windowsId();
    // DMPAPER_USER is refused because CurrentPaper reads that id as a user-defined size.
    if (id == 0 || id == DMPAPER_USER)
        return 0;
    QSizeF mm = size.size(QPageSize::Millimeter);
    if (width > length)
        mm.transpose();
    tenthsWidth = static_cast<int>(std::lround(mm.width() * 10));
    tenthsLength = static_cast<int>(std::lround(mm.height() * 10));
    return id;
}

// Tenths to decimal text without a needless fraction: 2105 gives "210.5" and 2100 gives "210".
// Building it from integers keeps the point a point in every locale.
std::string Decimal(int tenths)
{
    std::string s = std::to_string(tenths / 10);
    if (tenths % 10)
        s += "." + std::to_string(tenths % 10);
    return s;
}

// Serves papers and bins alike. The sort is stable, so entries whose names differ only in case
// keep the server's order.
void SortByName(auto &list)
{
    std::stable_sort(list.begin(), list.end(), [](const auto &a, const auto &b) {
        return AsciiLower(a.Name) < AsciiLower(b.Name);
    });
}

} // namespace

TRPPrinterDevice::TRPPrinterDevice() = default;

TRPPrinterDevice::~TRPPrinterDevice()
{
    for (TPrinterData *d : data_)
        delete d;
}

void TRPPrinterDevice::EnsureLoaded()
{
    if (!loaded_)
        Refresh();
}

void TRPPrinterDevice::Refresh()
{
    for (TPrinterData *d : data_)
        delete d;
    data_.clear();
    printers_.clear();
    ports_.clear();
    infos_.clear();
    defaultName_.clear();
    // Has to come before ReadPrinterList, which would otherwise use the old index on the lists
    // just emptied.
    ForgetSelection();
    // Set before the list is read: selecting the default printer calls functions that reload while
    // loaded_ is false, and these would recurse without end. It stays set when the server does not
    // answer, so later calls do not each wait for the timeout again.
    loaded_ = true;
    ReadPrinterList();
}

// Unlike Refresh, this keeps the selection, its papers and the device mode as long as the selected
// printer is still listed.
void TRPPrinterDevice::RefreshPrinters()
{
    if (!loaded_)
        Refresh();
    else
        ReadPrinterList();
}

// The sorting choices are not part of the selection and survive.
void TRPPrinterDevice::ForgetSelection()
{
    index_ = -1;
    papers_.clear();
    bins_.clear();
    hasDevMode_ = false;
    devMode_ = TDevMode();
    devModeChanged_ = false;
}

void TRPPrinterDevice::ReadPrinterList()
{
    std::vector<cups::PrinterEntry> entries;
    std::string defaultName;
    // Without an answer, the lists and the selection stay as they were on entry.
    if (!cups::ListPrinters(entries, defaultName))
        return;
    // The selected printer keeps what was read of it (its papers and bins, which the device-mode
    // record refers to); the others are read again when they are next used.
    const std::string selected = index_ >= 0 ? printers_[index_] : std::string();
    TPrinterData *kept = nullptr;
    if (index_ >= 0) {
        // The record is taken out and its slot set to null, so the loop below, for which deleting
        // null does nothing, spares it.
        kept = data_[index_];
        data_[index_] = nullptr;
    }
    for (TPrinterData *d : data_)
        delete d;
    data_.clear();
    printers_.clear();
    ports_.clear();
    infos_.clear();
    int keptIndex = -1;
    for (const cups::PrinterEntry &e : entries) {
        printers_.push_back(fromUtf8(e.Name));
        ports_.push_back(fromUtf8(e.DeviceUri));
        infos_.push_back(fromUtf8(e.Info));
        if (kept && printers_.back() == selected) {
            keptIndex = static_cast<int>(printers_.size()) - 1;
            data_.push_back(kept);
            kept = nullptr;
        } else {
            data_.push_back(new TPrinterData);
        }
    }
    // Null when the record found its place in the new list; otherwise the selected printer is gone
    // and its record is freed here.
    delete kept;
    defaultName_ = fromUtf8(defaultName);
    if (keptIndex >= 0) {
        // The printer may have moved: selected at 2, it may now be at 1. Papers, bins and device
        // mode still belong to it and are left alone.
        index_ = keptIndex;
        return;
    }
    // No printer selected, or the selected one is gone: start from the default one.
    ForgetSelection();
    // The first printer is taken when the default one is not in the list.
    int chosen = 0;
    for (size_t i = 0; i < printers_.size(); ++i)
        if (printers_[i] == defaultName_)
            chosen = static_cast<int>(i);
    if (!printers_.empty())
        SelectPrinterIndex(chosen);
}

const std::vector<std::string> &TRPPrinterDevice::Printers()
{
    EnsureLoaded();
    return printers_;
}

int TRPPrinterDevice::PrinterIndex()
{
    EnsureLoaded();
    return index_;
}

std::string TRPPrinterDevice::DeviceName()
{
    EnsureLoaded();
    return index_ >= 0 ? printers_[index_] : std::string();
}

std::string TRPPrinterDevice::Port()
{
    EnsureLoaded();
    return index_ >= 0 ? ports_[index_] : std::string();
}

std::string TRPPrinterDevice::Description()
{
    EnsureLoaded();
    return index_ >= 0 ? infos_[index_] : std::string();
}

// The first match in list order is selected. An inexact search looks for the name anywhere in the
// printer's name, ignoring case. An exact one compares whole names with case, unless the text
// contains " on ": then it is looked for, ignoring case, in the printer name and port joined by "
// on ", so "Office on usb" finds Office on a port starting with usb.
bool TRPPrinterDevice::SelectPrinter(const std::string &name, bool exact)
{
    EnsureLoaded();
    if (name.empty())
        return false;
    for (size_t i = 0; i < printers_.size(); ++i) {
        bool match;
        if (!exact)
            match = Contains(printers_[i], name);
        else if (name.find(" on ") != std::string::npos)
            match = Contains(printers_[i] + " on " + ports_[i], name);
        else
            match = printers_[i] == name;
        if (match)
            return SelectPrinterIndex(static_cast<int>(i));
    }
    return false;
}

bool TRPPrinterDevice::SelectPrinterIndex(int index)
{
    if (!loaded_)
        Refresh();
    if (index < 0 || index >= static_cast<int>(printers_.size()))
        return false;
    // The order matters: ApplyDefaults and Resort find the printer through index_ and use what
    // LoadPrinterData has read. Selecting the current printer again also resets its device mode.
    // The result is true even when the capabilities could not be read; the printer then has no
    // papers or bins.
    index_ = index;
    LoadPrinterData(index);
    ApplyDefaults();
    Resort();
    return true;
}

void TRPPrinterDevice::LoadPrinterData(int index)
{
    TPrinterData &d = *data_[index];
    if (d.loaded)
        return;
    d.loaded = true;
    d.ok = cups::GetCapabilities(toUtf8(printers_[index]), d.caps);
    if (!d.ok)
        return;
    std::set<int> used;
    // Ids stay unique within a printer. A paper without a Windows id, or whose id is already
    // taken, gets the next number from DMPAPER_USER + 1: of two papers of A4 size, the first keeps
    // the A4 id and the second gets a number of its own.
    int nextOwn = DMPAPER_USER + 1;
    for (const cups::Size &s : d.caps.Sizes) {
        TPaperInfo p;
        p.Name = fromUtf8(s.Text);
        p.Key = s.Key;
        p.Width = TenthsMm(s.Width);
        p.Length = TenthsMm(s.Length);
        p.MarginLeft = s.Left;
        p.MarginBottom = s.Bottom;
        p.MarginRight = s.Right;
        p.MarginTop = s.Top;
        // Must follow the two conversions above, since for a standard paper it replaces them: A4's
        // width of 2099 from whole points becomes 2100.
        p.Id = WindowsPaperId(s.Width, s.Length, p.Width, p.Length);
        if (p.Id == 0 || used.count(p.Id))
            p.Id = nextOwn++;
        used.insert(p.Id);
        if (s.Key == d.caps.DefaultSize)
            d.defaultPaperId = p.Id;
        d.papers.push_back(p);
    }
    // When the server's default is not among the papers, the first paper serves as default.
    if (!d.defaultPaperId && !d.papers.empty())
        d.defaultPaperId = d.papers.front().Id;
    int own = 0;
    for (const cups::Slot &s : d.caps.Slots) {
        TBinInfo b;
        b.Name = fromUtf8(s.Text);
        b.Key = s.Key;
        // The keyword is tried first, then the readable text, so a slot with an unknown keyword
        // but the text "Manual Feed" still becomes DMBIN_MANUAL. What neither explains is numbered
        // from DMBIN_USER + 1.
        b.Id = KnownBinId(s.Key);
        if (!b.Id)
            b.Id = KnownBinId(s.Text);
        if (!b.Id)
            b.Id = DMBIN_USER + (++own);
        if (s.Key == d.caps.DefaultSlot)
            d.defaultBinId = b.Id;
        d.bins.push_back(b);
    }
    if (!d.defaultBinId && !d.bins.empty())
        d.defaultBinId = d.bins.front().Id;
}

// A newly selected printer starts from its own defaults.
void TRPPrinterDevice::ApplyDefaults()
{
    TPrinterData *d = Current();
    devMode_ = TDevMode();
    hasDevMode_ = d != nullptr;
    // Defaults do not count as a change made by the user.
    devModeChanged_ = false;
    if (!d)
        return;
    // A bit in dmFields declares the matching member as filled in. The bit for the paper source is
    // added below only when the printer has bins.
    devMode_.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY | DM_YRESOLUTION;
    devMode_.dmOrientation = DMORIENT_PORTRAIT;
    devMode_.dmPaperSize = static_cast<int16_t>(d->defaultPaperId);
    devMode_.dmCopies = 1;
    devMode_.dmPrintQuality = static_cast<int16_t>(XDPI());
    devMode_.dmYResolution = static_cast<int16_t>(YDPI());
    if (!d->bins.empty()) {
        devMode_.dmFields |= DM_DEFAULTSOURCE;
        devMode_.dmDefaultSource = static_cast<int16_t>(d->defaultBinId);
    }
}

// Works on fresh copies and leaves the printer's own lists in the server's order, so switching
// sorting off brings that order back. Pointers to elements of the former copies become invalid.
void TRPPrinterDevice::Resort()
{
    TPrinterData *d = Current();
    papers_ = d ? d->papers : std::vector<TPaperInfo>();
    bins_ = d ? d->bins : std::vector<TBinInfo>();
    if (papersSorted_)
        SortByName(papers_);
    if (binsSorted_)
        SortByName(bins_);
}

TRPPrinterDevice::TPrinterData *TRPPrinterDevice::Current()
{
    if (index_ < 0 || index_ >= static_cast<int>(data_.size()))
        return nullptr;
    return data_[index_];
}

const std::vector<TPaperInfo> &TRPPrinterDevice::Papers()
{
    EnsureLoaded();
    return papers_;
}

const std::vector<TBinInfo> &TRPPrinterDevice::Bins()
{
    EnsureLoaded();
    return bins_;
}

std::vector<std::string> TRPPrinterDevice::PaperNames()
{
    std::vector<std::string> names;
    for (const TPaperInfo &p : Papers())
        names.push_back(p.Name);
    return names;
}

std::vector<std::string> TRPPrinterDevice::BinNames()
{
    std::vector<std::string> names;
    for (const TBinInfo &b : Bins())
        names.push_back(b.Name);
    return names;
}

void TRPPrinterDevice::SetPapersSorted(bool sorted)
{
    EnsureLoaded();
    papersSorted_ = sorted;
    Resort();
}

void TRPPrinterDevice::SetBinsSorted(bool sorted)
{
    EnsureLoaded();
    binsSorted_ = sorted;
    Resort();
}

// Searches papers_ in its present order, so with an inexact name the sorting decides which match
// wins: "a4" takes whichever of "A4" and "A4 Small" comes first. Without a device mode there is
// nothing to store the choice in, and the result is false.
bool TRPPrinterDevice::SelectPaper(const std::string &name, bool exact)
{
    EnsureLoaded();
    if (!hasDevMode_ || name.empty())
        return false;
    for (const TPaperInfo &p : papers_) {
        if (exact ? classlib::SameText(p.Name, name) : Contains(p.Name, name)) {
            devMode_.dmPaperSize = static_cast<int16_t>(p.Id);
            devMode_.dmFields |= DM_PAPERSIZE;
            // A named form carries its own size; a stale user size must not come back on restore.
            devMode_.dmPaperWidth = 0;
            devMode_.dmPaperLength = 0;
            devMode_.dmFields &= ~(DM_PAPERWIDTH | DM_PAPERLENGTH);
            devModeChanged_ = true;
            return true;
        }
    }
    return false;
}

bool TRPPrinterDevice::SelectBin(const std::string &name, bool exact)
{
    EnsureLoaded();
    if (!hasDevMode_ || name.empty())
        return false;
    for (const TBinInfo &b : bins_) {
        if (exact ? classlib::SameText(b.Name, name) : Contains(b.Name, name)) {
            devMode_.dmDefaultSource = static_cast<int16_t>(b.Id);
            devMode_.dmFields |= DM_DEFAULTSOURCE;
            devModeChanged_ = true;
            return true;
        }
    }
    return false;
}

// The result points into papers_, so it holds only until the next selection, sorting change or
// refresh.
const TPaperInfo *TRPPrinterDevice::FindPaper(int id)
{
    EnsureLoaded();
    for (const TPaperInfo &p : papers_)
        if (p.Id == id)
            return &p;
    return nullptr;
}

bool TRPPrinterDevice::AllowsUserSize()
{
    EnsureLoaded();
    TPrinterData *d = Current();
    return d && d->caps.Custom;
}

// This limit and the next three are in tenths of a millimetre, so 72 points read as 254. They are
// 0 when the printer takes no user sizes.
int TRPPrinterDevice::UserSizeMinWidth()
{
    TPrinterData *d = AllowsUserSize() ? Current() : nullptr;
    return d ? TenthsMm(d->caps.CustomMin[0]) : 0;
}

int TRPPrinterDevice::UserSizeMinLength()
{
    TPrinterData *d = AllowsUserSize() ? Current() : nullptr;
    return d ? TenthsMm(d->caps.CustomMin[1]) : 0;
}

int TRPPrinterDevice::UserSizeMaxWidth()
{
    TPrinterData *d = AllowsUserSize() ? Current() : nullptr;
    return d ? TenthsMm(d->caps.CustomMax[0]) : 0;
}

int TRPPrinterDevice::UserSizeMaxLength()
{
    TPrinterData *d = AllowsUserSize() ? Current() : nullptr;
    return d ? TenthsMm(d->caps.CustomMax[1]) : 0;
}

bool TRPPrinterDevice::HasDevMode()
{
    EnsureLoaded();
    return hasDevMode_;
}

const TDevMode *TRPPrinterDevice::DevMode()
{
    EnsureLoaded();
    return hasDevMode_ ? &devMode_ : nullptr;
}

// Hands out the live record: what the caller writes takes effect at once, but is not noted in
// devModeChanged_. The lock is only a count and blocks nobody, and a null result is not counted.
TDevMode *TRPPrinterDevice::LockDevMode()
{
    EnsureLoaded();
    if (!hasDevMode_)
        return nullptr;
    ++locks_;
    return &devMode_;
}

void TRPPrinterDevice::UnlockDevMode()
{
    // The count never drops below 0, so a surplus unlock has no effect.
    if (locks_ > 0)
        --locks_;
}

void TRPPrinterDevice::SetPaperSize(int sizeCode, int width, int length)
{
    EnsureLoaded();
    if (!hasDevMode_)
        return;
    // A user size needs both dimensions, in tenths of a millimetre, and a printer that accepts
    // one: 1000 and 1500 mean 100 by 150 mm. Otherwise the dimensions are dropped and sizeCode is
    // stored without a check; CurrentPaper uses the default paper if the printer has no such id.
    if (width != 0 && length != 0 && AllowsUserSize()) {
        devMode_.dmPaperSize = DMPAPER_USER;
        devMode_.dmPaperWidth = static_cast<int16_t>(width);
        devMode_.dmPaperLength = static_cast<int16_t>(length);
        devMode_.dmFields |= DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH;
    } else {
        devMode_.dmPaperSize = static_cast<int16_t>(sizeCode);
        devMode_.dmPaperWidth = 0;
        devMode_.dmPaperLength = 0;
        devMode_.dmFields |= DM_PAPERSIZE;
        devMode_.dmFields &= ~(DM_PAPERWIDTH | DM_PAPERLENGTH);
    }
    devModeChanged_ = true;
}

// Settles the paper in steps: a complete user size, then the paper whose id is in the device mode,
// then the printer's default, then Letter. Width and length come back unturned; callers apply the
// orientation.
TPaperInfo TRPPrinterDevice::CurrentPaper()
{
    EnsureLoaded();
    TPrinterData *d = Current();
    if (hasDevMode_ && devMode_.dmPaperSize == DMPAPER_USER && devMode_.dmPaperWidth > 0 &&
        devMode_.dmPaperLength > 0) {
        TPaperInfo p;
        p.Name = "custom";
        p.Id = DMPAPER_USER;
        p.Width = devMode_.dmPaperWidth;
        p.Length = devMode_.dmPaperLength;
        // The form in which CUPS names a custom size: 1000 by 1505 gives "Custom.100x150.5mm".
        p.Key = "Custom." + Decimal(p.Width) + "x" + Decimal(p.Length) + "mm";
        if (d) {
            p.MarginLeft = d->caps.CustomMargins[0];
            p.MarginBottom = d->caps.CustomMargins[1];
            p.MarginRight = d->caps.CustomMargins[2];
            p.MarginTop = d->caps.CustomMargins[3];
        }
        return p;
    }
    if (d) {
        for (const TPaperInfo &p : d->papers)
            if (hasDevMode_ && p.Id == devMode_.dmPaperSize)
                return p;
        for (const TPaperInfo &p : d->papers)
            if (p.Id == d->defaultPaperId)
                return p;
    }
    // Reached with no printer or one without papers. Letter, 215.9 by 279.4 mm, keeps the
    // page-size functions answering with a real size.
    TPaperInfo letter;
    letter.Name = "Letter";
    letter.Id = DMPAPER_LETTER;
    letter.Width = 2159;
    letter.Length = 2794;
    letter.Key = "Letter";
    return letter;
}

bool TRPPrinterDevice::Landscape()
{
    EnsureLoaded();
    return hasDevMode_ && devMode_.dmOrientation == DMORIENT_LANDSCAPE;
}

double TRPPrinterDevice::PaperWidthInch()
{
    TPaperInfo p = CurrentPaper();
    // Tenths of a millimetre to inches: Letter gives 2159 / 254 = 8.5, or 11 when landscape.
    return (Landscape() ? p.Length : p.Width) / 254.0;
}

double TRPPrinterDevice::PaperHeightInch()
{
    TPaperInfo p = CurrentPaper();
    return (Landscape() ? p.Width : p.Length) / 254.0;
}

int TRPPrinterDevice::XDPI()
{
    EnsureLoaded();
    TPrinterData *d = Current();
    return d && d->caps.XDpi > 0 ? d->caps.XDpi : 100;
}

int TRPPrinterDevice::YDPI()
{
    EnsureLoaded();
    TPrinterData *d = Current();
    // An unknown horizontal resolution makes both 100, as in XDPI, so a real value is never paired
    // with the fallback. A missing vertical one takes the horizontal.
    if (!d || d->caps.XDpi <= 0)
        return 100;
    return d->caps.YDpi > 0 ? d->caps.YDpi : d->caps.XDpi;
}

int TRPPrinterDevice::GetDeviceCaps(int index)
{
    TPaperInfo p = CurrentPaper();
    double left = p.MarginLeft, top = p.MarginTop, right = p.MarginRight, bottom = p.MarginBottom;
    double width = p.Width, length = p.Length;
    if (Landscape()) {
        // Turned a quarter counter-clockwise: the portrait top edge is now on the left.
        left = p.MarginTop;
        top = p.MarginRight;
        right = p.MarginBottom;
        bottom = p.MarginLeft;
        // The paper's sides are exchanged along with the margins, so the formulas below need not
        // know the orientation.
        std::swap(width, length);
    }
    const double x = XDPI(), y = YDPI();
    auto px = [](double points, double dpi) { return static_cast<int>(std::lround(points * dpi / 72.0)); };
    auto paper = [](double tenths, double dpi) { return static_cast<int>(std::lround(tenths / 254.0 * dpi)); };
    switch (index) {
    case LOGPIXELSX: return static_cast<int>(x);
    case LOGPIXELSY: return static_cast<int>(y);
    case PHYSICALOFFSETX: return px(left, x);
    case PHYSICALOFFSETY: return px(top, y);
    case PHYSICALWIDTH: return paper(width, x);
    case PHYSICALHEIGHT: return paper(length, y);
    // Built from the rounded parts, so offset, printable width and far margin add up exactly to
    // PHYSICALWIDTH. A4 at 600 dpi is 4961 pixels wide; margins of 18 points take 150 on each side
    // and leave 4661.
    case HORZRES: return paper(width, x) - px(left, x) - px(right, x);
    case VERTRES: return paper(length, y) - px(top, y) - px(bottom, y);
    default: return 0;
    }
}

void TRPPrinterDevice::EnsureInformationContext()
{
    EnsureLoaded();
    // Only a device without a state is moved on; one that has a state keeps it.
    if (state_ == TDeviceState::None)
        state_ = TDeviceState::InformationContext;
}

std::vector<TJobOption> TRPPrinterDevice::JobOptions()
{
    EnsureLoaded();
    std::vector<TJobOption> options;
    TPrinterData *d = Current();
    if (!d)
        return options;
    // Papers and bins carry keys from the source they were read from, so the option names must
    // match: PageSize and InputSlot for a PPD, media and media-source for IPP.
    const bool ppd = d->caps.FromPpd;
    TPaperInfo paper = CurrentPaper();
    if (paper.Id == DMPAPER_USER) {
        // A printer without user sizes prints on its default paper.
        if (d->caps.Custom)
            options.push_back({ppd ? "PageSize" : "media", paper.Key});
    } else if (!paper.Key.empty()) {
        options.push_back({ppd ? "PageSize" : "media", paper.Key});
    }
    // When no bin has the id in the device mode, the option is left out and the server chooses the
    // source.
    if (hasDevMode_)
        for (const TBinInfo &b : d->bins)
            if (b.Id == devMode_.dmDefaultSource) {
                options.push_back({ppd ? "InputSlot" : "media-source", b.Key});
                break;
            }
    // IPP's values are 3 for portrait and 4 for landscape. The copies come from copies_, not from
    // the device mode, and are raised to at least 1.
    options.push_back({"orientation-requested", Landscape() ? "4" : "3"});
    options.push_back({"copies", std::to_string(std::max(1, copies_))});
    return options;
}

int TRPPrinterDevice::PrintPdfFile(const std::string &pdfPath, const std::string &title)
{
    std::ifstream in(pdfPath, std::ios::binary);
    if (!in)
        throw EPrintJobError("无法读取打印文件：" + pdfPath);
    // The whole file is read into memory; PrintPdfStream is the way to send a document while it is
    // being made.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return PrintPdfData(bytes, title);
}

int TRPPrinterDevice::PrintPdfData(const std::string &pdfBytes, const std::string &title)
{
    EnsureLoaded();
    if (index_ < 0)
        throw EPrinterNotFound("没有选择打印机！");
    std::vector<cups::Option> options;
    for (const TJobOption &o : JobOptions())
        options.push_back({o.first, o.second});
    return cups::SubmitJob(toUtf8(printers_[index_]), toUtf8(title), pdfBytes, options);
}

namespace {
// The document's bytes on their way into a job, in chunks rather than Qt's many small writes.
// A failed send is kept and raised after the document is made: Qt's writer does not expect an
// exception from its device.
class TJobDevice : public QIODevice {
public:
    explicit TJobDevice(cups::TJobStream &job) : job_(job) { buffer_.reserve(kChunk); }
    // Sends what is left in the buffer, then raises a failure kept from this or an earlier send.
    // It must be called once the document is complete, since the tail is usually shorter than a
    // chunk and writeData would not send it.
    void Flush()
    {
        if (!error_ && !buffer_.empty()) {
            try {
                job_.Write(buffer_.data(), buffer_.size());
            } catch (...) {
                error_ = std::current_exception();
            }
        }
        buffer_.clear();
        if (error_)
            std::rethrow_exception(error_);
    }
    // Bytes already sent cannot be revisited, so the device declares that it cannot seek.
    bool isSequential() const override { return true; }

protected:
    qint64 writeData(const char *data, qint64 size) override
    {
        // After a failure the bytes are dropped but reported as written, so that Qt runs to the
        // end of the document and Flush can raise the error.
        if (error_)
            return size;
        buffer_.insert(buffer_.end(), data, data + size);
        // The buffer goes out whole, so a chunk can be longer than kChunk: 250 KB held plus a
        // write of 10 KB is sent as 260 KB.
        if (buffer_.size() >= kChunk) {
            try {
                job_.Write(buffer_.data(), buffer_.size());
            } catch (...) {
                error_ = std::current_exception();
            }
            buffer_.clear();
        }
        return size;
    }
    qint64 readData(char *, qint64) override { return -1; }

private:
    static constexpr size_t kChunk = 256 * 1024;
    cups::TJobStream &job_;
    std::vector<char> buffer_;
    std::exception_ptr error_;
};
} // namespace

int TRPPrinterDevice::PrintPdfStream(const std::string &title,
                                     const std::function<void(QIODevice &)> &produce)
{
    EnsureLoaded();
    if (index_ < 0)
        throw EPrinterNotFound("没有选择打印机！");
    std::vector<cups::Option> options;
    for (const TJobOption &o : JobOptions())
        options.push_back({o.first, o.second});
    // The job is created before the document is made, so an unreachable server or a refusal is
    // raised before that work starts. If produce or Flush throws, destroying the stream cancels a
    // job still open.
    cups::TJobStream job(toUtf8(printers_[index_]), toUtf8(title), options);
    TJobDevice device(job);
    device.open(QIODevice::WriteOnly);
    produce(device);
    // Has to precede Finish, which completes the document with only the bytes sent so far.
    device.Flush();
    return job.Finish();
}

bool TRPPrinterDevice::PrintSetupDialog()
{
    if (!setupDialog_)
        return false;
    return setupDialog_(*this);
}

// Follows the Windows convention: with a null output only the number of entries is returned, and
// the caller then passes room for that many. It answers for a listed printer without selecting it,
// in the server's order whatever the sorting. An unknown printer, unreadable capabilities or
// another capability code gives -1.
int TRPPrinterDevice::DeviceCapabilities(const std::string &device, const std::string &,
                                         int capability, void *output)
{
    EnsureLoaded();
    int index = -1;
    for (size_t i = 0; i < printers_.size(); ++i)
        if (printers_[i] == device)
            index = static_cast<int>(i);
    if (index < 0)
        return -1;
    LoadPrinterData(index);
    const TPrinterData &d = *data_[index];
    if (!d.ok)
        return -1;
    switch (capability) {
    case DC_PAPERNAMES:
        if (output)
            for (size_t i = 0; i < d.papers.size(); ++i) {
                // Names lie in fixed slots of 64 bytes. At most 63 are copied into the zeroed
                // slot, so a longer name is cut and still ends in a zero.
                char *slot = static_cast<char *>(output) + 64 * i;
                std::memset(slot, 0, 64);
                std::memcpy(slot, d.papers[i].Name.data(), std::min<size_t>(63, d.papers[i].Name.size()));
            }
        return static_cast<int>(d.papers.size());
    case DC_PAPERSIZE:
        if (output)
            for (size_t i = 0; i < d.papers.size(); ++i)
                static_cast<TPoint *>(output)[i] = TPoint{d.papers[i].Width, d.papers[i].Length};
        return static_cast<int>(d.papers.size());
    case DC_PAPERS:
        if (output)
            for (size_t i = 0; i < d.papers.size(); ++i)
                static_cast<uint16_t *>(output)[i] = static_cast<uint16_t>(d.papers[i].Id);
        return static_cast<int>(d.papers.size());
    case DC_BINS:
        if (output)
            for (size_t i = 0; i < d.bins.size(); ++i)
                static_cast<uint16_t *>(output)[i] = static_cast<uint16_t>(d.bins[i].Id);
        return static_cast<int>(d.bins.size());
    case DC_BINNAMES:
        if (output)
            for (size_t i = 0; i < d.bins.size(); ++i) {
                // Bin names use slots of 24 bytes, with up to 23 copied.
                char *slot = static_cast<char *>(output) + 24 * i;
                std::memset(slot, 0, 24);
                std::memcpy(slot, d.bins[i].Name.data(), std::min<size_t>(23, d.bins[i].Name.size()));
            }
        return static_cast<int>(d.bins.size());
    default:
        return -1;
    }
}

bool TRPPrinterDevice::FindPrinter(const std::string &name)
{
    if (name.empty())
        return false;
    std::vector<cups::PrinterEntry> entries;
    std::string defaultName;
    // Asks the server afresh, so a printer added since the list was loaded is found, without
    // changing the device's lists or selection.
    if (cups::ListPrinters(entries, defaultName)) {
        for (const cups::PrinterEntry &e : entries)
            if (fromUtf8(e.Name) == name)
                return true;
        return false;
    }
    // The server does not answer: the printers the device knows still open.
    return std::find(printers_.begin(), printers_.end(), name) != printers_.end();
}

// The server is asked on each call. A failure returns false and leaves status as the caller passed
// it.
bool TRPPrinterDevice::QueryStatus(const std::string &name, TPrinterStatus &status)
{
    cups::PrinterAttributes attrs;
    if (!cups::GetPrinterAttributes(toUtf8(name), attrs))
        return false;
    status.State = attrs.State;
    status.AcceptingJobs = attrs.Accepting;
    status.Reasons = attrs.Reasons;
    status.StateMessage = fromUtf8(attrs.Message);
    return true;
}

// The one shared device, built on the first call; its printers are read only when something first
// asks for them.
TRPPrinterDevice &PrinterDevice()
{
    static TRPPrinterDevice device;
    return device;
}

void SetServerTimeout(int milliseconds) { cups::SetTimeout(milliseconds); }

} // namespace quillmark::printing
