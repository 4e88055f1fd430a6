/*
 * Turns window messages into game actions: focus changes pause or resume the server, input and
 * sound, display changes ask for a re-initialisation, and mouse messages go to the input object's
 * buffer. In WinMessageHandler a case that breaks hands its message on to DefWindowProcA, while
 * one that returns 0 or 1 ends it there. Deactivation records whether a movie was playing, and the
 * next activation reads those flags to decide what to leave alone.
 */
#include <cstdint>

#include "CAppManager.h"
#include "CClientOptions.h"
#include "CClientQelApp.h"
#include "COzmara.h"
#include "CQelInput.h"
#include "Console.h"
#include "CQelSound.h"
#include "CServerQelApp.h"
#include "OzmGlobals.h"
#include "OzmStillFrame.h"
#include "PVXClock.h"
#include "WinEventTranslation.h"
#include "WinMain.h"
#include "WinMsgPump.h"
#include "WinMsgWndProc.h"
#include "WinWindows.h"

namespace {

const UINT kCancelMode = 0x001F;
const UINT kRButtonDblClk = 0x0206;
const WPARAM kSizeMaximized = 2;
const WPARAM kWinMainWindowProcKeyEscape = 27;
const WPARAM kWinMainWindowProcKeyReturn = 13;
const WPARAM kKeyAlt = 18;
const WPARAM kKeyF4 = 115;
const WPARAM kWinMainWindowProcKeyF10 = 121;
// Bit 29 of a key message's lParam is set while Alt is held.
const LPARAM kAltHeld = LPARAM(1) << 29;
const int kShowMinimized = 6;

// Null while there is no app manager or no client, so callers have to check it.
CClientQelApp* WinMainWindowProcClient() {
    return g_pAppManager != nullptr ? g_pAppManager->m_pClient : nullptr;
}

bool MoviePlaying() {
    CClientQelApp* client = WinMainWindowProcClient();
    return client != nullptr && client->IsMoviePlaying() != 0;
}

void SetClientInput(int active) {
    if (CClientQelApp* client = WinMainWindowProcClient())
        client->SetInputActive(active, 0);
}

bool DeviceFullScreen() {
    return g_pOzmara != nullptr && g_pOzmara->FullScreen() != 0;
}

UINT SwapButtons(UINT message) {
    switch (message) {
        case WM_LBUTTONDOWN:
            return WM_RBUTTONDOWN;
        case WM_LBUTTONUP:
            return WM_RBUTTONUP;
        case WM_LBUTTONDBLCLK:
            return kRButtonDblClk;
        case WM_RBUTTONDOWN:
            return WM_LBUTTONDOWN;
        case WM_RBUTTONUP:
            return WM_LBUTTONUP;
        case kRButtonDblClk:
            return WM_LBUTTONDBLCLK;
        default:
            return message;
    }
}

// The window y is flipped: (height - 1 - y) in the high word, x in the low.
LPARAM FlipY(int x, int y) {
    // At height 480, x 10 and y 0 give 479 in the high word and 10 in the low. The masks keep a
    // negative coordinate from spilling into the other word.
    const int flipped = static_cast<int>(g_nScreenHeight) - 1 - y;
    return static_cast<LPARAM>((static_cast<uint32_t>(flipped & 0xFFFF) << 16) |
                               (static_cast<uint32_t>(x) & 0xFFFF));
}

LRESULT HandleMouse(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (g_pQelInput != nullptr && g_pQelInput->GetActive()) {
        // The casts to short keep the sign: a captured mouse left of the window sends 0xFFFF,
        // which must read as -1, not 65535.
        int x = static_cast<short>(LOWORD(lParam));
        int y = static_cast<short>(HIWORD(lParam));
        // Wheel messages carry screen coordinates, the other mouse messages client ones.
        if (message == WM_MOUSEWHEEL) {
            POINT point{x, y};
            ScreenToClient(window, &point);
            x = point.x;
            y = point.y;
        }
        // The swap comes before the record is filled, so the buffer sees the swapped button.
        CClientQelApp* client = WinMainWindowProcClient();
        if (client != nullptr && client->GetClientOptions()->m_bReverseMouseButtons)
            message = SwapButtons(message);
        MSG record{};
        record.hwnd = window;
        record.message = message;
        record.wParam = wParam;
        record.lParam = FlipY(x, y);
        g_pQelInput->BufferEvent(&record);
        // With the capture set, the button's release still arrives when the pointer has left the
        // window.
        if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == kRButtonDblClk ||
            message == WM_MBUTTONDOWN)
            SetCapture(window);
    } else if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == WM_LBUTTONDBLCLK ||
               message == kRButtonDblClk) {
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void OnAppActivated(HWND window) {
    // Unsigned subtraction stays right when the tick count wraps: 0x10 - 0xFFFFFFF0 gives 32 ms.
    const DWORD sinceDeactivation = GetTickCount() - g_nWindowDeactivationTickCount;
    if (!g_bActivationDueToFullScreenMovie && g_pOzmara != nullptr) {
        if (g_pOzmara->FullScreen()) {
            // A request that is already pending is left as it is.
            if (g_nReInitializing == 0) {
                if (window == g_hRenderWnd)
                    g_pOzmara->RestoreOzmaraDisplayMode();
                g_nReInitializing = 2;
            }
        } else if (!g_bActivationDueToAnyMovie && !MoviePlaying() && sinceDeactivation > 100) {
            if (CClientQelApp* client = WinMainWindowProcClient())
                client->RestartMoviesIfNecessary();
        }
    }
    // A windowed game is activated at once. In full screen that happens only within a second:
    // after 400 ms yes, after 5000 ms no. A re-initialisation asked for above ends with an
    // activation of its own.
    if (window == g_hRenderWnd && (sinceDeactivation < 1000 || !DeviceFullScreen()))
        ActivateRenderWindow();
    // Deactivation during a movie skips the restore, so the activation that follows it skips the
    // store.
    if (!g_bActivationDueToAnyMovie) {
        StoreMouseTrailsState();
        StoreScreenSaverState();
    }
}

void OnAppDeactivated(HWND window) {
    const bool movie = MoviePlaying();
    // Both flags are worked out anew at each deactivation and hold until the next one. The
    // full-screen flag is set only together with the other.
    g_bActivationDueToFullScreenMovie = 0;
    g_bActivationDueToAnyMovie = 0;
    if (movie) {
        g_bActivationDueToAnyMovie = 1;
        if (DeviceFullScreen())
            g_bActivationDueToFullScreenMovie = 1;
    }
    // A full-screen movie keeps its window and display mode; otherwise the window is minimised
    // before the desktop's mode comes back.
    if (!g_bActivationDueToFullScreenMovie && DeviceFullScreen()) {
        ShowWindow_Win32(g_hRenderWnd, kShowMinimized);
        g_pOzmara->RestoreDesktopDisplayMode();
    }
    if (window == g_hRenderWnd) {
        DeactivateRenderWindow(movie ? 1 : 0);
        g_nWindowDeactivationTickCount = GetTickCount();
    }
    if (!movie)
        RestoreMouseTrailsAndScreenSaver();
}

LRESULT HandleSysKeyDown(HWND window, WPARAM wParam, LPARAM lParam) {
    const bool alt = (lParam & kAltHeld) != 0;
    // DefWindowProcA would take Alt or F10 alone as a call for the window's menu, so these keys
    // end here.
    if ((wParam == kWinMainWindowProcKeyReturn && alt) || wParam == kKeyAlt ||
        wParam == kWinMainWindowProcKeyF10)
        return 0;
    if (wParam == kKeyF4) {
        // SendMessageA returns only once WM_CLOSE is handled, so input must be switched on before
        // it for the client's exit query to find it active.
        if (alt)
            SetClientInput(1);
        SendMessageA(window, WM_CLOSE, kKeyF4, 0);
    }
    return DefWindowProcA(window, WM_SYSKEYDOWN, wParam, lParam);
}

// While a capture plays back, live keys and characters bypass the game's handlers. Escape still
// cancels a movie, as that test comes first.
bool CapturePlayback() {
    CClientQelApp* client = WinMainWindowProcClient();
    return client != nullptr && client->GetCaptureEventPlayBack() != 0;
}

}  // namespace

