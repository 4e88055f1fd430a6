// The emitter frame step, particle launch, life and the three motion models.
#include <algorithm>
#include <cmath>

#include "CHitInfo.h"
#include "Camera.h"
#include "Gob.h"
#include "LightningEmitter.h"
#include "MdlNodeEmitter.h"
#include "Part.h"
#include "Particle.h"
#include "Scene.h"
#include "NewCOzmObject.h"
#include "OzmSceneControl.h"
#include "TileData.h"
#include "WinRuntimeExtras.h"

namespace {

// Steps a particle emitter through a frame and moves its particles. AnimateParticles refreshes the
// emitter's world pose while keeping the previous one, then hands over to Update; inherited
// velocity and rigid carrying both work from the difference between the two poses. Particles are
// recycled: TakeParticle draws on the free list before it allocates, initialize gives old and new
// ones a fresh start, and chkParticleLife puts expired ones back. MoveFunc picks free flight, a
// Bezier blend or a pull towards the target. The inherit position and orientation hold the pose
// the particles were last carried to, so the motion models write them only after their particle
// loops.
constexpr float kPartEmitterMotionGravity = 9.81f;
constexpr float kPartEmitterMotionPi = 3.14159265f;
// Turns of the dead-space loop before a direction is taken as it is.
constexpr int kMaxDeadSpaceTurns = 16;
// Wind is sampled for every particle below this many, else for one in six.
constexpr int kWindEveryParticle = 50;
constexpr int kWindStride = 6;

// Rotates a unit axis by q, which gives the world direction of local x, y or z for axis 0, 1 or 2.
// Another index yields the zero vector.
Vector Column(const Quaternion& q, int axis) {
    return q * Vector(axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, axis == 2 ? 1.0f : 0.0f);
}

// rand() % n with n <= 0 read as "no range": 0.
int RandMod(int n) {
    return n > 0 ? rand_wincompatible() % n : 0;
}

// Cubic Bezier point at s. The four weights add up to 1: s = 0 gives p0, s = 1 gives p3, and s =
// 0.5 weighs the points 0.125, 0.375, 0.375 and 0.125.
Vector PartEmitterMotionBezier(const Vector& p0, const Vector& p1, const Vector& p2, const Vector& p3,
                               float s) {
    const float t = 1.0f - s;
    return p0 * (t * t * t) + p1 * (3.0f * s * t * t) + p2 * (3.0f * s * s * t) + p3 * (s * s * s);
}

}  // namespace

Particle::Particle(PartEmitter* emitter) : m_pEmitter(emitter) {
    // The count covers allocated particles, so those waiting on a free list are included until
    // they are deleted.
    ++totalparticles;
}

Particle::~Particle() {
    --totalparticles;
}

// Has to reset the whole launch state, because a recycled particle still holds the values it died
// with. The order matters: the position comes first since inheritVelocity and randomDirection read
// it, and the direction is taken from the orientation only after the spread has turned it.
void Particle::initialize(float dt, float scale) {
    PartEmitter* e = m_pEmitter;
    m_bLanded = false;
    m_fAngle = m_fLastFrameTime = m_fFrameTime = m_fAge = m_fInheritedSpeed = 0.0f;
    m_vInheritedDirection = Vector();
    m_qOrientation = e->m_qWorldOrientation;
    m_nFrame = static_cast<int>(e->Param(kFrameStart));
    float r = 0.0f;
    if (e->Param(kRandVel) > 0.01f) {
        // Picks a speed offset in steps of 0.01 with a random sign. A kRandVel of 0.5 gives a = 0
        // to 49, so r lies between -0.49 and 0.49.
        const int a = RandMod(static_cast<int>(e->Param(kRandVel) * 100.0f));
        r = a * 0.01f;
        if (rand_wincompatible() & 1)
            r = -r;
    }
    // Sizes become whole numbers for the integer random draw; randomPosition scales them back by
    // 0.0001.
    const int w = static_cast<int>(e->Param(kXSize) * 100.0f * scale);
    const int h = static_cast<int>(100.0f * e->Param(kYSize) * scale);
    if (w != 0 || h != 0)
        randomPosition(w, h);
    else
        m_vPosition = e->m_vEmitterWorldPosition;
    // The tail starts at the head, so a reused particle draws no streak from where it last died.
    m_vTailPosition = m_vPosition;
    if (e->HasFlag(MdlNodeEmitter::kInheritVel))
        inheritVelocity(dt);
    if (e->Param(kSpread) != 0.0f)
        randomDirection();
    m_vDirection = Column(m_qOrientation, 2);
    // The random offset changes only the speed along the launch direction, not the direction
    // itself.
    m_vVelocity = m_vDirection * (e->Param(kVelocity) + r);
}

