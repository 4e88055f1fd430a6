#include "CQVMGBehaviorBullet.h"

#include "COzmObject.h"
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
