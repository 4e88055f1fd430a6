#pragma once

class CQVGuiControl;
class CQVGuiPanel;

// An event callback of a control: target is the object that registered it.
typedef void (*CQVGuiCallback)(void* target, CQVGuiControl* control);

// The base of every control. A control belongs to the panel that holds it.
class CQVGuiControl {
public:
    CQVGuiControl();
    virtual ~CQVGuiControl();
    CQVGuiControl(const CQVGuiControl&) = delete;
    CQVGuiControl& operator=(const CQVGuiControl&) = delete;

    CQVGuiPanel* GetParentPanel() const { return m_pParentPanel; }
    void SetParentPanel(CQVGuiPanel* panel) { m_pParentPanel = panel; }
    // The control that takes focus for this one (itself by default).
    virtual CQVGuiControl* GetSelectableParent() { return this; }
    virtual void HandleMouseOver(int over) { m_bMouseOver = over; }
    virtual void HandleFocusChange(int focus) { m_bFocus = focus; }

    int m_bMouseOver = 0;
    int m_bFocus = 0;

protected:
    CQVGuiPanel* m_pParentPanel;
};