// Picks a point in a rectangle centred on the emitter and spanned by its world x and y axes. With
// kXSize 200 and scale 1 the width is 20000, half is 10000, and a * 0.0001 stays below 1 unit to
// either side. A width or depth of zero or less gives no offset on that axis.
void Particle::randomPosition(int width, int depth) {
    PartEmitter* e = m_pEmitter;
    int a = 0;
    int b = 0;
    if (width > 0) {
        const int x = rand_wincompatible();
        const int y = rand_wincompatible();
        // Two random values are multiplied to reach beyond the range of one. The product is
        // unsigned, so overflow wraps instead of being undefined, and half is tested because a
        // width of 1 would make it 0 and the modulo would divide by zero.
        const int half = static_cast<int>(width * 0.5f);
        a = half != 0 ? static_cast<int>((static_cast<unsigned>(x) * static_cast<unsigned>(y)) % half) : 0;
    }
    if (depth > 0) {
        const int x = rand_wincompatible();
        const int y = rand_wincompatible();
        const int half = static_cast<int>(depth * 0.5f);
        b = half != 0 ? static_cast<int>((static_cast<unsigned>(x) * static_cast<unsigned>(y)) % half) : 0;
    }
    if (rand_wincompatible() & 1)
        a = -a;
    if (rand_wincompatible() & 1)
        b = -b;
    m_vPosition = e->m_vEmitterWorldPosition + e->m_vWorldAxisX * (a * 0.0001f) + e->m_vWorldAxisY * (b * 0.0001f);
}

// Tilts the launch orientation about the emitter's x axis, then rolls it about the emitter's z
// axis, which spreads the particles over a cone. The tilt has to come first, as a roll about z
// alone would leave the launch direction on the axis. A kSpread of 1.0 gives tilt 0 to 50, so at
// most 0.5 radians off the axis.
void Particle::randomDirection() {
    PartEmitter* e = m_pEmitter;
    const Vector eye = CurrentCamera != nullptr ? CurrentCamera->GetPosition() : Vector();
    const Vector view = normalize(m_vPosition - eye);
    // A negative spread makes no cone.
    const int tilt = RandMod(static_cast<int>(e->Param(kSpread) * 0.5f * 100.0f) + 1);
    m_qOrientation = Quaternion(e->m_vWorldAxisX, tilt * 0.01f) * m_qOrientation;
    // 628 hundredths of a radian cover just about one full turn.
    const int roll = rand_wincompatible() % 628;
    m_qOrientation = Quaternion(e->m_vWorldAxisZ, roll * 0.01f) * m_qOrientation;
    const MdlNodeEmitter* node = e->Node();
    const float d = node != nullptr ? node->m_sData.m_fDeadSpace : 0.0f;
    if (d == 0.0f)
        return;
    float s = dot(Column(m_qOrientation, 1), view);
    // cos(pi/2 - d) equals sin(d), so the loop runs while the particle's y axis lies within d
    // radians of the plane at right angles to the view. For d = 0.5 the limit is about 0.479.
    const float limit = std::cos(kPartEmitterMotionPi / 2.0f - d);
    // The turn cap guarantees an end even if the turns do not bring s past the limit.
    for (int turn = 0; std::fabs(s) < limit && turn < kMaxDeadSpaceTurns; ++turn) {
        const float angle =
            s < 0.0f ? d + kPartEmitterMotionPi / 2.0f - s : d + s - kPartEmitterMotionPi / 2.0f;
        m_qOrientation = Quaternion(cross(view, Column(m_qOrientation, 1)), angle) * m_qOrientation;
        s = std::fabs(dot(Column(m_qOrientation, 1), view));
    }
}

