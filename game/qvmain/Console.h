#pragma once
// The developer console: a one-line text field at the top of the screen,
// opened and closed by the console key when the settings enable cheats,
// with editing keys, history recall and command completion. A finished line
// waits for the frame loop, which hands it to the console interpreter and
// to nothing else. The render window's key and character handlers below
// also write key and character lines into the client's event-capture file;
// the console commands "captureevents 1" and "captureevents 0" start and
// end that capture, and "playbackevents" replays the file.
// Game thread only.
#include "PVXWinTypes.h"

struct CConsole {
    static const int kLineBytes = 512;
    static const int kMaxLineLength = 501;
    // Recalled history entries are cut to this many characters.
    static const int kMaxRecallLength = 80;

    int m_bOpen;
    int m_nCursor;   // insertion position, 0 = before the first character
    int m_bEntered;  // a submitted line waits for the frame loop
    char m_szLine[kLineBytes];
};

extern CConsole g_cConsole;
// Opening the console switched keyboard mode on; closing switches it off.
extern int g_bGoToKeyboardModeOff;
// History recall position: 0 to the history's count (past the newest);
// kept by the interpreter (OzmConsole.h), which sets it after each kept line.
extern int g_nHistoryPosition;

// 1 while the settings enable cheats ("EnableCheats" reads 1), read afresh
// at each call; the console key and the developer menus obey it. It marks
// no game (GetCheatsTurnedOn does).
int ConsoleCheatsEnabled();
// 1 only for F10, which the window procedure then swallows.
int HandleWMKeyDownMessage(HWND window, WPARAM key, LPARAM data);
// 1 when the character was taken by the console key, the console or the GUI.
int HandleWMCharMessage(unsigned short character);
// One editing step of the console line.
void DoConsole(char character);
// Cursor movement and history recall for a virtual key.
void DoConsoleHist(unsigned short key);

// Clears the line, the cursor and the entered flag once the line has run.
void ConsoleClearEntry();
// Closed, empty, and every recall and completion position back at 0.
void ResetConsole();
