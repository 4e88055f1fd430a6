// Driving: the player's direct movement of the controlled creature from
// the client's movement keys, one short straight step per input.
#include <cmath>

#include "CPathfindInformation.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSDoor.h"
#include "CQVSObjectActionHandlersCommon.h"
#include "CScriptEvent.h"
#include "CServerAIMaster.h"

namespace {

// The action number that AddDriveAction queues and that AIActionDrive queues again for each
// repeat. Both places must pass their parameters in the same order, because the handler reads them
// back by index.
constexpr uint32_t kDriveAction = 51;
// Bits of the input flags. Forward and backward set together mean running, so the two bits can't
// be handled as independent directions.
constexpr int32_t kDriveForward = 0x1;
constexpr int32_t kDriveBackward = 0x2;
constexpr int32_t kDriveLeft = 0x4;
constexpr int32_t kDriveRight = 0x8;
constexpr int32_t kDriveTurnLeft = 0x10;
constexpr int32_t kDriveTurnRight = 0x20;
constexpr float kSideStep = 0.8f;
// Rates are in thousandths of a distance unit per second. At this rate a side step of 0.8 takes
// about half a second.
constexpr float kSideStepRate = 1600.0001f;
constexpr int32_t kAnimSideLeft = 10078;
constexpr int32_t kAnimSideRight = 10079;
// Radians per degree: multiply to get radians, divide to get degrees.
constexpr float kDegrees = 0.017453292f;

// Positive degrees turn counterclockwise, so a left turn is positive. The result is flat: any z in
// the input is dropped.
Vector Rotate(const Vector& v, float degrees) {
    const float c = std::cos(degrees * kDegrees);
    const float s = std::sin(degrees * kDegrees);
    return Vector(v.x * c - v.y * s, v.x * s + v.y * c, 0.0f);
}

Vector DriveUnit(Vector v) {
    v.z = 0.0f;
    // A zero vector comes back unchanged, as it has no direction to normalize. Input with no
    // movement key therefore yields a zero direction and a step that ends where it starts.
    if (v.x != 0.0f || v.y != 0.0f) {
        v.Normalize();
    }
    return v;
}

// 1 when a straight drive step of the creature is walkable; creatures on
// the line are pushed aside or stop the step later.
int Walkable(CQVSArea* area, CQVSCreature* c, const Vector& from, const Vector& to) {
    // The search works on a state of its own, so ignoring creatures here doesn't reach the
    // creature's path data or later line tests.
    CQVSArea::SearchState state = CQVSArea::SearchStateFor(c->m_pcPathfindInformation);
    state.m_bIgnoreCreatures = 1;
    CQVSArea::SearchState* saved = area->m_pCurrentSearchState;
    // The area holds a pointer to a local variable during the test. The previous pointer has to go
    // back before the return, or the area would keep pointing into a dead stack frame.
    area->m_pCurrentSearchState = &state;
    const int result = area->TestDirectLine(from, to, c->PersonalSpace(), c->WalkerHeight(), nullptr);
    area->m_pCurrentSearchState = saved;
    return result == 1;
}

// The end point takes its height from the area at the new x and y, not from the direction, so a
// step follows slopes.
Vector StepEnd(CQVSArea* area, const Vector& from, const Vector& direction, float length) {
    Vector end = from + direction * length;
    end.z = area->ComputeHeight(end, 1);
    return end;
}

// The farthest walkable share of the step; -1 when none is.
float FarthestWalkable(CQVSArea* area, CQVSCreature* c, const Vector& from, const Vector& direction, float length) {
    // Binary search over shares of the length, with step sizes 0.25 down to 0.0078125, which makes
    // six tests. If each test passes, the result is 0.984375; if each fails, the smallest share
    // tried is 0.015625 and -1 is returned. The full length isn't tried, because the caller has
    // already found it blocked.
    float best = -1.0f;
    float f = 0.5f;
    for (float step = 0.25f; step > 0.005f; step *= 0.5f) {
        if (Walkable(area, c, from, StepEnd(area, from, direction, length * f))) {
            best = f;
            f += step;
        } else {
            f -= step;
        }
    }
    return best;
}

// Bends the direction to the right and to the left, halving the angle
// between the last walkable direction and the last blocked one, until a
// side is beaten; the factor of the step length. Where nothing bent is
// walkable the direction is a perpendicular, which the caller still tests.
float BendDirection(CQVSArea* area, CQVSCreature* c, const Vector& from, Vector* direction, float length) {
    const Vector m = *direction;
    // Each side starts from the perpendicular as its candidate and the blocked direction m as its
    // bound. The first bisector is therefore 45 degrees off m. If that is walkable the next try is
    // 22.5 degrees, if not 67.5.
    Vector candidate[2] = {Vector(m.y, -m.x, 0.0f), Vector(-m.y, m.x, 0.0f)};  // right, left
    Vector bound[2] = {m, m};
    int active[2] = {1, 1};
    for (int round = 0; round < 15 && (active[0] || active[1]); ++round) {
        // Both sides are tested before either is dropped, since each side's fate depends on the
        // other's result in the same round. A side that is no longer active leaves its entry at 0.
        int blocked[2] = {0, 0};
        for (int side = 0; side < 2; ++side) {
            if (!active[side]) {
                continue;
            }
            const Vector bisector = DriveUnit(candidate[side] + bound[side]);
            if (Walkable(area, c, from, StepEnd(area, from, bisector, length))) {
                candidate[side] = bisector;
            } else {
                bound[side] = bisector;
                blocked[side] = 1;
            }
        }
        // A blocked side stays only while the other side's test of this
        // round was blocked too.
        for (int side = 0; side < 2; ++side) {
            // Example: at 45 degrees the right is walkable and the left is blocked, so the left
            // drops out. The right goes on alone, and its first blocked test ends the loop,
            // because the left no longer reports a block.
            if (blocked[side]) {
                active[side] = blocked[1 - side];
            }
        }
    }
    int chosen = 0;
    // Both sides are still active or both are out, so the candidate closer to the original
    // direction wins by its dot product. A tie goes to the right.
    if (active[0] == active[1]) {
        const float right = candidate[0].x * m.x + candidate[0].y * m.y;
        const float left = candidate[1].x * m.x + candidate[1].y * m.y;
        chosen = left > right ? 1 : 0;
    } else {
        chosen = active[0] ? 0 : 1;
    }
    *direction = candidate[chosen];
    // The dot product of two unit vectors is the cosine of the bend: 45 degrees gives a factor of
    // about 0.71, 60 degrees gives 0.5. The floor of 0.25 keeps a nearly sideways step from
    // shrinking to nothing.
    const float dot = candidate[chosen].x * m.x + candidate[chosen].y * m.y;
    return dot > 0.25f ? dot : 0.25f;
}

// Left wins when both side flags are set, and plain backward movement has no side variants. The
// two side-step results also matter for speed, since DriveUpdateLocation compares the current
// animation with them.
int DriveAnimation(int32_t flags) {
    const int forward = (flags & kDriveForward) != 0;
    const int backward = (flags & kDriveBackward) != 0;
    const int left = (flags & kDriveLeft) != 0;
    const int right = (flags & kDriveRight) != 0;
    if (forward && backward) {
        return left ? 10086 : (right ? 10087 : 10004);
    }
    if (forward) {
        return left ? 10084 : (right ? 10085 : 10002);
    }
    if (backward) {
        return 10003;
    }
    return left ? kAnimSideLeft : (right ? kAnimSideRight : 10004);
}

}  // namespace

