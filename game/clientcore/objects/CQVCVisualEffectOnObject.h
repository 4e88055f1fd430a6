#pragma once
// One "visualeffects" row playing on one client object, owned by the
// object's visual-effect list: up to three effect models glued to nodes of
// the object's model (ground, impact, head), the hard-coded effect of each
// of the three stages (impact, duration, cessation) acting on the object,
// the impact, duration and cessation sounds, a camera shake and a
// controller rumble. The target, source and owner are known by id and
// looked up in the client object table whenever needed. The row and the
// stage machine live in CQVCVisualEffectOnObject.cpp, the hard-coded kinds
// in CQVCVisualEffectOnObjectHardCoded.cpp. Game thread only.
#include <cstdint>

#include "CQelString.h"
#include "Vector.h"

class COzmObject;
class CQVCObject;
class CQVCProjectile;
class CQelSoundSource;

class CQVCVisualEffectOnObject {
public:
    static constexpr uint64_t kNoObject = 0x7F000000;
    static constexpr uint16_t kNoStage = 0xFFFF;
    // Hard-coded classes the owner's priority choice knows.
    static constexpr uint8_t kClassLight = 4;
    static constexpr uint8_t kClassNeverCompetes = 7;
    static constexpr uint8_t kClassAlpha = 13;
    // How long an effect model keeps playing after its last animation.
    static constexpr uint32_t kLingerMs = 3000;

    CQVCVisualEffectOnObject();
    ~CQVCVisualEffectOnObject();
    CQVCVisualEffectOnObject(const CQVCVisualEffectOnObject&) = delete;
    CQVCVisualEffectOnObject& operator=(const CQVCVisualEffectOnObject&) = delete;

    // ---- The row and its stages ----
    // Reads the row and makes the effect models; the effect is left
    // suspended. 1, or 0 when the target is not found. instant 0 makes a
    // lasting effect.
    int LoadVisualEffect(uint16_t id, int instant, uint64_t target, uint64_t source, uint64_t owner,
                         uint8_t sourceNodeKind, uint8_t targetNodeKind, const Vector& point);
    void StartVisualEffect();
    // 1, or 0 when the target is not found.
    int ShowVisualEffect(int force);
    void HideVisualEffect();
    // final 1 ends the effect for good; 0 suspends it (the owner's priority
    // choice may start it again).
    void StopVisualEffect(int final);
    void KillVisualEffect();
    void DetachVisualEffect();
    void ReAttachVisualEffect();
    void AttachVFXModelToTargetModel(COzmObject* model, COzmObject* targetModel, const CQelString& node);
    // One frame of dt milliseconds.
    void Update(uint32_t dt);
    // 1 when nothing is left to play.
    int IsDone();
    void UnloadVisualEffect();
    uint32_t GetHardCodedImpactLength(uint16_t id);
    void DoVFXRumble();
    CQVCObject* GetTargetCQVCObject();
    CQVCObject* GetSourceCQVCObject();
    CQVCObject* GetOwnerCQVCObject();
    uint8_t GetHardCodedEffectClass() const { return m_nHardCodedClass; }
    // The current alpha, which the owner's alpha choice reads.
    float GetAlpha() const { return m_fCurrentAlpha; }

    // ---- Hard-coded effects (CQVCVisualEffectOnObjectHardCoded.cpp) ----
    static uint8_t GetHardCodedEffectClass(uint16_t id);
    int LoadHardCodedVisualEffect(uint16_t id);
    void ApplyHardCodedVisualEffect(uint16_t id);
    void UpdateHardCodedVisualEffect(uint16_t id, uint32_t dt);
    void RemoveHardCodedVisualEffect(uint16_t id);
    void UnloadHardCodedVisualEffect();

