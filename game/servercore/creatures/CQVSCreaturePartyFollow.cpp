// The follow-the-leader state machine: a party member walks the leader's
// trail, steps onto its formation offset when the way ahead is clear, asks
// for a path when it is not, and jumps forward past strangers.
#include <algorithm>
#include <cmath>

#include "CPathfindInformation.h"
#include "CQVSArea.h"
#include "CQVSClientTwinServices.h"
#include "CQVSCreature.h"
#include "CQVSObjectActionHandlersCommon.h"
#include "CScriptEvent.h"
#include "CServerAIMaster.h"
#include "CServerPartyFollow.h"
#include "CServerQelAppServices.h"
#include "CWalkHitInfo.h"

namespace {

constexpr uint32_t kFollowLeaderAction = 61;
constexpr uint32_t kCheckFollowRadiusAction = 64;
constexpr uint16_t kFollowBlockedEvent = 31;
// A follower that runs this many states without progress goes back to state -1 and starts over
// from its real position.
constexpr int kMaxStepsBeforeReset = 50;
// States 6 to 10 reset the step counter, so the loop needs its own bound.
constexpr int kMaxStateRunsPerCall = 64;
constexpr float kDriveWalkThreshold = 0.6f;
constexpr float kSpringFactor = 0.5f;
constexpr float kLookAheadLength = 5.0f;
constexpr float kLookAtRange = 8.0f;
// Time a follower must spend on the trail itself before it may move out to its formation offset;
// MovingToPath sets the count back to 0.
constexpr uint32_t kOffsetAfterMs = 3000;

float Len(const Vector& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// Limits compared with this are squared distances: 49 stands for 7 units, 225 for 15.
float Len2(const Vector& v) {
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

// Working set for one follow update. The slot and the trail belong to the server services and
// outlast the call, so what a state writes to the slot is what the next update starts from; the
// search state and the measures are rebuilt each time.
struct Follow {
    CQVSCreature* c;
    CQVSArea* area;
    CServerFollowSlot* slot;
    CServerFollowTrail* trail;
    CQVSArea::SearchState state;
    float personal;
    float height;
    uint32_t elapsed;
};

Vector OffsetPoint(const Follow& f, int32_t i) {
    return f.trail->m_vPoints[i] + f.trail->RotatedOffset(i, f.slot->m_vFormationOffset);
}

// The area's straight-line test: 1 clear, -3 a creature (its id in hit).
int Line(Follow& f, const Vector& from, const Vector& to, float radius, uint64_t* hit) {
    // The area's current search state is replaced only for this test and then put back, so whoever
    // was using the area finds its own state again.
    CQVSArea::SearchState* saved = f.area->m_pCurrentSearchState;
    f.area->m_pCurrentSearchState = &f.state;
    CWalkHitInfo info;
    info.m_oidObject = CGameObject::INVALID_OBJECT_ID;
    const int result = f.area->TestDirectLine(from, to, radius, f.height, &info);
    f.area->m_pCurrentSearchState = saved;
    if (hit != nullptr) {
        *hit = info.m_oidObject;
    }
    return result;
}

// An id that does not resolve to a creature counts as a stranger.
int IsMember(uint64_t id) {
    CQVSObject* object = objactions::FindServerObject(id);
    CQVSCreature* c = object != nullptr ? object->AsQVSCreature() : nullptr;
    return c != nullptr && c->m_bPartyMember;
}

void SignalBlocked(Follow& f, uint64_t hitId) {
    CScriptEvent* event = new CScriptEvent();
    event->m_nType = kFollowBlockedEvent;
    event->SetObjectID(0, hitId);
    CQVSObject::PostAIEvent(0, hitId, f.c->m_idSelf, CServerAIMaster::EVENT_SIGNAL_EVENT, event);
}

// Hands the follower over to ordinary pathfinding. The goal is the offset beside the follow
// target; if that is not a safe place, a safe spot near the target is used, or else the target
// itself. The state left behind says how to go on after arrival: 6 leads to walking the offset
// path, 7 to walking the trail.
int FindPath(Follow& f) {
    const CServerQelAppServices& services = g_cServerQelAppServices;
    if (services.RecalculateFollowPoint != nullptr) {
        services.RecalculateFollowPoint();
    }
    CServerFollowSlot* slot = f.slot;
    Vector goal = slot->m_vFollowTargetPoint + f.trail->RotatedOffset(slot->m_nFollowTargetIndex, slot->m_vFormationOffset);
    goal.z = f.area->ComputeHeight(goal, 1);
    slot->m_vTrailPoint = slot->m_vFollowTargetPoint;
    slot->m_nTrailIndex = slot->m_nFollowTargetIndex;
    CPathfindInformation* s = f.c->m_pcPathfindInformation;
    s->m_nForcedDeadlineDay = 0;
    s->m_nForcedDeadlineTime = 0;
    // The flag is raised only while the two actions are queued, and the creature's own value is
    // restored afterwards.
    const int32_t commandable = f.c->m_bCommandable;
    f.c->m_bCommandable = 1;
    CQVSObjectActionNode* follow = f.c->GetAction(kFollowLeaderAction);
    // The queued actions join the group of the follow action where there is one, and get a new
    // group otherwise.
    const uint16_t group = follow != nullptr ? follow->m_nGroupActionId : objactions::kNewGroup;
    Vector target = goal;
    int next = 6;
    if (!f.area->TestSafeLocationPoint(goal, &f.state)) {
        next = 7;
        Vector safe;
        if (f.area->ComputeSafeLocation(slot->m_vFollowTargetPoint, 3.0f, &f.state, 0, &safe)) {
            target = safe;
        } else {
            target = slot->m_vFollowTargetPoint;
        }
    }
    objactions::Params check;
    check.Float(target.x);
    check.Float(target.y);
    check.Float(target.z);
    check.Object(f.area->m_idSelf);
    check.Object(CGameObject::INVALID_OBJECT_ID);
    check.Int(1);
    check.Float(0.5f);
    // The check goes to the front first and the move is then put in front of it, so the move runs
    // first and the check after it. Swapping the two calls would reverse that.
    objactions::Front(f.c, kCheckFollowRadiusAction, group, check);
    f.c->AddMoveToPointActionToFront(objactions::kCurrentGroup, target, f.area->m_idSelf, CGameObject::INVALID_OBJECT_ID,
                                     1, 0.0f, 30.0f);
    f.c->m_bCommandable = commandable;
    slot->m_nFollowState = next;
    f.c->m_nMovementState = -1;
    if (CQVSCreature* leader = CQVSCreature::GetClientPartyLeader()) {
        slot->m_vLeaderPosition = leader->m_vPosition;
    }
    // The walk will take the creature away from the stored follow position, so the next follow
    // update must first take over its real position.
    slot->m_bResync = 1;
    return 2;
}

// Moves the current follow position a step of budget x 0.7 towards target.
int StepTowards(Follow& f, const Vector& target, float& budget, int arrivedState, Vector* out, int* nextState) {
    const Vector from = f.slot->m_vCurrentFollowPosition;
    const float distance = Len(target - from);
    const float step = budget * 0.7f;
    if (step >= distance) {
        *out = target;
        *nextState = arrivedState;
        budget -= distance / 0.7f;
        return 1;
    }
    *out = from + (target - from) * (step / distance);
    *nextState = f.slot->m_nFollowState;
    budget = 0.0f;
    return 2;
}

// The step is stored only if the line is clear. A stranger in the way leads to the jump state 10;
// a party member or another obstacle leaves the state alone, signals the block and lets the next
// update try again.
int MovingToPath(Follow& f, float& budget) {
    Vector next;
    int state = 0;
    const int result = StepTowards(f, f.slot->m_vTrailPoint, budget, 3, &next, &state);
    uint64_t hit = CGameObject::INVALID_OBJECT_ID;
    // Walking tests use a radius 0.1 smaller than the personal space, while OffsetPathClear uses
    // the full one, so leaving the trail needs more room than staying on it.
    const int line = Line(f, f.slot->m_vCurrentFollowPosition, next, f.personal - 0.1f, &hit);
    if (line == 1) {
        f.slot->m_nTimeOnPath = 0;
        f.slot->m_vCurrentFollowPosition = next;
        f.slot->m_nFollowState = state;
        return result;
    }
    if (line == -3 && !IsMember(hit)) {
        f.slot->m_nFollowState = 10;
        return 2;
    }
    SignalBlocked(f, hit);
    return 2;
}

// Looks up to 5 m ahead along the offset path; 1 when every tested segment was clear.
int OffsetPathClear(Follow& f, const Vector& point, int32_t index) {
    CServerFollowSlot* slot = f.slot;
    Vector previous = point + f.trail->RotatedOffset(index, slot->m_vFormationOffset);
    if (Line(f, point, previous, f.personal, nullptr) != 1) {
        return 0;
    }
    float sum = 0.0f;
    int32_t i = index;
    for (int guard = 0; guard < CServerFollowTrail::kPoints; ++guard) {
        Vector end;
        const int last = i == slot->m_nFollowTargetIndex;
        if (last) {
            end = slot->m_vFollowTargetPoint +
                  f.trail->RotatedOffset(slot->m_nFollowTargetIndex, slot->m_vFormationOffset);
            const float length = Len(end - previous);
            const float missing = kLookAheadLength - sum;
            // The last segment is cut to what is left of the look-ahead: with 3 units already
            // tested and a final segment of 4, only its first 2 are tested.
            if (length > missing && length > 0.0f) {
                end = previous + (end - previous) * (missing / length);
            }
        } else {
            end = OffsetPoint(f, i);
        }
        const float length = Len(end - previous);
        if (length == 0.0f || Line(f, previous, end, f.personal, nullptr) != 1) {
            return 0;
        }
        sum += length;
        if (last || sum > kLookAheadLength || i == f.trail->m_nNewest) {
            return 1;
        }
        previous = end;
        i = CServerFollowTrail::Next(i);
    }
    return 1;
}

// Walks along the trail towards the follow target. Each branch returns 2, so this state runs at
// most once per update and the elapsed time is added only once.
int FollowingPath(Follow& f, float& budget) {
    CServerFollowSlot* slot = f.slot;
    Vector point = slot->m_vTrailPoint;
    int32_t index = slot->m_nTrailIndex;
    const float left = f.trail->AdvancePointOnPath(&point, &index, slot->m_vFollowTargetPoint,
                                                   slot->m_nFollowTargetIndex, budget);
    slot->m_nTimeOnPath += f.elapsed;
    uint64_t hit = CGameObject::INVALID_OBJECT_ID;
    int line = Line(f, slot->m_vTrailPoint, point, f.personal - 0.1f, &hit);
    if (line == -3) {
        // Behind another party member the follower simply waits in line: position and state stay,
        // and no event is sent.
        if (IsMember(hit)) {
            return 2;
        }
        // Once more towards the trail point at the old index.
        int32_t retryIndex = slot->m_nTrailIndex;
        const Vector d = f.trail->m_vPoints[retryIndex] - f.c->m_vPosition;
        // If the creature already stands on that trail point, a line to it would show nothing, so
        // the next point is tried.
        if (Len2(d) == 0.0f && retryIndex != index) {
            retryIndex = CServerFollowTrail::Next(retryIndex);
        }
        point = f.trail->m_vPoints[retryIndex];
        index = retryIndex;
        line = Line(f, slot->m_vTrailPoint, point, f.personal - 0.1f, &hit);
        if (line == -3) {
            if (!IsMember(hit)) {
                slot->m_nFollowState = 10;
            }
            return 2;
        }
    }
    if (line != 1) {
        budget = 0.0f;
        SignalBlocked(f, hit);
        return 2;
    }
    slot->m_vTrailPoint = point;
    slot->m_nTrailIndex = index;
    slot->m_vCurrentFollowPosition = point;
    // Real progress clears the counter, so a long walk is not mistaken for being stuck.
    slot->m_nStepCounter = 0;
    budget = left;
    // The trail is left only when the offset path ahead is clear and enough time has passed on it:
    // with updates of 100 ms that takes at least 30 of them.
    if (OffsetPathClear(f, point, index) && slot->m_nTimeOnPath >= kOffsetAfterMs) {
        slot->m_nFollowState = 4;
        budget = 0.0f;
    }
    return 2;
}

// If the step towards the offset is blocked, the way back to the trail point decides: clear means
// return to the trail within the same update, a party member in between means wait, and anything
// else leads to state 10.
int MovingToOffset(Follow& f, float& budget) {
    Vector next;
    int state = 0;
    const int result = StepTowards(f, OffsetPoint(f, f.slot->m_nTrailIndex), budget, 1, &next, &state);
    if (Line(f, f.slot->m_vCurrentFollowPosition, next, f.personal - 0.1f, nullptr) == 1) {
        f.slot->m_vCurrentFollowPosition = next;
        f.slot->m_nFollowState = state;
        return result;
    }
    uint64_t hit = CGameObject::INVALID_OBJECT_ID;
    const int line = Line(f, f.slot->m_vCurrentFollowPosition, f.slot->m_vTrailPoint, f.personal - 0.1f, &hit);
    if (line == -3 && IsMember(hit)) {
        return 2;
    }
    if (line == 1) {
        f.slot->m_nFollowState = 2;
        return 1;
    }
    f.slot->m_nFollowState = 10;
    return 2;
}

// Following starts once the trail holds 5 points and reaches back as far as the follow distance.
// Trail point and target are refreshed on each run, also while still waiting for the leader to be
// more than 7 units away. After that the nearest fit is chosen: the offset if its line is clear,
// else the trail, else pathfinding.
int WaitingForPath(Follow& f, float&) {
    CServerFollowSlot* slot = f.slot;
    if (f.trail->m_nCount < 5) {
        return 2;
    }
    Vector point;
    int32_t index = 0;
    if (!f.trail->GetPointBackFromStart(slot->m_fFollowDistance, &point, &index)) {
        return 2;
    }
    slot->m_vTrailPoint = point;
    slot->m_nTrailIndex = index;
    slot->m_vFollowTargetPoint = point;
    slot->m_nFollowTargetIndex = index;
    CQVSCreature* leader = CQVSCreature::GetClientPartyLeader();
    if (slot->m_bWaitForLeader && leader != nullptr && Len2(leader->m_vPosition - f.c->m_vPosition) <= 49.0f) {
        return 2;
    }
    slot->m_bWaitForLeader = 0;
    if (Line(f, slot->m_vCurrentFollowPosition, OffsetPoint(f, index), f.personal - 0.1f, nullptr) == 1) {
        slot->m_nFollowState = 4;
    } else if (Line(f, slot->m_vCurrentFollowPosition, slot->m_vTrailPoint, f.personal - 0.1f, nullptr) == 1) {
        slot->m_nFollowState = 2;
    } else {
        slot->m_nFollowState = 0;
        // The result 1 makes FindPath run in this same update instead of the next.
        return 1;
    }
    return 2;
}

// The trail point was set to the target of that moment, so the follower waits here until the
// moving target has come level with it or passed it. The scan goes forward round the ring and
// stops at the newest point.
int WaitForDestination(Follow& f, float&) {
    CServerFollowSlot* slot = f.slot;
    int met = 0;
    int32_t i = slot->m_nTrailIndex;
    for (int guard = 0; guard < CServerFollowTrail::kPoints; ++guard) {
        if (i == slot->m_nFollowTargetIndex) {
            if (i != slot->m_nTrailIndex) {
                met = 1;
            } else {
                const Vector& p = f.trail->m_vPoints[i];
                // Both lie on the same segment, and the one closer to the trail point ahead is
                // farther along: with the trail point 2.0 away and the target 0.5 away, the target
                // has passed and the wait ends.
                met = Len2(slot->m_vTrailPoint - p) > Len2(slot->m_vFollowTargetPoint - p);
            }
            break;
        }
        if (i == f.trail->m_nNewest) {
            break;
        }
        i = CServerFollowTrail::Next(i);
    }
    if (!met) {
        return 2;
    }
    // Indexed by state minus 6: 6 goes to the offset path, 7 to the trail, 8 to moving out to the
    // offset, 9 to moving onto the trail.
    static const int32_t kNext[4] = {1, 3, 4, 2};
    slot->m_nFollowState = kNext[slot->m_nFollowState - 6];
    return 1;
}

// Takes the first safe trail point from the current index on, but never the newest one. If there
// is none, the state stays 10 and the search is repeated on the next update.
int TeleportForward(Follow& f, float& budget) {
    CServerFollowSlot* slot = f.slot;
    int32_t i = slot->m_nTrailIndex;
    for (int guard = 0; guard < CServerFollowTrail::kPoints; ++guard) {
        if (i == f.trail->m_nNewest) {
            return 2;
        }
        if (f.area->TestSafeLocationPoint(f.trail->m_vPoints[i], &f.state)) {
            slot->m_nTrailIndex = i;
            slot->m_vTrailPoint = f.trail->m_vPoints[i];
            slot->m_vCurrentFollowPosition = f.trail->m_vPoints[i];
            budget = 0.0f;
            slot->m_nFollowState = 2;
            return 2;
        }
        i = CServerFollowTrail::Next(i);
    }
    return 2;
}

// Advances a point on the trail and carries it over to the offset path by its share of the
// segment. For a segment from (0, 0) to (4, 0) with offsets (0, 2) and (4, 2), a point at (1, 0)
// has a share of 0.25 and gives the target (1, 2).
int OffsetState(Follow& f, float& budget) {
    CServerFollowSlot* slot = f.slot;
    Vector point = slot->m_vTrailPoint;
    int32_t index = slot->m_nTrailIndex;
    f.trail->AdvancePointOnPath(&point, &index, slot->m_vFollowTargetPoint, slot->m_nFollowTargetIndex, budget);
    const int32_t prev = CServerFollowTrail::Prev(index);
    const Vector& a = f.trail->m_vPoints[prev];
    const Vector& b = f.trail->m_vPoints[index];
    const float segment = Len(b - a);
    // A segment without length would divide by zero, so the point is taken to be at its end.
    const float share = segment > 0.0f ? Len(point - a) / segment : 1.0f;
    const Vector oa = OffsetPoint(f, prev);
    const Vector ob = OffsetPoint(f, index);
    Vector target = oa + (ob - oa) * share;
    target.z = f.area->ComputeHeight(target, 1);
    const float base = Len2(a - b);
    slot->m_fOffsetPathScale = base > 0.0f ? Len2(oa - ob) / base : 1.0f;
    uint64_t hit = CGameObject::INVALID_OBJECT_ID;
    if (Line(f, slot->m_vCurrentFollowPosition, target, f.personal, nullptr) == 1) {
        // The target must also have a clear line back to the trail, so that a wall cannot come
        // between the two; a party member standing there is accepted.
        const int back = Line(f, target, point, f.personal, &hit);
        if (back == 1 || (back == -3 && IsMember(hit))) {
            slot->m_vCurrentFollowPosition = target;
            slot->m_nStepCounter = 0;
            slot->m_vTrailPoint = point;
            slot->m_nTrailIndex = index;
            return 2;
        }
    }
    // The advanced point is dropped and the slot keeps its old trail point, which is where state 2
    // now heads.
    slot->m_nFollowState = 2;
    return 1;
}

// A result of 1 asks for another run in the same update, with whatever state is now set; anything
// else ends the update. An unknown state keeps returning 1 until the step counter passes its limit
// and sets state -1.
int RunState(Follow& f, float& budget) {
    switch (f.slot->m_nFollowState) {
        case -1:
            f.slot->m_vCurrentFollowPosition = f.c->m_vPosition;
            f.slot->m_nFollowState = 5;
            return 1;
        case 0:
            return FindPath(f);
        case 1:
            return OffsetState(f, budget);
        case 2:
            return MovingToPath(f, budget);
        case 3:
            return FollowingPath(f, budget);
        case 4:
            return MovingToOffset(f, budget);
        case 5:
            return WaitingForPath(f, budget);
        case 6:
        case 7:
        case 8:
        case 9:
            return WaitForDestination(f, budget);
        case 10:
            return TeleportForward(f, budget);
        default:
            return 1;
    }
}

}  // namespace

// A follower that moved faces its way and looks ahead; one standing looks
// at the leader, and turns its body to the leader once the head alone
// cannot.
void CQVSCreature::FaceAfterFollowStep(CServerFollowSlot& slot, const Vector& old, const Vector& placed) {
    const CQVSClientTwinServices& twins = g_cQVSClientTwinServices;
    CQVCCreature* twin = GetClientCreature();
    Vector moved(placed.x - old.x, placed.y - old.y, 0.0f);
    if (moved.x != 0.0f || moved.y != 0.0f) {
        if (twin != nullptr && twins.LookAt != nullptr) {
            twins.LookAt(twin, INVALID_OBJECT_ID, kLookAtRange);
        }
        moved.Normalize();
        SetOrientation(moved);
        slot.m_nStepCounter = 0;
        slot.m_vFacing = m_vOrientation;
        return;
    }
    CQVSCreature* leader = GetClientPartyLeader();
    if (leader == nullptr) {
        return;
    }
    Vector towards = leader->m_vPosition - m_vPosition;
    towards.z = 0.0f;
    if (towards.x != 0.0f || towards.y != 0.0f) {
        towards.Normalize();
        const float cosine = std::fabs(towards.x * m_vOrientation.x + towards.y * m_vOrientation.y);
        // Without a client creature the head turns a quarter of a circle.
        const float arc = twin != nullptr && twins.GetHeadTurnHorizontal != nullptr
                              ? twins.GetHeadTurnHorizontal(twin)
                              : 90.0f;
        // The arc is in degrees: with 60 the limit is 0.5, so a leader 75 degrees to the side, at
        // about 0.26, is out of reach for the head.
        if (cosine < std::cos(arc * 0.017453292f)) {
            slot.m_vFacing = towards;
        }
    }
    if (twin != nullptr && twins.LookAt != nullptr) {
        twins.LookAt(twin, leader->m_idSelf | 0x80000000ULL, kLookAtRange);
    }
}

// Rates are in thousandths of a unit per second, hence the 1000 times the leader's speed. The
// factor lets a follower within 1 unit of its target drop back at 0.9 and one farther off catch up
// at 1.2, or at 1.5 beyond 15 units. From 4 units behind on the trail, or 10 from the follow
// position, the rate is at least the run rate.
float CQVSCreature::GetFollowLeaderRate(const CServerFollowSlot& slot, float* factor) {
    const float dTG2 = Len2(slot.m_vFollowTargetPoint - slot.m_vTrailPoint);
    const float dTC2 = Len2(slot.m_vFollowTargetPoint - slot.m_vCurrentFollowPosition);
    const float speed = LeaderSpeed();
    *factor = dTG2 <= 1.0f ? 0.9f : (dTG2 <= 225.0f ? 1.2f : 1.5f);
    if (dTG2 >= 16.0f || dTC2 >= 100.0f) {
        return speed > 0.1f ? std::max(GetRunRate(), 1000.0f * speed) : GetRunRate();
    }
    if (speed > 0.1f) {
        return 1000.0f * speed;
    }
    if (dTG2 >= 0.001f) {
        // The leader stands but some way is left, so the follower keeps its measured speed, though
        // not less than 0.9 of the walk rate, and does not creep to a halt short of the target.
        return std::max(slot.m_fMeasuredSpeed, 0.9f * GetWalkRate());
    }
    return GetRunRate() * kDriveWalkThreshold;
}

int CQVSCreature::WalkUpdateLocation_QuickWalk_FollowLeader() {
    const int slotIndex = GetPartySlot();
    if (slotIndex == 0) {
        return ACTION_COMPLETE;
    }
    const CServerQelAppServices& services = g_cServerQelAppServices;
    CServerFollowSlot* slot = slotIndex > 0 && services.GetFollowSlot != nullptr ? services.GetFollowSlot(slotIndex)
                                                                               : nullptr;
    CServerFollowTrail* trail = services.GetFollowTrail != nullptr ? services.GetFollowTrail() : nullptr;
    CQVSArea* area = GetArea();
    if (slot == nullptr || trail == nullptr || area == nullptr || m_pcPathfindInformation == nullptr) {
        return ACTION_IN_PROGRESS;
    }
    if (slot->m_bResync) {
        slot->m_vCurrentFollowPosition = m_vPosition;
        slot->m_bResync = 0;
    }
    const uint32_t elapsed = m_nQuickWalkElapsed;
    // This must come before the speed measurement below, which divides by the elapsed time.
    if (elapsed == 0) {
        return ACTION_IN_PROGRESS;
    }
    float factor = 1.0f;
    const float rate = GetFollowLeaderRate(*slot, &factor);
    // Converts to units of distance: 100 ms at a factor of 1.2 and a rate of 4000 gives 0.48.
    float budget = static_cast<float>(elapsed) * factor * rate / 1000000.0f;
    Follow f{this, area, slot, trail, CQVSArea::SearchStateFor(m_pcPathfindInformation), PersonalSpace(),
             WalkerHeight(), elapsed};
    f.state.m_oidTarget = INVALID_OBJECT_ID;
    slot->m_fOffsetPathScale = 1.0f;
    int result = 1;
    // A budget of exactly 0 still allows a run, so a state that has spent everything can hand over
    // to the next one. The run limit ends the loop if states keep passing control among
    // themselves.
    for (int runs = 0; budget >= 0.0f && runs < kMaxStateRunsPerCall; ++runs) {
        ++slot->m_nStepCounter;
        const int32_t state = slot->m_nFollowState;
        result = RunState(f, budget);
        // The test uses the state from before the run, so waiting and jumping never count as being
        // stuck.
        if (state >= 6 && state <= 10) {
            slot->m_nStepCounter = 0;
        } else if (slot->m_nStepCounter > kMaxStepsBeforeReset) {
            slot->m_nFollowState = -1;
            slot->m_nStepCounter = 0;
        }
        if (result != 1) {
            break;
        }
    }
    // The creature springs towards its follow position.
    const Vector old = m_vPosition;
    const Vector target = slot->m_vCurrentFollowPosition;
    Vector placed = old;
    if (Len2(target - old) >= 0.001f) {
        if (Line(f, target, old, PersonalSpace(), nullptr) == 1) {
            // Half of the gap is closed per update, which smooths the motion: a gap of 1.0 becomes
            // 0.5, then 0.25 if the target stands still.
            placed = old + (target - old) * kSpringFactor;
            placed.z = area->ComputeHeight(placed, 1);
            SetPosition(placed, 1, 0, 0);
        } else if (area->TestSafeLocationPoint(target, &f.state)) {
            placed = target;
            SetPosition(placed, 1, 0, 0);
        } else {
            ++slot->m_nStepCounter;
        }
    } else if (Line(f, target, old, PersonalSpace(), nullptr) == 1) {
        placed = target;
        SetPosition(placed, 1, 0, 0);
    }
    UpdateSubareasOnMoveTo(old, placed, 0, nullptr, 0);
    FaceAfterFollowStep(*slot, old, placed);
    const float distance = Len(placed - old);
    float v = distance * 1000000.0f / static_cast<float>(elapsed);
    if (v > 0.0001f) {
        // Averaging with the previous value evens out single updates: 0.05 units in 100 ms is 500,
        // and with 1500 before it gives 1000. Values below 10 are stored as 0, and
        // GetFollowLeaderRate reads the result on the next update.
        v = (v + slot->m_fMeasuredSpeed) / 2.0f;
    }
    slot->m_fMeasuredSpeed = std::min(rate, v < 10.0f ? 0.0f : v);
    return result;
}
