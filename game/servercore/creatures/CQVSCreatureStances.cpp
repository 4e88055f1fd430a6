// Attack orders, stances, modes and the other small creature actions:
// total defence, meditation, combat modes, healing with a medical item,
// appearing, disappearing and surrender.
#include <algorithm>
#include <cstdlib>

#include "C2DA.h"
#include "CFactionManager.h"
#include "CGameEffect.h"
#include "CItemRepository.h"
#include "CQVBaseItem.h"
#include "CQVInventory.h"
#include "CQVRules.h"
#include "CQVSArea.h"
#include "CQVSCombatRound.h"
#include "CQVSCreature.h"
#include "CQVSCreatureClientCalls.h"
#include "CQVSCreatureStats.h"
#include "CQVSDoor.h"
#include "CQVSFaction.h"
#include "CQVSItem.h"
#include "CQVSObjectActionHandlers.h"
#include "CQVSObjectActionHandlersCommon.h"
#include "CQVSPlaceable.h"
#include "CQVVisibilityNode.h"
#include "CScriptEvent.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"
#include "CTwoDimArrays.h"

namespace {

using objactions::Params;

// Turns orders for a creature into queued actions and carries them out over repeated calls. The
// Add methods either hand an attack or stance to the combat round and queue the combat action to
// drive it, or put the action straight into the creature's queue. The AIAction handlers then
// answer failed, in progress or complete, and what they must remember between calls sits on the
// creature: its stance, the start time of total defence and the heal stage. InstallCombat connects
// the handlers to their action numbers and lets other classes reach a creature's combat round.
constexpr uint64_t kCreatureStancesNone = CGameObject::INVALID_OBJECT_ID;
constexpr uint32_t kCreatureStancesActionPlayAnimation = 6;
constexpr uint32_t kCreatureStancesActionPhysicalAttacks = 12;
constexpr uint32_t kCreatureStancesActionCheckMoveToObjectRadius = 17;
constexpr uint32_t kCreatureStancesActionFaceObject = 19;
constexpr uint32_t kCreatureStancesActionRest = 42;
constexpr uint32_t kActionAnimalEmpathy = 41;
constexpr uint32_t kActionTaunt = 43;
constexpr uint32_t kCreatureStancesActionAppear = 52;
constexpr uint32_t kCreatureStancesActionDisappear = 53;
constexpr uint32_t kCreatureStancesActionPickPocket = 54;
constexpr uint32_t kCreatureStancesActionHeal = 56;
constexpr uint32_t kActionCombat = 63;
constexpr uint32_t kCreatureStancesActionSurrender = 65;
constexpr uint32_t kCreatureStancesActionTotalDefence = 68;
constexpr uint32_t kCreatureStancesActionMeditation = 69;
constexpr uint32_t kCreatureStancesSlotMainHand = 0x10;
constexpr int32_t kCreatureStancesAnimationCombatReady = 10001;
constexpr int32_t kAnimationHeal = 10017;
constexpr int32_t kAnimationAppear = 10063;
constexpr int32_t kAnimationDisappear = 10062;
constexpr uint32_t kAppearTime = 2000;  // ms
constexpr uint32_t kMessageTotalDefence = 111303;
constexpr int kCreatureStancesFeedbackSkillUnusable = 0;
constexpr int kFeedbackNothingToCure = 55;
constexpr int kFeedbackUnhurt = 56;
constexpr int kFeedbackAttackingFriend = 187;
constexpr int kFeedbackWrongWeapon = 188;
constexpr uint8_t kCreatureStancesSkillTreatInjury = 7;
constexpr uint16_t kEffectDisease = 5;
constexpr uint16_t kEffectPoison = 35;
constexpr uint16_t kEffectHeal = 39;
constexpr uint16_t kCreatureStancesEffectVisual = 30;
constexpr int kCreatureStancesProgressHeal = 4;
constexpr uint32_t kScriptEventAttacked = 34;
constexpr float kSurrenderRange = 250.0f;  // the area's farthest visible distance

// Activity bits of combat modes 1 to 6.
constexpr int kModeBits[7] = {0, 0x400, 0x100, 0x200, 0x800, 0x1000, 0x2000};

CQVSCreature* CreatureStancesAsCreature(CQVSObject* object) {
    return object != nullptr ? object->AsQVSCreature() : nullptr;
}

// Action handlers test this first, since a creature may fall between the order and its execution.
bool CreatureStancesFallen(CQVSCreature* c) {
    return c->GetDead() || c->IsDyingPartyMember();
}

// Taking the table as a pointer to member lets one check of the rules and their arrays serve
// whichever table is asked for; null means it cannot be read.
C2DA* CreatureStancesTable(C2DA* CTwoDimArrays::*table) {
    return g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->*table : nullptr;
}

// 1 main hand empty, 2 a melee item, 3 a ranged item.
int MainHandKind(CQVSCreature* c) {
    CGameObject* object = c->m_pInventory != nullptr
                              ? objactions::Find(c->m_pInventory->GetItemInSlot(kCreatureStancesSlotMainHand))
                              : nullptr;
    CQVSItem* item = object != nullptr ? object->AsQVSItem() : nullptr;
    if (item == nullptr) {
        return 1;
    }
    CQVBaseItem* base = item->GetBaseItem();
    // An item whose base item is not found counts as melee.
    return base != nullptr && base->m_nRangedWeapon != 0 ? 3 : 2;
}

// In set states 1 and 16 a creature may attack although it is not commandable, and
// AddAttackActions does not refuse it a friendly target.
int Able(CQVSCreature* c) {
    const int state = c->GetSetState();
    return state == 1 || state == 16;
}

}  // namespace

