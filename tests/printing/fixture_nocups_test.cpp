// The empty print server: it runs and has no destination at all.
#include "TestEnv.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <string>

using namespace quillmark::test;

TEST(EmptyCupsFixture, ServerRunsWithoutDestinations)
{
    EXPECT_NE(RunCommand("lpstat -r").output.find("is running"), std::string::npos);
    cups_dest_t *dests = nullptr;
    int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    cupsFreeDests(count, dests);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(RunCommand("lpstat -e 2>/dev/null").output, "");
}
