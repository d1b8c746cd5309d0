#pragma once
// The spooler status word of a CUPS printer: the Windows PRINTER_STATUS_* bits that its state
// and state reasons stand for. A printer prints at once only when the word is 0.
#include "printing/PrinterDevice.h"

#include <cstdint>
#include <string>

namespace quillmark::printing {

constexpr uint32_t PRINTER_STATUS_PAUSED = 0x1;
constexpr uint32_t PRINTER_STATUS_ERROR = 0x2;
constexpr uint32_t PRINTER_STATUS_PENDING_DELETION = 0x4;
constexpr uint32_t PRINTER_STATUS_PAPER_JAM = 0x8;
constexpr uint32_t PRINTER_STATUS_PAPER_OUT = 0x10;
constexpr uint32_t PRINTER_STATUS_PAPER_PROBLEM = 0x40;
constexpr uint32_t PRINTER_STATUS_OFFLINE = 0x80;
constexpr uint32_t PRINTER_STATUS_BUSY = 0x200;
constexpr uint32_t PRINTER_STATUS_PRINTING = 0x400;
constexpr uint32_t PRINTER_STATUS_OUTPUT_BIN_FULL = 0x800;
constexpr uint32_t PRINTER_STATUS_NOT_AVAILABLE = 0x1000;
constexpr uint32_t PRINTER_STATUS_PROCESSING = 0x4000;
constexpr uint32_t PRINTER_STATUS_TONER_LOW = 0x20000;
constexpr uint32_t PRINTER_STATUS_NO_TONER = 0x40000;
constexpr uint32_t PRINTER_STATUS_USER_INTERVENTION = 0x100000;
constexpr uint32_t PRINTER_STATUS_DOOR_OPEN = 0x400000;

// The bits of one state reason ("media-jam-error", "paused", "toner-low-warning"); 0 for
// reasons that do not keep a job from printing ("none", "cups-insecure-filter-warning").
uint32_t ReasonStatusBits(const std::string &reason);
// The whole word: state (5 stopped; 3 idle and 4 processing add nothing), accepting jobs, and
// every reason.
uint32_t WindowsPrinterStatus(const TRPPrinterDevice::TPrinterStatus &status);

} // namespace quillmark::printing
