/*
 * Talks to the CUPS server for the printer device: it lists queues, reads one queue's state and
 * media, and sends jobs. Each query opens a short-lived connection of its own and reports failure
 * by returning false, while a job stream keeps one connection from creating the job to its end and
 * reports failure by throwing. Capabilities come from the queue's PPD or, failing that, from its
 * IPP attributes, and both readers fill the same structure in points. One timeout setting serves
 * all these connections.
 */
#include "printing/CupsClient.h"

#include "classlib/Gbk.h"
#include "printing/PrintingErrors.h"

#include <cups/cups.h>
#include <cups/ppd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

// The PPD functions are deprecated in libcups but still the only way to read a queue's driver.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace quillmark::printing::cups {
namespace {

// Limits both connecting and, divided by 1000, waiting for an answer. A change reaches only
// connections opened afterwards.
int g_timeoutMs = 3000;

// Returning 0 tells libcups to give up the connection instead of waiting for another period.
int AbortOnTimeout(http_t *, void *) { return 0; }

// One connection per operation, with a connect timeout and an answer timeout.
class Connection {
public:
    Connection()
    {
        // The 1 asks for a blocking connection. A failed connect leaves http_ null, which callers
        // test through get().
        http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                             g_timeoutMs, nullptr);
        if (http_)
            httpSetTimeout(http_, g_timeoutMs / 1000.0, AbortOnTimeout, nullptr);
    }
    ~Connection()
    {
        if (http_)
            httpClose(http_);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    http_t *get() const { return http_; }

private:
    http_t *http_ = nullptr;
};

// Frees the server's answer, which is null when none came. cupsDoRequest frees the request itself,
// so only the answer needs an owner.
struct IppResponse {
    ipp_t *ipp = nullptr;
    ~IppResponse()
    {
        if (ipp)
            ippDelete(ipp);
    }
};

std::string Str(const char *s) { return s ? std::string(s) : std::string(); }

// PPD text is UTF-8 after loading, but a broken file may carry Latin-1 bytes.
std::string Utf8(const char *s)
{
    std::string in = Str(s);
    bool ascii = true;
    for (unsigned char c : in)
        if (c >= 0x80)
            ascii = false;
    if (ascii)
        return in;
    QString q = QString::fromUtf8(in.data(), static_cast<int>(in.size()));
    // Invalid UTF-8 decodes to U+FFFD, which is taken as the sign of Latin-1: a lone byte 0xE9 is
    // then read as é.
    if (q.contains(QChar(0xFFFD)))
        q = QString::fromLatin1(in.data(), static_cast<int>(in.size()));
    QByteArray b = q.toUtf8();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

// The URI only names the queue; the caller's connection decides which server is asked. The coding
// flag percent-encodes special characters, so a space in the name does not break the URI.
std::string PrinterUri(const std::string &name)
{
    char uri[1024];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                     "/printers/%s", name.c_str());
    return uri;
}

// "600x1200dpi" gives 600 and 1200; "600dpi" stops the first pattern at the missing x and gives
// 600 for both. Text that does not start with a number leaves x and y unchanged, so a caller that
// passed 0 can tell that nothing was found.
void ParseResolution(const char *text, int &x, int &y)
{
    if (!text)
        return;
    int a = 0, b = 0;
    if (std::sscanf(text, "%dx%ddpi", &a, &b) == 2) {
        x = a;
        y = b;
    } else if (std::sscanf(text, "%ddpi", &a) == 1) {
        x = y = a;
    }
}

bool ReadPpd(const char *path, Capabilities &caps)
{
    ppd_file_t *ppd = ppdOpenFile(path);
    if (!ppd)
        return false;
    ppdMarkDefaults(ppd);
    caps.FromPpd = true;
    ppd_option_t *pageSize = ppdFindOption(ppd, "PageSize");
    if (!pageSize)
        pageSize = ppdFindOption(ppd, "PageRegion");
    for (int i = 0; i < ppd->num_sizes; ++i) {
        const ppd_size_t &s = ppd->sizes[i];
        if (!std::strcmp(s.name, "Custom"))
            continue;
        Size size;
        size.Key = s.name;
        ppd_choice_t *choice = pageSize ? ppdFindChoice(pageSize, s.name) : nullptr;
        size.Text = choice && choice->text[0] ? Utf8(choice->text) : Str(s.name);
        size.Width = s.width;
        size.Length = s.length;
        size.Left = s.left;
        size.Bottom = s.bottom;
        // A PPD gives the printable area by edges measured from the lower left corner, so the
        // right and top margins are differences: on Letter, 612 by 792 points, a right edge at 594
        // leaves 18 and a top edge at 756 leaves 36.
        size.Right = s.width - s.right;
        size.Top = s.length - s.top;
        caps.Sizes.push_back(size);
    }
    if (pageSize)
        caps.DefaultSize = Str(pageSize->defchoice);
    if (ppd_option_t *slot = ppdFindOption(ppd, "InputSlot")) {
        for (int i = 0; i < slot->num_choices; ++i)
            caps.Slots.push_back({Str(slot->choices[i].choice),
                                  slot->choices[i].text[0] ? Utf8(slot->choices[i].text)
                                                           : Str(slot->choices[i].choice)});
        caps.DefaultSlot = Str(slot->defchoice);
    }
    if (ppd_attr_t *res = ppdFindAttr(ppd, "DefaultResolution", nullptr))
        ParseResolution(res->value, caps.XDpi, caps.YDpi);
    // The attribute wins; the option's default is consulted only when the attribute gave no
    // number.
    if (caps.XDpi <= 0)
        if (ppd_option_t *res = ppdFindOption(ppd, "Resolution"))
            ParseResolution(res->defchoice, caps.XDpi, caps.YDpi);
    if (ppd->variable_sizes) {
        caps.Custom = true;
        // Index 0 is the width and 1 the length.
        for (int i = 0; i < 2; ++i) {
            caps.CustomMin[i] = ppd->custom_min[i];
            caps.CustomMax[i] = ppd->custom_max[i];
        }
        for (int i = 0; i < 4; ++i)
            caps.CustomMargins[i] = ppd->custom_margins[i];
    }
    ppdClose(ppd);
    return true;
}

// Smallest value of an integer attribute, 0 when it is absent. A printer may list several margins
// it supports, and the smallest one bounds its printable area.
int MinAttr(ipp_t *ipp, const char *name)
{
    ipp_attribute_t *a = ippFindAttribute(ipp, name, IPP_TAG_INTEGER);
    if (!a)
        return 0;
    int m = ippGetInteger(a, 0);
    for (int i = 1; i < ippGetCount(a); ++i)
        m = std::min(m, ippGetInteger(a, i));
    return m;
}

// A printer without a PPD: its IPP media and sources.
bool ReadIpp(http_t *http, const std::string &name, Capabilities &caps)
{
    ipp_t *req = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, PrinterUri(name).c_str());
    static const char *const wanted[] = {
        "media-supported", "media-default", "media-source-supported", "media-source-default",
        "printer-resolution-default", "media-bottom-margin-supported", "media-left-margin-supported",
        "media-right-margin-supported", "media-top-margin-supported"};
    ippAddStrings(req, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(sizeof wanted / sizeof *wanted), nullptr, wanted);
    IppResponse resp{cupsDoRequest(http, req, "/")};
    // Codes up to this one are IPP's successes, including answers with ignored or conflicting
    // attributes.
    if (!resp.ipp || ippGetStatusCode(resp.ipp) > IPP_STATUS_OK_CONFLICTING)
        return false;
    // Margins are hundredths of a millimetre.
    const double k = 72.0 / 2540.0;
    // With k, a margin of 423 becomes 12.0 points. Media dimensions below use the same unit, so
    // the 21000 of A4's width becomes 595.3.
    double left = MinAttr(resp.ipp, "media-left-margin-supported") * k;
    double bottom = MinAttr(resp.ipp, "media-bottom-margin-supported") * k;
    double right = MinAttr(resp.ipp, "media-right-margin-supported") * k;
    double top = MinAttr(resp.ipp, "media-top-margin-supported") * k;
    // IPP_TAG_ZERO accepts a value of whatever type, since media may be sent as keywords or as
    // names.
    if (ipp_attribute_t *a = ippFindAttribute(resp.ipp, "media-supported", IPP_TAG_ZERO)) {
        for (int i = 0; i < ippGetCount(a); ++i) {
            std::string key = Str(ippGetString(a, i, nullptr));
            // These two prefixes mark the limits of custom sizes. Their dimensions go into
            // CustomMin or CustomMax, and the entry is kept out of Sizes so that it is not offered
            // as a paper.
            if (key.rfind("custom_min_", 0) == 0 || key.rfind("custom_max_", 0) == 0) {
                pwg_media_t *m = pwgMediaForPWG(key.c_str());
                if (m) {
                    int idx = key.rfind("custom_min_", 0) == 0 ? 0 : 1;
                    double *target = idx == 0 ? caps.CustomMin : caps.CustomMax;
                    target[0] = m->width * k;
                    target[1] = m->length * k;
                    caps.Custom = true;
                }
                continue;
            }
            pwg_media_t *m = pwgMediaForPWG(key.c_str());
            // A name that libcups cannot turn into dimensions is left out.
            if (!m)
                continue;
            Size size;
            size.Key = key;
            // The PPD-style name, such as A4 for iso_a4_210x297mm, is only for showing; Key keeps
            // the IPP name, which is what a job must send.
            size.Text = m->ppd ? Str(m->ppd) : key;
            size.Width = m->width * k;
            size.Length = m->length * k;
            size.Left = left;
            size.Bottom = bottom;
            size.Right = right;
            size.Top = top;
            caps.Sizes.push_back(size);
        }
    }
    if (ipp_attribute_t *a = ippFindAttribute(resp.ipp, "media-default", IPP_TAG_ZERO))
        caps.DefaultSize = Str(ippGetString(a, 0, nullptr));
    if (ipp_attribute_t *a = ippFindAttribute(resp.ipp, "media-source-supported", IPP_TAG_ZERO))
        for (int i = 0; i < ippGetCount(a); ++i) {
            std::string key = Str(ippGetString(a, i, nullptr));
            caps.Slots.push_back({key, key});
        }
    if (ipp_attribute_t *a = ippFindAttribute(resp.ipp, "media-source-default", IPP_TAG_ZERO))
        caps.DefaultSlot = Str(ippGetString(a, 0, nullptr));
    if (ipp_attribute_t *a = ippFindAttribute(resp.ipp, "printer-resolution-default", IPP_TAG_RESOLUTION)) {
        ipp_res_t units;
        int y = 0;
        int x = ippGetResolution(a, 0, &y, &units);
        if (units == IPP_RES_PER_CM) {
            // Dots per centimetre to dots per inch, rounded: 118 gives 299.72, plus 0.5 and cut to
            // 300.
            x = static_cast<int>(x * 2.54 + 0.5);
            y = static_cast<int>(y * 2.54 + 0.5);
        }
        caps.XDpi = x;
        caps.YDpi = y;
    }
    caps.CustomMargins[0] = left;
    caps.CustomMargins[1] = bottom;
    caps.CustomMargins[2] = right;
    caps.CustomMargins[3] = top;
    return true;
}

} // namespace

