// The client module's choice of camera behaviour, the return to the normal
// camera, the animated camera and the camera shakes.
#include <cmath>
#include <cstdio>

#include "C2DA.h"
#include "CClientOptions.h"
#include "CGameObjectArray.h"
#include "CGuiInGame.h"
#include "COzmCamera.h"
#include "COzmObject.h"
#include "CQVCArea.h"
#include "CQVCCreature.h"
#include "CQVCModule.h"
#include "CQVCObjectServices.h"
#include "CQVBehaviorCameraCombat.h"
#include "CQVBehaviorCameraDialog.h"
#include "CQVCameraFreeLook.h"
#include "CQVCameraNavigate.h"
#include "CQVCameraOnAStick.h"
#include "CQVCameraServices.h"
#include "CQVRules.h"
#include "CTwoDimArrays.h"
#include "Gob.h"
#include "NewCOzmObject.h"
#include "WinRuntimeExtras.h"

// These four limits are sent to the built-in follow camera by SetCameraFollow, so a changed value
// takes effect at its next call. g_fMaxPitch is also the pitch that camera starts from when no
// view has been saved.
float g_fMinDist = 5.0f;
float g_fMaxDist = 20.0f;
float g_fMinPitch = 1.0f;
float g_fMaxPitch = 50.0f;

namespace {

// Whether the built-in camera is held to its pitch and distance limits. Change it through
// lockcamera, which also tells the running camera.
int g_bCameraLock = 1;

constexpr float kPi = 3.14159265358979f;
// In degrees, and half the peak: the envelope in UpdateCameraBumpAndShake runs from 0 to 2, so the
// swing reaches 40 degrees.
constexpr float kShakeMagnitude = 20.0f;  // fShakeMag
// In milliseconds, the unit of m_nShakeRemaining.
constexpr float kShakePeriod = 30.0f;     // fShakePeriod

// Gives null for an invalid id, a missing object table or a failed lookup, so callers need just
// one check.
CQVCObject* ModuleCameraFindObject(uint64_t id) {
    const CQVCObjectServices& s = g_cQVCObjectServices;
    CGameObjectArray* table = s.GetGameObjectArray != nullptr ? s.GetGameObjectArray() : nullptr;
    CGameObject* found = nullptr;
    if (table == nullptr || id == CGameObjectArray::INVALIDOBJID ||
        table->GetGameObject(id, found) != CGameObjectArray::SUCCESS || found == nullptr) {
        return nullptr;
    }
    return found->AsQVCObject();
}

CQVCCreature* FindCreature(uint64_t id) {
    CQVCObject* object = ModuleCameraFindObject(id);
    return object != nullptr ? object->AsQVCCreature() : nullptr;
}

// May be null, for instance when the leader's object is not on the client; callers must check.
CQVCCreature* PartyLeader() {
    const uint64_t id =
        g_cQVCameraServices.GetPartyLeader != nullptr ? g_cQVCameraServices.GetPartyLeader() : 0x7F000000;
    return FindCreature(id);
}

// "FreeLookEffect" of the creature's appearance row; -1 when missing.
int FreeLookVideoEffect(CQVCCreature* creature) {
    C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr
                      ? g_pRules->m_p2DArrays->m_pAppearanceTable
                      : nullptr;
    int effect = -1;
    if (table == nullptr || !table->GetINTEntry(creature->GetAppearanceType(), CQelString("FreeLookEffect"), &effect))
        return -1;
    return effect;
}

CGuiInGame* ModuleCameraInGameGui() {
    const CQVCObjectServices& s = g_cQVCObjectServices;
    return s.GetInGameGui != nullptr ? s.GetInGameGui() : nullptr;
}

}  // namespace

// The mode of the camera in use now, which can differ from m_nCameraMode, the mode RestoreCamera
// goes back to. Without options it reports follow mode, so SaveFollowSettings still saves.
uint8_t OptionsCameraMode() {
    CClientOptions* options = g_cQVCameraServices.GetOptions != nullptr ? g_cQVCameraServices.GetOptions() : nullptr;
    return options != nullptr ? options->m_nCameraMode : static_cast<uint8_t>(QV_CAMERA_MODE_FOLLOW);
}

