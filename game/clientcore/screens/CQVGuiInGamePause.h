#pragma once
// The pause indicator. Its controls and behaviour are not built yet: the
// panel loads its layout "pause_p" and keeps the reason it is told.
#include <cstdint>

#include "CQVGuiPanel.h"

class CQVGuiInGamePause : public CQVGuiPanel {
public:
    explicit CQVGuiInGamePause(CQVGuiManager* manager);
    ~CQVGuiInGamePause() override;

    void SetPauseReason(uint8_t reason) { m_nReason = reason; }

    uint8_t m_nReason = 0;
};
