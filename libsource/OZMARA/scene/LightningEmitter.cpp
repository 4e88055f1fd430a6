/*
 * Draws a lightning bolt as a row of particles strung along a smooth curve from the emitter to a
 * target. The curve runs through control points that are jittered anew at intervals, and each
 * strike adds a random sideways offset to the inner particles. Update drives it all: it sizes the
 * particle row, advances two timers, rebuilds or blends the curve, then either strikes anew or
 * carries the old bolt along with its ends. A main emitter owns further emitters as branches,
 * starts them on its own particles and updates them last. The control lists must be built by
 * PrepareBolt or InitializeBranch before the curve is used.
 */
#include "LightningEmitter.h"

#include <algorithm>
#include <cmath>

#include "Gob.h"
#include "MdlNode.h"
#include "MdlNodeEmitter.h"
#include "Particle.h"
#include "WinRuntimeExtras.h"

namespace {

// Shrinking only lowers the count and keeps the storage. Growing again resets the regained
// elements to T(), so old values do not come back.
template <typename T>
void SetCount(List<T>& list, int count) {
    if (list.capacity < count)
        list.allocate(count);
    for (int i = list.count; i < count; ++i)
        list.items[i] = T();
    list.count = count;
}

Vector ZAxis(const Quaternion& q) {
    return q * Vector(0.0f, 0.0f, 1.0f);
}

// At s = 0 this is p0 and at s = 1 it is p3; at s = 0.5 the weights are 1/8, 3/8, 3/8 and 1/8.
Vector Bezier(const Vector& p0, const Vector& p1, const Vector& p2, const Vector& p3, float s) {
    const float t = 1.0f - s;
    return p0 * (t * t * t) + p1 * (3.0f * s * t * t) + p2 * (3.0f * s * s * t) + p3 * (s * s * s);
}

// The derivative of Bezier by s. Its length is not that of the handles (at s = 0 it is three times
// p1 - p0), so the callers normalize it and apply the tangent length themselves.
Vector BezierTangent(const Vector& p0, const Vector& p1, const Vector& p2, const Vector& p3, float s) {
    const float t = 1.0f - s;
    return p0 * (-3.0f * t * t) + p1 * (3.0f * t * (1.0f - 3.0f * s)) + p2 * (3.0f * s * (2.0f - 3.0f * s)) +
           p3 * (3.0f * s * s);
}

// The bolt curve between control points k - 1 and k.
Vector Segment(const List<Vector>& x, const List<Vector>& y, int k, float s) {
    // The tangent at a control point is added on leaving it and subtracted on arriving, so
    // neighbouring segments meet without a kink. k must lie between 1 and the count less one.
    return Bezier(x[k - 1], x[k - 1] + y[k - 1], x[k] - y[k], x[k], s);
}

// Takes one more random draw for the sign, after the caller's draw for the magnitude.
int Signed(int magnitude) {
    return (rand_wincompatible() & 1) ? -magnitude : magnitude;
}

// The result keeps unit length, since it only reorders the direction's components and changes
// signs: (0, 0, 1) gives (0, 1, 0).
Vector SideOf(const Vector& from, const Vector& to) {
    const Vector u = normalize(to - from);
    return Vector(-u.y, u.z, -u.x);
}

}  // namespace

LightningEmitter::~LightningEmitter() {
    for (int i = 0; i < m_pBranches.count; ++i)
        delete m_pBranches[i];
    m_pBranches.Free();
    // For a branch this reference points at m_pBranchTarget, so it is cleared before that object
    // is deleted.
    m_pTarget.Set(nullptr);
    delete m_pBranchTarget;
    m_pBranchTarget = nullptr;
}

// Falls back to Vector() without a target, so callers that need a real end point must check the
// target first.
Vector LightningEmitter::TargetPosition() {
    COzmObject* target = m_pTarget.Get();
    return target != nullptr ? target->GetPosition() : Vector();
}

