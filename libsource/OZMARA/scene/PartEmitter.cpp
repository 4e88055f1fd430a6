/*
 * Builds particle emitters from model nodes, sets them up, estimates their reach and tears them
 * down. InternalCreateInstance chooses the emitter class from the node's update text, hands it the
 * owning object and only then calls Initialize. Initialize turns the node's render and blend texts
 * into the mode numbers that the drawing code branches on, and loads the material. Two static
 * callbacks let the owning object's events set a target or trigger a detonation, with the emitter
 * travelling as the user pointer.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "CHitInfo.h"
#include "Gob.h"
#include "LightningEmitter.h"
#include "MaxTree.h"
#include "Material.h"
#include "MdlNodeEmitter.h"
#include "Part.h"
#include "Particle.h"
#include "Scene.h"
#include "WindManager.h"

int totalemitters = 0;
int totalparticles = 0;
int particlecount = 0;
int countfaces = 0;
float birth = 0.0f;
float emitterfadeheight = 5.0f;

namespace {

constexpr float kGravity = 9.81f;

// Render mode by the node's "render" text (case-sensitive).
int RenderModeOf(const char* text) {
    static const struct {
        const char* name;
        int mode;
    } kModes[] = {{"Normal", 1},        {"Billboard_to_Local_Z", 2},    {"Billboard_to_World_Z", 3},
                  {"Linked", 4},        {"Aligned_to_World_Z", 5},      {"Aligned_to_Particle_Dir", 8},
                  {"Motion_Blur", 9}};
    for (const auto& entry : kModes)
        if (std::strncmp(text, entry.name, 32) == 0)
            return entry.mode;
    // Unlisted text gives 0, which RenderStandard treats like 1: quads that face the camera.
    return 0;
}

int BlendModeOf(const char* text) {
    if (strncasecmp(text, "Normal", 32) == 0)
        return 0;
    if (strncasecmp(text, "PunchThrough", 32) == 0 || strncasecmp(text, "Punch-Through", 32) == 0)
        return 1;
    // Any other text selects additive blending, so a misspelt name glows rather than drawing
    // opaque.
    return 2;
}

}  // namespace

PartEmitter::PartEmitter(MdlNode* node) : Part(node), m_pHitInfo(new CHitInfo(1, CHitInfo::kDefaultSurfaceMask, 0)) {
    m_fControls[kBlurLength] = 1.0f;
    // A start percentage of 255 is the marker that makes Interpolate ignore the middle key and mix
    // straight from start to end.
    m_fControls[kPercentStart] = 255.0f;
    m_fControls[kPercentMid] = 255.0f;
    m_fControls[kPercentEnd] = 255.0f;
    ++totalemitters;
}

PartEmitter::~PartEmitter() {
    delete m_pHitInfo;
    m_pHitInfo = nullptr;
    while (m_pParticles.count > 0) {
        // The count drops before the delete, so the counted part of the list never holds a freed
        // particle.
        Particle* particle = m_pParticles[m_pParticles.count - 1];
        --m_pParticles.count;
        delete particle;
    }
    while (m_pFreeParticles.count > 0) {
        Particle* particle = m_pFreeParticles[m_pFreeParticles.count - 1];
        --m_pFreeParticles.count;
        delete particle;
    }
    if (WindManager* wind = m_pWindManager.Get())
        wind->DeregisterWindyEmitter(this);
    m_pWindManager.Set(nullptr);
    Scene::RemoveFromSceneManager(this);
    delete m_pEmitterMaterial;
    m_pEmitterMaterial = nullptr;
    --totalemitters;
    m_pTarget.Set(nullptr);
}

MdlNodeEmitter* PartEmitter::Node() const {
    return m_pNode != nullptr ? m_pNode->AsMdlNodeEmitter() : nullptr;
}

bool PartEmitter::HasFlag(unsigned char bit) const {
    const MdlNodeEmitter* node = Node();
    return node != nullptr && (node->m_sData.m_nFlags & bit) != 0;
}

bool PartEmitter::HasFlag2(unsigned char bit) const {
    const MdlNodeEmitter* node = Node();
    return node != nullptr && (node->m_sData.m_nFlags2 & bit) != 0;
}

bool PartEmitter::IsChunky() const {
    const MdlNodeEmitter* node = Node();
    return node != nullptr && node->m_sData.m_szChunkName[0] != '\0';
}

void PartEmitter::Initialize() {
    const MdlNodeEmitter* node = Node();
    // The node's text fields are 32 bytes and may be filled to the end; the zeroed 33rd byte
    // guarantees a terminator.
    char render[33] = {};
    char blend[33] = {};
    if (node != nullptr) {
        std::memcpy(render, node->m_sData.m_szRender, 32);
        std::memcpy(blend, node->m_sData.m_szBlend, 32);
    }
    m_nRenderMode = RenderModeOf(render);
    m_bWorldStateReady = false;
    m_nLifeCoordinate = 7;
    // Needs m_pGob, so the owner must be assigned before Initialize runs.
    if (HasFlag(MdlNodeEmitter::kP2P) && m_pGob != nullptr)
        m_nTargetCallback = m_pGob->RegisterCallBack(SetEmitterTarget, "_EmitterTarget", this, 9999.0f, 0);
    m_nBlendMode = BlendModeOf(blend);
    // Dropping the old material first lets Initialize run again without leaking it.
    delete m_pEmitterMaterial;
    m_pEmitterMaterial = new Material;
    m_pEmitterMaterial->LoadTextures(this);
    m_fStrikeTimer = AsLightningEmitter() != nullptr ? 10000.0f : 0.0f;
    m_fControlPointTimer = 10000.0f;
    m_fSpawnTimer = 0.0f;
    m_vTrailRemainder = Vector();
    m_vPreviousWorldPosition = m_vEmitterWorldPosition;
    m_qPreviousWorldOrientation = m_qWorldOrientation;
    m_vWorldAxisX = m_qWorldOrientation * Vector(1.0f, 0.0f, 0.0f);
    m_vWorldAxisY = m_qWorldOrientation * Vector(0.0f, 1.0f, 0.0f);
    m_vWorldAxisZ = m_qWorldOrientation * Vector(0.0f, 0.0f, 1.0f);
}

void PartEmitter::SetEmitterTarget(COzmObject*, const char*, void* user) {
    PartEmitter* emitter = static_cast<PartEmitter*>(user);
    if (emitter == nullptr)
        return;
    // The first child that is a reference supplies the target, and the radius becomes the distance
    // to it, or 0 without a target. The callback then stays registered, so a later event picks the
    // target again; it is removed only when no child is a reference.
    for (int i = 0; i < emitter->m_pChildren.count; ++i) {
        PartReference* reference = emitter->m_pChildren[i]->AsPartReference();
        if (reference == nullptr)
            continue;
        emitter->m_pTarget.Set(reference->m_pReferencedGob);
        Vector position;
        Quaternion orientation;
        emitter->GetWorld(position, orientation);
        COzmObject* target = emitter->m_pTarget.Get();
        emitter->m_fRadius = target != nullptr ? magnitude(target->GetPosition() - position) : 0.0f;
        return;
    }
    if (emitter->m_pGob != nullptr)
        emitter->m_pGob->DeregisterCallback(emitter->m_nTargetCallback);
}

void PartEmitter::Detonate(COzmObject*, const char*, void* user) {
    if (PartEmitter* emitter = static_cast<PartEmitter*>(user))
        emitter->m_bDetonate = 1;
}

void PartEmitter::CalculateRadius() {
    const Model* model = m_pGob != nullptr ? m_pGob->m_pModel : nullptr;
    if (model != nullptr && (model->m_nClassBits & 0x1) != 0) {
        m_fRadius = 10000.0f;
        return;
    }
    Vector p;
    Quaternion orientation;
    GetWorld(p, orientation);
    if (COzmObject* target = m_pTarget.Get()) {
        m_fRadius = magnitude(target->GetPosition() - p);
        return;
    }
    // Sums the worst cases: spawn area, quad half diagonal, fall under gravity and travel at full
    // speed plus wind, with 15% to spare. With mass 1, life 2, speed 3 + 1, no wind, size 2 and a
    // 300 by 400 area: 5 + 1.41 + 19.62 + 8 = 34.03, times 1.15 gives about 39.1.
    const float g = std::fabs(Param(kMass) * kGravity);
    const WindManager* wind = m_pWindManager.Get();
    const float w = wind != nullptr ? magnitude(wind->m_vGlobalWind) : 0.0f;
    const float life = Param(kLifeExp);
    const float sx = std::max({Param(kSizeStart), Param(kSizeEnd), Param(kSizeMid)}) / 2.0f;
    float sy = std::max({Param(kSizeStartY), Param(kSizeEndY), Param(kSizeMidY)}) / 2.0f;
    if (!(sy > 0.0f))
        sy = sx;
    const float ax = Param(kXSize) / 100.0f;
    const float ay = Param(kYSize) / 100.0f;
    m_fRadius = 1.15f * (std::sqrt(ax * ax + ay * ay) + std::sqrt(sx * sx + sy * sy) + g * life * life / 2.0f +
                         (Param(kVelocity) + Param(kRandVel) + w) * life);
    // Model particles widen the radius to their actual positions. The loop stops at the first
    // particle of another kind, so it relies on a list not mixing kinds.
    for (int i = 0; i < m_pParticles.count; ++i) {
        ChunkyParticle* chunky = m_pParticles[i]->AsChunkyParticle();
        if (chunky == nullptr)
            break;
        if (Gob* chunk = chunky->m_pChunk)
            m_fRadius = std::max(m_fRadius, magnitude(chunk->GetPosition() - p) + chunk->m_fSphereRadius);
    }
    // The early returns above skip this, so the global keeps the rate of the last emitter that was
    // measured in full.
    birth = Param(kBirthrate);
}

Part* MdlNodeEmitter::InternalCreateInstance(Gob* gob) {
    char update[33] = {};
    std::memcpy(update, m_sData.m_szUpdate, 32);
    PartEmitter* emitter = nullptr;
    if (std::strcmp(update, "Fountain") == 0) {
        emitter = new FountainEmitter(this);
    } else if (std::strcmp(update, "Explosion") == 0) {
        emitter = new ExplosionEmitter(this);
        // The pointer passed is a PartEmitter*, the same type Detonate casts the void* back to.
        if (gob != nullptr)
            gob->RegisterCallBack(PartEmitter::Detonate, "Detonate", emitter, 9999.0f, 0);
    } else if (std::strcmp(update, "Single") == 0) {
        emitter = new SingleEmitter(this);
    } else {
        // Any update text not matched exactly above, including one with different case, ends up
        // here.
        emitter = new LightningEmitter(this);
    }
    // The owner must be set before Initialize, which registers the target callback on it.
    emitter->m_pGob = gob;
    emitter->Initialize();
    return emitter;
}
