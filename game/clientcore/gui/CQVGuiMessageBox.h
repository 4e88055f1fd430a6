#pragma once
#include "CQVGuiControl.h"
#include "CQVGuiPanel.h"
#include "CQelString.h"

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
    const CQelString& GetText() const { return m_sText; }

    // A button of this box was pressed; a Cancel press while cancelling is
    // not allowed is ignored.
    void OnButtonPressed(CQVGuiControl* button);

    int m_bAccepted;
    CQVGuiControl m_cOkButton;
    CQVGuiControl m_cCancelButton;

private:
    int m_bAllowCancel;
    CQelString m_sText;
    CQVGuiCallback m_pCallback;
    void* m_pCallbackTarget;
};
