#pragma once
// The process's one printer device, on CUPS: installed printers, their papers, paper sources,
// resolution and margins, a device-mode record per selected printer, and print jobs.
//
// Text is GBK. Paper ids and bin ids are the Windows numbers that stored settings and hosts know
// (A4 9, Letter 1, ...; a user-defined size 256). Sizes are tenths of a millimetre, portrait.
// The device never hangs on a dead print server: every request has a short timeout, and a server
// that does not answer looks like one with no printers.
#include "printing/PrintingErrors.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QIODevice;

namespace quillmark::printing {

// dmFields flags.
constexpr uint32_t DM_ORIENTATION = 0x1;
constexpr uint32_t DM_PAPERSIZE = 0x2;
constexpr uint32_t DM_PAPERLENGTH = 0x4;
constexpr uint32_t DM_PAPERWIDTH = 0x8;
constexpr uint32_t DM_COPIES = 0x100;
constexpr uint32_t DM_DEFAULTSOURCE = 0x200;
constexpr uint32_t DM_PRINTQUALITY = 0x400;
constexpr uint32_t DM_YRESOLUTION = 0x2000;

constexpr int16_t DMORIENT_PORTRAIT = 1;
constexpr int16_t DMORIENT_LANDSCAPE = 2;

constexpr int16_t DMPAPER_LETTER = 1;
constexpr int16_t DMPAPER_A4 = 9;
constexpr int16_t DMPAPER_USER = 256;

constexpr int16_t DMBIN_UPPER = 1;
constexpr int16_t DMBIN_LOWER = 2;
constexpr int16_t DMBIN_MIDDLE = 3;
constexpr int16_t DMBIN_MANUAL = 4;
constexpr int16_t DMBIN_ENVELOPE = 5;
constexpr int16_t DMBIN_ENVMANUAL = 6;
constexpr int16_t DMBIN_AUTO = 7;
constexpr int16_t DMBIN_TRACTOR = 8;
constexpr int16_t DMBIN_SMALLFMT = 9;
constexpr int16_t DMBIN_LARGEFMT = 10;
constexpr int16_t DMBIN_LARGECAPACITY = 11;
constexpr int16_t DMBIN_CASSETTE = 14;
constexpr int16_t DMBIN_FORMSOURCE = 15;
constexpr int16_t DMBIN_USER = 256;

// GetDeviceCaps indexes.
constexpr int HORZRES = 8;          // printable width in pixels
constexpr int VERTRES = 10;         // printable height in pixels
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int PHYSICALWIDTH = 110;  // paper width in pixels
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112; // unprintable left margin in pixels
constexpr int PHYSICALOFFSETY = 113; // unprintable top margin in pixels

// DeviceCapabilities queries.
constexpr int DC_PAPERS = 2;      // output: uint16_t per paper (its id)
constexpr int DC_PAPERSIZE = 3;   // output: TPoint per paper (width, length in tenths of a mm)
constexpr int DC_BINS = 6;        // output: uint16_t per bin (its id)
constexpr int DC_BINNAMES = 12;   // output: char[24] per bin, zero-terminated GBK
constexpr int DC_PAPERNAMES = 16; // output: char[64] per paper, zero-terminated GBK

struct TPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// The device-mode record of the selected printer (the members that the library uses).
// Sizes are 16-bit as in the system's record: read them sign-extended.
struct TDevMode {
    uint32_t dmFields = 0;
    int16_t dmOrientation = DMORIENT_PORTRAIT;
    int16_t dmPaperSize = 0;      // paper id; DMPAPER_USER with dmPaperWidth/dmPaperLength
    int16_t dmPaperLength = 0;    // tenths of a millimetre
    int16_t dmPaperWidth = 0;     // tenths of a millimetre
    int16_t dmDefaultSource = 0;  // bin id
    int16_t dmCopies = 1;
    int16_t dmPrintQuality = 0;   // x resolution in dpi
    int16_t dmYResolution = 0;    // y resolution in dpi
};

// One paper form of a printer.
struct TPaperInfo {
    std::string Name;       // as the user sees it ("A4", "Envelope #10")
    int Id = 0;             // Windows paper id; forms without one get 257, 258, ... in list order
    int Width = 0;          // tenths of a millimetre, portrait
    int Length = 0;
    std::string Key;        // the server's keyword for it ("A4", "Env10", "iso_a4_210x297mm")
    // Unprintable margins in points (1/72 in), portrait.
    double MarginLeft = 0, MarginBottom = 0, MarginRight = 0, MarginTop = 0;
};

// One paper source of a printer.
struct TBinInfo {
    std::string Name;       // as the user sees it ("Tray 1")
    int Id = 0;             // Windows bin id; unknown sources get 257, 258, ... in list order
    std::string Key;        // the server's keyword ("Tray1", "tray-1")
};

enum class TDeviceState { None, InformationContext, DeviceContext };

// One job option as sent to the print server ("media", "A4").
using TJobOption = std::pair<std::string, std::string>;

class TRPPrinterDevice {
public:
    TRPPrinterDevice();
    ~TRPPrinterDevice();
    TRPPrinterDevice(const TRPPrinterDevice &) = delete;
    TRPPrinterDevice &operator=(const TRPPrinterDevice &) = delete;

