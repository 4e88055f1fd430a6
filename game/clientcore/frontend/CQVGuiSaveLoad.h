#pragma once
class CClientQelApp;
class CQVGuiManager;
class CQVGuiPanel;

// The save and load screen. Its lists and buttons come with the front-end
// screens; what the client's load relies on is here: an autosave loads with
// the usual load-step weights.
class CQVGuiSaveLoad {
public:
    explicit CQVGuiSaveLoad(CClientQelApp* client) : m_pClient(client) {}
    // The screen on the GUI manager (the death display passes 0, 0, 1).
    CQVGuiSaveLoad(CQVGuiManager*, int, int, int) : m_pClient(nullptr) {}
    virtual ~CQVGuiSaveLoad() = default;
    CQVGuiSaveLoad(const CQVGuiSaveLoad&) = delete;
    CQVGuiSaveLoad& operator=(const CQVGuiSaveLoad&) = delete;

    // Sets the five load-step weights to 10, 20, 23, 23, 23 before the
    // autosave loads; the load itself comes with the save list.
    virtual void LoadPCAutoSave();
    // What the death display asks. The save list comes with the front-end
    // screens; until then the screen lists no saves, loads none and has no
    // panel to show.
    virtual void SetEndGameMode() {}
    virtual int GetSaveCount() { return 0; }
    // 1 when it started loading the newest save (only one of the current
    // player character's).
    virtual int LaunchMostRecentSave() { return 0; }
    virtual CQVGuiPanel* GetPanel() { return nullptr; }

private:
    CClientQelApp* m_pClient;
};

// Sets the load bar to start + share × done / total and draws one loading
// frame. The load screen comes with the front-end screens; until then there
// is no bar to move.
void LoadScreenUpdate(unsigned done, unsigned total, int start, int share);
