#pragma once
// The behaviours of an enemy's gun. CQVMGBehaviorTrack keeps the gun glued
// to its part and, while the target is within the sensing radius, turns it
// toward the target inside the horizontal and vertical spreads (degrees);
// the gun counts as aimed when no spread had to hold it back.
// CQVMGBehaviorTrackAndFire also fires whenever it is aimed and its
// cool-down has run out. When the target's model goes the gun drops the
// behaviour. Owned by the gun. Game thread only.
#include <cstdint>

#include "COzmBehavior.h"
#include "CQVMGGunBank.h"
#include "CResRef.h"
#include "CQVMGBehaviorFire.h"

class CQVMGBehaviorTrack : public COzmBehaviorAttach {
public:
    static constexpr int kType = 43692;

    CQVMGBehaviorTrack(COzmObject* gun, COzmObject* object, COzmPart* part, COzmObject* target);

    int Control(float dt) override;
    int GetType() override { return kType; }

    CQVMGTargettingParameters m_cParameters;
    uint8_t m_bAimed = 0;
    float m_fTargetRadius = 0.0f;
    SafePointer<COzmObject> m_pTarget;
    // Where on the target the gun aims, in the target's frame.
    Vector m_vAimOffset;
};

class CQVMGBehaviorTrackAndFire : public CQVMGBehaviorTrack {
public:
    static constexpr int kType = 43690;

    using CQVMGBehaviorTrack::CQVMGBehaviorTrack;

    int Control(float dt) override;
    int GetType() override { return kType; }

    void SetRateOfFire(float rate) {
        m_fCoolDown = QVMGShiftCoolDown(m_fRateOfFire, m_fCoolDown, rate);
        m_fRateOfFire = rate;
    }

    CResRef m_cFireSound;
    float m_fRateOfFire = 0.0f;
    float m_fCoolDown = 0.0f;
};
