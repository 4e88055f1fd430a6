/*
 * Moves a mini-game bullet forward on each control step until its life span runs out, and builds
 * the behaviours that drive guns and bullets. The factory functions are reached only through
 * g_cQVMiniGameServices, so InstallMiniGameBehaviors must run before anything asks that table for
 * a behaviour.
 */
#include "CQVMGBehaviorBullet.h"

#include "CHitInfo.h"
#include "COzmObject.h"
#include "CQVMGBehaviorFire.h"
#include "CQVMGBehaviorTrack.h"
#include "CQVMiniGameServices.h"
#include "CQVTrackFollower.h"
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
        // The local pointer keeps the bullet reachable without this behaviour; once it is deleted
        // no member may be read, so the step returns at once.
        bullet->AttachToScene(nullptr);
        delete bullet;
        return 0;
    }
    // The step runs along the bullet's own Y axis: a speed of 20 with a dt of 0.05 moves it 1 unit
    // the way it is turned.
    m_pObject->SetPosition(m_pObject->GetPosition() +
                           m_pObject->GetOrientation() * Vector(0.0f, m_cBullet.m_fSpeed * dt, 0.0f));
    return 1;
}

namespace {

COzmBehavior* MakeGunBehavior(int type, COzmObject* gun, COzmObject* object, const char* part,
                              COzmObject* target) {
    COzmPart* glue = object != nullptr && part != nullptr ? object->GetPart(part) : nullptr;
    if (gun == nullptr || glue == nullptr) {
        return nullptr;
    }
    if (type == CQVMGBehaviorFire::kType) {
        return new CQVMGBehaviorFire(gun, object, glue);
    }
    if (type == CQVMGBehaviorTrackAndFire::kType) {
        return new CQVMGBehaviorTrackAndFire(gun, object, glue, target);
    }
    return nullptr;
}

COzmBehavior* MakeBulletBehavior(COzmObject* bullet, CQVTrackFollower* shooter, const CQVMGBullet& record) {
    return new CQVMGBehaviorBullet(bullet, shooter != nullptr ? shooter->GetId() : CQVMiniGameObject::kNoSlot,
                                   record);
}

}  // namespace

void InstallMiniGameBehaviors() {
    CQVMiniGameServices& s = g_cQVMiniGameServices;
    s.NewGunBehavior = MakeGunBehavior;
    s.NewBulletBehavior = MakeBulletBehavior;
    s.GetHitInfo = []() { return &DefaultHitInfo; };
}