void DeactivateRenderWindow(int moviePlaying) {
    // Sent before the check below, so a repeated call still passes on its moviePlaying value.
    if (g_pQelSound != nullptr)
        g_pQelSound->SetSoundMode(CQelSound::CQELSOUND_MODE_LOSTFOCUS, moviePlaying);
    if (!g_bRenderWindowActive)
        return;
    CServerQelApp* server = g_pAppManager != nullptr ? g_pAppManager->m_pServer : nullptr;
    if (server != nullptr) {
        // The earlier pause state is kept so that activation lifts only the pause set here: a
        // server that was already paused stays paused.
        g_pAppManager->m_bPausedBeforeDeactivation = server->GetPauseState(2);
        if (!g_pAppManager->m_bPausedBeforeDeactivation)
            server->SetPauseState(2, 1);
    }
    SetClientInput(0);
    g_bRenderWindowActive = 0;
}

void ActivateRenderWindow() {
    if (g_bRenderWindowActive)
        return;
    g_bRenderWindowActive = 1;
    CServerQelApp* server = g_pAppManager != nullptr ? g_pAppManager->m_pServer : nullptr;
    if (server != nullptr && !g_pAppManager->m_bPausedBeforeDeactivation)
        server->SetPauseState(2, 0);
    SetClientInput(1);
    if (g_pQelSound != nullptr)
        g_pQelSound->SetSoundMode(CQelSound::CQELSOUND_MODE_GAINFOCUS, 0);
    CClientQelApp* client = WinMainWindowProcClient();
    // The player's gamma setting is applied again each time the window becomes active.
    if (g_pOzmara != nullptr && client != nullptr)
        g_pOzmara->ResetGammaRamp(client->GetClientOptions()->GetGammaSetting(), 0);
}

