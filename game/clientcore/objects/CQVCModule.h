#pragma once
// The client module: the module the server has loaded as the client shows
// it. It owns the client area and the game camera, chooses, installs and
// feeds the camera's behaviour (follow, conversation, free look, combat,
// navigate, or the renderer's built-in follow steered by the automatic
// chase, lofted and tailing styles), keeps that camera out of walls, runs
// camera shakes, plays animated camera models, keeps the calendar and the
// time-of-day state of the area's day and night cycle, and once a frame
// updates the area and draws the scene. Code: CQVCModule.cpp (data, load,
// frame, time), CQVCModuleCamera.cpp (camera choice, restore, shake,
// animated camera), CQVCModuleCameraInput.cpp (input and styles),
// CQVCModuleCameraCollision.cpp, all in game/clientcore/area. Game thread
// only.
#include <cstdint>

#include "CQVBehaviorCamera.h"
#include "CQelString.h"
#include "CResRef.h"
#include "Vector.h"

class COzmBehavior;
class COzmBehaviorCameraFollow;
class COzmCamera;
class COzmObject;
class CQVCArea;
class CQVCCreature;
class CQVCMessage;
class CQVCObject;
class CQVCameraOnAStick;
class CQVMiniGame;

// Camera modes of the client options.
enum {
    QV_CAMERA_MODE_CHASE = 0,
    QV_CAMERA_MODE_LOFTED = 1,
    QV_CAMERA_MODE_TAILING = 2,
    QV_CAMERA_MODE_FOLLOW = 3,
    QV_CAMERA_MODE_DIALOG = 4,
    QV_CAMERA_MODE_FREELOOK = 5,
    QV_CAMERA_MODE_COMBAT = 6,
    QV_CAMERA_MODE_NAVIGATE = 7
};

// Limits of the built-in follow camera (5, 20, 1, 50 at start); the
// automatic styles set them.
extern float g_fMinDist;
extern float g_fMaxDist;
extern float g_fMinPitch;
extern float g_fMaxPitch;

// The camera lock (on at start): "1" locks, "0" unlocks and anything else
// only asks; the answer is 1 while the lock is on. Locking or unlocking
// also sets the built-in follow camera's pitch and distance clamps.
int lockcamera(const char* text);

// The state the two camera collision procedures keep for the whole run.
struct CQVCCameraCollisionState {
    float m_fOldDist = 0.0f;
    Vector m_vLastPos;
};
extern CQVCCameraCollisionState g_cNormalCameraCollision;
extern CQVCCameraCollisionState g_cPushCameraCollision;
// Back to the start values (tests).
void ResetCameraCollisionState();

class CQVCModule {
public:
    CQVCModule();
    virtual ~CQVCModule();
    CQVCModule(const CQVCModule&) = delete;
    CQVCModule& operator=(const CQVCModule&) = delete;

    CQVCModule* AsQVCModule() { return this; }

    // ---- Load and frame (CQVCModule.cpp) ----
    // Reads the module-information body: CQelString module name, LOCSTRING
    // display name, BYTE minutes per game hour, CResRef extra resource
    // file, CResRef read past; the body must end there. Makes a new area
    // and, when there is none, the game camera; adds "HAK:" + name when a
    // resource file is named. 1 on success; 0 when the camera cannot be
    // made, the body is not exact (the area and camera are then deleted),
    // the resource-file name is not a plain file name or the file cannot be
    // added.
    int LoadModule(CQVCMessage* message);
    // Nothing to release: the area and camera stay for the next load.
    void UnloadModule() {}
    // One frame: a pending clear-view search, the time of day while not
    // paused, the area, and the scene drawn through the camera unless a
    // panel added with flag 2 is open.
    virtual void Update(float seconds);
    CQVMiniGame* GetMiniGame();
    // 1 day, 2 night, 3 dawn (from night), 4 dusk (from day) on the area;
    // a new state updates the area's sounds for the time of day. The time
    // into the state becomes elapsedMs and an hour lasts minutes per hour
    // × 60 seconds.
    void SetTimeOfDayState(uint8_t state, uint32_t elapsedMs);

    // ---- Camera choice (CQVCModuleCamera.cpp) ----
    virtual void SetCameraFollow(uint64_t id, int keepMotion);
    void SetDialogCamera(int oldHitCheck);
    int SetCombatCamera();
    int SetNavigateCamera();
    int SetFreeLookCamera(uint64_t id);
    // Back to the follow or free-look camera kept before a special one; 1
    // when one was installed.
    virtual int RestoreCamera();
    // The follow camera forgets its look-at target; nothing without one.
    virtual void ClearFollowLookAtTarget();
    void LoadAnimatedCamera(const char* name);
    // The animation's length in seconds; 0 when nothing plays.
    float SetAnimatedCamera(uint16_t animation, float fieldOfView, uint64_t id);
    int IsCameraAnimated();
    void ShakeCamera(uint32_t delayMs, uint32_t durationMs);
    void BumpCamera(uint32_t delayMs);
    void UpdateCameraBumpAndShake(float dt);

