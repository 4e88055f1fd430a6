// Activities, the AI action state and the player's action manager.
#include <cstdlib>

#include "CQVSClientTwinServices.h"
#include "CQVSCombatRound.h"
#include "CQVSCreature.h"
#include "CQVSCreatureConstants.h"
#include "CQVSCreatureStats.h"
#include "CQVSDialog.h"
#include "CQVSObjectActionNode.h"

using namespace CreatureConstants;

namespace {

// The exclusive group a switch touches: on with any bit of the group, or off
// with exactly the group.
bool TouchesGroup(int bits, int on, int group) {
    // For a group of 0x0F, switching on 0x04 touches it, switching off 0x04 doesn't, and switching
    // off 0x0F does. Otherwise ending one activity would end the whole group.
    return on ? (bits & group) != 0 : bits == group;
}

}  // namespace

// Switches activity bits and runs what hangs on them: stealth, detection and dialog. Locked bits
// are never changed.
void CQVSCreature::SetActivity(int bits, int on, int arg) {
    // Nothing is left to switch when all the given bits are locked.
    if ((bits & ~static_cast<int>(m_nLockedActivityFlags)) == 0) {
        return;
    }
    // The group is emptied before the new bit goes in, so the new activity replaces the old one.
    if (TouchesGroup(bits, on, kActivityGroupExclusive)) {
        ClearActivities(kActivityGroupExclusive);
    }
    if (TouchesGroup(bits, on, kActivityGroupCombatModes)) {
        ClearActivities(kActivityGroupCombatModes);
    }
    // Taken after the groups are cleared, since the nested calls have already handled their own
    // changes.
    const uint32_t before = m_nActivityFlags;
    const uint32_t free = static_cast<uint32_t>(bits) & ~m_nLockedActivityFlags;
    if (on) {
        m_nActivityFlags |= free;
    } else {
        m_nActivityFlags &= ~free;
    }
    // Holds just the bits that really flipped: 0x05 before and 0x01 after gives 0x04. Setting a
    // bit that was already on triggers nothing below.
    const uint32_t changed = before ^ m_nActivityFlags;
    if (changed & kActivityStealth) {
        if (m_nActivityFlags & kActivityStealth) {
            // Stealth can't stand beside conversation or resting, for instance when one call sets
            // both. The bit is withdrawn and the stealth mode isn't entered.
            if (m_nActivityFlags & (kActivityConversation | kActivityResting)) {
                m_nActivityFlags &= ~static_cast<uint32_t>(kActivityStealth);
            } else {
                SetStealthMode(1, arg);
            }
        } else if (on == 0) {
            SetStealthMode(0, arg);
        }
    }
    if (changed & kActivityDetect) {
        SetDetectMode(on != 0 ? 1 : 0);
    }
    if ((changed & kActivityConversation) && on == 0) {
        StopDialog();
    }
}

// Clears the given bits but leaves locked ones on.
void CQVSCreature::ClearActivities(int bits) {
    // These two go through SetActivity, because ending them has to change the stealth mode or stop
    // the dialog.
    for (int bit : {kActivityStealth, kActivityConversation}) {
        if ((bits & bit) && (m_nActivityFlags & bit) && !(m_nLockedActivityFlags & bit)) {
            SetActivity(bit, 0, 0);
        }
    }
    // One bit per pass by doubling, up to 0x2000. The flags are dropped directly, so none of the
    // follow-up steps of SetActivity run here.
    for (int bit = kActivityResting; bit <= 0x2000; bit <<= 1) {
        if ((bits & bit) && !(m_nLockedActivityFlags & bit)) {
            m_nActivityFlags &= ~static_cast<uint32_t>(bit);
        }
    }
}

