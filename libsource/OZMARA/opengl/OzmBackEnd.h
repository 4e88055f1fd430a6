#pragma once
// The back end's free functions the application shell calls each frame.
// Debug text is posted and drawn by the renderer's text layer, which does
// not exist yet: posting keeps nothing and drawing draws nothing.

// Posts a debug text at a text-grid column and row for seconds.
void OzmPostString(char* text, int column, int row, float seconds);
void OzmRenderStrings();
// Draws nothing, by design.
void OzmPrintString(char* text, int column, int row);

// The per-frame renderer step before drawing: samples the free memory into
// memoryfree and runs the texture cache's step, whose result it returns.
int OzmMakeCurrent();
// KiB of free physical memory at the last OzmMakeCurrent.
extern float memoryfree;

// What the renderer device's destructor drops: the trace entries (all for
// a null prefix; the text says how many), the posted debug strings, the
// debug font and the GUI fonts (the font registry, COzmFont.h). With no
// debug text layer the first three have nothing to drop yet.
char* untrace(char* prefix);
void OzmStringsFree();
void OzmFreeFont();
void OzmDeleteAllFonts();

// The switches (pause overlay, write-only buffers ...).
#include "OzmSwitches.h"
