#pragma once
// The fixed key file of the game-data folder, which lists the game's
// archives. The game cannot run without it: a missing one (as in an empty
// game-data folder) or one that does not load stops the program with a
// message naming the file, on standard error and in the warnings log when
// there is no display, and exit code 1. A key file that names no archives
// and no resources serves nothing but is no fault.

// The alias name of the fixed key file.
extern const char kFixedKeyFile[];

// Stops the program when the fixed key file is missing or does not load.
// The aliases must be loaded; called before the client's start writes
// anything.
void CheckFixedKeyFile();

// After the resource manager refused the fixed key file: stops the program
// unless the file is an empty key file.
void ReportUnloadedFixedKeyFile();
