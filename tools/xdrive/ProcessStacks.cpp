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
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, n);
    const int status = pclose(pipe);
    if (text.find("Thread ") == std::string::npos)
        text += "(no stacks: gdb exited with " + std::to_string(status) + "; scripts/setup installs gdb)\n";
    return text;
}

std::string LastLines(const std::string& path, int lines) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "";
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

void PrintStuckProcess(std::FILE* out, pid_t pid, const std::string& why, const std::string& logPath) {
    std::fprintf(out, "== %s: the stacks of the game (pid %d)\n%s", why.c_str(), static_cast<int>(pid),
                 ThreadStacks(pid).c_str());
    if (!logPath.empty())
        std::fprintf(out, "== the last lines of %s\n%s", logPath.c_str(), LastLines(logPath, 80).c_str());
    std::fprintf(out, "== end of the stacks of %d\n", static_cast<int>(pid));
    std::fflush(out);
}
