#pragma once
// A gun bank that aims: it senses targets within a radius and spreads its
// shots horizontally and vertically, with some inaccuracy.
#include "CQVMGGunBank.h"

class CQVMGTargettingGunBank : public CQVMGGunBank {
public:
    int IsTargetting() const override { return 1; }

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
};
