#pragma once
// One portrait slot of the HUD (and the top menu's one slot): the member's
// portrait with its vitality and psi bars, back plate, the disabled,
// debilitated and level-up marks, stacks of good and bad effect icons, and
// the portrait button with a tool tip of the member's numbers.
#include <cstdint>

#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiProgressBar.h"
#include "CQelString.h"

class CQVGuiMainInterfaceChar;
class CQVGuiPanel;

// The portrait button: its tool tip is the slot's numbers, rebuilt while
// it is up and the numbers change.
class CQVGuiCharButton : public CQVGuiButton {
public:
    ~CQVGuiCharButton() override = default;
    void Draw(float dt) override;
    int DisplayToolTip() override;
    void UpdateToolTipText();

    CQVGuiMainInterfaceChar* m_pOwnerSlot = nullptr;
    CQelString m_sSlotToolTip;
};

class CQVGuiMainInterfaceChar {
public:
    // State bits of Show.
    enum { kDisabled = 1, kDebilitated = 2, kLevelUp = 4 };
    static constexpr int kLeaderCap = 9;
    static constexpr int kOtherCap = 5;

    // Binds the slot's controls (slot 1 to 4) from the owner's open layout;
    // when the owner is the HUD the button gets the HUD's handlers.
    void Initialize(CQVGuiPanel* owner, int slot);
    void Show(int shown, int state, int good, int bad);
    void DrawEffects(float dt, int leader);
    void DrawStack(float dt, int leader, int good);
    // Stores the numbers; marks the tool tip dirty when one changed.
    void SetNumbers(int curVit, int maxVit, int curPsi, int maxPsi, int level, int experience);
    // Takes the names when they differ (no allocation otherwise).
    void SetNames(const char* first, const char* last);

    int32_t m_nCurrentVitality = 0;
    int32_t m_nMaxVitality = 0;
    int32_t m_nCurrentForce = 0;
    int32_t m_nMaxPsi = 0;
    int32_t m_nLevel = 0;
    int32_t m_nExperienceToLevel = 0;
    CQelString m_sFirstName;
    CQelString m_sLastName;
    CQVGuiLabel m_cBackPlate;
    CQVGuiLabel m_cDebilitated;
    CQVGuiLabel m_cDisabled;
    CQVGuiLabel m_cLevelUp;
    CQVGuiLabel m_cPortrait;
    CQVGuiProgressBarReveal m_cVitality;
    CQVGuiProgressBarReveal m_cPsi;
    CQVGuiLabel m_cGoodEffect;
    CQVGuiLabel m_cBadEffect;
    CQVGuiCharButton m_cButton;
    uint8_t m_nGoodEffects = 0;
    uint8_t m_nBadEffects = 0;
    int32_t m_bToolTipDirty = 0;
    int32_t m_nSlot = 0;
};
