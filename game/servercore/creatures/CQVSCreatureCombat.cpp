// Attack actions: the physical attack that brings a creature into range and
// starts its round, the combat action that takes the round's scheduled
// actions, the follow-up attack after a round, combat steps and Psi jumps.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "C2DA.h"
#include "CGameEffect.h"
#include "CPathfindInformation.h"
#include "CQVBaseItem.h"
#include "CQVRules.h"
#include "CQVInventory.h"
#include "CQVSArea.h"
#include "CQVSCombatRound.h"
#include "CQVSCreature.h"
#include "CQVSCreatureClientCalls.h"
#include "CQVSCreatureConstants.h"
#include "CQVSCreatureStats.h"
#include "CQVSDoor.h"
#include "CQVSEffectListHandler.h"
#include "CQVSItem.h"
#include "CQVSObjectActionHandlers.h"
#include "CQVSObjectActionHandlersCommon.h"
#include "CQVSPlaceable.h"
#include "CQVVisibilityNode.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "CTwoDimArrays.h"
#include "CWalkHitInfo.h"

namespace {

using objactions::Params;

// Takes a creature's attack from the combat round's schedule to the point where it is resolved.
// AIActionCombat pulls the next scheduled action and turns it into queued actions;
// AIActionPhysicalAttacks then tests sight and range, queues a move and itself again when the
// target is out of range, and otherwise starts the round and calls ResolveAttack.
// CreateNewAttackActions schedules the follow-up, and DoCombatStep shifts a fighter's footing.
// They share the creature's combat round, whose pause flag and action counter hold back the next
// action while one is still playing.
constexpr uint64_t kCreatureCombatNone = CGameObject::INVALID_OBJECT_ID;
constexpr uint32_t kCreatureCombatActionPhysicalAttacks = 12;
constexpr uint32_t kActionCheckMoveToObjectRadius = 17;
constexpr uint32_t kActionCheckMoveToPointRadius = 18;
constexpr uint32_t kActionFaceObject = 19;
constexpr uint32_t kCreatureCombatSlotMainHand = 0x10;
constexpr uint32_t kCreatureCombatSlotOffHand = 0x20;
constexpr int32_t kCreatureCombatAnimationReady = 10000;
constexpr int32_t kCreatureCombatAnimationCombatReady = 10001;
constexpr int32_t kAnimationAttack = 10009;
constexpr int32_t kAnimationChoreographed = 10109;
constexpr int32_t kAttackCooldown = 3000;  // ms
constexpr uint32_t kMessageAttacking = 111303;
constexpr uint32_t kMessageApproaching = 42477;
constexpr int kFeedbackNoLineOfSight = 218;
constexpr uint16_t kFeatPsiJump = 101;
constexpr uint16_t kFeatPsiJump2 = 102;
constexpr uint16_t kFeatPsiJump3 = 103;
constexpr uint16_t kCreatureCombatFeatUnarmedChoreography = 207;
constexpr uint16_t kFeatUnarmedStrike = 220;
constexpr float kPsiJumpMinSquared = 100.0f;  // 10 m
constexpr float kCombatStep = 0.8f;           // m
constexpr float kStepChordHalf = 0.4f;        // half the step, for the circling steps

// Accepts null, so the result of an object lookup can be passed without a check.
CQVSCreature* CreatureCombatAsCreature(CQVSObject* object) {
    return object != nullptr ? object->AsQVSCreature() : nullptr;
}

// Whether the attack that falls due in the round must wait: its creature
// is held by a condition (stunned, paralysed, asleep...) and would refuse
// the attack order, which would drop the player's attack without a word.
// It waits in the round instead and is carried out once the creature acts
// again.
bool HeldFromAttacking(CQVSCreature* c, const CQVSCombatRound* round) {
    // Peeks instead of taking the action, so an attack that has to wait stays scheduled. With
    // nothing due, or an action that is not an attack, there is nothing to hold.
    const CQVSCombatRoundAction* due = round->PeekAction();
    if (due == nullptr ||
        (due->m_nActionType != CQVSCombatRound::kActionAttack && due->m_nActionType != CQVSCombatRound::kActionFeatAttack)) {
        return false;
    }
    // States 1 and 16 do not hold the creature even when it is not commandable; IsDebilitated lets
    // the same two states pass.
    const int state = c->GetSetState();
    return !c->m_bCommandable && state != 1 && state != 16;
}

bool CreatureCombatFallen(CQVSCreature* c) {
    return c->GetDead() || c->IsDyingPartyMember();
}

// Height is left out, so a target on a ledge is measured by its ground distance. Offsets of 3 and
// 4 give 25, to be compared with a squared range.
float HorizontalSquared(const Vector& a, const Vector& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

float Squared3D(const Vector& a, const Vector& b) {
    const float dz = a.z - b.z;
    return HorizontalSquared(a, b) + dz * dz;
}

// A missing inventory, an empty slot and an id that no longer resolves to an item all come back as
// null.
CQVSItem* CreatureCombatItemIn(CQVSCreature* c, uint32_t slot) {
    if (c->m_pInventory == nullptr) {
        return nullptr;
    }
    CGameObject* object = objactions::Find(c->m_pInventory->GetItemInSlot(slot));
    return object != nullptr ? object->AsQVSItem() : nullptr;
}

// Looks at the main hand alone.
bool RangedWeaponEquipped(CQVSCreature* c) {
    CQVSItem* item = CreatureCombatItemIn(c, kCreatureCombatSlotMainHand);
    CQVBaseItem* base = item != nullptr ? item->GetBaseItem() : nullptr;
    return base != nullptr && base->m_nRangedWeapon != 0;
}

// 1 when the creature can walk straight from one point to the other: the
// walkmesh's line test run with the creature's own search state (outside a
// path search the test has none and refuses every line), the creature
// itself and the ignored object not counting as obstacles.
int ClearWalk(CQVSCreature* c, CQVSArea* area, const Vector& from, const Vector& to, uint64_t ignored) {
    CQVSArea::SearchState state = CQVSArea::SearchStateFor(c->m_pcPathfindInformation);
    state.m_oidOwner = c->m_idSelf;
    state.m_oidIgnored[0] = ignored;
    CQVSArea::SearchState* saved = area->m_pCurrentSearchState;
    // The area keeps a pointer to this local state, so the earlier pointer has to be put back
    // before returning, or the area would point at a dead stack variable.
    area->m_pCurrentSearchState = &state;
    const int result = area->TestDirectLine(from, to, c->PersonalSpace(), c->WalkerHeight(), nullptr);
    area->m_pCurrentSearchState = saved;
    // Results other than 1 count as blocked.
    return result == 1;
}

void PartyMessage(CQVSCreature* c, uint32_t stringRef) {
    if (c->m_bPartyMember && g_cCreatureClientCalls.SetPartyCombatMessage != nullptr) {
        g_cCreatureClientCalls.SetPartyCombatMessage(c->m_idSelf, stringRef);
    }
}

// The parameters of a physical-attack node.
struct AttackParams {
    // The defaults stand for a normal attack. The forced fields matter for a cutscene attack; 4 is
    // the code ResolveAttackRoll records for a miss.
    int32_t cutscene = 0;
    uint64_t target = kCreatureCombatNone;
    int32_t kind = 1;
    int32_t animation = kAnimationAttack;
    int32_t time = 1500;
    int32_t attacks = 1;
    uint16_t feat = 0;
    int32_t forcedAnimation = 0;
    int32_t forcedResult = 4;
    int32_t forcedDamage = 0;
};

// The slot numbers must match the order in which FillAttack adds the values, since a requeued
// attack is read back through here.
AttackParams ReadAttack(const CQVSObjectActionNode* node) {
    AttackParams p;
    p.cutscene = node->GetInteger(0);
    // Going through uint32_t stops sign extension: an id of 0x80000005 is held as a negative
    // integer and would otherwise widen to 0xFFFFFFFF80000005 and match no object.
    p.target = static_cast<uint32_t>(node->GetInteger(1));
    p.kind = node->GetInteger(2);
    p.animation = node->GetInteger(3);
    p.time = node->GetInteger(4);
    p.attacks = node->GetInteger(5);
    p.feat = static_cast<uint16_t>(node->GetInteger(6));
    // Slots 7 to 9 are read for a cutscene attack alone; otherwise the defaults stay.
    if (p.cutscene) {
        p.forcedAnimation = node->GetInteger(7);
        p.forcedResult = node->GetInteger(8);
        p.forcedDamage = node->GetInteger(9);
    }
    return p;
}

// Writes the current values, not the node's old ones, so an animation changed before the requeue
// is carried along. The order is the slot order of ReadAttack.
void FillAttack(Params& p, const AttackParams& a) {
    p.Int(a.cutscene);
    p.Object(a.target);
    p.Int(a.kind);
    p.Int(a.animation);
    p.Int(a.time);
    p.Int(a.attacks);
    p.Int(a.feat);
    p.Int(a.forcedAnimation);
    p.Int(a.forcedResult);
    p.Int(a.forcedDamage);
}

// Leaves combat mode and releases the orientation lock before reporting the failure, so the
// creature does not stay turned towards a target it has given up.
int Fail(CQVSCreature* c) {
    c->CancelAllCombatModes(0);
    return CQVSObject::ACTION_FAILED;
}

// With no server object the game counts as running.
int GamePaused() {
    CServerQelAppInternal* server = CQVSCreature::Server();
    return server != nullptr && server->GetPauseState(2);
}

}  // namespace

// ---- Small services ----

int CQVSCreature::IsCreature() {
    // Goes by the first letter of the model type, L or S in either case; a null or empty text
    // gives 0. The attack action uses the answer to choose the choreographed animation.
    const char* text = m_sModelType.CStr();
    const char first = text != nullptr ? text[0] : '\0';
    return first == 'L' || first == 'S' || first == 'l' || first == 's';
}

// States 0, 1 and 16 leave the creature able to act; other states, or being a dying party member,
// count as debilitated. With orMeditating set, stance 1 counts as well.
int CQVSCreature::IsDebilitated(int orMeditating) {
    const int state = GetSetState();
    if ((state != 0 && state != 1 && state != 16) || IsDyingPartyMember()) {
        return 1;
    }
    return orMeditating && m_nStance == 1 ? 1 : 0;
}

// The second test reads the kind that AIActionCombat copies when it takes an action, so the
// defence also counts from the moment a stance action is taken.
int CQVSCreature::IsInTotalDefense() {
    return m_nStance == 0 ||
           (m_pcCombatRound != nullptr && m_pcCombatRound->m_nCurrentActionKindCopy == CQVSCombatRound::kActionStance);
}

// A glowblade in either hand is enough.
int CQVSCreature::IsGlowbladeEquipped() {
    CQVSItem* main = CreatureCombatItemIn(this, kCreatureCombatSlotMainHand);
    CQVSItem* off = CreatureCombatItemIn(this, kCreatureCombatSlotOffHand);
    return (main != nullptr && main->IsGlowblade()) || (off != nullptr && off->IsGlowblade());
}

// Party members detect everything, and doors and placeables are detected by everyone. Otherwise
// the node needs flag 0x1 and must lack 0x10. Strict also refuses a node that has 0x4 without 0x8:
// flags 0x5 fail when strict, 0xD pass.
int CQVSCreature::HasTargetBeenDetected(uint64_t target, int strict) {
    CQVSObject* object = LookUpServerObject(target);
    if (m_bPartyMember || (object != nullptr && (object->AsQVSDoor() != nullptr || object->AsQVSPlaceable() != nullptr))) {
        return 1;
    }
    CQVVisibilityNode* node = GetVisibleListElement(target);
    if (node == nullptr || !(node->m_nFlags & 0x1) || (node->m_nFlags & 0x10)) {
        return 0;
    }
    return !(strict && (node->m_nFlags & 0xC) == 0x4);
}

// The argument is ignored. The round may be missing, in which case just the creature's own state
// is reset.
void CQVSCreature::CancelAllCombatModes(int) {
    SetLockOrientationToObject(kCreatureCombatNone);
    SetAnimation(kCreatureCombatAnimationReady);
    SetCombatMode(0, 1);
    if (m_pcCombatRound != nullptr) {
        m_pcCombatRound->ClearAllSpecialAttacks();
    }
}

// Moves every holder of the old target to the new one: the action node if given, the orientation
// lock, the remembered targets and the round's scheduled actions. Missing one would leave part of
// the attack aimed at the old target.
void CQVSCreature::InitializeNewAttackTarget(uint64_t target, CQVSObjectActionNode* node) {
    if (node != nullptr) {
        // Slot 1 is where ReadAttack finds the target, so the same node attacks the new one when
        // it runs again.
        objactions::SetInt(node, 1, static_cast<int32_t>(static_cast<uint32_t>(target)));
    }
    SetLockOrientationToObject(target, 0);
    m_oidLastHostileTarget = target;
    SetAttemptedAttackTarget(target);
    if (m_pcCombatRound != nullptr) {
        m_pcCombatRound->UpdateAttackTargetForAllActions(target);
    }
    // While this is set, AIActionPhysicalAttacks fails on an out-of-range target instead of
    // walking to it.
    m_bNewAttackTarget = 1;
}

// Returns 1 after starting a jump and puts the highest jump feat known into feat. Feat 101 is
// required even for a creature that has 102 or 103.
int CQVSCreature::ResolveMoveToPsiJump(uint64_t target, uint16_t* feat) {
    CQVSCreature* other = CreatureCombatAsCreature(LookUpServerObject(target));
    // An attack that already carries a feat is refused, so the player's choice is not overwritten.
    // The distance includes height: offsets of 6 and 8 on level ground give 100 and just qualify.
    if (other == nullptr || *feat != 0 || !m_pStats->HasFeat(kFeatPsiJump) || !IsGlowbladeEquipped() ||
        Squared3D(m_vPosition, other->m_vPosition) < kPsiJumpMinSquared) {
        return 0;
    }
    CQVSArea* area = GetArea();
    // The jump needs the same unobstructed line as a walk; the target itself is ignored as an
    // obstacle.
    if (area == nullptr || !ClearWalk(this, area, m_vPosition, other->m_vPosition, target)) {
        return 0;
    }
    if (m_pcPathfindInformation != nullptr) {
        m_pcPathfindInformation->m_oidTarget = target;
    }
    // Allocated here and handed to ApplyEffect; this method does not free it.
    CGameEffect* jump = new CGameEffect();
    jump->m_nType = CQVSEffectListHandler::EFFECT_PSIJUMP;
    jump->SetDurationType(CGameEffect::DURATION_TYPE_TEMPORARY);
    jump->SetObjectID(0, target);
    jump->SetInteger(0, 0);
    jump->m_oidCreator = m_idSelf;
    ApplyEffect(jump, 0, 0);
    *feat = m_pStats->HasFeat(kFeatPsiJump3) ? kFeatPsiJump3
            : m_pStats->HasFeat(kFeatPsiJump2) ? kFeatPsiJump2
                                               : kFeatPsiJump;
    return 1;
}

// ---- The physical attack (action 12) ----

int CQVSCreature::AIActionPhysicalAttacks(CQVSObject* object, CQVSObjectActionNode* node) {
    // Runs in stages: validity, line of sight, approach point, range, then either a move with the
    // attack queued again or the attack itself. ACTION_IN_PROGRESS means the same node is to run
    // again, so whatever has to last between runs is kept in the node, the creature or the round.
    CQVSCreature* c = CreatureCombatAsCreature(object);
    if (c == nullptr) {
        return ACTION_FAILED;
    }
    // Drops the target of an earlier approach; it is set again further down when a move towards a
    // creature is queued.
    if (c->m_pcPathfindInformation != nullptr) {
        c->m_pcPathfindInformation->m_oidTarget = kCreatureCombatNone;
    }
    c->m_nAttackCooldown = kAttackCooldown;
    AttackParams a = ReadAttack(node);
    PartyMessage(c, kMessageAttacking);
    // Both state bits, 0x4 and 0x80, are needed, and a creature cannot attack itself.
    if (CreatureCombatFallen(c) || !(c->m_nAIStateMask & 0x4) || !(c->m_nAIStateMask & 0x80) ||
        a.target == c->m_idSelf) {
        return Fail(c);
    }
    CQVSObject* target = c->LookUpServerObject(a.target);
    CQVSCreature* targetCreature = CreatureCombatAsCreature(target);
    // A target that is gone, fallen or undetected ends the action as complete, not failed, so the
    // combat modes are not cancelled.
    if (target == nullptr || target->GetDead() || (targetCreature != nullptr && targetCreature->IsDyingPartyMember()) ||
        !c->HasTargetBeenDetected(a.target, 1)) {
        return ACTION_COMPLETE;
    }
    CQVSCombatRound* round = c->m_pcCombatRound;
    // Feeds both the range calculations and the animation, so it has to be known before either.
    const int choreographed = round != nullptr && round->ResolveChoreographedState(a.target);
    if (choreographed) {
        a.animation = kAnimationChoreographed;
    }
    const bool door = target->AsQVSDoor() != nullptr;
    const bool placeable = target->AsQVSPlaceable() != nullptr;
    const bool ranged = RangedWeaponEquipped(c);
    const float maxRange = c->MaxAttackRange(a.target, choreographed, 0);
    float desired = c->DesiredAttackRange(a.target, choreographed);
    Vector aim = target->m_vPosition;
    // Doors and placeables are approached at a use point, which GetUseRange writes into aim; the
    // range it returns is not used.
    if (door || placeable) {
        float range = 0.0f;
        c->GetUseRange(a.target, &aim, &range, 0, 0);
    }

    // Line of sight, from eye height to the aim point.
    int sight = 1;
    CQVSArea* area = c->GetArea();
    if (area != nullptr) {
        Vector eye = c->m_vPosition;
        eye.z += 1.51f;
        Vector at = aim;
        at.z += 1.49f;
        Vector hit;
        uint64_t blocker = kCreatureCombatNone;
        // The target and the attacker are both passed along with the line, and a ranged weapon
        // selects a different mode of the test.
        sight = area->ClearLineOfSight(eye, at, &hit, &blocker, c->m_idSelf, a.target, ranged ? 1 : 0, 0);
        if (sight) {
            c->m_bLineOfSightFailed = 0;
        } else if (c->m_bLineOfSightFailed && c->m_vLineOfSightFailed.x == c->m_vPosition.x &&
                   c->m_vLineOfSightFailed.y == c->m_vPosition.y && c->m_vLineOfSightFailed.z == c->m_vPosition.z &&
                   c->m_bPlayerControlled) {
            // Reached by a player-controlled creature that failed the sight test twice from
            // exactly the same position, so walking has not helped. The exact comparison works
            // because the stored position is a plain copy.
            c->SendFeedbackMessage(kFeedbackNoLineOfSight, nullptr);
            // The mark is cleared so that a new target gets its own first failure.
            c->m_bLineOfSightFailed = 0;
            c->m_oidAttackTarget = kCreatureCombatNone;
            const uint64_t enemy = c->GetNearestEnemy(c->MaxAttackRange(c->m_idSelf, 0, 0),
                                                      kCreatureCombatNone, kCreatureCombatNone);
            if (CreatureCombatAsCreature(c->LookUpServerObject(enemy)) != nullptr) {
                // The node is rewritten to the new enemy, so returning in progress makes the next
                // run attack that one.
                c->InitializeNewAttackTarget(enemy, node);
                return ACTION_IN_PROGRESS;
            }
            c->CancelAllCombatModes(0);
            return ACTION_COMPLETE;
        } else {
            // A first failure, or one from a new position, is just remembered; the action goes on,
            // and the lack of sight makes it move closer below.
            c->m_bLineOfSightFailed = 1;
            c->m_vLineOfSightFailed = c->m_vPosition;
        }
    }

    // The approach point and the range test.
    const float d2 = HorizontalSquared(c->m_vPosition, aim);
    // The slack is 0.2 in squared metres: with a desired range of 2 m the limit is 3.8, or about
    // 1.95 m.
    const bool tooClose = d2 < desired * desired - 0.2f;
    Vector approach = aim;
    float doorDistance = 0.0f;
    if (tooClose || door) {
        if (door) {
            // Points from the door to its use point, so the approach lies on the use point's side,
            // beyond it by twice the desired range: 3 m for a range of 1.5 m.
            Vector n = aim - target->m_vPosition;
            const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
            if (length > 0.0f) {
                n = n * (1.0f / length);
            }
            approach = aim + n * (2.0f * desired);
        } else {
            // Backs away along the line to the target: from x = 0 with the target at x = 1 and a
            // desired range of 2, the approach is x = -1. Standing on the aim point leaves n zero,
            // and the approach becomes the target's position.
            Vector n(aim.x - c->m_vPosition.x, aim.y - c->m_vPosition.y, 0.0f);
            const float length = std::sqrt(n.x * n.x + n.y * n.y);
            if (length > 0.0f) {
                n = n * (1.0f / length);
            }
            approach = target->m_vPosition - n * desired;
        }
        CWalkHitInfo hitInfo;
        if (area != nullptr &&
            area->TestDirectLine(c->m_vPosition, approach, c->PersonalSpace(), c->WalkerHeight(), &hitInfo) != 1 &&
            hitInfo.m_nResult == CWalkHitInfo::RESULT_BLOCKED) {
            approach = hitInfo.m_vStopPosition;
            desired = std::sqrt(Squared3D(target->m_vPosition, approach));
        }
        if (door) {
            // This is a squared distance, so the later test against 3.0 means about 1.7 m.
            doorDistance = HorizontalSquared(c->m_vPosition, approach);
        }
    }
    bool inRange;
    float runDistance = 1.0f;
    if (C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr
                          ? g_pRules->m_p2DArrays->m_pAppearanceTable
                          : nullptr) {
        // A missing table or entry leaves 1.0, which counts as able to move.
        if (!table->GetFLOATEntry(c->m_nAppearance, CQelString("RUNDIST"), &runDistance)) {
            runDistance = 1.0f;
        }
    }
    // A creature whose run distance is practically zero cannot approach, so against another
    // creature it counts as in range and queues no move. The distance check before ResolveAttack
    // then ends the attack if the target is too far.
    const bool immobile = runDistance < 0.0001f && targetCreature != nullptr;
    if (immobile) {
        inRange = true;
    } else {
        // The range is measured against the desired range as the approach
        // left it: a fighter whose way back is blocked fights from where
        // the obstacle stops it, not from a point it cannot reach.
        const bool nearEnough = d2 >= desired * desired - 0.2f;
        // The 0.1 m slack is added before squaring: a maximum of 3 m allows 9.61. Party members
        // may fight closer than the desired range. A door also needs the attacker near its
        // approach point.
        inRange = target->GetArea() == area && d2 <= (maxRange + 0.1f) * (maxRange + 0.1f) &&
                  (c->m_bPartyMember || nearEnough) && sight && (!door || doorDistance <= desired * desired);
    }

    if (!inRange) {
        // A freshly picked target that is out of range is dropped rather than chased.
        if (c->m_bNewAttackTarget) {
            return Fail(c);
        }
        CQVSArea* targetArea = target->GetArea();
        // A target without an area can be followed only if it is a creature and the attacker
        // belongs to no encounter; the pending client area then serves as the destination.
        if (targetArea == nullptr &&
            (targetCreature == nullptr || c->m_oidEncounter != kCreatureCombatNone)) {
            return Fail(c);
        }
        // A jump replaces the walk, and the attack goes on in this same call with the jump feat
        // set.
        if (sight && round != nullptr && c->ResolveMoveToPsiJump(a.target, &a.feat)) {
            inRange = true;
        } else {
            const uint16_t group = node->m_nGroupActionId;
            Params again;
            FillAttack(again, a);
            // Nodes are put at the front, so they run in reverse order of queuing. The attack goes
            // in first to come out last, after the move, the turn and the distance check.
            objactions::Front(c, kCreatureCombatActionPhysicalAttacks, group, again);
            const uint64_t areaId = targetArea != nullptr ? targetArea->m_idSelf : c->m_oidPendingClientArea;
            // Backing off or lining up at a door heads for a fixed point, so no distance check
            // against the moving target is queued.
            if (tooClose || (door && doorDistance > desired * desired)) {
                c->AddMoveToPointActionToFront(group, approach, areaId, kCreatureCombatNone,
                                               door && doorDistance > 3.0f, 0.0f, 0.0f);
            } else {
                // A shooter stops at its maximum range, a melee fighter goes on to its desired
                // range.
                const float reach = ranged ? maxRange : desired;
                // In AI states 11 and 12 a creature the player does not control turns to the
                // target but does not walk.
                const bool skipMove = !c->m_bPlayerControlled &&
                                      (c->m_pStats->m_nAIState == 11 || c->m_pStats->m_nAIState == 12);
                if (!skipMove) {
                    Params check;
                    check.Object(a.target);
                    check.Int(1);
                    check.Float(reach);
                    check.Float(maxRange);
                    check.Int(1);
                    check.Int(0);
                    check.Int(ranged ? 1 : 0);
                    objactions::Front(c, kActionCheckMoveToObjectRadius, group, check);
                }
                Params face;
                face.Object(a.target);
                objactions::Front(c, kActionFaceObject, group, face);
                if (!skipMove) {
                    if (c->m_pcPathfindInformation != nullptr && targetCreature != nullptr) {
                        c->m_pcPathfindInformation->m_oidTarget = a.target;
                    }
                    MoveRequest move;
                    move.m_nGroup = group;
                    move.m_vTarget = aim;
                    move.m_oidArea = areaId;
                    move.m_oidTarget = a.target;
                    move.m_nRun = 1;
                    move.m_fRange = reach;
                    move.m_bStopInReach = ranged ? 1 : 0;
                    c->AddMoveToPointActionToFront(move);
                }
            }
            // The limit is squared, so the message appears from more than 0.5 m away.
            if (c->m_bPartyMember && HorizontalSquared(c->m_vPosition, aim) > 0.25f) {
                PartyMessage(c, kMessageApproaching);
            }
            // This node is finished; the copy queued above carries the attack on.
            return ACTION_COMPLETE;
        }
    }

    if (round == nullptr) {
        return Fail(c);
    }
    // Waits without touching the round, so the node can simply run again.
    if (GamePaused() || round->m_bRoundPaused) {
        return ACTION_IN_PROGRESS;
    }
    if (!round->m_bRoundStarted) {
        const int engaged = round->ResolveEngagedState(a.target);
        const int master = round->ResolveMasterState(a.target, engaged);
        if (engaged) {
            if (c->IsCreature() || (targetCreature != nullptr && targetCreature->IsCreature())) {
                a.animation = kAnimationChoreographed;
            }
            // The master of an engaged pair starts both rounds, its partner's as the non-master
            // and without a feat. A non-master that gets here first starts nothing and waits below
            // until the master has done so.
            if (master) {
                round->StartCombatRound(a.target, engaged, 1, a.feat, a.cutscene);
                if (targetCreature != nullptr && targetCreature->m_pcCombatRound != nullptr) {
                    targetCreature->m_pcCombatRound->StartCombatRound(c->m_idSelf, engaged, 0, 0, a.cutscene);
                    targetCreature->m_bCombatEngaged = 1;
                }
            }
        } else {
            // Outside an engaged pair the plain attack animation replaces a choreographed one
            // chosen earlier.
            a.animation = kAnimationAttack;
            round->StartCombatRound(a.target, 0, master, a.feat, a.cutscene);
        }
        if (!round->m_bRoundStarted) {
            return ACTION_IN_PROGRESS;
        }
    }

    const bool jumping = c->m_nMovementState == 5 || c->m_nMovementState == 6;
    if ((a.kind == CQVSCombatRound::kActionFeatAttack || a.feat == kFeatPsiJump || a.feat == kFeatPsiJump2 ||
         a.feat == kFeatPsiJump3) &&
        !c->m_bFeatUseBlocked) {
        // The feat is recorded with a weapon in the main hand, for feat 220, or for a creature
        // with feat 207 that is not jumping. Otherwise the attack goes ahead without it.
        const bool armed = CreatureCombatItemIn(c, kCreatureCombatSlotMainHand) != nullptr;
        if (armed || a.feat == kFeatUnarmedStrike ||
            (c->m_pStats->HasFeat(kCreatureCombatFeatUnarmedChoreography) && !jumping)) {
            round->GetCurrentAttack()->m_nAttackType = a.feat;
        }
    }

    c->SetAnimation(a.animation);
    c->SetAttemptedAttackTarget(a.target);
    // The pause stops AIActionCombat from taking another action while the attack plays.
    round->SetRoundPaused(1, c->m_idSelf);
    round->SetPauseTimer(a.time, 0);
    // A count above 0 also keeps AIActionCombat from taking another scheduled action.
    ++round->m_nActionsStarted;
    if (round->m_bEngaged) {
        // The pair is paused together for the same time, so the partner does not act in the middle
        // of the exchange.
        CQVSCreature* partner = CreatureCombatAsCreature(
            c->LookUpServerObject(round->m_bMaster ? round->m_oidSlave : round->m_oidMaster));
        if (partner != nullptr && partner != c && partner->m_pcCombatRound != nullptr) {
            partner->m_pcCombatRound->SetRoundPaused(1, c->m_idSelf);
            partner->m_pcCombatRound->SetPauseTimer(a.time, round->m_bMaster ? 1 : 0);
        }
    }
    // A change of target stored in the round takes effect before the attack is resolved and is
    // then cleared, so it is applied once.
    if (round->m_oidNewAttackTarget != kCreatureCombatNone) {
        a.target = round->m_oidNewAttackTarget;
        c->InitializeNewAttackTarget(a.target, node);
        round->m_oidNewAttackTarget = kCreatureCombatNone;
    }
    c->SetLockOrientationToObject(a.target, 0);
    // An immobile attacker passed the range test unmeasured; beyond its maximum range it has
    // played the animation but resolves no attack.
    if (immobile && d2 > (maxRange + 0.1f) * (maxRange + 0.1f)) {
        return ACTION_COMPLETE;
    }
    if (c->m_sTag.CompareNoCase(CreatureConstants::kTagImmobileTurret)) {
        return ACTION_COMPLETE;
    }
    c->ResolveAttack(a.target, a.attacks, a.time, a.cutscene, a.forcedAnimation, a.forcedResult, a.forcedDamage);
    return ACTION_COMPLETE;
}

// ---- The combat action (63) ----

int CQVSCreature::AIActionCombat(CQVSObject* object, CQVSObjectActionNode*) {
    // Takes one scheduled action at a time and queues what carries it out. It ends as complete
    // when nothing is left to take and the round is not running.
    CQVSCreature* c = CreatureCombatAsCreature(object);
    CQVSCombatRound* round = c != nullptr ? c->m_pcCombatRound : nullptr;
    if (round == nullptr) {
        return ACTION_FAILED;
    }
    if (round->m_bRoundPaused || GamePaused()) {
        return ACTION_IN_PROGRESS;
    }
    // The action taken last time is freed here, on the next run that is not paused, because most
    // branches below leave it as the current action when they return.
    delete round->m_pCurrentAction;
    round->m_pCurrentAction = nullptr;
    // An attack already started also blocks new actions; while the round runs, the action stays
    // and waits.
    if (!round->GetActionPending() || round->m_nActionsStarted > 0) {
        return round->m_bRoundStarted ? ACTION_IN_PROGRESS : ACTION_COMPLETE;
    }
    // Has to come before GetAction, which would take the attack out of the schedule.
    if (HeldFromAttacking(c, round)) {
        return ACTION_IN_PROGRESS;
    }
    CQVSCombatRoundAction* action = round->GetAction();
    round->m_pCurrentAction = action;
    // Copied so that the kind stays readable after the action is deleted; IsInTotalDefense relies
    // on it.
    round->m_nCurrentActionKindCopy = action->m_nActionType;
    const uint8_t kind = action->m_nActionType;
    const int quietPower = kind == CQVSCombatRound::kActionPower &&
                           (action->m_nPowerId == 181 || action->m_nPowerId == 182 || action->m_nPowerId == 184 ||
                            action->m_nPowerId == 200 || action->m_nPowerId == 201 || action->m_nPowerId == 269);
    // Item powers, stance changes and the six listed powers do not set the activity.
    if (kind != CQVSCombatRound::kActionItemPower && kind != CQVSCombatRound::kActionStance && !quietPower) {
        c->SetActivity(1, 0, 0);
    }
    // Holds the round for the action's animation time, so the next scheduled action is not taken
    // before then.
    auto pause = [&]() {
        round->SetRoundPaused(1, c->m_idSelf);
        round->SetPauseTimer(action->m_nAnimationTime, 0);
    };
    switch (kind) {
        case CQVSCombatRound::kActionAttack:
        case CQVSCombatRound::kActionFeatAttack:
            // A cutscene attack drops its feat and passes on its own animation, result and damage.
            c->AddAttackActions(action->m_oidTarget, action->m_bIsCutscene ? 0 : action->m_nFeat, 0, 0, 0, 1, 1, kind,
                                action->m_nAnimation, action->m_nAnimationTime, action->m_nNumAttacks,
                                action->m_bIsCutscene, action->m_nCutsceneAnimation, action->m_nCutsceneResult,
                                action->m_nCutsceneDamage);
            return ACTION_IN_DELAY;
        case CQVSCombatRound::kActionPause:
            pause();
            return ACTION_IN_PROGRESS;
        case CQVSCombatRound::kActionEquip:
            // The pause covers the equipping; the combat action stays in progress and resumes once
            // the round is no longer paused.
            pause();
            c->AddEquipItemActions(action->m_oidItem, static_cast<uint32_t>(action->m_nInventorySlot), 1, 1,
                                   objactions::kNewGroup, action->m_bUserRequest, 0, 0);
            return ACTION_IN_PROGRESS;
        case CQVSCombatRound::kActionUnequip:
            pause();
            c->AddUnequipActions(action->m_oidItem, action->m_oidTargetRepository, 1, 1, objactions::kNewGroup,
                                 action->m_bUserRequest, 0);
            return ACTION_IN_PROGRESS;
        case CQVSCombatRound::kActionPower:
            c->RunRoundSpellAction(action);
            return ACTION_IN_DELAY;
        case CQVSCombatRound::kActionItemPower:
            c->RunRoundItemSpellAction(action);
            return ACTION_IN_DELAY;
        case CQVSCombatRound::kActionCutsceneMove: {
            Vector point(action->m_vPowerTarget[0], action->m_vPowerTarget[1], action->m_vPowerTarget[2]);
            CQVSObject* target = c->LookUpServerObject(action->m_oidTarget);
            const uint64_t areaId = c->GetArea() != nullptr ? c->GetArea()->m_idSelf : kCreatureCombatNone;
            // A target that still exists overrides the stored point; otherwise the creature walks
            // to the point itself.
            if (target != nullptr) {
                point = target->m_vPosition;
            }
            MoveRequest move;
            move.m_nGroup = objactions::kNewGroup;
            move.m_vTarget = point;
            move.m_oidArea = areaId;
            move.m_oidTarget = target != nullptr ? target->m_idSelf : kCreatureCombatNone;
            move.m_fRange = 0.2f;
            Params check;
            if (target != nullptr) {
                check.Object(target->m_idSelf);
                check.Int(0);
                check.Float(0.2f);
                check.Float(0.2f);
                check.Int(1);
                check.Int(0);
                check.Int(0);
                // Queued before the move, so it runs after it and checks that the creature ended
                // within 0.2 m.
                objactions::Front(c, kActionCheckMoveToObjectRadius, objactions::kNewGroup, check);
            } else {
                check.Float(point.x);
                check.Float(point.y);
                check.Float(point.z);
                check.Object(areaId);
                check.Float(0.2f);
                objactions::Front(c, kActionCheckMoveToPointRadius, c->m_nCurrentGroupActionId, check);
            }
            c->AddMoveToPointActionToFront(move);
            break;
        }
        case CQVSCombatRound::kActionStance:
            c->AddStanceActions(action->m_nNumAttacks, action->m_oidTarget, 0, 0, 1, 1);
            return ACTION_IN_DELAY;
        case CQVSCombatRound::kActionSwitchWeapons:
            CQVSObjectActionHandlers::AddSwitchWeaponsAction(c, 1);
            return ACTION_IN_DELAY;
        default:
            return ACTION_IN_PROGRESS;
    }
    // The cutscene move is the one case that leaves the switch here. Its values have been read out
    // of the action, so it can be freed at once; the null keeps the next run from deleting it
    // again.
    delete round->m_pCurrentAction;
    round->m_pCurrentAction = nullptr;
    return ACTION_IN_DELAY;
}

// ---- After a round ----

void CQVSCreature::CreateNewAttackActions(int retarget, int spellRound, uint64_t followUp) {
    // The creature must have a combat round. The last target is kept if it still makes sense, a
    // nearby enemy is searched for if asked or needed, and one new action is scheduled.
    CQVSCombatRound* round = m_pcCombatRound;
    const uint64_t candidate = spellRound ? m_oidAttemptedSpellTarget : round->m_oidRoundTarget;
    const bool empty = round->m_lstScheduledActions.empty();
    bool attack = false;
    bool search = false;
    uint64_t target = candidate;
    // With no former target, a new one is searched for if nothing else is scheduled.
    if (candidate == kCreatureCombatNone) {
        retarget = retarget || empty;
    } else if (empty) {
        CQVSObject* object = LookUpServerObject(candidate);
        CQVSCreature* creature = CreatureCombatAsCreature(object);
        if (object == nullptr) {
            // The target no longer exists, so it is forgotten; without retarget no new attack
            // follows.
            round->m_oidRoundTarget = kCreatureCombatNone;
        } else if (creature == nullptr) {
            attack = true;
        } else if (!CreatureCombatFallen(creature) && !CreatureCombatFallen(this)) {
            if (CQVSObjectActionHandlers::GetReputation(this, candidate, 0) > 10) {
                attack = true;
                // A creature whose last target was itself looks for an enemy instead.
                search = candidate == m_idSelf;
            } else {
                // After a spell, a hostile target is attacked only within this range, so a caster
                // does not run across the field. After a normal round the distance does not matter
                // here.
                const float range = MaxCleaveRange(candidate, 0, 1);
                attack = !(spellRound && Squared3D(m_vPosition, creature->m_vPosition) > range * range);
            }
        }
    }
    if (retarget || search) {
        const float range = MaxCleaveRange(m_idSelf, 0, 1);
        // An enemy picked with the followUp id is preferred; if there is none, the nearest enemy
        // in range is taken.
        uint64_t enemy = followUp != kCreatureCombatNone
                             ? GetNearestEnemy(range, kCreatureCombatNone, followUp)
                             : kCreatureCombatNone;
        if (enemy == kCreatureCombatNone) {
            enemy = GetNearestEnemy(range, kCreatureCombatNone, kCreatureCombatNone);
        }
        if (CreatureCombatAsCreature(LookUpServerObject(enemy)) == nullptr) {
            CancelAllCombatModes(0);
            return;
        }
        target = enemy;
        // No attack node is running here, so there is none to rewrite.
        InitializeNewAttackTarget(target, nullptr);
        if (g_cCreatureClientCalls.SetLastTarget != nullptr) {
            g_cCreatureClientCalls.SetLastTarget(target);
        }
    }
    if (!retarget && !attack) {
        return;
    }
    // A creature in a stance action repeats the stance towards the target instead of attacking.
    if (round->m_nCurrentActionKind == CQVSCombatRound::kActionStance) {
        round->AddStanceAction(0, target, 0);
    } else {
        round->AddAttackAction(target, 0, 0, 1500, 1);
        // The ordered attack is now scheduled, so the order is cleared.
        if (m_oidOrderedAttackTarget == target) {
            m_oidOrderedAttackTarget = kCreatureCombatNone;
        }
    }
}

// ---- Combat steps ----

int CQVSCreature::DoCombatStep(int kind, int, uint64_t targetId) {
    // Kinds 2 to 5 name a step directly; 0 and 1 let the distance decide, and 1 also circles when
    // the distance is right. Returns 0 when a precondition fails, and 1 otherwise, even if no step
    // was possible.
    CQVSObject* target = LookUpServerObject(targetId);
    CQVSArea* area = GetArea();
    if (target == nullptr || area == nullptr || !(m_nAIStateMask & 0x2) || kind > 5 || kind < 0) {
        return 0;
    }
    const Vector from = m_vPosition;
    // Points from the target to the creature, so adding it moves away and subtracting it moves
    // closer.
    Vector u = from - target->m_vPosition;
    const float d = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
    if (d > 0.0f) {
        u = u * (1.0f / d);
    }
    const bool ranged = RangedWeaponEquipped(this);
    int step = kind;  // 2 towards, 3 away, 4 and 5 around
    float length = kCombatStep;
    if (kind <= 1) {
        const float desired = DesiredAttackRange(targetId, 0);
        CQVSCreature* other = CreatureCombatAsCreature(target);
        const float theirs = other != nullptr ? other->DesiredAttackRange(m_idSelf, 1) : 1.0f;
        // A band of 0.25 m round the desired range prevents constant shuffling. In melee with a
        // desired range of 2 m, standing at 1.5 m steps back 0.5 m, and standing at 3.5 m steps in
        // by the full 0.8 m. A shooter backs off when the opponent's desired range exceeds the
        // distance.
        if ((!ranged && d < desired - 0.25f) || (ranged && theirs > d)) {
            step = 3;
            length = std::min(kCombatStep, desired - d);
        } else if (d > desired + 0.25f && !ranged) {
            step = 2;
            length = std::min(kCombatStep, d - desired);
        } else if (kind == 1 && !ranged) {
            // Left or right at random, so fighters do not all circle the same way.
            step = (std::rand() & 1) ? 4 : 5;
        } else {
            step = -1;
        }
    }
    Vector to = from;
    bool valid = true;
    if (step == 2 || step == 3) {
        to = from + u * (step == 3 ? length : -length);
    } else if (step == 4 || step == 5) {
        // The point at the same distance, a chord of 0.8 m round the target;
        // closer than half the chord there is no such point.
        valid = d >= kStepChordHalf;
        if (valid) {
            // A chord of length c at distance d spans an angle of 2 * asin(c / 2 / d). At 2 m that
            // is 2 * asin(0.2), about 23 degrees. The test above keeps the argument of asin at 1
            // or less.
            const float angle = std::atan2(u.y, u.x) + (step == 5 ? 2.0f : -2.0f) * std::asin(kStepChordHalf / d);
            to = Vector(target->m_vPosition.x + d * std::cos(angle), target->m_vPosition.y + d * std::sin(angle),
                        target->m_vPosition.z);
        }
    } else {
        valid = false;
    }
    // An area grid cell is 10 m wide, so 8 cells give 80 m.
    const float width = static_cast<float>(area->m_nGridWidth) * 10.0f;
    const float height = static_cast<float>(area->m_nGridHeight) * 10.0f;
    if (valid && to.x >= 0.0f && to.y >= 0.0f && to.x <= width && to.y <= height &&
        ClearWalk(this, area, from, to, targetId)) {
        // The subareas are told of the move before the position changes.
        UpdateSubareasOnMoveTo(from, to, 0, nullptr, 1);
        SetPosition(to, 1, 1, 0);
        return 1;
    }
    // No step was made, so the pause is lifted and the round does not wait for one.
    if (m_pcCombatRound != nullptr) {
        m_pcCombatRound->SetRoundPaused(0, kCreatureCombatNone);
        m_pcCombatRound->SetPauseTimer(0, 0);
    }
    SetAnimation(kCreatureCombatAnimationCombatReady);
    return 1;
}
