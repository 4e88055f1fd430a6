#pragma once
// The death camera: while the death sequence runs it circles slowly above
// the body of the last party member killed, rising toward looking straight
// down from a few units away, and stops short of walls. The m_ fields can
// be tuned by text messages of their names. Angles in degrees. Game thread
// only.
#include "CQVBehaviorCamera.h"
#include "SafePointer.h"

class CQVCameraDeath : public CQVBehaviorCamera {
public:
    CQVCameraDeath(COzmObject* camera, COzmObject* target);

    // Orbits another body (null: none); the heading goal starts from the
    // camera's heading to the body.
    void SetTarget(COzmObject* body);
    // 0 when the behaviour is no longer active; otherwise 1, and the camera
    // stays put without a body or while another behaviour is current.
    int Control(float dt) override;
    // "<field name> <float>" for the m_ fields below.
    void Message(const char* text) override;
    int GetType() override { return QV_CAMERA_DEATH; }

    SafePointer<COzmObject> m_pTarget;
    // Goal heading, advancing with time; kept in [0, 360).
    float m_yaw = 0.0f;
    float m_speedYaw = 30.0f;
    // The pitch goal is 90 minus this.
    float m_desiredPitch = 90.0f;
    float m_desiredDistance = 3.0f;
    // Fractions of the heading, pitch and distance errors closed a step.
    float m_logYaw = 0.5f;
    float m_logPitch = 0.01f;
    float m_logDistance = 0.5f;
    // Height above the body's position the camera looks at, easing toward
    // its goal.
    float m_fLookHeight = 0.75f;
    float m_fLookHeightGoal = 0.0f;
    float m_fLookHeightRate = 0.01f;
};