// ---- Attack orders ----

int CQVSCreature::AddAttackActions(uint64_t target, uint16_t feat, int clearRound, int attackMode, int clearQueue,
                                   int addToFront, int direct, int32_t a1, int32_t a2, int32_t a3, int32_t a4,
                                   int32_t a5, int32_t a6, int32_t a7, int32_t a8) {
    // An order that is not direct goes to the combat round and returns 1 without the visibility
    // and reputation checks below. The attack mode and the eight trailing integers play no part on
    // this route.
    if (!direct) {
        // The old orders go before the new attack is added; cleared afterwards, the round would
        // lose the new attack too.
        if (clearRound && clearQueue) {
            ClearAllActions(1);
            m_pcCombatRound->RemoveAllActions();
            m_pcCombatRound->ClearAllAttacks();
        }
        // An attack ordered names its own target and goes after it: the
        // mark of a target the round turned to by itself (an attack on
        // such a one out of reach is given up) goes; kept, it failed every
        // later order on a target out of reach.
        m_bNewAttackTarget = 0;
        m_pcCombatRound->AddAttackAction(target, feat, clearRound, 1500, 1);
        if (!m_bCombatState) {
            ActionManager(4);
        }
        // The combat action goes to the front so the ordered attack comes before what is already
        // queued.
        QueueCombatAction(true);
        return 1;
    }
    // The AI state is recomputed before the commandable flag is read, because the answer may
    // depend on it.
    ComputeAIState();
    if (!m_bCommandable && !Able(this)) {
        return 0;
    }
    // Only a target listed as invisible is refused; one with no entry in the visible list passes.
    if (CQVVisibilityNode* seen = GetVisibleListElement(target)) {
        if (seen->m_nFlags & CQVVisibilityNode::kInvisible) {
            return 0;
        }
    }
    CQVSObject* object = LookUpServerObject(target);
    CQVSCreature* creature = CreatureStancesAsCreature(object);
    // The reputation call takes the target first and this creature second. Doors and placeables
    // skip the test, because they give no creature here.
    if (creature != nullptr && CQVSObjectActionHandlers::GetAIStateReputation(creature, m_idSelf) == 1 &&
        !Able(this)) {
        SendFeedbackMessage(kFeedbackAttackingFriend, nullptr);
        return 0;
    }
    // Clearing waits until every refusal is past, so a refused order leaves the queue as it was.
    if (clearQueue) {
        ClearAllActions(0);
    }
    if (target != kCreatureStancesNone) {
        // Parameters are read back by position, so the order of these calls is the node's layout:
        // a5 at 0, the target at 1, a1 to a4 at 2 to 5, the feat at 6, and a6 to a8 at 7 to 9.
        Params p;
        p.Int(a5);
        p.Object(target);
        p.Int(a1);
        p.Int(a2);
        p.Int(a3);
        p.Int(a4);
        p.Int(feat);
        p.Int(a6);
        p.Int(a7);
        p.Int(a8);
        if (addToFront) {
            objactions::Front(this, kCreatureStancesActionPhysicalAttacks, objactions::kNewGroup, p);
        } else {
            objactions::Back(this, kCreatureStancesActionPhysicalAttacks, objactions::kNewGroup, p);
        }
    }
    if (creature != nullptr) {
        const int leader = CQVSObjectActionHandlers::GetCalls().IsPartyLeader != nullptr &&
                           CQVSObjectActionHandlers::GetCalls().IsPartyLeader(creature);
        // A player character or party leader remembers who last gave an order to attack it, even
        // before a blow falls.
        if ((creature->m_pStats != nullptr && creature->m_pStats->m_bIsPC) || leader) {
            creature->m_oidRecordedAttacker = m_idSelf;
        }
    }
    BroadcastCombatStateToParty(object);
    if (creature != nullptr) {
        // Set only against a creature: a party member gets 0, anyone else 1. An attack on a door
        // or placeable leaves the old value.
        m_bInitiative = m_bPartyMember ? 0 : 1;
    }
    if (m_pStats != nullptr && m_pStats->m_bIsPC && !m_bCombatState) {
        // Remainders 0, 1 and 2 of four let the cry out, so a player character entering combat
        // shouts three times in four. Party members on the other branch do so one time in ten.
        if (std::rand() % 4 != 3) {
            BroadcastBattleCry();
        }
    } else if (m_bPartyMember && std::rand() % 10 == 0) {
        BroadcastBattleCry();
    }
    // A target already being attempted is kept; this one fills the field only when it is empty.
    if (m_oidAttemptedAttackTarget == kCreatureStancesNone) {
        SetAttemptedAttackTarget(target);
    }
    m_nAttackMode = attackMode;
    // A plot door or placeable gets its attacked event from the order itself, without waiting for
    // a hit.
    if (object != nullptr && (object->AsQVSDoor() != nullptr || object->AsQVSPlaceable() != nullptr) &&
        object->m_bPlotObject) {
        CScriptEvent* event = new CScriptEvent();
        event->m_nType = kScriptEventAttacked;
        objactions::Post(0, m_idSelf, target, CServerAIMaster::EVENT_SIGNAL_EVENT, event);
    }
    return 1;
}