// Derives the emitter's own velocity at the launch point from its last two world poses: travel
// divided by dt, plus the change of its z axis times the distance r from the emitter. An emitter
// that moved 0.5 units in a step of 0.05 contributes a speed of 10. AnimateParticles must have
// refreshed both poses first.
void Particle::inheritVelocity(float dt) {
    PartEmitter* e = m_pEmitter;
    // A dt of zero would divide by zero, so a small fixed factor stands in.
    const float k = dt > 0.0f ? 1.0f / dt : 0.01f;
    const float r = magnitude(e->m_vEmitterWorldPosition - m_vPosition);
    const Vector v = (e->m_vEmitterWorldPosition - e->m_vPreviousWorldPosition) * k +
                     (e->m_vWorldAxisZ - Column(e->m_qPreviousWorldOrientation, 2)) * (r * k);
    m_fInheritedSpeed = magnitude(v);
    // Speed and direction are kept apart so that the motion models can fade the speed alone. At
    // zero speed the direction is the zero vector, which avoids another division by zero.
    m_vInheritedDirection = m_fInheritedSpeed != 0.0f ? v * (1.0f / m_fInheritedSpeed) : Vector();
}

ChunkyParticle::ChunkyParticle(PartEmitter* emitter, float dt) : Particle(emitter) {
    Particle::initialize(dt, 1.0f);
    const MdlNodeEmitter* node = emitter->Node();
    // One byte longer than the 16 copied characters and zeroed, so the name is terminated even if
    // all 16 are used.
    char name[17] = {};
    if (node != nullptr)
        for (int i = 0; i < 16; ++i)
            name[i] = node->m_sData.m_szChunkName[i];
    // The model may fail to load, which leaves m_pChunk null; the other methods test it before
    // they use the model.
    m_pChunk = NewCOzmObject(name, "", nullptr, nullptr);
    if (m_pChunk != nullptr)
        m_pChunk->AttachToScene(currentscene);
}

ChunkyParticle::~ChunkyParticle() {
    delete m_pChunk;
    m_pChunk = nullptr;
}

void ChunkyParticle::initialize(float dt, float scale) {
    // The base gets a scale of 1, so the spawn rectangle keeps its size and the given scale goes
    // to the model alone.
    Particle::initialize(dt, 1.0f);
    if (m_pChunk == nullptr)
        return;
    // chkParticleLife detaches the model when the particle expires, so a recycled one has to be
    // put back into the scene here.
    m_pChunk->AttachToScene(currentscene);
    m_pChunk->SetObjectScale(scale, true);
    m_pChunk->PlayAnimation("impact", 1.0f, 1, 0.0f);
}

float PartEmitter::ObjectScale() const {
    return m_pGob != nullptr ? m_pGob->m_fObjectScale : 1.0f;
}

// True only when the owner stands on a tile with a fog scale below 1. An emitter without an owner
// or a tile counts as visible.
bool PartEmitter::HiddenByFog() const {
    const TileData* tile = m_pGob != nullptr ? static_cast<const TileData*>(m_pGob->m_pTile) : nullptr;
    return tile != nullptr && tile->m_fFogScale < 1.0f;
}

// Brings both world poses up to date before Update runs. While fog hides the emitter nothing here
// changes, so the pose stays at that of the last step that ran.
void PartEmitter::AnimateParticles(float dt) {
    if (HiddenByFog())
        return;
    const bool inheritLocal = HasFlag2(MdlNodeEmitter::kInheritLocal);
    const bool inheritPart = HasFlag2(MdlNodeEmitter::kInheritPart);
    Vector d;
    // The owner's travel since the last move. It has to be read before Update, since moving the
    // particles overwrites m_vInheritPosition.
    if (inheritLocal && m_pGob != nullptr && m_bWorldStateReady)
        d = m_pGob->GetPosition() - m_vInheritPosition;
    // Seeds the state while no earlier pose exists. Without it the first step would measure a jump
    // from stale coordinates and pass it on to the particles as motion.
    if (!m_bWorldStateReady) {
        GetWorld(m_vEmitterWorldPosition, m_qWorldOrientation);
        if (m_pGob != nullptr && (inheritLocal || inheritPart)) {
            m_vInheritPosition = m_pGob->GetPosition();
            m_qInheritOrientation = m_pGob->GetOrientation();
        }
        // Runs after the owner's pose was stored and replaces it, so with both flags set the
        // emitter's pose is the one kept here.
        if (inheritPart) {
            m_vInheritPosition = m_vEmitterWorldPosition;
            m_qInheritOrientation = m_qWorldOrientation;
        }
        if (COzmObject* target = m_pTarget.Get()) {
            m_fRadius = magnitude(target->GetPosition() - m_vEmitterWorldPosition);
            if (LightningEmitter* lightning = AsLightningEmitter())
                lightning->PrepareBolt();
        }
        m_bWorldStateReady = true;
    }
    // Adding d takes the owner's travel out of the pose difference, as the motion models apply
    // that travel themselves. If owner and emitter both moved 0.3, the difference is 0 and nothing
    // is carried twice. The copy must precede GetWorld, which overwrites the current pose.
    m_vPreviousWorldPosition = m_vEmitterWorldPosition + d;
    m_qPreviousWorldOrientation = m_qWorldOrientation;
    GetWorld(m_vEmitterWorldPosition, m_qWorldOrientation);
    m_vWorldAxisX = Column(m_qWorldOrientation, 0);
    m_vWorldAxisY = Column(m_qWorldOrientation, 1);
    m_vWorldAxisZ = Column(m_qWorldOrientation, 2);
    Update(dt);
}

