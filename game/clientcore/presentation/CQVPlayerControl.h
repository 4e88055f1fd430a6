#pragma once
// Camera-relative player control: the player steers the party leader with
// two axes taken relative to where the camera looks. Each frame the
// creature turns toward the wanted direction at a rate that falls with
// speed, a drive speed is integrated toward the top speed, and the creature
// steps forward along its facing by the distance covered. The client
// application owns the one control. Game thread only.
#include <cstdint>

#include "CQVRK4Acceleration.h"
#include "Vector.h"

class COzmCamera;
class CQVCCreature;
class CQVSCreature;

class CQVPlayerControl {
public:
    static constexpr uint64_t kNoObject = 0x7F000000;

    CQVPlayerControl() = default;
    virtual ~CQVPlayerControl() = default;

    void Initialize();
    // The old creature returns to server-driven movement; the new one is
    // player-driven while the control is enabled.
    void SetPlayer(uint64_t id);
    void SetCamera(COzmCamera* camera) { m_pCamera = camera; }
    void SetEnabled(int enabled);

    virtual void UpDown(float) {}
    virtual float GetUpDown() { return 0.0f; }
    virtual void LeftRight(float) {}
    virtual float GetLeftRight() { return 0.0f; }
    virtual void SetPlayerWalking(int) {}
    virtual int GetPlayerWalking() { return 0; }
    virtual void RunKey() {}
    virtual float GetCurSpeed() { return 0.0f; }
    virtual void MouseLeftRight(float) {}
    virtual void MouseUpDown(float) {}
    virtual int Control(float) { return 0; }
    virtual void ResetDriveAcceleration() {}

    // The client creature of the steered id; null.
    virtual CQVCCreature* GetCreature();

    uint64_t m_oidPlayer = kNoObject;
    COzmCamera* m_pCamera = nullptr;
    int32_t m_bEnabled = 0;
};

class CQVPlayerControlCamRelative : public CQVPlayerControl {
public:
    static constexpr float kTurboSpeed = 15.0f;
    static constexpr float kCombatTurnSpeed = 900.0f;

    CQVPlayerControlCamRelative(uint64_t id, COzmCamera* camera);

    void UpDown(float v) override { m_fUpDown = v; }
    float GetUpDown() override { return m_fUpDown; }
    void LeftRight(float v) override { m_fLeftRight = v; }
    float GetLeftRight() override { return m_fLeftRight; }
    void SetPlayerWalking(int walking) override { m_bWalking = walking; }
    int GetPlayerWalking() override { return m_bWalking; }
    float GetCurSpeed() override;
    int Control(float dt) override;
    void ResetDriveAcceleration() override;

    // Reads the turn rates ("CameraStyle" of the area's camera style) and
    // the free-look turn integrator's values from the client options.
    void Init();
    float GetMaxSpeed();
    float GetAcceleration();
    // The input vector of the axes: a diagonal has length 1, walking halves.
    Vector GetInput() const;

    // What the control asks of the client (production: the client's
    // options, and the last target its owner points the control at).
    virtual int GetCameraMode();
    virtual int GetTurbo();
    virtual uint64_t GetLastTarget();
    // The in-process server exists; 0.
    virtual int ServerExists();

    // The owner's last target; null: none.
    const uint64_t* m_pLastTarget = nullptr;
    float m_fUpDown = 0.0f;
    float m_fLeftRight = 0.0f;
    int32_t m_bWalking = 0;
    float m_fMinTurnRate = 0.0f;
    float m_fMaxTurnRate = 0.0f;
    float m_fTurnSide = 1.0f;
    // Drive current state, start state and previous input.
    CQVRK4Acceleration m_cDrive;
    CQVRK4SplitAcceleration m_cTurn;

private:
    void TurnTowardInput(CQVCCreature* creature, CQVSCreature* server, const Vector& input, float t);
    void FreeLookTurn(CQVCCreature* creature, CQVSCreature* server, float t);
    void FaceCombatTarget(CQVCCreature* creature, CQVSCreature* server, float t);
    float Drive(CQVCCreature* creature, CQVSCreature* server, const Vector& input, float t);
};
