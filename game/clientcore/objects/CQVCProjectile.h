#pragma once
// A flying object that exists only on the client (object type 8): a beam
// bolt, a power's missile, a grenade, a thrown energy blade. The projectile
// messages and the hard-coded visual effects create it; the constructor
// enters it into the client object table under an internal id and into the
// updater. Its type (1 to 16, or 50) builds a plan of steps (straight,
// ballistic arc, burst out and curve in, accelerate from rest, spiral, a
// beam bound at its far end, a jump); when the plan has run out it plays its
// impact, sticks into its target, lets a creature target show hit visuals and
// removes itself after its linger time. Code: CQVCProjectile.cpp (set-up,
// update, impact), CQVCProjectilePlans.cpp (plans), CQVCProjectileMotion.cpp
// (steps and moves). Random draws use rand_wincompatible. Game thread only.
#include <cstdint>

#include "CProjectileBehavior.h"
#include "CQVCObject.h"
#include "CQelLinkedList.h"
#include "CResRef.h"
#include "Vector.h"

class COzmObject;
class CQVCCombatAttackData;
class CQelSoundSource;

// Flips after every burst launch so that successive projectiles fan out to
// alternate sides; process-wide.
extern int bWentLeft;

class CQVCProjectile : public CQVCObject {
public:
    // Projectile types.
    enum : uint32_t {
        kTypeHoming = 1,
        kTypeBallistic = 2,
        kTypeHighBallistic = 3,
        kTypeBurstUp = 4,
        kTypeAccelerating = 5,
        kTypeSpiral = 6,
        kTypeLinked = 7,
        kTypeBounce = 8,
        kTypeBurst = 9,
        kTypeLinkedBurstUp = 10,
        kTypeTripleBallistic = 11,
        kTypeTripleBallistic2 = 12,
        kTypeDoubleBallistic = 13,
        kTypeParried = 14,
        kTypeDeflected = 15,
        kTypeReflected = 16,
        kTypeTest = 50
    };
    // The spiral circles its target for this long at the end of the flight.
    static constexpr uint32_t kSpiralMs = 2500;

    CQVCProjectile();
    ~CQVCProjectile() override;

    CQVCProjectile* AsQVCProjectile() override { return this; }

    void AIUpdate() override;
    // Makes the projectile wrapper when there is none and loads the model
    // into it; on success the model points back here and casts no shadow.
    int LoadModel(const CResRef& name, uint8_t part, uint8_t kind) override;
    // The reference object, the muzzle flash, the model and the wrapper go.
    void UnloadModel() override;
    void UnloadModel(uint8_t part) override;
    // The power's projectile sounds and facing mode ("target" 1, "path" 2);
    // an id without a power (other than 11000) changes nothing.
    void SetProjectileSpellId(uint32_t power);
    // Plays the wrapper's animation (1 travel, 2 impact, 3 throw out, 4 throw
    // back); 1 when it became the current animation.
    using CQVCObject::SetAnimation;
    int SetAnimation(uint16_t animation);
    // A placeable is aimed at by its node prefix and "_impact", a door by its
    // model name and "impc"; others by the node, "impact" when empty.
    void SetDesiredTargetObject(uint64_t id, const CQelString& node);
    // The total travel time D.
    void SetDesiredPositionTimer(uint32_t ms);
    void SetSpawnCombatVisualOnImpact(uint8_t visual, int critical, int16_t damage);
    // Builds the plan of the type and starts its first step; a type outside
    // the table builds nothing and keeps the current step.
    void SetProjectileType(uint32_t type);
    // The named model attached to the parent's node (position only) playing
    // its "impact"; nothing for an empty name or no parent.
    void CreateMuzzleFlash(const CResRef& model, COzmObject* parent, const CQelString& node);
    // The record the target's hit visuals are spawned with.
    void FillImpactAttack(CQVCCombatAttackData& attack) const;

