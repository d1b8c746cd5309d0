#pragma once
// Small layer over libcups used by the printer device: connections with timeouts, the printer
// list, one printer's attributes, its PPD or IPP media, and jobs. Text here is UTF-8.
#include <cstddef>
#include <string>
#include <vector>

struct _http_s;   // libcups' http_t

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
// One job with one PDF document that is sent while it is made: the constructor creates the job
// and starts its document, Write sends the next bytes, Finish completes the document and returns
// the job id. A job not finished is cancelled (also when Write or Finish fail, and when the
// stream is destroyed first), so a document that fails half-way is never printed. Throws
// EPrintServerError when the server is unreachable, EPrintJobError when it refuses.
class TJobStream {
public:
    TJobStream(const std::string &printer, const std::string &title, const std::vector<Option> &options);
    ~TJobStream();
    TJobStream(const TJobStream &) = delete;
    TJobStream &operator=(const TJobStream &) = delete;
    void Write(const char *data, size_t size);
    int Finish();
    void Cancel();
    int Id() const { return id_; }

private:
    [[noreturn]] void Fail(const char *what);
    std::string printer_;
    ::_http_s *http_ = nullptr;
    int id_ = 0;
    bool finished_ = false;
};

// Sends one document as one job; returns the job id, throws EPrintJobError / EPrintServerError.
int SubmitJob(const std::string &printer, const std::string &title, const std::string &bytes,
              const std::vector<Option> &options);

void SetTimeout(int milliseconds);

} // namespace quillmark::printing::cups
