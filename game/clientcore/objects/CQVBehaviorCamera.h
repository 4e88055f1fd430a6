#pragma once
// The game camera's behaviours: their type numbers, the common base of the
// follow, free-look and death cameras, the record that keeps a follow or
// free-look camera while a special camera runs, and the tuning values of
// the camera code. Game thread only.
#include <cstdint>

#include "COzmBehavior.h"
#include "SafePointer.h"

class COzmObject;

// GetType of the game camera's behaviours.
enum {
    QV_CAMERA_FOLLOW = 4202,
    QV_CAMERA_DIALOG = 4205,
    QV_CAMERA_FREELOOK = 4206,
    QV_CAMERA_DEATH = 4207,
    QV_CAMERA_COMBAT = 4208,
    QV_CAMERA_NAVIGATE = 4209
};

// Base of the cameras that follow one target; no operations of its own.
class CQVBehaviorCamera : public COzmBehavior {
public:
    explicit CQVBehaviorCamera(COzmObject* camera) : COzmBehavior(camera) {}
};

// A follow or free-look camera as it was before a special camera replaced
// it, so that it can be built again afterwards.
class CCameraSettings {
public:
    enum { CAMERA_ON_STICK = 0, CAMERA_FREE_LOOK = 1 };

    CCameraSettings() = default;
    CCameraSettings(const CCameraSettings&) = delete;
    CCameraSettings& operator=(const CCameraSettings&) = delete;

    int32_t m_bValid = 0;
    int32_t m_nKind = CAMERA_ON_STICK;
    COzmObject* m_pCamera = nullptr;
    SafePointer<COzmObject> m_pTarget;
    int32_t m_nStyleRow = -1;
    int32_t m_bFollowingBody = 0;
    float m_fTargetHeightOffset = 0.0f;
    // -1 when kept by the follow camera.
    int32_t m_nFreeLookVideoEffect = -1;
    float m_fTilt = 0.0f;
};

// Tuning of the camera code. The style table sets the two look limits;
// the others keep their start values.
extern float CameraLookUp;          // 30: the tilt's lower limit is minus this
extern float CameraLookDown;        // 30: the tilt's upper limit
extern float CameraInterpAmt1;      // 2.5: least heading rate
extern float CameraInterpAmt2;      // 7.5: heading rate while framing an object
extern float CameraInterpDistAmt;   // 0.5: share of the distance error removed a frame
extern float CameraPersonalSpace;   // 0.35: half-width of the clearance test
