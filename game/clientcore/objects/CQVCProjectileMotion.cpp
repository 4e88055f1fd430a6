// The projectile's steps in flight: the velocity and acceleration a step
// starts with, the per-frame move by the step's motion law, arrival and the
// hand-over to the next step.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "C2DA.h"
#include "CGameObjectArray.h"
#include "COzmObject.h"
#include "CQVCAnimBase.h"
#include "CQVCArea.h"
#include "CQVCObjectServices.h"
#include "CQVCProjectile.h"
#include "CQVCVisualEffect.h"
#include "CQVRules.h"
#include "CQVSpell.h"
#include "CQVSpellArray.h"
#include "CQelSound.h"
#include "CTwoDimArrays.h"
#include "Quaternion.h"
#include "WinRuntimeExtras.h"

namespace {

constexpr float kPi = 3.14159265358979f;
// Compared with squared lengths, so it stands for a distance of about 0.003 units.
constexpr float kProjectileMotionNear = 0.00001f;
constexpr uint8_t kGrenadeSoundGroup = 15;
// Speed, units per second, at which the spiral circles and its lead-in
// arrives.
constexpr float kSpiralSpeed = 7.5f;

float Seconds(uint32_t ms) {
    return static_cast<float>(ms) / 1000.0f;
}

}  // namespace

// Objects are kept by id and looked up anew at each use, because a target can vanish during the
// flight. Callers must expect null, also for an entry that is not a client object.
CQVCObject* CQVCProjectile::FindObject(uint64_t id) {
    CGameObjectArray* table = g_cQVCObjectServices.GetGameObjectArray != nullptr
                                  ? g_cQVCObjectServices.GetGameObjectArray()
                                  : nullptr;
    CGameObject* found = nullptr;
    if (table == nullptr || id == INVALID_OBJECT_ID ||
        table->GetGameObject(id, found) != CGameObjectArray::SUCCESS || found == nullptr) {
        return nullptr;
    }
    return found->AsQVCObject();
}

// The object must not be null. Without a model the fallback is used; with a model that lacks the
// target node, a point 1.25 above the object's position.
Vector CQVCProjectile::AimPointOf(CQVCObject* object, const Vector& fallback) {
    COzmObject* model = object->m_pAnimBase != nullptr ? object->m_pAnimBase->GetModel(255) : nullptr;
    if (model == nullptr) {
        return fallback;
    }
    Vector point;
    Quaternion unused;
    if (model->GetPartPosition(m_sTargetNode.CStr(), point, unused)) {
        return point;
    }
    return object->m_vPosition + Vector(0.0f, 0.0f, 1.25f);
}

// Needs a current step. Without an object the step's destination is a point in the world; with one
// it is an offset added to the object's aim point. The aim point is also stored in the step, where
// the arrival test and the facing read it.
Vector CQVCProjectile::ResolveTargetPoint() {
    CQVCObject* object = FindObject(m_pCurrentBehavior->m_oidObject);
    if (object == nullptr) {
        return m_pCurrentBehavior->m_vDestination;
    }
    m_pCurrentBehavior->m_vAimPoint = AimPointOf(object, m_vTargetPoint);
    return m_pCurrentBehavior->m_vDestination + m_pCurrentBehavior->m_vAimPoint;
}

// ---- Velocity and acceleration of a step ------------------------------------------------