void SetOptionsCameraMode(uint8_t mode) {
    if (CClientOptions* options =
            g_cQVCameraServices.GetOptions != nullptr ? g_cQVCameraServices.GetOptions() : nullptr)
        options->SetCameraMode(mode);
}

int ClientCombatMode() {
    return g_cQVCameraServices.GetCombatMode != nullptr ? g_cQVCameraServices.GetCombatMode() : 0;
}

// Both setter and getter. Exactly "0" or "1" changes the lock and passes it to the running camera;
// any other text, or null, just returns the current value. SetCameraFollow reads it that way.
int lockcamera(const char* text) {
    if (text != nullptr && (text[0] == '0' || text[0] == '1') && text[1] == '\0') {
        g_bCameraLock = text[0] == '1';
        const CQVCObjectServices& s = g_cQVCObjectServices;
        if (CQVCModule* module = s.GetModule != nullptr ? s.GetModule() : nullptr) {
            module->SetBuiltIn("clamppitch", g_bCameraLock ? 1.0f : 0.0f);
            module->SetBuiltIn("clampdist", g_bCameraLock ? 1.0f : 0.0f);
        }
    }
    return g_bCameraLock;
}

// Null when there is no camera object or when it is not a COzmCamera, so the result needs a check
// even if m_pCamera is set.
COzmCamera* CQVCModule::Camera() {
    return m_pCamera != nullptr ? m_pCamera->AsCOzmCamera() : nullptr;
}

// A type of -1 asks for the current behaviour, whatever its type; BuiltInFollow and RestoreCamera
// use it so.
COzmBehavior* CQVCModule::CameraBehavior(int type) {
    return m_pCamera != nullptr ? m_pCamera->GetBehavior(type) : nullptr;
}

// The cast is unchecked: it holds as long as the behaviour registered as QV_CAMERA_FOLLOW is a
// CQVCameraOnAStick.
CQVCameraOnAStick* CQVCModule::FollowCamera() {
    return static_cast<CQVCameraOnAStick*>(CameraBehavior(QV_CAMERA_FOLLOW));
}

// The engine's own follow behaviour, as opposed to the CQVCameraOnAStick of FollowCamera. Null
// when another kind of behaviour is current, which makes SetBuiltIn do nothing.
COzmBehaviorCameraFollow* CQVCModule::BuiltInFollow() {
    COzmBehavior* current = CameraBehavior(-1);
    return current != nullptr ? current->AsBehaviorCameraFollow() : nullptr;
}

void CQVCModule::SetBuiltIn(const char* keyword, float value) {
    if (BuiltInFollow() == nullptr)
        return;
    char text[64];
    // The behaviour takes its settings as text: "spring" and 750 become "spring 750". Nine
    // significant digits are enough to carry a float without loss.
    std::snprintf(text, sizeof text, "%s %.9g", keyword, static_cast<double>(value));
    m_pCamera->BehaviorMessage(text);
}

// Both pointers must be valid. The height aimed at is the sum of two offsets: a head at 1.7 with a
// camera offset of 0.3 gives 2.0.
void CQVCModule::SetupFollowCamera(CQVCameraOnAStick* camera, CQVCCreature* creature) {
    camera->m_bFollowingBody = creature->GetFollowingBody();
    camera->m_fTargetHeightOffset = creature->GetHeadHeightOffset() + creature->GetCameraOffset();
}

// The caller must have checked m_pCamera and the creature's follow part, and must install the
// result itself.
CQVCameraOnAStick* CQVCModule::NewFollowCamera(CQVCCreature* creature) {
    CQVCameraOnAStick* camera = new CQVCameraOnAStick(m_pCamera, creature->GetCameraFollowPart());
    SetupFollowCamera(camera, creature);
    return camera;
}

