#pragma once
// The portrait screen of character generation: pages through the player
// portraits of the candidate's gender while the candidate's head, rebuilt
// with each portrait's appearance, idles in a 3D view. Accept keeps the
// portrait; cancel restores the one the candidate had when the screen
// opened. Reports back to the quick or custom path that opened it. Game
// thread only.
#include <cstdint>
#include <vector>

#include "CQVGui3DSceneView.h"
#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiPanel.h"
#include "CResRef.h"

class CQVCCreature;
class CQVGuiManager;

class CQVGuiPortraitCharGen : public CQVGuiPanel {
public:
    enum : int { kParentQuick = 1, kParentCustom = 2 };

    // The candidate is not owned.
    CQVGuiPortraitCharGen(CQVGuiManager* manager, CQVCCreature* candidate);
    ~CQVGuiPortraitCharGen() override = default;

    void SetParentPanel(CQVGuiPanel* panel, int kind) {
        m_pParent = panel;
        m_nParentKind = kind;
    }
    // The rows of "Portraits" for players of the gender, and their
    // appearances for the candidate's class.
    void GetPortraitsList(int gender);
    // The candidate takes the portrait at the current index (and its head
    // the row's appearance) when it differs; the portrait label shows it.
    void UpdatePortraitButton();
    void OnRightArrowPressed(CQVGuiControl* control);
    void OnLeftArrowPressed(CQVGuiControl* control);
    void OnSelectDisplayButton();
    void HandleCancelButton();
    void OnPanelAdded() override;
    int HandleInputEvent(int input, int pressed) override;
    void Draw(float dt) override;

    int GetIndex() const { return m_nIndex; }
    const std::vector<uint16_t>& GetPortraits() const { return m_lPortraits; }
    uint16_t GetOpeningPortrait() const { return m_nOpeningPortrait; }
    CQVGuiLabel& GetPortraitLabel() { return m_cPortrait; }
    int GetUnfoundTagCount() const { return m_nUnfoundTags; }

private:
    void Bind(CQVGuiControl& control, const char* tag);
    void ShowRow(uint16_t row, uint16_t appearance);
    void Close();
    void Step(int by);

    CQVCCreature* m_pCandidate;
    CQVGuiPanel* m_pParent = nullptr;
    int m_nParentKind = 0;
    std::vector<uint16_t> m_lPortraits;
    std::vector<uint16_t> m_lAppearances;
    int m_nIndex = 0;
    uint16_t m_nOpeningPortrait = 0xFFFF;
    uint16_t m_nOpeningAppearance = 0;
    CResRef m_cOpeningPortraitName;
    float m_fIdleTimer = 0.0f;

    CQVGuiLabel m_cMainTitle;
    CQVGuiLabel m_cSubTitle;
    CQVGuiLabel m_cPortrait;
    CQVGui3DSceneView m_cHead;
    CQVGuiLabel m_aBevels[5];
    CQVGuiButton m_cBack;
    CQVGuiButton m_cAccept;
    CQVGuiButton m_cLeft;
    CQVGuiButton m_cRight;
    CQVGuiLabel m_aBars[8];
    int m_nUnfoundTags = 0;
};
