#pragma once
// The player's vehicle or turret in an area mini-game: a track follower with
// a speed range and an acceleration, an offset from its track inside the
// tunnel limits (positive and negative per axis, with an infinite-tunnel
// vector), and the start offset it returns to.
#include "CQVTrackFollower.h"

class CQVMiniPlayer : public CQVTrackFollower {
public:
    explicit CQVMiniPlayer(const CQelString& name);

    CQVMiniPlayer* AsPlayer() override { return this; }

    void SetOffset(const Vector& offset) { m_vOffset = offset; }
    // Start offset and current offset := origin.
    void SetOrigin(const Vector& origin);
    void SetMinSpeed(float speed) { m_fMinSpeed = speed; }
    void SetMaxSpeed(float speed) { m_fMaxSpeed = speed; }
    // Acceleration per second.
    void SetAPS(float acceleration) { m_fAccelerationPerSecond = acceleration; }

    float m_fMinSpeed;
    float m_fMaxSpeed;
    float m_fAccelerationPerSecond;
    Vector m_vOffset;
    Vector m_vTunnelPos;
    Vector m_vTunnelNeg;
    Vector m_vTunnelInfinite;
    Vector m_vStartOffset;
};
