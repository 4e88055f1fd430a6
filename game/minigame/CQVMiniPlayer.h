#pragma once
// The player's vehicle or turret in an area mini-game: a track follower with
// a speed range and an acceleration, an offset from its track inside the
// tunnel limits (positive and negative per axis, with an infinite-tunnel
// vector), the start offset it returns to, and in the turret game the
// camera-hook model the camera rides.
#include "CQVTrackFollower.h"

class CQVMiniPlayer : public CQVTrackFollower {
public:
    explicit CQVMiniPlayer(CQVMiniGame* game);
    ~CQVMiniPlayer() override;

    CQVMiniPlayer* AsPlayer() override { return this; }
    // Any count of -1 or more but 0.
    void SetLooping(int32_t count) override;
    int32_t TargetType() override { return 1; }

    // Takes the camera-hook model (the old one is deleted) and glues it to
    // the track's hook.
    void SetCameraHook(COzmObject* model, int rotate);
    COzmObject* GetCameraHook() const { return m_pCameraHook; }
    void ReattachCameraHook(int attachKind);

    void SetOffset(const Vector& offset) { m_vOffset = offset; }
    // Start offset and current offset := origin.
    void SetOrigin(const Vector& origin);
    void SetMinSpeed(float speed) { m_fMinSpeed = speed; }
    void SetMaxSpeed(float speed) { m_fMaxSpeed = speed; }
    // Acceleration per second.
    void SetAPS(float acceleration) { m_fAccelerationPerSecond = acceleration; }

    COzmObject* m_pCameraHook;
    uint8_t m_bCameraRotate;
    float m_fMinSpeed;
    float m_fMaxSpeed;
    float m_fAccelerationPerSecond;
    Vector m_vOffset;
    Vector m_vTunnelPos;
    Vector m_vTunnelNeg;
    Vector m_vTunnelInfinite;
    Vector m_vStartOffset;
};