void CQVCProjectile::SetProjectileVelAndAccel(const Vector& orientation) {
    CProjectileBehavior* step = m_pCurrentBehavior;
    if (step == nullptr) {
        return;
    }
    Vector destination = step->m_vDestination;
    if (m_oidTarget != INVALID_OBJECT_ID) {
        CQVCObject* target = FindObject(m_oidTarget);
        if (target == nullptr || target->m_nObjectType < OBJECT_TYPE_CREATURE) {
            destination = Vector(0.0f, 0.0f, 0.0f);
        } else if (target->m_pAnimBase == nullptr || target->m_pAnimBase->GetModel(255) == nullptr) {
            destination = m_vTargetPoint;
        } else {
            // While the target exists the step's destination is an offset from its aim point, as
            // in ResolveTargetPoint.
            destination = AimPointOf(target, m_vTargetPoint) + step->m_vDestination;
        }
    }
    const Vector d = destination - m_vPosition;
    // Callers must have put the step's duration into m_nTimer before this call.
    const float t = Seconds(m_nTimer);
    if (dot(d, d) <= kProjectileMotionNear) {
        m_vVelocity = Vector(0.0f, 0.0f, 0.0f);
        m_vAcceleration = Vector(0.0f, 0.0f, 0.0f);
        return;
    }
    const bool timed = t > 0.0f;
    switch (step->m_nKind) {
        case CProjectileBehavior::kHoming:
        case CProjectileBehavior::kSpiral:
        case CProjectileBehavior::kHomingThenThrowBack:
            // MoveProjectileAccelerating and MoveProjectileSpiral work out the velocity anew in
            // each frame, so for these kinds only the acceleration has to be prepared.
            m_vAcceleration = Vector(0.0f, 0.0f, 0.0f);
            break;
        case CProjectileBehavior::kBallistic:
            // Only the constant downward pull is set; the upward start speed comes out of
            // MoveProjectileAccelerating. For a level flight of 2 s it first gives about 9.81
            // upward, which brings the arc back down in time.
            m_vAcceleration = Vector(0.0f, 0.0f, -9.81f);
            break;
        case CProjectileBehavior::kAccelerating:
            m_vVelocity = Vector(0.0f, 0.0f, 0.0f);
            // From rest, a distance d takes the acceleration 2d/t². With d = 8 and t = 2 that is
            // 4, and half of 4 times 2² is 8 again.
            m_vAcceleration = timed ? (2.0f / (t * t)) * d : Vector(0.0f, 0.0f, 0.0f);
            break;
        case CProjectileBehavior::kBurstUp:
        case CProjectileBehavior::kBurst:
        case CProjectileBehavior::kLinkedBurstUp:
            LaunchBurst(d, t, orientation);
            break;
        case CProjectileBehavior::kLinked:
            m_vVelocity = Vector(0.0f, 0.0f, 0.0f);
            m_vAcceleration = Vector(0.0f, 0.0f, 0.0f);
            BindLinked();
            break;
        case CProjectileBehavior::kSpiralLeadIn: {
            if (!timed) {
                m_vVelocity = Vector(0.0f, 0.0f, 0.0f);
                m_vAcceleration = Vector(0.0f, 0.0f, 0.0f);
                break;
            }
            const Vector heading = normalize(Vector(orientation.x, orientation.y, 0.0f));
            const Vector arrival = kSpiralSpeed * heading;
            // Under constant acceleration the mean of start and end speed must be d/t, which gives
            // the start speed as 2d/t less the arrival speed. With d.x = 20, t = 2 and an arrival
            // speed of 7.5 the start is 12.5, and the mean is 10.
            m_vVelocity = (2.0f / t) * d - arrival;
            // An axis the projectile does not travel along gets no
            // acceleration rather than a division by zero.
            auto axis = [](float end, float start, float distance) {
                // Solves end² = start² + 2 · a · distance for a. In the example above this is
                // (56.25 - 156.25) / 40 = -2.5, which takes 12.5 down to 7.5 in 2 s.
                return distance != 0.0f ? (end * end - start * start) / (2.0f * distance) : 0.0f;
            };
            m_vAcceleration = Vector(axis(arrival.x, m_vVelocity.x, d.x), axis(arrival.y, m_vVelocity.y, d.y),
                                     kSpiralSpeed * heading.z);
            break;
        }
        default:
            m_vVelocity = Vector(0.0f, 0.0f, 0.0f);
            m_vAcceleration = Vector(0.0f, 0.0f, 0.0f);
            break;
    }
}

