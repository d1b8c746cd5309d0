// The private print server itself: its queues, one PDF per job, the stopped queue.
#include "support/CupsTestUtil.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace quillmark::test;

namespace {

// Checks the print server's own behaviour with the lp and lpstat commands and with the CUPS client
// library. The parameterized test sends two jobs to each ready queue, takes the job id out of lp's
// answer and uses it to find the job's PDF, page count and title. The remaining tests look at the
// server address, the queue list, the default and the printer states.
int JobIdFromLp(const std::string &output)
{
    // "request id is Office-12 (1 file(s))"
    auto dash = output.rfind('-', output.find(" ("));
    // The search runs backwards from " (", so a hyphen inside a queue name is passed over. In the
    // sample the dash before 12 is found and atoi stops at the space, giving 12.
    return dash == std::string::npos ? -1 : std::atoi(output.c_str() + dash + 1);
}

} // namespace

TEST(CupsFixture, ServerIsPrivate)
{
    const char *server = std::getenv("CUPS_SERVER");
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(std::string(server), cups::FixtureDir() + "/run/cups.sock");
}

TEST(CupsFixture, ListsItsThreeQueuesWithOfficeAsDefault)
{
    CommandResult r = RunCommand("lpstat -e");
    ASSERT_EQ(r.exitCode, 0);
    for (const char *queue : {"Office", "Label", "Stopped"})
        EXPECT_NE(r.output.find(queue), std::string::npos) << queue;
    EXPECT_NE(RunCommand("lpstat -d").output.find("Office"), std::string::npos);
}

class FixtureQueue : public ::testing::TestWithParam<const char *> {};

TEST_P(FixtureQueue, EveryJobArrivesAsItsOwnPdf)
{
    const std::string queue = GetParam();
    const std::string pdf = ScratchDir(std::string("fixture-") + queue) + "/one.pdf";
    cups::MakePdf(pdf, 288, 432);
    std::set<int> seen;
    for (int i = 0; i < 2; ++i) {
        CommandResult r = RunCommand("lp -d " + queue + " -t fixture-" + std::to_string(i) + " '" + pdf + "'");
        ASSERT_EQ(r.exitCode, 0) << r.output;
        int id = JobIdFromLp(r.output);
        ASSERT_GT(id, 0) << r.output;
        auto file = cups::WaitForJobFile(queue, id);
        ASSERT_TRUE(file) << "job " << id << " wrote no file";
        EXPECT_EQ(cups::PdfPages(*file), 1);
        EXPECT_EQ(cups::JobTitle(queue, id), "fixture-" + std::to_string(i));
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 2u);
    // The listing is read after both jobs, so a second job that replaced the first one's file
    // would show up here. Files of other jobs may be present too.
    std::set<int> files = cups::JobFiles(queue);
    for (int id : seen)
        EXPECT_TRUE(files.count(id)) << id;
}

INSTANTIATE_TEST_SUITE_P(ReadyQueues, FixtureQueue, ::testing::Values("Office", "Label"));

TEST(CupsFixture, StoppedQueueReportsState5)
{
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, "Stopped", nullptr);
    ASSERT_NE(dest, nullptr);
    const char *state = cupsGetOption("printer-state", dest->num_options, dest->options);
    ASSERT_NE(state, nullptr);
    EXPECT_STREQ(state, "5");
    // state points into the options of dest, so the comparison must come before this call.
    cupsFreeDests(1, dest);

    cups_dest_t *office = cupsGetNamedDest(CUPS_HTTP_DEFAULT, "Office", nullptr);
    ASSERT_NE(office, nullptr);
    // 3 is the IPP state for idle; a queue still working on a job would report 4.
    EXPECT_STREQ(cupsGetOption("printer-state", office->num_options, office->options), "3");
    cupsFreeDests(1, office);
}
