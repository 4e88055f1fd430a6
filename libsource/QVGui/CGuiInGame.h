#pragma once
#include <cstdint>

class CQVGuiManager;
class CQelString;

// The owner of every in-game panel and of the in-game GUI state. The panels
// come with the in-game screens; until then it holds its manager and the
// conversation state the world objects read.
class CGuiInGame {
public:
    explicit CGuiInGame(CQVGuiManager* manager);
    virtual ~CGuiInGame();
    CGuiInGame(const CGuiInGame&) = delete;
    CGuiInGame& operator=(const CGuiInGame&) = delete;

    CQVGuiManager* GetManager() const { return m_pManager; }

    // 1 when the running conversation's animation lists hold the id; the
    // lists come with the conversation screens, so 0 until then.
    virtual int IsFireForgetDialogAnimation(uint16_t animation);
    virtual int IsLoopingDialogAnimation(uint16_t animation);
    // Shows a bark bubble with the text for the speaker; the bubble panel
    // comes with the in-game screens.
    virtual void ShowBarkBubble(uint64_t speaker, const CQelString& text, const CQelString& sound, int flag);

    // 0 while no conversation runs.
    int32_t m_nGlobalDialogState;
    // The running conversation is an animated cut scene ("AnimatedCut");
    // cleared when the dialog state returns to 0.
    int32_t m_bAnimatedCutscene;

private:
    CQVGuiManager* m_pManager;
};
