#pragma once
#include "CQVGuiControl.h"
#include "CQVGuiPanel.h"
#include "CQelString.h"
#include "CResRef.h"
#include <cstdint>

// A modal message box with an OK button, and a Cancel button when allowed.
// Pressing a button records whether the box was accepted and hands the
// button to the callback, which finds the box through its parent panel.
class CQVGuiMessageBox : public CQVGuiPanel {
public:
    explicit CQVGuiMessageBox(CQVGuiManager* manager);
    ~CQVGuiMessageBox() override;

    void SetAllowCancel(int allow) { m_bAllowCancel = allow != 0; }
    int GetAllowCancel() const { return m_bAllowCancel; }
    void SetCallback(CQVGuiCallback callback, void* target);
    virtual void SetText(const CQelString& text) { m_sText = text; }
    // The text of a talk-table string reference; empty without a talk table.
    void SetMessage(uint32_t stringRef);
    void SetMessage(const CQelString& text) { SetText(text); }
    void SetIcon(const CResRef& icon) { m_cIcon = icon; }
    const CResRef& GetIcon() const { return m_cIcon; }
    // How the text is laid out: its alignment and its font.
    void SetAlignment(int alignment) { m_nAlignment = alignment; }
    void SetFont(const CResRef& font) { m_cFont = font; }
    // When set, closing the box ends the pause it was shown with (through
    // s_pfnEndPause) and clears the switch.
    void SetUnpauseWhenClosed(int on) { m_bUnpauseWhenClosed = on != 0; }
    int GetUnpauseWhenClosed() const { return m_bUnpauseWhenClosed; }
    // Ends a pause of the client; the client sets it at its start. Null
    // leaves the game as it is.
    static void (*s_pfnEndPause)();
    const CQelString& GetText() const { return m_sText; }

    // A button of this box was pressed; a Cancel press while cancelling is
    // not allowed is ignored.
    void OnButtonPressed(CQVGuiControl* button);

    int m_bAccepted;
    CResRef m_cIcon;
    CResRef m_cFont;
    int m_nAlignment;
    CQVGuiControl m_cOkButton;
    CQVGuiControl m_cCancelButton;

private:
    int m_bAllowCancel;
    int m_bUnpauseWhenClosed;
    CQelString m_sText;
    CQVGuiCallback m_pCallback;
    void* m_pCallbackTarget;
};
