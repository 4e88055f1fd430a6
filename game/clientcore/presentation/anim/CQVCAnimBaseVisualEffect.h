#pragma once
#include "CQVCAnimBase.h"

// A placed visual effect's model wrapper (kind 8): animations 0 to 3 are the
// effect's phases; the model is drawn without fog.
class CQVCAnimBaseVisualEffect : public CQVCAnimBase {
public:
    static constexpr uint8_t kKind = 8;

    CQVCAnimBaseVisualEffect() { m_nKind = kKind; }

    int LoadModel(const CResRef& name, unsigned char part) override;
    // 0 "default", 1 "impact", 2 "duration", 3 "cessation", else empty.
    CQelString GetAnimationName(uint16_t animation) override;
    // The model's own answer; speed, flags and start as given.
    int SetAnimationInternal(COzmObject* model, uint16_t animation, float speed, int flags, float start) override;
};
