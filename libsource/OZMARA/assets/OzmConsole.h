#pragma once
// The console command interpreter: runs one command line at a time, with
// bracketed commands substituted first, completes partly typed commands and
// runs whole files of commands. Game thread only.
#include "ConsoleFunc.h"
#include "List.h"

// Lines longer than this are cut.
constexpr int kConsoleLineBytes = 16384;
// Deepest nesting of bracketed commands; a deeper line is answered like an
// unbalanced one and runs nothing.
constexpr int kConsoleMaxBracketDepth = 32;

// Interprets one line; the result (always returnvalue) is empty after a
// command ran, else "Function %s not found" or "missing ']'".
char* FuncInterp(char* line);
// Runs the pre-interpretation hook of the command the first word names;
// returns the cleared returnvalue.
char* FuncPreInterp(char* line);
// The line with its last word completed (returnvalue); matches receives the
// names of every matching command in table order (the table's own texts).
char* CommandCompletion(char* line, List<char*>& matches);
// Runs a file of commands, one per line ('#' lines and blank lines skipped).
// "Done executing file '%s'" or "ERROR:  file '%s' doesn't exist".
const char* dofile(char* fileName);

// Lines interpreted while g_bKeepHistory is set, oldest first (owned copies).
List<char*>& ConsoleHistory();
extern int g_nHistoryPosition;
extern bool g_bKeepHistory;
