#pragma once
// What the developer console asks of the command interpreter, the
// renderer's text layer and the input system, as one table of entry points.
// The table starts out with the real ones; tests install their own.
// Game thread only.
#include <vector>

struct ConsoleServices {
    // Runs a line; the result text (or null) stays valid until the next call.
    char* (*Interp)(char* line);
    // The text of the console function named by the line's first word, or
    // null.
    const char* (*PreInterp)(const char* line);
    // The line completed to the longest common prefix of the matching
    // command names, or null to keep it; candidates receives every match.
    const char* (*Completion)(const char* line, std::vector<const char*>& candidates);
    // The interpreter's history of run lines, oldest first.
    int (*HistoryCount)();
    const char* (*HistoryEntry)(int index);
    // Posts a text at a text-grid column and row for seconds.
    void (*PostString)(const char* text, int column, int row, float seconds);
    // The input system's text-entry mode; without an input system it is off
    // and cannot be switched.
    int (*GetKeyboardMode)();
    void (*KeyboardModeOn)();
    void (*KeyboardModeOff)();
    void (*ClearInputEvents)();
};

extern ConsoleServices g_ConsoleServices;

// The real entry points.
ConsoleServices DefaultConsoleServices();
