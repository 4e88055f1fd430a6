// The fountain, explosion and single emitter kinds: how each spawns and
// keeps its particles.
#include <algorithm>
#include <cmath>

#include "Gob.h"
#include "MdlNodeEmitter.h"
#include "Part.h"
#include "Particle.h"
#include "Scene.h"
#include "WinRuntimeExtras.h"

namespace {

// Retires, spins, blurs and moves; the step the fountain and explosion share.
void CommonStep(PartEmitter* e, float dt) {
    // Particles past their life go first, so the loop below starts from the count that is left.
    e->chkParticleLife(dt);
    for (int i = e->m_pParticles.count - 1; i >= 0; --i)
        e->SpinAndBlur(e->m_pParticles[i], dt);
    e->MoveFunc(dt);
}

}  // namespace

// A spawn count held to what one emitter can hold (NaN counts none).
int SpawnCount(float count) {
    // The limit is applied while the count is still a float, because converting a float beyond the
    // range of int is undefined. Fractions are cut off.
    return count > 0.0f ? static_cast<int>(std::min(count, static_cast<float>(PartEmitter::kMaxLiveParticles))) : 0;
}

// Spawns by time or by distance travelled. With spawn type 0, or without a node, the birthrate
// counts particles per second; otherwise it counts particles per unit of the emitter's path.
void FountainEmitter::Update(float dt) {
    CommonStep(this, dt);
    float r = Birthrate();
    if (r < 1.0f)
        return;
    const MdlNodeEmitter* node = Node();
    if (node == nullptr || node->m_sData.m_nSpawnType == 0) {
        m_fSpawnTimer += dt;
        if (m_fSpawnTimer < 1.0f / r)
            return;
        const int g = SpawnCount(Param(kRandomBirthRate));
        if (g > 0) {
            // Two separate draws: the first picks the direction, the second the amount. A rate of
            // 20 with a spread of 5 becomes 16 to 24. The test of g above keeps the remainder from
            // dividing by 0.
            const int a = rand_wincompatible();
            const int b = rand_wincompatible();
            r = (a & 1) ? r + b % g : r - b % g;
            if (r < 0.0f)
                r = 0.0f;
        }
        // The remainder keeps a burst at or below the whole rate. At 20 per second, 0.06 s gives 1
        // particle, while a 2 s stall gives 40 % 21 = 19.
        const int n = SpawnCount(m_fSpawnTimer * r) % (static_cast<int>(r) + 1);
        for (int i = 0; i < n && TakeParticle(dt) != nullptr; ++i) {
        }
        m_fSpawnTimer = 0.0f;
        return;
    }
    // The path starts where the last update's leftover began. At 2 per unit, a path of 1.7 yields
    // 3 particles, 0.5 apart, and the last 0.2 is carried over.
    const Vector d = m_vTrailRemainder + (m_vEmitterWorldPosition - m_vPreviousWorldPosition);
    const float m = magnitude(d);
    const Vector u = m != 0.0f ? d * (1.0f / m) : Vector();
    const int n = SpawnCount(r * m);
    // Only an emitter without area sets its particles on the path; otherwise they stay where
    // TakeParticle put them.
    const bool onPath = Param(kXSize) == 0.0f && Param(kYSize) == 0.0f;
    for (int i = 1; i <= n; ++i) {
        Particle* particle = TakeParticle(dt);
        if (particle == nullptr)
            break;
        if (!onPath)
            continue;
        // When the new particle is the only one alive, it goes to the very start of the path.
        if (m_pParticles.count == 1)
            particle->m_vPosition = m_vEmitterWorldPosition - d;
        else
            particle->m_vPosition = (m_vPreviousWorldPosition - m_vTrailRemainder) + u * (i / r);
    }
    m_vTrailRemainder = d - u * (n / r);
}

void ExplosionEmitter::Update(float dt) {
    CommonStep(this, dt);
    // A whole rate below zero blasts the wind but spawns nothing (NaN neither).
    const float rate = Param(kBirthrate);
    const bool whole = rate >= 1.0f || rate <= -1.0f;
    const int n = SpawnCount(Birthrate());
    if (whole && m_bDetonate != 0 && m_fStrikeTimer < 1.0f) {
        const MdlNodeEmitter* node = Node();
        if (node != nullptr && node->m_sData.m_fBlastRadius != 0.0f && currentscene != nullptr) {
            Vector position;
            Quaternion orientation;
            GetWorld(position, orientation);
            currentscene->AddPointSourceWind(position, node->m_sData.m_fBlastRadius, node->m_sData.m_fBlastLength, 1.0f);
        }
        for (int i = 0; i < n && m_pParticles.count < kMaxLiveParticles; ++i) {
            // Reuses a free particle before asking for another. Dropping the count takes it off
            // the free list, so it is never on both lists.
            if (m_pFreeParticles.count > 0) {
                Particle* particle = m_pFreeParticles[m_pFreeParticles.count - 1];
                --m_pFreeParticles.count;
                particle->initialize(dt, 1.0f);
                m_pParticles.Add(particle);
                chkRandom(particle);
            } else {
                TakeParticle(dt);
            }
        }
    }
    // Remembers that this update had a detonation. One that follows in the very next update is
    // ignored, and an update without one makes the emitter ready again.
    m_fStrikeTimer = m_bDetonate != 0 ? 1.0f : 0.0f;
    m_bDetonate = 0;
}

void SingleEmitter::Update(float dt) {
    // Any birthrate of at least 1 in size keeps the one particle (NaN none).
    const float rate = Param(kBirthrate);
    if (!(rate >= 1.0f || rate <= -1.0f)) {
        if (m_pParticles.count > 0) {
            Particle* first = m_pParticles[0];
            // The rest closes up over the first slot before the particle is deleted, so the list
            // never holds a dead pointer. One particle goes per update.
            for (int j = 0; j + 1 < m_pParticles.count; ++j)
                m_pParticles[j] = m_pParticles[j + 1];
            --m_pParticles.count;
            delete first;
        }
        return;
    }
    if (m_pParticles.count == 0) {
        Particle* particle = nullptr;
        // A chunky particle gets the step through its constructor; the plain one needs the
        // separate initialize call.
        if (IsChunky()) {
            particle = new ChunkyParticle(this, dt);
        } else {
            particle = new Particle(this);
            particle->initialize(dt, 1.0f);
        }
        m_pParticles.Add(particle);
        chkRandom(particle);
        return;
    }
    Particle* particle = m_pParticles[0];
    particle->m_fAge += dt;
    const float life = Param(kLifeExp);
    const MdlNodeEmitter* node = Node();
    if (life > 0.0f) {
        // A looping particle starts again at age 0. Without looping its age runs on, as this
        // update doesn't call chkParticleLife.
        if (particle->m_fAge > life && node != nullptr && node->m_sData.m_bLoop != 0)
            particle->m_fAge = 0.0f;
    } else if (particle->m_fAge < 0.0f) {
        particle->m_fAge = dt;
    }
    SpinAndBlur(particle, dt);
    MoveFunc(dt);
}
