// The flight plans of the projectile types: the steps each type flies, built
// from the projectile's position, target point, target object and total
// travel time D.
#include <cmath>
#include <cstdint>

#include "COzmScene.h"
#include "CQVCProjectile.h"
#include "CQVCVisualEffect.h"
#include "Quaternion.h"
#include "WinRuntimeExtras.h"

namespace {

constexpr float kProjectilePlansPi = 3.14159265358979f;

// D × numerator / denominator, truncated, without overflow.
uint32_t Share(uint32_t d, uint32_t numerator, uint32_t denominator) {
    // The product is formed in 64 bits, so a large d cannot wrap before the division: Share(1005,
    // 3, 10) is 3015 / 10 = 301.
    return static_cast<uint32_t>(static_cast<uint64_t>(d) * numerator / denominator);
}

uint32_t ClampMs(double ms) {
    // The negated test also turns NaN into 0. The upper bound comes before the cast, because
    // converting a double that does not fit is undefined.
    if (!(ms > 0.0)) {
        return 0;
    }
    return ms >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(ms);
}

}  // namespace

void CQVCProjectile::ClearBehaviorList() {
    while (m_lstBehaviors.GetHeadPos() != nullptr) {
        delete m_lstBehaviors.RemoveHead();
    }
}

// Steps go to the tail, so the order of the calls is the order of the plan. The list keeps
// ownership; callers use the returned pointer to fill in further fields.
CProjectileBehavior* CQVCProjectile::AddStep(uint8_t kind, const Vector& destination, uint32_t duration) {
    CProjectileBehavior* step = new CProjectileBehavior();
    step->m_nKind = kind;
    step->m_vDestination = destination;
    step->m_nDuration = duration;
    m_lstBehaviors.AddTail(step);
    return step;
}

// An object that can be found gives a zero vector, an offset from the object whose id the step
// carries; otherwise the result is a world point.
Vector CQVCProjectile::PlanTarget() {
    return FindObject(m_oidTarget) != nullptr ? Vector(0.0f, 0.0f, 0.0f) : m_vTargetPoint;
}

CProjectileBehavior* CQVCProjectile::AddStepToTarget(uint8_t kind, uint32_t duration) {
    const Vector target = PlanTarget();
    CProjectileBehavior* step = AddStep(kind, target, duration);
    step->m_vAimPoint = target;
    step->m_oidObject = m_oidTarget;
    step->m_fArrivalRadius = -1.0f;
    return step;
}

// Casts a vertical ray from z 1000 down to -1000, so the point's own z plays no part. Pass hit to
// tell a miss from ground at the missing height.
float CQVCProjectile::GroundHeight(const Vector& point, float missing, int* surface, int* hit) {
    Vector at;
    const int found = QVCEffects::GroundHit(QVCEffects::CurrentScene(), Vector(point.x, point.y, 1000.0f),
                                            Vector(point.x, point.y, -1000.0f), &at, nullptr, surface);
    if (hit != nullptr) {
        *hit = found;
    }
    return found ? at.z : missing;
}

void CQVCProjectile::SetBehaviorListHoming() {
    AddStepToTarget(CProjectileBehavior::kHoming, m_nTravelMs);
}

void CQVCProjectile::SetBehaviorListBallistic() {
    AddStepToTarget(CProjectileBehavior::kBallistic, m_nTravelMs);
}

// Climbs 30 units for half of D, jumps in no time to 30 above the target and descends. The last
// step takes the remainder: a D of 1001 gives 500, 0 and 501.
void CQVCProjectile::SetBehaviorListHighBallistic() {
    const Vector target = PlanTarget();
    AddStep(CProjectileBehavior::kHoming, m_vPosition + Vector(0.0f, 0.0f, 30.0f), m_nTravelMs / 2);
    AddStep(CProjectileBehavior::kJump, target + Vector(0.0f, 0.0f, 30.0f), 0)->m_oidObject = m_oidTarget;
    AddStepToTarget(CProjectileBehavior::kHoming, m_nTravelMs - m_nTravelMs / 2);
}

void CQVCProjectile::SetBehaviorListBurstUp() {
    AddStepToTarget(CProjectileBehavior::kBurstUp, m_nTravelMs);
}

void CQVCProjectile::SetBehaviorListAccelerating() {
    AddStepToTarget(CProjectileBehavior::kAccelerating, m_nTravelMs);
}

