#pragma once
// The status summary ("statussummary_p"): what changed for the party since
// it was last shown (journal, credits, experience, stealth experience,
// alignment shifts, items received and lost, influence, maximum Psi points),
// either as a modal box with one row per category or, without the box, as
// pending sounds and flashing HUD icons. The in-game GUI owns the one panel,
// feeds its record through UpdateStatus and decides when to show it; the
// record is the one the save game keeps. Game thread only.
#include <cstdint>

#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiPanel.h"
#include "CQelString.h"
#include "CStatusSummary.h"

class CQVGuiStatusSummary : public CQVGuiPanel {
public:
    // The counters of the record's value array.
    enum Value { CREDITS = 0, XP, STEALTHXP, SUPPRESSED, INFGAIN, INFLOST, MAXFPGAIN, MAXFPLOST };
    // The categories, in row order; also the UpdateStatus types and the HUD's
    // flashing-status numbers.
    enum Category {
        kJournal = 0,
        kCredits,
        kXp,
        kStealthXp,
        kDarkPath,
        kLightPath,
        kNetShift,
        kReceived,
        kLost,
        kInfluenceGained,
        kInfluenceLost,
        kMaxPsiGained,
        kMaxPsiLost,
        kCategories
    };
    // The party members influence can name (bits 0 to 11).
    static constexpr int kInfluenceMembers = 12;

    explicit CQVGuiStatusSummary(CQVGuiManager* manager);
    ~CQVGuiStatusSummary() override;

    int HandleInputEvent(int event, int value) override;
    void OnPanelAdded() override;
    void OnPanelRemoved() override;

    // Adds to "CREDITS" (saturating); a change against the sign of the
    // credits so far marks the net change.
    void AddCredits(int amount);
    // Positive adds to the light shift, negative to the dark shift, each
    // saturating at 255; the larger shift decides the pending sound.
    void AddAlignmentShift(int8_t amount);
    void AddInfluenceGained(int8_t member);
    void AddInfluenceLost(int8_t member);
    void AddMaxFPGained(int amount);
    void AddMaxFPLost(int amount);
    // The summary without the box: the pending sounds, the HUD's flashing
    // icons of the categories with content, then the events are cleared.
    void DisplayStatus();
    // GUI sounds 12 to 14 for their bits (which stay set); the alignment
    // sounds clear their bit and show the alignment effect on the
    // player-created leader.
    void PlayPendingSounds();
    // Flag bits 0 to 10, the shifts and every counter but "SUPPRESSED".
    void ClearEvents();
    void HandleAlignmentMovie();
    void OnOkPressed(CQVGuiControl* control);
    void HandleLevelUpDLG();

    // The row's content as the box shows it (valid after OnPanelAdded): the
    // text and whether the row and its HUD flash were shown.
    struct Row {
        int shown = 0;
        int flashes = 0;
        CQelString text;
    };
    const Row& GetRow(int category) const { return m_aRows[category]; }

    CStatusSummary m_cStatus;
    // Bit 0: the game was paused when the box opened.
    uint8_t m_nWasPaused = 0;
    CQVGuiLabel m_aIcons[kCategories];
    CQVGuiLabel m_aTexts[kCategories];
    CQVGuiButton m_cOkButton;

private:
    int CategoryHasContent(int category) const;
    // Decides the row and fills its text; the net shift row may take the
    // light or dark icon's image.
    void BuildRow(int category);
    CQelString ReceivedItemNames() const;
    CQelString InfluenceNames(int32_t mask) const;
    void ShowAlignmentEffect(int visualEffect);
    Row m_aRows[kCategories];
};
