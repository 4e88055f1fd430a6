#pragma once
// The player's vehicle or turret in an area mini-game: a track follower
// that steers only across its track. Its offset from the track's hook (a
// translation in the race, yaw-pitch-roll degrees in the turret game) stays
// inside the tunnel limits around the start offset and is pushed into the
// attach behaviours of its rotating models; it accelerates along the track
// between its minimum and maximum speed, leans with bank animations in the
// race, fires its gun banks and bumps into enemies. In the turret game the
// camera rides its camera-hook model.
#include <vector>

#include "CQVTrackFollower.h"

struct CQVMGPhysicsState;

class CQVMiniPlayer : public CQVTrackFollower {
public:
    static constexpr int kMaxBankStep = 10;

    explicit CQVMiniPlayer(CQVMiniGame* game);
    ~CQVMiniPlayer() override;

    CQVMiniPlayer* AsPlayer() override { return this; }
    // The follower's fields, then the speeds, the tunnel and the offsets.
    int Load(CResGFF* gff, const CResStruct* player) override;
    // A plain gun bank.
    int LoadGun(CResGFF* gff, const CResStruct* gun) override;
    // Any count of -1 or more but 0.
    void SetLooping(int32_t count) override;
    int32_t TargetType() override { return 1; }

    // Takes the camera-hook model (the old one is deleted) and glues it to
    // the track's hook, turning with it when rotate is set.
    void SetCameraHook(CQVMGModel* model, int rotate);
    CQVMGModel* GetCameraHook() const { return m_pCameraHook; }
    void ReattachCameraHook(int attachKind);

    // The offset, kept in the tunnel.
    void SetOffset(const Vector& offset);
    void KeepInTunnel(Vector& offset) const;
    // The start offset; also the offset while not moving.
    void SetOrigin(const Vector& origin);
    void SetMinSpeed(float speed) { m_fMinSpeed = speed; }
    // Taken when 0 or more.
    void SetMaxSpeed(float speed);
    // Acceleration per second.
    void SetAPS(float acceleration) { m_fAccelerationPerSecond = acceleration; }
    // The bank animation of the step (-10 to 10).
    void AdjustPosition(int step);
    // One frame: speed step, offset from the lateral move, the offset into
    // the models' attach behaviours.
    void Control(float dt, CQVMGPhysicsState& current, CQVMGPhysicsState& previous);
    // Every gun bank fires.
    void Fire();
    // Bumps against the enemies (react: hurt and report); the number bumped.
    int DoFollowerHitCheck(const std::vector<uint32_t>& enemies, int react);
    // Pushes the offset into the models' attach behaviours.
    void ApplyOffset();

    CQVMGModel* m_pCameraHook;
    uint8_t m_bCameraRotate;
    int32_t m_nBankStep;
    // A bump hurt the player: the next speed step is skipped.
    uint8_t m_bHitThisStep;
    float m_fMinSpeed;
    float m_fMaxSpeed;
    float m_fAccelerationPerSecond;
    Vector m_vOffset;
    Vector m_vTunnelPos;
    Vector m_vTunnelNeg;
    Vector m_vTunnelInfinite;
    Vector m_vStartOffset;
    Vector m_vTargetOffset;
};
