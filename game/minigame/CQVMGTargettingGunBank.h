#pragma once
// A gun bank that aims: its guns sense the target within a radius, turn
// toward it within horizontal and vertical spreads and fire by themselves;
// the shots scatter by the inaccuracy across the line of fire.
#include "CQVMGGunBank.h"

class CQVMGTargettingGunBank : public CQVMGGunBank {
public:
    CQVMGTargettingGunBank() = default;
    // Parameters are taken only when valid; target is the follower the
    // guns aim at (the controller's player when the bank is made).
    CQVMGTargettingGunBank(CQVTrackFollower* owner, const CResRef& bulletModel, const CResRef& gunModel,
                           const CQVMGBullet& bullet, const CQVMGTargettingParameters& parameters,
                           CQVTrackFollower* target);

    int IsTargetting() const override { return 1; }
    // The guns stop aiming, then die.
    void Die() override;

    // Spreads accept values of at least 0 or exactly -1; radius and
    // inaccuracy values of at least 0. Others are ignored.
    void SetHorizontalSpread(float spread);
    void SetVerticalSpread(float spread);
    void SetSensingRadius(float radius);
    void SetInaccuracy(float inaccuracy);

    float m_fHorizontalSpread = 0.0f;
    float m_fVerticalSpread = 0.0f;
    float m_fSensingRadius = 0.0f;
    float m_fInaccuracy = 0.0f;
    // The target's object id: the follower may go before the bank.
    uint32_t m_nTarget = 255;
    CQVTrackFollower* GetTarget() const;

protected:
    int SetGunBehavior(CQVMGModel* gun, CQVMGModel* model, const char* part,
                       const QVMGGunState* copyOf) override;
};
