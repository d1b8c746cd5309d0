// Reading the printer list again (RefreshPrinters) against a print server of this test's own:
// new and removed queues, the selection and its device-mode record, a server that goes away.
#include "printing/PrinterDevice.h"

#include "support/CupsTestUtil.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <algorithm>

using namespace quillmark::printing;
using namespace quillmark::test;

namespace {

// Exercises rereading the printer list while queues change behind a live device. Each test starts
// with a default queue, Main, on a private server, constructs a device, changes the server or
// redirects libcups, and then calls RefreshPrinters. The outcomes differ by cause: a selection
// that still exists keeps its edited record, a removed one gives way to the default, an empty list
// clears the device, and a failed read changes nothing.
class RefreshPrinters : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Started());
        saved = cupsServer();
        cupsSetServer(server.Socket().c_str());
        ASSERT_TRUE(server.AddQueue("Main"));
        ASSERT_EQ(server.Run("lpadmin -d Main"), 0);
    }
    void TearDown() override { cupsSetServer(saved.c_str()); }
    static bool Has(TRPPrinterDevice &dev, const std::string &name)
    {
        const auto &p = dev.Printers();
        return std::find(p.begin(), p.end(), name) != p.end();
    }
    cups::OwnServer server{"device-refresh-printers"};
    std::string saved;
};

} // namespace

TEST_F(RefreshPrinters, NewQueuesAppearAndTheSelectionStaysWithItsRecord)
{
    ASSERT_TRUE(server.AddQueue("Side"));
    TRPPrinterDevice dev;
    ASSERT_TRUE(dev.SelectPrinter("Side", true));
    TDevMode *dm = dev.LockDevMode();
    ASSERT_NE(dm, nullptr);
    // An edit to the record that a plain reselection of the printer could lose; it serves as the
    // marker checked after the refresh.
    dm->dmOrientation = DMORIENT_LANDSCAPE;
    dev.UnlockDevMode();
    dev.SetDevModeChanged(true);
    ASSERT_TRUE(server.AddQueue("Added"));
    EXPECT_FALSE(Has(dev, "Added"));   // read once, until asked again

    dev.RefreshPrinters();
    EXPECT_TRUE(Has(dev, "Added"));
    EXPECT_EQ(dev.DeviceName(), "Side");
    // A new queue may shift positions in the list, so the index is checked through the name it
    // leads to, not against its old value.
    EXPECT_EQ(dev.Printers()[dev.PrinterIndex()], "Side");
    EXPECT_TRUE(dev.Landscape());
    EXPECT_TRUE(dev.DevModeChanged());
    EXPECT_EQ(dev.Papers().size(), 7u);
}

TEST_F(RefreshPrinters, ARemovedSelectionFallsBackToTheDefaultPrinter)
{
    ASSERT_TRUE(server.AddQueue("Gone"));
    TRPPrinterDevice dev;
    ASSERT_TRUE(dev.SelectPrinter("Gone", true));
    // Leaves a paper choice in the record of the queue about to vanish; none of it may carry over
    // to Main.
    ASSERT_TRUE(dev.SelectPaper("Letter", true));
    ASSERT_EQ(server.Run("lpadmin -x Gone"), 0);

    dev.RefreshPrinters();
    EXPECT_FALSE(Has(dev, "Gone"));
    EXPECT_FALSE(dev.SelectPrinter("Gone", true));
    EXPECT_EQ(dev.DeviceName(), "Main");
    EXPECT_FALSE(dev.DevModeChanged());
    // A second device built on the same server shows what Main's untouched record holds, so no
    // paper number has to be written into the test.
    TRPPrinterDevice fresh;
    EXPECT_EQ(dev.DevMode()->dmPaperSize, fresh.DevMode()->dmPaperSize);   // Main's own default
}

TEST_F(RefreshPrinters, EveryQueueRemovedLeavesNoPrinter)
{
    TRPPrinterDevice dev;
    ASSERT_EQ(dev.DeviceName(), "Main");
    ASSERT_EQ(server.Run("lpadmin -x Main"), 0);
    dev.RefreshPrinters();
    // The server did answer here, with no queues, so the old list must go, along with the
    // selection and its record.
    EXPECT_TRUE(dev.Printers().empty());
    EXPECT_EQ(dev.PrinterIndex(), -1);
    EXPECT_EQ(dev.DeviceName(), "");
    EXPECT_FALSE(dev.HasDevMode());
}

TEST_F(RefreshPrinters, AServerThatDoesNotAnswerLeavesTheList)
{
    TRPPrinterDevice dev;
    ASSERT_EQ(dev.DeviceName(), "Main");
    const std::string elsewhere = ScratchDir("device-refresh-gone") + "/none.sock";
    cupsSetServer(elsewhere.c_str());
    // No answer is not the same as an empty answer: the failed read must leave the list, selection
    // and record as they were.
    dev.RefreshPrinters();
    EXPECT_TRUE(Has(dev, "Main"));
    EXPECT_EQ(dev.DeviceName(), "Main");
    EXPECT_TRUE(dev.HasDevMode());
}