    // --- Printers. The list is read from the print server on first use; at that moment the
    // server's default destination (or the first printer) is selected.
    // Installed printers (queue names). Empty when there is none or the server does not answer.
    const std::vector<std::string> &Printers();
    // Reads the printers again and selects the default one (drops the device-mode record).
    void Refresh();
    // Reads the list of printers again, keeping the selection: a selected printer that is still
    // installed stays selected with its device-mode record; when it is gone, the default printer
    // (or the first) is selected with its defaults, as on first use. A server that does not
    // answer leaves the list as it was.
    void RefreshPrinters();
    // Index of the selected printer in Printers(), -1 when none.
    int PrinterIndex();
    // The selected printer's device name (queue name), '' when none.
    std::string DeviceName();
    // The selected printer's port (its device URI), '' when the server does not tell.
    std::string Port();
    // The selected printer's description ("printer-info"), '' when none.
    std::string Description();
    // Selects a printer by name. Exact: a name containing " on " matches the first printer whose
    // "%s on %s" text (device, port) contains it, ignoring ASCII case; any other name must equal a
    // device name. Not exact: the first device name containing the name, ignoring case.
    // False (and nothing changes) when nothing matches.
    bool SelectPrinter(const std::string &name, bool exact);
    // Selects by index into Printers(); false when out of range.
    bool SelectPrinterIndex(int index);

    // --- Papers and bins of the selected printer.
    // The lists follow the current sort switch; the switch stays across printer changes.
    const std::vector<TPaperInfo> &Papers();
    const std::vector<TBinInfo> &Bins();
    std::vector<std::string> PaperNames();
    std::vector<std::string> BinNames();
    void SetPapersSorted(bool sorted);   // by name, ignoring ASCII case; stable
    bool PapersSorted() const { return papersSorted_; }
    void SetBinsSorted(bool sorted);
    bool BinsSorted() const { return binsSorted_; }
    // Not exact: the first list entry whose name contains the name (ignoring case); exact: the
    // entry whose name equals it (ignoring case). Writes dmPaperSize / dmDefaultSource with its
    // flag and sets DevModeChanged. False (nothing changes) when nothing matches.
    bool SelectPaper(const std::string &name, bool exact);
    bool SelectBin(const std::string &name, bool exact);
    // The paper entry with that id, nullptr when none.
    const TPaperInfo *FindPaper(int id);
    // User-defined sizes (a custom page size on the printer) and their limits in tenths of a mm.
    bool AllowsUserSize();
    int UserSizeMinWidth();
    int UserSizeMinLength();
    int UserSizeMaxWidth();
    int UserSizeMaxLength();

    // --- Device-mode record. Filled from the printer's defaults when a printer is selected.
    bool HasDevMode();
    // Read access; nullptr when there is no printer.
    const TDevMode *DevMode();
    // Write access between LockDevMode and UnlockDevMode; nullptr when there is no record.
    TDevMode *LockDevMode();
    void UnlockDevMode();
    // Set after a change so that the next output uses the changed record.
    bool DevModeChanged() const { return devModeChanged_; }
    void SetDevModeChanged(bool changed) { devModeChanged_ = changed; }
    // The paper setter: width and length (tenths of a mm) both non-zero select a user size of
    // those dimensions when the printer allows one; otherwise the size code is selected and
    // width and length are cleared. Sets DevModeChanged. Nothing happens without a record.
    void SetPaperSize(int sizeCode, int width, int length);