void LightningEmitter::Initialize() {
    PartEmitter::Initialize();
    Param(kLifeExp) = 1.0f;
    if (m_pGob != nullptr && !HasFlag(MdlNodeEmitter::kP2P))
        m_nTargetCallback = m_pGob->RegisterCallBack(SetEmitterTarget, "_EmitterTarget", this, 9999.0f, 0);
    m_nLifeCoordinate = 6;
    const MdlNodeEmitter* node = Node();
    const int branches = node != nullptr ? std::clamp(node->m_sData.m_nBranches, 0, kMaxBranches) : 0;
    for (int i = 0; i < branches; ++i) {
        // Branches share this node but go through InitializeBranch, not Initialize; otherwise each
        // would read the same branch count and create branches without end. m_nBranchStarts gets
        // one entry per branch and is indexed alongside m_pBranches.
        LightningEmitter* branch = new LightningEmitter(m_pNode);
        branch->InitializeBranch();
        m_pBranches.Add(branch);
        m_nBranchStarts.Add(0);
    }
}

// Sets up an emitter that gets its start, target and sizes from its parent. It makes its own Gob
// as the target, which the parent moves about in UpdateBranches.
void LightningEmitter::InitializeBranch() {
    PartEmitter::Initialize();
    if (m_pNode != nullptr)
        m_pNode->ControlDispatch(this, -1.0f, 0.0f, 1.0f);
    ResizeControls(2);
    m_pBranches.Reset();
    m_nBranchStarts.Reset();
    m_bIsBranch = true;
    m_pBranchTarget = new Gob("_OZM_lightningbranch");
    m_pTarget.Set(m_pBranchTarget);
    // Zero sizes keep Strike from scattering the branch's ends, so it starts exactly on the
    // parent's bolt. They are set after the node's controls have been dispatched, so that step
    // cannot overwrite them.
    Param(kXSize) = Param(kYSize) = 0.0f;
    Param(kTargetSize) = 0.0f;
    // Both timers start at their limits, so the first Update with a positive dt goes past them and
    // builds the branch at once.
    m_fStrikeTimer = Param(kLightningDelay);
    m_fControlPointTimer = Param(kControlPtDelay);
}

// The six lists are indexed together and must keep equal counts.
void LightningEmitter::ResizeControls(int m) {
    SetCount(m_vControlPoints, m);
    SetCount(m_vPreviousControlPoints, m);
    SetCount(m_vCurrentControlPoints, m);
    SetCount(m_vBaseTangents, m);
    SetCount(m_vPreviousTangents, m);
    SetCount(m_vCurrentTangents, m);
}

// Builds the resting curve from the emitter to the target. It needs a bound target, as it reads
// the target's orientation without a check.
void LightningEmitter::PrepareBolt() {
    const Vector s = m_vEmitterWorldPosition;
    const Vector t = TargetPosition();
    const float d = magnitude(t - s);
    m_fRadius = d;
    const float length = Param(kTangentLength);
    // The birth rate serves as the number of points, not a rate: 3 subdivisions per unit over a
    // distance of 4 give 14, the 2 making room for both ends.
    Param(kBirthrate) = Param(kLightningSubDiv) * d + 2.0f;
    // Two ends plus the rounded distance times density: 4 * 0.5 gives 2 inner points, so m is 4,
    // and they sit at 1/3 and 2/3 of the curve.
    const int m = std::clamp(static_cast<int>(d * Param(kNumControlPts) + 0.5f) + 2, 2, kMaxControlPoints);
    ResizeControls(m);
    m_vControlPoints[0] = m_vCurrentControlPoints[0] = s;
    m_vControlPoints[m - 1] = m_vCurrentControlPoints[m - 1] = t;
    const Vector localZ = ZAxis(m_qOrientation);
    m_vBaseTangents[0] = m_vCurrentTangents[0] = localZ * length;
    m_vBaseTangents[m - 1] = m_vCurrentTangents[m - 1] = normalize(t - s) * length;
    const Vector p1 = s + localZ * length;
    const Vector p2 = t + ZAxis(m_pTarget.Get()->GetOrientation()) * length;
    for (int k = 1; k <= m - 2; ++k) {
        const float at = static_cast<float>(k) / static_cast<float>(m - 1);
        m_vControlPoints[k] = m_vCurrentControlPoints[k] = Bezier(s, p1, p2, t, at);
        m_vBaseTangents[k] = m_vCurrentTangents[k] = normalize(BezierTangent(s, p1, p2, t, at)) * length;
    }
    m_vSideVector = SideOf(s, t);
    // The offset and start are the reference from which MoveRigidly works out how far the bolt has
    // moved and turned.
    m_vTargetOffset = t - s;
    m_vBoltStart = s;
}

