// The printer device with no printer: an empty server, a socket without a server, and a server
// that accepts connections but never answers.
#include "printing/PrinterDevice.h"

#include "TestEnv.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace quillmark::printing;
using namespace quillmark::test;

namespace {

// Holds a device that has found no printer to one fixed set of answers, shared by three tests that
// reach that state differently: a server with no queues, a socket path where nothing listens, and
// a listener that stays silent. Where a test redirects libcups, it does so before constructing the
// device, because the device is checked straight after construction. Those tests hold a guard
// whose destructor puts the server name back, even when a failed assertion ends the test early.
void ExpectNoPrinter(TRPPrinterDevice &dev)
{
    EXPECT_TRUE(dev.Printers().empty());
    EXPECT_EQ(dev.PrinterIndex(), -1);
    EXPECT_EQ(dev.DeviceName(), "");
    EXPECT_EQ(dev.Port(), "");
    EXPECT_FALSE(dev.HasDevMode());
    EXPECT_EQ(dev.DevMode(), nullptr);
    EXPECT_EQ(dev.LockDevMode(), nullptr);
    EXPECT_TRUE(dev.Papers().empty());
    EXPECT_TRUE(dev.Bins().empty());
    EXPECT_FALSE(dev.SelectPrinter("Office", true));
    EXPECT_FALSE(dev.SelectPaper("A4", false));
    EXPECT_FALSE(dev.SelectBin("Auto", false));
    dev.SetPaperSize(9, 1000, 1000);  // nothing to set, nothing breaks
    // Measurements keep usable values without a printer: 100 dpi, no offset, and a Letter sheet of
    // 8.5 by 11 in.
    EXPECT_EQ(dev.GetDeviceCaps(LOGPIXELSX), 100);
    EXPECT_EQ(dev.GetDeviceCaps(LOGPIXELSY), 100);
    EXPECT_EQ(dev.GetDeviceCaps(PHYSICALOFFSETX), 0);
    EXPECT_DOUBLE_EQ(dev.PaperWidthInch(), 8.5);
    EXPECT_DOUBLE_EQ(dev.PaperHeightInch(), 11.0);
    EXPECT_EQ(dev.DeviceCapabilities("Office", "", DC_PAPERS, nullptr), -1);
    EXPECT_THROW(dev.PrintPdfData("%PDF-1.4", "x"), EPrinterNotFound);
    EXPECT_FALSE(dev.FindPrinter("Office"));
    TRPPrinterDevice::TPrinterStatus status;
    EXPECT_FALSE(dev.QueryStatus("Office", status));
}

// Restores the server of the environment after a test that points libcups elsewhere.
struct ServerGuard {
    // A copy is needed, because cupsServer returns a pointer to libcups' own storage, which a
    // later cupsSetServer changes.
    std::string saved = cupsServer();
    ~ServerGuard()
    {
        cupsSetServer(saved.c_str());
        SetServerTimeout(3000);
    }
};

} // namespace

TEST(PrinterDeviceNoPrinter, EmptyServer)
{
    TRPPrinterDevice dev;
    ExpectNoPrinter(dev);
    EXPECT_TRUE(PrinterDevice().Printers().empty());
}

TEST(PrinterDeviceNoPrinter, SocketWithoutServer)
{
    ServerGuard guard;
    const std::string sock = ScratchDir("device-nosock") + "/none.sock";
    cupsSetServer(sock.c_str());
    TRPPrinterDevice dev;
    ExpectNoPrinter(dev);
}

TEST(PrinterDeviceNoPrinter, ServerThatNeverAnswersTimesOut)
{
    ServerGuard guard;
    const std::string sock = ScratchDir("device-silent") + "/silent.sock";
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", sock.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(fd, 8), 0);  // accepted by the kernel, never read
    cupsSetServer(sock.c_str());
    // Connecting succeeds here, so it is the wait for a reply that must run out; 300 keeps it
    // shorter than the 3000 that the guard puts back.
    SetServerTimeout(300);
    TRPPrinterDevice dev;
    ExpectNoPrinter(dev);
    ::close(fd);
}