// The caller fixes the animation, result and damage in advance. Unlike an ordinary order, this one
// clears nothing and puts the combat action at the back, behind what is already queued.
int CQVSCreature::AddCutsceneAttackActions(uint64_t target, int32_t animation, int32_t result, int32_t damage) {
    m_pcCombatRound->AddCutsceneAttackAction(target, animation, result, damage);
    if (!m_bCombatState) {
        ActionManager(4);
    }
    QueueCombatAction(false);
    return 1;
}

// ---- Stances ----

int CQVSCreature::AddStanceActions(int stance, uint64_t target, int32_t value, int clearQueue, int addToFront,
                                   int direct) {
    if (!m_bCommandable) {
        return 0;
    }
    // Meditation takes no target and ignores the queue options: it always goes to the back as a
    // new group.
    if (stance == 1) {
        objactions::Back(this, kCreatureStancesActionMeditation, objactions::kNewGroup, Params());
        return 1;
    }
    // Stances other than 0 and 1 report success although nothing is queued.
    if (stance != 0) {
        return 1;
    }
    if (direct) {
        ComputeAIState();
        // Asked a second time because ComputeAIState may have changed the flag since the check at
        // the top.
        if (!m_bCommandable) {
            return 0;
        }
        if (clearQueue) {
            ClearAllActions(0);
        }
        Params p;
        p.Object(target);
        if (addToFront) {
            objactions::Front(this, kCreatureStancesActionTotalDefence, objactions::kNewGroup, p);
        } else {
            objactions::Back(this, kCreatureStancesActionTotalDefence, objactions::kNewGroup, p);
        }
        BroadcastCombatStateToParty(LookUpServerObject(target));
        return 1;
    }
    // The round takes the stance and the queued combat action drives it, as with an attack that is
    // not direct.
    m_pcCombatRound->AddStanceAction(0, target, value);
    if (!m_bCombatState) {
        ActionManager(4);
    }
    QueueCombatAction(true);
    return 1;
}

