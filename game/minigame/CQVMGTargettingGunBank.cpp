#include "CQVMGTargettingGunBank.h"

namespace {
bool IsSpread(float value) {
    return value >= 0.0f || value == -1.0f;
}
}  // namespace

void CQVMGTargettingGunBank::SetHorizontalSpread(float spread) {
    if (IsSpread(spread)) {
        m_fHorizontalSpread = spread;
    }
}

void CQVMGTargettingGunBank::SetVerticalSpread(float spread) {
    if (IsSpread(spread)) {
        m_fVerticalSpread = spread;
    }
}

void CQVMGTargettingGunBank::SetSensingRadius(float radius) {
    if (radius >= 0.0f) {
        m_fSensingRadius = radius;
    }
}

void CQVMGTargettingGunBank::SetInaccuracy(float inaccuracy) {
    if (inaccuracy >= 0.0f) {
        m_fInaccuracy = inaccuracy;
    }
}
