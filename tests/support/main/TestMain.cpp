// The main of every test program: quiet, device-free defaults for the
// platform layer unless the caller set them, then GoogleTest.
#include <gtest/gtest.h>

#include <cstdlib>

// LeakSanitizer reads this in sanitizer builds: GoogleTest keeps SCOPED_TRACE
// records in a per-thread value freed by the thread's key destructor, and a
// worker thread still unwinding when the program exits looks like a leak.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:testing::internal::ThreadLocal\nleak:testing::internal::TraceInfo\n";
}

int main(int argc, char** argv) {
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("PVX_MSGBOX", "auto", 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