    // --- Geometry of the current paper and orientation.
    // The current form: the record's user size, the paper with the record's id, or the
    // printer's default paper; width and length in tenths of a mm, portrait.
    TPaperInfo CurrentPaper();
    bool Landscape();
    // Paper size in inches after the orientation swap (8.5 x 11 when there is no printer).
    double PaperWidthInch();
    double PaperHeightInch();
    // Resolution in dots per inch (100 when the printer gives none).
    int XDPI();
    int YDPI();
    // LOGPIXELSX/Y, PHYSICALOFFSETX/Y, PHYSICALWIDTH/HEIGHT, HORZRES, VERTRES; 0 for others.
    int GetDeviceCaps(int index);

    // --- State, copies.
    TDeviceState State() const { return state_; }
    // Puts the device into its information-context state; an open device context stays.
    void EnsureInformationContext();
    void SetState(TDeviceState state) { state_ = state; }
    int Copies() const { return copies_; }
    void SetCopies(int copies) { copies_ = copies; }

    // --- Jobs. A PDF (rendered at the device's resolution) becomes one job on the selected
    // printer named by title, with the options of JobOptions(). Returns the job id.
    // Throws EPrinterNotFound without a printer, EPrintJobError when the server refuses the job.
    int PrintPdfFile(const std::string &pdfPath, const std::string &title);
    int PrintPdfData(const std::string &pdfBytes, const std::string &title);
    // One job whose PDF is sent while `produce` writes it into the device it gets (nothing of it
    // is kept). The job is only completed when `produce` returns: when it or the server fails,
    // the job is cancelled, never printed, and the error is raised.
    int PrintPdfStream(const std::string &title, const std::function<void(QIODevice &)> &produce);
    // What a job gets from the record: media (or a custom size), input slot, orientation, copies.
    std::vector<TJobOption> JobOptions();

    // --- The print-setup dialog: the page-setup layer installs it; false when none is installed
    // or the user cancelled. Afterwards the device uses the printer and settings chosen there.
    using TPrintSetupDialog = std::function<bool(TRPPrinterDevice &)>;
    void SetPrintSetupDialog(TPrintSetupDialog dialog) { setupDialog_ = std::move(dialog); }
    bool PrintSetupDialog();

    // --- Queries for any installed printer (device name; the port is not needed).
    // DC_PAPERNAMES, DC_PAPERSIZE, DC_PAPERS, DC_BINS, DC_BINNAMES into output (may be nullptr);
    // returns the number of entries, -1 for an unknown printer or capability.
    int DeviceCapabilities(const std::string &device, const std::string &port, int capability,
                           void *output);

    // The server's view of one printer, for the printer checks.
    struct TPrinterStatus {
        int State = 0;                      // printer-state: 3 idle, 4 processing, 5 stopped
        bool AcceptingJobs = false;
        std::vector<std::string> Reasons;   // printer-state-reasons ("none", "paused", ...)
        std::string StateMessage;
    };
    // True when the printer is known to the device (a fresh list, or the last one when the
    // server does not answer).
    bool FindPrinter(const std::string &name);
    // Asks the server for the printer's attributes now; false when it does not answer or the
    // printer is gone.
    bool QueryStatus(const std::string &name, TPrinterStatus &status);

    struct TPrinterData;

private:
    void EnsureLoaded();
    // Reads the server's list of printers, keeping the selected printer when it is still listed
    // (else the default one is selected); changes nothing when the server does not answer.
    void ReadPrinterList();
    void ForgetSelection();
    void LoadPrinterData(int index);
    void ApplyDefaults();
    void Resort();
    TPrinterData *Current();

    bool loaded_ = false;
    std::vector<std::string> printers_;
    std::vector<std::string> ports_;
    std::vector<std::string> infos_;
    std::string defaultName_;
    int index_ = -1;
    std::vector<TPrinterData *> data_;   // per printer, read on first use
    std::vector<TPaperInfo> papers_;     // of the selected printer, in the current order
    std::vector<TBinInfo> bins_;
    bool papersSorted_ = false;
    bool binsSorted_ = false;
    bool hasDevMode_ = false;
    TDevMode devMode_;
    bool devModeChanged_ = false;
    int locks_ = 0;
    TDeviceState state_ = TDeviceState::None;
    int copies_ = 1;
    TPrintSetupDialog setupDialog_;
};

// The global device of the process.
TRPPrinterDevice &PrinterDevice();

// Timeout of one request to the print server, in milliseconds (default 3000).
void SetServerTimeout(int milliseconds);

} // namespace quillmark::printing
