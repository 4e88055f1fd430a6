#pragma once
// An enemy of an area mini-game: a track follower that may be a trigger
// ("Trigger"), which scripts treat as an obstacle.
#include "CQVTrackFollower.h"

class CQVMiniEnemy : public CQVTrackFollower {
public:
    explicit CQVMiniEnemy(const CQelString& name) : CQVTrackFollower(name), m_bTrigger(0) {}

    CQVMiniEnemy* AsEnemy() override { return this; }

    int32_t m_bTrigger;
};
