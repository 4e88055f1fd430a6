#pragma once
// Particle emitter parts: each instance of an emitter node owns its
// particles, steps them every frame it is drawn and draws them as quads,
// ribbons, streaks or small models. Included by Part.h after Part.
// Game thread only.
#include "Part.h"  // (Part.h includes this file after Part; either order works)
#include "SafePointer.h"

class WindManager;
class COzmObject;
class CHitInfo;
class LightningEmitter;
class MdlNodeEmitter;
class Particle;
struct TileData;
struct RenderVertexVTC;

// The animated float settings by slot (controller code - 80) / 4.
enum EmitterParam {
    kAlphaEnd = 0,
    kAlphaStart,
    kBirthrate,
    kBounceCo,
    kCombineTime,
    kDrag,
    kFps,
    kFrameEnd,
    kFrameStart,
    kGrav,
    kLifeExp,
    kMass,
    kP2PBezier2,
    kP2PBezier3,
    kParticleRot,
    kRandVel,
    kSizeStart,
    kSizeEnd,
    kSizeStartY,
    kSizeEndY,
    kSpread,
    kThreshold,
    kVelocity,
    kXSize,
    kYSize,
    kBlurLength,
    kLightningDelay,
    kLightningRadius,
    kLightningScale,
    kLightningSubDiv,
    kLightningZigzag,
    kAlphaMid = 34,
    kPercentStart,
    kPercentMid,
    kPercentEnd,
    kSizeMid,
    kSizeMidY,
    kRandomBirthRate,
    kTargetSize = 43,
    kNumControlPts,
    kControlPtRadius,
    kControlPtDelay,
    kTangentSpread,
    kTangentLength,
};

// Process-wide statistics.
extern int totalemitters;
extern int totalparticles;
extern int particlecount;
extern int countfaces;
extern float birth;
// Height above its tile beyond which an emitter takes the tile's fade.
extern float emitterfadeheight;

class PartEmitter : public Part {
public:
    explicit PartEmitter(MdlNode* node);
    // Leaves the wind manager and the render buckets, frees the particles.
    ~PartEmitter() override;
    PartEmitter* AsPartEmitter() override { return this; }
    Part* AsPartDummy() override { return nullptr; }
    virtual void Initialize();
    virtual void Update(float dt) = 0;
    virtual LightningEmitter* AsLightningEmitter() { return nullptr; }

    static constexpr int kFirstFloatCode = 80;
    static constexpr int kLastFloatCode = 272;
    static constexpr int kFloatSlots = (kLastFloatCode - kFirstFloatCode) / 4 + 1;
    static float* FloatSlot(PartEmitter* part, int code) {
        return code >= kFirstFloatCode && code <= kLastFloatCode && code % 4 == 0
                   ? &part->m_fControls[(code - kFirstFloatCode) / 4]
                   : nullptr;
    }
    float& Param(EmitterParam p) { return m_fControls[p]; }
    MdlNodeEmitter* Node() const;
    // Node flag tests (first and second flag byte).
    bool HasFlag(unsigned char bit) const;
    bool HasFlag2(unsigned char bit) const;
    bool IsChunky() const;

    void CalculateRadius();
    // Event callbacks registered on the owning object; user is the emitter.
    static void SetEmitterTarget(COzmObject* object, const char* event, void* user);
    static void Detonate(COzmObject* object, const char* event, void* user);

    // Live particles one emitter holds at most, and the largest birthrate
    // (particles a second, or a metre along the path) it spawns at.
    static constexpr int kMaxLiveParticles = 1024;
    static constexpr float kMaxBirthrate = 4096.0f;
    // The birthrate parameter held to 0..kMaxBirthrate (NaN reads 0).
    float Birthrate();

    // Frame step and motion (PartEmitterMotion.cpp).
    virtual void AnimateParticles(float dt);
    // A particle made live (from the free list or new); null once the
    // emitter holds kMaxLiveParticles.
    Particle* TakeParticle(float dt);
    void chkParticleLife(float dt);
    void chkRandom(Particle* particle);
    void MoveFunc(float dt);
    void moveParticleStandard(float dt);
    void moveParticleP2PBezier(float dt);
    void moveParticleP2PGrav(float dt);
    // The spin and motion-blur tail of every particle (kinds' common step).
    void SpinAndBlur(Particle* particle, float dt);
    float ObjectScale() const;
    bool HiddenByFog() const;
    // The target point, scattered by "targetsize".
    Vector ScatteredTarget();

    // Drawing (PartEmitterDraw.cpp).
    static void StartEmitterLayer();
    static void StopEmitterLayer();
    virtual void RenderFunc();
    void RenderStandard();
    void RenderLinked();
    void RenderMotionBlurred();
    void RenderNothing();
    float GetTileAlpha();
    void updateParticleFrame(float frameDuration);
    // Colour (0..1), alpha and half sizes of a particle at position p of life.
    void Interpolate(float p, Vector& colour, float& alpha, float& halfWidth, float& halfHeight);
    float LifePosition(const Particle* particle, int index, bool chain) const;
    // Cell of a sprite frame: u0, u1, vB, vT.
    void SpriteCell(int frame, float cell[4]) const;

    int m_nBlendMode = 0;
    float m_fControls[kFloatSlots] = {};
    float m_fSpawnTimer = 0.0f;
    float m_fRadius = 1.0f;
    float m_fStrikeTimer = 10000.0f;
    float m_fControlPointTimer = 10000.0f;
    int m_nRenderMode = 0;
    Vector m_vColorStart;
    Vector m_vColorMid;
    Vector m_vColorEnd;
    Vector m_vWorldAxisX{1.0f, 0.0f, 0.0f};
    Vector m_vWorldAxisY{0.0f, 1.0f, 0.0f};
    Vector m_vWorldAxisZ{0.0f, 0.0f, 1.0f};
    Vector m_vTrailRemainder;
    Vector m_vInheritPosition;
    Vector m_vEmitterWorldPosition;
    Vector m_vPreviousWorldPosition;
    Quaternion m_qInheritOrientation;
    Quaternion m_qWorldOrientation;
    Quaternion m_qPreviousWorldOrientation;
    // Set when the emitter is filed in a scene with wind.
    SafePointer<WindManager> m_pWindManager;
    List<Particle*> m_pParticles;
    List<Particle*> m_pFreeParticles;
    Material* m_pEmitterMaterial = nullptr;
    SafePointer<COzmObject> m_pTarget;
    CHitInfo* m_pHitInfo = nullptr;
    // The scene tile (TileData) the emitter belongs to; null otherwise.
    void* m_pTile = nullptr;
    int m_nTargetCallback = -1;
    int16_t m_nLifeCoordinate = 7;
    unsigned char m_bDetonate = 0;
    bool m_bWorldStateReady = false;
    // Wraps its particles around the weather camera.
    unsigned char m_bWeather = 0;
};

class FountainEmitter : public PartEmitter {
public:
    explicit FountainEmitter(MdlNode* node) : PartEmitter(node) {}
    void Update(float dt) override;
};

class ExplosionEmitter : public PartEmitter {
public:
    explicit ExplosionEmitter(MdlNode* node) : PartEmitter(node) {}
    void Update(float dt) override;
};

class SingleEmitter : public PartEmitter {
public:
    explicit SingleEmitter(MdlNode* node) : PartEmitter(node) {}
    void Update(float dt) override;
};

// Shared, growing vertex arrays of the three drawing styles.
RenderVertexVTC* ResizeEmitterPool(RenderVertexVTC* pool, unsigned oldSize, unsigned newSize);