void CQVCProjectile::LaunchBurst(const Vector& d, float t, const Vector& orientation) {
    const uint8_t kind = m_pCurrentBehavior->m_nKind;
    const Vector n = normalize(orientation);
    // The clamp keeps a rounding error just beyond 1 from making acos return NaN. acos covers only
    // 0 to 180 degrees, so a negative y is mirrored: a heading along -y gives 90, then 270
    // degrees.
    float heading = std::acos(std::clamp(n.x, -1.0f, 1.0f));
    if (n.y < 0.0f) {
        heading = 2.0f * kPi - heading;
    }
    // Turns the launch by 0 to 89.9 degrees, in radians; the shared flag swaps the side for the
    // next burst of any projectile.
    const float offset = static_cast<float>(rand_wincompatible() % 900) / 10.0f * kPi / 180.0f;
    heading = bWentLeft ? heading - offset : heading + offset;
    bWentLeft = !bWentLeft;
    float z = 0.0f;
    if (kind == CProjectileBehavior::kBurst) {
        const int first = rand_wincompatible();
        // A plain burst may rise (0 to 0.99) or dip (0 to -0.49); the other burst kinds never
        // start downward.
        z = first % 2 != 0 ? static_cast<float>(rand_wincompatible() % 100) / 100.0f
                           : -static_cast<float>(rand_wincompatible() % 50) / 100.0f;
    } else {
        z = static_cast<float>(rand_wincompatible() % 100) / 100.0f;
    }
    const Vector direction = normalize(Vector(std::cos(heading), std::sin(heading), z));
    // The speed range grows with the logarithm of the distance. At 10 units 5 · ln(10) is cut to
    // 11, so the speed is a whole number from 3 to 14. Below 1 unit the logarithm is negative,
    // hence the absolute value, which keeps the divisor of the modulo at 1 or more. The finite
    // check and the cap keep the conversion to int in range.
    const double scaled = std::trunc(5.0 * std::log(static_cast<double>(magnitude(d))));
    const int spread = std::isfinite(scaled) ? static_cast<int>(std::min(std::fabs(scaled), 10000.0)) : 0;
    const float speed = static_cast<float>(rand_wincompatible() % (spread + 1) + 3);
    m_vVelocity = speed * direction;
    // Chosen so that the random launch still ends at the target after t. Along one axis with d =
    // 10, t = 2 and a launch speed of 3 this gives 2, and 3 · 2 + ½ · 2 · 2² = 10.
    m_vAcceleration = t > 0.0f ? (2.0f / (t * t)) * (d - t * m_vVelocity) : Vector(0.0f, 0.0f, 0.0f);
    COzmObject* model = GetModel(255, 0);
    if (kind != CProjectileBehavior::kLinkedBurstUp || model == nullptr || g_pfnNewAnimModel == nullptr) {
        return;
    }
    // From here on only a linked burst: a reference object stays at the launch point and the
    // model's reference is tied to its root. The old reference is owned and must go before the
    // pointer is overwritten.
    DestroyReference();
    m_pReference = g_pfnNewAnimModel("ref", "");
    if (m_pReference == nullptr) {
        return;
    }
    const Vector at = model->GetPosition();
    m_pReference->SetPosition(at);
    // The small lift keeps the model and its reference from standing on exactly the same point.
    model->SetPosition(at + Vector(0.0f, 0.0f, 0.01f));
    m_pReference->SetOrientation(model->GetOrientation());
    m_pReference->AttachToScene(model->GetScene());
    model->ReattachReference(m_pReference, "root");
}