float LightningEmitter::BlendT() const {
    const float delay = m_fControls[kControlPtDelay];
    return delay != 0.0f ? m_fControlPointTimer / delay : 0.0f;
}

// Spreads particles first to last evenly over the curve's parameter, each segment covering 1 / (m
// - 1) of it. With 11 particles and 3 control points, particle 6 has u = 0.6, which falls in
// segment 2 at s = 0.2. Offsets are not applied here.
void LightningEmitter::PlaceOnCurve(const List<Vector>& x, const List<Vector>& y, int first, int last,
                                    bool stopAfterFirstSegment) {
    const int c = m_pParticles.count;
    const int m = x.count;
    if (c < 2 || m < 2)
        return;
    const float step = 1.0f / static_cast<float>(m - 1);
    float b0 = 0.0f;
    float b1 = step;
    int k = 1;
    for (int i = first; i <= last && i < c; ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(c - 1);
        // k only moves forward, which works because u rises with i. The bound on k keeps rounding
        // in b1 from running past the last segment.
        while (b1 < u && k < m - 1) {
            b0 = b1;
            b1 += step;
            ++k;
        }
        const float s = std::fmin(1.0f, (u - b0) / (b1 - b0));
        m_pParticles[i]->m_vPosition = Segment(x, y, k, s);
        // The first particle beyond segment 1 has already been placed when the loop stops.
        if (stopAfterFirstSegment && k > 1)
            return;
    }
}

// The order matters: particles must exist before the curve places them, the curve must be settled
// before a strike measures its ends, and the branches come last because they start from the
// finished bolt.
void LightningEmitter::Update(float dt) {
    m_fStrikeTimer += dt;
    // A target bound after the first step: the bolt is built now.
    if (!BoltPrepared() && m_pTarget.Get() != nullptr)
        PrepareBolt();
    const int n = static_cast<int>(std::min(Birthrate(), static_cast<float>(kMaxBoltPoints)));
    const float scale = ObjectScale();
    // With nothing to draw, the particles go to the free list for reuse. Returning here also keeps
    // the code below from indexing an empty row.
    if (n == 0 || m_pTarget.Get() == nullptr) {
        while (m_pParticles.count > 0) {
            m_pFreeParticles.Add(m_pParticles[m_pParticles.count - 1]);
            --m_pParticles.count;
        }
        return;
    }
    while (m_pParticles.count < n) {
        Particle* particle = nullptr;
        if (m_pFreeParticles.count > 0) {
            particle = m_pFreeParticles[m_pFreeParticles.count - 1];
            --m_pFreeParticles.count;
        } else {
            particle = new Particle(this);
            particle->initialize(dt, 1.0f);
        }
        chkRandom(particle);
        m_pParticles.Add(particle);
    }
    while (m_pParticles.count > n) {
        m_pFreeParticles.Add(m_pParticles[m_pParticles.count - 1]);
        --m_pParticles.count;
    }
    if (m_vPointOffsets.count < m_pParticles.count)
        SetCount(m_vPointOffsets, m_pParticles.count);
    for (int i = 0; i < m_pParticles.count; ++i) {
        Particle* p = m_pParticles[i];
        // The age restarts at 0 before dt is added, so it comes out as exactly dt.
        if (p->m_fAge == p->m_fLastFrameTime)
            p->m_fAge = p->m_fLastFrameTime = p->m_fFrameTime = 0.0f;
        p->m_fAge += dt;
        if (m_nRenderMode == 9) {
            const float length = Param(kBlurLength);
            // The tail closes a share of the gap to the particle: with a length of 0.1 and dt of
            // 0.02 it moves 20% of the way. A dt of the full length or more, or a length of 0,
            // snaps it there. The position used is still the one from before this step's
            // placement.
            const float t = length > 0.0f ? std::fmin(length, dt) / length : 1.0f;
            p->m_vTailPosition = p->m_vTailPosition * (1.0f - t) + p->m_vPosition * t;
        }
    }
    const MdlNodeEmitter* node = Node();
    const int m = m_vControlPoints.count;
    m_fControlPointTimer += dt;
    if (m_fControlPointTimer <= Param(kControlPtDelay)) {
        if (!m_bIsBranch && node != nullptr && node->m_sData.m_nControlPointSmoothing != 0) {
            const float t = BlendT();
            List<Vector> x;
            List<Vector> y;
            SetCount(x, m);
            SetCount(y, m);
            // Only the inner particles follow the blended curve; the two ends are set by Strike or
            // MoveRigidly.
            for (int k = 0; k < m; ++k) {
                x[k] = m_vCurrentControlPoints[k] * t + m_vPreviousControlPoints[k] * (1.0f - t);
                y[k] = m_vCurrentTangents[k] * t + m_vPreviousTangents[k] * (1.0f - t);
            }
            PlaceOnCurve(x, y, 1, m_pParticles.count - 2, false);
        }
    } else {
        m_fControlPointTimer = 0.0f;
        m_vControlPoints[0] = m_vEmitterWorldPosition;
        m_vControlPoints[m - 1] = TargetPosition();
        // Branches pick their starts from particle positions, so the parent's curve has to be laid
        // out before UpdateBranches runs.
        UpdateControlPoints();
        if (!m_bIsBranch && m_pBranches.count > 0) {
            UpdateBranches();
            for (int b = 0; b < m_nActiveBranches; ++b)
                m_pBranches[b]->m_fControlPointTimer = Param(kControlPtDelay);
        }
        // Puts the timer past its delay so that Strike runs below: a new curve needs new offsets,
        // not the old bolt carried along.
        m_fStrikeTimer = Param(kLightningDelay) + 0.01f;
    }
    if (m_fStrikeTimer <= Param(kLightningDelay))
        MoveRigidly();
    else
        Strike(scale);
    if (!m_bIsBranch)
        for (int b = 0; b < m_nActiveBranches; ++b)
            m_pBranches[b]->Update(dt);
}