void CQVSCreature::ActivityManager(uint32_t kind) {
    // Kind 4 clears only the low four bits and leaves the combat modes alone; other kinds end the
    // combat modes, and kind 1 the low eight bits as well.
    if (kind == 4) {
        ClearActivities(0x0F);
        return;
    }
    // Passing exactly the group while switching off is what makes SetActivity clear all of it.
    SetActivity(kActivityGroupCombatModes, 0, 0);
    if (kind == 1) {
        ClearActivities(0xFF);
    }
}

// A change of either mode puts the stealth speed limit on or takes it off.
void CQVSCreature::SetStealthMode(uint8_t mode, int value) {
    // Asking for the mode already set changes nothing, and a different value is then ignored too.
    if (mode == m_nStealthMode) {
        return;
    }
    m_nStealthMode = mode;
    m_nStealthModeValue = value;
    ComputeModifiedMovementRate();
}

void CQVSCreature::SetDetectMode(uint8_t mode) {
    if (mode == m_nDetectMode) {
        return;
    }
    m_nDetectMode = mode;
    ComputeModifiedMovementRate();
}

// Rebuilds the state from nothing by feeding in the queue from the front and the current action
// last. A state of 10 or more is never replaced, so the first such action decides.
void CQVSCreature::ComputeAIState() {
    m_nAIActionState = 0;
    m_oidAIActionTarget = INVALID_OBJECT_ID;
    for (CQelLinkedListNode* pos = m_lQueuedActions.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        CQVSObjectActionNode* node = m_lQueuedActions.GetAtPos(pos);
        uint64_t target = INVALID_OBJECT_ID;
        // Only an attack names a target, in its second parameter, and that is read only if the
        // node has one.
        if (node->m_nActionId == 12 && node->m_nNumParams > 1) {
            target = static_cast<uint32_t>(node->m_pParameter[1]);
        }
        ComputeAIStateOnAction(node->m_nActionId, target);
    }
    ComputeAIStateOnAction(m_nCurrentAction, m_oidAttackTarget);
}

// Raises the state if the action outranks what is there. An attack followed by a pick-up goes 0,
// 2, 10; in the other order it stays at 10. Unknown actions change nothing.
void CQVSCreature::ComputeAIStateOnAction(int actionType, uint64_t target) {
    struct Simple {
        int action;
        uint8_t state;
    };
    static const Simple kSimple[] = {{7, 10},  {8, 12},  {9, 11},  {11, 13}, {20, 15}, {21, 16}, {25, 17},
                                     {26, 18}, {27, 19}, {28, 20}, {29, 21}, {34, 22}, {35, 23}, {38, 24},
                                     {39, 25}, {40, 26}, {41, 27}, {42, 28}, {54, 29}, {56, 30}, {67, 32}};
    const uint8_t state = m_nAIActionState;
    switch (actionType) {
        case 1:
        case 51:
            if (state == 0) {
                m_nAIActionState = 1;
                m_oidAIActionTarget = INVALID_OBJECT_ID;
            }
            return;
        case 12:
            if (state < 2) {
                m_nAIActionState = 2;
                // Only attacks keep a target; an action that takes over the state clears it.
                m_oidAIActionTarget = target;
            }
            return;
        case 50:
            if (state <= 1) {
                m_nAIActionState = 2;
                m_oidAIActionTarget = INVALID_OBJECT_ID;
            }
            return;
        case 15:
        case 46:
            if (state <= 9) {
                m_nAIActionState = 14;
                m_oidAIActionTarget = INVALID_OBJECT_ID;
            }
            return;
        case 68:
            // Total defence gives way to an attack that was counted earlier, and meditation below
            // even to a move.
            if (state <= 1) {
                m_nAIActionState = 33;
                m_oidAIActionTarget = INVALID_OBJECT_ID;
            }
            return;
        case 69:
            if (state == 0) {
                m_nAIActionState = 33;
                m_oidAIActionTarget = INVALID_OBJECT_ID;
            }
            return;
        default:
            break;
    }
    for (const Simple& entry : kSimple) {
        if (entry.action == actionType) {
            if (state <= 9) {
                m_nAIActionState = entry.state;
                m_oidAIActionTarget = INVALID_OBJECT_ID;
            }
            return;
        }
    }
}

