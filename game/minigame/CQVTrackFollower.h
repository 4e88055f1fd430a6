#pragma once
// A mini-game object that rides a track: the player and the enemies. A
// track is a model with an animation "track" that carries its part
// "modelhook" along a path; the follower's models are glued to that part.
// The follower owns its models, its track model, its gun banks and its
// engine sound; it keeps hit points and an invulnerability timer, counts its
// laps, and turns animation events, damage and death into scripts and
// animations. Nothing is deleted inside its own handlers or the renderer's
// callbacks: a follower that has to go is marked for the controller's next
// update, and a model that has to go is handed to the controller for it.
// Game thread only.
#include <cstdint>

#include "CQVMiniGameObject.h"
#include "CQelArrayList.h"

class CQVMGModel;
class CQVMGPart;
class CQVMGTargettingGunBank;
class CQVMiniGame;
class CQelSoundSource;

struct QVMGFollowerModel {
    CQVMGModel* m_pModel;
    uint8_t m_bRotating;
    int m_nCallback;     // the event handler's handle on the model, -1 while none
    int m_nDieCallback;  // the handle of the end of its "die" animation, -1 while none
    CQVMGPart* m_pRoot;  // its root part, looked up once for the hit tests
};

class CQVTrackFollower : public CQVMiniGameObject {
public:
    // Script slots after the five of every object.
    enum {
        SCRIPT_ONDAMAGE = 5,
        SCRIPT_ONDEATH,
        SCRIPT_ONFIRE,
        SCRIPT_ONHITOBSTACLE,
        SCRIPT_ONTRACKLOOP,
        SCRIPT_ONACCELERATE,
        SCRIPT_ONBRAKE,
        SCRIPT_ONHITWORLD,
    };
    static constexpr int kScriptCount = 13;
    // Flag bits.
    static constexpr uint8_t kMoving = 1;
    static constexpr uint8_t kDying = 2;
    // Sound property records: the engine sound's and the death sound's.
    static constexpr int kSoundRecords = 2;
    // Gun bank ids of the area file go up to this (safe bound: the list
    // grows up to the id).
    static constexpr uint32_t kMaxGunBankId = 255;
    // Hit points before "Hit_Points" or a script set them; the maximum
    // starts there too, and at the loaded hit points without "Max_HPs".
    static constexpr int32_t kStartHitPoints = 100;

    CQVTrackFollower(CQVMiniGame* game, uint32_t kind);
    ~CQVTrackFollower() override;

    // Reads the follower's fields of the area file and runs OnCreate; 1.
    virtual int Load(CResGFF* gff, const CResStruct* follower);
    // One entry of "Gun_Banks"; 1 when a gun bank was made.
    virtual int LoadGun(CResGFF* gff, const CResStruct* gun);
    // Ignores a null model and one already held; glues it to the track.
    virtual void AddModel(CQVMGModel* model, int rotating);
    virtual void SetLooping(int32_t count) = 0;
    // The bits of the bullets that may hit it: 1 player, 2 enemy.
    virtual int32_t TargetType() = 0;

    void PlayAnimation(const CQelString& name, float speed, uint32_t flags) override;
    CQelString GetName() override;
    void LoadScripts(CResGFF* gff, const CResStruct* scripts) override;
    CResRef GetScriptName(int index) override;
    void SetScriptName(int index, const CResRef& name) override;
    CQVTrackFollower* AsFollower() override { return this; }
    void Update(float seconds) override;

    // Takes the model out of the follower, unglued; null when not held.
    CQVMGModel* RemoveModel(CQVMGModel* model);
    void SetTrack(CQVMGModel* track, int attachKind);
    void ForceSetTrack(CQVMGModel* track, int attachKind);
    CQVMGModel* GetTrack() const { return m_pTrack; }

    void Go();
    void Stop();
    void SetSpeed(float speed);
    float GetSpeed() const { return m_fSpeed; }

    void AdjustHitPoints(int32_t delta);
    void OnDamage(int skipScript);
    void OnDeath(int skipScript);
    void OnHitObstacle(int skipScript);
    void OnAccelerate(int skipScript);
    void OnBrake(int skipScript);
    // Plays "damage" once, then "Ready_01", on every model.
    void Hit();

    // 0 the engine sound, 1 the death sound; others are ignored.
    void SetSoundName(int index, const CResRef& name);
    int32_t GetSoundVolume(int index) const;
    int32_t GetSoundFrequency(int index) const;
    int32_t GetSoundFrequencyIsRandom(int index) const;
    void SetSoundVolume(int index, int32_t value);
    void SetSoundFrequency(int index, int32_t value);
    void SetSoundFrequencyIsRandom(int index, int32_t value);

