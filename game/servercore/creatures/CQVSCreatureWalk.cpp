// Walking along a planned path: the speed ramp, the step along the way
// points, the collision test of each step, detours around creatures and
// arrival. The AI pass walks creatures no player sees; the frame pass
// (quick walk) walks the visible ones.
#include <algorithm>
#include <cmath>

#include "CAvoidCreature.h"
#include "CPathfindInformation.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSCreatureClientCalls.h"
#include "CQVSCreatureStats.h"
#include "CQVSDoor.h"
#include "CQVSObjectActionHandlersCommon.h"
#include "CQVSTrigger.h"
#include "CScriptEvent.h"
#include "CServerAIMaster.h"
#include "CServerPartyFollow.h"
#include "CServerQelAppServices.h"
#include "CWalkHitInfo.h"
#include "CWorldTimer.h"

namespace {

// Turns elapsed time into a step length, advances that far along the way points and then commits
// the new position. Both passes share one route: ComputeSpeedFactor gives the distance,
// AdvanceOnSlope has WalkUpdateLocationDistance find the end point, and TakeStep applies it, after
// which the leader's trail and the arrival at a target are handled. Pushed creatures take a
// shorter route without speed ramp or slope correction. The path lives in the pathfinding record
// as a flat array of x and y values, so m_nWayPoints and m_nCurrentWayPoint count floats, not
// points, and move in twos.
constexpr int32_t kWalkAnimReady = 10000;
constexpr int32_t kWalkAnimWalk = 10002;
constexpr int32_t kWalkAnimBackwards = 10003;
constexpr int32_t kWalkAnimRun = 10004;
constexpr int32_t kWalkAnimDoorClosed = 10022;
constexpr uint16_t kWalkEventClicked = 30;
constexpr uint16_t kWalkEventBlocked = 31;
constexpr uint16_t kFeatWalkSneak = 197;
constexpr uint32_t kWalkActionMove = 1;
constexpr uint32_t kWalkActionFollowLeader = 61;
constexpr float kTrailSpacing = 0.5f;
constexpr int kBumpsAbsorbed = 5;
// "No way around": the player's walk found no detour.
constexpr uint32_t kMessageNoDetour = 47859;

// Height is ignored because way points carry none.
float WalkDist2d(const Vector& a, const Vector& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// A vector without horizontal length comes back as zero instead of being normalized, so callers
// can test for "no direction".
Vector Flat(Vector v) {
    v.z = 0.0f;
    if (v.x != 0.0f || v.y != 0.0f) {
        v.Normalize();
    }
    return v;
}

// The event is handed to PostAIEvent and not deleted here. The id in object0 is what the receiving
// script finds as object 0.
void SignalScriptEvent(uint64_t caller, uint64_t target, uint16_t type, uint64_t object0) {
    CScriptEvent* event = new CScriptEvent();
    event->m_nType = type;
    event->SetObjectID(0, object0);
    CQVSObject::PostAIEvent(0, caller, target, CServerAIMaster::EVENT_SIGNAL_EVENT, event);
}

}  // namespace

// Measures from the creature itself through the way points still ahead. Standing at (0,0) with
// (3,4) and (3,6) left gives 5 + 2 = 7.
float CQVSCreature::ComputeTotalWalkDistance() {
    CPathfindInformation* s = m_pcPathfindInformation;
    if (s == nullptr || s->m_pfWayPoints == nullptr) {
        return 0.0f;
    }
    float total = 0.0f;
    Vector from = m_vPosition;
    for (int i = s->m_nCurrentWayPoint; i + 1 < s->m_nWayPoints; i += 2) {
        const Vector p(s->m_pfWayPoints[i], s->m_pfWayPoints[i + 1], 0.0f);
        total += WalkDist2d(from, p);
        from = p;
    }
    return total;
}

float CQVSCreature::ComputeSpeedFactor(float rate, uint32_t elapsedMs) {
    const float seconds = static_cast<float>(elapsedMs) / 1000.0f;
    const float remaining = ComputeTotalWalkDistance();
    // Half a second of travel.
    const float braking = rate * 1000.0f / 2000000.0f;
    float target = 1.0f;
    // A rate of 0 makes the braking distance 0, and the first test then prevents a division by it.
    if (braking > 0.0f && remaining <= braking) {
        const float ratio = remaining / braking;
        // With a quarter of the braking distance left and 100 ms elapsed, the target is 0.5 - 0.1
        // = 0.4.
        target = (ratio < 0.01f ? 0.1f : std::sqrt(ratio)) - seconds;
    }
    const float previous = m_fSpeedFactor;
    // Speeding up is limited to 1.0 per second, so a full start from 0.1 takes 0.9 seconds.
    // Slowing down is not limited.
    if (previous <= 1.0f) {
        target = std::min(target, previous + seconds);
    }
    // The floor keeps the creature moving, so braking cannot stall it short of the last way point.
    const float factor = std::max(target, 0.1f);
    m_fSpeedFactor = factor;
    return (previous + factor) * rate * static_cast<float>(elapsedMs) * 0.5f / 1000000.0f;
}

// Returns 1 when the step is free and 0 when it is blocked. Walls and doors are tested first,
// creatures only if those are clear. The outputs mean something only after a 0, since a successful
// bump leaves them filled and still returns 1. Without an area or a path record the step counts as
// free.
int CQVSCreature::WalkUpdateLocationTestDistance(const Vector& from, const Vector& to, Vector* outHitPoint,
                                                 uint64_t* outHitObject) {
    CQVSArea* area = GetArea();
    CPathfindInformation* s = m_pcPathfindInformation;
    if (area == nullptr || s == nullptr) {
        return 1;
    }
    CQVSArea::SearchState state = CQVSArea::SearchStateFor(s);
    // The path's target is no obstacle to reaching it.
    state.m_oidIgnored[0] = s->m_oidTarget;
    // The band covers the whole body at both ends of the step: heights 0 and 0.5 with a body
    // height of 2 give -0.1 to 2.6.
    const float low = std::min(from.z, to.z) - 0.1f;
    const float high = std::max(from.z, to.z) + s->m_fHeight + 0.1f;
    uint64_t wallId = INVALID_OBJECT_ID;
    CWalkHitInfo hit;
    CQelArrayList<CGameObject*> exclude;
    // The ignored id above serves the creature test; the wall test takes its own list, so the
    // target has to be entered in both.
    if (CGameObject* target = LookUp(s->m_oidTarget)) {
        exclude.Add(target);
    }
    if (!area->NoNonWalkPolysDetailed(from, to, low, high, s->m_fPersonalSpace, &wallId, &exclude, 0, &hit, 0)) {
        *outHitPoint = hit.m_nResult ? hit.m_vStopPosition : from;
        *outHitObject = wallId;
        CQVSObject* door = LookUpServerObject(wallId);
        // A door in its closed animation tells this creature that it is blocked, naming itself as
        // object 0. Other obstacles send nothing.
        if (door != nullptr && door->AsQVSDoor() != nullptr && door->m_nAnimation == kWalkAnimDoorClosed) {
            SignalScriptEvent(wallId, m_idSelf, kWalkEventBlocked, wallId);
        }
        return 0;
    }
    uint64_t blocker = INVALID_OBJECT_ID;
    if (area->NoCreaturesOnLine(from, to, &state, 0, &blocker, 0, &hit)) {
        return 1;
    }
    *outHitPoint = hit.m_nResult ? hit.m_vStopPosition : from;
    *outHitObject = blocker;
    CQVSObject* other = LookUpServerObject(blocker);
    CQVSCreature* friendly = other != nullptr ? other->AsQVSCreature() : nullptr;
    // A bump may only have ordered the friend away, so the line is tested again, and the step is
    // free only if it is clear now.
    if (friendly != nullptr && BumpFriends(friendly, to, from) &&
        area->NoCreaturesOnLine(from, to, &state, 0, nullptr, 0, nullptr)) {
        return 1;
    }
    return 0;
}

namespace {

// The walk ends here without moving.
int StopWalk(CQVSCreature* c, int clearPath) {
    // Clearing drops the way points as well; otherwise the path stays for a later attempt. The
    // constant 1 lets callers return this call directly as "ended".
    if (clearPath) {
        c->m_pcPathfindInformation->ResetWayPointData();
    }
    c->SetAnimation(c->GetPauseReadyAnimation());
    return 1;
}

// A creature in the way: plan a detour. 0 walks on, 1 ends the walk.
int DetourAround(CQVSCreature* c, uint64_t blockerId) {
    CPathfindInformation* s = c->m_pcPathfindInformation;
    CQVSObject* object = objactions::FindServerObject(blockerId);
    CQVSCreature* blocker = object != nullptr ? object->AsQVSCreature() : nullptr;
    // Running into the target itself means there is nothing left to walk to, so the path is
    // dropped.
    if (blockerId == s->m_oidTarget) {
        return StopWalk(c, 1);
    }
    // Only creatures can be walked around. A wall or a door stops the walk but leaves the path in
    // place.
    if (blocker == nullptr) {
        return StopWalk(c, 0);
    }
    const float dx = blocker->m_vPosition.x - s->m_vBlockerPosition.x;
    const float dy = blocker->m_vPosition.y - s->m_vBlockerPosition.y;
    // The same blocker still on the same spot, within about 3 millimetres, has already been
    // plotted around, so no second detour is tried.
    if (blockerId == s->m_oidBlockingCreature && dx * dx + dy * dy <= 0.00001f) {
        return StopWalk(c, 0);
    }
    CAvoidCreature avoid;
    // Starts from the side chosen last time; the side the plot settles on is stored again below.
    avoid.m_nSide = s->m_nAvoidanceSide;
    const int result = avoid.PlotPathAroundCreature(c->m_idSelf, blockerId);
    if (result == 0) {
        // Forgetting the blocker lets a later collision with it plot afresh instead of stopping at
        // the test above.
        s->m_oidBlockingCreature = CGameObject::INVALID_OBJECT_ID;
        if (c->m_bPlayerControlled && g_cCreatureClientCalls.SetPartyCombatMessage != nullptr) {
            g_cCreatureClientCalls.SetPartyCombatMessage(c->m_idSelf, kMessageNoDetour);
        }
        return StopWalk(c, 0);
    }
    s->m_nAvoidanceSide = avoid.m_nSide;
    if (CPathfindInformation* other = blocker->m_pcPathfindInformation) {
        // The dot product tells whether both face roughly the same way. Facings (1,0) and (-1,0)
        // give -1, and the blocker gets the same side flag; at 0 or more it gets the opposite one.
        const float facing = c->m_vOrientation.x * blocker->m_vOrientation.x +
                             c->m_vOrientation.y * blocker->m_vOrientation.y;
        other->m_nAvoidanceSide = facing >= 0.0f ? !avoid.m_nSide : avoid.m_nSide;
    }
    s->m_oidBlockingCreature = blockerId;
    s->m_vBlockerPosition = blocker->m_vPosition;
    // This result ends the walk although the blocker has been remembered. After the others the
    // walk continues on the next update.
    if (result == -2) {
        return StopWalk(c, 0);
    }
    return 0;
}

}  // namespace

// Works out where a walk of the given distance ends, without moving the creature: position and
// facing go to the outputs for the caller to apply. The way point index, bump count, animation and
// path do change here. Returns 1 when the walk has ended. The outputs start as the present
// position and facing, so the early returns leave usable values.
int CQVSCreature::WalkUpdateLocationDistance(float distance, Vector* outPosition, Vector* outDirection,
                                             CQelArrayList<uint64_t>* outCrossed) {
    CQVSArea* area = GetArea();
    CPathfindInformation* s = m_pcPathfindInformation;
    *outPosition = m_vPosition;
    *outDirection = m_vOrientation;
    if (area == nullptr || s == nullptr) {
        return 0;
    }
    if (s->m_oidTarget != INVALID_OBJECT_ID && LookUpServerObject(s->m_oidTarget) != nullptr) {
        Vector point;
        float range = 0.0f;
        if (GetUseRange(s->m_oidTarget, &point, &range, 0, 0)) {
            const float away = WalkDist2d(m_vPosition, point);
            // Already close enough to use the target, so the rest of the path is not needed,
            // though it is kept.
            if (away <= range) {
                return StopWalk(this, 0);
            }
            // With this flag the wider end tolerance is enough, provided the view to the target is
            // clear. With a range of 1 and a tolerance of 3, a creature 2 metres away may stop
            // here.
            if (s->m_bStopInReach && range < s->m_fEndTolerance && away <= s->m_fEndTolerance) {
                const Vector raise(0.0f, 0.0f, 1.5f);
                const Vector from = m_vPosition + raise;
                const Vector to = point + raise;
                // Both lines run 1.5 above the ground points, and the second is tested with zero
                // width in a thin height band.
                if (area->ClearLineOfSight(from, to, nullptr, nullptr, m_idSelf, s->m_oidTarget, 0, 0) &&
                    area->NoNonWalkPolysDetailed(from, to, from.z - 0.01f, from.z + 0.01f, 0.0f, nullptr, nullptr,
                                                 0, nullptr, 0)) {
                    return StopWalk(this, 0);
                }
            }
        }
    }
    const Vector startFacing = m_vOrientation;
    // An empty or used-up path is already ended, and the loop below then does not run.
    int ended = s->m_nWayPoints == 0 || s->m_nCurrentWayPoint >= s->m_nWayPoints;
    Vector current = m_vPosition;
    Vector direction = m_vOrientation;
    // Each pass uses up one leg or stops within it. A distance of 3 over legs of 1 and 4 reaches
    // the first point, carries 2 over and ends halfway along the second leg.
    while (s->m_pfWayPoints != nullptr && s->m_nCurrentWayPoint + 1 < s->m_nWayPoints) {
        const Vector p(s->m_pfWayPoints[s->m_nCurrentWayPoint], s->m_pfWayPoints[s->m_nCurrentWayPoint + 1], 0.0f);
        const float d = WalkDist2d(current, p);
        const float step = std::min(distance, d);
        Vector from = current;
        from.z = area->ComputeHeight(current, 1);
        // Standing on the way point gives a leg of length 0, which has no direction, so the step
        // stays where it is.
        Vector to = d > 0.0f ? from + Flat(p - current) * step : from;
        to.z = area->ComputeHeight(to, 1);
        Vector hitPoint;
        uint64_t hitObject = INVALID_OBJECT_ID;
        if (distance > 0.0f && d > 0.0f && !WalkUpdateLocationTestDistance(from, to, &hitPoint, &hitObject)) {
            // Counting from 0, the first five blocked steps look for a detour and the sixth clears
            // the path and ends the walk. A blocked step gives back the creature's present
            // position, even if earlier legs of this call were clear.
            if (s->m_nBumpCount++ >= kBumpsAbsorbed) {
                StopWalk(this, 1);
                ended = 1;
            } else {
                ended = DetourAround(this, hitObject);
            }
            *outPosition = m_vPosition;
            *outDirection = m_vOrientation;
            return ended;
        }
        // A step that lands exactly on the way point also stops here without advancing the index.
        // The next call finds a leg of length 0 and moves past it.
        if (d >= distance) {
            if (outCrossed != nullptr) {
                area->IntersectingLineSegment(from, to, outCrossed);
            }
            if (d > 0.0f) {
                direction = Flat(p - current);
            }
            current = to;
            ended = 0;
            break;
        }
        Vector reached = p;
        reached.z = area->ComputeHeight(p, 1);
        if (outCrossed != nullptr) {
            area->IntersectingLineSegment(from, reached, outCrossed);
        }
        if (d > 0.0f) {
            direction = Flat(p - current);
        }
        // Continues from the way point itself and carries the unused distance into the next leg.
        current = reached;
        distance -= d;
        s->m_nCurrentWayPoint += 2;
        // No complete pair of coordinates is left, so the path is finished.
        if (s->m_nCurrentWayPoint + 1 >= s->m_nWayPoints) {
            ended = 1;
            break;
        }
    }
    // A short turn-about on a two-point path is walked backwards.
    if (s->m_nWayPoints == 4 && AnimationWalking(m_nAnimation) && s->m_pfWayPoints != nullptr) {
        const Vector second(s->m_pfWayPoints[2], s->m_pfWayPoints[3], 0.0f);
        // Below -0.707 the way leads more than 135 degrees away from the facing at the start.
        // Facing (1,0) and walking (-1,0) gives -1; the reported direction is then turned round to
        // (1,0), so the creature steps back without turning.
        const float turn = direction.x * startFacing.x + direction.y * startFacing.y;
        if (WalkDist2d(m_vPosition, second) <= 2.0f && turn < -0.707f) {
            direction = Flat(Vector(-direction.x, -direction.y, 0.0f));
            if (m_nAnimation != kWalkAnimBackwards) {
                SetAnimation(kWalkAnimBackwards);
            }
        }
    }
    current.z = area->ComputeHeight(current, 1);
    *outPosition = current;
    *outDirection = direction;
    return ended;
}

namespace {

// One advance by step metres with the slope taken out: when the height
// changes, the same path point is walked again by the horizontal share.
int AdvanceOnSlope(CQVSCreature* c, float step, Vector* position, Vector* direction,
                   CQelArrayList<uint64_t>* crossed) {
    CPathfindInformation* s = c->m_pcPathfindInformation;
    const int32_t index = s->m_nCurrentWayPoint;
    int ended = c->WalkUpdateLocationDistance(step, position, direction, crossed);
    // The first walk serves to find the height difference; its result stands if the ground is
    // level to within a millimetre.
    const float rise = position->z - c->m_vPosition.z;
    if (std::fabs(rise) >= 0.001f && step > 0.0f && s->m_nWayPoints > 0) {
        // The first walk may have advanced the index and recorded crossings. Both are undone, or
        // the second walk would start too far along and report crossings twice.
        s->m_nCurrentWayPoint = index;
        crossed->SetSize(0);
        // Keeps the speed along the slope constant: a step of 1 with a rise of 0.75 becomes 1 /
        // 1.25 = 0.8 on the level.
        const float level = step * step / std::sqrt(step * step + rise * rise);
        ended = c->WalkUpdateLocationDistance(level, position, direction, crossed);
    }
    return ended;
}

// The creature takes the step: the player's open containers close, then
// sub-areas, position and facing.
void TakeStep(CQVSCreature* c, const Vector& to, const Vector& direction, CQelArrayList<uint64_t>* crossed) {
    c->AutoCloseGUIPanels(1);
    const Vector from = c->m_vPosition;
    // The crossings were gathered leg by leg, so they are passed on as given; a straight line from
    // start to end would cut the corners of the path.
    c->UpdateSubareasOnMoveTo(from, to, 1, crossed, 0);
    c->SetPosition(to, 1, 0, 0);
    const Vector facing = Flat(direction);
    // Without a horizontal direction the creature keeps its facing.
    if (facing.x != 0.0f || facing.y != 0.0f) {
        c->SetOrientation(facing);
    }
}

// Only the leader of the client's party leaves a trail. The yaw is passed in degrees, so a facing
// of (0,1) gives 90.
void FeedLeaderTrail(CQVSCreature* c, float spacing) {
    if (!c->IsClientPartyLeader()) {
        return;
    }
    const CServerQelAppServices& services = g_cServerQelAppServices;
    CServerFollowTrail* trail = services.GetFollowTrail != nullptr ? services.GetFollowTrail() : nullptr;
    if (trail != nullptr) {
        const float yaw = std::atan2(c->m_vOrientation.y, c->m_vOrientation.x) * 57.29578f;
        trail->ProcessPoint(c->m_vPosition, yaw, spacing);
    }
}

// Arrival at the path's target object: 0 when the target asks nothing,
// else the walk's result.
int ArriveAtTarget(CQVSCreature* c, int quick) {
    CPathfindInformation* s = c->m_pcPathfindInformation;
    CQVSObject* target = objactions::FindServerObject(s->m_oidTarget);
    if (target == nullptr) {
        return 0;
    }
    if (CQVSDoor* door = target->AsQVSDoor()) {
        // An unlinked door, or one out of use range, asks nothing, and the walk carries on as
        // usual.
        if (door->GetIsLinked() && c->GetIsInUseRange(door->m_idSelf, 0.0f, 0, 0)) {
            // A door that is not shut is clicked on the creature's behalf, which completes the
            // walk. A shut one reports itself as blocking, and the walk stays in progress.
            if (door->GetOpenState() != 0) {
                SignalScriptEvent(c->m_idSelf, door->m_idSelf, kWalkEventClicked, c->m_idSelf);
                c->SetAnimation(kWalkAnimReady);
                return CQVSObject::ACTION_COMPLETE;
            }
            SignalScriptEvent(door->m_idSelf, c->m_idSelf, kWalkEventBlocked, door->m_idSelf);
            if (quick) {
                c->SetAnimation(kWalkAnimReady);
            }
            return CQVSObject::ACTION_IN_PROGRESS;
        }
        return 0;
    }
    if (CQVSTrigger* trigger = target->AsQVSTrigger()) {
        // Traps are not clicked on arrival; other triggers are, once in use range.
        if (!trigger->m_bTrap && c->GetIsInUseRange(trigger->m_idSelf, 0.0f, 0, 0)) {
            SignalScriptEvent(c->m_idSelf, trigger->m_idSelf, kWalkEventClicked, c->m_idSelf);
            c->SetAnimation(kWalkAnimReady);
            return CQVSObject::ACTION_COMPLETE;
        }
        return 0;
    }
    if (quick) {
        if (CQVSCreature* other = target->AsQVSCreature()) {
            const Vector d = other->m_vPosition - s->m_vWalkTarget;
            // A creature that has moved 2 metres or more from the point being walked to becomes a
            // new walk target. This is checked in the quick walk only.
            if (d.x * d.x + d.y * d.y + d.z * d.z >= 4.0f) {
                c->m_nMovementState = -1;
                s->m_vWalkTarget = other->m_vPosition;
                return CQVSObject::ACTION_IN_PROGRESS;
            }
        }
    }
    return 0;
}

}  // namespace

// Takes one step for the time in m_nFrameDelta. Arrival is checked after the step and before the
// end of the path, so a door or trigger at the last way point decides the result. With no time
// passed or no path record, nothing moves.
int CQVSCreature::WalkUpdateLocation() {
    const uint32_t elapsed = m_nFrameDelta;
    CPathfindInformation* s = m_pcPathfindInformation;
    if (elapsed == 0 || s == nullptr) {
        return ACTION_IN_PROGRESS;
    }
    // The running animation selects the run rate; any other one walks.
    const float rate = m_nAnimation == kWalkAnimRun ? GetRunRate() : GetWalkRate();
    const float step = ComputeSpeedFactor(rate, elapsed);
    Vector position;
    Vector direction;
    CQelArrayList<uint64_t> crossed;
    const int ended = AdvanceOnSlope(this, step, &position, &direction, &crossed);
    TakeStep(this, position, direction, &crossed);
    FeedLeaderTrail(this, kTrailSpacing);
    if (const int result = ArriveAtTarget(this, 0)) {
        return result;
    }
    if (ended) {
        s->ResetAtEndOfPath();
        SetAnimation(kWalkAnimReady);
        return ACTION_COMPLETE;
    }
    return ACTION_IN_PROGRESS;
}

// Keeps its own clock in m_nQuickWalkDay and m_nQuickWalkTime, and sends pushed creatures (states
// 4 to 6) and state 3 to their own routines. The rest choose a rate, take a step, and then check
// in turn for following, arrival and the end of the path.
int CQVSCreature::WalkUpdateLocation_QuickWalk(int resetTimer) {
    if (!m_bVisibleToPlayer || m_nMovementState == 1 || GetDead() ||
        (m_bPartyMember && GetCurrentHitPoints(0) < 1)) {
        return ACTION_COMPLETE;
    }
    uint32_t day = 0;
    uint32_t time = 0;
    objactions::Now(this, &day, &time);
    // A timer reset makes this call cover no time and starts the clock now, so time spent standing
    // is not walked off in one leap.
    uint32_t elapsed = resetTimer ? 0 : ElapsedMs(day, time, m_nQuickWalkDay, m_nQuickWalkTime);
    m_nQuickWalkElapsed = elapsed;
    if (resetTimer) {
        m_nQuickWalkDay = day;
        m_nQuickWalkTime = time;
    }
    if (m_nMovementState >= 4 && m_nMovementState <= 6) {
        const int result = WalkUpdateLocation_QuickWalk_PsiPushed();
        m_nQuickWalkDay = day;
        m_nQuickWalkTime = time;
        return result;
    }
    if (m_nMovementState == 3) {
        const int result = WalkUpdateLocation_QuickWalk_FollowLeader();
        m_nQuickWalkDay = day;
        m_nQuickWalkTime = time;
        return result;
    }
    if (elapsed == 0) {
        return ACTION_IN_PROGRESS;
    }
    // Stamped before the rate is known, so time that passes at a rate of 0 is not made up later.
    m_nQuickWalkDay = day;
    m_nQuickWalkTime = time;
    CPathfindInformation* s = m_pcPathfindInformation;
    if (s == nullptr) {
        return ACTION_IN_PROGRESS;
    }
    float rate = 0.0f;
    const int able = (m_nAIStateMask & 0x2) != 0;
    // With this activity bit and without the feat, the creature moves at walk rate even if it is
    // set to run, and its animation is left alone.
    if ((m_nActivityFlags & 0x1) && (m_pStats == nullptr || !m_pStats->HasFeat(kFeatWalkSneak))) {
        rate = GetWalkRate();
    } else if (m_bRunning) {
        if (able) {
            SetAnimation(kWalkAnimRun);
        }
        rate = GetRunRate();
    } else {
        if (able) {
            SetAnimation(kWalkAnimWalk);
        }
        rate = GetWalkRate();
    }
    if (rate == 0.0f) {
        return ACTION_IN_PROGRESS;
    }
    const int slot = GetPartySlot();
    const CServerQelAppServices& services = g_cServerQelAppServices;
    CServerFollowSlot* follow =
        slot >= 0 && services.GetFollowSlot != nullptr ? services.GetFollowSlot(slot) : nullptr;
    // A party member on a follow action adapts its rate to its distance from the follow point,
    // measured from the position stored after its last step.
    if (m_bPartyMember && follow != nullptr && HasAction(kWalkActionFollowLeader)) {
        const Vector d = follow->m_vFollowTargetPoint - follow->m_vCurrentFollowPosition;
        const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
        if (d2 >= 0.001f) {
            rate = std::max(GetRunRate(), 1000.0f * LeaderSpeed());
            // The distance is squared: up to 1 metre slows to 0.9, up to 15 metres gives 1.2, and
            // beyond that 1.5. With a leader at 4 metres per second, a run rate of 3500 and 5
            // metres to go, the rate is 4000 * 1.2 = 4800.
            rate *= d2 <= 1.0f ? 0.9f : (d2 <= 225.0f ? 1.2f : 1.5f);
        }
    }
    const float step = ComputeSpeedFactor(rate, elapsed);
    Vector position;
    Vector direction;
    CQelArrayList<uint64_t> crossed;
    const int ended = AdvanceOnSlope(this, step, &position, &direction, &crossed);
    TakeStep(this, position, direction, &crossed);
    if (follow != nullptr) {
        // Stored after the step, so the next call measures from where the creature now stands.
        follow->m_vCurrentFollowPosition = m_vPosition;
    }
    FeedLeaderTrail(this, kTrailSpacing);
    // Slot 0 is the leader, who has nobody to follow.
    if (follow != nullptr && slot > 0) {
        if (const int result = RetargetFollower(follow)) {
            return result;
        }
    }
    if (const int result = ArriveAtTarget(this, 1)) {
        return result;
    }
    // In state 2 the end of the path is not closed off here, and the walk stays in progress.
    if (ended && m_nMovementState != 2) {
        s->ResetAtEndOfPath();
        m_nMovementState = 1;
        CQelLinkedListNode* head = m_lQueuedActions.GetHeadPos();
        CQVSObjectActionNode* node = head != nullptr ? m_lQueuedActions.GetAtPos(head) : nullptr;
        // Only a move action at the head of the queue belongs to this walk. It is taken off and
        // deleted here; any other action stays queued.
        if (node != nullptr && node->m_nActionId == kWalkActionMove) {
            delete m_lQueuedActions.RemoveHead();
        }
        SetAnimation(GetPauseReadyAnimation());
        return ACTION_COMPLETE;
    }
    return ACTION_IN_PROGRESS;
}

// Moves the creature by the time stored in m_nQuickWalkElapsed, so the quick walk has to set that
// first. State 4 travels at a fixed 25 metres per second, states 5 and 6 at a speed taken from the
// path. Fewer than two coordinates leave nowhere to go and complete the push.
int CQVSCreature::WalkUpdateLocation_QuickWalk_PsiPushed() {
    CPathfindInformation* s = m_pcPathfindInformation;
    if (s == nullptr || s->m_pfWayPoints == nullptr || s->m_nWayPoints < 2) {
        return ACTION_COMPLETE;
    }
    float speed = 25.0f;
    if (m_nMovementState != 4) {
        // A Psi jump covers the first leg in a third of a second.
        const float leg = s->m_nWayPoints >= 4 ? WalkDist2d(Vector(s->m_pfWayPoints[0], s->m_pfWayPoints[1], 0.0f),
                                                             Vector(s->m_pfWayPoints[2], s->m_pfWayPoints[3], 0.0f))
                                               : 0.0f;
        // A first leg of 3.3 metres gives 10 metres per second. The first two points are used
        // whatever the current index is, so the speed stays the same throughout the jump.
        speed = leg / 0.33f;
    }
    // At 25 metres per second, 40 ms make a step of 1 metre.
    const float step = static_cast<float>(m_nQuickWalkElapsed) * speed / 1000.0f;
    if (step == 0.0f) {
        return ACTION_IN_PROGRESS;
    }
    Vector position;
    Vector direction;
    CQelArrayList<uint64_t> crossed;
    const Vector facing = m_vOrientation;
    const int ended = WalkUpdateLocationDistance(step, &position, &direction, &crossed);
    if (ended) {
        const int last = s->m_nWayPoints - 2;
        CQVSArea* area = GetArea();
        Vector end(s->m_pfWayPoints[last], s->m_pfWayPoints[last + 1], 0.0f);
        end.z = area != nullptr ? area->ComputeHeight(end, 1) : m_vPosition.z;
        SetPosition(end, 1, 0, 0);
        if (m_bPlayerControlled) {
            FeedLeaderTrail(this, PersonalSpace());
        }
        m_fPushTravel = 0.0f;
        return ACTION_COMPLETE;
    }
    // Runs before SetPosition, because the creature's present position is the start of the move.
    UpdateSubareasOnMoveTo(m_vPosition, position, 1, &crossed, 0);
    SetPosition(position, 1, 0, 0);
    // Pushed creatures keep their facing.
    SetOrientation(facing);
    // The party's trail takes the point the push reached.
    if (m_bPlayerControlled) {
        FeedLeaderTrail(this, PersonalSpace());
    }
    // Adds up the distance of the current push; the finishing branch sets it back to 0.
    m_fPushTravel += step;
    return ACTION_IN_PROGRESS;
}
