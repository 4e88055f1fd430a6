#include "CQelDebug.h"

#include <cstdio>

// For now the warning text goes to stderr; the warnings log file replaces this.
void CQelDebug::Warning(int line, const char* file, const char* message) {
    if (file == nullptr) {
        file = "";
    }
    if (message != nullptr) {
        std::fprintf(stderr,
                     "A warning has occured:\n\n File: %s\n\nLine #: %d \n\nProgrammer says: %s\n\n"
                     "Press Abort to quit, Retry to debug, or Ignore to continue",
                     file, line, message);
    } else {
        std::fprintf(stderr,
                     "A warning has occured:\n\n File: %s\n\nLine #: %d\n\n"
                     "Press Abort to quit, Retry to debug, or Ignore to continue",
                     file, line);
    }
    std::fputc('\n', stderr);
    std::fflush(stderr);
}
