/*
 * Passes the GUI's input requests to the game's input system or to an installed replacement. The
 * wrappers test the global pointer at each call, so the table works before the input system exists
 * and after it is gone.
 */
#include "CQVGuiInputCalls.h"

#include "CQelInput.h"

namespace {

void InputKeyboardModeOn() {
    if (g_pQelInput != nullptr)
        g_pQelInput->KeyboardModeOn();
}

void InputKeyboardModeOff() {
    if (g_pQelInput != nullptr)
        g_pQelInput->KeyboardModeOff();
}

void InputClearEventRepeat(int eventId) {
    if (g_pQelInput != nullptr)
        g_pQelInput->ClearEventRepeat(eventId);
}

constexpr CQVGuiInputCalls kInputSystemCalls{InputKeyboardModeOn, InputKeyboardModeOff, InputClearEventRepeat};

}  // namespace

CQVGuiInputCalls g_cQVGuiInputCalls = kInputSystemCalls;

void QVGuiInstallInputCalls(const CQVGuiInputCalls* calls) {
    g_cQVGuiInputCalls = calls != nullptr ? *calls : kInputSystemCalls;
}
