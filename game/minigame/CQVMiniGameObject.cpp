#include "CQVMiniGameObject.h"

namespace {
const char kCustomPrefix[] = "custom_";
const int kCustomPrefixLength = 7;
}  // namespace

CQVMiniGameObject::CQVMiniGameObject(const CQelString& name)
    : m_sName(name),
      m_nSlot(kNoSlot),
      m_nLastBulletHitDamage(-1),
      m_nLastBulletHitTarget(-1),
      m_nLastBulletShooter(kNoSlot),
      m_nLastFollowerHit(kNoSlot),
      m_nBulletHits(0),
      m_vModelPosition(0.0f, 0.0f, 0.0f),
      m_fAnimationSpeed(0.0f),
      m_nAnimationFlags(0) {}

CQVMiniGameObject::~CQVMiniGameObject() = default;

void CQVMiniGameObject::OnAnimationEvent(const CQelString& event, const CQelString& model) {
    if (event.ComparePrefixNoCase(CQelString(kCustomPrefix), kCustomPrefixLength) == 0) {
        return;
    }
    const CQelString name = event.SubString(kCustomPrefixLength, -1);
    m_sLastEvent = name;
    m_sLastEventModel = model;
}

void CQVMiniGameObject::RecordBulletHit(int32_t damage, int32_t targetType, uint8_t shooter,
                                        const CQelString& part) {
    m_nLastBulletHitDamage = damage;
    m_nLastBulletHitTarget = targetType;
    m_nLastBulletShooter = shooter;
    m_sLastHitPart = part;
}

void CQVMiniGameObject::OnHitBullet(int) {
    ++m_nBulletHits;
}

void CQVMiniGameObject::PlayAnimation(const CQelString& name, float speed, uint32_t flags) {
    m_sAnimation = name;
    m_fAnimationSpeed = speed;
    m_nAnimationFlags = flags;
}
