#pragma once
// A mini-game object that runs along a track: the player and the enemies.
// It has hit points with a pending change that its damage reaction applies,
// a loop count (-1 endless), a collision sphere, an invulnerability period
// after a hit, gun banks, the last bullet it fired, the last obstacle it ran
// into, and the frequency, random-frequency switch and volume of each of its
// sound slots.
#include <cstdint>
#include <memory>
#include <vector>

#include "CQVMiniGameObject.h"

class CQVMGGunBank;

class CQVTrackFollower : public CQVMiniGameObject {
public:
    // Sound slots a follower has; other slot numbers read 0 and change nothing.
    static constexpr int kSoundSlotCount = 8;

    explicit CQVTrackFollower(const CQelString& name);
    ~CQVTrackFollower() override;

    CQVTrackFollower* AsFollower() override { return this; }

    void SetHitPoints(int32_t hitPoints) { m_nHitPoints = hitPoints; }
    void SetMaxHitPoints(int32_t maxHitPoints) { m_nMaxHitPoints = maxHitPoints; }
    // Records the change the next damage reaction applies.
    void AdjustHitPoints(int32_t change) { m_nPendingHPChange = change; }
    void SetLooping(int32_t loops) { m_nLoops = loops; }
    void SetSphereRadius(float radius) { m_fSphereRadius = radius; }
    void SetInvincibility(float seconds) { m_fInvincePeriod = seconds; }
    // Invulnerability time left := the invulnerability period.
    void StartInvulnerability() { m_fInvinceLeft = m_fInvincePeriod; }
    int IsInvulnerable() const { return m_fInvinceLeft > 0.0f ? 1 : 0; }
    void SetSpeed(float speed) { m_fSpeed = speed; }

    int GetGunBankCount() const { return static_cast<int>(m_lGunBanks.size()); }
    // Null outside 0 to count - 1.
    CQVMGGunBank* GetGunBank(int index);
    // Takes the gun bank.
    void AddGunBank(CQVMGGunBank* bank);
    void RecordBulletFired(int32_t damage, int32_t targetType);
    void RecordObstacleHit(uint8_t obstacle) { m_nLastObstacleHit = obstacle; }
    uint8_t GetLastObstacleHit() const { return m_nLastObstacleHit; }
    const Vector& GetPosition() const { return m_vPosition; }

    // The built-in reactions; skipScript 1 skips the object's script for the
    // event. Running into an obstacle is counted. A death happens once.
    // The damage reaction adds the pending change to the hit points: a
    // negative change plays "damage" then "Ready_01" while hit points stay
    // above 0 and kills the follower otherwise; a non-negative one is capped
    // at the maximum.
    virtual void OnHitObstacle(int skipScript);
    virtual void OnDeath(int skipScript);
    virtual void OnDamage(int skipScript);

    // 0 outside 0 to kSoundSlotCount - 1.
    int32_t GetSoundFrequency(int slot) const;
    int32_t GetSoundFrequencyIsRandom(int slot) const;
    int32_t GetSoundVolume(int slot) const;
    // Slots outside 0 to kSoundSlotCount - 1 are ignored.
    void SetSoundFrequency(int slot, int32_t value);
    void SetSoundFrequencyIsRandom(int slot, int32_t value);
    void SetSoundVolume(int slot, int32_t value);

    int32_t m_nHitPoints;
    int32_t m_nMaxHitPoints;
    int32_t m_nPendingHPChange;
    int32_t m_nLoops;
    float m_fSphereRadius;
    float m_fInvincePeriod;
    float m_fInvinceLeft;
    float m_fSpeed;
    int32_t m_bDead;
    int m_nObstacleHits;
    // -1 while the follower has fired nothing.
    int32_t m_nLastBulletFiredDamage;
    int32_t m_nLastBulletFiredTarget;
    uint8_t m_nLastObstacleHit;
    Vector m_vPosition;
    // Where the follower's track object stands.
    Vector m_vTrackPosition;
    // The animations played since the follower was made, oldest first.
    std::vector<CQelString> m_lAnimationsPlayed;

private:
    struct SoundSlot {
        int32_t m_nFrequency = 0;
        int32_t m_bFrequencyIsRandom = 0;
        int32_t m_nVolume = 0;
    };
    static bool IsSoundSlot(int slot) { return slot >= 0 && slot < kSoundSlotCount; }

    std::vector<std::unique_ptr<CQVMGGunBank>> m_lGunBanks;
    SoundSlot m_aSoundSlots[kSoundSlotCount];
};