    int GetModelCount() const { return m_lModels.m_nCount; }
    CQVMGModel* GetModel(int index) const;
    int GetGunBankCount() const { return m_lGunBanks.m_nCount; }
    CQVMGGunBank* GetGunBank(int index) const;
    // Takes the gun bank; it is listed under the next id.
    void AddGunBank(CQVMGGunBank* bank);
    // Lists the bank under the id, extending the list with empty entries;
    // 0 (the bank is deleted) for an id below 0 or above kMaxGunBankId or
    // an id that holds a bank.
    int PutGunBank(int64_t id, CQVMGGunBank* bank);
    // The bank's entry becomes empty.
    void ForgetGunBank(CQVMGGunBank* bank);
    // Guns on the model's parts "gunbank<id>-..."; the number attached.
    int AttachGuns(CQVMGModel* model);
    // Reads one "Gun_Banks" entry; 0 when a required field is missing or
    // invalid. aiming also reads the targeting fields.
    struct GunEntry {
        int64_t m_nBankId;
        CResRef m_cGunModel;
        CResRef m_cBulletModel;
        CResRef m_cFireSound;
        CQVMGBullet m_cBullet;
        CQVMGTargettingParameters m_cParameters;
    };
    static int ReadGunEntry(CResGFF* gff, const CResStruct* gun, int aiming, GunEntry& entry);

    // Hit tests: the bullet against the models
    // (never the follower's own bullets); the first model's step this
    // frame against the obstacle's "hitbump" part.
    int DoBulletHitCheck(CQVMGModel* bullet);
    int DoBulletHitCheck(const struct QVMGBulletStep& step);
    int DoObstacleHitCheck(CQVMGObstacle* obstacle);
    int32_t GetBumpDamage() const { return m_nBumpDamage; }
    Vector GetPosition() const;
    // Where the track model stands; the origin without a track.
    Vector GetTrackPosition() const;
    int32_t GetHitPoints() const { return m_nHitPoints; }
    int32_t GetMaxHitPoints() const { return m_nMaxHitPoints; }
    int32_t GetLoops() const { return m_nLoops; }
    float GetSphereRadius() const { return m_fSphereRadius; }
    float GetInvincibility() const { return m_fInvulnerabilityPeriod; }
    int IsInvulnerable() const { return m_fInvulnerabilityTimer > 0.0f ? 1 : 0; }
    int32_t GetLastHPChange() const { return m_nLastHPChange; }
    // The obstacle of the recorded id, or null with the record reset to 255.
    CQVMGObstacle* GetLastObstacleHit();
    int IsMoving() const { return (m_nFlags & kMoving) != 0; }
    int IsDying() const { return (m_nFlags & kDying) != 0; }

    // Taken when above 0; no reaction.
    void SetHitPoints(int32_t value);
    void SetMaxHitPoints(int32_t value);
    // Taken when 0 or more.
    void SetSphereRadius(float value);
    void SetInvincibility(float value);
    void StartInvulnerability() { m_fInvulnerabilityTimer = m_fInvulnerabilityPeriod; }

    // The renderer's event callback of the models and the track.
    static void AnimationEvent(CQVMGModel* model, const char* event, void* follower);
    // The end of a model's "die" animation.
    static void TrackFollowerPartDie(CQVMGModel* model, const char* event, void* follower);

    CQVMiniGame* m_pGame;
    CQVMGModel* m_pTrack;
    int m_nTrackCallback;
    CQelArrayList<QVMGFollowerModel> m_lModels;
    CQelArrayList<CQVMGGunBank*> m_lGunBanks;
    int32_t m_nLoops;
    float m_fSphereRadius;
    uint8_t m_nFlags;
    int32_t m_nHitPoints;
    int32_t m_nMaxHitPoints;
    int32_t m_nBumpDamage;
    float m_fSpeed;
    float m_fInvulnerabilityTimer;
    float m_fInvulnerabilityPeriod;
    CResRef m_aScripts[kScriptCount];
    CQelSoundSource* m_pEngineSound;
    // 1 while the engine sound plays.
    int m_nEngineState;
    CResRef m_cDeathSound;
    struct SoundProperties {
        int32_t m_nVolume;
        int32_t m_nFrequency;
        int32_t m_bFrequencyIsRandom;
    } m_aSoundProperties[kSoundRecords];
    uint32_t m_nLastObstacleHit;
    CQVMGBullet m_cLastFiredBullet;
    // 1 once a gun bank has fired.
    uint8_t m_bBulletFired;
    int32_t m_nLastHPChange;

protected:
    void PlayOnModels(const char* name, float speed, int flags);
    void PlayTrack(float speed, int flags);
    int LapFlags() const { return m_nLoops == 1 ? 17 : 20; }
    void GlueModel(CQVMGModel* model, int attachKind);
    void Forget(CQVMGModel* model);
    static void Unhook(QVMGFollowerModel& entry);
};
