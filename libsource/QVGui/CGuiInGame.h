#pragma once
#include <cstdint>

class CQVGuiManager;

// The owner of every in-game panel and of the in-game GUI state: the global
// dialog state (non-zero while a conversation runs) with its second flag (a
// conversation is being set up), the character the in-game menus show, and
// the combat message of the HUD. The panels come with the in-game screens.
class CGuiInGame {
public:
    explicit CGuiInGame(CQVGuiManager* manager);
    virtual ~CGuiInGame();
    CGuiInGame(const CGuiInGame&) = delete;
    CGuiInGame& operator=(const CGuiInGame&) = delete;

    CQVGuiManager* GetManager() const { return m_pManager; }

    // 0 clears the state.
    void SetGlobalDialogState(int state) { m_nGlobalDialogState = state; }
    int GetGlobalDialogState() const { return m_nGlobalDialogState; }
    void SetSecondDialogFlag(int flag) { m_bSecondDialogFlag = flag; }
    int GetSecondDialogFlag() const { return m_bSecondDialogFlag; }
    // -1 unless the in-game menus show another character than the leader.
    int GetTopMenuOverrideCharacter() const { return m_nTopMenuOverrideCharacter; }
    void SetTopMenuOverrideCharacter(int character) { m_nTopMenuOverrideCharacter = character; }
    // Shows the talk-table string on the HUD's combat line; the HUD panel
    // comes with the in-game screens, until then the last one is kept.
    void SetCombatMessage(uint32_t stringRef) { m_nCombatMessage = stringRef; }
    uint32_t GetCombatMessage() const { return m_nCombatMessage; }
    // Closes every pop-up panel; there are none until the in-game screens exist.
    void RemoveGUIPopUps() {}

private:
    CQVGuiManager* m_pManager;
    int m_nGlobalDialogState = 0;
    int m_bSecondDialogFlag = 0;
    int m_nTopMenuOverrideCharacter = -1;
    uint32_t m_nCombatMessage = 0xFFFFFFFF;
};