int CQVSCreature::AIActionStanceTotalDefense(CQVSObject* object, CQVSObjectActionNode* node) {
    CQVSCreature* c = CreatureStancesAsCreature(object);
    if (c == nullptr) {
        return ACTION_FAILED;
    }
    // The timer is renewed on each call, before the checks that may end the action.
    c->m_nEndRoundTimer = kEndRoundInterval;
    if (c->m_bPartyMember && g_cCreatureClientCalls.SetPartyCombatMessage != nullptr) {
        g_cCreatureClientCalls.SetPartyCombatMessage(c->m_idSelf, kMessageTotalDefence);
    }
    CQVSCombatRound* round = c->m_pcCombatRound;
    // A fallen creature also loses its combat modes, so none stays on after the stance has failed.
    if (CreatureStancesFallen(c) || round == nullptr) {
        c->CancelAllCombatModes(0);
        return ACTION_FAILED;
    }
    const uint64_t target = static_cast<uint32_t>(node->GetInteger(0));
    CServerQelAppInternal* server = Server();
    const bool paused = server != nullptr && server->GetPauseState(2);
    if (!paused && !round->m_bRoundPaused) {
        // A start day and time of zero mean the defence has not begun. Animation, target and
        // facing are therefore set only until the round starts, not again on each later call.
        if (c->m_nTotalDefenceDay == 0 && c->m_nTotalDefenceTime == 0) {
            c->SetAnimation(kCreatureStancesAnimationCombatReady);
            c->SetAttemptedAttackTarget(target);
            c->SetLockOrientationToObject(target, 0);
            c->ActivityManager(4);
        }
        if (c->m_nStance != 0) {
            c->m_nStance = 0;
        }
    }
    uint32_t day = 0;
    uint32_t time = 0;
    objactions::Now(c, &day, &time);
    if (!round->m_bRoundStarted) {
        const int engaged = round->ResolveEngagedState(target);
        const int master = round->ResolveMasterState(target, engaged);
        // Of two engaged creatures only the master starts the rounds; the other waits here until
        // its own has been started for it.
        if (engaged && !master) {
            return ACTION_IN_PROGRESS;
        }
        // This stamp starts the 1500 ms measured below and also stops the preparation above from
        // running again.
        c->m_nTotalDefenceDay = day;
        c->m_nTotalDefenceTime = time;
        round->StartCombatRound(target, engaged, master, 0, 0);
        CQVSCreature* other = CreatureStancesAsCreature(c->LookUpServerObject(target));
        if (engaged && other != nullptr && other->m_pcCombatRound != nullptr) {
            // The opponent's round starts in the same call with a master value of 0, so both
            // rounds begin together.
            other->m_pcCombatRound->StartCombatRound(c->m_idSelf, engaged, 0, 0, 0);
            other->m_bInitiative = 1;
        }
        return ACTION_IN_PROGRESS;
    }
    // At 1499 ms the defence goes on and at 1500 ms it completes. Clearing the stamp lets the next
    // defence prepare afresh, and 255 marks no stance. If the round was started by something else
    // there is no stamp, and the action stays in progress.
    if ((c->m_nTotalDefenceDay != 0 || c->m_nTotalDefenceTime != 0) &&
        objactions::ElapsedMs(c, c->m_nTotalDefenceDay, c->m_nTotalDefenceTime) > 1499) {
        c->m_nTotalDefenceDay = 0;
        c->m_nTotalDefenceTime = 0;
        c->m_nStance = 255;
        return ACTION_COMPLETE;
    }
    return ACTION_IN_PROGRESS;
}

// The first call takes the stance and refreshes the ambient animation; later calls only wait. The
// meditation has no time limit: it ends when the queue holds more than one action, so any further
// order breaks it off.
int CQVSCreature::AIActionStanceMeditative(CQVSObject* object, CQVSObjectActionNode*) {
    CQVSCreature* c = CreatureStancesAsCreature(object);
    if (c == nullptr || CreatureStancesFallen(c)) {
        return ACTION_FAILED;
    }
    c->ActivityManager(2);
    if (c->m_nStance != 1) {
        c->m_nStance = 1;
        c->RecomputeAmbientAnimationState();
        return ACTION_IN_PROGRESS;
    }
    if (c->m_lQueuedActions.Count() > 1) {
        c->m_nStance = 255;
        c->RecomputeAmbientAnimationState();
        return ACTION_COMPLETE;
    }
    return ACTION_IN_PROGRESS;
}

// ---- Modes ----

