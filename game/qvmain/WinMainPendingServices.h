#pragma once
// What the frame loop and the window procedure ask of the input system, the
// sound engine and the console keys. Those subsystems are not built yet:
// until they are, there is no input object and no sound engine, the console
// never opens and no key is taken. Each entry here then forwards to them.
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

// Console keys. 1 when the key or character was taken.
int HandleWMKeyDownMessage(WPARAM wParam, LPARAM lParam);
int HandleWMCharMessage(WPARAM wParam, LPARAM lParam);
bool ConsoleIsOpen();
// The line being typed.
char* ConsoleLine();
// A line was entered and waits to run.
bool ConsoleLineEntered();
// Clears the line, the cursor and the entered flag.
void ConsoleClearEntry();