// Limits the rate to the range from 0 to kMaxBirthrate, so a negative parameter emits nothing.
float PartEmitter::Birthrate() {
    const float rate = Param(kBirthrate);
    return rate > 0.0f ? std::min(rate, kMaxBirthrate) : 0.0f;
}

// Returns a launched particle that is already on the live list, or null once kMaxLiveParticles are
// alive, so callers must handle null.
Particle* PartEmitter::TakeParticle(float dt) {
    if (m_pParticles.count >= kMaxLiveParticles)
        return nullptr;
    Particle* particle = nullptr;
    if (m_pFreeParticles.count > 0) {
        // Taking from the end of the free list needs no shifting.
        particle = m_pFreeParticles[m_pFreeParticles.count - 1];
        --m_pFreeParticles.count;
    } else if (IsChunky()) {
        particle = new ChunkyParticle(this, dt);
    } else {
        particle = new Particle(this);
        particle->initialize(dt, 1.0f);
    }
    // Reused and new particles both pass through here, and the values set by this call, with the
    // owner's scale, are the ones that count.
    particle->initialize(dt, ObjectScale());
    m_pParticles.Add(particle);
    // Must follow initialize, which sets the frame back to kFrameStart.
    chkRandom(particle);
    return particle;
}

// Ages the live particles and moves the expired ones to the free list. Age is tested before dt is
// added: with a life of 1.0 and steps of 0.4 a particle reaches 1.2 on the third call and leaves
// on the fourth. A negative life never expires.
void PartEmitter::chkParticleLife(float dt) {
    const float life = Param(kLifeExp);
    // Walks backwards, so closing the gap after a removal shifts only particles that were already
    // handled.
    for (int i = m_pParticles.count - 1; i >= 0; --i) {
        Particle* particle = m_pParticles[i];
        if (life < 0.0f || particle->m_fAge < life) {
            particle->m_fAge += dt;
            // With a negative life, reaching the target in moveParticleP2PGrav sets the age below
            // zero; this restarts it at 0.
            if (particle->m_fAge < 0.0f)
                particle->m_fAge = particle->m_fLastFrameTime = 0.0f;
            continue;
        }
        // Shifting rather than swapping in the last entry keeps the remaining particles in their
        // order.
        for (int j = i; j + 1 < m_pParticles.count; ++j)
            m_pParticles[j] = m_pParticles[j + 1];
        --m_pParticles.count;
        m_pFreeParticles.Add(particle);
        // The model stays allocated for reuse but must leave the scene while its particle is on
        // the free list.
        if (ChunkyParticle* chunky = particle->AsChunkyParticle(); chunky != nullptr && chunky->m_pChunk != nullptr)
            chunky->m_pChunk->AttachToScene(nullptr);
    }
}

void PartEmitter::chkRandom(Particle* particle) {
    if (!HasFlag(MdlNodeEmitter::kRandom))
        return;
    // The range includes both ends: frames 4 to 7 give n = 4 and a result from 4 to 7.
    int n = static_cast<int>(Param(kFrameEnd) - Param(kFrameStart)) + 1;
    if (n < 0)
        n = -n;
    if (n != 0)
        particle->m_nFrame = static_cast<int>(rand_wincompatible() % n + Param(kFrameStart));
}