void CQVCProjectile::BindLinked() {
    COzmObject* model = GetModel(255, 0);
    if (model == nullptr) {
        return;
    }
    if (CQVCObject* target = FindObject(m_oidTarget)) {
        COzmObject* targetModel =
            target->m_pAnimBase != nullptr ? target->m_pAnimBase->GetModel(255) : nullptr;
        if (targetModel != nullptr) {
            // A target model without the wanted node is bound by its root instead.
            const bool hasNode = targetModel->GetPart(m_sTargetNode.CStr()) != nullptr;
            model->ReattachReference(targetModel, hasNode ? m_sTargetNode.CStr() : "root");
        }
        return;
    }
    if (g_pfnNewAnimModel == nullptr) {
        return;
    }
    // With no target object, an owned reference object at the step's destination takes the
    // target's place.
    DestroyReference();
    m_pReference = g_pfnNewAnimModel("ref", "dummytarget");
    if (m_pReference != nullptr) {
        m_pReference->SetPosition(m_pCurrentBehavior->m_vDestination);
        model->ReattachReference(m_pReference, "root");
    }
}

// ---- Moving ---------------------------------------------------------------------------------

void CQVCProjectile::MoveProjectileToPosition(uint32_t ms) {
    // A null step means that the plan is used up. The flag sends AIUpdate to its linger countdown.
    if (m_pCurrentBehavior == nullptr) {
        m_bImpacted = 1;
        return;
    }
    m_vTargetPoint = ResolveTargetPoint();
    m_nFrameTime = ms;
    // The step ends within this frame, and the time beyond it goes to the next step. With 20 ms
    // left and a 50 ms frame, the projectile snaps to the end point and 30 ms remain, so a
    // following step of 1000 ms goes on with 970.
    if (ms >= m_nTimer) {
        m_nFrameTime = ms - m_nTimer;
        m_nTimer = 0;
        SetPosition(m_vTargetPoint);
        if (!UpdateCurrentBehavior()) {
            return;
        }
    } else if (m_nTimer - ms <= m_pCurrentBehavior->m_nLeadTime) {
        if (!UpdateCurrentBehavior()) {
            return;
        }
    }
    m_nTimer = m_nTimer > m_nFrameTime ? m_nTimer - m_nFrameTime : 0;
    // Resolved again because the step may have changed above and its object may have moved.
    m_vTargetPoint = ResolveTargetPoint();
    CProjectileBehavior* step = m_pCurrentBehavior;
    const Vector d = m_vTargetPoint - m_vPosition;
    bool arrived = false;
    if (dot(d, d) <= kProjectileMotionNear) {
        SetPosition(m_vTargetPoint);
        // A negative arrival radius switches early arrival off: the projectile then waits at the
        // point until the timer runs out.
        arrived = step->m_fArrivalRadius >= 0.0f;
        if (!arrived) {
            return;
        }
    } else if (step->m_fArrivalRadius >= 0.0f && FindObject(step->m_oidObject) != nullptr) {
        // The distance is measured to the object's aim point and not to the offset destination.
        arrived = magnitude(step->m_vAimPoint - m_vPosition) <= step->m_fArrivalRadius;
    }
    if (arrived) {
        const uint32_t left = m_nTimer;
        // This deletes the step that the local pointer still refers to, so the function has to
        // return without using it. Time saved by arriving early is added to the following step:
        // 300 ms left and a next step of 1000 ms give 1300. The sum stops at the largest value
        // instead of wrapping.
        UpdateCurrentBehavior();
        m_nTimer = m_nTimer > 0xFFFFFFFFu - left ? 0xFFFFFFFFu : m_nTimer + left;
        return;
    }
    m_vPreviousPosition = m_vPosition;
    switch (step->m_nKind) {
        case CProjectileBehavior::kHoming:
        case CProjectileBehavior::kBallistic:
        case CProjectileBehavior::kBurstUp:
        case CProjectileBehavior::kAccelerating:
        case CProjectileBehavior::kBurst:
        case CProjectileBehavior::kSpiralLeadIn:
        case CProjectileBehavior::kLinkedBurstUp:
            MoveProjectileAccelerating();
            break;
        case CProjectileBehavior::kSpiral:
            MoveProjectileSpiral();
            break;
        case CProjectileBehavior::kHomingThenThrowBack:
            MoveProjectileAccelerating();
            SetAnimation(4);
            break;
        default:
            break;
    }
}

