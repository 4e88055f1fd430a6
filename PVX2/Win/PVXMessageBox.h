#pragma once
// Windows-style message boxes over SDL message boxes. They may be called on
// any thread: the box runs on the UI thread and the caller waits for it. The
// result is the Windows code of the button taken (IDOK, IDCANCEL...), or 0
// when no box is shown or it is closed without a button.
//
// Without a display nothing blocks: PVX_MSGBOX=auto (or no display at all)
// logs the box to stderr and takes its Return button; PVX_MSGBOX=script:<file>
// takes the answers of <file> in order, one button word per line (Abort,
// Retry, Ignore, Cancel, TryAgain, Continue, OK, Yes, No, or "default"; blank
// lines and lines starting with '#' are skipped), and the Return button once
// the answers run out or an answer names no button of the box.
#include "PVXWinTypes.h"

// Button sets (type AND MB_TYPEMASK).
#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
#define MB_CANCELTRYCONTINUE 0x00000006u
#define MB_TYPEMASK 0x0000000Fu

// Icons (type AND MB_ICONMASK).
#define MB_ICONHAND 0x00000010u
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONASTERISK 0x00000040u
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONMASK 0x000000F0u

// Default button (type AND MB_DEFMASK), counted in Windows order.
#define MB_DEFBUTTON1 0x00000000u
#define MB_DEFBUTTON2 0x00000100u
#define MB_DEFBUTTON3 0x00000200u
#define MB_DEFBUTTON4 0x00000300u
#define MB_DEFMASK 0x00000F00u

// Modality and other flags.
#define MB_APPLMODAL 0x00000000u
#define MB_SYSTEMMODAL 0x00001000u
#define MB_TASKMODAL 0x00002000u
#define MB_HELP 0x00004000u
#define MB_SETFOREGROUND 0x00010000u
#define MB_TOPMOST 0x00040000u

// Results.
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDTRYAGAIN 10
#define IDCONTINUE 11

// The window argument is not used: boxes are parented to the main window.
// A null text shows as empty, a null caption as "Error". MessageBoxA's text
// is in the ANSI code page, MessageBoxW's wide, MessageBoxU's UTF-8.
int MessageBoxA(HWND window, LPCSTR text, LPCSTR caption, UINT type);
int MessageBoxW(HWND window, LPCWSTR text, LPCWSTR caption, UINT type);
int MessageBoxU(HWND window, const char* text, const char* caption, UINT type);

namespace PVX {

// The box a message-box type asks for. Buttons are in SDL's array order
// (SDL places the first rightmost); ids are the button numbers below.
enum MessageBoxButtonId {
    kMsgBtnAbort = 0,
    kMsgBtnRetry = 1,
    kMsgBtnIgnore = 2,
    kMsgBtnCancel = 3,
    kMsgBtnTryAgain = 4,
    kMsgBtnContinue = 5,
    kMsgBtnOK = 6,
    kMsgBtnYes = 7,
    kMsgBtnNo = 8,
};
enum MessageBoxIcon { kMsgIconNone = 0, kMsgIconError, kMsgIconWarning, kMsgIconInformation };

struct MessageBoxLayout {
    int count;
    int ids[3];
    int returnIndex;  // array index of the button Return presses, -1 for none
    int escapeIndex;  // array index of the button Escape presses, -1 for none
    MessageBoxIcon icon;
};

// false when the type shows no box (unknown button set, the help flag, or
// the fourth default button).
bool GetMessageBoxLayout(UINT type, MessageBoxLayout* layout);
// The Windows result of a button id; 0 for an id outside 0 to 8.
int MessageBoxResultOfButton(int id);
// The string-table key of a button id (also its word in answer scripts), or
// null.
const char* MessageBoxButtonKey(int id);

}  // namespace PVX