// Pins each active branch to its particle on the parent's bolt, offset included, so it grows from
// the jagged line and not from the smooth curve. With full set, the branch's reference is renewed
// too; without it the old reference stays, so the branch's own MoveRigidly can see the movement
// and follow.
void LightningEmitter::ReanchorBranches(bool full) {
    for (int b = 0; b < m_nActiveBranches; ++b) {
        LightningEmitter* branch = m_pBranches[b];
        const int at = m_nBranchStarts[b];
        // The particle row may have shrunk since the start index was chosen.
        if (at < 0 || at >= m_pParticles.count)
            continue;
        const Vector p = m_pParticles[at]->m_vPosition + m_vPointOffsets[at];
        branch->m_vPreviousControlPoints[0] = branch->m_vCurrentControlPoints[0] = p;
        branch->m_vEmitterWorldPosition = p;
        if (full) {
            branch->m_vTargetOffset = branch->TargetPosition() - p;
            branch->m_vBoltStart = p;
        }
    }
}

// Between strikes the bolt keeps its shape and follows its ends. If the start goes from the origin
// to (5, 0, 0) and the offset to the target turns from (0, 0, 2) to (0, 2, 0), a particle at (0,
// 0, 1) lands on (5, 1, 0). Lengths are kept, so the bolt does not stretch.
void LightningEmitter::MoveRigidly() {
    const Vector t = TargetPosition();
    const Vector w = m_vEmitterWorldPosition;
    const Quaternion r = RotationArc(m_vTargetOffset, t - w);
    for (int i = 0; i < m_pParticles.count; ++i)
        m_pParticles[i]->m_vPosition = w + r * (m_pParticles[i]->m_vPosition - m_vBoltStart);
    for (int k = 0; k < m_vControlPoints.count; ++k) {
        m_vControlPoints[k] = w + r * (m_vControlPoints[k] - m_vBoltStart);
        m_vBaseTangents[k] = r * m_vBaseTangents[k];
    }
    ReanchorBranches(false);
    for (int b = 0; b < m_nActiveBranches; ++b) {
        LightningEmitter* branch = m_pBranches[b];
        if (branch->m_pBranchTarget != nullptr)
            branch->m_pBranchTarget->SetPosition(w + r * (branch->m_pBranchTarget->GetPosition() - m_vBoltStart));
    }
    // Stored last, since the loops above still measure from the old start.
    m_vTargetOffset = t - w;
    m_vBoltStart = w;
}

