#pragma once
#include "CQVCAnimBase.h"

// A projectile's model wrapper (kind 7): animations 0 to 4 are the
// projectile's own names; the model pitches along its flight.
class CQVCAnimBaseProjectile : public CQVCAnimBase {
public:
    static constexpr uint8_t kKind = 7;

    CQVCAnimBaseProjectile() { m_nKind = kKind; }

    int LoadModel(const CResRef& name, unsigned char part) override;
    int SetAnimation(uint16_t animation, float speed, int flags, float start) override;
    using CQVCAnimBase::SetOrientation;
    // 0 without a model or for a direction of (almost) no length.
    int SetOrientation(const Vector& direction) override;
};