void CQVSCreature::SetCombatMode(uint8_t mode, int forced) {
    // kModeBits has entries for 0 to 6 only, so a higher mode would index past its end.
    if (mode > 6) {
        return;
    }
    const uint8_t old = m_nCombatMode;
    const int hand = MainHandKind(this);
    auto wrongWeapon = [&](uint8_t m) {
        // Mode 5 needs an empty main hand and mode 6 a ranged weapon. Modes 1 to 3 refuse a ranged
        // weapon only when forced; unforced, they are not tested against the weapon at all.
        return ((m >= 1 && m <= 3) && forced && hand == 3) || (m == 6 && hand != 3) || (m == 5 && hand != 1);
    };
    // A forced change skips both the same-mode check and the wait for the round, but not the
    // weapon test.
    if (forced) {
        if (wrongWeapon(mode)) {
            SendFeedbackMessage(kFeedbackWrongWeapon, nullptr);
            return;
        }
    } else if (!(mode == 4 && old != 4)) {
        if (mode == old) {
            return;
        }
        // A started round keeps the mode it began with; the wish is only stored as pending, and
        // its weapon is not tested here.
        if (m_pcCombatRound != nullptr && m_pcCombatRound->m_bRoundStarted) {
            m_nPendingCombatMode = mode;
            return;
        }
        if ((mode == 5 || mode == 6) && wrongWeapon(mode)) {
            SendFeedbackMessage(kFeedbackWrongWeapon, nullptr);
            return;
        }
    }
    m_nCombatMode = mode;
    if (mode == 0) {
        // 0x3F00 is the sum of the six mode bits from 0x100 to 0x2000, so one call turns every
        // mode off.
        SetActivity(0x3F00, 0, 0);
        return;
    }
    // The new mode's bit goes on (which clears the other mode bits); with no
    // new mode the old one's bit goes off.
    SetActivity(kModeBits[mode], 1, 0);
    if (old != 0 && old != mode && GetActivity(kModeBits[old])) {
        SetActivity(kModeBits[old], 0, 0);
    }
}

// This is a count, not a flag: two calls with on need two without before it is 0 again. The limits
// of 0 and 255 keep surplus calls from running past either end.
void CQVSCreature::SetSilentMove(int on) {
    if (on) {
        m_nSilentMove = std::min(m_nSilentMove + 1, 255);
    } else {
        m_nSilentMove = std::max(m_nSilentMove - 1, 0);
    }
}

// ---- Healing with a medical item ----

int CQVSCreature::AddHealActions(uint64_t target, uint64_t item, int32_t value) {
    const auto& calls = CQVSObjectActionHandlers::GetCalls();
    // If no skill test is installed the order goes through; a test that answers no costs the user
    // only a message, not the item.
    if (calls.GetCanUseSkill != nullptr && !calls.GetCanUseSkill(this, kCreatureStancesSkillTreatInjury)) {
        SendFeedbackMessage(kCreatureStancesFeedbackSkillUnusable, nullptr);
        return 0;
    }
    if (!m_bCommandable) {
        return 0;
    }
    Params p;
    p.Object(target);
    p.Object(item);
    p.Int(value);
    // The last value lets the handler walk to the target first; the copy it queues after walking
    // carries 0.
    p.Int(1);
    objactions::Back(this, kCreatureStancesActionHeal, objactions::kNewGroup, p);
    return 1;
}

