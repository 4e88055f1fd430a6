#pragma once
// The status summary panel and the record of what changed for the party
// since it was last shown. The box itself is not built yet: the panel
// loads its layout "statussummary_p" and keeps the record.
#include <cstdint>

#include "CQVGuiPanel.h"
#include "CStatusSummary.h"

class CQVGuiStatusSummary : public CQVGuiPanel {
public:
    // The counters of the record's value array.
    enum Value { CREDITS = 0, XP, STEALTHXP, SUPPRESSED, INFGAIN, INFLOST, MAXFPGAIN, MAXFPLOST };

    explicit CQVGuiStatusSummary(CQVGuiManager* manager);
    ~CQVGuiStatusSummary() override;

    // Adds to "CREDITS"; marks the net change when the sign flips.
    void AddCredits(int amount);
    // Positive adds to the light shift, negative to the dark shift.
    void AddAlignmentShift(int8_t amount);
    // Plays the pending sounds and clears the record's events; the suppress
    // counter survives.
    void DisplayStatus();

    CStatusSummary m_cStatus;
    // Bit 0: the game was paused when the box opened.
    uint8_t m_nWasPaused = 0;
};
