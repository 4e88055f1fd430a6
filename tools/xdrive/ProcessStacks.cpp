/*
 * Runs gdb as a shell command against a live process, collects what it prints through a pipe, and
 * turns that into a report together with the tail of a log file. The two gdb readers work alike:
 * timeout bounds the run, and standard error joins the pipe so that gdb's complaints reach the
 * text. A failure comes back as a line of text and not as an error, so the report goes on to its
 * next section.
 */
#include "ProcessStacks.h"

#include <fstream>
#include <string>
#include <deque>

std::string ThreadStacks(pid_t pid, int seconds) {
    const std::string command = "timeout " + std::to_string(seconds) +
                                " gdb -batch -nx -ex 'set pagination off' -ex 'thread apply all bt' -p " +
                                std::to_string(pid) + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return "(gdb could not be started)\n";
    std::string text;
    char buffer[4096];
    // Reads to the end of the output before pclose, since gdb could otherwise block on a full pipe
    // or lose its last lines.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, n);
    const int status = pclose(pipe);
    if (text.find("Thread ") == std::string::npos)
        text += "(no stacks: gdb exited with " + std::to_string(status) + "; scripts/setup installs gdb)\n";
    return text;
}

namespace {

struct StillFrameValue {
    const char* symbol;
    // gdb's cast for a symbol without debug information.
    const char* type;
};

// What a frozen picture is read against: the skip's switch, its frames
// skipped and shown, the probe and the partial frame in progress.
const StillFrameValue kStillFrameValues[] = {
    {"OzmStillFrame::s_bEnabled", "unsigned char"},
    {"OzmStillFrame::s_bInstalled", "unsigned char"},
    {"OzmStillFrame::s_bProbe", "unsigned char"},
    {"OzmStillFrame::s_bStill", "unsigned char"},
    {"OzmStillFrame::s_bShownValid", "unsigned char"},
    {"OzmStillFrame::s_bDirty", "unsigned char"},
    {"OzmStillFrame::s_bPartial", "unsigned char"},
    {"OzmStillFrame::s_bPartialNext", "unsigned char"},
    {"OzmStillFrame::s_bWithheld", "unsigned char"},
    {"OzmStillFrame::s_nSkipped", "unsigned long"},
    {"OzmStillFrame::s_nSwaps", "unsigned long"},
    {"OzmStillFrame::s_nSwapsSeen", "unsigned long"},
    {"OzmStillFrame::s_nPartial", "unsigned long"},
    {"OzmStillFrame::s_nHeldTextureDraws", "unsigned long"},
    {"OzmStillFrame::s_nChanges", "unsigned long"},
    {"OzmStillFrame::s_nHash", "unsigned long"},
    {"OzmStillFrame::s_nShown", "unsigned long"},
    {"OzmStillFrame::s_nRegions", "int"},
    {"(anonymous namespace)::sStillFrames", "unsigned long"},
};

}  // namespace

std::string StillFrameState(pid_t pid, int seconds) {
    std::string command = "timeout " + std::to_string(seconds) + " gdb -batch -nx -ex 'set pagination off'";
    // Two layers of quoting: the shell strips one, and gdb receives printf
    // "OzmStillFrame::s_nSkipped %lu\n", (unsigned long)(unsigned
    // long)'OzmStillFrame::s_nSkipped'. The inner cast gives the symbol its size, the outer one
    // matches %lu, and the single quotes make gdb read a name with :: or spaces as one symbol.
    for (const StillFrameValue& value : kStillFrameValues)
        command += std::string(" -ex \"printf \\\"") + value.symbol + " %lu\\\\n\\\", (unsigned long)(" +
                   value.type + ")'" + value.symbol + "'\"";
    command += " -p " + std::to_string(pid) + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return "(gdb could not be started)\n";
    std::string text, kept;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, n);
    pclose(pipe);
    // Only the values' lines (and gdb's word on a symbol it lacks).
    size_t from = 0;
    while (from < text.size()) {
        const size_t end = text.find('\n', from);
        const std::string line = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
        from = end == std::string::npos ? text.size() : end + 1;
        // Matches by prefix, so a line for s_nSwapsSeen already matches s_nSwaps; the break keeps
        // it from being added twice.
        for (const StillFrameValue& value : kStillFrameValues)
            if (line.compare(0, std::char_traits<char>::length(value.symbol), value.symbol) == 0 ||
                line.find("No symbol \"" + std::string(value.symbol)) != std::string::npos) {
                kept += line + "\n";
                break;
            }
    }
    // With no line recognised, the first 200 characters of gdb's output stand in as the reason.
    return kept.empty() ? "(the still-frame skip's state could not be read: " + text.substr(0, 200) + ")\n" : kept;
}

std::string LastLines(const std::string& path, int lines) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "";
    // A sliding window over the file, so memory holds at most lines + 1 lines however long the log
    // is: with lines = 2, a file of a, b, c leaves b and c.
    std::deque<std::string> kept;
    for (std::string line; std::getline(in, line);) {
        kept.push_back(line);
        if (static_cast<int>(kept.size()) > lines)
            kept.pop_front();
    }
    std::string text;
    for (const std::string& line : kept)
        text += line + "\n";
    return text;
}

// Blocks while gdb runs twice in turn, for up to about 120 + 60 seconds by the default limits. The
// process must still be alive, so call this before killing it.
void PrintStuckProcess(std::FILE* out, pid_t pid, const std::string& why, const std::string& logPath) {
    std::fprintf(out, "== %s: the stacks of the game (pid %d)\n%s", why.c_str(), static_cast<int>(pid),
                 ThreadStacks(pid).c_str());
    std::fprintf(out, "== the still-frame skip's state\n%s", StillFrameState(pid).c_str());
    if (!logPath.empty())
        std::fprintf(out, "== the last lines of %s\n%s", logPath.c_str(), LastLines(logPath, 80).c_str());
    std::fprintf(out, "== end of the stacks of %d\n", static_cast<int>(pid));
    std::fflush(out);
}
