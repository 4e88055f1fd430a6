#pragma once

class CQVGuiControl;
class CQVGuiManager;

// The base of every screen. Once added to a manager the panel is the
// manager's to delete.
class CQVGuiPanel {
public:
    explicit CQVGuiPanel(CQVGuiManager* manager);
    virtual ~CQVGuiPanel();
    CQVGuiPanel(const CQVGuiPanel&) = delete;
    CQVGuiPanel& operator=(const CQVGuiPanel&) = delete;

    CQVGuiManager* GetManager() const { return m_pManager; }

    // The control input goes to (not owned; null for none).
    void SetActiveControl(CQVGuiControl* control) { m_pActiveControl = control; }
    CQVGuiControl* GetActiveControl() const { return m_pActiveControl; }
    // Hands the event to the active control; non-zero when it used it.
    virtual int HandleInputEvent(int event, int pressed);
    // Places the panel in the middle of the screen. Placement comes with
    // the GUI framework's layouts; until then the request is counted.
    void CenterPanel() { ++m_nCenterRequests; }
    int m_nCenterRequests = 0;

protected:
    CQVGuiManager* m_pManager;
    CQVGuiControl* m_pActiveControl = nullptr;
};
