// How near a creature must stand to use or attack something, how fast it
// moves, and the check-move actions that walk it into reach.
#include <algorithm>
#include <cmath>

#include "C2DA.h"
#include "CGameEffect.h"
#include "CPathfindInformation.h"
#include "CQVBaseItem.h"
#include "CQVBaseItemArray.h"
#include "CQVInventory.h"
#include "CQVRules.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSDoor.h"
#include "CQVSItem.h"
#include "CQVSModule.h"
#include "CQVSObjectActionHandlersCommon.h"
#include "CQVSPlaceable.h"
#include "CQVSTrigger.h"
#include "CQelString.h"
#include "CServerPartyFollow.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"
#include "CTwoDimArrays.h"

namespace {

// Reach in metres towards a creature in GetUseRange, where it replaces the reach based on personal
// space. DesiredAttackRange returns the same figure for a touch attack, so changing it moves both.
constexpr float kCreatureUseRange = 1.4f;
constexpr float kPreciseUseRange = 0.1f;
// Added on top of whichever reach a placeable got, precise or not.
constexpr float kCorpseExtraRange = 5.0f;
constexpr float kDoorShortRange = 1.0f;
// Tolerance added to the use range in GetIsInUseRange and MaxAttackRange, so a walk that stops a
// little short of the range still counts as having arrived.
constexpr float kUseRangeSlack = 0.1f;
constexpr float kSightHeight = 1.5f;
constexpr uint32_t kMainHandSlot = 0x10;
constexpr uint8_t kSkillRangedReach = 3;
constexpr uint16_t kFeatQuickMovement = 195;
constexpr uint16_t kCreatureReachFeatSneakWalk = 197;
constexpr uint16_t kEffectMovementSpeedDecrease = 29;
constexpr uint16_t kEffectLimitMovementSpeed = 59;
constexpr uint32_t kActionCutDoor = 67;
constexpr uint32_t kActionCheckMoveToObject = 2;
constexpr uint32_t kActionCheckMoveAwayFromObject = 3;
constexpr uint32_t kActionCheckInterArea = 4;
constexpr uint32_t kActionCheckMoveToPoint = 10;
constexpr uint32_t kCreatureReachActionCheckMoveToObjectRadius = 17;
constexpr uint32_t kCreatureReachActionCheckMoveToPointRadius = 18;
constexpr uint32_t kActionWait = 30;
constexpr uint32_t kActionCheckMoveAwayFromLocation = 44;
constexpr uint32_t kActionCheckMoveToFollowRadius = 64;

// Keeps a movement factor between 0.125 and 1.5: 2.0 becomes 1.5, and 0 becomes 0.125, so a factor
// cannot bring a creature to a standstill.
float Clamp(float factor) {
    return std::min(1.5f, std::max(0.125f, factor));
}

// Distance on the ground plane. Height is left out, so a use point above or below the creature's
// feet does not count as farther away.
float Horizontal(const Vector& a, const Vector& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

float Spatial(const Vector& a, const Vector& b) {
    const Vector d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

CQVSCreature* ReachCreature(CQVSObject* object) {
    return object != nullptr ? object->AsQVSCreature() : nullptr;
}

// A party member with less than 1 hit point counts as out of action even while GetDead still says
// no. For other creatures GetDead alone decides.
int DeadOrDying(CQVSCreature* c) {
    return c->GetDead() || (c->m_bPartyMember && c->GetCurrentHitPoints(0) < 1);
}

C2DA* AppearanceTable() {
    return g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->m_pAppearanceTable
                                                                    : nullptr;
}

// A check-move action puts itself back, with a move in front of it and a
// path-finding wait in front of that.
void Retry(CQVSCreature* c, CQVSObjectActionNode* node, const CQVSCreature::MoveRequest& move) {
    // The calls run in reverse of the order wanted, because what goes to the front last is run
    // first: the wait, then the move, then this check again. They share the node's group, so
    // dropping the group drops the whole retry. Callers must therefore have set the move's group
    // to that of the node.
    objactions::FrontAgain(c, node, node->m_nGroupActionId);
    c->AddMoveToPointActionToFront(move);
    c->AddPathfindingWaitActionToFront(node->m_nGroupActionId, 0.0f);
}

// Retries of one reach a player's creature may ask from the same spot
// (within kRetrySpot metres) before the reach is given up.
constexpr int kRetriesInPlace = 3;
constexpr float kRetrySpot = 0.1f;

// A retry of a reach towards something; the handler's result. A player's
// creature whose walks no longer take it anywhere (a wall or a creature in
// the way for good, a use point it cannot get to) gives the reach up: the
// check fails and the rest of its group (what was to follow the reach) is
// dropped, so that the player's next order does not queue behind a retry
// that never ends.
int RetryReach(CQVSCreature* c, CQVSObjectActionNode* node, const CQVSCreature::MoveRequest& move) {
    // The count is kept just for a player's creature. Others go straight to the retry below.
    if (c->m_bPlayerControlled) {
        const uint16_t group = node->m_nGroupActionId;
        CQVSCreature::ReachRetry& last = c->m_sReachRetry;
        // The stored spot stays the one where counting began and is not updated while the creature
        // remains near it. Small shuffles therefore add up, and the count starts over once they
        // total 0.1 m or more.
        if (group == last.m_nGroup && c->GetAreaId() == last.m_oidArea &&
            Horizontal(c->m_vPosition, last.m_vPosition) < kRetrySpot) {
            // The first check from a spot stores it with a count of 0. The second and third raise
            // the count to 1 and 2 and retry, and the fourth reaches 3 and gives up.
            if (++last.m_nInPlace >= kRetriesInPlace) {
                // Cleared so that a later reach from this spot starts counting from nothing.
                last = CQVSCreature::ReachRetry();
                c->RemoveGroup(group);
                return CQVSObject::ACTION_FAILED;
            }
        } else {
            last.m_nGroup = group;
            last.m_oidArea = c->GetAreaId();
            last.m_vPosition = c->m_vPosition;
            last.m_nInPlace = 0;
        }
    }
    Retry(c, node, move);
    // Complete here means that this run of the check is over, not that the target was reached. The
    // check stands in the queue again behind its move.
    return CQVSObject::ACTION_COMPLETE;
}

// The target of a point check: floats 0-2 in the area of integer 3.
struct PointTarget {
    Vector point;
    uint64_t areaId;
    int inArea;  // the creature stands in that area (or in none)
};

PointTarget ReadPointTarget(CQVSCreature* c, CQVSObjectActionNode* node) {
    PointTarget target;
    // Going through uint32_t keeps an id with its top bit set from being sign-extended when it is
    // widened to 64 bits, which would make it a different id.
    target.areaId = static_cast<uint32_t>(node->GetInteger(3));
    target.point = Vector(node->GetFloat(0), node->GetFloat(1), node->GetFloat(2));
    // A creature in no area passes this test, so the handlers then judge it by distance alone.
    target.inArea = c->GetArea() == nullptr || c->GetAreaId() == target.areaId;
    return target;
}

// The object's area, or for a creature in transit its pending area in the
// module's current area with its pending position.
CQVSArea* ObjectAreaOrPending(CQVSObject* object, Vector* position) {
    // With an area found here the caller's position is left alone. It is overwritten just for a
    // creature in transit. The handlers rely on this: GetUseRange writes nothing for a target
    // without an area, and the pending position then fills the gap.
    if (CQVSArea* area = object->GetArea()) {
        return area;
    }
    CQVSCreature* creature = ReachCreature(object);
    CServerQelAppInternal* server = CQVSCreature::Server();
    CQVSModule* module = server != nullptr ? server->GetModule() : nullptr;
    CQVSArea* current = module != nullptr ? module->GetArea() : nullptr;
    // Anything that is not a creature, or is bound for an area other than the current one, gives
    // null, which the callers turn into a failed action.
    if (creature == nullptr || current == nullptr || creature->m_oidPendingClientArea != current->m_idSelf) {
        return nullptr;
    }
    *position = creature->m_vPendingClientPosition;
    return current;
}

}  // namespace

// Half a metre stands in when there is no path-finding data, which gives an ordinary placeable or
// door a reach of 0.5 + 0.75 = 1.25 m.
float CQVSCreature::PersonalSpace() const {
    return m_pcPathfindInformation != nullptr ? m_pcPathfindInformation->m_fPersonalSpace : 0.5f;
}

float CQVSCreature::WalkerHeight() const {
    return m_pcPathfindInformation != nullptr ? m_pcPathfindInformation->m_fHeight : 1.8f;
}

// Finds the point to walk to and how near to it the creature must come, by the kind of object.
// Returns 0 and leaves both outputs untouched when the object does not exist or is in no area, so
// callers preset them. It does not ask whether the creature is in the same area; GetIsInUseRange
// does that.
int CQVSCreature::GetUseRange(uint64_t objectId, Vector* usePoint, float* range, int skipPreciseTest,
                              int doorShortRange) {
    CQVSObject* object = LookUpServerObject(objectId);
    CQVSArea* area = object != nullptr ? object->GetArea() : nullptr;
    if (area == nullptr) {
        return 0;
    }
    const float p = PersonalSpace();
    CQVSArea::SearchState state = CQVSArea::SearchStateFor(m_pcPathfindInformation);
    // Defaults for objects with no rule of their own below: their position, and the creature's
    // personal space as range.
    Vector point = object->m_vPosition;
    float r = p;
    if (object->AsQVSCreature() != nullptr) {
        r = kCreatureUseRange;
    } else if (CQVSTrigger* trigger = object->AsQVSTrigger()) {
        // An area transition keeps the defaults, since GetIsInUseRange tests for standing inside
        // it instead of measuring a distance.
        if (!trigger->m_bAreaTransition) {
            trigger->CalculateNearestPoint(m_vPosition, point);
            r = p + 0.5f;
        }
    } else if (CQVSPlaceable* placeable = object->AsQVSPlaceable()) {
        point = placeable->GetNearestActionPoint(m_vPosition);
        // The tight range applies just where a walker of this size can stand on the action point.
        // Otherwise the wider range is used, as the creature could not get within 0.1 m of it.
        const int precise = placeable->m_bPreciseUse && !skipPreciseTest && area->TestSafeLocationPoint(point, &state);
        r = precise ? kPreciseUseRange : p + 0.75f;
        if (placeable->m_bIsCorpse) {
            // With a personal space of 0.5 an ordinary corpse gets 0.5 + 0.75 + 5 = 6.25 m.
            r += kCorpseExtraRange;
        }
    } else if (CQVSDoor* door = object->AsQVSDoor()) {
        point = door->GetNearestActionPoint(m_vPosition, 0);
        // The height comes from the area's ground at the action point, because the line of sight
        // in GetIsInUseRange is drawn to this point.
        point.z = area->ComputeHeight(point, 1);
        // The short range is tested first and so wins over precise use. A queued cut-door action
        // asks for it even when the caller does not.
        if (doorShortRange || HasAction(kActionCutDoor)) {
            r = kDoorShortRange;
        } else if (door->m_bPreciseUse && door->m_bLocked && !skipPreciseTest &&
                   area->TestSafeLocationPoint(point, &state)) {
            r = kPreciseUseRange;
        } else {
            r = p + 0.75f;
        }
    }
    *usePoint = point;
    *range = r;
    return 1;
}

// Says whether the creature can use the object from where it stands. Both must be in the same area
// with a clear line between them, and the distance is measured on the ground plane. For a creature
// as target and no extra range the limit is 1.4 + 0.1 = 1.5 m.
int CQVSCreature::GetIsInUseRange(uint64_t objectId, float extraRange, int lineOfSightOption, int doorShortRange) {
    CQVSObject* object = LookUpServerObject(objectId);
    CQVSArea* area = GetArea();
    if (object == nullptr || object->GetArea() == nullptr || object->GetArea() != area) {
        return 0;
    }
    if (CQVSTrigger* trigger = object->AsQVSTrigger()) {
        // For a transition, being inside the trigger is the whole test; range, extra range and
        // line of sight play no part.
        if (trigger->m_bAreaTransition) {
            return trigger->InTrigger(m_vPosition);
        }
    }
    Vector point;
    float range = 0.0f;
    if (!GetUseRange(objectId, &point, &range, 0, doorShortRange)) {
        return 0;
    }
    // Both ends are raised by 1.5 m so that the line is not drawn along the ground.
    const Vector raise(0.0f, 0.0f, kSightHeight);
    if (!area->ClearLineOfSight(m_vPosition + raise, point + raise, nullptr, nullptr, m_idSelf, objectId,
                                lineOfSightOption, 0)) {
        return 0;
    }
    return Horizontal(m_vPosition, point) <= extraRange + kUseRangeSlack + range;
}

// The distance an attacker aims for. It is 0 for a target that no longer exists, and for a door or
// placeable it is the plain use range, without slack.
float CQVSCreature::DesiredAttackRange(uint64_t targetId, int touch) {
    CQVSObject* target = LookUpServerObject(targetId);
    if (target == nullptr) {
        return 0.0f;
    }
    if (CQVSCreature* other = target->AsQVSCreature()) {
        if (touch) {
            return kCreatureUseRange;
        }
        // A missing cell keeps the value read before it.
        float mine = 0.0f;
        float theirs = 0.0f;
        if (C2DA* table = AppearanceTable()) {
            table->GetFLOATEntry(m_nAppearance, CQelString("HITRADIUS"), &mine);
            theirs = mine;
            table->GetFLOATEntry(other->m_nAppearance, CQelString("HITRADIUS"), &theirs);
        }
        // Two creatures with hit radii of 0.3 give 0.3 + 1.6 + 0.3 = 2.2 m. Without the appearance
        // table both radii are 0 and the result is 1.6.
        return mine + 1.6f + theirs;
    }
    if (target->AsQVSDoor() != nullptr || target->AsQVSPlaceable() != nullptr) {
        Vector point;
        float range = 0.0f;
        GetUseRange(targetId, &point, &range, 0, 0);
        return range;
    }
    return 1.5f;
}

// The farthest distance from which an attack is allowed, judged by the item in the main hand. An
// empty hand, or an item without a base item, counts as a melee weapon.
float CQVSCreature::MaxAttackRange(uint64_t targetId, int useUseRange, int fixedRanged) {
    CQVBaseItem* base = nullptr;
    if (m_pInventory != nullptr) {
        CQVSObject* weapon = LookUpServerObject(m_pInventory->GetItemInSlot(kMainHandSlot));
        CQVSItem* item = weapon != nullptr ? weapon->AsQVSItem() : nullptr;
        base = item != nullptr ? item->GetBaseItem() : nullptr;
    }
    if (base == nullptr || !base->m_nRangedWeapon) {
        // If GetUseRange fails, range stays 0 and just the slack of 0.1 is returned.
        if (useUseRange) {
            Vector point;
            float range = 0.0f;
            GetUseRange(targetId, &point, &range, 0, 0);
            return range + kUseRangeSlack;
        }
        return DesiredAttackRange(targetId, 0) + 0.5f;
    }
    // Replaces both the weapon's own range and the skill bonus. It is reached with a ranged weapon
    // alone, so the flag changes nothing for melee.
    if (fixedRanged) {
        return 20.0f;
    }
    // A base range of 0 means that none is set, and 30 is used. Each skill rank then adds a metre,
    // so rank 5 gives 35.
    float range = base->m_fMaxAttackRange == 0.0f ? 30.0f : base->m_fMaxAttackRange;
    const int rank = m_pStats != nullptr ? m_pStats->GetSkillRank(kSkillRangedReach, nullptr, 0) : 0;
    if (rank >= 1) {
        range += static_cast<float>(rank);
    }
    return range;
}

// Two metres beyond the attack range for the same flags: 22 for a ranged weapon with the fixed
// range.
float CQVSCreature::MaxCleaveRange(uint64_t targetId, int useUseRange, int fixedRanged) {
    return MaxAttackRange(targetId, useUseRange, fixedRanged) + 2.0f;
}

void CQVSCreature::SetMovementRateFactor(float factor) {
    m_fMovementRateFactor = Clamp(factor);
}

// The feat's bonus is added on reading and is not stored, so repeated calls do not pile it up. The
// sum is clamped again: a stored 1.5 with the feat stays 1.5.
float CQVSCreature::GetMovementRateFactor(int withFeat) {
    float factor = m_fMovementRateFactor;
    if (withFeat && m_pStats != nullptr && m_pStats->HasFeat(kFeatQuickMovement)) {
        factor += 0.1f;
    }
    return Clamp(factor);
}

float CQVSCreature::GetRunRate() {
    const float stats = m_pStats != nullptr ? m_pStats->m_fRunRate : 0.0f;
    // Rates are in thousandths of a metre a second, with a floor of 1000. A run rate of 4.0 at
    // factor 0.125 comes to 500 and is raised to 1000.
    return std::max(1000.0f, stats * 1000.0f * GetMovementRateFactor(1));
}

float CQVSCreature::GetWalkRate() {
    // Applies to a sneaking creature without the feat that has a client object and a known
    // animation speed. That speed is returned as it is, with neither the movement factor nor the
    // floor below applied.
    if (m_nStealthMode && (m_pStats == nullptr || !m_pStats->HasFeat(kCreatureReachFeatSneakWalk)) &&
        GetClientObject() != nullptr && m_fWalkSpeedFactor > 0.0f) {
        // The client animation's own walking speed, in metres a second.
        return 1000.0f * m_fWalkSpeedFactor;
    }
    // Without stats the rate is 0, and the floor of 100 is returned.
    const float rate = (m_pStats != nullptr ? m_pStats->m_fWalkRate : 0.0f) * 1000.0f * GetMovementRateFactor(1);
    return rate <= 100.0f ? 100.0f : rate;
}

int CQVSCreature::GetMovementSpeedLimited() {
    for (int i = 0; i < m_appliedEffects.m_nCount; ++i) {
        if (m_appliedEffects[i]->m_nType == kEffectLimitMovementSpeed) {
            return 1;
        }
    }
    return 0;
}

// Brings the creature's own innate speed effects in line with its stealth mode. It takes away what
// earlier calls applied before adding a new limit, so calling it repeatedly does not stack limits.
void CQVSCreature::ComputeModifiedMovementRate() {
    // Runs from the end so that removing an effect does not shift the ones still to be visited.
    for (int i = m_appliedEffects.m_nCount - 1; i >= 0; --i) {
        CGameEffect* effect = m_appliedEffects[i];
        // Limits with another duration type come from elsewhere and must outlive this call.
        if (effect->GetDurationType() != CGameEffect::DURATION_TYPE_INNATE) {
            continue;
        }
        // Integer 0 set to 1 marks the limit this method applies below, so the two places must
        // agree. Innate speed decreases go too when the creature itself created them.
        if ((effect->m_nType == kEffectLimitMovementSpeed && effect->GetInteger(0) == 1) ||
            (effect->m_nType == kEffectMovementSpeedDecrease && effect->m_oidCreator == m_idSelf)) {
            RemoveEffect(effect);
        }
    }
    if (m_nStealthMode && (m_pStats == nullptr || !m_pStats->HasFeat(kCreatureReachFeatSneakWalk))) {
        CGameEffect* limit = new CGameEffect(1);
        limit->m_nType = kEffectLimitMovementSpeed;
        limit->SetDurationType(CGameEffect::DURATION_TYPE_INNATE);
        limit->SetInteger(0, 1);
        limit->m_oidCreator = m_idSelf;
        // The new effect is handed over here and is not freed by this method.
        ApplyEffect(limit, 0, 0);
    }
}

int CQVSCreature::HasAction(uint32_t actionType) {
    return GetAction(actionType) != nullptr;
}

// Searches from the head, so with several actions of one type the one nearest the front is
// returned, or null if there is none. The node still belongs to the queue.
CQVSObjectActionNode* CQVSCreature::GetAction(uint32_t actionType) {
    for (CQelLinkedListNode* pos = m_lQueuedActions.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        CQVSObjectActionNode* node = m_lQueuedActions.GetAtPos(pos);
        if (node != nullptr && node->m_nActionId == actionType) {
            return node;
        }
    }
    return nullptr;
}

// Integer 0 of the node is the target and integer 1 the run flag. In reach, the action simply
// completes; out of reach, it queues a move and itself again through RetryReach. The orientation
// lock is cleared either way.
int CQVSCreature::AIActionCheckMoveToObject(CQVSObject* object, CQVSObjectActionNode* node) {
    CQVSCreature* c = ReachCreature(object);
    CQVSObject* target = c != nullptr ? c->LookUpServerObject(static_cast<uint32_t>(node->GetInteger(0))) : nullptr;
    if (c == nullptr || DeadOrDying(c) || target == nullptr) {
        return ACTION_FAILED;
    }
    Vector point;
    float range = 0.0f;
    // The result may be ignored: for a target in transit point and range keep their presets, and
    // the next call supplies the point.
    c->GetUseRange(target->m_idSelf, &point, &range, 0, 0);
    CQVSArea* area = ObjectAreaOrPending(target, &point);
    if (area == nullptr) {
        return ACTION_FAILED;
    }
    if (area != c->GetArea() || !c->GetIsInUseRange(target->m_idSelf, 0.0f, 0, 0)) {
        MoveRequest move;
        move.m_nGroup = node->m_nGroupActionId;
        move.m_vTarget = point;
        move.m_oidArea = area->m_idSelf;
        move.m_oidTarget = target->m_idSelf;
        move.m_nRun = node->GetInteger(1);
        move.m_fRange = range;
        if (RetryReach(c, node, move) == ACTION_FAILED) {
            c->SetLockOrientationToObject(INVALID_OBJECT_ID, 0);
            // RetryReach has already dropped the group by now, so nothing that depended on the
            // reach is left to run.
            return ACTION_FAILED;
        }
    }
    c->SetLockOrientationToObject(INVALID_OBJECT_ID, 0);
    return ACTION_COMPLETE;
}

// Like AIActionCheckMoveToObject, but with an accepted distance of its own. Float 3 is the radius
// that passes the check, while float 2 is how near the queued walk tries to come. Integer 5 is the
// line-of-sight option and integer 6 the stop-in-reach flag.
int CQVSCreature::AIActionCheckMoveToObjectRadius(CQVSObject* object, CQVSObjectActionNode* node) {
    CQVSCreature* c = ReachCreature(object);
    CQVSObject* target = c != nullptr ? c->LookUpServerObject(static_cast<uint32_t>(node->GetInteger(0))) : nullptr;
    if (c == nullptr || DeadOrDying(c) || target == nullptr || c->GetArea() == nullptr) {
        return ACTION_FAILED;
    }
    Vector point;
    float useRange = 0.0f;
    c->GetUseRange(target->m_idSelf, &point, &useRange, 0, 0);
    CQVSArea* area = ObjectAreaOrPending(target, &point);
    if (area == nullptr) {
        return ACTION_FAILED;
    }
    const float radius = node->GetFloat(3);
    if (area != c->GetArea() ||
        !c->GetIsInUseRange(target->m_idSelf, std::max(0.0f, radius - useRange), node->GetInteger(5), 0)) {
        MoveRequest move;
        move.m_nGroup = node->m_nGroupActionId;
        move.m_vTarget = point;
        move.m_oidArea = area->m_idSelf;
        move.m_oidTarget = target->m_idSelf;
        move.m_nRun = node->GetInteger(1);
        move.m_fRange = node->GetFloat(2);
        move.m_bUsePoint = 1;
        move.m_bStopInReach = node->GetInteger(6);
        return RetryReach(c, node, move);
    }
    return ACTION_COMPLETE;
}

int CQVSCreature::AIActionCheckMoveToPoint(CQVSObject* object, CQVSObjectActionNode* node) {
    CQVSCreature* c = ReachCreature(object);
    if (c == nullptr || DeadOrDying(c) || !(c->m_nAIStateMask & 0x2)) {
        return ACTION_FAILED;
    }
    const PointTarget target = ReadPointTarget(c, node);
    // The destination area must still exist, or the queued move would have nowhere to lead.
    if (c->LookUp(target.areaId) == nullptr) {
        return ACTION_FAILED;
    }
    const Vector& point = target.point;
    // Close enough is twice the personal space, 1 m at the default of 0.5. Height counts here, so
    // standing right below a point on a higher level is not arrival.
    if (target.inArea && Spatial(c->m_vPosition, point) <= 2.0f * c->PersonalSpace()) {
        return ACTION_COMPLETE;
    }
    MoveRequest move;
    move.m_nGroup = node->m_nGroupActionId;
    move.m_vTarget = point;
    move.m_oidArea = target.areaId;
    move.m_oidTarget = static_cast<uint32_t>(node->GetInteger(4));
    move.m_nRun = node->GetInteger(5);
    return RetryReach(c, node, move);
}

int CQVSCreature::AIActionCheckMoveToPointRadius(CQVSObject* object, CQVSObjectActionNode* node) {
    CQVSCreature* c = ReachCreature(object);
    if (c == nullptr || DeadOrDying(c)) {
        return ACTION_FAILED;
    }
    const PointTarget target = ReadPointTarget(c, node);
    if (c->LookUp(target.areaId) == nullptr) {
        return ACTION_FAILED;
    }
    const Vector& point = target.point;
    const float radius = node->GetFloat(6);
    // Height is ignored here, unlike in AIActionCheckMoveToPoint. The extra 0.01 lets a walk that
    // stops right at the radius pass despite rounding, as the move below is given that same radius
    // as its range.
    if (target.inArea && Horizontal(c->m_vPosition, point) <= radius + 0.01f) {
        return ACTION_COMPLETE;
    }
    MoveRequest move;
    move.m_nGroup = node->m_nGroupActionId;
    move.m_vTarget = point;
    move.m_oidArea = target.areaId;
    move.m_oidTarget = static_cast<uint32_t>(node->GetInteger(4));
    move.m_nRun = node->GetInteger(5);
    move.m_fRange = radius;
    move.m_bStopInReach = node->GetInteger(7);
    return RetryReach(c, node, move);
}

// Integer 0 is the object to get away from, integer 1 the run flag, float 2 the distance to gain
// and integer 3 the number of walks left. Getting far enough, being in different areas and running
// out of tries all end it as complete.
int CQVSCreature::AIActionCheckMoveAwayFromObject(CQVSObject* object, CQVSObjectActionNode* node) {
    CQVSCreature* c = ReachCreature(object);
    const uint64_t awayId = static_cast<uint32_t>(node->GetInteger(0));
    CQVSObject* away = c != nullptr ? c->LookUpServerObject(awayId) : nullptr;
    if (c == nullptr || DeadOrDying(c) || away == nullptr) {
        return ACTION_FAILED;
    }
    // Every other check-away from the same object goes with its group.
    for (int again = 1; again;) {
        again = 0;
        for (CQelLinkedListNode* pos = c->m_lQueuedActions.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
            CQVSObjectActionNode* other = c->m_lQueuedActions.GetAtPos(pos);
            if (other != node && other->m_nActionId == kActionCheckMoveAwayFromObject &&
                static_cast<uint32_t>(other->GetInteger(0)) == awayId &&
                c->CancelAction(0, other->m_nGroupActionId)) {
                again = 1;
                break;
            }
        }
    }
    const float distance = node->GetFloat(2);
    const int tries = node->GetInteger(3);
    CQVSArea* area = c->GetArea();
    if (area == nullptr || away->GetArea() != area || Spatial(c->m_vPosition, away->m_vPosition) > distance ||
        tries <= 0) {
        return ACTION_COMPLETE;
    }
    // Must come before Retry puts the node back, so that the next check sees the lower count.
    // Starting from 3, three walks are made and the fourth check completes.
    objactions::SetInt(node, 3, tries - 1);
    CQVSArea::SearchState state = CQVSArea::SearchStateFor(c->m_pcPathfindInformation);
    MoveRequest move;
    move.m_nGroup = node->m_nGroupActionId;
    move.m_vTarget = area->ComputeAwayVector(c->m_vPosition, away->m_vPosition, distance, &state);
    move.m_oidArea = area->m_idSelf;
    move.m_nRun = node->GetInteger(1);
    move.m_bMoveAway = 1;
    // Goes to Retry directly, so the in-place limit of RetryReach does not apply; the tries in
    // integer 3 bound it instead.
    Retry(c, node, move);
    return ACTION_COMPLETE;
}

// The counterpart for a fixed point in floats 0 to 2, with the distance in float 4 and the run
// flag in integer 3. It has no try count: checks go on until the creature is farther away than the
// distance or has no area.
int CQVSCreature::AIActionCheckMoveAwayFromLocation(CQVSObject* object, CQVSObjectActionNode* node) {
    CQVSCreature* c = ReachCreature(object);
    if (c == nullptr || DeadOrDying(c)) {
        return ACTION_FAILED;
    }
    CQVSArea* area = c->GetArea();
    const Vector point(node->GetFloat(0), node->GetFloat(1), node->GetFloat(2));
    const float distance = node->GetFloat(4);
    if (area == nullptr || Spatial(c->m_vPosition, point) > distance) {
        return ACTION_COMPLETE;
    }
    CQVSArea::SearchState state = CQVSArea::SearchStateFor(c->m_pcPathfindInformation);
    MoveRequest move;
    move.m_nGroup = node->m_nGroupActionId;
    move.m_vTarget = area->ComputeAwayVector(c->m_vPosition, point, distance, &state);
    move.m_oidArea = area->m_idSelf;
    move.m_nRun = node->GetInteger(3);
    move.m_bMoveAway = 1;
    Retry(c, node, move);
    return ACTION_COMPLETE;
}

// Unlike the other checks this one queues no move of its own. Out of the radius in float 6, it
// changes the state of the creature's party follow slot and completes.
int CQVSCreature::AIActionCheckMoveToFollowRadius(CQVSObject* object, CQVSObjectActionNode* node) {
    CQVSCreature* c = ReachCreature(object);
    if (c == nullptr || DeadOrDying(c)) {
        return ACTION_FAILED;
    }
    const PointTarget target = ReadPointTarget(c, node);
    if (c->LookUp(target.areaId) == nullptr) {
        return ACTION_FAILED;
    }
    const Vector& point = target.point;
    if (target.inArea && Spatial(c->m_vPosition, point) <= node->GetFloat(6) + 0.01f) {
        return ACTION_COMPLETE;
    }
    const CServerQelAppServices& services = g_cServerQelAppServices;
    const int slot = c->GetPartySlot();
    // The service is a function pointer that may be unset, and it may return no slot; in both
    // cases the state is left alone.
    CServerFollowSlot* follow = slot >= 0 && services.GetFollowSlot != nullptr ? services.GetFollowSlot(slot) : nullptr;
    if (follow != nullptr) {
        follow->m_nFollowState = 5;
    }
    return ACTION_COMPLETE;
}

// Run after an area change: drops the area just left from the stored route and starts the walk to
// the next goal. A route of fewer than two areas has no leg left, so its search data is reset
// instead.
int CQVSCreature::AIActionCheckInterAreaPathfinding(CQVSObject* object, CQVSObjectActionNode* node) {
    CQVSCreature* c = ReachCreature(object);
    if (c == nullptr || DeadOrDying(c)) {
        return ACTION_FAILED;
    }
    if (c->GetArea() == nullptr) {
        // The creature is still between areas, so the action stays in progress until it has one.
        return ACTION_IN_PROGRESS;
    }
    CPathfindInformation* s = c->m_pcPathfindInformation;
    CServerQelAppInternal* server = Server();
    CQVSModule* module = server != nullptr ? server->GetModule() : nullptr;
    if (s != nullptr && s->m_nRouteLength < 2) {
        s->ResetInterAreaSearchData();
    } else if (s != nullptr && module != nullptr && s->m_poidRouteAreas != nullptr) {
        for (int i = 0; i + 1 < s->m_nRouteLength; ++i) {
            s->m_poidRouteAreas[i] = s->m_poidRouteAreas[i + 1];
            // A route of n areas has n - 1 transitions, so their shift stops one earlier. With
            // three areas, two area ids move down but just one transition.
            if (s->m_poidRouteTransitions != nullptr && i + 1 < s->m_nRouteLength - 1) {
                s->m_poidRouteTransitions[i] = s->m_poidRouteTransitions[i + 1];
            }
        }
        // Shortened before the goal is set, so that SetIntraAreaGoal works on the route as it now
        // stands.
        --s->m_nRouteLength;
        module->SetIntraAreaGoal(s);
        // Copied before m_vEnd is shifted below, so the move still gets the true goal.
        const Vector goal = s->m_vEnd;
        const uint64_t goalArea = s->m_oidEndArea;
        // Moved off so that the move starts a fresh search.
        s->m_vEnd.x += 5.0f;
        s->m_bGridLeg = 1;
        c->AddMoveToPointActionToFront(node->m_nGroupActionId, goal, goalArea, INVALID_OBJECT_ID, 0, 0.0f, 0.0f);
        c->AddPathfindingWaitActionToFront(node->m_nGroupActionId, 0.0f);
    }
    objactions::Params wait;
    wait.Float(0.75f);
    // Queued last and in front, so this pause runs before the path-finding wait and the move. It
    // is added when there is no route to follow as well.
    objactions::Front(c, kActionWait, node->m_nGroupActionId, wait);
    return ACTION_COMPLETE;
}

// Ties the action numbers to their handlers. Code that queues these actions must use the same
// numbers, and the node layout that the handler reads.
void CQVSCreature::InstallReachHandlers() {
    SetActionHandler(kActionCheckMoveToObject, AIActionCheckMoveToObject);
    SetActionHandler(kActionCheckMoveAwayFromObject, AIActionCheckMoveAwayFromObject);
    SetActionHandler(kActionCheckInterArea, AIActionCheckInterAreaPathfinding);
    SetActionHandler(kActionCheckMoveToPoint, AIActionCheckMoveToPoint);
    SetActionHandler(kCreatureReachActionCheckMoveToObjectRadius, AIActionCheckMoveToObjectRadius);
    SetActionHandler(kCreatureReachActionCheckMoveToPointRadius, AIActionCheckMoveToPointRadius);
    SetActionHandler(kActionCheckMoveAwayFromLocation, AIActionCheckMoveAwayFromLocation);
    SetActionHandler(kActionCheckMoveToFollowRadius, AIActionCheckMoveToFollowRadius);
}
