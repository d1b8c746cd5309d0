/*
 * Condenses a CUPS printer's state, its accepting-jobs flag and its state reasons into one word of
 * status bits. WindowsPrinterStatus takes the first bits from the state and the flag, then passes
 * each reason through ReasonStatusBits and ORs the results in. Bits are only added, so neither the
 * order of the reasons nor a repeated one changes the word.
 */
#include "printing/PrinterStatus.h"

#include <cstring>

namespace quillmark::printing {

uint32_t ReasonStatusBits(const std::string &reason)
{
    std::string base = reason;
    bool error = false;
    for (const char *suffix : {"-report", "-warning", "-error"}) {
        size_t n = std::strlen(suffix);
        // The name must be longer than the suffix, so a reason that is just "-error" stays whole.
        // "media-jam-error" becomes "media-jam" with error set, giving 0x2 | 0x8 = 0xA.
        if (base.size() > n && base.compare(base.size() - n, n, suffix) == 0) {
            error = std::strcmp(suffix, "-error") == 0;
            base.resize(base.size() - n);
            break;
        }
    }
    struct Entry { const char *reason; uint32_t bits; };
    static const Entry table[] = {
        {"paused", PRINTER_STATUS_PAUSED},
        {"moving-to-paused", PRINTER_STATUS_PAUSED},
        {"offline", PRINTER_STATUS_OFFLINE},
        {"shutdown", PRINTER_STATUS_NOT_AVAILABLE},
        {"deleting", PRINTER_STATUS_PENDING_DELETION},
        {"media-jam", PRINTER_STATUS_PAPER_JAM},
        {"media-empty", PRINTER_STATUS_PAPER_OUT},
        {"media-needed", PRINTER_STATUS_PAPER_OUT},
        {"input-tray-missing", PRINTER_STATUS_PAPER_PROBLEM},
        {"door-open", PRINTER_STATUS_DOOR_OPEN},
        {"cover-open", PRINTER_STATUS_DOOR_OPEN},
        {"interlock-open", PRINTER_STATUS_DOOR_OPEN},
        {"toner-empty", PRINTER_STATUS_NO_TONER},
        {"marker-supply-empty", PRINTER_STATUS_NO_TONER},
        {"toner-low", PRINTER_STATUS_TONER_LOW},
        {"marker-supply-low", PRINTER_STATUS_TONER_LOW},
        {"output-area-full", PRINTER_STATUS_OUTPUT_BIN_FULL},
        {"spool-area-full", PRINTER_STATUS_BUSY},
        {"connecting-to-device", PRINTER_STATUS_BUSY},
        {"hold-new-jobs", PRINTER_STATUS_PAUSED},
        {"stopped-partly", PRINTER_STATUS_PAUSED},
        {"stopping", PRINTER_STATUS_PAUSED},
        {"timed-out", PRINTER_STATUS_OFFLINE},
    };
    uint32_t bits = error ? PRINTER_STATUS_ERROR : 0;
    for (const Entry &e : table)
        if (base == e.reason)
            return bits | e.bits;
    // A reason missing from the table still yields the error bit when it ended in "-error", and 0
    // otherwise.
    return bits;
}

uint32_t WindowsPrinterStatus(const TRPPrinterDevice::TPrinterStatus &status)
{
    // Processing only says that the queue works through jobs, and it takes more meanwhile: a
    // problem of the printer shows in its reasons, not in the state.
    uint32_t bits = 0;
    // A state outside 3, 4 and 5, such as 0, counts as not available.
    if (status.State == 5)
        bits |= PRINTER_STATUS_PAUSED;
    else if (status.State != 3 && status.State != 4)
        bits |= PRINTER_STATUS_NOT_AVAILABLE;
    if (!status.AcceptingJobs)
        bits |= PRINTER_STATUS_NOT_AVAILABLE;
    for (const std::string &reason : status.Reasons)
        bits |= ReasonStatusBits(reason);
    return bits;
}

} // namespace quillmark::printing
