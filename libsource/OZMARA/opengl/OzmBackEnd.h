#pragma once
// The back end's free functions the application shell calls each frame.
// The debug text posts, trace entries and debug font: PostedString.h.
#include "PostedString.h"

// The per-frame renderer step before drawing: samples the free memory into
// memoryfree and runs the texture cache's step, whose result it returns.
int OzmMakeCurrent();
// KiB of free physical memory at the last OzmMakeCurrent.
extern float memoryfree;

// The renderer device's destructor also drops the GUI fonts (the font
// registry, COzmFont.h).
void OzmDeleteAllFonts();

// The switches (pause overlay, write-only buffers ...).
#include "OzmSwitches.h"
