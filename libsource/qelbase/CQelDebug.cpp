#include "CQelDebug.h"

#include <ctime>
#include <string>

#include "CQelDebugInternal.h"
#include "CQelString.h"
#include "PVXFiles.h"

CQelDebug::CQelDebug() : m_pInternal(new CQelDebugInternal), m_bEnableReleaseLogging(0) {}

CQelDebug::~CQelDebug() {
    delete m_pInternal;
}

void CQelDebug::Warning(int line, const char* file, const char* message) {
    std::string entry = "Warning in ";
    entry += file != nullptr && *file != '\0' ? file : "(unknown file)";
    entry += " at line " + std::to_string(line);
    if (message != nullptr && *message != '\0') {
        entry += ": ";
        entry += message;
    }
    // Opening creates the Logs folder when it is missing; a log that cannot
    // be opened loses the warning.
    PVX::AppendWarningsLog(entry);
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
