#pragma once
#include "CQVCObject.h"
#include "CResRef.h"
#include "Vector.h"

// A projectile the client shows for a shot or a power (object type 8,
// client only): made by the projectile messages, it enters itself in the
// client object table under an internal id and in the updater, flies for
// its travel time, lingers and then removes itself. The flight paths of
// the projectile types, the impact visuals and the sounds come with the
// projectile's own code; here the projectile keeps what the messages set
// and goes once its time is up.
class CQVCProjectile : public CQVCObject {
public:
    CQVCProjectile();
    ~CQVCProjectile() override;

    CQVCProjectile* AsQVCProjectile() override { return this; }

    // Removes the projectile once its travel and linger time have passed.
    void AIUpdate() override;
    int LoadModel(const CResRef& name, uint8_t part, uint8_t kind) override;
    void UnloadModel() override;
    void UnloadModel(uint8_t part) override;
    // The power's projectile sound and orientation mode (1 "target",
    // 2 "path", 0 otherwise); an id without a power keeps both.
    void SetProjectileSpellId(uint32_t power);
    // Starts the flight clock.
    void SetDesiredPositionTimer(uint32_t travelMs);
    using CQVCObject::SetAnimation;
    int SetAnimation(uint16_t animation) { return CQVCObject::SetAnimation(animation, 0, 0); }
    void SetDesiredTargetObject(uint64_t id, const CQelString& node) {
        m_oidTarget = id;
        m_sTargetNode = node;
    }
    void SetProjectileType(uint8_t type) { m_nProjectileType = type; }
    void SetSpawnCombatVisualOnImpact(uint8_t spawn, int critical, int16_t extra) {
        m_nSpawnVisual = spawn;
        m_bCriticalVisual = critical;
        m_nSpawnVisualExtra = extra;
    }
    // Remembers the flash's model and node; nothing for an empty name or
    // no model.
    void CreateMuzzleFlash(const CResRef& model, COzmObject* onModel, const CQelString& node);

    uint32_t m_nPowerId = 0xFFFFFFFF;
    CResRef m_cProjectileSound;
    uint8_t m_nProjectileType = 0;
    uint64_t m_oidTarget = INVALID_OBJECT_ID;
    CQelString m_sTargetNode;
    Vector m_vTargetPoint;
    uint8_t m_nImpactMode = 0;
    uint8_t m_nOrientationMode = 0;
    uint32_t m_nLingerMs = 1;
    CResRef m_cImpactSound;
    uint64_t m_oidReturnObject = INVALID_OBJECT_ID;
    Vector m_vSecondLegPoint;
    int32_t m_nSecondLegMs = 0;
    float m_fShieldRadius = 0.0f;
    uint8_t m_nSpawnVisual = 0;
    int32_t m_bCriticalVisual = 0;
    int16_t m_nSpawnVisualExtra = 0;
    CResRef m_cMuzzleFlash;
    CQelString m_sMuzzleFlashNode;
    uint32_t m_nTravelMs = 0;
    uint32_t m_nStartDay = 0;
    uint32_t m_nStartTime = 0;
};
