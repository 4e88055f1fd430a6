#pragma once
// The tutorial pop-up: a message box that shows the pages of one row of the
// rule table "tutorial" ("Message_PC0", "Message_PC1", ... and "Icon") one
// after another, pauses combat while it is open (reason 2) and, when closed,
// carries out the action the tutorial interrupted. The in-game GUI builds
// one, chooses the reason, hands over the objects of the interrupted action
// and shows it. Game thread only.
#include <cstdint>

#include "CQVGuiMessageBox.h"

class C2DA;
class CQVCCreature;

class CQVGuiTutorialBox : public CQVGuiMessageBox {
public:
    static constexpr uint32_t kMorePagesText = 38623;
    static constexpr uint8_t kNoReason = 255;

    explicit CQVGuiTutorialBox(CQVGuiManager* manager);
    ~CQVGuiTutorialBox() override;

    int HandleInputEvent(int event, int value) override;
    void OnPanelAdded() override;

    // The row has a first page.
    static int TutorialReasonIsValid(uint8_t reason);
    // Shows the row's first page and takes its action as the close callback;
    // 0 (nothing changed) for a row without a first page.
    int SetTutorialReason(uint8_t reason);
    void SetTutorialInstigator(uint64_t first, uint64_t second, uint32_t value);
    // The next page: its string reference, 0 when the row has no further
    // page.
    uint32_t SetNextMessage();
    // The reference's text, tokens expanded.
    void SetMessage(uint32_t stringRef);

    // The actions run as the close callback (each first lifts the combat
    // pause the box set).
    void MessageBoxUnpause();
    void PerformCombatFeat();
    void PerformUseGrenade();
    void PerformSetMine();
    void PerformPsiPower();
    void PerformPlayerFlourishWeapons();
    void PerformCombatYButton();
    void PerformBash();
    void PerformAttack();
    void PerformReturnToBase();

    uint64_t m_oidFirst = 0x7F000000;
    uint64_t m_oidSecond = 0x7F000000;
    uint32_t m_nValue = 0;
    int32_t m_bCombatWasPaused = 0;
    uint8_t m_nReason = kNoReason;
    uint8_t m_nPage = 0;

private:
    static C2DA* Table();
    // The first object as a client creature, or null.
    CQVCCreature* FirstCreature() const;
};
