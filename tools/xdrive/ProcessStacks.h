#pragma once
// What a harness shows of a game that did not get on in time, before it
// kills it: the stacks of every thread (gdb attached for a moment, "thread
// apply all bt") and the end of the game's log, so that a hang names its
// cause.
#include <sys/types.h>

#include <cstdio>
#include <string>

// gdb's stacks of every thread of pid; a line saying why when gdb is
// missing or cannot attach. Waits at most seconds for gdb.
std::string ThreadStacks(pid_t pid, int seconds = 120);

// The state of the game's still-frame skip (the frame loop's and the
// renderer's counters and switches, read by gdb from the process's
// symbols), one "name value" line each; a line saying why when gdb cannot
// read them.
std::string StillFrameState(pid_t pid, int seconds = 60);

// The last lines of a text file, "" when it cannot be read.
std::string LastLines(const std::string& path, int lines);

// Writes why, the stacks of pid, its still-frame skip's state and the
// last lines of the log at logPath ("" for none) to out.
void PrintStuckProcess(std::FILE* out, pid_t pid, const std::string& why, const std::string& logPath);
