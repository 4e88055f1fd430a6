#include "CQVMGGunBank.h"

void CQVMGGunBank::SetBulletSpeed(float speed) {
    if (speed >= 0.0f) {
        m_cBullet.m_fSpeed = speed;
    }
}

void CQVMGGunBank::SetRateOfFire(float rate) {
    if (rate >= 0.0f) {
        m_cBullet.m_fRateOfFire = rate;
    }
}

void CQVMGGunBank::SetBulletLifeSpan(float seconds) {
    if (seconds > 0.0f) {
        m_cBullet.m_fLifeSpan = seconds;
    }
}

void CQVMGGunBank::SetBulletTargetType(int32_t type) {
    if ((static_cast<uint32_t>(type) & kRefusedTargetBits) == 0) {
        m_cBullet.m_nTargetType = type;
    }
}
