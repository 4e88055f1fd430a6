#pragma once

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

protected:
    CQVGuiManager* m_pManager;
};