int CQVSCreature::AIActionHeal(CQVSObject* object, CQVSObjectActionNode* node) {
    CQVSCreature* c = CreatureStancesAsCreature(object);
    if (c == nullptr || CreatureStancesFallen(c)) {
        return ACTION_FAILED;
    }
    c->ActivityManager(2);
    const uint64_t targetId = static_cast<uint32_t>(node->GetInteger(0));
    const uint64_t itemId = static_cast<uint32_t>(node->GetInteger(1));
    CQVSCreature* target = CreatureStancesAsCreature(c->LookUpServerObject(targetId));
    CGameObject* itemObject = objactions::Find(itemId);
    CQVSItem* item = itemObject != nullptr ? itemObject->AsQVSItem() : nullptr;
    // The stage sits on the creature because the action completes and is queued again between its
    // two steps. Stage 0 plays the animation, stage 1 does the healing, and the exits that set it
    // back to 0 make the next item start with the animation.
    int32_t& stage = c->m_nActionProgress[kCreatureStancesProgressHeal];
    if (target == nullptr || item == nullptr) {
        stage = 0;
        return ACTION_FAILED;
    }
    const uint16_t group = node->m_nGroupActionId;
    // Each step is pushed to the front, so they are queued in reverse: the heal first and the move
    // last. They run as move, check of the radius, face the target, heal.
    if (node->GetInteger(3) && !c->GetIsInUseRange(targetId, 0.0f, 0, 0)) {
        Vector point;
        float range = 0.0f;
        c->GetUseRange(targetId, &point, &range, 0, 0);
        Params heal;
        heal.Object(targetId);
        heal.Object(itemId);
        heal.Int(node->GetInteger(2));
        // With 0 here the range is not tested again, so a target that moves off cannot send the
        // healer walking in an endless loop.
        heal.Int(0);
        objactions::Front(c, kCreatureStancesActionHeal, group, heal);
        Params face;
        face.Object(targetId);
        objactions::Front(c, kCreatureStancesActionFaceObject, group, face);
        Params check;
        check.Object(targetId);
        check.Int(1);
        check.Float(range);
        check.Float(range);
        objactions::Front(c, kCreatureStancesActionCheckMoveToObjectRadius, group, check);
        c->AddMoveToPointActionToFront(
            group, point, target->GetArea() != nullptr ? target->GetArea()->m_idSelf : kCreatureStancesNone,
            targetId, 1, range, 0.0f);
        return ACTION_COMPLETE;
    }
    if (stage == 0) {
        stage = 1;
        // The node goes back first and the animation in front of it, so the animation plays before
        // the second stage is reached.
        objactions::FrontAgain(c, node, group);
        Params play;
        play.Int(kAnimationHeal);
        play.Float(1.0f);
        play.Float(2.0f);
        play.Int(1);
        objactions::Front(c, kCreatureStancesActionPlayAnimation, group, play);
        return ACTION_COMPLETE;
    }
    const int rank = c->m_pStats->GetSkillRank(kCreatureStancesSkillTreatInjury, target, 0);
    // Out of combat the roll is a fixed 20; in combat it is 1 to 20 at random.
    const int took20 = c->m_bCombatState ? 0 : 1;
    const int roll = took20 ? 20 : std::rand() % 20 + 1;
    CGameEffect* found = nullptr;
    int dc = 0;
    for (int i = 0; i < target->m_appliedEffects.m_nCount; ++i) {
        CGameEffect* effect = target->m_appliedEffects[i];
        // The early exit relies on effects being ordered by type: past 35 neither disease (5) nor
        // poison (35) can follow. The first match ends the search, so one use treats one ailment,
        // disease before poison.
        if (effect->m_nType > kEffectPoison) {
            break;
        }
        if (effect->m_nType == kEffectPoison || effect->m_nType == kEffectDisease) {
            found = effect;
            C2DA* table =
                CreatureStancesTable(effect->m_nType == kEffectPoison ? &CTwoDimArrays::m_pPoisonTable
                                                                      : &CTwoDimArrays::m_pDiseaseTable);
            if (table == nullptr || !table->GetINTEntry(effect->GetInteger(0),
                                                        CQelString(effect->m_nType == kEffectPoison ? "Save_DC"
                                                                                                    : "Subs_Save"),
                                                        &dc)) {
                dc = 0;
            }
            // A missing table or entry leaves 0, which is raised to 1, so an ailment always has a
            // difficulty of at least 1.
            dc = std::max(dc, 1);
            break;
        }
    }
    // With rank 8 and a roll of 20 the sum is 28, which cures against a difficulty of 25 but not
    // against 30.
    const bool cured = found != nullptr && rank + roll >= dc;
    if (cured) {
        // After the removal the pointer is only compared with null; it must not be read again,
        // since the effect may be gone.
        target->RemoveEffect(found);
    }
    if (found == nullptr) {
        c->SendFeedbackMessage(kFeedbackNothingToCure, nullptr);
        // With no ailment and full hit points the action stops before the item is spent. A hurt
        // target without an ailment goes on to be healed.
        if (target->GetCurrentHitPoints(0) >= target->GetMaxHitPoints(1)) {
            c->SendFeedbackMessage(kFeedbackUnhurt, nullptr);
            stage = 0;
            return ACTION_FAILED;
        }
    }
    CQVSObjectActionHandlers::SkillData data;
    data.m_oidObjects[0] = c->m_idSelf;
    data.m_nInts[0] = 330;
    data.m_nInts[1] = roll;
    data.m_nInts[2] = rank;
    data.m_nInts[3] = found != nullptr ? dc : 0;
    data.m_nInts[4] = took20;
    // Success is 1; a failure is reported as 0 in combat and as 3 when the fixed 20 was used.
    data.m_nInts[5] = rank + roll >= dc ? 1 : (c->m_bCombatState ? 0 : 3);
    data.m_nInts[6] = 330;
    if (CQVSObjectActionHandlers::GetCalls().BroadcastSkillData != nullptr) {
        CQVSObjectActionHandlers::GetCalls().BroadcastSkillData(c, data);
    }
    // The item is spent whether or not the cure worked, and is not touched after this line.
    c->UseUpCarriedItem(item);
    CGameEffect* heal = new CGameEffect();
    heal->m_nType = kEffectHeal;
    heal->SetDurationType(CGameEffect::DURATION_TYPE_INSTANTANEOUS);
    // The hit points healed are the same roll plus rank, so rank 8 out of combat heals 28, even
    // when the cure failed.
    heal->SetInteger(0, roll + rank);
    heal->m_oidCreator = c->m_idSelf;
    target->ApplyEffect(heal, 0, 0);
    CGameEffect* visual = new CGameEffect();
    visual->m_nType = kCreatureStancesEffectVisual;
    visual->SetDurationType(CGameEffect::DURATION_TYPE_INSTANTANEOUS);
    visual->SetInteger(0, 1001);
    visual->m_oidCreator = c->m_idSelf;
    target->ApplyEffect(visual, 0, 0);
    stage = 0;
    return ACTION_COMPLETE;
}