void PartEmitter::SpinAndBlur(Particle* particle, float dt) {
    constexpr float kTurn = 6.2831855f;
    if (m_nRenderMode == 9) {
        // A blur length of 0 or less has the tail join the head.
        const float length = Param(kBlurLength);
        // The tail covers the fraction dt / length of its gap to the head. A length of 0.5 and a
        // dt of 0.1 give t = 0.2; a dt beyond the length gives 1, so the tail cannot overshoot.
        const float t = length > 0.0f ? std::fmin(length, dt) / length : 1.0f;
        particle->m_vTailPosition = particle->m_vTailPosition * (1.0f - t) + particle->m_vPosition * t;
    }
    particle->m_fAngle += Param(kParticleRot) * dt;
    // One correction per call keeps the angle within a turn as long as a single step rotates by
    // less than a full turn.
    if (particle->m_fAngle > kTurn)
        particle->m_fAngle -= kTurn;
    else if (particle->m_fAngle < -kTurn)
        particle->m_fAngle += kTurn;
}

void PartEmitter::MoveFunc(float dt) {
    if (!HasFlag(MdlNodeEmitter::kP2P)) {
        moveParticleStandard(dt);
        return;
    }
    // Point-to-point particles without a target stay where they are.
    if (m_pTarget.Get() == nullptr)
        return;
    if (HasFlag(MdlNodeEmitter::kP2PSel))
        moveParticleP2PBezier(dt);
    else
        moveParticleP2PGrav(dt);
}

namespace {

// Moves the particle rigidly with the emitter since the last step.
void InheritRigid(PartEmitter* e, Particle* p) {
    // The rotation from the previous emitter orientation to the current one. Applied to the offset
    // from the old emitter position and added to the new one, it keeps the particle fixed in the
    // emitter's frame.
    const Quaternion q = e->m_qWorldOrientation * conjugate(e->m_qPreviousWorldOrientation);
    p->m_vPosition = e->m_vEmitterWorldPosition + q * (p->m_vPosition - e->m_vPreviousWorldPosition);
    p->m_vVelocity = q * p->m_vVelocity;
}

// Rests the particle on the surface of normal n, a little above it. A
// point-to-point chunk moves out by its size on every hit already, so only
// the free model moves it here.
void Land(PartEmitter* e, Particle* p, const Vector& n, bool moveChunk) {
    // moveParticleStandard skips landed particles, so there they stay put until their life runs
    // out.
    p->m_bLanded = true;
    // Turns the particle's z axis onto the surface normal so that it lies flat.
    p->m_qOrientation = RotationArc(Vector(0.0f, 0.0f, 1.0f), n);
    p->m_vPosition = p->m_vPosition + n * 0.02f;
    p->m_vDirection = n;
    if (moveChunk && p->AsChunkyParticle() != nullptr)
        p->m_vPosition = p->m_vPosition + n * e->Param(kSizeStart);
}

// The bounce hit test from start to end; true with the hit point in
// position and the normal in n.
bool BounceHit(PartEmitter* e, Particle* p, const Vector& start, const Vector& end, Vector& hit, Vector& n) {
    if (currentscene == nullptr || e->m_pHitInfo == nullptr)
        return false;
    CHitInfo* info = e->m_pHitInfo;
    info->ClearOutput();
    if (ChunkyParticle* chunky = p->AsChunkyParticle()) {
        // The chunk's own model is in the scene and would otherwise be hit by its own test.
        info->m_pIgnoreList.Reset();
        info->m_pIgnoreList.Add(chunky->m_pChunk);
    }
    if (currentscene->HitCheck(start, end, &hit, info) == 0)
        return false;
    n = info->m_vHitNormal;
    return true;
}

}  // namespace