LRESULT WinMessageHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // The window lost its picture: the next frame draws it whole.
        case WM_PAINT:
            OzmStillFrame::Invalidate();
            return 0;
        case WM_SIZE:
            if (window == g_hRenderWnd && wParam == kSizeMaximized) {
                g_nReInitializing = 2;
                return 0;
            }
            break;
        case WM_SETFOCUS:
            // Losing focus during a movie leaves input as it was and records 0, so gaining focus
            // then has nothing to switch back on.
            if (g_bKillFocusWorked == 1)
                SetClientInput(1);
            break;
        case WM_KILLFOCUS:
            if (MoviePlaying()) {
                g_bKillFocusWorked = 0;
            } else {
                SetClientInput(0);
                g_bKillFocusWorked = 1;
            }
            break;
        case WM_CLOSE:
            // Returning 0 keeps the message from DefWindowProcA, which would destroy the window.
            // The client decides whether the game ends.
            if (CClientQelApp* client = WinMainWindowProcClient())
                client->QueryExitProgram();
            return 0;
        case WM_ACTIVATEAPP:
            if (g_pQelInput != nullptr) {
                if (wParam != 0)
                    OnAppActivated(window);
                else
                    OnAppDeactivated(window);
            }
            break;
        case kCancelMode:
            if (g_bMouseCameraRotateToggle)
                EnableMouseCameraRotateToggle(false);
            break;
        case WM_SETCURSOR:
            // Returning 1 stops further cursor handling. Outside the client area, DefWindowProcA
            // sets the cursor for borders and caption.
            if (reinterpret_cast<HWND>(wParam) == g_hRenderWnd && LOWORD(lParam) == HTCLIENT &&
                g_pQelInput != nullptr) {
                g_pQelInput->RefreshMouseCursor(0);
                return 1;
            }
            break;
        case WM_KEYDOWN:
            // MoviePlaying is true only with a client present, so the pointer needs no check of
            // its own.
            if (wParam == kWinMainWindowProcKeyEscape && MoviePlaying())
                WinMainWindowProcClient()->CancelMovie();
            if (!CapturePlayback() && HandleWMKeyDownMessage(window, wParam, lParam) == 1)
                return 0;
            break;
        case WM_CHAR:
            if (!CapturePlayback() && HandleWMCharMessage(static_cast<unsigned short>(wParam)) == 1)
                return 0;
            break;
        case WM_SYSKEYDOWN:
            return HandleSysKeyDown(window, wParam, lParam);
        case WM_SYSCHAR:
            if (wParam == kWinMainWindowProcKeyReturn && (lParam & kAltHeld) != 0)
                return 0;
            break;
        case WM_SYSCOMMAND: {
            // Windows uses the low four bits of the command itself, so they are masked off before
            // comparing: 0xF141 counts as 0xF140.
            const WPARAM command = wParam & 0xFFFFFFF0u;
            if (command == 0xF000u || command == 0xF140u || command == 0xF170u)
                return 0;
            break;
        }
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case kRButtonDblClk:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_MOUSEWHEEL:
            return HandleMouse(window, message, wParam, lParam);
        default:
            break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