// ---- Appear, disappear, surrender and the actions this game does not use ----

namespace {

// Sets the animation anew on each call until 2000 ms have passed since the action started, then
// returns the creature to its combat-ready pose. At 1999 ms it is still in progress.
int PlayForTwoSeconds(CQVSObject* object, int32_t animation) {
    CQVSCreature* c = CreatureStancesAsCreature(object);
    if (c == nullptr) {
        return CQVSObject::ACTION_FAILED;
    }
    if (objactions::ElapsedMs(c, c->m_nActionStartDay, c->m_nActionStartTime) < kAppearTime) {
        c->m_fAnimationSpeed = 1.0f;
        c->SetAnimation(animation);
        return CQVSObject::ACTION_IN_PROGRESS;
    }
    c->m_fAnimationSpeed = 1.0f;
    c->SetAnimation(kCreatureStancesAnimationCombatReady);
    return CQVSObject::ACTION_COMPLETE;
}

}  // namespace

int CQVSCreature::AIActionAppear(CQVSObject* object, CQVSObjectActionNode*) {
    return PlayForTwoSeconds(object, kAnimationAppear);
}

int CQVSCreature::AIActionDisappear(CQVSObject* object, CQVSObjectActionNode*) {
    return PlayForTwoSeconds(object, kAnimationDisappear);
}

// Ends the fight on both sides: this creature drops its combat and effects, then so does each
// creature of the area that is near enough and hostile enough.
void CQVSCreature::SurrenderToEnemies(int clearFlag) {
    CancelCombat(0);
    ClearAllEffects(clearFlag);
    if (CQVSArea* area = GetArea()) {
        const float range2 = kSurrenderRange * kSurrenderRange;
        for (int i = 0; i < area->m_aGameObjects.m_nCount; ++i) {
            CQVSCreature* other = CreatureStancesAsCreature(LookUpServerObject(area->m_aGameObjects[i]));
            if (other == nullptr || other == this) {
                continue;
            }
            const Vector d = other->m_vPosition - m_vPosition;
            // Squared distances spare a square root: the limit is 250 * 250 = 62500. Height counts
            // too, and a reputation of 10 or less makes the other an enemy.
            if (d.x * d.x + d.y * d.y + d.z * d.z <= range2 &&
                CQVSObjectActionHandlers::GetReputation(this, other->m_idSelf, 0) <= 10) {
                other->CancelCombat(0);
                other->ClearAllEffects(clearFlag);
            }
        }
    }
    // Joining the neutral faction comes last, so the loop has picked its enemies by the
    // reputations held before the change.
    CFactionManager* manager = CFactionManager::Current();
    if (manager != nullptr && manager->m_pNeutral != nullptr) {
        manager->m_pNeutral->AddMember(m_idSelf, 0);
    }
}

int CQVSCreature::AIActionSurrenderToEnemies(CQVSObject* object, CQVSObjectActionNode*) {
    CQVSCreature* c = CreatureStancesAsCreature(object);
    // A player character cannot surrender through the action; SurrenderToEnemies itself makes no
    // such test.
    if (c == nullptr || (c->m_pStats != nullptr && c->m_pStats->m_bIsPC)) {
        return ACTION_FAILED;
    }
    c->SurrenderToEnemies(0);
    return ACTION_COMPLETE;
}

int CQVSCreature::AIActionAnimalEmpathy(CQVSObject*, CQVSObjectActionNode*) {
    return ACTION_FAILED;
}

int CQVSCreature::AIActionTaunt(CQVSObject*, CQVSObjectActionNode*) {
    return ACTION_FAILED;
}

int CQVSCreature::AIActionPickPocket(CQVSObject*, CQVSObjectActionNode*) {
    return ACTION_FAILED;
}

// Completes instead of failing as the three handlers above do, so a queued rest counts as done at
// once.
int CQVSCreature::AIActionRest(CQVSObject*, CQVSObjectActionNode*) {
    return ACTION_COMPLETE;
}

// ---- Installation ----