// Free flight: carries each particle along with its emitter or owner, then applies velocity, wind,
// gravity, bounce and the weather wrap in that order.
void PartEmitter::moveParticleStandard(float dt) {
    const bool inherit = HasFlag(MdlNodeEmitter::kInherit);
    const bool inheritLocal = HasFlag2(MdlNodeEmitter::kInheritLocal);
    const bool inheritPart = HasFlag2(MdlNodeEmitter::kInheritPart);
    const bool windy = HasFlag(MdlNodeEmitter::kAffectedByWind);
    const bool bounce = HasFlag(MdlNodeEmitter::kBounce);
    const bool wrap = m_bWeather != 0 && g_pWeatherCamera != nullptr;
    const Vector camera = wrap ? g_pWeatherCamera->GetPosition() : Vector();
    Vector wind;
    // From 50 particles on, only indexes 0, 6, 12 and so on sample the wind, and those between
    // reuse the last sample.
    const int stride = m_pParticles.count >= kWindEveryParticle ? kWindStride : 1;
    for (int i = 0; i < m_pParticles.count; ++i) {
        Particle* p = m_pParticles[i];
        if (p->m_bLanded)
            continue;
        // Taken before the particle is carried along, so the bounce test also covers the stretch
        // the emitter moved it.
        const Vector start = p->m_vPosition;
        if (inherit)
            InheritRigid(this, p);
        if (inheritLocal && !inherit && m_pGob != nullptr) {
            const Vector m = m_pGob->GetPosition() - m_vInheritPosition;
            p->m_vPosition = p->m_vPosition + m;
            p->m_vTailPosition = p->m_vTailPosition + m;
        }
        if (inheritPart) {
            const Vector m = m_vEmitterWorldPosition - m_vInheritPosition;
            p->m_vPosition = p->m_vPosition + m;
            p->m_vTailPosition = p->m_vTailPosition + m;
        }
        const Vector beforeStep = p->m_vPosition;
        p->m_vPosition = p->m_vPosition + (p->m_vInheritedDirection * p->m_fInheritedSpeed + p->m_vVelocity) * dt;
        if (windy) {
            if (i % stride == 0 && currentscene != nullptr)
                wind = currentscene->GetWindVector(beforeStep, dt);
            // dt already went into GetWindVector, so the result is added as a displacement without
            // another factor.
            p->m_vPosition = p->m_vPosition + wind;
        }
        // Runs after the position step, so gravity shows from the next step on. kMass scales it: 0
        // floats and a negative value rises.
        p->m_vVelocity.z -= Param(kMass) * kPartEmitterMotionGravity * dt;
        // Fades the inherited speed; fabs keeps it from turning negative when dt exceeds 1.
        p->m_fInheritedSpeed = std::fabs(p->m_fInheritedSpeed * (1.0f - dt));
        Vector hit;
        Vector n;
        if (bounce && BounceHit(this, p, start, p->m_vPosition, hit, n)) {
            p->m_vPosition = hit;
            if (Param(kBounceCo) == 0.0f) {
                p->m_vVelocity = Vector();
            } else {
                // Mirrors the velocity at the surface and keeps three quarters of it: (1, 0, -4)
                // on a floor with normal (0, 0, 1) becomes (0.75, 0, 3).
                p->m_vVelocity = (p->m_vVelocity - n * (2.0f * dot(p->m_vVelocity, n))) * 0.75f;
                // Long steps lose more height: a dt up to 0.033 gives 1, 0.05 gives 0.66, and
                // 0.066 or more gives 0.5.
                const float damping = dt > 0.0f ? std::fmin(1.0f, std::fmax(0.5f, 0.033f / dt)) : 1.0f;
                p->m_vVelocity.z *= Param(kBounceCo) * damping;
            }
            // Below a speed of about 0.7 the particle comes to rest. A kBounceCo of 0 has zeroed
            // the velocity, so it lands on its first hit.
            if (dot(p->m_vVelocity, p->m_vVelocity) < 0.5f)
                Land(this, p, n, true);
        }
        // Keeps weather particles in a square of 10 units around the camera by moving those that
        // leave to the opposite side. Height is left alone.
        if (wrap) {
            float* coords[2] = {&p->m_vPosition.x, &p->m_vPosition.y};
            const float centre[2] = {camera.x, camera.y};
            for (int k = 0; k < 2; ++k) {
                const float r = (*coords[k] - centre[k]) + 5.0f;
                // fmod keeps the sign of r, hence the two cases below. With the centre at 100, x =
                // 106 gives r = 11, m = 1 and 96, while x = 94 gives r = -1, m = -1 and 104.
                const float m = std::fmod(r, 10.0f);
                *coords[k] = r >= 0.0f ? centre[k] + m - 5.0f : centre[k] + m + 5.0f;
            }
        }
    }
    // Stored after the loop because all particles in this step need the same old position;
    // updating it earlier would leave the later ones behind.
    if (m_pGob != nullptr && inheritLocal) {
        m_vInheritPosition = m_pGob->GetPosition();
        m_qInheritOrientation = m_pGob->GetOrientation();
    } else if (inheritPart) {
        m_vInheritPosition = m_vEmitterWorldPosition;
        m_qInheritOrientation = m_qWorldOrientation;
    }
}

