#pragma once
// The behaviour of a player's gun: keeps the gun glued to its part of the
// follower's model and fires it when asked, at most once per rate-of-fire
// period. The bullets come from the events of the gun's "fire" animation
// (CQVMGGunBank::FireGunCallback). Owned by the gun. Game thread only.
#include "COzmBehavior.h"
#include "CResRef.h"

// A rate change moves a running cool-down by the change, not below 0; a
// cool-down at 0 or not below the old rate stays.
inline float QVMGShiftCoolDown(float oldRate, float coolDown, float rate) {
    if (oldRate > coolDown && coolDown != 0.0f) {
        coolDown -= oldRate - rate;
        if (coolDown < 0.0f) {
            coolDown = 0.0f;
        }
    }
    return coolDown;
}

class CQVMGBehaviorFire : public COzmBehaviorAttach {
public:
    static constexpr int kType = 43693;

    CQVMGBehaviorFire(COzmObject* gun, COzmObject* object, COzmPart* part);

    // Glues the gun to its part (0 when that fails) and runs the cool-down.
    int Control(float dt) override;
    int GetType() override { return kType; }
    // 0 while cooling down; else starts the cool-down, plays "fire" then
    // "ready" and the fire sound, and answers 1.
    virtual int Fire();

    void SetRateOfFire(float rate) {
        m_fCoolDown = QVMGShiftCoolDown(m_fRateOfFire, m_fCoolDown, rate);
        m_fRateOfFire = rate;
    }

    CResRef m_cFireSound;
    float m_fRateOfFire = 0.0f;
    float m_fCoolDown = 0.0f;
};
