/*
 * Answers both input queries with false and ignores each call it is given.
 */
#include "WinMainPendingServices.h"

bool ShellInputExists() {
    return false;
}

bool ShellInputActive() {
    return false;
}

void ShellBufferMouseEvent(UINT, WPARAM, LPARAM) {}

void ShellRecreateInput() {}

void UpdateCusorVisible(float) {}

void RefreshMouseCursor(int) {}