int CQVSCreature::AddDriveAction(uint16_t group, const Vector& clientPosition, int32_t heading,
                                 int32_t clientPathNumber, int32_t flags, int32_t repeatCount) {
    if (GetArea() == nullptr) {
        return 0;
    }
    // Running is forward plus backward, so clearing the backward bit turns a run into a walk.
    if (GetMovementSpeedLimited()) {
        flags &= ~kDriveBackward;
    }
    // Parameter order as read by AIActionDrive: 0 and 1 the client's x and y, 2 the heading in
    // tenths of a degree, 3 the path number, 4 the flags, 5 the repeat count, 6 a mark that the
    // step is not yet set up.
    objactions::Params p;
    p.Float(clientPosition.x);
    p.Float(clientPosition.y);
    p.Int(heading);
    p.Int(clientPathNumber);
    p.Int(flags);
    p.Int(repeatCount);
    p.Int(1);
    objactions::Back(this, kDriveAction, group, p);
    return 1;
}

namespace {

// Takes the client's claimed position when it is near and reachable.
void AcceptClientPosition(CQVSCreature* c, CQVSArea* area, const Vector& claimed) {
    uint32_t day = 0;
    uint32_t time = 0;
    objactions::Now(c, &day, &time);
    const float dx = claimed.x - c->m_vPosition.x;
    const float dy = claimed.y - c->m_vPosition.y;
    const float away = std::sqrt(dx * dx + dy * dy);
    // Without an earlier drive there is no interval to measure, so the elapsed time is 0 and the
    // slack alone decides how far the claim may be off.
    const uint32_t since = c->m_bDriveClockSet ? c->ElapsedMs(day, time, c->m_nLastDriveDay, c->m_nLastDriveTime) : 0;
    // The clock is stored before the early returns below, so the next call measures from this
    // input even when its claim is ignored.
    c->m_nLastDriveDay = day;
    c->m_nLastDriveTime = time;
    c->m_bDriveClockSet = 1;
    if (away <= 0.5f) {
        return;
    }
    // The client is trusted only as far as the creature could have run.
    const float reachable = c->GetRunRate() / 1000.0f * static_cast<float>(since) / 1000.0f;
    if (away > reachable + CQVSCreature::kDriveClaimSlack) {
        return;
    }
    CQVSArea::SearchState state = CQVSArea::SearchStateFor(c->m_pcPathfindInformation);
    Vector safe;
    // The creature moves to the location the area finds for the claim, not to the raw claim. When
    // none is found it stays where the server has it.
    if (area->ComputeSafeLocation(Vector(claimed.x, claimed.y, 0.0f), 0.5f, &state, 0, &safe)) {
        c->SetPosition(safe, 1, 0, 0);
    }
}

}  // namespace