void CQVCProjectile::FinishMove(const Vector& newPosition, const Vector& d) {
    Vector next = newPosition;
    const Vector step = next - m_vPosition;
    // A move that is not finite or is longer than the remaining way ends on the target point, so
    // the projectile cannot overshoot.
    if (!std::isfinite(next.x) || !std::isfinite(next.y) || !std::isfinite(next.z) ||
        dot(step, step) > dot(d, d)) {
        next = m_vTargetPoint;
    }
    Vector facing(0.0f, 0.0f, 0.0f);
    if (m_nOrientationMode == 2) {
        // Taken before SetPosition, because the path direction needs the old position. A facing
        // too short to give a direction leaves the orientation alone.
        facing = next - m_vPosition;
    } else if (m_nOrientationMode == 1 && m_pCurrentBehavior != nullptr) {
        facing = m_pCurrentBehavior->m_vAimPoint - next;
    }
    if (m_nOrientationMode != 0 && dot(facing, facing) > kProjectileMotionNear) {
        SetOrientation(normalize(facing));
    }
    SetPosition(next);
}

void CQVCProjectile::MoveProjectileAccelerating() {
    const Vector d = m_vTargetPoint - m_vPosition;
    const float t = Seconds(m_nTimer);
    if (t <= 0.0f) {
        FinishMove(m_vTargetPoint, d);
        return;
    }
    // Solves d = v · t + ½ · a · t² for v with what is left of way and time. Because this happens
    // in each frame, the projectile follows a moving target and still arrives on time. With d =
    // 10, t = 2 and no acceleration v is 5; with an acceleration of 2 it is 3.
    m_vVelocity = (1.0f / (2.0f * t)) * (2.0f * d - (t * t) * m_vAcceleration);
    FinishMove(m_vPosition + (Seconds(m_nFrameTime)) * m_vVelocity, d);
}

void CQVCProjectile::MoveProjectileSpiral() {
    const Vector d = m_vTargetPoint - m_vPosition;
    const float t = Seconds(m_nTimer);
    if (t <= 0.0f) {
        FinishMove(m_vTargetPoint, d);
        return;
    }
    // A horizontal direction at right angles to the way to the target; for a target along +x, side
    // 0 gives -y and any other value +y. The sideways speed stays at 7.5 while d/t keeps closing
    // in, which bends the path around the target.
    const Vector side = normalize(m_nSpiralSide == 0 ? Vector(d.y, -d.x, 0.0f) : Vector(-d.y, d.x, 0.0f));
    m_vVelocity = (1.0f / t) * d + kSpiralSpeed * side;
    FinishMove(m_vPosition + Seconds(m_nFrameTime) * m_vVelocity, d);
}

// ---- Next step -----------------------------------------------------------------------------