void CQVSCreature::InstallCombat() {
    // Queued actions reach their handlers by these numbers, so each must match the one its Add
    // method queues, such as 56 for healing.
    SetActionHandler(kCreatureStancesActionPhysicalAttacks, AIActionPhysicalAttacks);
    SetActionHandler(kActionCombat, AIActionCombat);
    SetActionHandler(kCreatureStancesActionTotalDefence, AIActionStanceTotalDefense);
    SetActionHandler(kCreatureStancesActionMeditation, AIActionStanceMeditative);
    SetActionHandler(kCreatureStancesActionHeal, AIActionHeal);
    SetActionHandler(kCreatureStancesActionAppear, AIActionAppear);
    SetActionHandler(kCreatureStancesActionDisappear, AIActionDisappear);
    SetActionHandler(kCreatureStancesActionSurrender, AIActionSurrenderToEnemies);
    SetActionHandler(kActionAnimalEmpathy, AIActionAnimalEmpathy);
    SetActionHandler(kCreatureStancesActionRest, AIActionRest);
    SetActionHandler(kActionTaunt, AIActionTaunt);
    SetActionHandler(kCreatureStancesActionPickPocket, AIActionPickPocket);

    // The installed calls are copied, extended and set back. A fresh table would drop what
    // InstallServices put there earlier, such as the GetCanUseSkill that AddHealActions asks for.
    CQVSObjectActionHandlers::Calls handlers = CQVSObjectActionHandlers::GetCalls();
    handlers.ClearCombatRoundActions = [](CQVSObject* object) {
        if (CQVSCreature* c = CreatureStancesAsCreature(object);
            c != nullptr && c->m_pcCombatRound != nullptr) {
            c->m_pcCombatRound->RemoveAllActions();
        }
    };
    // Outside the combat state the kind is reported as 0, whatever the field still holds.
    handlers.GetCombatStateKind = [](CQVSObject* object) {
        CQVSCreature* c = CreatureStancesAsCreature(object);
        return c != nullptr && c->m_bCombatState ? static_cast<int>(c->m_nCombatKind) : 0;
    };
    handlers.GetCombatRoundTarget = [](CQVSObject* object) {
        CQVSCreature* c = CreatureStancesAsCreature(object);
        return c != nullptr && c->m_pcCombatRound != nullptr ? c->m_pcCombatRound->m_oidRoundTarget
                                                             : kCreatureStancesNone;
    };
    handlers.GetCombatRoundActionPending = [](CQVSObject* object) {
        CQVSCreature* c = CreatureStancesAsCreature(object);
        return c != nullptr && c->m_pcCombatRound != nullptr ? c->m_pcCombatRound->GetActionPending() : 0;
    };
    handlers.RecordWeaponSwitch = [](CQVSObject* object) {
        if (CQVSCreature* c = CreatureStancesAsCreature(object);
            c != nullptr && c->m_pcCombatRound != nullptr) {
            c->m_pcCombatRound->AddSwitchWeaponsAction();
        }
    };
    handlers.AddAttackActions = [](CQVSObject* object, uint64_t target, int32_t animation, int ms) {
        if (CQVSCreature* c = CreatureStancesAsCreature(object)) {
            // Goes directly to the front of the queue without a feat and without clearing
            // anything. The animation and the milliseconds become a2 and a3, and so positions 3
            // and 4 of the attack node.
            c->AddAttackActions(target, 0, 0, 0, 0, 1, 1, 1, animation, ms, 1, 0, 0, 4, 0);
        }
    };
    CQVSObjectActionHandlers::SetCalls(handlers);

    CQVSObject::CreatureCalls creatures = CQVSObject::GetCreatureCalls();
    creatures.GetCurrentAttackType = [](CQVSObject* attacker) {
        CQVSCreature* c = CreatureStancesAsCreature(attacker);
        // -1 stands for an attacker that is no creature or has no combat round.
        return c != nullptr && c->m_pcCombatRound != nullptr
                   ? static_cast<int>(c->m_pcCombatRound->GetCurrentAttack()->m_nAttackType)
                   : -1;
    };
    CQVSObject::SetCreatureCalls(creatures);
}

// Queues the combat action, at the front or the back, unless one is queued.
void CQVSCreature::QueueCombatAction(bool front) {
    // One combat action drives everything the round holds, so further orders must not add a
    // second; one already queued also keeps its place, even when the front is asked for.
    if (HasAction(kActionCombat)) {
        return;
    }
    Params p;
    p.Int(1);
    if (front) {
        objactions::Front(this, kActionCombat, objactions::kNewGroup, p);
    } else {
        objactions::Back(this, kActionCombat, objactions::kNewGroup, p);
    }
}
