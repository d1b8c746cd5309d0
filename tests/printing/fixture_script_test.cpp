// The fixture script itself: restarts cleanly over a running server, stops by PID, and never
// kills a process that is not its own server.
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <unistd.h>

using namespace quillmark::test;

namespace {

// Drives the fixture shell script from outside, giving each test its own directory, and judges it
// by exit code, pid file and lpstat output. A start leaves the server's pid in cupsd.pid and its
// socket under run, and the helpers read the state from there. Servers started here are stopped at
// the end of their test.
std::string Script() { return SourcePath("tests/printing/cups-fixture.sh"); }

CommandResult Fixture(const std::string &args) { return RunCommand("bash '" + Script() + "' " + args + " 2>&1"); }

int Pid(const std::string &dir)
{
    try {
        // stoi skips the trailing newline and throws on text without a number. The -1 that results
        // counts as not alive in Alive.
        return std::stoi(ReadFile(dir + "/cupsd.pid"));
    } catch (...) {
        return -1;
    }
}

// Signal 0 only asks whether the process exists. The pid > 0 test matters because kill treats 0
// and -1 as groups of processes.
bool Alive(int pid) { return pid > 0 && ::kill(pid, 0) == 0; }

std::string Lpstat(const std::string &dir, const std::string &args)
{
    // The variable is set for this one command, so lpstat asks the server in dir and not the one
    // named by the test's environment.
    return RunCommand("CUPS_SERVER='" + dir + "/run/cups.sock' lpstat " + args + " 2>/dev/null").output;
}

} // namespace

TEST(CupsFixtureScript, RestartsOverARunningServerAndStops)
{
    const std::string dir = ScratchDir("fixture-script");
    ASSERT_EQ(Fixture("start '" + dir + "' full").exitCode, 0);
    const int first = Pid(dir);
    ASSERT_TRUE(Alive(first));
    EXPECT_NE(Lpstat(dir, "-e").find("Stopped"), std::string::npos);

    CommandResult again = Fixture("start '" + dir + "' full");
    ASSERT_EQ(again.exitCode, 0) << again.output;
    const int second = Pid(dir);
    EXPECT_NE(second, first);
    EXPECT_FALSE(Alive(first));
    EXPECT_TRUE(Alive(second));
    EXPECT_EQ(Lpstat(dir, "-e"), "Label\nOffice\nStopped\n");

    ASSERT_EQ(Fixture("start '" + dir + "' empty").exitCode, 0);
    EXPECT_EQ(Lpstat(dir, "-e"), "");
    EXPECT_NE(Lpstat(dir, "-r").find("is running"), std::string::npos);
    const int third = Pid(dir);

    EXPECT_EQ(Fixture("stop '" + dir + "'").exitCode, 0);
    EXPECT_FALSE(Alive(third));
    EXPECT_EQ(Lpstat(dir, "-r").find("is running"), std::string::npos);
    EXPECT_EQ(Fixture("stop '" + dir + "'").exitCode, 0);  // nothing left to stop
}

TEST(CupsFixtureScript, StalePidFileOfAnotherProcessIsLeftAlone)
{
    const std::string dir = ScratchDir("fixture-stale");
    // The pid of this test is certain to be alive and is certainly not a print server.
    WriteFile(dir + "/cupsd.pid", std::to_string(::getpid()) + "\n");
    ASSERT_EQ(Fixture("start '" + dir + "' empty").exitCode, 0);  // would kill this test otherwise
    EXPECT_NE(Pid(dir), ::getpid());
    EXPECT_EQ(Fixture("stop '" + dir + "'").exitCode, 0);
}

TEST(CupsFixtureScript, RejectsUnknownKind)
{
    const std::string dir = ScratchDir("fixture-kind");
    EXPECT_NE(Fixture("start '" + dir + "' half").exitCode, 0);
    EXPECT_NE(Fixture("restart '" + dir + "'").exitCode, 0);
}
