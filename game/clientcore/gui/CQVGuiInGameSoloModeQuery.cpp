/*
 * Asks the player about switching party following and carries out the answer. SetQueryText picks
 * the wording and stores the requested mode, which HandleInputEvent reads back on acceptance, so
 * it has to run before the player can answer. Both answers hide the box through the in-game GUI
 * and return early, so the base's Close and its callback play no part in them. Draw repeats the
 * CanShow test every time the box is drawn.
 */
#include "CQVGuiInGameSoloModeQuery.h"

#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CQVCCreature.h"
#include "CQVParty.h"
#include "CQVPartyTable.h"
#include "CQVSCreature.h"
#include "CServerQelApp.h"

CQVGuiInGameSoloModeQuery::CQVGuiInGameSoloModeQuery(CQVGuiManager* manager, CGuiInGame* gui)
    : CQVGuiMessageBox(manager), m_pGui(gui) {}

CQVGuiInGameSoloModeQuery::~CQVGuiInGameSoloModeQuery() = default;

void CQVGuiInGameSoloModeQuery::SetQueryText(int mode) {
    m_nSoloModeRequest = mode;
    if (mode != 0) {
        SetMessage(37890u);
        return;
    }
    CServerQelApp* server = CClientQelAppInternal::Server();
    CQVPartyTable* party = server != nullptr ? server->GetPartyTable() : nullptr;
    // Just the lowest bit of m_bSoloMode counts here: a value of 2 would fall through to 37889, a
    // value of 3 would not.
    if (party != nullptr && (party->m_bSoloMode & 1) != 0) {
        CClientQelAppInternal* app = m_pGui != nullptr ? m_pGui->GetClientApp() : nullptr;
        CQVCCreature* player = app != nullptr ? app->GetPlayerCreature() : nullptr;
        const int stateBit = player != nullptr && player->m_pPartyStatus != nullptr &&
                             player->m_pPartyStatus->m_bAIStateBit6 != 0;
        SetMessage(stateBit ? 37892u : 37891u);
        return;
    }
    SetMessage(37889u);
}

int CQVGuiInGameSoloModeQuery::CanShow() const {
    CClientQelAppInternal* app = m_pGui != nullptr ? m_pGui->GetClientApp() : nullptr;
    // This null test has to stay first: app is non-null only when m_pGui is, which makes the
    // m_pGui call after it valid.
    if (app == nullptr || m_pGui->GetGlobalDialogState() != 0 || app->AreaTransitionPending() ||
        app->m_bAreaNotReady)
        return 0;
    CQVCCreature* player = app->GetPlayerCreature();
    CQVSCreature* creature = player != nullptr ? player->GetServerCreature() : nullptr;
    if (creature == nullptr || creature->GetDead())
        return 0;
    // A party member with 0 or fewer hit points is refused even when GetDead is false; for a
    // creature outside the party GetDead alone decides.
    if (creature->m_bPartyMember && creature->GetCurrentHitPoints(0) <= 0)
        return 0;
    return app->m_pParty != nullptr && app->m_pParty->GetNumMembers() > 1 ? 1 : 0;
}

int CQVGuiInGameSoloModeQuery::HandleInputEvent(int event, int value) {
    if (value != 0 && (event == 39 || event == 45 || event == 502)) {
        CClientQelAppInternal* app = m_pGui != nullptr ? m_pGui->GetClientApp() : nullptr;
        if (app != nullptr) {
            app->TogglePartyFollow();
            CQVCCreature* player = app->GetPlayerCreature();
            // The toggle happens for either mode; a non-zero request also performs skill 2 with
            // the player itself as target.
            if (player != nullptr && m_nSoloModeRequest != 0)
                player->PerformSkill(2, 0, player->m_idSelf);
        }
        if (m_pGui != nullptr)
            m_pGui->HideSoloMode();
        return 1;
    }
    if (value != 0 && (event == 40 || event == 46 || event == 503)) {
        if (m_pGui != nullptr)
            m_pGui->HideSoloMode();
        return 1;
    }
    return CQVGuiMessageBox::HandleInputEvent(event, value);
}

void CQVGuiInGameSoloModeQuery::Draw(float dt) {
    if (!CanShow())
        MarkForRemoval(0);
    CQVGuiMessageBox::Draw(dt);
}
