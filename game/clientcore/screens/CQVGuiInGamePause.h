#pragma once
// The pause indicator ("pause_p"): names why the game is paused, and in a
// mini-game which button quits or resumes; an invisible button over the
// reason lifts the pause. The in-game GUI sets the reason and adds it.
// Game thread only.
#include <cstdint>

#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiPanel.h"

class CQVGuiInGamePause : public CQVGuiPanel {
public:
    explicit CQVGuiInGamePause(CQVGuiManager* manager);
    ~CQVGuiInGamePause() override;

    void Draw(float frameTime) override;
    int HandleInputEvent(int event, int value) override;
    void OnPanelAdded() override;
    int ShouldFreeMouseOnAdd() override { return 0; }

    // The reason's text (1 player pause ... 11); the press line shows for
    // most reasons, and the panel's height follows the lines shown.
    void SetPauseReason(int reason);
    void OnUnpauseButtonPressed(CQVGuiControl* control);

    CQVGuiLabel m_cReasonLabel;
    CQVGuiLabel m_cPressLabel;
    CQVGuiButton m_cUnpauseButton;
    int32_t m_nBaseY = 0;
    int32_t m_nBaseX = 0;
};
