#pragma once
#include "CQVCAnimBase.h"

// A door's model wrapper (kind 5): the door's own rows of "Animations" and
// its play rules; the destroyed model choice picks the broken row.
class CQVCAnimBaseDoor : public CQVCAnimBase {
public:
    static constexpr uint8_t kKind = 5;

    CQVCAnimBaseDoor() { m_nKind = kKind; }

    int LoadModel(const CResRef& name, unsigned char part) override;
    CQelString GetAnimationName(uint16_t animation) override;
    int ServerToClientAnimation(uint16_t animation) override;
    int SetAnimationInternal(COzmObject* model, uint16_t animation, float speed, int flags, float start) override;
};
