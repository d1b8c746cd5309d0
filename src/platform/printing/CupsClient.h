#pragma once
// Small layer over libcups used by the printer device: connections with timeouts, the printer
// list, one printer's attributes, its PPD or IPP media, and jobs. Text here is UTF-8.
#include <string>
#include <vector>

namespace quillmark::printing::cups {

struct PrinterEntry {
    std::string Name;
    std::string DeviceUri;
    std::string Info;
};

// False when the server does not answer; otherwise the printers and the default destination.
bool ListPrinters(std::vector<PrinterEntry> &printers, std::string &defaultName);

struct PrinterAttributes {
    int State = 0;
    bool Accepting = false;
    std::vector<std::string> Reasons;
    std::string Message;
};
bool GetPrinterAttributes(const std::string &name, PrinterAttributes &attrs);

struct Size {
    std::string Key;
    std::string Text;
    double Width = 0, Length = 0;                       // points
    double Left = 0, Bottom = 0, Right = 0, Top = 0;    // unprintable margins, points
};
struct Slot {
    std::string Key;
    std::string Text;
};
struct Capabilities {
    bool FromPpd = false;
    std::vector<Size> Sizes;
    std::string DefaultSize;
    std::vector<Slot> Slots;
    std::string DefaultSlot;
    int XDpi = 0, YDpi = 0;
    bool Custom = false;
    double CustomMin[2] = {0, 0}, CustomMax[2] = {0, 0};   // points
    double CustomMargins[4] = {0, 0, 0, 0};                // left bottom right top, points
};
// False when the server does not answer or knows no such printer.
bool GetCapabilities(const std::string &name, Capabilities &caps);

struct Option {
    std::string Name, Value;
};
// Sends one document as one job; returns the job id, throws EPrintJobError / EPrintServerError.
int SubmitJob(const std::string &printer, const std::string &title, const std::string &bytes,
              const std::vector<Option> &options);

void SetTimeout(int milliseconds);

} // namespace quillmark::printing::cups