// Returns the target position, moved on each axis by a random amount. A kTargetSize of 2 gives a
// range of 100 and offsets up to 0.99 either way. The callers draw it once per step, so their
// particles share one aim point.
Vector PartEmitter::ScatteredTarget() {
    COzmObject* target = m_pTarget.Get();
    Vector t = target != nullptr ? target->GetPosition() : Vector();
    if (Param(kTargetSize) != 0.0f) {
        const int range = static_cast<int>(Param(kTargetSize) * 50.0f);
        float e[3];
        for (float& value : e) {
            const int r = rand_wincompatible();
            const int m = range != 0 ? r % range : 0;
            value = static_cast<float>((r & 1) ? m : -m);
        }
        t = t + Vector(e[0], e[1], e[2]) * 0.01f;
    }
    return t;
}

// Blends free flight into a curve from the emitter to the target, with the share of the curve
// growing with age.
void PartEmitter::moveParticleP2PBezier(float dt) {
    COzmObject* target = m_pTarget.Get();
    if (target == nullptr)
        return;
    const Vector t = ScatteredTarget();
    const bool inherit = HasFlag(MdlNodeEmitter::kInherit);
    const bool windy = HasFlag(MdlNodeEmitter::kAffectedByWind);
    const bool bounce = HasFlag(MdlNodeEmitter::kBounce);
    const Vector p0 = m_vEmitterWorldPosition;
    // The curve leaves along the emitter's z axis and arrives from the side the target's z axis
    // points to; the two parameters set how far the control points lie out.
    const Vector p1 = p0 + m_vWorldAxisZ * Param(kP2PBezier2);
    const Vector p2 = t + Column(target->GetOrientation(), 2) * Param(kP2PBezier3);
    for (int i = 0; i < m_pParticles.count; ++i) {
        Particle* p = m_pParticles[i];
        const Vector start = p->m_vPosition;
        if (inherit)
            InheritRigid(this, p);
        Vector f = p->m_vPosition + p->m_vVelocity * dt;
        if (windy && currentscene != nullptr)
            f = f + currentscene->GetWindVector(p->m_vPosition, dt);
        float u = p->m_fAge / Param(kLifeExp);
        // A life of 0 gives NaN or infinity here, and both are taken as the end of the curve.
        if (std::isnan(u) || u > 1.0f)
            u = 1.0f;
        const Vector b = PartEmitterMotionBezier(p0, p1, p2, t, u);
        // The curve's share. At half life with kCombineTime 1 it is 0.125, so seven eighths are
        // still free flight; kCombineTime 0 gives 1 and keeps the particle on the curve
        // throughout.
        const float w = std::pow(u * u * u, Param(kCombineTime));
        p->m_vPosition = p->m_vInheritedDirection * (p->m_fInheritedSpeed * dt) + f * (1.0f - w) + b * w;
        p->m_vVelocity.z -= Param(kMass) * kPartEmitterMotionGravity * dt;
        p->m_fInheritedSpeed = std::fabs((1.0f - dt) * p->m_fInheritedSpeed);
        if (!bounce)
            continue;
        Vector end = p->m_vPosition;
        // Looks further ahead for a chunk by its step times kSizeStart, so that its body rather
        // than its centre meets the surface.
        if (p->AsChunkyParticle() != nullptr)
            end = end + (p->m_vPosition - start) * Param(kSizeStart);
        Vector hit;
        Vector n;
        if (BounceHit(this, p, start, end, hit, n)) {
            p->m_vPosition = hit;
            p->m_vVelocity = (p->m_vVelocity - n * (2.0f * dot(p->m_vVelocity, n))) * Param(kBounceCo);
            // Lifts the particle off the surface so that the next test does not start on it.
            p->m_vPosition = p->m_vPosition + n * 0.005f;
            if (dot(p->m_vVelocity, p->m_vVelocity) < 0.5f)
                Land(this, p, n, false);
            if (p->AsChunkyParticle() != nullptr)
                p->m_vPosition = p->m_vPosition + n * Param(kSizeStart);
        }
    }
}

