// Which CUPS states and reasons make a printer's spooler status non-zero.
#include "printing/PrinterStatus.h"

#include <gtest/gtest.h>

using namespace quillmark::printing;

// Checks, row by row, how a printer's IPP state, its accepting flag and its reason keywords
// combine into one word of Windows status bits. Each table row is copied into a status record and
// passed to WindowsPrinterStatus, with no print server involved. The states are the IPP numbers 3
// for idle, 4 for processing and 5 for stopped.
struct StatusCase {
    int state;
    bool accepting;
    std::vector<std::string> reasons;
    uint32_t bits;
};

class PrinterStatusWord : public ::testing::TestWithParam<StatusCase> {};

TEST_P(PrinterStatusWord, MapsStateAndReasons)
{
    const StatusCase &c = GetParam();
    TRPPrinterDevice::TPrinterStatus s;
    s.State = c.state;
    s.AcceptingJobs = c.accepting;
    s.Reasons = c.reasons;
    // The whole word is compared, so a stray extra bit fails a row just as a missing one does.
    EXPECT_EQ(WindowsPrinterStatus(s), c.bits);
}

// A reason is read as a keyword plus a severity suffix. "media-empty-error" gives PAPER_OUT and
// ERROR, while "media-empty-warning" gives PAPER_OUT alone. An unknown keyword counts only with
// "-error", and a bare "-error" with no keyword gives 0. Bits from several reasons are combined
// with OR. State 5 reports PAUSED even without a reason, and state 0 reports NOT_AVAILABLE even
// though jobs are accepted.
INSTANTIATE_TEST_SUITE_P(Table, PrinterStatusWord, ::testing::Values(
    StatusCase{3, true, {"none"}, 0},
    StatusCase{3, true, {}, 0},
    StatusCase{3, true, {"cups-insecure-filter-warning"}, 0},
    StatusCase{3, true, {"media-low-warning"}, 0},
    StatusCase{3, true, {"paused"}, PRINTER_STATUS_PAUSED},
    StatusCase{5, true, {"paused"}, PRINTER_STATUS_PAUSED},
    StatusCase{5, true, {"none"}, PRINTER_STATUS_PAUSED},
    // Processing (a job in its filters or backend) is ready; its reasons still count.
    StatusCase{4, true, {"none"}, 0},
    StatusCase{4, true, {}, 0},
    StatusCase{4, true, {"cups-waiting-for-job-completed"}, 0},
    StatusCase{4, false, {"none"}, PRINTER_STATUS_NOT_AVAILABLE},
    StatusCase{4, true, {"offline-report"}, PRINTER_STATUS_OFFLINE},
    StatusCase{4, true, {"paused"}, PRINTER_STATUS_PAUSED},
    StatusCase{4, true, {"media-empty-error"}, PRINTER_STATUS_PAPER_OUT | PRINTER_STATUS_ERROR},
    StatusCase{4, true, {"door-open-report"}, PRINTER_STATUS_DOOR_OPEN},
    StatusCase{4, true, {"toner-empty-warning"}, PRINTER_STATUS_NO_TONER},
    StatusCase{4, true, {"connecting-to-device"}, PRINTER_STATUS_BUSY},
    StatusCase{4, true, {"something-new-error"}, PRINTER_STATUS_ERROR},
    StatusCase{3, false, {"none"}, PRINTER_STATUS_NOT_AVAILABLE},
    StatusCase{3, true, {"offline-report"}, PRINTER_STATUS_OFFLINE},
    StatusCase{3, true, {"offline-error"}, PRINTER_STATUS_OFFLINE | PRINTER_STATUS_ERROR},
    StatusCase{3, true, {"media-jam-error"}, PRINTER_STATUS_PAPER_JAM | PRINTER_STATUS_ERROR},
    StatusCase{3, true, {"media-empty-warning"}, PRINTER_STATUS_PAPER_OUT},
    StatusCase{3, true, {"toner-low-report"}, PRINTER_STATUS_TONER_LOW},
    StatusCase{3, true, {"door-open-report", "none"}, PRINTER_STATUS_DOOR_OPEN},
    StatusCase{3, true, {"something-new-error"}, PRINTER_STATUS_ERROR},
    StatusCase{3, true, {"something-new-report"}, 0},
    StatusCase{3, true, {"other-error", "toner-empty-warning"}, PRINTER_STATUS_ERROR | PRINTER_STATUS_NO_TONER},
    StatusCase{3, true, {"-error"}, 0},
    StatusCase{0, true, {}, PRINTER_STATUS_NOT_AVAILABLE}));
