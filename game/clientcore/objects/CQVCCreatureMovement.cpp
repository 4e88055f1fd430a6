// The client creature's movement: the server's way points, smoothing toward
// the server position, speed scaling of walk and run cycles, turning, head
// tracking, the server sync handlers and the step of a creature under the
// player's direct control.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "AnimationTime.h"
#include "C2DA.h"
#include "CGameObjectArray.h"
#include "COzmObject.h"
#include "COzmScene.h"
#include "CQVCAnimBase.h"
#include "CQVCArea.h"
#include "CQVCCreature.h"
#include "CQVCCreatureServices.h"
#include "CQVCModule.h"
#include "CQVCObjectServices.h"
#include "CQVRules.h"
#include "Quaternion.h"
#include "CQelSoundSource.h"
#include "CTwoDimArrays.h"
#include "CWalkHitInfo.h"
#include "CWorldTimer.h"

// Takes the server's paths, positions and facings and turns them into what the creature shows on
// the client. EvaluateNewWayPoints stores a path it can follow from where the creature stands. The
// position handler then eases the creature over, derives a speed factor from the path still ahead,
// rescales the playing cycle to match and finally turns the body. Facings are only stored by the
// handlers and the lock; RotateCreatureToOrientation applies them frame by frame.
// SetPrecalculatedPosition is the separate route for direct control, which tests the walk mesh
// itself and reports the result back to the server.
float fCombatTurnSpeed = 900.0f;
CQelString g_sHeadTurnBone;

