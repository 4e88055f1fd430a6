#pragma once
// An enemy of an area mini-game: a track follower that rides its track once
// or endlessly. A trigger enemy ("Trigger") is not bumped but only reported
// on contact.
#include "CQVTrackFollower.h"

class CQVMiniEnemy : public CQVTrackFollower {
public:
    explicit CQVMiniEnemy(CQVMiniGame* game) : CQVTrackFollower(game, KIND_ENEMY), m_bTrigger(0) {}

    CQVMiniEnemy* AsEnemy() override { return this; }
    int Load(CResGFF* gff, const CResStruct* enemy) override;
    // An aiming gun bank aimed at the controller's player.
    int LoadGun(CResGFF* gff, const CResStruct* gun) override;
    // Only 1 and -1 are taken.
    void SetLooping(int32_t count) override;
    int32_t TargetType() override { return 2; }

    uint8_t m_bTrigger;
};