void CQVCProjectile::SetBehaviorListSpiral() {
    m_nSpiralSide = static_cast<uint8_t>(rand_wincompatible() % 2);
    const Vector d = m_vTargetPoint - m_vPosition;
    // A quarter turn to either side on the ground plane: for d = (3, 4), side 1 gives (-4, 3) and
    // side 0 gives (4, -3).
    Vector offset = m_nSpiralSide == 1 ? Vector(-d.y, d.x, 0.0f) : Vector(d.y, -d.x, 0.0f);
    // A target straight above or below leaves no sideways direction to normalize, so the y axis
    // stands in.
    if (dot(offset, offset) <= 0.00001f) {
        offset = Vector(0.0f, 1.0f, 0.0f);
    }
    offset = normalize(offset) * 2.0f;
    const bool hasObject = m_oidTarget != INVALID_OBJECT_ID;
    const Vector side =
        hasObject ? offset : Vector(m_vTargetPoint.x + offset.x, m_vTargetPoint.y + offset.y, m_vPosition.z);
    // A flight shorter than the spiral itself has no lead-in: it starts
    // beside the target at once.
    if (m_nTravelMs <= kSpiralMs) {
        if (!hasObject) {
            SetPosition(side);
        } else if (CQVCObject* target = FindObject(m_oidTarget)) {
            SetPosition(
                Vector(target->m_vPosition.x + offset.x, target->m_vPosition.y + offset.y, m_vPosition.z));
        }
    } else {
        CProjectileBehavior* lead =
            AddStep(CProjectileBehavior::kSpiralLeadIn, side, m_nTravelMs - kSpiralMs);
        lead->m_fArrivalRadius = 2.0f;
        lead->m_oidObject = m_oidTarget;
        lead->m_vAimPoint = hasObject ? Vector(0.0f, 0.0f, 0.0f) : m_vTargetPoint;
    }
    const Vector end = hasObject ? Vector(0.0f, 0.0f, 0.0f) : m_vTargetPoint;
    CProjectileBehavior* spiral = AddStep(CProjectileBehavior::kSpiral, end, kSpiralMs);
    spiral->m_vAimPoint = end;
    spiral->m_oidObject = hasObject ? m_oidTarget : INVALID_OBJECT_ID;
    spiral->m_fArrivalRadius = -1.0f;
}

void CQVCProjectile::SetBehaviorListLinked() {
    AddStepToTarget(CProjectileBehavior::kLinked, m_nTravelMs)->m_vAimPoint = Vector(0.0f, 0.0f, 0.0f);
}

// Plans one to three ballistic hops. p1 is the last bounce before the target and p0 the one before
// it; both are searched in steps of 5 hundredths of the path, counted back from the target.
void CQVCProjectile::SetBehaviorListBounce() {
    const Vector start = m_vPosition;
    const Vector target = m_vTargetPoint;
    const float missing = (target.z + start.z) * 0.5f;
    const uint32_t d = m_nTravelMs;
    auto probe = [&](int hundredths) {
        Vector point = target - (static_cast<float>(hundredths) / 100.0f) * (target - start);
        point.z = GroundHeight(point, missing, nullptr, nullptr);
        return point;
    };
    int f = 20;
    Vector p1;
    // Tries 20, 15, 10 and 5 hundredths and keeps the first point less than 1 unit below the
    // target. With a path from x 0 to x 10, probe(20) looks at x 8. If none fits, f ends at 0 and
    // a single hop takes all of D.
    for (; f > 0; f -= 5) {
        p1 = probe(f);
        if (target.z - p1.z < 1.0f) {
            break;
        }
    }
    auto hop = [&](const Vector& destination, uint32_t duration) {
        CProjectileBehavior* step = AddStep(CProjectileBehavior::kBallistic, destination, duration);
        step->m_vAimPoint = target;
        step->m_fArrivalRadius = -1.0f;
    };
    if (f <= 0) {
        hop(target, d);
        return;
    }
    int g = 50;
    Vector p0 = probe(g);
    // Moves p0 from halfway toward p1 until it is less than 0.5 below p1. Both counters are
    // multiples of 5, so a failed search ends with g equal to f.
    while (g > f && p1.z - p0.z >= 0.5f) {
        g -= 5;
        p0 = probe(g);
    }
    const Vector a = p1 - p0;
    const Vector b = target - p1;
    // p0 is dropped when its hop to p1 would be shorter than the final hop; squared lengths are
    // enough to compare.
    if (dot(a, a) < dot(b, b) || g <= f) {
        hop(p1, d - Share(d, 3, 10));
        hop(target, Share(d, 3, 10));
        return;
    }
    // The first hop takes what the truncated shares leave, so the times add up to D: 1005 gives
    // 503, 301 and 201.
    hop(p0, d - Share(d, 3, 10) - Share(d, 2, 10));
    hop(p1, Share(d, 3, 10));
    hop(target, Share(d, 2, 10));
}

void CQVCProjectile::SetBehaviorListBurst() {
    AddStepToTarget(CProjectileBehavior::kBurst, m_nTravelMs);
}

void CQVCProjectile::SetBehaviorListLinkedBurstUp() {
    AddStepToTarget(CProjectileBehavior::kLinkedBurstUp, m_nTravelMs);
}

