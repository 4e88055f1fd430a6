#include "CQVSCombatRound.h"
#include <cstddef>

CQVSCombatRound::CQVSCombatRound(CQVSCreature* owner)
    : m_nAttackID(0),
      m_bRoundStarted(0),
      m_bSpellCastRound(0),
      m_bSpellCastQuiet(0),
      m_bCutsceneRound(0),
      m_nTimer(0),
      m_nRoundLength(0),
      m_nOverlapAmount(0),
      m_nBleedTimer(0),
      m_bRoundPaused(0),
      m_oidRoundPausedBy(kNoObject),
      m_nPauseTimer(0),
      m_bInfinitePause(0),
      m_nActionsStarted(0),
      m_nCurrentAttack(0),
      m_bOffHandAttack(0),
      m_nAttackGroup(255),
      m_bDeflectArrow(0),
      m_bWeaponSucks(0),
      m_nParryIndex(0),
      m_nNumAOOs(1),
      m_nNumCleaves(1),
      m_oidNewAttackTarget(kNoObject),
      m_nOnHandAttacks(0),
      m_nOffHandAttacks(0),
      m_nOffHandTaken(0),
      m_nExtraTaken(0),
      m_nAdditAttacks(0),
      m_nEffectAttacks(0),
      m_nParryActions(0),
      m_oidDodgeTarget(kNoObject),
      m_pBaseCreature(owner),
      m_bEngaged(0),
      m_bMaster(0),
      m_oidMaster(kNoObject),
      m_oidSlave(kNoObject),
      m_pCurrentAction(nullptr),
      m_nCurrentActionKindCopy(0),
      m_oidRoundTarget(kNoObject),
      m_nCurrentActionKind(0) {}

CQVSCombatRound::~CQVSCombatRound() {
    for (CQVSCombatRoundAction* action : m_lstScheduledActions) {
        delete action;
    }
    delete m_pCurrentAction;
}

void CQVSCombatRound::IncrementTimer(int32_t delta) {
    m_nTimer += delta;
}

void CQVSCombatRound::DecrementPauseTimer(int32_t delta) {
    m_nPauseTimer -= delta;
}

CQVSCombatAttackData* CQVSCombatRound::GetCurrentAttack() {
    return &m_pcAttackData[m_nCurrentAttack < kNumAttacks ? m_nCurrentAttack : 0];
}

void CQVSCombatRound::EndCombatRound(int) {
    m_bRoundStarted = 0;
    m_bRoundPaused = 0;
    m_oidRoundPausedBy = kNoObject;
    m_nPauseTimer = 0;
    m_bInfinitePause = 0;
    m_nTimer = 0;
    m_nActionsStarted = 0;
    m_nNumAOOs = 1;
    m_nNumCleaves = 1;
    m_nAdditAttacks = 0;
    m_oidDodgeTarget = kNoObject;
}

int CQVSCombatRound::GetSpellActionPending() const {
    for (const CQVSCombatRoundAction* action : m_lstScheduledActions) {
        if ((action->m_nActionType == kActionPower || action->m_nActionType == kActionItemPower) &&
            action->m_nActionTimer <= m_nTimer) {
            return 1;
        }
    }
    return 0;
}

void CQVSCombatRound::RemoveSpellAction() {
    for (std::size_t i = m_lstScheduledActions.size(); i-- > 0;) {
        CQVSCombatRoundAction* action = m_lstScheduledActions[i];
        if (action->m_nActionType == kActionPower || action->m_nActionType == kActionItemPower) {
            delete action;
            m_lstScheduledActions.erase(m_lstScheduledActions.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

int CQVSCombatRound::AddAction(CQVSCombatRoundAction* action, int position) {
    if (m_lstScheduledActions.size() >= static_cast<std::size_t>(kMaxScheduledActions)) {
        delete action;
        return 0;
    }
    auto at = m_lstScheduledActions.end();
    if (position < 0) {
        for (auto it = m_lstScheduledActions.begin(); it != m_lstScheduledActions.end(); ++it) {
            if ((*it)->m_nActionTimer > action->m_nActionTimer) {
                at = it;
                break;
            }
        }
    } else if (static_cast<std::size_t>(position) <= m_lstScheduledActions.size()) {
        at = m_lstScheduledActions.begin() + position;
    }
    m_lstScheduledActions.insert(at, action);
    return 1;
}

void CQVSCombatRound::AddCutsceneMoveActions(uint64_t targetId, const Vector& location, int32_t value) {
    CQVSCombatRoundAction* action = new CQVSCombatRoundAction();
    action->m_nActionType = kActionCutsceneMove;
    action->m_oidTarget = targetId;
    action->m_vPowerTarget[0] = location.x;
    action->m_vPowerTarget[1] = location.y;
    action->m_vPowerTarget[2] = location.z;
    action->m_nThirdValue = value;
    AddAction(action, -1);
}

void CQVSCombatRound::SetRoundPaused(int paused, uint64_t byId) {
    m_bRoundPaused = paused;
    m_oidRoundPausedBy = byId;
    if (!paused) {
        m_bInfinitePause = 0;
    }
}

void CQVSCombatRound::SetPauseTimer(int32_t ms, int infinite) {
    m_bInfinitePause = infinite;
    if (infinite || ms == 0) {
        m_nPauseTimer = ms;
    } else if (m_nPauseTimer > 0) {
        m_nPauseTimer += ms;
    } else {
        m_nPauseTimer = ms;
    }
}

void CQVSCombatRound::ClearAllSpecialAttacks() {
    int total = m_nOnHandAttacks + m_nOffHandAttacks;
    if (total > kNumAttacks) {
        total = kNumAttacks;
    }
    for (int i = m_nCurrentAttack; i < total; ++i) {
        m_pcAttackData[i].m_nAttackType = 0;
    }
    // The ids stay: they name attacks already announced.
    m_lstSpecialAttacks.clear();
}

void CQVSCombatRound::RemoveAllActions() {
    for (CQVSCombatRoundAction* action : m_lstScheduledActions) {
        delete action;
    }
    m_lstScheduledActions.clear();
}
