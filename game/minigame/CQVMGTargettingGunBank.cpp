/*
 * Turns a bank's aiming parameters and target into the settings of each gun's firing behaviour.
 * The constructor passes the parameters through the checking setters and keeps the target as an
 * id, which is looked up again when a gun is set up. The models do the aiming and firing from
 * there, until Die stops them.
 */
#include "CQVMGTargettingGunBank.h"

#include "CQVMGModels.h"
#include "CQVMiniGameObjectArray.h"
#include "CQVMiniGameServices.h"
#include "CQVMiniPlayer.h"

namespace {
// The -1 must be exact: 0 and 30 pass, -0.5 does not, and NaN fails both comparisons.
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
    // The setters drop bad values, so a rejected parameter leaves the member at its default of 0.
    SetSensingRadius(parameters.m_fSensingRadius);
    SetHorizontalSpread(parameters.m_fHorizontalSpread);
    SetVerticalSpread(parameters.m_fVerticalSpread);
    SetInaccuracy(parameters.m_fInaccuracy);
}

// Null when there is no object table, when the id is no longer a follower's, or when the bank was
// made without a target.
CQVTrackFollower* CQVMGTargettingGunBank::GetTarget() const {
    CQVMiniGameObjectArray* table =
        g_cQVMiniGameServices.GetObjectArray != nullptr ? g_cQVMiniGameServices.GetObjectArray() : nullptr;
    CQVMiniGameObject* object =
        table != nullptr ? table->GetMiniGameObject(m_nTarget, CQVMiniGameObjectArray::KIND_FOLLOWER) : nullptr;
    return object != nullptr ? object->AsFollower() : nullptr;
}

int CQVMGTargettingGunBank::SetGunBehavior(CQVMGModel* gun, CQVMGModel* model, const char* part,
                                           const QVMGGunState* copyOf) {
    CQVMGModels& models = QVMGModels();
    // A copied gun that does not aim is left to the base bank. One that aims keeps its own target
    // and settings, not those of this bank.
    if (copyOf != nullptr && !copyOf->m_cSettings.m_bAiming) {
        return CQVMGGunBank::SetGunBehavior(gun, model, part, copyOf);
    }
    if (copyOf != nullptr) {
        return models.SetGunBehavior(gun, model, part, copyOf->m_pTarget, copyOf->m_cSettings);
    }
    QVMGGunSettings aim;
    aim.m_bAiming = 1;
    aim.m_fRateOfFire = m_cBullet.m_fRateOfFire;
    aim.m_cFireSound = m_cFireSound;
    aim.m_cParameters.m_fHorizontalSpread = m_fHorizontalSpread;
    aim.m_cParameters.m_fSensingRadius = m_fSensingRadius;
    aim.m_cParameters.m_fVerticalSpread = m_fVerticalSpread;
    aim.m_cParameters.m_fInaccuracy = m_fInaccuracy;
    CQVTrackFollower* target = GetTarget();
    if (target != nullptr) {
        aim.m_fTargetRadius = target->GetSphereRadius();
        if (CQVMiniPlayer* player = target->AsPlayer()) {
            aim.m_vAimOffset = player->m_vTargetOffset;
        }
    }
    // Without a target the gun still gets an aiming behaviour, with a null model to aim at and the
    // default radius and offset.
    return models.SetGunBehavior(gun, model, part, target != nullptr ? target->GetModel(0) : nullptr, aim);
}

void CQVMGTargettingGunBank::Die() {
    // Counting down keeps the indexes still to visit valid if dropping a gun shortens the list.
    for (int i = m_lGuns.m_nCount - 1; i >= 0; --i) {
        // It stops aiming and stays on its part.
        if (!QVMGModels().StopAiming(m_lGuns[i].m_pModel)) {
            DropGun(i);
        }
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
