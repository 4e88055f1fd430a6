#include "CQVMGTargettingGunBank.h"

#include "COzmObject.h"
#include "CQVMGBehaviorTrack.h"
#include "CQVMiniGameObjectArray.h"
#include "CQVMiniGameServices.h"
#include "CQVMiniPlayer.h"

namespace {
bool IsSpread(float value) {
    return value >= 0.0f || value == -1.0f;
}
}  // namespace

CQVMGTargettingGunBank::CQVMGTargettingGunBank(CQVTrackFollower* owner, const CResRef& bulletModel,
                                               const CResRef& gunModel, const CQVMGBullet& bullet,
                                               const CQVMGTargettingParameters& parameters,
                                               CQVTrackFollower* target)
    : CQVMGGunBank(owner, bulletModel, gunModel, bullet),
      m_nTarget(target != nullptr ? target->GetId() : CQVMiniGameObject::kNoSlot) {
    SetSensingRadius(parameters.m_fSensingRadius);
    SetHorizontalSpread(parameters.m_fHorizontalSpread);
    SetVerticalSpread(parameters.m_fVerticalSpread);
    SetInaccuracy(parameters.m_fInaccuracy);
}

CQVTrackFollower* CQVMGTargettingGunBank::GetTarget() const {
    CQVMiniGameObjectArray* table =
        g_cQVMiniGameServices.GetObjectArray != nullptr ? g_cQVMiniGameServices.GetObjectArray() : nullptr;
    CQVMiniGameObject* object =
        table != nullptr ? table->GetMiniGameObject(m_nTarget, CQVMiniGameObjectArray::KIND_FOLLOWER) : nullptr;
    return object != nullptr ? object->AsFollower() : nullptr;
}

COzmBehavior* CQVMGTargettingGunBank::NewGunBehavior(COzmObject* gun, COzmObject* model, const char* part,
                                                     COzmBehavior* copyOf) {
    const CQVMiniGameServices& s = g_cQVMiniGameServices;
    CQVMGBehaviorTrackAndFire* old = copyOf != nullptr && copyOf->GetType() == CQVMGBehaviorTrackAndFire::kType
                                         ? static_cast<CQVMGBehaviorTrackAndFire*>(copyOf)
                                         : nullptr;
    if (copyOf != nullptr && old == nullptr) {
        return CQVMGGunBank::NewGunBehavior(gun, model, part, copyOf);
    }
    CQVTrackFollower* target = old == nullptr ? GetTarget() : nullptr;
    COzmObject* aimAt = old != nullptr ? old->m_pTarget.Get() : target != nullptr ? target->GetModel(0) : nullptr;
    COzmBehavior* made = s.NewGunBehavior != nullptr
                             ? s.NewGunBehavior(CQVMGBehaviorTrackAndFire::kType, gun, model, part, aimAt)
                             : nullptr;
    if (made == nullptr) {
        return nullptr;
    }
    CQVMGBehaviorTrackAndFire* aim = static_cast<CQVMGBehaviorTrackAndFire*>(made);
    if (old != nullptr) {
        aim->m_fRateOfFire = old->m_fRateOfFire;
        aim->m_cFireSound = old->m_cFireSound;
        aim->m_cParameters = old->m_cParameters;
        aim->m_fTargetRadius = old->m_fTargetRadius;
        aim->m_vAimOffset = old->m_vAimOffset;
        return made;
    }
    aim->m_fRateOfFire = m_cBullet.m_fRateOfFire;
    aim->m_cFireSound = m_cFireSound;
    aim->m_cParameters.m_fHorizontalSpread = m_fHorizontalSpread;
    aim->m_cParameters.m_fSensingRadius = m_fSensingRadius;
    aim->m_cParameters.m_fVerticalSpread = m_fVerticalSpread;
    aim->m_cParameters.m_fInaccuracy = m_fInaccuracy;
    if (target != nullptr) {
        aim->m_fTargetRadius = target->GetSphereRadius();
        if (CQVMiniPlayer* player = target->AsPlayer()) {
            aim->m_vAimOffset = player->m_vTargetOffset;
        }
    }
    return made;
}

void CQVMGTargettingGunBank::Die() {
    for (int i = m_lGuns.m_nCount - 1; i >= 0; --i) {
        COzmObject* gun = m_lGuns[i].m_pModel;
        COzmBehavior* behavior = gun->GetBehavior(CQVMGBehaviorTrackAndFire::kType);
        CQVMGBehaviorTrackAndFire* aim = static_cast<CQVMGBehaviorTrackAndFire*>(behavior);
        COzmObject* parent = aim != nullptr ? aim->m_pParent.Get() : nullptr;
        if (parent == nullptr || aim->m_pPart == nullptr) {
            DropGun(i);
            continue;
        }
        // It stops aiming and stays on its part.
        gun->AttachToPart(parent, aim->m_pPart, 0);
    }
    CQVMGGunBank::Die();
}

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