// Runs once per update of the queued action. The first run, marked by parameter 6, plans the step
// and stores it as a single way point. Each run, the first included, then moves the creature along
// it through DriveUpdateLocation. A completed step with repeats left queues its successor.
int CQVSCreature::AIActionDrive(CQVSObject* object, CQVSObjectActionNode* node) {
    CQVSCreature* c = object != nullptr ? object->AsQVSCreature() : nullptr;
    CQVSArea* area = c != nullptr ? c->GetArea() : nullptr;
    if (c == nullptr || c->GetDead() || (c->m_bPartyMember && c->GetCurrentHitPoints(0) < 1) || area == nullptr ||
        c->m_pcPathfindInformation == nullptr) {
        return ACTION_FAILED;
    }
    c->m_bDriving = 1;
    int32_t flags = node->GetInteger(4);
    // The limit is checked again here because it may have begun after the action was queued.
    if (c->GetMovementSpeedLimited() && (flags & kDriveForward) && (flags & kDriveBackward)) {
        flags &= ~kDriveBackward;
    }
    const int running = (flags & kDriveForward) && (flags & kDriveBackward);
    const int32_t pathNumber = node->GetInteger(3);
    int32_t repeat = node->GetInteger(5);
    if (node->GetInteger(6)) {
        // Clearing the mark makes later runs skip the planning and go straight to the movement.
        objactions::SetInt(node, 6, 0);
        // Drops the slowdown that an earlier bent step may have left behind.
        c->m_fDriveSpeedScale = 1.0f;
        // The heading arrives in tenths of a degree: 900 is 90 degrees and gives the direction (0,
        // 1).
        const float heading = static_cast<float>(node->GetInteger(2)) / 10.0f;
        Vector h(std::cos(heading * kDegrees), std::sin(heading * kDegrees), 0.0f);
        Vector m(0.0f, 0.0f, 0.0f);
        float length = 0.0f;
        if (flags & kDriveLeft) {
            m = Vector(-h.y, h.x, 0.0f);
            length = kSideStep;
        } else if (flags & kDriveRight) {
            m = Vector(h.y, -h.x, 0.0f);
            length = kSideStep;
        }
        // Running must be tested before the single bits, since it contains both. The length covers
        // 0.4 seconds of movement, so a rate of 4000 gives 1.6 units. It replaces any side-step
        // length set above, which thus holds for pure side steps only.
        if (running) {
            m = m + h;
            length = c->GetRunRate() * 0.4f / 1000.0f;
        } else if (flags & kDriveForward) {
            m = m + h;
            length = c->GetWalkRate() * 0.4f / 1000.0f;
        } else if (flags & kDriveBackward) {
            m = m - h;
            length = c->GetWalkRate() * 0.4f / 1000.0f;
        }
        if (flags & (kDriveTurnLeft | kDriveTurnRight)) {
            const float turn = (flags & kDriveTurnLeft) ? 30.0f : -30.0f;
            // Movement and facing turn by the same 30 degrees, so a walk forward with a left turn
            // still goes where the creature looks.
            m = Rotate(m, turn);
            h = Rotate(h, turn);
        }
        // The creature faces the heading rather than the movement, which lets it step sideways or
        // backward without turning round.
        c->SetOrientation(DriveUnit(h));
        // Forward plus left has length 1.41 before this. Normalizing keeps a diagonal step as long
        // as a straight one.
        m = DriveUnit(m);
        // This may move the creature, so the start point has to be read afterwards.
        AcceptClientPosition(c, area, Vector(node->GetFloat(0), node->GetFloat(1), 0.0f));
        const Vector from = c->m_vPosition;
        Vector end = StepEnd(area, from, m, length);
        CQVSArea::SearchState state = CQVSArea::SearchStateFor(c->m_pcPathfindInformation);
        uint64_t blocker = INVALID_OBJECT_ID;
        // A creature in the way gets a bump here, but planning goes on regardless.
        // DriveUpdateLocation tests the line again and fails the step if somebody still stands
        // there.
        if (!area->NoCreaturesOnLine(from, end, &state, 0, &blocker, 0, nullptr)) {
            CQVSObject* other = c->LookUpServerObject(blocker);
            if (other != nullptr && other->AsQVSCreature() != nullptr) {
                c->BumpFriends(other->AsQVSCreature(), end, from);
            }
        }
        // Fallbacks in order: shorten the step in the same direction, then bend it to one side,
        // then give up and end the client's path.
        if (!Walkable(area, c, from, end)) {
            const float share = FarthestWalkable(area, c, from, m, length);
            if (share > 0.0f) {
                end = StepEnd(area, from, m, length * share);
                if (repeat > 1) {
                    --repeat;
                    // Stored in the node as well as in the local variable, because later runs read
                    // the count from the node again.
                    objactions::SetInt(node, 5, repeat);
                }
            } else {
                const float factor = BendDirection(area, c, from, &m, length);
                // The bent direction was tested at full length or, as a bare perpendicular, not at
                // all. The shortened step therefore gets its own test.
                end = StepEnd(area, from, m, length * factor);
                if (!Walkable(area, c, from, end)) {
                    c->m_pcPathfindInformation->m_nClientPathNumber = pathNumber;
                    c->TerminateClientSidePath(pathNumber);
                    c->m_bDriving = 0;
                    c->SetAnimation(10000);
                    return ACTION_FAILED;
                }
                // Speed shrinks with the length: half the distance at half the speed takes the
                // same time as the full step.
                c->m_fDriveSpeedScale = factor;
            }
        }
        CPathfindInformation* s = c->m_pcPathfindInformation;
        s->ResetWayPointData();
        // One way point is two floats, and m_nWayPoints counts floats, hence 2. The array is
        // local, so the path data gets the result of CopyFloats instead of its address.
        const float point[2] = {end.x, end.y};
        s->m_pfWayPoints = CPathfindInformation::CopyFloats(point, 2);
        s->m_nWayPoints = 2;
        s->m_bClientPath = 1;
        s->m_oidOwner = c->m_idSelf;
        s->m_oidTarget = INVALID_OBJECT_ID;
        s->m_oidEndArea = area->m_idSelf;
        s->m_vEnd = end;
        s->m_vStart = from;
        s->m_nCurrentWayPoint = 0;
        s->m_nClientPathNumber = pathNumber;
        // Must come before DriveUpdateLocation, which picks the side-step rate by the current
        // animation.
        c->SetAnimation(DriveAnimation(flags));
    }
    const int result = c->DriveUpdateLocation(running);
    if (result == ACTION_IN_PROGRESS) {
        return ACTION_IN_PROGRESS;
    }
    if (result == ACTION_COMPLETE && repeat > 1) {
        // atan2 yields -180 to 180 degrees, and negative values are shifted up: -90 becomes 270
        // and is queued as 2700. Fractions of a degree are dropped. The orientation already
        // includes this step's turn, so with a turn flag each repeat turns a further 30 degrees.
        const float yaw = std::atan2(c->m_vOrientation.y, c->m_vOrientation.x) / kDegrees;
        int32_t degrees = static_cast<int32_t>(yaw);
        if (degrees < 0) {
            degrees += 360;
        }
        objactions::Params p;
        // The creature's own position serves as the claim, so AcceptClientPosition finds no
        // distance to correct if the creature hasn't moved by then.
        p.Float(c->m_vPosition.x);
        p.Float(c->m_vPosition.y);
        p.Int(degrees * 10);
        p.Int(pathNumber);
        p.Int(flags);
        p.Int(repeat - 1);
        p.Int(1);
        objactions::Back(c, kDriveAction, node->m_nGroupActionId, p);
        // Returns before the driving mark and the animation are reset, so movement runs on without
        // a break into the queued step.
        return ACTION_COMPLETE;
    }
    c->m_bDriving = 0;
    c->SetAnimation(10000);
    return result;
}

