#pragma once
// The console command interpreter and the save-game picture. The command
// set comes with the renderer's assets; until then no file or line runs
// anything.

// Runs a text file of console commands line by line.
void dofile(char* fileName);
// Runs one console line; the result text stays valid until the next call.
char* FuncInterp(char* line);

// Renders the scene without the pause overlay, scaled to size pixels, as the
// save picture of name.
void OzmSaveGameSnapshot(char* name, int size, bool withoutOverlay);