// Pulls particles towards the target with a steady acceleration and ends their life once they come
// within the threshold.
void PartEmitter::moveParticleP2PGrav(float dt) {
    if (m_pTarget.Get() == nullptr)
        return;
    const Vector t = ScatteredTarget();
    const bool inherit = HasFlag(MdlNodeEmitter::kInherit);
    const bool inheritLocal = HasFlag2(MdlNodeEmitter::kInheritLocal);
    const bool inheritPart = HasFlag2(MdlNodeEmitter::kInheritPart);
    const bool windy = HasFlag(MdlNodeEmitter::kAffectedByWind);
    const bool bounce = HasFlag(MdlNodeEmitter::kBounce);
    const float threshold = Param(kThreshold);
    for (int i = 0; i < m_pParticles.count; ++i) {
        Particle* p = m_pParticles[i];
        const Vector start = p->m_vPosition;
        if (inherit)
            InheritRigid(this, p);
        Vector pos = p->m_vPosition;
        if (m_pGob != nullptr && ((inheritLocal && !inherit) || inheritPart)) {
            const Vector objectPosition = m_pGob->GetPosition();
            // The owner's rotation since the last step. Offsets from the old inherit position are
            // turned by it and added to the new one, so particles swing round with the owner.
            const Quaternion r = m_pGob->GetOrientation() * conjugate(m_qInheritOrientation);
            if (inheritLocal && !inherit) {
                pos = objectPosition + r * (pos - m_vInheritPosition);
                p->m_vTailPosition = p->m_vTailPosition + (objectPosition - m_vInheritPosition);
                p->m_vVelocity = r * p->m_vVelocity;
            }
            if (inheritPart) {
                pos = m_vEmitterWorldPosition + r * (pos - m_vInheritPosition);
                p->m_vTailPosition = p->m_vTailPosition + (m_vEmitterWorldPosition - m_vInheritPosition);
                p->m_vTailPosition = objectPosition + r * (p->m_vTailPosition - objectPosition);
                p->m_vVelocity = r * p->m_vVelocity;
            }
        }
        Vector f = pos + p->m_vVelocity * dt;
        if (windy && currentscene != nullptr)
            f = f + currentscene->GetWindVector(pos, dt);
        const Vector toTarget = t - pos;
        if (dot(toTarget, toTarget) <= threshold * threshold) {
            // Setting the age to the full life leaves the removal to chkParticleLife, so the list
            // does not change under this loop.
            p->m_fAge = Param(kLifeExp);
            continue;
        }
        // Raising the drag to the power dt makes the loss independent of the step length: with
        // 0.5, one step of 1 second and two of half a second both halve the speed.
        p->m_vVelocity = p->m_vVelocity * std::pow(Param(kDrag), dt);
        const Vector a = normalize(toTarget) * (Param(kGrav) * dt);
        f = f + a * dt;
        p->m_vVelocity = p->m_vVelocity + a;
        // Without movement there is no direction to normalize, so the old one is kept.
        if (!(f == pos))
            p->m_vDirection = normalize(f - pos);
        // Tests the path as well as its start, as a fast particle can cross the target zone within
        // one step.
        if (magnitude(segmentproject(pos, f, t) - t) <= threshold)
            p->m_fAge = Param(kLifeExp);
        p->m_vPosition = f + p->m_vInheritedDirection * (p->m_fInheritedSpeed * dt);
        p->m_vVelocity.z -= Param(kMass) * kPartEmitterMotionGravity * dt;
        p->m_fInheritedSpeed = std::fabs(p->m_fInheritedSpeed * (1.0f - dt));
        if (!bounce)
            continue;
        Vector end = p->m_vPosition;
        if (p->AsChunkyParticle() != nullptr)
            end = end + (p->m_vPosition - start) * Param(kSizeStart);
        Vector hit;
        Vector n;
        if (BounceHit(this, p, start, end, hit, n)) {
            p->m_vPosition = hit;
            p->m_vVelocity = (p->m_vVelocity - n * (2.0f * dot(p->m_vVelocity, n))) * Param(kBounceCo);
            p->m_vPosition = p->m_vPosition + n * 0.005f;
            if (dot(p->m_vVelocity, p->m_vVelocity) < 0.5f)
                Land(this, p, n, false);
            if (p->AsChunkyParticle() != nullptr)
                p->m_vPosition = p->m_vPosition + n * Param(kSizeStart);
        }
    }
    if (m_pGob != nullptr && inheritLocal)
        m_vInheritPosition = m_pGob->GetPosition();
    else if (inheritPart)
        m_vInheritPosition = m_vEmitterWorldPosition;
    // Both modes store the owner's orientation, since the rotation in the loop is measured against
    // it.
    if (m_pGob != nullptr && (inheritLocal || inheritPart))
        m_qInheritOrientation = m_pGob->GetOrientation();
}
