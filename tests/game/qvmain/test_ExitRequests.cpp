#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <unistd.h>

#include "ExitRequests.h"

namespace {

const char* SignalName(int signal) {
    return signal == SIGTERM ? "SIGTERM" : signal == SIGINT ? "SIGINT" : "SIGHUP";
}

// The first request of any kind (a terminal closed under the game among
// them) asks the game to end at its next frame; the second, of any kind,
// ends the process at once, the way that signal ends a process.
TEST(ExitRequests, TheSecondRequestOfAnyKindEndsTheGameAtOnce) {
    GTEST_FLAG_SET(death_test_style, "fast");
    const struct {
        int first, second;
    } cases[] = {{SIGTERM, SIGINT}, {SIGINT, SIGTERM}, {SIGTERM, SIGTERM}, {SIGINT, SIGINT},
                 {SIGHUP, SIGTERM}, {SIGINT, SIGHUP},   {SIGHUP, SIGHUP}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(SignalName(c.first)) + " then " + SignalName(c.second));
        EXPECT_EXIT(
            {
                ExitRequests::Install();
                raise(c.first);
                if (!ExitRequests::Signalled())
                    _exit(3);  // the first did not ask
                raise(c.second);
                _exit(4);  // the second did not end it
            },
            testing::KilledBySignal(c.second), "");
    }
}

}  // namespace
