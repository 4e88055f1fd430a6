#pragma once
#include <cstdint>
#include <string>

class CQelString;
class CQelDebugInternal;

// The debug object. Its one working duty is appending reports of internal
// inconsistencies (misused lists and the like) to the warnings log in the
// user's application-support folder; execution always continues and the
// caller decides what to return. Script-log calls are accepted and dropped:
// no log file is ever opened.
class CQelDebug {
public:
    CQelDebug();
    ~CQelDebug();
    CQelDebug(const CQelDebug&) = delete;
    CQelDebug& operator=(const CQelDebug&) = delete;

    // Appends one warning, with the caller's own source line and file name,
    // to the log as one line ("Warning: <message> (<file>, line <n>)", the
    // file relative to the source tree). The message says what happened in
    // a player's words. Safe on any thread: the log is opened, appended in
    // one write and closed within the call; no state is shared.
    static void Warning(int line, const char* file, const char* message);
    // Reports a game-data file the game cannot use as it is, in a modder's
    // words: "In the game data file "<file>" at <place>: <reason>" (the
    // place, e.g. "row 3, column \"Race\"" or "byte 50", may be empty), then
    // the caller's source as Warning has it. One entry per file a minute
    // whatever its faults: the first one found is the one named.
    static void DataWarning(int line, const char* source, const char* dataFile, const char* place,
                            const char* reason);
    static std::string FormatDataWarning(const char* dataFile, const char* place, const char* reason);
    // The log's line for a warning (without its line break).
    static std::string FormatWarning(int line, const char* file, const char* message);
    // The source file's path relative to the source tree: __FILE__ less the
    // folder the program was built from ("" for none).
    static std::string SourcePath(const char* file);

    // The first 19 characters of ctime's text for now, e.g.
    // "Sun Dec 13 01:57:33" (no year).
    static void GetCurrentTimestamp(CQelString& out);

    void OpenLogFiles(const CQelString& name);
    void WriteToScriptLogFile(const CQelString& text);
    void FlushScriptLogFile();

    CQelDebugInternal* m_pInternal;
    // Set by the client from "EnableReleaseLogging"; nothing reads it.
    int32_t m_bEnableReleaseLogging;
};