// Has two paths. In follow mode it retargets the CQVCameraOnAStick and needs a creature with a
// follow part. In other modes it points the engine camera at the model of any object. Combat mode
// leaves the camera and the followed id untouched.
void CQVCModule::SetCameraFollow(uint64_t id, int keepMotion) {
    if (ClientCombatMode())
        return;
    if (m_nCameraMode == QV_CAMERA_MODE_FOLLOW) {
        CQVCCreature* creature = FindCreature(id);
        if (creature == nullptr || m_pCamera == nullptr || creature->GetCameraFollowPart() == nullptr)
            return;
        CQVCameraOnAStick* follow = FollowCamera();
        if (follow == nullptr) {
            follow = new CQVCameraOnAStick(m_pCamera, creature->GetCameraFollowPart());
            m_pCamera->SetBehavior(follow);
        }
        // Taken before ChangeTarget, so that without keepMotion the camera can be put back where
        // it stood. The follow camera's last position is set to match, or its next step would
        // start from a different place.
        const Vector noted = m_pCamera->GetPosition();
        SetupFollowCamera(follow, creature);
        follow->ChangeTarget(creature->GetCameraFollowPart(), keepMotion);
        m_oidFollowed = id;
        if (!keepMotion) {
            m_pCamera->SetPosition(noted);
            follow->m_vLastCameraPosition = noted;
        }
        return;
    }
    CQVCObject* object = ModuleCameraFindObject(id);
    COzmObject* model = object != nullptr ? object->GetModel(255, 1) : nullptr;
    if (model == nullptr)
        return;
    // The old id is kept so that the creature followed before can have its shadow refreshed below,
    // after m_oidFollowed has changed.
    const uint64_t previous = m_oidFollowed;
    m_oidFollowed = id;
    // Makes the next Update look once for an unobstructed view of the new target.
    m_bClearViewRequest = keepMotion;
    COzmCamera* camera = Camera();
    if (camera == nullptr)
        return;
    camera->SetFollow(model);
    m_vCameraFollowPoint = model->GetPosition();
    if (BuiltInFollow() != nullptr) {
        SetBuiltIn("pitch", g_fMaxPitch);
        SetBuiltIn("spring", 750.0f);
        if (lockcamera(nullptr)) {
            SetBuiltIn("clamppitch", 1.0f);
            SetBuiltIn("clampdist", 1.0f);
        }
        SetBuiltIn("minpitch", g_fMinPitch);
        SetBuiltIn("maxpitch", g_fMaxPitch);
        SetBuiltIn("mindist", g_fMinDist);
        SetBuiltIn("maxdist", g_fMaxDist);
        // A saved distance of 0 means no view was saved. Otherwise the saved values go last and
        // replace the starting pitch sent above.
        if (m_fSavedDist != 0.0f) {
            SetBuiltIn("dist", m_fSavedDist);
            SetBuiltIn("yaw", m_fSavedYaw);
            SetBuiltIn("pitch", m_fSavedPitch);
        }
        char text[96];
        // Three numbers do not fit SetBuiltIn, so the message is built here. Each takes at most 15
        // characters, about 54 in all, well within the 96.
        std::snprintf(text, sizeof text, "offset %.9g %.9g %.9g", static_cast<double>(m_vFollowOffset.x),
                      static_cast<double>(m_vFollowOffset.y), static_cast<double>(m_vFollowOffset.z));
        m_pCamera->BehaviorMessage(text);
    }
    if (CQVCCreature* before = FindCreature(previous))
        before->UpdateShadowBlob();
    if (CQVCCreature* creature = object->AsQVCCreature())
        creature->UpdateShadowBlob();
}

// Call this before the options mode changes, because it saves only while that mode is still
// follow. Going from dialog to combat therefore keeps the settings saved when follow mode was
// left, and RestoreCamera can return to them.
void CQVCModule::SaveFollowSettings() {
    if (OptionsCameraMode() != QV_CAMERA_MODE_FOLLOW)
        return;
    if (CQVCameraOnAStick* follow = FollowCamera())
        follow->SaveCameraSettings(m_cSavedSettings);
}

