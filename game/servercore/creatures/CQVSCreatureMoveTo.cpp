// The move-to-point action: where the creature really walks to, the path
// request, timeouts and deadlines. The walking itself is CQVSCreatureWalk.cpp.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "CLastUpdateObject.h"
#include "CPathfindInformation.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSDoor.h"
#include "CQVSForcedAction.h"
#include "CQVSModule.h"
#include "CQVSObjectActionHandlersCommon.h"
#include "CQVSPlaceable.h"
#include "CQVSPlayer.h"
#include "CQVSTrigger.h"
#include "CScriptEvent.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"
#include "CWorldTimer.h"
#include "Quaternion.h"

namespace {

constexpr uint32_t kCreatureMoveToActionMoveToPoint = 1;
constexpr uint32_t kActionWaitForPath = 30;
// Bits of node parameter 5. The gap between 0x8 and 0x200 is in use: bits 4 to 6 hold the
// request's three-bit value and bits 7 and 8 its two-bit value, so a new flag has to start above
// 0x400.
constexpr int32_t kFlagRun = 0x1;
constexpr int32_t kFlagClientPath = 0x2;
constexpr int32_t kFlagTimeout = 0x4;
constexpr int32_t kFlagMoveAway = 0x8;
constexpr int32_t kFlagUsePoint = 0x200;
constexpr int32_t kFlagStopInReach = 0x400;
constexpr int32_t kAnimReady = 10000;
constexpr int32_t kAnimArrived = 10001;
constexpr int32_t kAnimWalk = 10002;
constexpr int32_t kAnimRun = 10004;
constexpr uint16_t kScriptEventClicked = 30;
constexpr uint16_t kScriptEventBlocked = 31;

// Leaves out height, so the formation arrival test can pass on a slope where the goal's z differs
// from the creature's.
float Dist2dSquared(const Vector& a, const Vector& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

float DistSquared(const Vector& a, const Vector& b) {
    const Vector d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

// The move-to-point node read with its defaults.
struct MoveNode {
    Vector target;
    uint64_t areaId = CGameObject::INVALID_OBJECT_ID;
    uint64_t targetId = CGameObject::INVALID_OBJECT_ID;
    int32_t flags = 0;
    float range = 0.0f;
    // Set from the parameter count, not from the value, so a node without a range skips the
    // line-of-sight test in AIActionMoveToPoint.
    int hasRange = 0;
    int32_t clientPathNumber = 0;
    float timeout = 0.0f;
    Vector offset;
    uint32_t deadlineDay = 0;
    uint32_t deadlineTime = 0;
};

// Indices must match the order in which AddMoveNode pushes its parameters; inserting one in the
// middle there shifts every later index here.
MoveNode ReadMoveNode(const CQVSObjectActionNode* node) {
    MoveNode m;
    m.target = Vector(node->GetFloat(0), node->GetFloat(1), node->GetFloat(2));
    // The cast to 32 bits stops sign extension into the 64-bit id: -1 widens to 0xFFFFFFFF rather
    // than to all ones.
    m.areaId = static_cast<uint32_t>(node->GetInteger(3));
    const int n = node->m_nNumParams;
    // With four parameters or fewer the target id keeps its invalid default, and the move goes to
    // a bare point.
    if (n > 4) {
        m.targetId = static_cast<uint32_t>(node->GetInteger(4));
    }
    m.flags = node->GetInteger(5);
    m.hasRange = n > 6;
    m.range = node->GetFloat(6);
    m.clientPathNumber = node->GetInteger(7);
    m.timeout = node->GetFloat(8);
    m.offset = Vector(node->GetFloat(9), node->GetFloat(10), 0.0f);
    m.deadlineDay = static_cast<uint32_t>(node->GetInteger(11));
    m.deadlineTime = static_cast<uint32_t>(node->GetInteger(12));
    return m;
}

// A re-queued move: the node's carried values with a new target.
CQVSCreature::MoveRequest Requeue(const CQVSObjectActionNode* node, const MoveNode& m) {
    // The timeout is not carried over. When a world timer exists, AIActionMoveToPoint has already
    // turned a positive timeout into a deadline before a target object can re-queue the move, and
    // the deadline is copied below.
    CQVSCreature::MoveRequest r;
    r.m_nGroup = node->m_nGroupActionId;
    r.m_vTarget = m.target;
    r.m_oidArea = m.areaId;
    r.m_oidTarget = m.targetId;
    r.m_nRun = m.flags & kFlagRun;
    r.m_fRange = m.range;
    r.m_bClientPath = (m.flags & kFlagClientPath) != 0;
    r.m_nClientPathNumber = m.clientPathNumber;
    // Reverses the packing in AddMoveNode. Flags 0x1D1 give (0x1D1 >> 4) & 7 = 5 and (0x1D1 >> 7)
    // & 3 = 3, with the run bit set.
    r.m_nValue3Bits = (m.flags >> 4) & 7;
    r.m_nValue2Bits = (m.flags >> 7) & 3;
    r.m_bMoveAway = (m.flags & kFlagMoveAway) != 0;
    r.m_bUsePoint = (m.flags & kFlagUsePoint) != 0;
    r.m_vFormationOffset = m.offset;
    r.m_nDeadlineDay = m.deadlineDay;
    r.m_nDeadlineTime = m.deadlineTime;
    return r;
}

// The event is allocated here and its pointer goes to PostAIEvent; this function keeps no
// reference and does not delete it.
void PostScriptEvent(uint64_t caller, uint64_t target, uint16_t type, uint64_t object0) {
    CScriptEvent* event = new CScriptEvent();
    event->m_nType = type;
    event->SetObjectID(0, object0);
    CQVSObject::PostAIEvent(0, caller, target, CServerAIMaster::EVENT_SIGNAL_EVENT, event);
}

// Null when no timer hook is installed; the move then runs with its deadline and timeout ignored.
CWorldTimer* MoveWorldTimer() {
    const CQVSObject::ServerCalls& calls = CQVSObject::GetServerCalls();
    return calls.GetActiveTimer != nullptr ? calls.GetActiveTimer(CGameObject::INVALID_OBJECT_ID) : nullptr;
}

// Callers must handle null: the followed-creature step then leaves the target as it is, and
// planning counts as failed.
CQVSModule* RunningModule() {
    CServerQelAppInternal* server = CQVSCreature::Server();
    return server != nullptr ? server->GetModule() : nullptr;
}

}  // namespace

namespace {

// Shared by all four public entry points. It packs the request into one action node, then resets
// the movement state so that the new order is not held up by a walk already under way.
int AddMoveNode(CQVSCreature* c, const CQVSCreature::MoveRequest& r, int front) {
    // Goes in unmasked, so the run value has to be 0 or 1; a 2 would be read back as the client
    // path flag.
    int32_t flags = r.m_nRun;
    flags |= r.m_bClientPath ? kFlagClientPath : 0;
    flags |= r.m_fTimeout != 0.0f ? kFlagTimeout : 0;
    flags |= r.m_bMoveAway ? kFlagMoveAway : 0;
    flags |= (r.m_nValue3Bits & 7) << 4;
    flags |= (r.m_nValue2Bits & 3) << 7;
    flags |= r.m_bUsePoint ? kFlagUsePoint : 0;
    flags |= r.m_bStopInReach ? kFlagStopInReach : 0;
    // The push order is the node's layout: target 0 to 2, area 3, target object 4, flags 5, range
    // 6, path number 7, timeout 8, offset 9 and 10, deadline 11 and 12.
    objactions::Params p;
    p.Float(r.m_vTarget.x);
    p.Float(r.m_vTarget.y);
    p.Float(r.m_vTarget.z);
    p.Object(r.m_oidArea);
    p.Object(r.m_oidTarget);
    p.Int(flags);
    p.Float(r.m_fRange);
    p.Int(r.m_nClientPathNumber);
    p.Float(r.m_fTimeout);
    p.Float(r.m_vFormationOffset.x);
    p.Float(r.m_vFormationOffset.y);
    p.Int(static_cast<int32_t>(r.m_nDeadlineDay));
    p.Int(static_cast<int32_t>(r.m_nDeadlineTime));
    if (front) {
        objactions::Front(c, kCreatureMoveToActionMoveToPoint, r.m_nGroup, p);
    } else {
        objactions::Back(c, kCreatureMoveToActionMoveToPoint, r.m_nGroup, p);
    }
    // State 2 is not among the states that make AIActionMoveToPoint return early for a visible
    // creature, so the next pass really looks at this node.
    c->m_nMovementState = 2;
    // A forced deadline left from an earlier move must not apply to this one.
    if (c->m_pcPathfindInformation != nullptr) {
        c->m_pcPathfindInformation->m_nForcedDeadlineDay = 0;
        c->m_pcPathfindInformation->m_nForcedDeadlineTime = 0;
    }
    c->SetLockOrientationToObject(CGameObject::INVALID_OBJECT_ID, 0);
    return 1;
}

// Fields not passed in, such as the flags, formation offset and deadline, keep the defaults of
// MoveRequest.
CQVSCreature::MoveRequest ShortRequest(uint16_t group, const Vector& target, uint64_t areaId, uint64_t targetId,
                                       int run, float range, float timeout) {
    CQVSCreature::MoveRequest r;
    r.m_nGroup = group;
    r.m_vTarget = target;
    r.m_oidArea = areaId;
    r.m_oidTarget = targetId;
    r.m_nRun = run;
    r.m_fRange = range;
    r.m_fTimeout = timeout;
    return r;
}

}  // namespace

// Takes the offset as relative to the formation anchor and turns it with the anchor's orientation.
// Without an anchor it falls back to the followed object's position and adds the offset unrotated.
Vector CQVSCreature::FormationPoint(const CQVSObject* followed, const Vector& offset) {
    const CServerQelAppServices& services = g_cServerQelAppServices;
    Vector anchor;
    Quaternion orientation;
    if (services.GetFormationAnchor == nullptr || !services.GetFormationAnchor(&anchor, &orientation)) {
        return followed->m_vPosition + offset;
    }
    // A unit quaternion with w of 1 or -1 has no vector part and means no rotation, so the
    // multiplication can be skipped.
    if (quaternionidentityoptimization && (orientation.w == 1.0f || orientation.w == -1.0f)) {
        return anchor + offset;
    }
    return anchor + orientation * offset;
}

int CQVSCreature::AddMoveToPointAction(const MoveRequest& request) {
    return AddMoveNode(this, request, 0);
}

int CQVSCreature::AddMoveToPointActionToFront(const MoveRequest& request) {
    return AddMoveNode(this, request, 1);
}

int CQVSCreature::AddMoveToPointAction(uint16_t group, const Vector& target, uint64_t areaId, uint64_t targetId,
                                       int run, float range, float timeout) {
    return AddMoveNode(this, ShortRequest(group, target, areaId, targetId, run, range, timeout), 0);
}

int CQVSCreature::AddMoveToPointActionToFront(uint16_t group, const Vector& target, uint64_t areaId,
                                              uint64_t targetId, int run, float range, float timeout) {
    return AddMoveNode(this, ShortRequest(group, target, areaId, targetId, run, range, timeout), 1);
}

// Zero asks for the default of 0.3 seconds. Player control is tested last and overrides any
// requested time, so a player's creature waits 0.1 seconds even if the caller passed 5.
void CQVSCreature::AddPathfindingWaitActionToFront(uint16_t group, float seconds) {
    if (seconds == 0.0f) {
        seconds = 0.3f;
    }
    if (m_bPlayerControlled) {
        seconds = 0.1f;
    }
    objactions::Params p;
    p.Float(seconds);
    objactions::Front(this, kActionWaitForPath, group, p);
}

// Spoils the controlling player's record of what was last sent, so that it differs from the
// creature's real state. A creature without a controlling player, or without a record, is left
// alone.
void CQVSCreature::TerminateClientSidePath(int32_t clientPathNumber) {
    CQVSPlayer* player = GetControllingPlayer();
    if (player == nullptr) {
        return;
    }
    CLastUpdateObject* record = player->GetLastUpdateObject(m_idSelf);
    if (record == nullptr) {
        return;
    }
    // The next object update sends all three again.
    record->m_vOrientation = Vector(0.0f, 0.0f, 0.0f);
    record->m_nAnimation = 0xFFFF;
    // Stores the number before the ended path, wrapped to a byte: 5 gives 4, and 0 gives 255.
    record->m_nClientPathId = static_cast<uint8_t>((clientPathNumber - 1) & 0xFF);
}

namespace {

// Steps 7 of the move: the target object decides where to walk. 0 walks
// on; otherwise the action's result.
int MoveTargetObject(CQVSCreature* c, CQVSObjectActionNode* node, MoveNode& m) {
    // Not tested for null here; AIActionMoveToPoint returns before calling this if the creature
    // has no pathfinding data.
    CPathfindInformation* s = c->m_pcPathfindInformation;
    CGameObject* found = objactions::Find(m.targetId);
    CQVSObject* target = found != nullptr ? found->AsQVSObject() : nullptr;
    if (target == nullptr || m.targetId == CGameObject::INVALID_OBJECT_ID) {
        return 0;
    }
    if (CQVSCreature* other = target->AsQVSCreature()) {
        if (RunningModule() == nullptr) {
            return 0;
        }
        s->m_vWalkTarget = other->m_vPosition;
        // A followed creature that is in no area is between areas, so its pending area and
        // position stand in for the real ones. The move is re-queued only if the area differs or
        // the pending point lies over 2 metres (4.0 squared) from the stored target.
        if (other->GetArea() == nullptr) {
            if (other->m_oidPendingClientArea != m.areaId ||
                DistSquared(other->m_vPendingClientPosition, m.target) > 4.0f) {
                CQVSCreature::MoveRequest r = Requeue(node, m);
                r.m_vTarget = other->m_vPendingClientPosition;
                r.m_oidArea = other->m_oidPendingClientArea;
                c->AddMoveToPointActionToFront(r);
                return CQVSObject::ACTION_COMPLETE;
            }
            return 0;
        }
        Vector goal = other->m_vPosition;
        const int withOffset = m.offset.x != 0.0f || m.offset.y != 0.0f;
        if (withOffset) {
            goal = CQVSCreature::FormationPoint(other, m.offset);
            // The goal is now a spot in the formation, not the creature. As m belongs to the
            // caller, both a re-queued move and the path request made later carry no target
            // object.
            m.targetId = CGameObject::INVALID_OBJECT_ID;
        }
        const float toGoal = std::sqrt(DistSquared(c->m_vPosition, goal));
        const float moved = std::sqrt(DistSquared(goal, m.target));
        // The allowed drift grows with distance, so a far follower does not replan for every small
        // step. At 10 metres the goal may shift by 4; at 3 metres the quotient is 1.2 and the
        // floor of 2 applies. A change of area always counts.
        if (other->GetAreaId() != m.areaId || moved > std::max(toGoal / 2.5f, 2.0f)) {
            Vector safe;
            CQVSArea* area = other->GetArea();
            CQVSArea::SearchState state = CQVSArea::SearchStateFor(s);
            // Re-queues only for an improvement: the safe point must be closer to the followed
            // creature than the old target is to the goal. Otherwise the old target stays and the
            // arrival test below still runs.
            if (area->ComputeSafeLocation(goal, 20.0f, &state, 0, &safe) &&
                DistSquared(safe, other->m_vPosition) < DistSquared(m.target, goal)) {
                CQVSCreature::MoveRequest r = Requeue(node, m);
                r.m_vTarget = safe;
                r.m_oidArea = area->m_idSelf;
                c->AddMoveToPointActionToFront(r);
                return CQVSObject::ACTION_COMPLETE;
            }
        }
        Vector point;
        float useRange = 0.0f;
        c->GetUseRange(other->m_idSelf, &point, &useRange, 0, 0);
        // A formation place has to be reached to within about 3 centimetres on the ground (0.001
        // squared); plain following ends as soon as the use range test passes.
        const int arrived = withOffset ? Dist2dSquared(c->m_vPosition, goal) < 0.001f
                                       : c->GetIsInUseRange(other->m_idSelf, m.range - useRange, 0, 0);
        if (arrived) {
            s->ResetAtEndOfPath();
            c->SetAnimation(kAnimReady);
            c->m_nMovementState = 1;
            return CQVSObject::ACTION_COMPLETE;
        }
        return 0;
    }
    if (CQVSTrigger* trigger = target->AsQVSTrigger()) {
        s->m_vWalkTarget = trigger->m_vPosition;
        if (trigger->m_bTrap) {
            // A trap is never entered: stop half a metre short of it.
            Vector nearest = trigger->m_vPosition;
            trigger->CalculateNearestPoint(c->m_vPosition, nearest);
            // Points from the trap's edge back to the creature, flattened so that the half metre
            // is measured on the ground. With the edge at x = 2 and the creature at x = 5, the new
            // target is x = 2.5.
            Vector towards = c->m_vPosition - nearest;
            towards.z = 0.0f;
            // A creature exactly on the nearest point gives a zero vector, which cannot be
            // normalised; the target is then that point itself.
            if (towards.x != 0.0f || towards.y != 0.0f) {
                towards.Normalize();
            }
            CQVSCreature::MoveRequest r = Requeue(node, m);
            r.m_vTarget = nearest + towards * 0.5f;
            // Without a target object the new move skips this branch on its next pass; keeping the
            // trigger would re-queue it again and again.
            r.m_oidTarget = CGameObject::INVALID_OBJECT_ID;
            c->AddMoveToPointActionToFront(r);
            return CQVSObject::ACTION_COMPLETE;
        }
        if (c->GetIsInUseRange(trigger->m_idSelf, 0.0f, 0, 0)) {
            PostScriptEvent(c->m_idSelf, trigger->m_idSelf, kScriptEventClicked, c->m_idSelf);
            return CQVSObject::ACTION_COMPLETE;
        }
        return 0;
    }
    CQVSDoor* door = target->AsQVSDoor();
    // Applies only once the creature is in use range of a linked door. Until then the door is
    // approached through the use point branch below, like a placeable.
    if (door != nullptr && door->GetIsLinked() && c->GetIsInUseRange(door->m_idSelf, 0.0f, 0, 0)) {
        s->m_vWalkTarget = door->m_vPosition;
        if (door->GetOpenState() != 0) {
            PostScriptEvent(c->m_idSelf, door->m_idSelf, kScriptEventClicked, c->m_idSelf);
            c->SetAnimation(kAnimReady);
            // The action ends here without walking the rest of the path, so the search and
            // waypoint data are dropped before another move can pick them up.
            s->ResetGridSearchData();
            s->ResetWayPointData();
            s->ResetInterTileSearchData();
            c->m_nMovementState = 1;
            return CQVSObject::ACTION_COMPLETE;
        }
        // Repeats on every update until the door opens or the move is cleared.
        PostScriptEvent(door->m_idSelf, c->m_idSelf, kScriptEventBlocked, door->m_idSelf);
        return CQVSObject::ACTION_IN_PROGRESS;
    }
    if (door != nullptr || target->AsQVSPlaceable() != nullptr) {
        s->m_vWalkTarget = target->m_vPosition;
        // Set by the re-queue below. It marks the target as already being the use point, which
        // keeps this branch from re-queuing on every pass.
        if (m.flags & kFlagUsePoint) {
            return 0;
        }
        Vector point;
        float useRange = 0.0f;
        c->GetUseRange(target->m_idSelf, &point, &useRange, 0, 0);
        // The move already aims at the use point, to within a millimetre (0.000001 squared), and
        // has the same range, so a new node would change nothing.
        if (m.range == useRange && DistSquared(m.target, point) <= 0.000001f) {
            return 0;
        }
        CQVSCreature::MoveRequest r = Requeue(node, m);
        r.m_vTarget = point;
        r.m_fRange = useRange;
        r.m_bUsePoint = 1;
        c->AddMoveToPointActionToFront(r);
        c->m_nMovementState = 1;
        return CQVSObject::ACTION_COMPLETE;
    }
    return 0;
}

void StartMovingAnimation(CQVSCreature* c, int run) {
    c->SetAnimation(run ? kAnimRun : kAnimWalk);
    c->m_bRunning = run ? 1 : 0;
}

// The walk starts: the AI pass walks a creature no player sees at once;
// a visible one walks in the frame update.
int StartWalking(CQVSCreature* c, int run, int quickWalkNow) {
    StartMovingAnimation(c, run);
    objactions::Now(c, &c->m_nQuickWalkDay, &c->m_nQuickWalkTime);
    c->ActivityManager(8);
    if (!c->m_bVisibleToPlayer) {
        return c->WalkUpdateLocation();
    }
    // State 0 makes later passes of AIActionMoveToPoint return in progress at once, leaving the
    // visible creature to the frame update. A freshly planned path also takes a quick step now; a
    // reused one does not.
    c->m_nMovementState = 0;
    return quickWalkNow ? c->WalkUpdateLocation_QuickWalk(1) : CQVSObject::ACTION_IN_PROGRESS;
}

}  // namespace

// Settles deadline, timeout and target object first, then plans a path and starts the walk. Where
// a step changes the move's parameters, it puts a corrected node in front and completes this one,
// so the new node goes through all the checks again.
int CQVSCreature::AIActionMoveToPoint(CQVSObject* object, CQVSObjectActionNode* node) {
    CQVSCreature* c = object != nullptr ? object->AsQVSCreature() : nullptr;
    // A party member with no hit points left cannot move even if it does not count as dead.
    if (c == nullptr || c->GetDead() || (c->m_bPartyMember && c->GetCurrentHitPoints(0) < 1)) {
        return ACTION_FAILED;
    }
    const int32_t state = c->m_nMovementState;
    if (c->m_bVisibleToPlayer && (state == 0 || state == 4 || state == 5 || state == 6)) {
        return ACTION_IN_PROGRESS;
    }
    if (!c->m_bVisibleToPlayer) {
        c->m_nMovementState = -1;
    }
    CPathfindInformation* s = c->m_pcPathfindInformation;
    if (s == nullptr) {
        return ACTION_FAILED;
    }
    MoveNode m = ReadMoveNode(node);
    int run = m.flags & kFlagRun;
    // Changes only the local copy. The node and any re-queued move keep the run flag, so running
    // resumes once the limit is gone.
    if (c->GetMovementSpeedLimited()) {
        run = 0;
    }
    s->m_bStopInReach = (m.flags & kFlagStopInReach) != 0;
    CQVSArea* area = c->GetArea();
    // Being near enough is no use with something in the way: if the creature is within range but
    // has no clear line to the target, the range drops to 0 and it must walk to the point itself.
    if (m.hasRange && m.range > 0.0f) {
        if (area == nullptr) {
            m.range = 0.0f;
        } else if (DistSquared(c->m_vPosition, m.target) <= m.range * m.range &&
                   !area->ClearLineOfSight(c->m_vPosition, m.target, nullptr, nullptr, c->m_idSelf, m.targetId,
                                           0, 0)) {
            m.range = 0.0f;
        }
    }
    CWorldTimer* world = MoveWorldTimer();
    // Both halves must be non-zero for a deadline to exist. Once it is reached, the move is handed
    // to ForceMoveToPoint instead of being walked further.
    if (m.deadlineDay != 0 && m.deadlineTime != 0 && world != nullptr) {
        unsigned day = 0;
        unsigned time = 0;
        world->GetWorldTime(&day, &time);
        if (world->CompareWorldTimes(day, time, m.deadlineDay, m.deadlineTime) >= 0) {
            CQVSForcedAction forced;
            forced.m_nId = 1;
            forced.m_nGroupId = node->m_nGroupActionId;
            forced.m_oidTargetArea = m.areaId;
            forced.m_vTarget = m.target;
            forced.m_oidTarget = m.targetId;
            c->m_nMovementState = 1;
            c->ForceMoveToPoint(&forced);
            return ACTION_COMPLETE;
        }
    }
    if ((m.flags & kFlagTimeout) && m.timeout > 0.0f && world != nullptr) {
        unsigned day = 0;
        unsigned time = 0;
        world->GetWorldTime(&day, &time);
        unsigned deadlineDay = 0;
        unsigned deadlineTime = 0;
        // Splits the timeout into whole game days and a rest, as AddWorldTimes takes them. With a
        // day length of 20000 ms, for example, 30.5 seconds become 1 day and 10500 ms.
        const uint32_t ms = static_cast<uint32_t>(m.timeout * 1000.0f);
        world->AddWorldTimes(day, time, ms / world->m_nDayLengthMs, ms % world->m_nDayLengthMs, &deadlineDay,
                             &deadlineTime);
        MoveRequest r = Requeue(node, m);
        // Clearing the timeout keeps the re-queued move from taking this branch again and pushing
        // its deadline further away on each pass.
        r.m_fTimeout = 0.0f;
        r.m_bStopInReach = (m.flags & kFlagStopInReach) != 0;
        r.m_nDeadlineDay = deadlineDay;
        r.m_nDeadlineTime = deadlineTime;
        c->AddMoveToPointActionToFront(r);
        c->m_nMovementState = 1;
        return ACTION_COMPLETE;
    }
    if (const int result = MoveTargetObject(c, node, m)) {
        return result;
    }
    if (!(c->m_nAIStateMask & 0x2)) {
        if (m.flags & kFlagClientPath) {
            c->TerminateClientSidePath(m.clientPathNumber);
        }
        return ACTION_FAILED;
    }
    // A creature in no area has nothing to plan in, so the action is kept waiting rather than
    // failed.
    if (area == nullptr) {
        return ACTION_IN_PROGRESS;
    }
    // Within 10 centimetres counts as arrived. The creature is set exactly on the target only if
    // that point passes the safe location test; otherwise it stays put, and the action completes
    // either way.
    if (c->GetAreaId() == m.areaId && DistSquared(c->m_vPosition, m.target) <= 0.01f) {
        CQVSArea::SearchState search = CQVSArea::SearchStateFor(s);
        if (area->TestSafeLocationPoint(m.target, &search)) {
            c->SetPosition(m.target, 1, 0, 0);
        }
        c->SetAnimation(kAnimArrived);
        return ACTION_COMPLETE;
    }
    s->m_bClientPath = (m.flags & kFlagClientPath) != 0;
    s->m_oidOwner = c->m_idSelf;
    s->m_oidTarget = m.targetId;
    c->m_bDriving = 0;
    // A reversed search keeps its goal in the start fields, so the comparison has to read the
    // other end.
    const Vector goal = s->m_bReversed ? s->m_vStart : s->m_vEnd;
    const uint64_t goalArea = s->m_bReversed ? s->m_oidStartArea : s->m_oidEndArea;
    // A new search begins only if the area changed or the goal moved by 10 centimetres or more. An
    // unchanged goal keeps its data, which lets a search spread over several passes continue and a
    // finished path be reused.
    if (goalArea != m.areaId || DistSquared(goal, m.target) >= 0.01f) {
        s->m_vEnd = m.target;
        s->m_oidEndArea = m.areaId;
        s->m_fEndTolerance = m.range;
        s->ComputeStepTolerance();
        s->m_vStart = c->m_vPosition;
        s->m_oidStartArea = c->GetAreaId();
        s->m_bReversed = 0;
        s->m_bNewSearch = 1;
        s->m_bComplete = 0;
    }
    if (s->m_bComplete && s->m_nWayPoints > 0) {
        return StartWalking(c, run, 0);
    }
    // Set just for the PlotPath call and cleared straight after it, whatever the result.
    s->m_bMoveAway = (m.flags & kFlagMoveAway) != 0;
    s->m_nBumpCount = 0;
    s->m_bCloseToAttackTarget = 0;
    if (c->m_oidAttemptedAttackTarget != INVALID_OBJECT_ID) {
        s->m_bCloseToAttackTarget = DistSquared(c->m_vPosition, m.target) <= 25.0f;
    }
    if (c->m_bVisibleToPlayer) {
        c->m_nMovementState = 2;
    }
    if (c->m_bIgnoreCrePath) {
        s->m_bIgnoreCreatures = 1;
    }
    CQVSModule* module = RunningModule();
    // Without the pass's wall-clock limits the path is planned whole.
    const int32_t slice = CServerAIMaster::TimeBudgets() ? CQVSArea::s_nAiTimeSlice : INT32_MAX;
    const int planned = module != nullptr ? module->PlotPath(s, slice) : ACTION_FAILED;
    s->m_bMoveAway = 0;
    // The time slice ran out. The search data stay in place, and the next pass continues from them
    // while the goal is unchanged.
    if (planned == ACTION_IN_PROGRESS) {
        return ACTION_IN_PROGRESS;
    }
    if (planned == ACTION_COMPLETE && s->m_nWayPoints > 0) {
        c->m_oidAttemptedMoveTarget = s->m_oidTarget;
        s->m_oidBlockingCreature = INVALID_OBJECT_ID;
        // Planning can settle on another target object. Writing it back to the node makes the next
        // ReadMoveNode agree with the path.
        if (s->m_oidTarget != m.targetId) {
            objactions::SetInt(node, 4, static_cast<int32_t>(s->m_oidTarget));
        }
        s->m_nClientPathNumber = m.clientPathNumber & 0xFF;
        s->m_nCurrentWayPoint = 0;
        return StartWalking(c, run, 1);
    }
    // The search failed.
    if (c->m_bVisibleToPlayer) {
        c->m_nMovementState = 2;
    }
    s->m_nClientPathNumber = m.clientPathNumber & 0xFF;
    c->SetAnimation(kAnimReady);
    if (m.flags & kFlagClientPath) {
        c->TerminateClientSidePath(m.clientPathNumber);
    }
    s->HandlePathfindError(0, "no path to the move target");
    // Moves the stored goal to the creature's own position, so that a later try for the same
    // target is seen as a new goal and searched afresh.
    s->m_vEnd = c->m_vPosition;
    s->m_oidEndArea = c->GetAreaId();
    s->m_bReversed = 0;
    s->m_bComplete = 0;
    // A random wait of 2 to 3.98 seconds keeps failed creatures from all searching again at the
    // same moment; a remainder of 37 gives 2.74. Player-controlled creatures retry after 0.1
    // seconds.
    const float wait = c->m_bPlayerControlled ? 0.1f : 2.0f + static_cast<float>(std::rand() % 100) / 50.0f;
    objactions::Params p;
    p.Float(wait);
    objactions::Front(c, kActionWaitForPath, node->m_nGroupActionId, p);
    // A move with a deadline must end at its target, so with no path the creature is placed there
    // directly and the action counts as complete. The wait queued above stays in front in both
    // cases.
    if (m.deadlineDay != 0 && m.deadlineTime != 0) {
        c->SetPosition(m.target, 1, 0, 0);
        return ACTION_COMPLETE;
    }
    return ACTION_FAILED;
}
