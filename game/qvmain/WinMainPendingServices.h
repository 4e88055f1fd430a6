#pragma once
// What the frame loop and the window procedure ask of the input system and
// the sound engine. Those subsystems are not built yet: until they are,
// there is no input object and no sound engine. Each entry here then
// forwards to them.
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

// Sound engine.
const int kSoundModeLostFocus = 1;
const int kSoundModeGainFocus = 2;
bool ShellSoundExists();
void ShellSoundSetMode(int mode, int argument);
void ShellSoundRender();
