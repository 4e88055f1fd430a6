/*
 * Ties a border, an editable text and the manager's keyboard focus into one entry field. A click
 * or SetFocus goes through HandleFocusChange, which moves the focus between boxes and switches
 * text mode and caret; HandleKeyPress then edits the text or turns keys into GUI events. The
 * text's rectangle is derived from the border's, so the border has to be sized first.
 */
#include "CQVGuiEditbox.h"

#include "CQVGuiInputCalls.h"
#include "CQVGuiManager.h"
#include "CQVGuiPanel.h"

void CQVGuiEditbox::Initialize(const CQVGuiExtent& extent, const CQVGuiTextParams& text,
                               const CQVGuiBorderParams& border) {
    m_cExtent = extent;
    m_cBorder.Initialize(extent, border);
    m_cText.Initialize(m_cBorder.GetInnerExtent(), text, 1.0f);
}

void CQVGuiEditbox::SetExtent(const CQVGuiExtent& extent) {
    m_cExtent = extent;
    m_cBorder.SetExtent(extent);
    m_cText.SetExtent(m_cBorder.GetInnerExtent());
}

void CQVGuiEditbox::HandleFocusChange(int gained) {
    CQVGuiManager* manager = GetManager();
    if (gained) {
        // One box has the keyboard at a time: the one that had it loses it.
        CQVGuiControl* previous = manager != nullptr ? manager->GetKeyboardFocusControl() : nullptr;
        // A box that loses the keyboard turns text mode off and clears the manager's focus, so
        // this has to come before the lines that turn both on for this box.
        if (previous != nullptr && previous != this)
            previous->HandleFocusChange(0);
        g_cQVGuiInputCalls.KeyboardModeOn();
        if (manager != nullptr)
            manager->SetKeyboardFocusControl(this);
        m_cText.SetCaretVisible(1);
    } else {
        // Only the box that has the keyboard gives it up: another box's
        // text mode and focus stay.
        if (manager == nullptr || manager->GetKeyboardFocusControl() == this) {
            g_cQVGuiInputCalls.KeyboardModeOff();
            if (manager != nullptr)
                manager->SetKeyboardFocusControl(nullptr);
        }
        m_cText.SetCaretVisible(0);
    }
    CQVGuiControl::HandleFocusChange(gained);
}

int CQVGuiEditbox::HandleKeyPress(int key) {
    // Null when there is no owner or the owner is not a panel; return and escape then have no
    // effect but still count as used.
    CQVGuiPanel* parent = m_pOwner != nullptr ? m_pOwner->AsQVGuiPanel() : nullptr;
    switch (key) {
    case 8:
    case 127:
        m_cText.RemoveLastChar();
        return 1;
    case 10:
    case 13:
        if (parent != nullptr)
            parent->HandleInputEvent(kEventAccept, 1);
        return 1;
    case 27:
        if (parent != nullptr)
            parent->HandleInputEvent(kEventBack, 1);
        return 1;
    case 28:
        HandleInputEvent(kEventLeft, 1);
        return 1;
    case 29:
        HandleInputEvent(kEventUp, 1);
        return 1;
    case 30:
        HandleInputEvent(kEventRight, 1);
        return 1;
    case 31:
        HandleInputEvent(kEventDown, 1);
        return 1;
    case '/':
    case '\\':
    case '_':
        return 1;
    default:
        break;
    }
    // Control codes are ignored; so is what no single character can hold.
    if (key < 32 || key > 255)
        return 1;
    // Here key is 32 to 255 and none of the characters swallowed above; the zero ends the string
    // for AddNewChar.
    const char text[2] = {static_cast<char>(key), 0};
    m_cText.AddNewChar(text);
    return 1;
}

void CQVGuiEditbox::HandleLMouseDown() {
    if (!IsEnabled())
        return;
    HandleInputEvent(kEventEnter, 1);
    SetFocus();
    if (CQVGuiManager* manager = GetManager())
        manager->CaptureMouse(this, 1);
}

void CQVGuiEditbox::HandleLMouseUp() {
    // Undoes the capture taken on the press. There is no enabled check, so a box disabled between
    // press and release still lets the mouse go.
    if (CQVGuiManager* manager = GetManager())
        manager->ReleaseMouse(this);
    HandleLoseMouseFocus();
}

void CQVGuiEditbox::SetEnabled(int enabled) {
    CQVGuiNavigable::SetEnabled(enabled);
    if (enabled)
        m_cText.m_cParams.RestoreDefaultColor();
    else
        m_cText.m_cParams.SetColor(CQVGuiManager::DISABLED_TEXT);
}

void CQVGuiEditbox::Draw(float dt) {
    m_cBorder.Draw(dt);
    m_cText.Draw(dt);
}

void CQVGuiEditbox::Load(CResGFF* gff, CResStruct& s) {
    m_cText.Load(gff, s, CQelString("TEXT"));
    m_cBorder.Load(gff, s, CQelString("BORDER"));
    // The box has no move-to links of its own.
    CQVGuiControl::Load(gff, s);
    // Has to run last: it fits the border to the control's rectangle and the text to the area that
    // the newly loaded border settings leave inside.
    SetExtent(m_cExtent);
}