// m_pCamera must not be null. Only the options mode changes here; m_nCameraMode keeps the mode to
// return to, which is how RestoreCamera finds its way back from dialog or combat.
int CQVCModule::InstallSpecialCamera(COzmBehavior* behavior, uint8_t optionsMode) {
    SetOptionsCameraMode(optionsMode);
    m_pCamera->SetBehavior(behavior);
    return 1;
}

void CQVCModule::SetDialogCamera(int oldHitCheck) {
    if (m_pCamera == nullptr)
        return;
    SaveFollowSettings();
    InstallSpecialCamera(new CQVBehaviorCameraDialog(m_pCamera, oldHitCheck), QV_CAMERA_MODE_DIALOG);
}

int CQVCModule::SetCombatCamera() {
    if (m_pCamera == nullptr)
        return 0;
    SaveFollowSettings();
    return InstallSpecialCamera(new CQVBehaviorCameraCombat(m_pCamera), QV_CAMERA_MODE_COMBAT);
}

int CQVCModule::SetNavigateCamera() {
    if (m_pCamera == nullptr)
        return 0;
    // In follow mode without a follow camera there would be nothing to save for the way back, so
    // the change is refused.
    if (OptionsCameraMode() == QV_CAMERA_MODE_FOLLOW && FollowCamera() == nullptr)
        return 0;
    SaveFollowSettings();
    return InstallSpecialCamera(new CQVCameraNavigate(m_pCamera), QV_CAMERA_MODE_NAVIGATE);
}

// Unlike dialog, combat and navigate, free look also becomes m_nCameraMode, so RestoreCamera
// accepts it as a mode to return to and SetCameraFollow takes its second path.
int CQVCModule::SetFreeLookCamera(uint64_t id) {
    CQVCCreature* creature = FindCreature(id);
    if (creature == nullptr || m_pCamera == nullptr)
        return 0;
    SaveFollowSettings();
    // Turns the creature to face away from the camera, on level ground. With the creature at (10,
    // 0, 0) and the camera at (4, 0, 5) the difference is (6, 0, -5), flattened to (6, 0, 0) and
    // normalized to (1, 0, 0).
    Vector facing = creature->m_vPosition - m_pCamera->GetPosition();
    facing.z = 0.0f;
    creature->SetOrientation(normalize(facing));
    // The camera before goes first, so that a free-look camera before this
    // one cannot turn the new one's video effect off.
    m_pCamera->SetBehavior(nullptr);
    InstallSpecialCamera(
        new CQVCameraFreeLook(m_pCamera, creature->GetCameraFollowPart(), FreeLookVideoEffect(creature)),
        QV_CAMERA_MODE_FREELOOK);
    m_nCameraMode = QV_CAMERA_MODE_FREELOOK;
    return 1;
}

void CQVCModule::ClearFollowLookAtTarget() {
    if (CQVCameraOnAStick* follow = FollowCamera())
        follow->ClearLookAtTarget();
}

