#pragma once
// The client's picture of a persistent area effect (a cloud, a field of
// sparks, a storm on the ground), object type 11. One "VFX_Persistent" row
// describes it: an optional duration effect for its whole life, up to three
// groups of small effect instances that pop up at random points inside or on
// the rim of its circle or rectangle (impact, duration, cessation, then
// elsewhere), and its sounds. It may follow another object. StopEffect plays
// the cessation; once everything has faded and the linger time has passed it
// leaves the scene and the client object table and deletes itself. The add
// handler creates it and the updater calls AIUpdate. Points are drawn from
// rand_wincompatible. Game thread only.
#include <cstdint>

#include "CQVCObject.h"
#include "CResRef.h"

class COzmScene;
class CQVCAnimBaseVisualEffect;
class CQVCVisualEffect;
class CQelSoundSource;

class CQVCAreaOfEffectObject : public CQVCObject {
public:
    static constexpr int kGroups = 3;
    static constexpr uint32_t kLingerMs = 3000;

    explicit CQVCAreaOfEffectObject(uint64_t id = INVALID_OBJECT_ID);
    ~CQVCAreaOfEffectObject() override;

    CQVCAreaOfEffectObject* AsQVCAreaOfEffectObject() override { return this; }

    // Reads the row: 1 on success, 0 when its duration effect names no
    // model. A row without instances loads (1) but is not remembered.
    int LoadEffect(int row);
    void AIUpdate() override;
    int LoadModel(const CResRef&, uint8_t, uint8_t) override { return 0; }
    // Frees the per-instance arrays, the instance wrappers (their models
    // leave the scene) and the duration effect.
    void UnloadModel() override;
    void UnloadModel(uint8_t part) override;
    // Moves the duration effect and every instance model by the change.
    void SetPosition(const Vector& position) override;
    // Every instance wrapper; "DEFAULT" names the current area's default
    // map. 0 without instance wrappers.
    int SetEnvMap(int on, int remember, const CResRef& texture);
    int SetEnvMap(uint8_t part, int on, int remember, const CResRef& texture);
    // Cessation sound and animations; the object finishes and lingers.
    void StopEffect();
    // Starts the instance's phase (1 impact, 2 duration, 3 cessation).
    using CQVCObject::SetAnimation;
    void SetAnimation(uint16_t phase, int instance);
    // The first instance showing that model gets the move timer.
    void SetMoveTimer(uint32_t ms, COzmObject* model);
    void ResetTimer(int instance);
    void UpdateInstancePosition();
    // 1 when the instance was placed on the ground at a new random point.
    int SetInstanceRandomPosition(int instance);
    // The group (0 to 2) of the instance; -1 when it has none.
    int GetGroup(int instance) const;
    CQVCAnimBaseVisualEffect* GetInstance(int instance) const;

    // Per instance, owned; null until LoadEffect makes them.
    uint32_t* m_pDurationTimers = nullptr;    // ms left of the duration phase
    uint32_t* m_pMoveTimers = nullptr;        // ms until the instance moves
    uint32_t* m_pPhaseTimeLeft = nullptr;     // ms left of impact or cessation
    int32_t m_aGroupDurations[kGroups] = {};  // ms
    int32_t m_aGroupCounts[kGroups] = {};
    int32_t m_nInstanceCount = 0;
    float m_fRadius = 0.0f;
    float m_fWidth = 0.0f;           // along the local x
    float m_fLength = 0.0f;          // along the local y, the facing
    uint32_t m_nLingerTimeLeft = 0;  // ms
    int32_t m_bFinished = 0;
    int32_t m_bStopping = 0;
    // Percent chance (0 to 100) that a new point lies on the rim.
    uint8_t m_aEdgeWeights[kGroups] = {};
    // 'C' circle, 'R' rectangle; anything else: the centre.
    char m_cShape = 0;
    int32_t* m_pStarted = nullptr;
    // Not owned: the area's scene.
    COzmScene* m_pScene = nullptr;
    uint16_t* m_pCurrentPhase = nullptr;
    CQVCVisualEffect* m_pDurationEffect = nullptr;  // owned
    int32_t m_bDurationEffectAttached = 0;
    CQelSoundSource* m_pDurationSound = nullptr;  // owned
    CResRef m_cOneShotSound;
    int32_t m_nOneShotChance = 0;  // percent
    int32_t m_bOrientWithGround = 0;
    int32_t m_nEffectRow = -1;
    int32_t m_bSoundsStarted = 0;
    uint64_t m_oidLinkedTo = INVALID_OBJECT_ID;

private:
    void LoadGroups(int row, int highQuality, CResRef* models);
    void LoadInstances(const CResRef* models);
    void StartSounds();
    int PlaceOnGround(int instance, const Vector& offset);
};