// Sets the two end particles, repairs the curve next to a scattered end, then draws new offsets
// for the particles between. It needs at least one particle.
void LightningEmitter::Strike(float scale) {
    const int c = m_pParticles.count;
    const int m = m_vControlPoints.count;
    Particle* first = m_pParticles[0];
    Particle* last = m_pParticles[c - 1];
    bool startMoved = false;
    bool endMoved = false;
    if (Param(kXSize) != 0.0f || Param(kYSize) != 0.0f) {
        first->randomPosition(static_cast<int>(Param(kXSize) * 100.0f * scale),
                              static_cast<int>(Param(kYSize) * 100.0f * scale));
        startMoved = true;
    } else {
        first->m_vPosition = m_vEmitterWorldPosition;
    }
    last->m_vPosition = TargetPosition();
    if (Param(kTargetSize) != 0.0f) {
        // Half the target size in hundredths: a size of 2 gives a range of 100, so each axis
        // shifts by up to 0.99 either way. A size too small to reach one hundredth gives 0, which
        // is kept out of the modulo.
        const int range = static_cast<int>(Param(kTargetSize) * 50.0f);
        for (int axis = 0; axis < 3; ++axis) {
            const int r = rand_wincompatible();
            const int e = range != 0 ? r % range : 0;
            last->m_vPosition[axis] += static_cast<float>((r & 1) ? e : -e) / 100.0f;
        }
        endMoved = true;
    }
    if (startMoved || endMoved) {
        if (m == 2) {
            if (startMoved)
                m_vControlPoints[0] = first->m_vPosition;
            else
                m_vControlPoints[1] = last->m_vPosition;
            UpdateControlPoints();
        } else {
            // The moved end joins the current curve, then blends like the rest.
            if (startMoved)
                m_vControlPoints[0] = m_vCurrentControlPoints[0] = first->m_vPosition;
            else
                m_vControlPoints[m - 1] = m_vCurrentControlPoints[m - 1] = last->m_vPosition;
            const float t = BlendT();
            List<Vector> x;
            List<Vector> y;
            SetCount(x, m);
            SetCount(y, m);
            for (int k = 0; k < m; ++k) {
                x[k] = m_vCurrentControlPoints[k] * t + m_vPreviousControlPoints[k] * (1.0f - t);
                y[k] = m_vCurrentTangents[k] * t + m_vPreviousTangents[k] * (1.0f - t);
            }
            if (startMoved) {
                PlaceOnCurve(x, y, 1, c - 1, true);
            } else {
                // Only particles on the last segment are placed again. With m = 5 and c = 41, g is
                // 0.75 and j starts at 31, where u = 0.775 and s = 0.1.
                const float g = static_cast<float>(m - 2) / static_cast<float>(m - 1);
                for (int j = static_cast<int>(c * g) + 1; j <= c - 2; ++j) {
                    const float u = static_cast<float>(j) / static_cast<float>(c - 1);
                    const float s = std::fmin(1.0f, (u - g) / (1.0f - g));
                    m_pParticles[j]->m_vPosition = Segment(x, y, m - 1, s);
                }
            }
        }
    }
    const Vector d = first->m_vPosition - last->m_vPosition;
    // Coinciding ends have no direction to normalize. The strike timer is not reset, so the next
    // Update tries again.
    if (equal(d, Vector()))
        return;
    m_fStrikeTimer = 0.0f;
    // Half the mean spacing, then scaled: a distance of 10 over 20 particles gives 0.25 at scale
    // 1.
    const float amplitude = (magnitude(d) / c) * 0.5f * Param(kLightningScale) * m_fScale;
    const Vector along = normalize(d) * amplitude;
    Vector side = m_vSideVector;
    int turn = 0;
    const Vector axis = TargetPosition() - m_vEmitterWorldPosition;
    // A zigzag of 0 leaves the side vector as it is and avoids a modulo by zero.
    const int zigzag = static_cast<int>(Param(kLightningZigzag));
    for (int i = 1; i <= c - 2; ++i) {
        if (zigzag != 0) {
            const int q = rand_wincompatible() % zigzag;
            // Adding 360 - q turns back by q degrees while the running total stays positive.
            turn += (rand_wincompatible() & 1) ? 360 - q : q;
            side = Quaternion(axis, turn * 0.0174532924f) * side;
        }
        // f rises from the start to 0.5 at the middle and falls again, so the bolt bulges in the
        // middle and narrows towards its ends. With c = 20, particles 5 and 15 both get 0.25 and
        // stray by less than half the lightning radius.
        float f = static_cast<float>(i) / static_cast<float>(c);
        if (f > 0.5f)
            f = 1.0f - f;
        const float lateral = (rand_wincompatible() % 100) * 2.0f * f * Param(kLightningRadius) * 0.01f;
        const Vector l = along * ((rand_wincompatible() % 100) * 0.01f);
        m_vPointOffsets[i] = side * lateral + ((rand_wincompatible() & 1) ? -l : l);
    }
    // Has to follow the loop, because branch starts include the new offsets.
    ReanchorBranches(true);
}