// Goes back from a special or animated camera. Combat mode takes precedence and gets a new combat
// camera. Otherwise the saved settings decide the kind of camera, and the party leader stands in
// when the saved target is gone. A return of 0 means no behaviour was replaced and the animated
// camera is still held.
int CQVCModule::RestoreCamera() {
    if (ClientCombatMode()) {
        SetCombatCamera();
        if (COzmBehavior* combat = CameraBehavior(QV_CAMERA_COMBAT))
            static_cast<CQVBehaviorCameraCombat*>(combat)->PutAtDesiredLocation();
        return 1;
    }
    if (!m_cSavedSettings.m_bValid) {
        SetOptionsCameraMode(QV_CAMERA_MODE_FOLLOW);
        return 0;
    }
    if (m_pCamera == nullptr)
        return 0;
    // The pose and type are read before any SetBehavior call below replaces the current behaviour.
    COzmBehavior* current = CameraBehavior(-1);
    const Vector notedPosition = current != nullptr ? m_pCamera->GetPosition() : Vector();
    const Quaternion notedOrientation = current != nullptr ? m_pCamera->GetOrientation() : Quaternion();
    const int type = current != nullptr ? current->GetType() : 0;
    const bool fromSpecial = type == QV_CAMERA_DIALOG || type == QV_CAMERA_FREELOOK;
    const bool fromCombat = type == QV_CAMERA_COMBAT;
    if (m_nCameraMode != QV_CAMERA_MODE_FOLLOW && m_nCameraMode != QV_CAMERA_MODE_FREELOOK &&
        m_nCameraMode != QV_CAMERA_MODE_NAVIGATE)
        return 0;

    // Prepares the follow camera before installing it. After combat it starts from the noted pose;
    // after dialog or free look it is told that this is its first frame.
    const auto finishFollow = [&](CQVCameraOnAStick* follow) {
        if (fromCombat)
            follow->ResetLastPosition(notedPosition, notedOrientation);
        if (fromSpecial)
            follow->m_bFirstFrame = 1;
        m_pCamera->SetBehavior(follow);
    };
    CCameraSettings& saved = m_cSavedSettings;
    CQVCCreature* leader = PartyLeader();
    if (saved.m_pTarget.Get() != nullptr) {
        if (saved.m_nKind == CCameraSettings::CAMERA_FREE_LOOK) {
            // The new behaviour is built from the settings alone, so they must name the present
            // camera rather than one from an earlier load.
            saved.m_pCamera = m_pCamera;
            // Removed first for the same reason as in SetFreeLookCamera: the old free-look camera
            // must not switch off the new one's effect.
            m_pCamera->SetBehavior(nullptr);
            m_pCamera->SetBehavior(new CQVCameraFreeLook(saved));
            m_nCameraMode = QV_CAMERA_MODE_FREELOOK;
        } else if (saved.m_nKind == CCameraSettings::CAMERA_ON_STICK) {
            // The leader may have changed since the settings were saved, so the target, body and
            // height are taken from the present leader. Without a usable leader the saved target
            // stays.
            if (leader != nullptr && leader->GetCameraFollowPart() != nullptr) {
                saved.m_pTarget.Set(leader->GetCameraFollowPart());
                saved.m_bFollowingBody = leader->GetFollowingBody();
                saved.m_fTargetHeightOffset = leader->GetHeadHeightOffset() + leader->GetCameraOffset();
            }
            saved.m_pCamera = m_pCamera;
            finishFollow(new CQVCameraOnAStick(saved));
            m_nCameraMode = QV_CAMERA_MODE_FOLLOW;
        }
    } else if (leader != nullptr && leader->GetCameraFollowPart() != nullptr) {
        if (saved.m_nKind == CCameraSettings::CAMERA_FREE_LOOK) {
            m_pCamera->SetBehavior(nullptr);
            m_pCamera->SetBehavior(
                new CQVCameraFreeLook(m_pCamera, leader->GetCameraFollowPart(), FreeLookVideoEffect(leader)));
        } else if (saved.m_nKind == CCameraSettings::CAMERA_ON_STICK) {
            finishFollow(NewFollowCamera(leader));
        }
    }
    // Dropping the model ends IsCameraAnimated and lets LoadAnimatedCamera load another.
    delete m_pAnimatedCamera;
    m_pAnimatedCamera = nullptr;
    // Brings the options back in line with m_nCameraMode after a special camera had changed only
    // the options.
    SetOptionsCameraMode(static_cast<uint8_t>(m_nCameraMode));
    return 1;
}

// Keeps a model that is already loaded, whatever the new name; RestoreCamera has to release it
// before another can be loaded.
void CQVCModule::LoadAnimatedCamera(const char* name) {
    if (m_pAnimatedCamera == nullptr && name != nullptr && name[0] != '\0')
        m_pAnimatedCamera = NewCOzmObject(name, "", nullptr, nullptr);
}

