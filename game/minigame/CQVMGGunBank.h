#pragma once
// One gun bank of a mini-game track follower: the models it fires and shows,
// and the record every bullet it fires copies. Owned by its track follower.
// Game thread only.
#include <cstdint>

#include "CResRef.h"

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

class CQVMGGunBank {
public:
    // Target-type bits a bullet may not carry.
    static constexpr uint32_t kRefusedTargetBits = 0x11111110;

    CQVMGGunBank() = default;
    virtual ~CQVMGGunBank() = default;
    CQVMGGunBank(const CQVMGGunBank&) = delete;
    CQVMGGunBank& operator=(const CQVMGGunBank&) = delete;

    // 1 for a gun bank that aims at its targets.
    virtual int IsTargetting() const { return 0; }

    void SetGunModel(const CResRef& model) { m_cGunModel = model; }
    // Negative values are ignored.
    void SetBulletSpeed(float speed);
    void SetRateOfFire(float rate);
    // Values not above 0 are ignored.
    void SetBulletLifeSpan(float seconds);
    // A value with any of kRefusedTargetBits set is refused.
    void SetBulletTargetType(int32_t type);

    CResRef m_cBulletModel;
    CResRef m_cGunModel;
    CQVMGBullet m_cBullet;
};
