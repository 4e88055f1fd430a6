#pragma once
// The small modal pop-up that lists skills, feats or powers under a
// message (the granted and recommended choices of the character screens).
// The in-game GUI owns the one instance; callers set its message and add it
// as a modal panel; OK (or back) takes it down and calls the callback.
// Game thread only.
#include "CQVGuiButton.h"
#include "CQVGuiInGameSkillEntry.h"
#include "CQVGuiLabel.h"
#include "CQVGuiListBox.h"
#include "CQVGuiPanel.h"

class CQVGuiSkillInfoBox : public CQVGuiPanel {
public:
    static constexpr int kEntries = 20;

    explicit CQVGuiSkillInfoBox(CQVGuiManager* manager);
    ~CQVGuiSkillInfoBox() override;

    // Entry i shows ids[i] of the kind (CQVGuiInGameSkillEntry's kinds);
    // ids past the twentieth are not shown.
    void SetSkillList(const int* ids, int count, int kind);
    void SetCallback(void* target, CQVGuiCallback callback) {
        m_pCallbackTarget = target;
        m_pCallback = callback;
    }
    int HandleInputEvent(int event, int value) override;
    void OnPanelRemoved() override;

    CQVGuiListBox& GetList() { return m_cList; }
    CQVGuiLabel& GetMessage() { return m_cMessage; }
    CQVGuiButton& GetOkButton() { return m_cOk; }
    CQVGuiInGameSkillEntry& GetEntry(int i) { return m_aEntries[i]; }
    int GetShownCount() const { return m_nShown; }
    int GetUnfoundTagCount() const { return m_nUnfoundTags; }

private:
    void Bind(CQVGuiControl& control, const char* tag);

    CQVGuiListBox m_cList;
    CQVGuiLabel m_cMessage;
    CQVGuiButton m_cOk;
    CQVGuiInGameSkillEntry m_aEntries[kEntries];
    void* m_pCallbackTarget = nullptr;
    CQVGuiCallback m_pCallback = nullptr;
    int m_nShown = 0;
    int m_nUnfoundTags = 0;
};