    void ApplyEnvironmentMap(uint16_t id);
    void RemoveEnvironmentMap();
    void ApplySelfIllumination(uint16_t id);
    void RemoveSelfIllumination();
    int LoadLightSource();
    void ApplyLightSource(uint16_t id);
    void AttachLight();
    void RemoveLightSource(uint16_t id);
    void LoadAlpha(uint16_t id);
    void ApplyAlpha(uint16_t id);
    void UpdateAlpha(uint32_t dt);
    void RemoveAlpha(uint16_t id);
    void ApplyColourPulse(uint16_t id);
    void UpdateSelfIlluminationPulse(uint32_t dt);
    int LoadBeam(uint16_t id);
    void AttachBeam();
    void RemoveBeam();
    void ApplyDeleteModel();
    void ApplyChunk() {}
    void ApplyMirv(uint16_t id);
    void ApplyTextureReplace(uint16_t id);
    void RemoveTextureReplace();
    void ApplyCheat(uint16_t id);
    int LoadSpellVisual(uint16_t id);
    void ApplySpellVisual(uint16_t id);
    void ApplyGlowbladeThrow();
    void ApplyBumpedOutShell(uint16_t id);
    void RemoveBumpedOutShell();
    void ApplyFOV(uint16_t id);
    void UpdateFOV(uint16_t id, uint32_t dt);
    void RemoveFOV(uint16_t id, int force);
    void ApplyMotionBlur(uint16_t id);
    void UpdateMotionBlur(uint32_t dt);
    void RemoveMotionBlur(uint16_t id);
    int LoadModelAttachment(uint16_t id);
    void ApplyModelAttachment(uint16_t id);
    void RemoveModelAttachment(uint16_t id);
    void ApplyDistortion(uint16_t id);
    void RemoveDistortion(uint16_t id);

    // Applied motion-blur effects of every target.
    static uint16_t m_nMotionBlurVFXCount;

    // ---- Fields ----
    Vector m_vColourA;
    Vector m_vColourB;
    Vector m_vPulseColour;
    CQelString m_sSourceNode;
    CQelString m_sTargetNode;
    // The zero vector: none.
    Vector m_vPoint;
    uint64_t m_idTarget;
    uint64_t m_idSource;
    uint64_t m_idOwner;
    // Ground, impact and head model: each owned, null when absent.
    COzmObject* m_pModels[3];
    uint32_t m_nModelTimes[3];
    // 0 none, 1 "impact", 2 "duration", 3 "cessation".
    uint16_t m_nModelStages[3];
    COzmObject* m_pHardCodedModel;
    uint32_t m_nLingerTimes[3];
    uint32_t m_nHardCodedTime;
    uint16_t m_nImpactId;
    uint16_t m_nDurationId;
    uint16_t m_nCessationId;
    int32_t m_bShown;
    int32_t m_bModelFinished[3];
    int32_t m_bLingering;
    int32_t m_bSuspended;
    int32_t m_bStopped;
    uint16_t m_nVisualId;
    // 0 none, 1 impact, 2 duration, 3 cessation.
    uint8_t m_nHardCodedStage;
    uint8_t m_nPhase;
    uint8_t m_bHasDuration;
    float m_fCurrentAlpha;
    float m_fBaseAlpha;
    int32_t m_bLightCastsShadows;
    // 0 does not compete; otherwise the lower number wins within the class.
    uint8_t m_nPriority;
    uint8_t m_nHardCodedClass;
    int32_t m_bOnlyWhenDark;
    int32_t m_bAttached;
    float m_fSavedViewAngle;
    float m_fSavedFollowDistance;
    CQelSoundSource* m_pLoopingSound;
    int32_t m_bRumbleDone;
    int32_t m_bHardCodedApplied;
    uint8_t m_bOnHeadModel;

private:
    enum { kGround = 0, kImpact = 1, kHead = 2 };
    CQVCObject* Find(uint64_t id);
    // The node names of the target for the ground, impact and head models.
    CQelString TargetNodeName(CQVCObject* target, int use);
    void ReadRow();
    int ReadShake(int& type, float& delay, float& duration);
    void PlayRowSound(const char* column);
    void StopLoopingSound();
    void DetachModel(COzmObject* model);
    void UpdateHardCodedStage(uint32_t dt);
    void UpdateModels(uint32_t dt);
    void ReapplyObjectState(uint16_t id);
    // The stage's id: 0xFFFF for none.
    uint16_t CurrentStageId() const;
    CQVCProjectile* NewProjectile();
    void AimProjectile(CQVCProjectile* projectile, CQVCObject* target);

    // The row's columns the stages read after loading.
    int32_t m_bOrientationOff;
};

// Makes the client projectiles of the volley, cheat and throw kinds; the
// client's projectile by default, tests put a recording one here.
using EffectProjectileFactory = CQVCProjectile* (*)();
extern EffectProjectileFactory g_pfnNewEffectProjectile;
