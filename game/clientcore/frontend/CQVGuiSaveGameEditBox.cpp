/*
 * Turns key codes into edits of a save name, passing confirm and cancel to the owning panel as
 * input events.
 */
#include "CQVGuiSaveGameEditBox.h"

#include <cstring>

#include "CQVGuiPanel.h"

int CQVGuiSaveGameEditBox::IsNameCharacter(int code) {
    return code >= 32 && code != 127 && code <= 255 && std::strchr("/\\:*?\"<>|", code) == nullptr ? 1 : 0;
}

int CQVGuiSaveGameEditBox::HandleKeyPress(int key) {
    CQVGuiPanel* panel = m_pOwner != nullptr ? m_pOwner->AsQVGuiPanel() : nullptr;
    switch (key) {
        case 8:
        case 127:
            m_cText.RemoveLastChar();
            return 1;
        case 10:
        case 13:
            if (panel != nullptr) {
                panel->HandleInputEvent(kEventAccept, 1);
            }
            return 1;
        case 27:
            if (panel != nullptr) {
                panel->HandleInputEvent(kEventBack, 1);
            }
            return 1;
        default:
            break;
    }
    // The limit is tested before adding: with 15 characters one more fits, with 16 the key is
    // dropped. Either way 1 is returned, so a refused key counts as handled.
    if (!IsNameCharacter(key) || static_cast<int>(std::strlen(m_cText.GetValue().CStr())) >= kMaxNameLength) {
        return 1;
    }
    const char text[2] = {static_cast<char>(key), 0};
    m_cText.AddNewChar(text);
    return 1;
}