void CQVSCreature::ActionManager(uint32_t kind) {
    if (GetControllingPlayer() == nullptr) {
        return;
    }
    ComputeAIState();
    // Kinds 1 and 2 clear the queue only while the state is idle, moving or fighting, so an item
    // or skill action isn't cut off. Kinds 4 and 8 clear it regardless.
    if (((kind == 1 || kind == 2) && m_nAIActionState <= 9) || kind == 4 || kind == 8) {
        ClearAllActions(1);
    }
}

void CQVSCreature::SetCombatState(int state, uint8_t kind, int hold) {
    // Creatures of faction 5 can't enter combat: a request to do so is handled as leaving it.
    if (m_pStats != nullptr && m_pStats->m_nFactionId == 5) {
        state = 0;
    }
    // Has to come before m_bCombatState is overwritten, because it acts on the change from
    // fighting to not fighting.
    if (m_bPartyMember && m_bCombatState && state == 0) {
        m_LocalVars.SetLocalNumber(8, 0);
    }
    // A battle cry comes about three times in ten, on entering combat only. The random number is
    // drawn last, after the other conditions hold.
    if (!m_bCombatState && state != 0 && kind == 1 && !m_bPartyMember && GetControllingPlayer() == nullptr &&
        std::rand() % 10 <= 2) {
        BroadcastBattleCry();
    }
    m_bCombatState = state != 0;
    m_bCombatTimerHold = hold;
    if (kind == 1) {
        CQVCCreature* twin = GetClientCreature();
        if (twin != nullptr && g_cQVSClientTwinServices.SetCombatState != nullptr) {
            g_cQVSClientTwinServices.SetCombatState(twin, m_bCombatState);
        }
    }
    if (m_bCombatState) {
        // Each call that reports combat starts the timer again at 8000.
        m_nCombatTimer = 8000;
        // Kind 1 sticks until combat ends; a later call with another kind doesn't replace it.
        if (m_nCombatKind != 1) {
            m_nCombatKind = kind;
        }
        return;
    }
    // From here on the creature leaves combat: every target, attack and power it remembers is
    // reset, and the hold given by the caller is dropped.
    m_nCombatTimer = 0;
    m_nCombatKind = 0;
    m_bCombatTimerHold = 0;
    m_bInitiative = 1;
    m_nCurrentAttackAction = -1;
    m_nLastAttackAction = -1;
    m_oidLastHostileTarget = INVALID_OBJECT_ID;
    SetLastHostileActor(INVALID_OBJECT_ID, 1);
    m_nCurrentPowerId = -1;
    m_nLastPowerId = -1;
    m_nCurrentCombatFeat = 0;
    m_nLastCombatFeat = 0;
    m_oidAttackTarget = INVALID_OBJECT_ID;
    m_oidAttemptedAttackTarget = INVALID_OBJECT_ID;
    m_oidAttemptedSpellTarget = INVALID_OBJECT_ID;
    m_oidSpellTarget = INVALID_OBJECT_ID;
    if (m_pcCombatRound != nullptr) {
        // The round owns these actions through plain pointers, so they are deleted before the list
        // is cleared. Pending equipment changes are lost here, not passed on as in
        // ProcessPendingCombatActions.
        for (CQVSCombatRoundAction* action : m_pcCombatRound->m_lstScheduledActions) {
            delete action;
        }
        m_pcCombatRound->m_lstScheduledActions.clear();
        for (CQVSCombatAttackData& attack : m_pcCombatRound->m_pcAttackData) {
            attack.m_lstSubAttacks.clear();
        }
        m_pcCombatRound->m_oidRoundTarget = INVALID_OBJECT_ID;
        // The round is ended last, when its schedule, sub-attacks and target are already empty.
        if (m_pcCombatRound->m_bRoundStarted) {
            m_pcCombatRound->EndCombatRound(0);
        }
    }
}
