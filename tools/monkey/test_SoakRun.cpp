// The soak's watch, on stand-in games that fail at once: each fault is
// reported as what it is, not as a run that found nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "SoakRun.h"

namespace {

// A built tree whose game is the shell text and whose demodata writes
// nothing.
std::string StandInTree(const std::string& name, const std::string& game) {
    namespace fs = std::filesystem;
    // The process id and the case name in the folder's name keep runs side by side, and the cases
    // of one run, out of each other's trees.
    const std::string tree =
        fs::temp_directory_path().string() + "/soak_standin_" + std::to_string(getpid()) + "_" + name;
    fs::create_directories(tree + "/game/qvmain");
    fs::create_directories(tree + "/tools/demodata");
    // The unnamed stream is destroyed at the end of its statement, so the script is flushed and
    // closed before anything runs it.
    std::ofstream(tree + "/game/qvmain/qvgame") << "#!/bin/sh\n" << game << "\n";
    std::ofstream(tree + "/tools/demodata/demodata") << "#!/bin/sh\nexit 0\n";
    // A file made by ofstream has no execute bit, so it is set here for the owner.
    for (const char* program : {"/game/qvmain/qvgame", "/tools/demodata/demodata"})
        fs::permissions(tree + program, fs::perms::owner_all);
    return tree;
}

TEST(SoakRun, EachFaultIsReportedAsWhatItIs) {
    struct Case {
        const char* name;
        const char* game;
        const char* fault;
    };
    // The asan game also exits with code 1 and the ubsan game sleeps on after its report, so the
    // log has to be what names the fault in both. In the crash case $$ is the shell's own pid: the
    // game process itself dies of the signal.
    const Case cases[] = {
        {"asan", "echo '==7==ERROR: AddressSanitizer: heap-use-after-free on address 0x1' >&2; exit 1",
         "sanitizer report: ==7==ERROR: AddressSanitizer: heap-use-after-free"},
        {"ubsan", "echo 'a.cpp:3:5: runtime error: signed integer overflow' >&2; sleep 30",
         "sanitizer report: a.cpp:3:5: runtime error: signed integer overflow"},
        {"crash", "kill -SEGV $$", "the game ended on signal 11"},
        {"exit", "exit 3", "the game ended with exit code 3"},
        {"nowindow", "exec sleep 30", "no window"},
    };
    for (const Case& c : cases) {
        SoakOptions options;
        options.playScript = QEL_PLAY_SCRIPT;
        options.buildDir = StandInTree(c.name, c.game);
        options.minutes = 0.5;
        options.startSeconds = 3.0;
        options.seed = 1;
        SoakRun run(options);
        const volatile sig_atomic_t stop = 0;
        // Run gives 1 for a run that took place, faults or not; main turns a 0 into exit code 2.
        ASSERT_EQ(run.Run(stop), 1) << c.name;
        ASSERT_FALSE(run.Faults().empty()) << c.name;
        // Only the first fault is compared, and as a substring: the asan text expected here stops
        // before the address.
        EXPECT_NE(run.Faults().front().find(c.fault), std::string::npos)
            << c.name << ": " << run.Faults().front();
        std::filesystem::remove_all(options.buildDir);
        std::filesystem::remove_all(run.Folder());
    }
}

TEST(SoakRun, SanitizerLineFindsTheReportsFirstLine) {
    struct Case {
        const char* log;
        const char* line;
    };
    // The whole line is wanted, from its start to before the newline or the end of the log. With
    // two reports the earlier one counts, whatever its kind, and a failed GL check counts as a
    // report too.
    const Case cases[] = {
        {"play: starting\nloaded 3 areas\n", ""},
        {"ok\n==12==ERROR: LeakSanitizer: detected memory leaks\nmore\n",
         "==12==ERROR: LeakSanitizer: detected memory leaks"},
        {"x.cpp:1:2: runtime error: load of misaligned address\n==3==ERROR: AddressSanitizer: SEGV\n",
         "x.cpp:1:2: runtime error: load of misaligned address"},
        {"no newline ERROR: AddressSanitizer: stack-overflow",
         "no newline ERROR: AddressSanitizer: stack-overflow"},
        {"frame\nGL check: glDrawArrays, draw 9 (pass grass): attribute 1 is a client pointer 0x20 on a null base\n",
         "GL check: glDrawArrays, draw 9 (pass grass): attribute 1 is a client pointer 0x20 on a null base"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SoakRun::SanitizerLine(c.log), c.line) << c.log;
}

}  // namespace