// Zero or a negative value restores the default of 3000.
void SetTimeout(int milliseconds) { g_timeoutMs = milliseconds > 0 ? milliseconds : 3000; }

bool ListPrinters(std::vector<PrinterEntry> &printers, std::string &defaultName)
{
    printers.clear();
    defaultName.clear();
    Connection conn;
    if (!conn.get())
        return false;
    ipp_t *req = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    static const char *const wanted[] = {"printer-name", "device-uri", "printer-info"};
    ippAddStrings(req, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
    IppResponse resp{cupsDoRequest(conn.get(), req, "/")};
    if (!resp.ipp)
        return false;
    ipp_status_t status = ippGetStatusCode(resp.ipp);
    if (status == IPP_STATUS_ERROR_NOT_FOUND)
        return true; // a server without printers
    if (status > IPP_STATUS_OK_CONFLICTING)
        return false;
    PrinterEntry entry;
    // The answer is one flat run of attributes, in which printers are set apart by attributes of
    // another group or without a name. Such a separator, or the end of the run, completes the
    // current entry. Several separators in a row add nothing, because an entry without a name is
    // dropped.
    auto flush = [&] {
        if (!entry.Name.empty())
            printers.push_back(entry);
        entry = PrinterEntry();
    };
    for (ipp_attribute_t *a = ippFirstAttribute(resp.ipp); a; a = ippNextAttribute(resp.ipp)) {
        const char *name = ippGetName(a);
        if (ippGetGroupTag(a) != IPP_TAG_PRINTER || !name) {
            flush();
            continue;
        }
        if (!std::strcmp(name, "printer-name"))
            entry.Name = Str(ippGetString(a, 0, nullptr));
        else if (!std::strcmp(name, "device-uri"))
            entry.DeviceUri = Str(ippGetString(a, 0, nullptr));
        else if (!std::strcmp(name, "printer-info"))
            entry.Info = Str(ippGetString(a, 0, nullptr));
    }
    flush();
    defaultName = Str(cupsGetDefault2(conn.get()));
    return true;
}

// Nothing is written to attrs until printer-state has been found, so a failed call leaves it as it
// was. When the server omits them, Accepting and Message keep the caller's values, while Reasons
// is emptied.
bool GetPrinterAttributes(const std::string &name, PrinterAttributes &attrs)
{
    Connection conn;
    if (!conn.get())
        return false;
    ipp_t *req = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, PrinterUri(name).c_str());
    static const char *const wanted[] = {"printer-state", "printer-state-reasons",
                                         "printer-is-accepting-jobs", "printer-state-message"};
    ippAddStrings(req, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 4, nullptr, wanted);
    IppResponse resp{cupsDoRequest(conn.get(), req, "/")};
    if (!resp.ipp || ippGetStatusCode(resp.ipp) > IPP_STATUS_OK_CONFLICTING)
        return false;
    ipp_attribute_t *state = ippFindAttribute(resp.ipp, "printer-state", IPP_TAG_ENUM);
    if (!state)
        return false;
    attrs.State = ippGetInteger(state, 0);
    if (ipp_attribute_t *a = ippFindAttribute(resp.ipp, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
        attrs.Accepting = ippGetBoolean(a, 0) != 0;
    attrs.Reasons.clear();
    if (ipp_attribute_t *a = ippFindAttribute(resp.ipp, "printer-state-reasons", IPP_TAG_ZERO))
        for (int i = 0; i < ippGetCount(a); ++i)
            attrs.Reasons.push_back(Str(ippGetString(a, i, nullptr)));
    if (ipp_attribute_t *a = ippFindAttribute(resp.ipp, "printer-state-message", IPP_TAG_ZERO))
        attrs.Message = Str(ippGetString(a, 0, nullptr));
    return true;
}

bool GetCapabilities(const std::string &name, Capabilities &caps)
{
    caps = Capabilities();
    Connection conn;
    if (!conn.get())
        return false;
    // The PPD through our own connection: cupsGetPPD3 may open a second one to "localhost".
    char path[1024];
    // Creates and opens the file in one step. It is unlinked before the result is acted on, so the
    // returns below leave no file behind.
    int fd = cupsTempFd(path, sizeof path);
    if (fd < 0)
        return false;
    std::string resource = "/printers/" + name + ".ppd";
    http_status_t status = cupsGetFd(conn.get(), resource.c_str(), fd);
    ::close(fd);
    bool ok = false;
    if (status == HTTP_STATUS_OK)
        ok = ReadPpd(path, caps);
    ::unlink(path);
    if (ok)
        return true;
    // A missing PPD, or one that was fetched but cannot be parsed, leads on to IPP. Other
    // statuses, such as refused access, end the lookup.
    if (status != HTTP_STATUS_OK && status != HTTP_STATUS_NOT_FOUND)
        return false;
    caps = Capabilities();
    return ReadIpp(conn.get(), name, caps);
}

// A constructor that throws gets no destructor call, so cleaning up falls to Fail, which closes
// the connection and cancels a job already created before it throws.
TJobStream::TJobStream(const std::string &printer, const std::string &title,
                       const std::vector<Option> &options)
    : printer_(printer)
{
    http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                         g_timeoutMs, nullptr);
    if (!http_)
        throw EPrintServerError("无法连接打印服务");
    httpSetTimeout(http_, g_timeoutMs / 1000.0, AbortOnTimeout, nullptr);
    int num = 0;
    cups_option_t *opts = nullptr;
    for (const Option &o : options)
        num = cupsAddOption(o.Name.c_str(), o.Value.c_str(), num, &opts);
    id_ = cupsCreateJob(http_, printer_.c_str(), title.c_str(), num, opts);
    cupsFreeOptions(num, opts);
    // cupsCreateJob gives 0 when it fails; Cancel, called by Fail, then has no job to cancel and
    // only closes the connection.
    if (id_ <= 0)
        Fail("打印任务被拒绝：");
    // HTTP_STATUS_CONTINUE means the server is ready for the document's bytes. The final 1
    // declares this to be the job's last document.
    if (cupsStartDocument(http_, printer_.c_str(), id_, "document", CUPS_FORMAT_PDF, 1) !=
        HTTP_STATUS_CONTINUE)
        Fail("打印文档被拒绝：");
}

TJobStream::~TJobStream()
{
    Cancel();
}

// After Finish, Cancel or a failure the stream takes no more data. An empty write sends nothing.
void TJobStream::Write(const char *data, size_t size)
{
    if (!http_ || finished_)
        throw EPrintJobError("打印数据发送失败：");
    if (size > 0 && cupsWriteRequestData(http_, data, size) != HTTP_STATUS_CONTINUE)
        Fail("打印数据发送失败：");
}

int TJobStream::Finish()
{
    if (!http_ || finished_)
        throw EPrintJobError("打印任务被拒绝：");
    if (cupsFinishDocument(http_, printer_.c_str()) != IPP_STATUS_OK)
        Fail("打印任务被拒绝：");
    // Turns the destructor's Cancel into a no-op; without it the accepted job would be cancelled
    // when the stream goes away.
    finished_ = true;
    httpClose(http_);
    http_ = nullptr;
    return id_;
}

void TJobStream::Cancel()
{
    if (finished_)
        return;
    // Set before the cleanup so that it runs once: after a failed Write or Finish the destructor
    // calls Cancel again and returns at the check above.
    finished_ = true;
    // The document request is still open on this connection: closing it discards what the server
    // has of the document, and the job is cancelled over a connection of its own.
    if (http_)
        httpClose(http_);
    http_ = nullptr;
    if (id_ > 0) {
        Connection conn;
        if (conn.get())
            cupsCancelJob2(conn.get(), printer_.c_str(), id_, 0);
    }
}

void TJobStream::Fail(const char *what)
{
    // Fetched before Cancel, whose own traffic with the server can replace libcups' last error.
    std::string reason = classlib::fromUtf8(Str(cupsLastErrorString()));
    Cancel();
    throw EPrintJobError(std::string(what) + reason);
}

int SubmitJob(const std::string &printer, const std::string &title, const std::string &bytes,
              const std::vector<Option> &options)
{
    TJobStream job(printer, title, options);
    job.Write(bytes.data(), bytes.size());
    return job.Finish();
}

} // namespace quillmark::printing::cups