    // ---- Camera input and styles (CQVCModuleCameraInput.cpp) ----
    void TiltCamera(float x);
    void AcclTiltCamera(float x);
    void TurnCamera(float x, float dt);
    void AcclTurnCamera(float x, float dt);
    void ZoomCamera(float x);
    void ScrollCamera(const Vector& v);
    void UpdateCameraFollow(float dt);
    void UpdateCameraModeChaseCam();
    void UpdateCameraModeLofted();
    void UpdateCameraModeTailing(float dt);

    // ---- Camera collision (CQVCModuleCameraCollision.cpp) ----
    float UpdateCameraCollision(float dt, float zoom);
    float UpdateNormalCameraCollision(float dt, float zoom);
    float UpdatePushCameraCollision(float dt, float zoom);
    int GetNextCameraPosition(float dt, Vector* out);
    int FindClearView(float dt, float* yaw, float* pitch);

    // ---- Helpers ----
    COzmCamera* Camera();
    // The camera's behaviour of the type (-1 the current one), or null.
    COzmBehavior* CameraBehavior(int type);
    CQVCameraOnAStick* FollowCamera();
    // The built-in follow behaviour when it is the current one, or null.
    COzmBehaviorCameraFollow* BuiltInFollow();
    // Sends "<keyword> <value>" to the built-in follow behaviour.
    void SetBuiltIn(const char* keyword, float value);

    int32_t m_nCameraMode = -1;
    CQelString m_sDisplayName;
    CResRef m_cResourceFile;
    CResRef m_cSecondResRef;
    CQelString m_sModuleName;
    // The game camera's object side; owned when m_bOwnsCamera (made by
    // LoadModule).
    COzmObject* m_pCamera;
    int32_t m_bOwnsCamera;
    // Owned; null until a module loads.
    CQVCArea* m_pArea;
    Vector m_vCameraFollowPoint;
    Vector m_vFollowOffset{0.0f, 0.0f, 1.0f};
    uint64_t m_oidFollowed = 0x7F000000;
    float m_fSavedDist = 0.0f;
    float m_fSavedYaw = 0.0f;
    float m_fSavedPitch = 0.0f;
    int32_t m_bCameraMoved = 0;
    int32_t m_bSwinging = 0;
    int32_t m_bHoldSwing = 0;
    int32_t m_bClearViewRequest = 0;
    float m_fTiltRate = 0.0f;
    float m_fTurnRate = 0.0f;
    float m_fZoomRate = 0.0f;
    uint8_t m_nMinutesPerHour;
    uint32_t m_nCurrentYear;
    uint8_t m_nCurrentMonth;  // 1 to 12
    uint8_t m_nCurrentDay;    // 1 to 28
    uint8_t m_nCurrentHour;   // 0 to 23
    uint8_t m_nDawnHour;
    uint8_t m_nDuskHour;
    uint8_t m_nTimeOfDayState;  // 0 none yet
    float m_fTimeOfDayElapsed;  // seconds
    float m_fSecondsPerHour;
    uint8_t m_nLastOptionCameraMode = 255;
    int32_t m_bCameraModeChanged = 0;
    int32_t m_nShakeRemaining = 0;
    int32_t m_nShakeDelay = 0;
    int32_t m_nShakeDuration = 0;
    int32_t m_nBumpPending = 0;
    int32_t m_nBumpDelay = 0;
    int32_t m_bWasStationary = 1;
    CCameraSettings m_cSavedSettings;
    COzmObject* m_pAnimatedCamera = nullptr;
    CQelString m_sCameraAnimation;

private:
    // A failed load leaves neither area nor camera behind.
    void DropAreaAndCamera();
    // Keeps the follow camera's state when the options mode is 3.
    void SaveFollowSettings();
    // Sets the options' camera mode and installs the special camera; 1.
    int InstallSpecialCamera(COzmBehavior* behavior, uint8_t optionsMode);
    // A follow camera on the creature's camera follow part, with its
    // following-body value and height offset.
    CQVCameraOnAStick* NewFollowCamera(CQVCCreature* creature);
    void SetupFollowCamera(CQVCameraOnAStick* camera, CQVCCreature* creature);
};

// The options' camera mode and its setter (3 and nothing without options);
// the client's combat mode (0).
uint8_t OptionsCameraMode();
void SetOptionsCameraMode(uint8_t mode);
int ClientCombatMode();
