#pragma once
// A bullet's flight: straight along the bullet's own y axis at the bullet
// record's speed until its life span runs out, when the bullet model is
// deleted. Keeps the record of the bullet and the id of the follower that
// fired it (the id, not the follower: the shooter may go first). Owned by
// the bullet model. Game thread only.
#include <cstdint>

#include "COzmBehavior.h"
#include "CQVMGGunBank.h"

class CQVMGBehaviorBullet : public COzmBehavior {
public:
    static constexpr int kType = 43691;

    CQVMGBehaviorBullet(COzmObject* bullet, uint32_t shooter, const CQVMGBullet& record);

    int Control(float dt) override;
    int GetType() override { return kType; }

    CQVMGBullet m_cBullet;
    uint32_t m_nShooter;
};
