#pragma once
// What the frame loop and the window procedure ask of the input system. It
// is not built yet: until it is, there is no input object. Each entry here
// then forwards to it.
#include "PVXWinTypes.h"

// Input system.
bool ShellInputExists();
bool ShellInputActive();
// Buffers a mouse message for the input system.
void ShellBufferMouseEvent(UINT message, WPARAM wParam, LPARAM lParam);
// Re-creates the input object, keeping its mouse mode.
void ShellRecreateInput();
void UpdateCusorVisible(float clientUpdateMs);
void RefreshMouseCursor(int down);