// Shifts the current curve to the previous one and draws a new current one around the resting
// points. The jitter is always taken from the resting points, so it does not build up over time.
// Both ends stay unjittered.
void LightningEmitter::UpdateControlPoints() {
    const Vector w = m_vEmitterWorldPosition;
    const Vector t = TargetPosition();
    const float length = Param(kTangentLength);
    int m = m_vControlPoints.count;
    const int wanted = std::clamp(static_cast<int>(magnitude(t - w) * Param(kNumControlPts) + 0.5f) + 2, 2,
                                  kMaxControlPoints);
    if (wanted != m) {
        // The end point's index changes with the count, so it is saved before the lists are
        // resized and put back at the new end.
        const Vector lastPoint = m_vControlPoints[m - 1];
        ResizeControls(wanted);
        m = wanted;
        m_vControlPoints[m - 1] = lastPoint;
        const Vector localZ = ZAxis(m_qOrientation);
        m_vBaseTangents[0] = localZ * length;
        m_vBaseTangents[m - 1] = normalize(t - w) * length;
        const Vector p0 = m_vControlPoints[0];
        const Vector p1 = p0 + localZ * length;
        const Vector p3 = m_vControlPoints[m - 1];
        const Vector p2 = p3 + ZAxis(m_pTarget.Get() != nullptr ? m_pTarget.Get()->GetOrientation() : Quaternion()) *
                                   length;
        for (int k = 1; k <= m - 2; ++k) {
            const float at = static_cast<float>(k) / static_cast<float>(m - 1);
            m_vControlPoints[k] = Bezier(p0, p1, p2, p3, at);
            m_vBaseTangents[k] = normalize(BezierTangent(p0, p1, p2, p3, at)) * length;
        }
    }
    // Jitter is drawn in whole hundredths: a radius of 0.5 becomes 50 and gives shifts of up to
    // 0.49. Values that come to 0 or less skip the draw and so the modulo.
    const int radius = static_cast<int>(Param(kControlPtRadius) * 100.0f);
    const int spread = static_cast<int>(Param(kTangentSpread) * 100.0f);
    for (int k = 0; k < m; ++k) {
        m_vPreviousControlPoints[k] = m_vCurrentControlPoints[k];
        m_vPreviousTangents[k] = m_vCurrentTangents[k];
        if (k == 0 || k == m - 1) {
            m_vCurrentControlPoints[k] = m_vControlPoints[k];
            m_vCurrentTangents[k] = k == 0 ? m_vWorldAxisZ * length : normalize(t - w) * length;
        } else {
            if (radius <= 0) {
                m_vCurrentControlPoints[k] = m_vControlPoints[k];
            } else {
                const float v = Signed(rand_wincompatible() % radius) * 0.01f;
                const Quaternion turn = YawPitchRoll(0.0f, static_cast<float>(rand_wincompatible() % 360), 0.0f);
                m_vCurrentControlPoints[k] = m_vControlPoints[k] + turn * (m_vSideVector * v);
            }
            if (spread <= 0) {
                m_vCurrentTangents[k] = m_vBaseTangents[k];
            } else {
                const float a = Signed(rand_wincompatible() % spread) * 0.01f;
                const float b = Signed(rand_wincompatible() % spread) * 0.01f;
                m_vCurrentTangents[k] = YawPitchRoll(a, b, 0.0f) * m_vBaseTangents[k];
            }
        }
        // A branch takes its new points at once and does not start from its old shape.
        if (m_bIsBranch)
            m_vPreviousControlPoints[k] = m_vCurrentControlPoints[k];
    }
    // Lays the particles on the previous points, where the blend starts at 0, so a main bolt does
    // not jump when its control points are drawn anew.
    PlaceOnCurve(m_vPreviousControlPoints, m_vPreviousTangents, 1, m_pParticles.count - 1, false);
}