// Moves the creature along the stored way point by the distance this frame allows. It reports
// progress until the end is reached, and failure when the path data is missing or a creature or
// linked door stops it.
int CQVSCreature::DriveUpdateLocation(int running) {
    CQVSArea* area = GetArea();
    CPathfindInformation* s = m_pcPathfindInformation;
    // With no time passed there is nothing to move, and the step stays alive.
    if (m_nFrameDelta == 0) {
        return ACTION_IN_PROGRESS;
    }
    if (area == nullptr || s == nullptr || s->m_pfWayPoints == nullptr || s->m_nWayPoints < 2) {
        return ACTION_FAILED;
    }
    float rate = running ? GetRunRate() : GetWalkRate();
    if (m_nAnimation == kAnimSideLeft || m_nAnimation == kAnimSideRight) {
        rate = kSideStepRate;
    }
    // Milliseconds times thousandths per second, hence the million: 100 ms at a rate of 4000 and
    // scale 1 gives 0.4 units.
    const float step = static_cast<float>(m_nFrameDelta) * rate * m_fDriveSpeedScale / 1000000.0f;
    Vector end(s->m_pfWayPoints[0], s->m_pfWayPoints[1], 0.0f);
    end.z = area->ComputeHeight(end, 1);
    const Vector from = m_vPosition;
    const float dx = end.x - from.x;
    const float dy = end.y - from.y;
    const float left = std::sqrt(dx * dx + dy * dy);
    Vector to = end;
    int result = ACTION_COMPLETE;
    // Here the remaining distance is greater than a step of zero or more, so the division below
    // can't be by zero. Otherwise the creature lands exactly on the end point rather than past it.
    if (left > step) {
        to = from + Vector(dx, dy, 0.0f) * (step / left);
        to.z = area->ComputeHeight(to, 1);
        result = ACTION_IN_PROGRESS;
    }
    CQVSArea::SearchState state = CQVSArea::SearchStateFor(s);
    if (!area->NoCreaturesOnLine(from, to, &state, 0, nullptr, 0, nullptr)) {
        return ACTION_FAILED;
    }
    AutoCloseGUIPanels(1);
    UpdateSubareasOnMoveTo(from, to, 0, nullptr, 1);
    const uint64_t doorId = area->GetDoorCrossed(from, to);
    CQVSObject* found = doorId != INVALID_OBJECT_ID ? LookUpServerObject(doorId) : nullptr;
    CQVSDoor* door = found != nullptr ? found->AsQVSDoor() : nullptr;
    // Crossing a linked door whose open state isn't 0 posts an event to the door with this
    // creature's id and ends the step. The position is left unchanged, since SetPosition is not
    // reached.
    if (door != nullptr && door->GetIsLinked() && door->GetOpenState() != 0) {
        CScriptEvent* event = new CScriptEvent();
        event->m_nType = 30;
        event->SetObjectID(0, m_idSelf);
        PostAIEvent(0, m_idSelf, doorId, CServerAIMaster::EVENT_SIGNAL_EVENT, event);
        return ACTION_FAILED;
    }
    SetPosition(to, 1, 0, 0);
    return result;
}
