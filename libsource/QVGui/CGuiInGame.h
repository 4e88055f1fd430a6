#pragma once

class CQVGuiManager;

// The owner of every in-game panel and of the in-game GUI state. The panels
// come with the in-game screens; until then it holds only its manager.
class CGuiInGame {
public:
    explicit CGuiInGame(CQVGuiManager* manager);
    virtual ~CGuiInGame();
    CGuiInGame(const CGuiInGame&) = delete;
    CGuiInGame& operator=(const CGuiInGame&) = delete;

    CQVGuiManager* GetManager() const { return m_pManager; }

private:
    CQVGuiManager* m_pManager;
};
