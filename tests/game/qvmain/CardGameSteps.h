#pragma once
// The player's steps into a card game in the running demo: find the set-up
// screen the table's script opened, lower and accept the wager, build the
// side deck from the party's ten cards (one each of the first ten types)
// and confirm it; the table screen that replaces the set-up screen.
#include "CQVGuiDorvinGame.h"
#include "CQVGuiDorvinStart.h"
#include "CQVGuiManager.h"
#include "CQVGuiWagerPopup.h"

namespace cardgame {

inline CQVGuiDorvinStart* FindSetup(CQVGuiManager* manager) {
    for (int i = 0; i < manager->GetPanelCount(); ++i)
        if (auto* setup = dynamic_cast<CQVGuiDorvinStart*>(manager->GetPanel(i)))
            return setup;
    return nullptr;
}

// Null when a step does not take.
inline CQVGuiDorvinGame* WagerAndDeck(CQVGuiManager* manager, CQVGuiDorvinStart* setup, int lower) {
    if (CQVGuiWagerPopup* popup = setup->m_pWager) {
        for (int i = 0; i < lower; ++i)
            popup->m_cLess.HandleInputEvent(CQVGuiSpeedButton::kEventRepeatLeft, 1);
        popup->m_cWager.HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    }
    for (int type = 0; type < 10; ++type) {
        setup->SetActiveControl(&setup->m_aAvail[type]);
        setup->m_aAvail[type].HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    }
    if (!setup->m_bDeckComplete)
        return nullptr;
    setup->m_cAccept.HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    if (!manager->PanelExists(setup->m_pConfirm))
        return nullptr;
    setup->m_pConfirm->HandleInputEvent(502, 1);
    return dynamic_cast<CQVGuiDorvinGame*>(manager->GetTopModalPanel());
}

}  // namespace cardgame