namespace {

// Degrees per radian: YawOf multiplies by it, and the combat turn divides by it to get back to
// radians for RotateAboutZ.
const float kCreatureMovementDegrees = 57.29578f;
// Compared with squared distances, so it stands for a real distance of about 0.003.
const float kNear = 0.00001f;

// Null until the rules and their tables exist, so each caller has to check the result before a
// lookup.
C2DA* CreatureMovementAppearanceTable() {
    return g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->m_pAppearanceTable
                                                                     : nullptr;
}

float HorizontalDistanceSquared(const Vector& a, const Vector& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

float DistanceSquared(const Vector& a, const Vector& b) {
    const Vector d = a - b;
    return dot(d, d);
}

// Heading in degrees, -180 to 180.
float YawOf(const Vector& v) {
    return std::atan2(-v.x, v.y) * kCreatureMovementDegrees;
}

// Drops the height, so that turning depends only on the horizontal direction. A purely vertical
// vector becomes zero and must not be normalized, which is why callers check the length first.
Vector Flatten(const Vector& v) {
    return Vector(v.x, v.y, 0.0f);
}

// A positive angle turns counterclockwise seen from above, the same sense in which YawOf grows:
// (0, 1) has yaw 0, and a quarter turn makes it (-1, 0), whose yaw is 90.
Vector RotateAboutZ(const Vector& v, float radians) {
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return Vector(v.x * c - v.y * s, v.x * s + v.y * c, v.z);
}

int ServerExists() {
    return g_cQVCObjectServices.ServerExists != nullptr && g_cQVCObjectServices.ServerExists();
}

// Gives null for the invalid id, a missing table or an id the table doesn't know, so callers need
// a single null check.
CQVCObject* CreatureMovementFindObject(uint64_t id) {
    CGameObjectArray* table =
        g_cQVCObjectServices.GetGameObjectArray != nullptr ? g_cQVCObjectServices.GetGameObjectArray() : nullptr;
    CGameObject* found = nullptr;
    if (table == nullptr || id == CGameObjectArray::INVALIDOBJID ||
        table->GetGameObject(id, found) != CGameObjectArray::SUCCESS || found == nullptr) {
        return nullptr;
    }
    return found->AsQVCObject();
}

// A null area gives an empty name rather than a failure.
CQelString AreaName(CQVCArea* area) {
    CQelString name;
    if (area != nullptr) {
        area->m_cAreaResRef.CopyToString(name);
    }
    return name;
}

// The animations a turn in place may start from.
bool TurnsInPlace(uint16_t a) {
    return a == 10000 || a == 10001 || a == 10030 || (a >= 10038 && a <= 10042) || a == 10053 || a == 10054 ||
           a == 10154 || a == 10155;
}

// Animations the server may name in a sync but which the animation handler doesn't start. The
// speed that comes with them is still taken over.
bool SyncIgnored(uint16_t a) {
    return a == 10006 || a == 10008 || a == 10009 || a == 10011 || a == 10012 || a == 10014 || a == 10109 ||
           a == 10156;
}

}  // namespace

// ---- Way points ----------------------------------------------------------------

void CQVCCreature::SetWayPoints(uint16_t count, const Vector* points) {
    // The array is reallocated only when the count changes; otherwise the points are overwritten
    // in place. Pointers from the way point getters therefore dangle after a change of count, and
    // points must not lie in the creature's own array unless the count is the same.
    if (count != m_nWayPointCount) {
        delete[] m_pWayPoints;
        m_pWayPoints = count != 0 ? new Vector[count] : nullptr;
        m_nWayPointCount = count;
    }
    for (uint16_t i = 0; i < count; ++i) {
        m_pWayPoints[i] = points[i];
    }
    // The current way point is a pointer into the array, so it has to be set again after every
    // replacement. Each new path starts at its first point.
    m_pCurrentWayPoint = count != 0 ? m_pWayPoints : nullptr;
}

// The array is lent, not copied. An index of 0 can mean the first point or no current point, so
// the count has to be checked as well.
void CQVCCreature::GetWayPoints(uint16_t& count, const Vector*& points, uint16_t& index) const {
    count = m_nWayPointCount;
    points = m_pWayPoints;
    index = m_pCurrentWayPoint != nullptr ? static_cast<uint16_t>(m_pCurrentWayPoint - m_pWayPoints) : 0;
}

Vector* CQVCCreature::GetStartWayPoint() {
    return m_nWayPointCount != 0 ? m_pWayPoints : nullptr;
}

Vector* CQVCCreature::GetCurrentWayPoint() {
    return m_pCurrentWayPoint;
}

Vector* CQVCCreature::GetEndWayPoint() {
    return m_nWayPointCount != 0 ? m_pWayPoints + (m_nWayPointCount - 1) : nullptr;
}

// Stops on the last point instead of running past it: returns 0 there and when there is no path, 1
// when it has advanced.
int CQVCCreature::MoveToNextWayPoint() {
    if (m_pCurrentWayPoint == nullptr || m_pCurrentWayPoint >= GetEndWayPoint()) {
        return 0;
    }
    ++m_pCurrentWayPoint;
    return 1;
}

// Only a result of 1 counts as clear. Without an area nothing is clear, so callers fall through to
// their next choice.
int CQVCCreature::LineClear(const Vector& from, const Vector& to) {
    CWalkHitInfo hit;
    return m_pArea != nullptr && m_pArea->TestDirectLine(m_idSelf, from, to, kPathTestRadius, 0.0f, 0, &hit) == 1;
}

void CQVCCreature::EvaluateNewWayPoints(uint16_t count, const Vector* points, uint8_t pathId,
                                        const Vector& serverPosition) {
    // A list is stale when it carries neither the path the creature follows
    // nor the one the server named last; the id of an accepted list becomes
    // the creature's own, so its later updates pass.
    if (m_bPathIdCheck && pathId != 0 && pathId != m_nPathIds[1] && pathId != m_nPathIds[2]) {
        return;
    }
    m_nPathIds[1] = pathId;
    // The edits below work on a copy, so the caller's points stay as they are and the old path
    // remains readable until SetWayPoints replaces it.
    std::vector<Vector> list(points, points + count);
    if (count >= 1 && m_pArea != nullptr) {
        if (LineClear(m_vPosition, points[0])) {
            // Taken as it is.
        } else if (LineClear(m_vPosition, serverPosition)) {
            // The first point is hidden from the creature but the server's position is not, so the
            // path is entered through that position and becomes one point longer.
            list.insert(list.begin(), serverPosition);
        } else {
            // Looks for the first later point the creature can reach directly and drops those
            // before it. With five points of which index 2 is the first clear one, the path
            // becomes points 2, 3 and 4.
            int start = -1;
            for (int i = 1; i < count && start < 0; ++i) {
                if (LineClear(m_vPosition, points[i])) {
                    start = i;
                }
            }
            Vector* oldEnd = GetEndWayPoint();
            if (start >= 0) {
                list.assign(points + start, points + count);
            } else if (oldEnd != nullptr && m_pCurrentWayPoint != nullptr && LineClear(*oldEnd, points[count - 1])) {
                // No new point is reachable, but the end of the old path has a clear line to the
                // new end. The creature finishes what is left of its old path, end included, and
                // goes on from there.
                list.assign(m_pCurrentWayPoint, oldEnd + 1);
                list.push_back(points[count - 1]);
            } else {
                // Nothing connects the creature to the new path, so it jumps to the server's
                // position without smoothing and follows the list as sent.
                SetPosition(serverPosition);
                m_vDesiredPosition = serverPosition;
                SetGroundNormal(Vector(0.0f, 0.0f, 0.0f));
            }
        }
    }
    const CQVCCreatureServices& s = g_cQVCCreatureServices;
    if (s.GetCaptureEvents != nullptr && s.GetCaptureEvents() && s.WriteCaptureLine != nullptr) {
        CWorldTimer* timer =
            g_cQVCObjectServices.GetWorldTimer != nullptr ? g_cQVCObjectServices.GetWorldTimer() : nullptr;
        const int ms = timer != nullptr ? static_cast<int>(timer->GetSnapshotTime() / 1000) : 0;
        char line[160];
        std::snprintf(line, sizeof(line), "%d %c %x %f %f %f\n", ms, 'Y', static_cast<unsigned>(m_idSelf),
                      static_cast<double>(m_vPosition.x), static_cast<double>(m_vPosition.y),
                      static_cast<double>(m_vPosition.z));
        s.WriteCaptureLine(line);
    }
    SetWayPoints(static_cast<uint16_t>(list.size()), list.data());
    // Lets the speed factor climb twice as fast, by frame time over 500 instead of over 1000.
    m_nSpeedRampStep = 1;
}

// ---- Smoothing and speed -----------------------------------------------------------

void CQVCCreature::MoveCreatureToPosition(const Vector& target) {
    const uint32_t left = m_nSmoothingTimeLeft;
    const uint32_t frame = m_nFrameTime;
    if (left > frame) {
        m_nSmoothingTimeLeft = left - frame;
        // A gap too small to see, or one of 6 or more horizontally, isn't smoothed: the creature
        // is put on the target and the remaining smoothing time is dropped.
        if (DistanceSquared(target, m_vPosition) >= kNear && HorizontalDistanceSquared(target, m_vPosition) < 36.0f) {
            const float share = static_cast<float>(left - frame) / static_cast<float>(left);
            SetPosition(target + share * (m_vPosition - target));
            return;
        }
    }
    m_nSmoothingTimeLeft = 0;
    SetPosition(target);
}

// Returns the share of full speed for this frame. It reads the last result from m_fSpeedFactor,
// which the caller must store again, and measures from m_vDesiredPosition, which must already hold
// the new server position. Without a current way point the factor is 0, and so is the cycle speed
// built from it.
float CQVCCreature::ComputeSpeedFactor(float distance) {
    if (m_pCurrentWayPoint == nullptr) {
        return 0.0f;
    }
    float remaining = std::sqrt(HorizontalDistanceSquared(m_vDesiredPosition, *m_pCurrentWayPoint));
    for (const Vector* p = m_pCurrentWayPoint; p < GetEndWayPoint(); ++p) {
        remaining += std::sqrt(HorizontalDistanceSquared(p[0], p[1]));
    }
    // The caller passes the cycle's table distance times 1000, so x is half that distance: a table
    // value of 4 arrives as 4000 and gives 2. Slowing down starts once no more than x of the path
    // remains.
    const float x = distance * 1000.0f / 2000000.0f;
    // A cycle of no length gives no ratio to slow by.
    if (x <= 0.0f) {
        return 1.0f;
    }
    float factor = 1.0f;
    if (x >= remaining) {
        const float q = remaining / x;
        // The square root makes the creature brake late. With x at 2 and 0.5 of the path left, q
        // is 0.25 and the factor 0.5, less the frame's seconds. Below a q of 0.01 the root is
        // replaced by 0.1, its value at that limit.
        factor = (q >= 0.01f ? std::sqrt(q) : 0.1f) - FrameSeconds();
    }
    if (m_fSpeedFactor <= 1.0f) {
        // Limits how much the factor may rise in one frame. From 0.3 with a frame time of 50, it
        // can reach 0.4 while the ramp step is 1 and 0.35 otherwise. Slowing down is not limited.
        const float ramp = m_fSpeedFactor + static_cast<float>(m_nFrameTime) / (m_nSpeedRampStep == 1 ? 500.0f : 1000.0f);
        factor = factor < ramp ? factor : ramp;
    }
    // The floor keeps a creature that still has a way point from stalling just before it arrives.
    return factor > 0.1f ? factor : 0.1f;
}

void CQVCCreature::ComputeZValue(CQVCArea* area, Vector& point, float, const Vector&) {
    if (!ServerExists() || g_cQVCCreatureServices.ComputeHeight == nullptr) {
        return;
    }
    // Clears the old height so the query doesn't start from it. Without a server the point keeps
    // the height it came with.
    point.z = 0.0f;
    point.z = g_cQVCCreatureServices.ComputeHeight(AreaName(area), point);
}

void CQVCCreature::SetPosition(const Vector& position) {
    m_vPosition = position;
    // While an out-of-place animation is active the model isn't moved along. The creature's own
    // position and its walk mesh are updated all the same.
    if (m_pAnimBase != nullptr && !m_bOutOfPlaceActive) {
        m_pAnimBase->SetPosition(position);
    }
    UpdateWalkMesh();
}

// ---- Turning and head tracking ---------------------------------------------------

void CQVCCreature::SetDesiredOrientationForLock() {
    CQVCObject* target = CreatureMovementFindObject(m_oidOrientationLockTarget);
    if (target == nullptr) {
        SetOrientation(m_vOrientation);
        return;
    }
    const Vector toward = Flatten(target->m_vPosition - m_vPosition);
    if (DistanceSquared(target->m_vPosition, m_vPosition) >= kNear && dot(toward, toward) > 0.0f) {
        m_vStandingFacing = normalize(toward);
    }
}

// Turns the creature by one frame's worth toward the direction, so it has to be called again until
// the facing is reached. Without a server object, or while the creature is debilitated or down, it
// doesn't turn at all.
void CQVCCreature::RotateCreatureToOrientation(const Vector& direction) {
    const CQVCCreatureServices& s = g_cQVCCreatureServices;
    CQVSObject* server = GetServerObject();
    if (server == nullptr) {
        return;
    }
    if ((s.IsDebilitated != nullptr && s.IsDebilitated(server)) ||
        (g_cQVCObjectServices.IsCreatureDown != nullptr && g_cQVCObjectServices.IsCreatureDown(server))) {
        return;
    }
    Vector serverFacing;
    if (s.GetCombatFacing != nullptr && s.GetCombatFacing(server, &serverFacing)) {
        // Starts from the server's combat facing, not the one shown. The difference is wrapped so
        // the creature turns the short way: from yaw 170 to -170 the raw -340 becomes 20.
        float turn = YawOf(direction) - YawOf(serverFacing);
        while (turn > 180.0f) {
            turn -= 360.0f;
        }
        while (turn < -180.0f) {
            turn += 360.0f;
        }
        const float limit = static_cast<float>(m_nFrameTime) * fCombatTurnSpeed;
        turn = turn > limit ? limit : (turn < -limit ? -limit : turn);
        Vector facing = serverFacing;
        if (!(quaternionidentityoptimization && turn == 0.0f)) {
            facing = RotateAboutZ(serverFacing, turn / kCreatureMovementDegrees);
        }
        if (s.SetServerOrientation != nullptr) {
            // The server and the shown creature get the same facing, so the next frame continues
            // from where this one ended.
            s.SetServerOrientation(server, facing);
        }
        SetOrientation(facing);
        return;
    }
    const Vector flat = Flatten(direction);
    if (dot(flat, flat) <= 0.0f) {
        return;
    }
    const Vector t = normalize(flat);
    const Vector o = m_vOrientation;
    // The cosine of the angle still to turn, as long as m_vOrientation is flat and of unit length.
    // The sign below comes from the cross product: 1 for a counterclockwise turn, -1 for a
    // clockwise one.
    const float c = dot(t, o);
    const float sign = t.y * o.x - o.y * t.x >= 0.0f ? 1.0f : -1.0f;
    if (c < 1.0f && std::fabs(YawOf(o) - YawOf(t)) > 15.0f && TurnsInPlace(m_nCurrentAnimation)) {
        if (m_nCurrentAnimation == 10053 || m_nCurrentAnimation == 10054) {
            AbortFireForgetAnimation(0);
        }
        // Read after the abort above, so the choice below goes by whatever animation is current
        // then.
        const uint16_t a = m_nCurrentAnimation;
        const bool typeOne = m_pAnimBase != nullptr && m_pAnimBase->m_nCreatureType == 1;
        const bool standing = a == 10000 || a == 10030 || (a >= 10038 && a <= 10042) || a == 10154 || a == 10155;
        // Animation 10001 gets a turn animation on any creature, the standing ones only on
        // creature type 1. A clockwise turn plays 368, a counterclockwise one 367.
        if (a == 10001 || (standing && typeOne)) {
            AddFireForgetAnimation(sign < 0.0f ? 368 : 367, nullptr, 0);
        }
    }
    // Wide turns go faster than narrow ones, within 0.55 and 1. At 90 degrees c is 0 and the 3 is
    // cut to 1; at 30 degrees c is about 0.87 and the 0.4 is raised to 0.55. Animation 10004
    // doubles the rate before the limits apply.
    float rate = (1.0f - c) * 3.0f;
    if (m_nCurrentAnimation == 10004) {
        rate *= 2.0f;
    }
    rate = rate < 0.55f ? 0.55f : (rate > 1.0f ? 1.0f : rate);
    // The step is in radians: a frame time of 50 at rate 1 gives 0.2, about 11 degrees.
    const float step = static_cast<float>(m_nFrameTime) * rate * 4000.0f / 1000000.0f;
    // When the angle left is no larger than the step, the target direction is taken exactly, so
    // the creature doesn't swing back and forth across it.
    Vector facing = std::cos(step) <= c ? t : RotateAboutZ(o, sign * step);
    facing = Flatten(facing);
    if (dot(facing, facing) > 0.0f) {
        SetOrientation(normalize(facing));
    }
}

// Callers that ignore the result set the value to 0 beforehand and treat 0 as no distance.
int CQVCCreature::AppearanceFloat(const char* column, float& value) {
    C2DA* table = CreatureMovementAppearanceTable();
    return table != nullptr && table->GetFLOATEntry(GetAppearanceType(), CQelString(column), &value);
}

float CQVCCreature::GetHeadTurnHorizontal() {
    float value = 40.0f;
    return AppearanceFloat("HEAD_ARC_H", value) ? value : 40.0f;
}

float CQVCCreature::GetHeadTurnVertical() {
    float value = 30.0f;
    return AppearanceFloat("HEAD_ARC_V", value) ? value : 30.0f;
}

// Returns 1 only when tracking of a new target has begun. A 0 can mean blocked, already tracking
// that target, ended, or out of range, and in the last case the earlier target is still tracked.
int CQVCCreature::LookAt(uint64_t id, float range) {
    if (m_bLookAtBlocked || id == m_oidLookAtTarget || m_bOutOfPlacePlayed || m_pAppearance == nullptr) {
        return 0;
    }
    COzmObject* head = GetModel(254, 0);
    COzmObject* body = GetModel(255, 0);
    if (head == nullptr && body == nullptr) {
        return 0;
    }
    C2DA* table = CreatureMovementAppearanceTable();
    int headTrack = 0;
    // The invalid id is how a caller ends tracking. An appearance without head tracking ends it in
    // the same way, whatever id is asked for.
    if (table == nullptr || !table->GetINTEntry(GetAppearanceType(), CQelString("HEADTRACK"), &headTrack) ||
        headTrack == 0 || id == INVALID_OBJECT_ID) {
        m_oidLookAtTarget = INVALID_OBJECT_ID;
        for (COzmObject* model : {head, body}) {
            if (model != nullptr) {
                model->EndLookAtAnimate();
            }
        }
        return 0;
    }
    CQVCObject* target = CreatureMovementFindObject(id);
    COzmObject* targetModel = target != nullptr ? target->GetModel(255, 0) : nullptr;
    if (targetModel == nullptr || DistanceSquared(target->m_vPosition, m_vPosition) > range * range) {
        return 0;
    }
    // A bone named in g_sHeadTurnBone goes before the appearance's own; "hturn_g" is used when
    // neither gives a name.
    CQelString bone = g_sHeadTurnBone;
    if (bone.CStr()[0] == 0 &&
        (!table->GetCQelStringEntry(GetAppearanceType(), CQelString("HEADBONE"), &bone) || bone.CStr()[0] == 0)) {
        bone = "hturn_g";
    }
    const float arcH = GetHeadTurnHorizontal();
    const float arcV = GetHeadTurnVertical();
    // Creatures are looked at by their camera hook, other objects by the point that carries the
    // model's own name.
    const char* point = target->AsQVCCreature() != nullptr ? "CAMERAHOOK" : targetModel->GetName();
    m_oidLookAtTarget = id;
    for (COzmObject* model : {head, body}) {
        if (model != nullptr) {
            model->BeginLookAtAnimate(targetModel, point, bone.CStr(), arcH, arcV, 0.25f, range);
        }
    }
    return 1;
}

void CQVCCreature::SetRunLooksAwful(int flag) {
    if (m_pAnimBase != nullptr) {
        m_pAnimBase->m_bRunLooksAwful = flag;
    }
}

// ---- Server sync -----------------------------------------------------------------------

void CQVCCreature::TurnTowardFacing(uint16_t animation) {
    RotateCreatureToOrientation(AnimationStationary(animation) ? m_vStandingFacing : m_vMovingFacing);
}

void CQVCCreature::ClientServerSyncHandler_Animation(int animation, float speed) {
    // The speed is taken before the animation is checked, so a sync that only changes the speed of
    // the running animation still takes effect.
    if (AnimationTime::PlayableSpeed(speed)) {
        m_fAnimationSpeed = speed;
    }
    const uint16_t a = static_cast<uint16_t>(animation);
    if (SyncIgnored(a) || a == m_nCurrentAnimation) {
        return;
    }
    if (AnimationFireAndForget(a)) {
        AddFireForgetAnimation(a, nullptr, 0);
    } else {
        SetAnimation(a, 0, 0);
    }
}

void CQVCCreature::ClientServerSyncHandler_Orientation(const Vector& orientation) {
    // A zero vector can't be normalized. The stored facings then stay, and the creature goes on
    // turning toward them.
    if (dot(orientation, orientation) > 0.0f) {
        m_vStandingFacing = normalize(orientation);
        m_vMovingFacing = m_vStandingFacing;
    }
    TurnTowardFacing(m_nCurrentAnimation);
}

// Plays the pause-sync animation in place of the current one, scaled by the walk distance and
// started at the same point of its cycle so the legs don't jump. The caller must have checked
// m_pAnimBase.
void CQVCCreature::PlayPauseSync(float factor, float rate) {
    const uint16_t pause = m_nPauseSyncAnimation;
    float walk = 0.0f;
    AppearanceFloat("WALKDIST", walk);
    const float length2 = m_pAnimBase->GetAnimationLength(pause);
    const float distance2 = walk * 1000.0f;
    const float scale = distance2 != 0.0f && length2 != 0.0f ? (rate / 1000.0f) / (distance2 / length2) : 0.0f;
    const float time = m_pAnimBase->GetAnimationTime(m_nCurrentAnimation);
    const float length = m_pAnimBase->GetAnimationLength(m_nCurrentAnimation);
    const float start = time > 0.0f && length != 0.0f ? (time / length * length2) / 1000.0f : 0.0f;
    m_pAnimBase->SetAnimation(pause, factor * scale, 0, start);
}

void CQVCCreature::ClientServerSyncHandler_Position(const Vector& position, int animation, float serverFactor) {
    const uint16_t a = static_cast<uint16_t>(animation);
    // Has to be set before the speed factor is computed, which measures the remaining path from
    // this position and not from the smoothed one.
    m_vDesiredPosition = position;
    MoveCreatureToPosition(position);
    SetGroundNormal(Vector(0.0f, 0.0f, position.z));
    // A stationary animation ends here: it has no cycle to scale, and the facing is left to the
    // orientation handler.
    if (AnimationStationary(a)) {
        return;
    }
    float rate = 0.0f;
    float distance = 0.0f;
    if (AnimationWalking(a)) {
        rate = m_fWalkRate;
        AppearanceFloat("WALKDIST", distance);
    } else if (AnimationRunning(a)) {
        rate = m_fRunRate;
        if (m_pAnimBase != nullptr && m_pAppearance != nullptr) {
            m_pAnimBase->m_bRunLooksAwful = m_pAppearance->GetRunLooksAwfulRate() > rate ? 1 : 0;
        }
        AppearanceFloat("RUNDIST", distance);
    }
    distance *= 1000.0f;
    const float factor = ComputeSpeedFactor(distance);
    m_fSpeedFactor = factor;
    if (m_pAnimBase != nullptr) {
        const uint16_t current = m_nCurrentAnimation;
        float length = m_pAnimBase->GetAnimationLength(current);
        // The playback speed at which the feet cover the ground the creature covers. With a table
        // distance of 1.6, a cycle length of 1000 and a rate of 3200, it is 3.2 / 1.6 = 2. A
        // missing distance or length gives 0 rather than a division by zero.
        float scale = distance != 0.0f && length != 0.0f ? (rate / 1000.0f) / (distance / length) : 0.0f;
        if (serverFactor < 0.5f && a == 10004) {
            PlayPauseSync(factor, rate);
        } else {
            const uint16_t pause = m_nPauseSyncAnimation;
            const float pauseLength = m_pAnimBase->GetAnimationLength(pause);
            // With the flag set, the speed is worked out from the walk distance and the pause-sync
            // animation's length instead of the run's own values.
            if (m_pAnimBase->m_bRunLooksAwful == 1) {
                float walk = 0.0f;
                AppearanceFloat("WALKDIST", walk);
                walk *= 1000.0f;
                scale = walk != 0.0f && pauseLength != 0.0f ? (rate / 1000.0f) / (walk / pauseLength) : 0.0f;
            }
            const float time = m_pAnimBase->GetAnimationTime(pause);
            // Carries the phase over from the pause-sync animation, in seconds. At 400 of 800 with
            // a current length of 1200, the cycle starts at 0.6.
            const float start = time > 0.0f && pauseLength != 0.0f ? (time / pauseLength * length) / 1000.0f : 0.0f;
            m_pAnimBase->SetAnimation(current, factor * scale, 0, start);
        }
    }
    if (m_pLoopingSound != nullptr) {
        m_pLoopingSound->SetPosition(position, 1.5f);
    }
    if (CQelSoundSource* voice = GetVocalization()) {
        voice->SetPosition(position, 1.5f);
    }
    TurnTowardFacing(a);
}

// ---- The player's step -----------------------------------------------------------------

int CQVCCreature::SetPrecalculatedPosition(const Vector& target) {
    const CQVCCreatureServices& s = g_cQVCCreatureServices;
    CQVSObject* server = GetServerObject();
    if (server != nullptr) {
        const int debilitated = s.IsDebilitated != nullptr && s.IsDebilitated(server);
        const uint32_t aiState = s.GetAIState != nullptr ? s.GetAIState(server) : 0;
        if (debilitated || (aiState & 0x2) == 0) {
            return 1;
        }
    }
    if (IsDriveAnimationBlocked()) {
        return 1;
    }
    CQVCModule* module = g_cQVCObjectServices.GetModule != nullptr ? g_cQVCObjectServices.GetModule() : nullptr;
    CQVCArea* area = module != nullptr ? module->m_pArea : nullptr;
    if (m_nMovementMode != 1 || area == nullptr) {
        return 1;
    }
    const float radius = server != nullptr && s.BeginPlayerStep != nullptr ? s.BeginPlayerStep(server) : 0.5f;
    Vector candidate = target;
    Vector start = m_vPosition;
    const Vector toward = target - m_vPosition;
    const Vector d = dot(toward, toward) > 0.0f ? normalize(toward) : Vector(0.0f, 0.0f, 0.0f);
    // Horizontal and at right angles to the step, pointing to its left. The contact normals are
    // measured against it to tell on which side the obstacle lies.
    const Vector p(-d.y, d.x, 0.0f);
    int result = 0;
    int havePrevious = 0;
    float previousSide = 0.0f;
    // Each pass tests the line and, when it is blocked, bends the candidate for the next pass.
    // Only a result of 1 is accepted after the loop, so a candidate changed in the last pass is
    // never used untested.
    for (int attempt = 0; attempt < 6; ++attempt) {
        CWalkHitInfo hit;
        result = area->TestDirectLine(m_idSelf, start, candidate, radius, 1.0f, 0, &hit);
        // A result of -3 may be a friend in the way. If BumpFriends reports success the line is
        // tested again, and if it is still blocked from an unsafe start, once more from a safe
        // location nearby.
        if (result == -3 && server != nullptr && s.BumpFriends != nullptr &&
            s.BumpFriends(server, hit.m_oidObject, start, candidate)) {
            // Cleared before each new test, so contact data from the earlier hit can't steer the
            // slide.
            hit = CWalkHitInfo();
            result = area->TestDirectLine(m_idSelf, start, candidate, radius, 1.0f, 0, &hit);
            if (result == -3 && s.TestSafeLocationPoint != nullptr && !s.TestSafeLocationPoint(server, start)) {
                Vector safe = start;
                if (s.ComputeSafeLocation != nullptr && s.ComputeSafeLocation(server, start, -1.01f, &safe)) {
                    start = safe;
                }
                hit = CWalkHitInfo();
                result = area->TestDirectLine(m_idSelf, start, candidate, radius, 1.0f, 0, &hit);
            }
        }
        if (result != -1 && result != -2 && result != -3) {
            break;
        }
        if (hit.m_nResult == 0) {
            continue;
        }
        const Vector n = hit.m_vNormal;
        const float side = p.x * n.x + p.y * n.y;
        // The obstacle is now on the other side from the last pass, which means the creature is
        // between two of them.
        const bool opposite = havePrevious && ((side >= 0.0f) != (previousSide >= 0.0f));
        if (hit.m_nContactKind == CWalkHitInfo::CONTACT_EDGE) {
            if (opposite) {
                const Vector v = hit.m_vContact2 - hit.m_vContact1;
                candidate = dot(p, v) < 0.0f ? start + 0.03f * p : start - 0.03f * p;
            } else {
                // At an edge the forward step is given up for a small sidestep of 0.06 toward the
                // side the normal points to. Between two edges it is 0.03, with the side taken
                // from the line between the contact points.
                candidate = side >= 0.0f ? start + 0.06f * p : start - 0.06f * p;
            }
            candidate.z = m_vPosition.z;
        } else {
            if (opposite) {
                // Sliding along one wall would only lead into the other, so the step ends here as
                // blocked.
                break;
            }
            const Vector h = hit.m_vStopPosition;
            const float along = dot(candidate - h, n);
            if (DistanceSquared(h, m_vPosition) <= DistanceSquared(candidate, m_vPosition)) {
                // Removes the part of the step that goes into the wall and keeps the part along
                // it. With the stop at (0, 0), a normal of (0, -1) and a candidate of (1, 0.5),
                // along is -0.5 and the candidate becomes (1, 0).
                candidate = candidate - along * n;
            } else {
                candidate = candidate + along * n;
            }
        }
        havePrevious = 1;
        previousSide = side;
    }
    if (result != 1) {
        return 0;
    }
    // Kept because the subarea update needs both ends of the step, and SetPosition overwrites the
    // first.
    const Vector old = m_vPosition;
    if (ServerExists()) {
        if (s.ComputeHeight != nullptr) {
            candidate.z = s.ComputeHeight(AreaName(area), candidate);
        }
        if (server != nullptr && s.UpdateSubareasOnMoveTo != nullptr) {
            s.UpdateSubareasOnMoveTo(server, old, candidate);
        }
    }
    SetPosition(candidate);
    // Keeps the desired position on the spot just reached, since ComputeSpeedFactor measures from
    // it.
    m_vDesiredPosition = candidate;
    if (s.UpDatePlayerPosition != nullptr && ServerExists()) {
        s.UpDatePlayerPosition(m_idSelf, candidate, m_vOrientation);
    }
    if (s.PartyProcessPoint != nullptr) {
        s.PartyProcessPoint(candidate, YawOf(m_vOrientation), radius);
    }
    return 1;
}

// ---- Renderer callbacks ----------------------------------------------------------------

namespace {

int RadiusOf(COzmObject* model, const char* column, float* out) {
    *out = 0.0f;
    // The cast isn't checked, so the model's external data must be a CQVCObject or null.
    CQVCObject* object = model != nullptr ? static_cast<CQVCObject*>(model->GetExternalData()) : nullptr;
    CQVCCreature* creature = object != nullptr ? object->AsQVCCreature() : nullptr;
    C2DA* table = CreatureMovementAppearanceTable();
    if (creature == nullptr || table == nullptr) {
        return 0;
    }
    // The radius is reset to 0 on a failed lookup, so a caller that ignores the result still reads
    // a defined value.
    const int found = table->GetFLOATEntry(creature->GetAppearanceType(), CQelString(column), out);
    if (!found) {
        *out = 0.0f;
    }
    return found;
}

}  // namespace

int GetPersonalRadius(COzmObject* model, const char*, float* out) {
    return RadiusOf(model, "PERSPACE", out);
}

int GetCreatureRadius(COzmObject* model, const char*, float* out) {
    return RadiusOf(model, "CREPERSPACE", out);
}

// Always reports success with an empty path, so callers have to go by the count and not touch the
// points.
int GetPath(COzmObject*, const char*, CreaturePath* out) {
    out->m_nCount = 0;
    out->m_pPoints = nullptr;
    return 1;
}

// Without a server there is no hit. The point may be null and is written only on a hit; the hit
// info is never filled.
int SceneHitCheck(COzmScene*, const Vector& start, const Vector& end, Vector* point, CHitInfo*) {
    // The render scene answers no segment test of its own yet, so the
    // rooms' walkmeshes decide; the point is the nearest room hit.
    const CQVCCreatureServices& s = g_cQVCCreatureServices;
    if (!ServerExists() || s.CheckRooms == nullptr) {
        return 0;
    }
    Vector at;
    if (!s.CheckRooms(start, end, &at)) {
        return 0;
    }
    if (point != nullptr) {
        *point = at;
    }
    return 1;
}

// ---- Player drive ------------------------------------------------------------------------

void CQVCCreature::ResetCameraToFollow() {
    const CQVCCreatureServices& s = g_cQVCCreatureServices;
    // Only the party member at index 0 may move the camera; without the service no one does.
    if (s.GetPartyIndex == nullptr || s.GetPartyIndex(m_idSelf) != 0) {
        return;
    }
    CQVCModule* module = g_cQVCObjectServices.GetModule != nullptr ? g_cQVCObjectServices.GetModule() : nullptr;
    if (module == nullptr) {
        return;
    }
    // Free look is left before the follow target is cleared, and the input class changes only if
    // the camera really was in that mode.
    if (s.GetCameraMode != nullptr && s.GetCameraMode() == QV_CAMERA_MODE_FREELOOK) {
        module->RestoreCamera();
        if (s.SetInputClass != nullptr) {
            s.SetInputClass(0, 1);
        }
    }
    module->ClearFollowLookAtTarget();
}

float CQVCCreature::GetDriveAcceleration() {
    const CQVCCreatureServices& s = g_cQVCCreatureServices;
    CQVSObject* server = GetServerObject();
    // Without a server object the feat can't be looked up and counts as missing, so a creature
    // with the activity flag then gets the fixed 15.
    const int feat = server != nullptr && s.HasFeat != nullptr && s.HasFeat(server, 197);
    if ((m_nActivityFlags & 1) != 0 && !feat) {
        return 15.0f;
    }
    return m_pAppearance != nullptr ? m_pAppearance->m_fDriveAcceleration : 0.0f;
}
