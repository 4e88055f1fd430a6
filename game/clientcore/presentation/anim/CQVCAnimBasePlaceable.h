#pragma once
#include "CQVCAnimBase.h"

// A placeable's model wrapper (kind 10): the placeable's rows of
// "Animations", the cut-scene names and its play rules.
class CQVCAnimBasePlaceable : public CQVCAnimBase {
public:
    static constexpr uint8_t kKind = 10;

    CQVCAnimBasePlaceable() { m_nKind = kKind; }

    int LoadModel(const CResRef& name, unsigned char part) override;
    CQelString GetAnimationName(uint16_t animation) override;
    int ServerToClientAnimation(uint16_t animation) override;
    // 0 for the states that loop until the next one (the default and the
    // activation states), else 1; 0 without a model.
    int SetAnimation(uint16_t animation, float speed, int flags, float start) override;
};
