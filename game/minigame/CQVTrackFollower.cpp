#include "CQVTrackFollower.h"

#include "CQVMGGunBank.h"

CQVTrackFollower::CQVTrackFollower(const CQelString& name)
    : CQVMiniGameObject(name),
      m_nHitPoints(0),
      m_nMaxHitPoints(0),
      m_nPendingHPChange(0),
      m_nLoops(-1),
      m_fSphereRadius(0.0f),
      m_fInvincePeriod(0.0f),
      m_fInvinceLeft(0.0f),
      m_fSpeed(0.0f),
      m_bDead(0),
      m_nObstacleHits(0),
      m_nLastBulletFiredDamage(-1),
      m_nLastBulletFiredTarget(-1),
      m_nLastObstacleHit(kNoSlot),
      m_vPosition(0.0f, 0.0f, 0.0f),
      m_vTrackPosition(0.0f, 0.0f, 0.0f) {}

CQVTrackFollower::~CQVTrackFollower() = default;

CQVMGGunBank* CQVTrackFollower::GetGunBank(int index) {
    return index >= 0 && index < GetGunBankCount() ? m_lGunBanks[static_cast<size_t>(index)].get() : nullptr;
}

void CQVTrackFollower::AddGunBank(CQVMGGunBank* bank) {
    if (bank != nullptr) {
        m_lGunBanks.emplace_back(bank);
    }
}

void CQVTrackFollower::RecordBulletFired(int32_t damage, int32_t targetType) {
    m_nLastBulletFiredDamage = damage;
    m_nLastBulletFiredTarget = targetType;
}

void CQVTrackFollower::OnHitObstacle(int) {
    ++m_nObstacleHits;
}

void CQVTrackFollower::OnDeath(int) {
    m_bDead = 1;
}

void CQVTrackFollower::OnDamage(int) {
    const int32_t change = m_nPendingHPChange;
    m_nHitPoints += change;
    if (change < 0) {
        if (m_nHitPoints > 0) {
            for (const char* animation : {"damage", "Ready_01"}) {
                PlayAnimation(CQelString(animation), 1.0f, 0);
                m_lAnimationsPlayed.emplace_back(animation);
            }
        } else if (!m_bDead) {
            OnDeath(1);
        }
    } else if (m_nHitPoints > m_nMaxHitPoints) {
        m_nHitPoints = m_nMaxHitPoints;
    }
}

int32_t CQVTrackFollower::GetSoundFrequency(int slot) const {
    return IsSoundSlot(slot) ? m_aSoundSlots[slot].m_nFrequency : 0;
}

int32_t CQVTrackFollower::GetSoundFrequencyIsRandom(int slot) const {
    return IsSoundSlot(slot) ? m_aSoundSlots[slot].m_bFrequencyIsRandom : 0;
}

int32_t CQVTrackFollower::GetSoundVolume(int slot) const {
    return IsSoundSlot(slot) ? m_aSoundSlots[slot].m_nVolume : 0;
}

void CQVTrackFollower::SetSoundFrequency(int slot, int32_t value) {
    if (IsSoundSlot(slot)) {
        m_aSoundSlots[slot].m_nFrequency = value;
    }
}

void CQVTrackFollower::SetSoundFrequencyIsRandom(int slot, int32_t value) {
    if (IsSoundSlot(slot)) {
        m_aSoundSlots[slot].m_bFrequencyIsRandom = value;
    }
}

void CQVTrackFollower::SetSoundVolume(int slot, int32_t value) {
    if (IsSoundSlot(slot)) {
        m_aSoundSlots[slot].m_nVolume = value;
    }
}
