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

protected:
    CQVGuiPanel* m_pParentPanel;
};
