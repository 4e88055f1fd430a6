#include "CQelDebug.h"

#include <cstdio>
#include <ctime>

#include "CQelDebugInternal.h"
#include "CQelString.h"
#include "PVXFiles.h"

CQelDebug::CQelDebug() : m_pInternal(new CQelDebugInternal), m_bEnableReleaseLogging(0) {}

CQelDebug::~CQelDebug() {
    delete m_pInternal;
}

void CQelDebug::Warning(int line, const char* file, const char* message) {
    if (file == nullptr) {
        file = "";
    }
    // Opening creates the Logs folder when it is missing; a log that cannot
    // be opened loses the warning.
    FILE* log = PVX_fopen(PVX::kWarningsLogPath, "at");
    if (log == nullptr) {
        return;
    }
    if (message != nullptr) {
        std::fprintf(log,
                     "A warning has occured:\n\n File: %s\n\nLine #: %d \n\nProgrammer says: %s\n\n"
                     "Press Abort to quit, Retry to debug, or Ignore to continue",
                     file, line, message);
    } else {
        std::fprintf(log,
                     "A warning has occured:\n\n File: %s\n\nLine #: %d\n\n"
                     "Press Abort to quit, Retry to debug, or Ignore to continue",
                     file, line);
    }
    std::fclose(log);
}

void CQelDebug::GetCurrentTimestamp(CQelString& out) {
    std::time_t now = std::time(nullptr);
    char text[26];
    if (ctime_r(&now, text) == nullptr) {
        out = "";
        return;
    }
    out = CQelString(text, 19);
}

void CQelDebug::OpenLogFiles(const CQelString&) {}

void CQelDebug::WriteToScriptLogFile(const CQelString&) {}

void CQelDebug::FlushScriptLogFile() {}