void CQVCProjectile::SetBehaviorListTripleBallistic() {
    // The probes run toward the target's position (the target point, which
    // follows the target object); the steps are world points.
    const Vector start = m_vPosition;
    const Vector target = m_vTargetPoint;
    const float shares[4] = {0.8f, 0.9f, 0.95f, 1.0f};
    const uint32_t durations[4] = {Share(m_nTravelMs, 6, 10), Share(m_nTravelMs, 2, 10),
                                   Share(m_nTravelMs, 1, 10), Share(m_nTravelMs, 1, 10)};
    Vector points[4];
    int surfaces[4] = {};
    // Without a scene the loop is skipped, and the first miss ends it. Steps are added only once
    // all four points have ground, so the single-step fallback never follows a partial plan.
    bool all = QVCEffects::CurrentScene() != nullptr;
    for (int i = 0; i < 4 && all; ++i) {
        points[i] = start + shares[i] * (target - start);
        int hit = 0;
        points[i].z = GroundHeight(points[i], 0.0f, &surfaces[i], &hit);
        all = hit != 0;
    }
    if (!all) {
        AddStepToTarget(CProjectileBehavior::kBallistic, m_nTravelMs);
        return;
    }
    for (int i = 0; i < 4; ++i) {
        CProjectileBehavior* step = AddStep(CProjectileBehavior::kBallistic, points[i], durations[i]);
        step->m_vAimPoint = points[i];
        step->m_nSoundRow = surfaces[i];
    }
}

void CQVCProjectile::SetBehaviorListDoubleBallistic() {
    AddStepToTarget(CProjectileBehavior::kBallistic, m_nTravelMs);
    const Vector o = m_vOrientation;
    // atan gives only the slope of the heading, from -90 to 90 degrees; a heading with x 0 is
    // handled apart to avoid dividing by zero.
    float angle = o.x != 0.0f ? std::atan(o.y / o.x)
                              : (o.y < 0.0f ? -kProjectilePlansPi / 2.0f : kProjectilePlansPi / 2.0f);
    // Adds 45 degrees plus a random 0 to 1.569 radians, just under 90 degrees. A heading of (1, 1)
    // would thus range from 90 to nearly 180 degrees, and the cap holds it at 135.
    angle += kProjectilePlansPi / 4.0f + static_cast<float>(rand_wincompatible() % 1570) / 1000.0f;
    if (angle > 3.0f * kProjectilePlansPi / 4.0f) {
        angle = 3.0f * kProjectilePlansPi / 4.0f;
    }
    Vector direction(std::cos(angle), std::sin(angle), 0.0f);
    if (o.x > 0.0f) {
        direction = -direction;
    }
    Vector hop = m_vTargetPoint + 3.0f * direction;
    hop.z = GroundHeight(hop, 0.0f, nullptr, nullptr);
    const float first = magnitude(m_vPosition - m_vTargetPoint);
    // A shot from the target point itself has no first-hop speed to scale.
    const uint32_t duration =
        first > 1e-6f
            ? ClampMs(static_cast<double>(magnitude(hop - m_vTargetPoint)) * 2.5 * m_nTravelMs / first)
            : m_nTravelMs;
    CProjectileBehavior* step = AddStep(CProjectileBehavior::kBallistic, hop, duration);
    step->m_vAimPoint = hop;
}

void CQVCProjectile::SetBehaviorListParried() {
    CProjectileBehavior* in = AddStepToTarget(CProjectileBehavior::kHoming, m_nTravelMs);
    in->m_nChildType = 1;
    in->m_fArrivalRadius = 0.0f;
    CProjectileBehavior* away = AddStep(CProjectileBehavior::kHoming, m_vSecondLegPoint, m_nSecondLegMs);
    away->m_nChildType = 1;
    away->m_fArrivalRadius = 0.0f;
}

// Both legs last the full travel time, so the plan takes 2 D. While the target object exists the
// return point is a zero offset, paired with m_oidReturnObject instead of the target.
void CQVCProjectile::SetBehaviorListDeflected() {
    CProjectileBehavior* in = AddStepToTarget(CProjectileBehavior::kHoming, m_nTravelMs);
    in->m_nChildType = 1;
    in->m_fArrivalRadius = 0.0f;
    const Vector target = PlanTarget();
    CProjectileBehavior* back = AddStep(CProjectileBehavior::kHoming, target, m_nTravelMs);
    back->m_vAimPoint = target;
    back->m_oidObject = m_oidReturnObject;
    back->m_nChildType = 1;
    back->m_fArrivalRadius = 0.0f;
}

// Takes the same two legs as the parried plan, but the inbound one carries the shield radius as
// its arrival radius in place of 0.
void CQVCProjectile::SetBehaviorListReflected() {
    CProjectileBehavior* in = AddStepToTarget(CProjectileBehavior::kHoming, m_nTravelMs);
    in->m_nChildType = 1;
    in->m_fArrivalRadius = m_fShieldRadius;
    CProjectileBehavior* away = AddStep(CProjectileBehavior::kHoming, m_vSecondLegPoint, m_nSecondLegMs);
    away->m_nChildType = 1;
    away->m_fArrivalRadius = 0.0f;
}

void CQVCProjectile::SetBehaviorListTest() {
    // The same 60 percent serves as the first step's lead time and as the burst step's duration:
    // 600 ms each for a D of 1000.
    const uint32_t lead = Share(m_nTravelMs, 6, 10);
    AddStepToTarget(CProjectileBehavior::kBallistic, m_nTravelMs)->m_nLeadTime = lead;
    CProjectileBehavior* burst = AddStepToTarget(CProjectileBehavior::kBurstUp, lead);
    burst->m_nChildCount = 3;
    burst->m_nChildType = CQVCProjectile::kTypeBurst;
}
