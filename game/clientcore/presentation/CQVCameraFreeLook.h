#pragma once
// The free-look camera: the camera sits at a hook of the player's model and
// looks where the body faces; the player turns the character (the module
// does that, at this camera's rotate speed) and tilts the camera within the
// area style's look limits. A full-screen video effect shows for exactly
// the camera's life. Angles in degrees. Game thread only.
#include <cstdint>

#include "CQVBehaviorCamera.h"
#include "CQVRK4Acceleration.h"
#include "SafePointer.h"

class CQVCameraFreeLook : public CQVBehaviorCamera {
public:
    // On the target's hook; the target is also a dependency.
    CQVCameraFreeLook(COzmObject* camera, COzmObject* target, int videoEffect);
    // Rebuilt from a kept record (the target is not made a dependency).
    explicit CQVCameraFreeLook(CCameraSettings& settings);
    // Turns the video effect off.
    ~CQVCameraFreeLook() override;

    // Speeds and look limits of the current area's "CameraStyle" row;
    // without the table the speeds are 60 and the limits stay at 30.
    void UpdateCamraStyle();
    // 1 always.
    int Control(float dt) override;
    void Message(const char*) override {}
    int GetType() override { return QV_CAMERA_FREELOOK; }

    SafePointer<COzmObject> m_pTarget;
    COzmObject* m_pCamera;
    float m_fPitch = 0.0f;
    // Written by the module's accelerating tilt; consumed every step.
    float m_fAcclTiltInput = 0.0f;
    float m_fRotateSpeed = 60.0f;
    // Degrees a second per unit of direct tilt input.
    float m_fTiltSpeed = 60.0f;
    float m_fLookUp = 30.0f;
    // The pitch's lower limit is minus this.
    float m_fLookDown = 30.0f;
    // Written by the module's tilt; it overrides the integrator.
    float m_fTiltInput = 0.0f;
    float m_fYawShake = 0.0f;
    float m_fPitchShake = 0.0f;
    int32_t m_nVideoEffect;
    CQVRK4Acceleration m_cPitchIntegrator;

private:
    void Start();
    // The hook's place: "FreeLookHook", else "CameraHook", else "root"
    // raised by 2.
    void HookPlace(COzmObject* target, Vector& position, Quaternion& orientation);
};
