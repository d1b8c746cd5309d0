// Printer checks on the shared private print server: stopped, missing, unreachable. (Its ready
// queues may be busy with other tests' jobs at any moment; printer_check_busy_test checks idle and
// busy printers on a server of its own.)
#include "output/PrinterCheck.h"

#include "printing/PrinterDevice.h"
#include "../printing/support/CupsTestUtil.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <string>

using namespace quillmark::output;
using namespace quillmark::printing;

TEST(PrinterCheck, PrintersAreInstalled)
{
    EXPECT_TRUE(HasPrinters());
    EXPECT_TRUE(PrinterInstalled());
}

struct CheckCase {
    const char *name;
    bool ok;
    const char *msg;     // CheckPrinterState
    const char *msgEx;   // CheckPrinterStateEx
};
// Named by its fields: the default printer would read the struct's padding bytes.
void PrintTo(const CheckCase &c, std::ostream *os) { *os << c.name; }

class PrinterState : public ::testing::TestWithParam<CheckCase> {};

TEST_P(PrinterState, GivesTheMessageOfTheStepThatFailed)
{
    const CheckCase &c = GetParam();
    std::string msg = "keep", msgEx = "keep";
    EXPECT_EQ(CheckPrinterState(c.name, msg), c.ok);
    EXPECT_EQ(msg, c.msg);
    EXPECT_EQ(CheckPrinterStateEx(c.name, msgEx), c.ok);
    EXPECT_EQ(msgEx, c.msgEx);
}

INSTANTIATE_TEST_SUITE_P(Printers, PrinterState, ::testing::Values(
    CheckCase{"Stopped", false, "当前打印机：【Stopped】当前状态信息：不可用！",
              "当前打印机:[Stopped]当前状态信息:不可用！"},
    CheckCase{"Nobody", false, "没有找到当前打印机：【Nobody】！", "没有找到当前打印机:[Nobody]！"},
    CheckCase{"office", false, "没有找到当前打印机：【office】！", "没有找到当前打印机:[office]！"},
    CheckCase{"Office on qmpdf:/x", false, "没有找到当前打印机：【Office on qmpdf:/x】！",
              "没有找到当前打印机:[Office on qmpdf:/x]！"},
    CheckCase{"Off\"ice/../x", false, "没有找到当前打印机：【Off\"ice/../x】！",
              "没有找到当前打印机:[Off\"ice/../x]！"},
    CheckCase{"财务打印机", false, "没有找到当前打印机：【财务打印机】！", "没有找到当前打印机:[财务打印机]！"},
    CheckCase{"", false, "没有找到当前打印机：【】！", "没有找到当前打印机:[]！"}));

TEST(PrinterCheck, ServerThatStopsAnsweringMeansNotOnline)
{
    ASSERT_FALSE(PrinterDevice().Printers().empty());  // the device knew the printers
    const std::string saved = cupsServer();
    const std::string dead = quillmark::test::ScratchDir("check-dead") + "/gone.sock";
    cupsSetServer(dead.c_str());
    std::string msg, msgEx, missing;
    const bool ok = CheckPrinterState("Office", msg);
    const bool okEx = CheckPrinterStateEx("Office", msgEx);
    const bool okMissing = CheckPrinterState("Nobody", missing);
    cupsSetServer(saved.c_str());
    EXPECT_FALSE(ok);
    EXPECT_FALSE(okEx);
    EXPECT_FALSE(okMissing);
    EXPECT_EQ(msg, "当前打印机：【Office】没有联机！");
    EXPECT_EQ(msgEx, "当前打印机:[Office]没有联机！");
    EXPECT_EQ(missing, "没有找到当前打印机：【Nobody】！");
    std::string back;
    CheckPrinterState("Office", back);  // the server answers again: never "not online"
    EXPECT_EQ(back.find("没有联机"), std::string::npos);
}
