#pragma once
// The follow camera: keeps the game camera behind the party's leader at the
// distance and height of the area's camera style, turns with the player's
// turn input (smoothed by an integrator for keys, direct for the mouse in
// rotate mode), tilts within the style's look limits, swings to frame an
// object it is told to look at, and keeps clear of walls, props and
// creatures between it and the leader (camerabehavior::ClearPlace). Angles
// in degrees. Game thread only.
#include <cstdint>

#include "CQVBehaviorCamera.h"
#include "COzmObject.h"
#include "CQVRK4Acceleration.h"
#include "Quaternion.h"
#include "SafePointer.h"
#include "Vector.h"

class CQVCObject;
class COzmScene;

class CQVCameraOnAStick : public CQVBehaviorCamera {
public:
    // Follows the target with the current area's camera style; the camera
    // stands behind the target and takes its first real place on the first
    // step.
    CQVCameraOnAStick(COzmObject* camera, COzmObject* target);
    // Builds the camera a record kept, at its style row and tilt.
    explicit CQVCameraOnAStick(CCameraSettings& settings);
    ~CQVCameraOnAStick() override = default;

    // A row of the "CameraStyle" table; the same row again changes nothing,
    // a row outside the table neither. Without the table: the fixed
    // defaults 6.25, 20, 80 and 3.5.
    void SetCameraStyle(int row);
    // The per-frame step; always 1.
    int Control(float dt) override;
    // "m_fDist", "m_fSpeed", "m_fPresetPitch" or "m_fHeight", then a float.
    void Message(const char* text) override;
    int GetType() override { return QV_CAMERA_FOLLOW; }

    void SaveCameraSettings(CCameraSettings& settings);
    // Follows another object; the camera turns to its heading.
    void ChangeTarget(COzmObject* target, int flag);
    // Frames the object until the player turns or it lies ahead.
    void SetLookAtTarget(CQVCObject* object);
    void ClearLookAtTarget() { m_oidLookAt = 0x7F000000; }
    void ClearCombatCamera() { m_pCombatCamera.Set(nullptr); }
    void ResetLastPosition(const Vector& position, const Quaternion& orientation);
    // Looks level along the line to the target at the preset pitch.
    void SetCameraForScreenShot();

    // The steps of Control.
    void Control_CheckAndUpdateCameraStyle();
    void Control_SetCameraInintalState();
    Quaternion Control_UpdateCameraDesiredOrientation(Quaternion desired, float dt);
    Vector Control_ComputeDesiredPosition(const Vector& target);
    Vector Control_ComputeNewCameraPosition(const Vector& desired, const Vector& camera, const Vector& target,
                                            float dt);
    Vector Control_HitCheckCamera(const Vector& proposed);
    Quaternion Control_SetCameraOrientation(float dt);

    // The signed short way from heading c to heading g, both in [0, 360);
    // a half turn (within 0.0001) is +180.
    static float HeadingDifference(float c, float g);

    SafePointer<COzmObject> m_pTarget;
    SafePointer<COzmObject> m_pCombatCamera;
    COzmObject* m_pCamera;
    Quaternion m_qDesiredOrientation;
    // x at the float maximum until the first step has placed the camera.
    Vector m_vLastTargetPosition;
    Vector m_vLastCameraPosition;
    int32_t m_nStyleRow = -1;
    int32_t m_bFirstFrame = 1;
    int32_t m_bSnap = 0;
    int32_t m_bFollowingBody = 0;
    float m_fTargetHeightOffset = 0.0f;
    uint64_t m_oidLookAt = 0x7F000000;
    int32_t m_bViewAngleCompensation = 0;
    float m_fReferenceDistance = 6.25f;
    float m_fReferenceViewAngle = 55.0f;
    float m_fYawShake = 0.0f;
    float m_fPitchShake = 0.0f;
    float m_fPositionRate = 0.0f;
    float m_fMaxPositionRate = 0.0f;
    int32_t m_bCursorCaptured = 0;
    CQVRK4SplitAcceleration m_cYawIntegrator;
    float m_fDirectYawInput = 0.0f;
    float m_fTiltInput = 0.0f;
    float m_fTilt = 0.0f;
    float m_fAcclYawInput = 0.0f;
    CQVRK4Acceleration m_cPitchIntegrator;
    float m_fPitchIntegratorInput = 0.0f;
    float m_fTiltRate = 100.0f;
    float m_fUpperTiltLimit = 30.0f;
    float m_fLowerTiltBound = 30.0f;
    float m_fDist = 6.25f;
    float m_fSpeed = 20.0f;
    float m_fPresetPitch = 80.0f;
    float m_fHeight = 3.5f;
    float m_fTiltSpeed = 0.0f;
    float m_fSavedTiltSpeed = 0.0f;

private:
    // Orientation and the stand behind the target that both constructors
    // and the initial state start from.
    void PlaceBehindTarget(bool takeDesired);
    // The scene the clearance rays test: the client area's.
    static COzmScene* Scene();
};

// Rotate mode: the mouse-rotation toggle, inverted by the options' invert
// flag.
int CameraRotateMode();