// Picks how many branches show, from none to all of them, and gives each a new start, size and
// end. It reads this emitter's particle positions and leaves the inactive branches untouched.
void LightningEmitter::UpdateBranches() {
    const int branches = m_pBranches.count;
    if (branches == 0)
        return;
    m_nActiveBranches = rand_wincompatible() % (branches + 1);
    const int c = m_pParticles.count;
    const Vector firstPosition = c > 0 ? m_pParticles[0]->m_vPosition : m_vEmitterWorldPosition;
    const Vector lastPosition = c > 0 ? m_pParticles[c - 1]->m_vPosition : TargetPosition();
    const float length = Param(kTangentLength);
    for (int b = 0; b < m_nActiveBranches; ++b) {
        LightningEmitter* branch = m_pBranches[b];
        // One value from 0.10 to 0.89 sets both the branch's size and where it starts: at 0.5 on a
        // row of 40 particles it starts at particle 20 with half the parent's sizes.
        const float f = static_cast<float>(rand_wincompatible() % 80) / 100.0f + 0.1f;
        static const EmitterParam kSizes[] = {kSizeStart, kSizeMid, kSizeEnd, kSizeStartY, kSizeMidY, kSizeEndY};
        for (EmitterParam size : kSizes)
            branch->Param(size) = Param(size) * f;
        m_nBranchStarts[b] = c > 0 ? std::min(static_cast<int>(c * f), c - 1) : 0;
        const Vector s = c > 0 ? m_pParticles[m_nBranchStarts[b]]->m_vPosition : m_vEmitterWorldPosition;
        branch->m_vControlPoints[0] = s;
        branch->m_vEmitterWorldPosition = s;
        const float yaw = -static_cast<float>(rand_wincompatible() % 45);
        const float roll = static_cast<float>(rand_wincompatible() % 360);
        branch->m_vBaseTangents[0] = YawPitchRoll(yaw, 0.0f, roll) * (m_vSideVector * length);
        Gob* target = branch->m_pBranchTarget;
        // A branch from the later part of the bolt runs to the same target as the parent; an
        // earlier one ends in open space beside the bolt.
        if (f > 0.5f) {
            const Vector t = TargetPosition();
            target->SetPosition(t);
            branch->m_vControlPoints[1] = t;
            branch->Param(kTargetSize) = Param(kTargetSize);
            branch->Param(kBirthrate) = magnitude(t - s) * Param(kLightningSubDiv) + 2.0f;
            branch->m_vBaseTangents[1] = m_vBaseTangents[m_vBaseTangents.count - 1];
        } else {
            const float len = magnitude(lastPosition - firstPosition);
            // The sideways reach is 0.25 to 0.99 of half the bolt's length: for a length of 10,
            // between 1.25 and 4.95. The end also moves forward by 0.25 to 0.49 of the length,
            // here 2.5 to 4.9.
            const float h = (static_cast<float>(rand_wincompatible() % 75) / 100.0f + 0.25f) * len * 0.5f;
            if (h != 0.0f) {
                const Quaternion turn = YawPitchRoll(0.0f, static_cast<float>(rand_wincompatible() % 360), 0.0f);
                const Vector off = turn * (m_vSideVector * h);
                const float g = static_cast<float>(rand_wincompatible() % 25) / 100.0f + 0.25f;
                const Vector end = branch->m_vControlPoints[0] + (lastPosition - firstPosition) * g + off;
                target->SetPosition(end);
                branch->Param(kBirthrate) = magnitude(end - s) * Param(kLightningSubDiv) + 2.0f;
                branch->m_vBaseTangents[1] = branch->m_vBaseTangents[0];
            } else {
                // A bolt without length leaves no room for a branch. A birth rate of 0 is meant to
                // give the branch no points.
                branch->Param(kBirthrate) = 0.0f;
                target->SetPosition(s);
            }
            branch->Param(kTargetSize) = 0.0f;
            branch->m_vControlPoints[1] = target->GetPosition();
            branch->m_vSideVector = SideOf(branch->m_vControlPoints[0], branch->m_vControlPoints[1]);
        }
        // The branch has been moved, so its reference is renewed; otherwise its next MoveRigidly
        // would measure from the old place.
        branch->m_vTargetOffset = target->GetPosition() - branch->m_vEmitterWorldPosition;
        branch->m_vBoltStart = branch->m_vEmitterWorldPosition;
    }
}