int CQVCProjectile::UpdateCurrentBehavior() {
    // The finished step is freed first. The loop then takes steps until one lasts longer than the
    // frame time in hand; when none does, the pointer stays null and 0 is returned.
    delete m_pCurrentBehavior;
    m_pCurrentBehavior = nullptr;
    while (m_lstBehaviors.GetHeadPos() != nullptr) {
        CProjectileBehavior* step = m_lstBehaviors.RemoveHead();
        m_pCurrentBehavior = step;
        if (step->m_nKind == CProjectileBehavior::kBallistic && step->m_nSoundRow != -1) {
            C2DA* sounds = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr
                               ? g_pRules->m_p2DArrays->m_pGrenadeSoundTable
                               : nullptr;
            const CQelString sound = QVCEffects::TextCell(sounds, step->m_nSoundRow, "SOUND");
            if (g_pQelSound != nullptr && sound.CStr()[0] != '\0') {
                g_pQelSound->Play3DOneShotSound(CResRef(sound.CStr()), m_vPosition, 0.0f, kGrenadeSoundGroup,
                                                0, 255, 0.0f, 0.0f);
            }
        }
        if (step->m_nKind == CProjectileBehavior::kJump) {
            COzmObject* model = GetModel(255, 0);
            SetAnimation(0);
            if (model != nullptr) {
                model->AnimateExternal(1.0f);
            }
            if (step->m_oidObject == INVALID_OBJECT_ID) {
                SetPosition(step->m_vDestination);
            } else if (CQVCObject* object = FindObject(step->m_oidObject)) {
                // With an object the destination is an offset from its position. If the object is
                // gone, the projectile stays where it is.
                SetPosition(step->m_vDestination + object->m_vPosition);
            }
            if (model != nullptr) {
                model->AnimateExternal(1.0f);
            }
            // Animation 0 is not a travel animation. Without going back to 1, AIUpdate would no
            // longer reach Impact.
            SetAnimation(1);
        }
        SpawnChildren(*step);
        // The timer must be set before SetProjectileVelAndAccel, which divides by it.
        m_nTimer = step->m_nDuration;
        m_nTravelMs = step->m_nDuration;
        m_vTargetPoint = step->m_vDestination;
        SetProjectileVelAndAccel(m_vOrientation);
        if (m_nProjectileType == kTypeReflected && m_pArea != nullptr) {
            m_pArea->ApplyFireAndForgetVisualEffect(4011, m_vPosition);
        } else if (m_nProjectileType == kTypeDeflected) {
            // A deflected projectile now aims at the step's object. The flag keeps
            // PlayParryReaction from making that new target react.
            m_bReactionPlayed = 1;
            SetDesiredTargetObject(step->m_oidObject, CQelString("impact"));
        }
        // A jump is complete once it has been carried out, and a step no longer than the frame
        // time is passed over: with 30 ms in hand a 20 ms step is dropped and a 1000 ms step is
        // kept.
        if (step->m_nKind != CProjectileBehavior::kJump && m_nFrameTime < m_nTimer) {
            return 1;
        }
        delete step;
        m_pCurrentBehavior = nullptr;
    }
    return 0;
}

void CQVCProjectile::SpawnChildren(const CProjectileBehavior& step) {
    CQVSpellArray* powers = g_pRules != nullptr ? g_pRules->m_pSpellArray : nullptr;
    for (int i = 0; i < step.m_nChildCount; ++i) {
        CQVSpell* power = powers != nullptr && m_nPowerId <= 0x7FFFFFFFu
                              ? powers->GetSpell(static_cast<int>(m_nPowerId))
                              : nullptr;
        // All children share the power id, so a missing power ends the loop, while a model that
        // fails to load costs only that one child.
        if (power == nullptr) {
            return;
        }
        // The constructor has already entered the child in the object table and the updater, so no
        // pointer is kept here; the child removes itself after its own flight.
        CQVCProjectile* child = new CQVCProjectile();
        child->SetProjectileSpellId(m_nPowerId);
        if (!child->LoadModel(power->m_resrefProjectile, 255, 0)) {
            delete child;
            continue;
        }
        child->AttachToScene(QVCEffects::CurrentScene());
        child->SetPosition(m_vPosition);
        child->SetOrientation(m_vOrientation);
        child->SetDesiredPositionTimer(step.m_nDuration);
        child->SetAnimation(m_nCurrentAnimation);
        // Counts only when the target cannot be found, since SetProjectileType otherwise replaces
        // it with the target's position.
        child->m_vTargetPoint = step.m_vDestination;
        child->SetDesiredTargetObject(m_oidTarget, CQelString(""));
        // Comes last because it starts the first step from the position, orientation and target
        // set above.
        child->SetProjectileType(static_cast<uint32_t>(step.m_nChildType));
    }
}
