/*
 * Answers whether printers exist and whether a named one can take a job, by asking the printer
 * device. The two public state checks share CheckState and differ only in the message table they
 * pass in. It goes through finding, querying and judging the status, and the first step that fails
 * picks the message.
 */
#include "output/PrinterCheck.h"

#include "printing/PrinterDevice.h"
#include "printing/PrinterStatus.h"

namespace quillmark::output {
namespace {

// Each pair holds the text before and after the printer's name.
struct Messages {
    const char *notFound[2];
    const char *offline[2];
    const char *unavailable[2];
};

// On success msg is not touched, so callers must go by the result and not by an empty msg.
bool CheckState(const std::string &name, std::string &msg, const Messages &m)
{
    bool result = false;
    try {
        printing::TRPPrinterDevice &device = printing::PrinterDevice();
        // "Opening" the printer is finding it among the printers the server (or the device) knows.
        if (!device.FindPrinter(name)) {
            msg = m.notFound[0] + name + m.notFound[1];
            return false;
        }
        printing::TRPPrinterDevice::TPrinterStatus status;
        if (!device.QueryStatus(name, status))
            msg = m.offline[0] + name + m.offline[1];
        else if (printing::WindowsPrinterStatus(status) == 0)
            result = true;
        else
            msg = m.unavailable[0] + name + m.unavailable[1];
    } catch (...) {
        // An exception counts as a failed check and does not reach the caller; msg keeps what it
        // held at that moment.
        result = false;
    }
    return result;
}

} // namespace

bool HasPrinters()
{
    try {
        return !printing::PrinterDevice().Printers().empty();
    } catch (...) {
        return false;
    }
}

// A device of its own is built for the query, so the global one keeps its list and selection.
// Unlike in HasPrinters, exceptions pass on to the caller.
bool PrinterInstalled()
{
    printing::TRPPrinterDevice fresh;
    return !fresh.Printers().empty();
}

bool CheckPrinterState(const std::string &PrinterName, std::string &Msg)
{
    static const Messages m{{"没有找到当前打印机：【", "】！"},
                            {"当前打印机：【", "】没有联机！"},
                            {"当前打印机：【", "】当前状态信息：不可用！"}};
    return CheckState(PrinterName, Msg, m);
}

bool CheckPrinterStateEx(const std::string &PrinterName, std::string &Msg)
{
    static const Messages m{{"没有找到当前打印机:[", "]！"},
                            {"当前打印机:[", "]没有联机！"},
                            {"当前打印机:[", "]当前状态信息:不可用！"}};
    return CheckState(PrinterName, Msg, m);
}

} // namespace quillmark::output