// Needs a model from LoadAnimatedCamera. Returns the animation's length, or 0 when it cannot
// start, so a caller cannot tell a failure from an animation without length.
float CQVCModule::SetAnimatedCamera(uint16_t animation, float fieldOfView, uint64_t id) {
    if (id == 0x7F000000 || m_pAnimatedCamera == nullptr || m_pCamera == nullptr)
        return 0.0f;
    SaveFollowSettings();
    if (COzmCamera* camera = Camera())
        camera->SetClipDist(0.1f, 10000.0f);
    m_pAnimatedCamera->AttachToScene(m_pArea != nullptr ? m_pArea->m_pScene : nullptr);
    if (ModuleCameraFindObject(id) == nullptr)
        return 0.0f;
    // The model is reset to the default pose before the camera is hung on its "camerahook" node,
    // so the camera's movement comes from the animation and not from where the model was left.
    m_pAnimatedCamera->SetPosition(Vector());
    m_pAnimatedCamera->SetOrientation(Quaternion());
    m_pCamera->AttachToObject(m_pAnimatedCamera, "camerahook", 0);
    CGuiInGame* gui = ModuleCameraInGameGui();
    // Kept as a member because IsCameraAnimated later asks the model about this same name.
    m_sCameraAnimation = gui != nullptr ? gui->GetCameraAnimationName(animation) : CQelString();
    m_pAnimatedCamera->EnableAlwaysRender();
    m_pAnimatedCamera->EnableInCutscene();
    float time = 0.0f;
    float length = 0.0f;
    m_pAnimatedCamera->GetAnimation(m_sCameraAnimation.CStr(), time, length);
    // length is what the caller receives, so a negative value is not passed on.
    if (length < 0.0f)
        length = 0.0f;
    const int looping = gui != nullptr && gui->IsLoopingDialogStuntAnimation(animation);
    m_pAnimatedCamera->PlayAnimation(m_sCameraAnimation.CStr(), 1.0f, looping ? 2 : 3, 0.0f);
    if (fieldOfView > 0.0f && gui != nullptr)
        gui->SetDeferredFOVCallForAnimatedCutscenes(fieldOfView);
    return length;
}

// Reports whether the model still knows the animation started by SetAnimatedCamera; 0 once
// RestoreCamera has deleted the model.
int CQVCModule::IsCameraAnimated() {
    if (m_pAnimatedCamera == nullptr)
        return 0;
    float time = 0.0f;
    float length = 0.0f;
    return m_pAnimatedCamera->GetAnimation(m_sCameraAnimation.CStr(), time, length) != nullptr ? 1 : 0;
}

// A shake of no length, or one shorter than what is left of the present shake, is ignored; an
// equal or longer one replaces it, delay included. The comparison is made in 64 bits because
// m_nShakeRemaining ends a shake below zero: -16 read as unsigned would be 4294967280 and would
// block every later shake.
void CQVCModule::ShakeCamera(uint32_t delayMs, uint32_t durationMs) {
    if (durationMs == 0 || static_cast<int64_t>(m_nShakeRemaining) > static_cast<int64_t>(durationMs))
        return;
    m_nShakeRemaining = static_cast<int32_t>(durationMs);
    m_nShakeDuration = static_cast<int32_t>(durationMs);
    m_nShakeDelay = static_cast<int32_t>(delayMs);
}

// While a bump is pending, another is ignored and the first one's delay stands.
void CQVCModule::BumpCamera(uint32_t delayMs) {
    if (m_nBumpPending != 0)
        return;
    m_nBumpPending = 50;
    m_nBumpDelay = static_cast<int32_t>(delayMs);
}

