#include "WinMainPendingServices.h"

namespace {
char sEmptyLine[1] = {0};
}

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

bool ShellSoundExists() {
    return false;
}

void ShellSoundSetMode(int, int) {}

void ShellSoundRender() {}

int HandleWMKeyDownMessage(WPARAM, LPARAM) {
    return 0;
}

int HandleWMCharMessage(WPARAM, LPARAM) {
    return 0;
}

bool ConsoleIsOpen() {
    return false;
}

char* ConsoleLine() {
    return sEmptyLine;
}

bool ConsoleLineEntered() {
    return false;
}

void ConsoleClearEntry() {}
