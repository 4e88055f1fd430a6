#pragma once
// The card game's wager pop-up ("dorvinwager_p"), shown over the set-up
// screen when a wager is offered: the wager starts at the offered maximum
// and is lowered (not below 1) or raised (not above the maximum) with the
// two held-to-repeat buttons or the pad; accepting sets the match's wager,
// quitting asks to leave the card game. Game thread only.
#include <cstdint>

#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiPanel.h"
#include "CQVGuiSpeedButton.h"

class CQVGuiDorvinStart;

class CQVGuiWagerPopup : public CQVGuiPanel {
public:
    static constexpr float kRepeatSeconds = 0.0667f;
    // Talk-table texts of the limits line.
    static constexpr uint32_t kMaximumText = 32321;
    static constexpr uint32_t kCreditsText = 38600;

    CQVGuiWagerPopup(CQVGuiManager* manager, CQVGuiDorvinStart* owner, int maximum);
    ~CQVGuiWagerPopup() override;

    int HandleInputEvent(int event, int down) override;
    void Draw(float dt) override;
    void OnPanelAdded() override;
    void OnPanelRemoved() override;
    void UpdateWagerText();

    void HandleButtonLess(CQVGuiControl* control);
    void HandleButtonMore(CQVGuiControl* control);
    void HandleButtonWager(CQVGuiControl* control);
    void HandleButtonQuit(CQVGuiControl* control);

    CQVGuiLabel m_cTitle;
    CQVGuiLabel m_cMaximum;
    CQVGuiLabel m_cWagerValue;
    CQVGuiSpeedButton m_cLess;
    CQVGuiSpeedButton m_cMore;
    CQVGuiButton m_cWager;
    CQVGuiButton m_cQuit;
    CQVGuiLabel m_cBar;
    CQVGuiLabel m_cBackground;

    int32_t m_nWager = 0;
    int32_t m_nMaximum = 0;
    CQVGuiDorvinStart* m_pOwner = nullptr;
    // The GUI manager lists the pop-up (see CQVGuiDorvinPopup.h).
    int32_t m_bListed = 0;
};
