// Printer checks with no printer installed.
#include "output/PrinterCheck.h"

#include <gtest/gtest.h>

using namespace quillmark::output;

// Without an installed printer both queries answer false, and both checks fail with the not-found
// message, each in its own punctuation.
TEST(PrinterCheckNoPrinter, NothingIsInstalled)
{
    EXPECT_FALSE(HasPrinters());
    EXPECT_FALSE(PrinterInstalled());
    std::string msg, msgEx;
    EXPECT_FALSE(CheckPrinterState("Office", msg));
    EXPECT_EQ(msg, "没有找到当前打印机：【Office】！");
    EXPECT_FALSE(CheckPrinterStateEx("Office", msgEx));
    EXPECT_EQ(msgEx, "没有找到当前打印机:[Office]！");
}