void CQVCModule::UpdateCameraBumpAndShake(float dt) {
    CQVCameraOnAStick* follow = FollowCamera();
    COzmBehavior* dialog = CameraBehavior(QV_CAMERA_DIALOG);
    COzmBehavior* freeLook = CameraBehavior(QV_CAMERA_FREELOOK);
    COzmBehavior* combat = CameraBehavior(QV_CAMERA_COMBAT);
    // With none of these four behaviours there is nowhere to put the offsets, so the timers stand
    // still until one is installed.
    if (follow == nullptr && dialog == nullptr && freeLook == nullptr && combat == nullptr)
        return;
    CClientOptions* options = g_cQVCameraServices.GetOptions != nullptr ? g_cQVCameraServices.GetOptions() : nullptr;
    if (options != nullptr && !options->GetGeneralFlag(CClientOptions::GENERAL_CAMERA_BUMP)) {
        if (m_nBumpPending != 0) {
            m_nBumpPending = 0;
            m_nBumpDelay = 0;
        } else {
            m_nShakeRemaining = 0;
            m_nShakeDelay = 0;
        }
    }
    if (m_nShakeRemaining <= 0)
        return;
    // Cut to whole milliseconds: a frame of 0.0167 seconds counts as 16.
    int ms = static_cast<int>(dt * 1000.0f);
    if (m_nShakeDelay > 0) {
        if (m_nShakeDelay > ms) {
            m_nShakeDelay -= ms;
            return;
        }
        // The part of the frame left after the delay counts towards the shake: a delay of 10 in a
        // frame of 16 ms leaves 6.
        ms -= m_nShakeDelay;
        m_nShakeDelay = 0;
    }
    if (m_nShakeDelay < 0)
        return;
    float yaw = 0.0f;
    float pitch = 0.0f;
    if (m_nShakeRemaining > ms) {
        const float t = static_cast<float>(m_nShakeRemaining);
        const float total = static_cast<float>(m_nShakeDuration);
        // The swing depends on the time left, not the time passed. For a shake of 1000 ms the
        // envelope is 40 degrees at 1000 left, 0 at 500 and near 40 again at the end, while the
        // sine swings it every 30 ms. The last factor turns degrees into radians.
        const float a = kShakeMagnitude * (std::cos(2.0f * kPi * t / total) + 1.0f) *
                        std::sin(2.0f * kPi * t / kShakePeriod) * (kPi / 180.0f);
        const int r1 = rand_wincompatible();
        const int r2 = rand_wincompatible();
        // Each axis gets a factor of 0 or -1 at random: 4 gives 5 % 2 - 1 = 0, and 7 gives 8 % 2 -
        // 1 = -1. An axis is therefore still or moved in a given frame, and its direction comes
        // from the sign of the sine.
        yaw = a * static_cast<float>(((r1 + 1) % 2) - 1);
        pitch = a * static_cast<float>(((r2 + 1) % 2) - 1);
    } else {
        // In the last frame yaw and pitch stay 0 and are still written below; returning here would
        // leave the camera stuck at its last offset.
        m_nShakeRemaining = 0;
    }
    // One behaviour receives the offsets, in the order follow, combat, dialog, free look. The
    // final branch needs no null check, since the test at the top ensures that one of the four
    // exists.
    if (follow != nullptr) {
        follow->m_fYawShake = yaw;
        follow->m_fPitchShake = pitch;
    } else if (combat != nullptr) {
        auto* camera = static_cast<CQVBehaviorCameraCombat*>(combat);
        camera->m_fYawShake = yaw;
        camera->m_fPitchShake = pitch;
    } else if (dialog != nullptr) {
        auto* camera = static_cast<CQVBehaviorCameraDialog*>(dialog);
        camera->m_fYawShake = yaw;
        camera->m_fPitchShake = pitch;
    } else {
        auto* camera = static_cast<CQVCameraFreeLook*>(freeLook);
        camera->m_fYawShake = yaw;
        camera->m_fPitchShake = pitch;
    }
    // Subtracted after use, so the frame is drawn with the time left at its start. After the last
    // frame the value is zero or below, and the next call stops early.
    m_nShakeRemaining -= ms;
}
