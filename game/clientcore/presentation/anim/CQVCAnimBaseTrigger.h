#pragma once
#include "CQVCAnimBase.h"

// A trigger's model wrapper (kind 9): the trigger's two rows of
// "Animations", without fallback names.
class CQVCAnimBaseTrigger : public CQVCAnimBase {
public:
    static constexpr uint8_t kKind = 9;

    CQVCAnimBaseTrigger() { m_nKind = kKind; }

    int LoadModel(const CResRef& name, unsigned char part) override;
    CQelString GetAnimationName(uint16_t animation) override;
    int ServerToClientAnimation(uint16_t animation) override;
};