    // ---- Plans (CQVCProjectilePlans.cpp) ----
    void ClearBehaviorList();
    void SetBehaviorListHoming();
    void SetBehaviorListBallistic();
    void SetBehaviorListHighBallistic();
    void SetBehaviorListBurstUp();
    void SetBehaviorListAccelerating();
    void SetBehaviorListSpiral();
    void SetBehaviorListLinked();
    void SetBehaviorListBounce();
    void SetBehaviorListBurst();
    void SetBehaviorListLinkedBurstUp();
    void SetBehaviorListTripleBallistic();
    void SetBehaviorListDoubleBallistic();
    void SetBehaviorListParried();
    void SetBehaviorListDeflected();
    void SetBehaviorListReflected();
    void SetBehaviorListTest();

    // ---- Steps and moves (CQVCProjectileMotion.cpp) ----
    void SetProjectileVelAndAccel(const Vector& orientation);
    void MoveProjectileToPosition(uint32_t ms);
    void MoveProjectileAccelerating();
    void MoveProjectileSpiral();
    // Takes the next step of the plan; 0 when none is left.
    int UpdateCurrentBehavior();

    uint8_t m_nSpawnVisual = 0;
    Vector m_vPreviousPosition;
    int16_t m_nSpawnVisualDamage = 0;
    int32_t m_bCriticalVisual = 0;
    Vector m_vTargetPoint;
    uint32_t m_nTimer = 0;  // ms
    uint64_t m_oidTarget = INVALID_OBJECT_ID;
    CQelString m_sTargetNode;
    CResRef m_cFlightSound;
    CResRef m_cImpactSound;
    CQelSoundSource* m_pFlightSound = nullptr;  // owned
    // 0 the projectile sticks into the target's model; 1 it does not.
    uint8_t m_nImpactMode = 0;
    int32_t m_bFlightStarted = 0;
    int32_t m_bImpacted = 0;
    uint32_t m_nProjectileType = 0;
    uint32_t m_nLingerMs = 1;
    uint32_t m_nPowerId = 0;
    Vector m_vVelocity;      // units per second
    Vector m_vAcceleration;  // units per second squared
    // D: the full duration of the current step.
    uint32_t m_nTravelMs = 0;
    CQelLinkedList<CProjectileBehavior> m_lstBehaviors;  // owned
    CProjectileBehavior* m_pCurrentBehavior = nullptr;   // owned
    COzmObject* m_pReference = nullptr;                  // owned
    uint8_t m_nSpiralSide = 0;
    // 0 keep, 1 face the step's aim point, 2 face along the path.
    uint8_t m_nOrientationMode = 0;
    int32_t m_bReactionPlayed = 0;
    COzmObject* m_pMuzzleFlash = nullptr;  // owned
    Vector m_vSecondLegPoint;
    uint32_t m_nSecondLegMs = 0;
    float m_fShieldRadius = 0.0f;
    uint64_t m_oidReturnObject = INVALID_OBJECT_ID;

private:
    // Plan building blocks.
    CProjectileBehavior* AddStep(uint8_t kind, const Vector& destination, uint32_t duration);
    CProjectileBehavior* AddStepToTarget(uint8_t kind, uint32_t duration);
    // T: the target point, or the zero offset while the target object exists.
    Vector PlanTarget();
    float GroundHeight(const Vector& point, float missing, int* surface, int* hit);
    // Motion helpers.
    CQVCObject* FindObject(uint64_t id);
    Vector AimPointOf(CQVCObject* object, const Vector& fallback);
    Vector ResolveTargetPoint();
    void LaunchBurst(const Vector& d, float t, const Vector& orientation);
    void BindLinked();
    void FinishMove(const Vector& newPosition, const Vector& d);
    void SpawnChildren(const CProjectileBehavior& step);
    // Update helpers.
    void StartFlightSound();
    void PlayParryReaction();
    void Impact();
    void DestroySelf();
    void DestroyReference();
    void DestroyFlightSound();
};
