#include "CQVMGBehaviorBullet.h"

#include "CHitInfo.h"
#include "COzmObject.h"
#include "CQVMGBehaviorFire.h"
#include "CQVMGBehaviorTrack.h"
#include "CQVMiniGameServices.h"
#include "COzmPart.h"
#include "Quaternion.h"

CQVMGBehaviorBullet::CQVMGBehaviorBullet(COzmObject* bullet, uint32_t shooter, const CQVMGBullet& record)
    : COzmBehavior(bullet), m_cBullet(record), m_nShooter(shooter) {}

int CQVMGBehaviorBullet::Control(float dt) {
    if (!COzmBehavior::Control(dt)) {
        return 0;
    }
    m_cBullet.m_fLifeSpan -= dt;
    if (m_cBullet.m_fLifeSpan <= 0.0f) {
        // Deleting the bullet ends this behaviour too; the controller drops
        // its record at its next hit test.
        COzmObject* bullet = m_pObject;
        bullet->AttachToScene(nullptr);
        delete bullet;
        return 0;
    }
    m_pObject->SetPosition(m_pObject->GetPosition() +
                           m_pObject->GetOrientation() * Vector(0.0f, m_cBullet.m_fSpeed * dt, 0.0f));
    return 1;
}

namespace {

// The firing behaviour of a gun, when it has one.
COzmBehavior* FiringBehaviorOf(COzmObject* gun) {
    COzmBehavior* behavior = gun != nullptr ? gun->GetBehavior(-1) : nullptr;
    const int type = behavior != nullptr ? behavior->GetType() : 0;
    return type == CQVMGBehaviorFire::kType || type == CQVMGBehaviorTrackAndFire::kType ? behavior : nullptr;
}

int SetGunBehavior(COzmObject* gun, COzmObject* object, const char* part, COzmObject* target,
                   const QVMGGunSettings& settings) {
    COzmPart* glue = object != nullptr && part != nullptr ? object->GetPart(part) : nullptr;
    if (gun == nullptr) {
        return 0;
    }
    if (glue == nullptr) {
        gun->SetBehavior(nullptr);
        return 0;
    }
    if (!settings.m_bAiming) {
        CQVMGBehaviorFire* fire = new CQVMGBehaviorFire(gun, object, glue);
        fire->m_fRateOfFire = settings.m_fRateOfFire;
        fire->m_cFireSound = settings.m_cFireSound;
        gun->SetBehavior(fire);
        return 1;
    }
    CQVMGBehaviorTrackAndFire* aim = new CQVMGBehaviorTrackAndFire(gun, object, glue, target);
    aim->m_fRateOfFire = settings.m_fRateOfFire;
    aim->m_cFireSound = settings.m_cFireSound;
    aim->m_cParameters = settings.m_cParameters;
    aim->m_fTargetRadius = settings.m_fTargetRadius;
    aim->m_vAimOffset = settings.m_vAimOffset;
    gun->SetBehavior(aim);
    return 1;
}

int GetGunBehavior(COzmObject* gun, QVMGGunState* state) {
    COzmBehavior* behavior = FiringBehaviorOf(gun);
    if (behavior == nullptr) {
        return 0;
    }
    COzmBehaviorAttach* glue = behavior->AsBehaviorAttach();
    state->m_pParent = glue != nullptr ? glue->m_pParent.Get() : nullptr;
    state->m_pPart = glue != nullptr && glue->m_pPart != nullptr ? glue->m_pPart->Name() : nullptr;
    QVMGGunSettings& settings = state->m_cSettings;
    if (behavior->GetType() == CQVMGBehaviorFire::kType) {
        const CQVMGBehaviorFire* fire = static_cast<CQVMGBehaviorFire*>(behavior);
        settings = QVMGGunSettings();
        settings.m_fRateOfFire = fire->m_fRateOfFire;
        settings.m_cFireSound = fire->m_cFireSound;
        state->m_pTarget = nullptr;
        return 1;
    }
    const CQVMGBehaviorTrackAndFire* aim = static_cast<CQVMGBehaviorTrackAndFire*>(behavior);
    settings.m_bAiming = 1;
    settings.m_fRateOfFire = aim->m_fRateOfFire;
    settings.m_cFireSound = aim->m_cFireSound;
    settings.m_cParameters = aim->m_cParameters;
    settings.m_fTargetRadius = aim->m_fTargetRadius;
    settings.m_vAimOffset = aim->m_vAimOffset;
    state->m_pTarget = aim->m_pTarget.Get();
    return 1;
}

void SetGunRateOfFire(COzmObject* gun, float rate) {
    COzmBehavior* behavior = FiringBehaviorOf(gun);
    if (behavior == nullptr) {
        return;
    }
    if (behavior->GetType() == CQVMGBehaviorFire::kType) {
        static_cast<CQVMGBehaviorFire*>(behavior)->SetRateOfFire(rate);
    } else {
        static_cast<CQVMGBehaviorTrackAndFire*>(behavior)->SetRateOfFire(rate);
    }
}

void FireGun(COzmObject* gun) {
    if (COzmBehavior* behavior = gun->GetBehavior(CQVMGBehaviorFire::kType)) {
        static_cast<CQVMGBehaviorFire*>(behavior)->Fire();
    }
}

int StopAiming(COzmObject* gun) {
    COzmBehavior* behavior = gun->GetBehavior(CQVMGBehaviorTrackAndFire::kType);
    CQVMGBehaviorTrackAndFire* aim = static_cast<CQVMGBehaviorTrackAndFire*>(behavior);
    COzmObject* parent = aim != nullptr ? aim->m_pParent.Get() : nullptr;
    if (parent == nullptr || aim->m_pPart == nullptr) {
        return 0;
    }
    gun->AttachToPart(parent, aim->m_pPart, 0);
    return 1;
}

int GetBulletFlight(COzmObject* bullet, uint32_t* shooter, CQVMGBullet* record) {
    COzmBehavior* behavior = bullet->GetBehavior(CQVMGBehaviorBullet::kType);
    if (behavior == nullptr) {
        return 0;
    }
    const CQVMGBehaviorBullet* flight = static_cast<CQVMGBehaviorBullet*>(behavior);
    *shooter = flight->m_nShooter;
    *record = flight->m_cBullet;
    return 1;
}

}  // namespace

void InstallMiniGameBehaviors() {
    CQVMiniGameServices& s = g_cQVMiniGameServices;
    s.SetGunBehavior = SetGunBehavior;
    s.GetGunBehavior = GetGunBehavior;
    s.SetGunRateOfFire = SetGunRateOfFire;
    s.FireGun = FireGun;
    s.StopAiming = StopAiming;
    s.SetBulletFlight = [](COzmObject* bullet, uint32_t shooter, const CQVMGBullet& record) {
        bullet->SetBehavior(new CQVMGBehaviorBullet(bullet, shooter, record));
    };
    s.GetBulletFlight = GetBulletFlight;
    s.GetHitInfo = []() { return &DefaultHitInfo; };
}
