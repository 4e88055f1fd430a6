#pragma once
// One gun bank of a mini-game track follower: guns of one model glued to
// parts of the follower's models, the bullet model they fire, the record
// every bullet copies and the fire sound. A shot is the gun's "fire"
// animation; each of its events "fire<N>" spawns a bullet at the gun's part
// "bullethook<N>". Owned by its track follower; after the follower's death
// it lives on until its last gun has finished dying. Nothing is deleted
// inside a renderer callback: guns that go are handed to the controller.
// Game thread only.
#include <cstdint>

#include "CQelArrayList.h"
#include "CResRef.h"
#include "Vector.h"

class CQVMGModel;
class CQVMiniGame;
class CQVTrackFollower;

// What a bullet carries: its damage, speed and rate of fire, its life span in
// seconds, the kinds of object it may hit and the sound of its impact.
struct CQVMGBullet {
    int32_t m_nDamage = 0;
    float m_fSpeed = 0.0f;
    float m_fRateOfFire = 0.0f;
    float m_fLifeSpan = 0.0f;
    int32_t m_nTargetType = 0;
    CResRef m_cCollisionSound;
};

// How an aiming gun looks for its target: spreads in degrees, the sensing
// radius in distance units, the inaccuracy in target radii.
struct CQVMGTargettingParameters {
    float m_fHorizontalSpread = 0.0f;
    float m_fSensingRadius = 0.0f;
    float m_fVerticalSpread = 0.0f;
    float m_fInaccuracy = 0.0f;
};

// What a gun's firing behaviour keeps: its rate of fire and fire sound
// and, for a gun that aims, how it senses its target and where on the
// target it aims (in the target's frame) and the target's radius.
struct QVMGGunSettings {
    uint8_t m_bAiming = 0;
    float m_fRateOfFire = 0.0f;
    CResRef m_cFireSound;
    CQVMGTargettingParameters m_cParameters;
    float m_fTargetRadius = 0.0f;
    Vector m_vAimOffset;
};

// A gun's firing behaviour as it stands: its settings, the model and part
// it is glued to and the model it aims at (each null when gone).
struct QVMGGunState {
    QVMGGunSettings m_cSettings;
    CQVMGModel* m_pParent = nullptr;
    const char* m_pPart = nullptr;
    CQVMGModel* m_pTarget = nullptr;
};

struct QVMGGun {
    CQVMGModel* m_pModel;
    int m_nCallback;     // FireGunCallback's handle on the gun
    int m_nDieCallback;  // the end of its "die" animation, -1 while none
};

class CQVMGGunBank {
public:
    // Target-type bits a bullet may not carry.
    static constexpr uint32_t kRefusedTargetBits = 0x11111110;

    CQVMGGunBank() = default;
    // The owner's bank: the bullet model and gun model names and the
    // bullet record (speed, rate and life span and target type taken only
    // when valid).
    CQVMGGunBank(CQVTrackFollower* owner, const CResRef& bulletModel, const CResRef& gunModel,
                 const CQVMGBullet& bullet);
    // Detaches and deletes every gun.
    virtual ~CQVMGGunBank();
    CQVMGGunBank(const CQVMGGunBank&) = delete;
    CQVMGGunBank& operator=(const CQVMGGunBank&) = delete;

    // A new gun glued to the part of the model; null without a gun model
    // name, a model or a part, or when the gun cannot be made.
    virtual CQVMGModel* AddGun(CQVMGModel* model, const char* part);
    // Every gun plays "die" and goes at its end (at once without one).
    virtual void Die();
    // 1 for a gun bank that aims at its targets.
    virtual int IsTargetting() const { return 0; }

    // Replaces every firing gun by one of the new model with the same
    // settings.
    void SetGunModel(const CResRef& model);
    // Negative values are ignored; a rate passes to every gun.
    void SetBulletSpeed(float speed);
    void SetRateOfFire(float rate);
    // Values not above 0 are ignored.
    void SetBulletLifeSpan(float seconds);
    // A value with any of kRefusedTargetBits set is refused.
    void SetBulletTargetType(int32_t type);
    void SetFireSound(const CResRef& sound) { m_cFireSound = sound; }

    // Fires every gun that fires when asked.
    void Fire();
    // The bank started firing: the owner's last fired bullet and OnFire.
    void OnFire();
    // Every gun plays "damage", then "ready".
    void Hit();
    // The owner is gone or dying: the bank lives on by itself.
    void ForgetOwner() { m_pOwner = nullptr; }
    CQVTrackFollower* GetOwner() const { return m_pOwner; }
    int GetGunCount() const { return m_lGuns.m_nCount; }
    CQVMGModel* GetGun(int index) const;

    // Every animation event of a gun (the bank is the data).
    static void FireGunCallback(CQVMGModel* gun, const char* event, void* bank);
    // The end of a gun's "die" animation.
    static void GunDie(CQVMGModel* gun, const char* event, void* bank);

    CResRef m_cBulletModel;
    CResRef m_cGunModel;
    CResRef m_cFireSound;
    CQelArrayList<QVMGGun> m_lGuns;
    CQVMGBullet m_cBullet;
    CQVTrackFollower* m_pOwner = nullptr;
    CQVMiniGame* m_pGame = nullptr;

protected:
    // Gives a new gun its firing behaviour: the kind this bank gives, or
    // one copied from the behaviour of the gun it replaces; 0 when none
    // could be made.
    virtual int SetGunBehavior(CQVMGModel* gun, CQVMGModel* model, const char* part,
                               const QVMGGunState* copyOf);
    CQVMGModel* NewGun(CQVMGModel* model, const char* part, const QVMGGunState* copyOf);
    // Takes the gun out of the list, leaves its events and hands it to the
    // controller to delete (at once without one).
    void DropGun(int index);
    void SpawnBullet(CQVMGModel* gun, int hook);
};
