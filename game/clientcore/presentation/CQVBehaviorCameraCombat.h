#pragma once
// The combat camera: keeps the game camera behind the player character at
// the distance, height and pitch of the camera-style table's combat row
// (row 8), turned by the player's turn input (direct for the mouse, through
// an integrator for keys), swings round to show the last target beyond the
// character until the player turns it, and keeps clear of what stands
// between it and the character (camerabehavior::ClearPlace). Angles in
// degrees. Game thread only.
#include <cstdint>

#include "COzmBehavior.h"
#include "CQVBehaviorCamera.h"
#include "CQVRK4Acceleration.h"
#include "Vector.h"

class CQVCCreature;
class CQVCObject;

class CQVBehaviorCameraCombat : public COzmBehavior {
public:
    // The combat row of the style table; without the table the follow
    // camera's fixed defaults (distance 6.25, speed 20, pitch 80, height
    // 3.5, view angle 55).
    explicit CQVBehaviorCameraCombat(COzmObject* camera);

    // 0 when the behaviour is no longer active, else 1.
    int Control(float dt) override;
    int GetType() override { return QV_CAMERA_COMBAT; }

    // The module's direct turn, degrees a step; 0 outside rotate mode.
    void SetTurn(float degrees);
    // Puts the camera at once behind the player character, facing the last
    // target; nothing without both.
    void PutAtDesiredLocation();

    // The steps of Control.
    Vector CalculateDesiredLocation(CQVCCreature* player, CQVCObject* target, float dt, float& yaw);
    Vector DetermineSafePosition(CQVCCreature* player, Vector desired, Vector head);
    // Degrees the framed heading keeps beside the bearing to the target
    // (error: the bearing less the heading now): the side the camera
    // stands on, or the first of the other side and wider ones from whose
    // place nothing hides the target's body (a wider one only while the
    // target shows well inside the view from there); the one kept while
    // it does not.
    float FramingOffset(CQVCCreature* player, CQVCObject* target, float bearing, float error);
    float GetNextYaw(Vector desired, float yaw, float dt, float& rate);
    Vector GetNextPosition(Vector safe, float rate, float dt);

    // The party's player character and the client id of the last target.
    virtual CQVCCreature* GetPlayerCharacter();
    virtual uint64_t GetLastTarget();

    float m_fYawShake = 0.0f;
    float m_fPitchShake = 0.0f;
    float m_fDirectTurn = 0.0f;
    // Input of the yaw integrator.
    float m_fAcclTurn = 0.0f;
    float m_fPitch = 80.0f;
    float m_fRotation = 0.0f;  // kept; not used
    float m_fDistance = 6.25f;
    float m_fSpeed = 20.0f;  // kept; not used
    float m_fHeight = 3.5f;
    CQVRK4SplitAcceleration m_cYawIntegrator;
    int32_t m_bCursorCaptured = 0;
    // The camera swings round to show a target it has not shown yet: a new
    // last target (or a new camera) starts the swing, the player's own turn
    // ends it, so that a player who turns the view away keeps it there (and
    // walks where it looks) until the next target.
    int32_t m_bFraming = 1;
    float m_fFramingSide = 0.0f;
    int32_t m_bFramingSideKnown = 0;
    uint64_t m_oidFramed = 0;
    int32_t m_bFramedKnown = 0;

    // The combat row of the "CameraStyle" table.
    static constexpr int kCombatStyleRow = 8;
};
