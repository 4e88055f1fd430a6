// The client module's camera input (turn, tilt, zoom, scroll), routed to
// the behaviour of the camera mode, and the camera follow update with the
// automatic chase, lofted and tailing styles of the built-in follow camera.
#include <algorithm>
#include <cmath>

#include "CGameObjectArray.h"
#include "COzmCamera.h"
#include "COzmObject.h"
#include "COzmScene.h"
#include "CQVCArea.h"
#include "CQVCCreature.h"
#include "CQVCModule.h"
#include "CQVCObjectServices.h"
#include "CQVBehaviorCameraCombat.h"
#include "CQVCameraFreeLook.h"
#include "CQVCameraNavigate.h"
#include "CQVCameraOnAStick.h"
#include "CQVCameraServices.h"
#include "CQVSObject.h"
#include "C2DA.h"
#include "CQVRules.h"
#include "CTwoDimArrays.h"

namespace {

// Null stands for every failure here: no service, no table, the invalid id or an unsuccessful
// lookup. The table is tested before it is used.
CQVCObject* ModuleCameraInputFindObject(uint64_t id) {
    const CQVCObjectServices& s = g_cQVCObjectServices;
    CGameObjectArray* table = s.GetGameObjectArray != nullptr ? s.GetGameObjectArray() : nullptr;
    CGameObject* found = nullptr;
    if (table == nullptr || id == CGameObjectArray::INVALIDOBJID ||
        table->GetGameObject(id, found) != CGameObjectArray::SUCCESS || found == nullptr) {
        return nullptr;
    }
    return found->AsQVCObject();
}

CQVCCreature* ModuleCameraInputPlayerCreature() {
    const CQVCObjectServices& s = g_cQVCObjectServices;
    return s.GetPlayerCreature != nullptr ? s.GetPlayerCreature() : nullptr;
}

// Into [-180, 180].
float WrapHalfTurn(float angle) {
    while (angle > 180.0f)
        angle -= 360.0f;
    while (angle < -180.0f)
        angle += 360.0f;
    return angle;
}

// The tilt input of the free-look or navigate camera: the direct one
// (accelerated 0) or the accelerated one.
void SetTilt(COzmBehavior* camera, float value, int accelerated) {
    if (camera == nullptr)
        return;
    switch (camera->GetType()) {
        case QV_CAMERA_FREELOOK:
            if (accelerated)
                static_cast<CQVCameraFreeLook*>(camera)->m_fAcclTiltInput = value;
            else
                static_cast<CQVCameraFreeLook*>(camera)->m_fTiltInput = value;
            return;
        case QV_CAMERA_NAVIGATE:
            static_cast<CQVCameraNavigate*>(camera)->m_fTilt = value;
            return;
        default:
            return;
    }
}

// The turn input of the combat or navigate camera likewise.
void SetTurn(COzmBehavior* camera, float value, int accelerated) {
    if (camera == nullptr)
        return;
    switch (camera->GetType()) {
        case QV_CAMERA_COMBAT:
            if (accelerated)
                static_cast<CQVBehaviorCameraCombat*>(camera)->m_fAcclTurn = value;
            else
                static_cast<CQVBehaviorCameraCombat*>(camera)->SetTurn(value);
            return;
        case QV_CAMERA_NAVIGATE:
            static_cast<CQVCameraNavigate*>(camera)->m_fTurn = value;
            return;
        default:
            return;
    }
}

// MaySwing uses the change from any other animation to one of these to release the hold on the
// automatic turn.
bool Walking(uint16_t animation) {
    switch (animation) {
        case 10002:
        case 10003:
        case 10004:
        case 10078:
        case 10079:
        case 10084:
        case 10085:
        case 10086:
        case 10087:
            return true;
        default:
            return false;
    }
}

// The styles' fixed settings of the built-in follow camera.
struct StyleSettings {
    float minDist, maxDist, minPitch, maxPitch, offsetZ, dist, pitch;
};
// Serves both the chase and the lofted style, which start at the far and steep end of their
// ranges.
constexpr StyleSettings kChase = {5.0f, 20.0f, 1.0f, 50.0f, 1.0f, 20.0f, 50.0f};
// Minimum and maximum distance are equal, so this style stays at 6 and leaves no room for zoom.
constexpr StyleSettings kTailing = {6.0f, 6.0f, 1.0f, 62.0f, 2.0f, 6.0f, 62.0f};

}  // namespace

// The free-look, follow and navigate modes hand the input to their own behaviour and return; the
// other modes share the built-in camera below.
void CQVCModule::TiltCamera(float x) {
    switch (m_nCameraMode) {
        case QV_CAMERA_MODE_FREELOOK:
            SetTilt(CameraBehavior(QV_CAMERA_FREELOOK), x, 0);
            return;
        case QV_CAMERA_MODE_FOLLOW:
            if (CQVCameraOnAStick* follow = FollowCamera())
                follow->m_fTiltInput = x;
            return;
        case QV_CAMERA_MODE_NAVIGATE:
            SetTilt(CameraBehavior(QV_CAMERA_NAVIGATE), x * -60.0f, 0);
            return;
        default:
            break;
    }
    if (COzmBehaviorCameraFollow* builtIn = BuiltInFollow()) {
        // The input is added to the tilt already held, so several calls add up. The value is then
        // read back from the behaviour, because the collision code predicts the pitch from
        // m_fTiltRate.
        SetBuiltIn("tilt", builtIn->m_fTilt + x);
        m_fTiltRate = builtIn->m_fTilt;
    }
    // Marks manual input, which makes MaySwing hold the automatic turn. A zero input must not
    // count, or a call without movement would stop the swing.
    if (x != 0.0f)
        m_bCameraMoved = 1;
}

// Takes x with the opposite sign to TiltCamera in both modes it serves, and does nothing in the
// others.
void CQVCModule::AcclTiltCamera(float x) {
    if (m_nCameraMode == QV_CAMERA_MODE_FREELOOK) {
        SetTilt(CameraBehavior(QV_CAMERA_FREELOOK), -x, 1);
    } else if (m_nCameraMode == QV_CAMERA_MODE_FOLLOW) {
        if (CQVCameraOnAStick* follow = FollowCamera())
            follow->m_fTiltInput = -x;
    }
}

void CQVCModule::TurnCamera(float x, float dt) {
    // Combat takes precedence over the camera mode. The accelerated turn is cleared before the
    // direct one is set, so that the two don't act together; AcclTurnCamera does the reverse.
    if (ClientCombatMode()) {
        COzmBehavior* combat = CameraBehavior(QV_CAMERA_COMBAT);
        SetTurn(combat, 0.0f, 1);
        SetTurn(combat, -x, 0);
        return;
    }
    switch (m_nCameraMode) {
        case QV_CAMERA_MODE_FREELOOK: {
            COzmBehavior* freeLook = CameraBehavior(QV_CAMERA_FREELOOK);
            CQVCCreature* player = ModuleCameraInputPlayerCreature();
            if (freeLook == nullptr || player == nullptr)
                return;
            const float speed = static_cast<CQVCameraFreeLook*>(freeLook)->m_fRotateSpeed;
            // Free look turns the player, and the camera follows from that. The input saturates at
            // 60 either way: x = 100 gives 50, cut to 30, and with dt 0.02 and speed 2 the player
            // turns by 1.2 degrees.
            const float amount = std::clamp(x * 0.5f, -30.0f, 30.0f) * dt * speed;
            player->m_fFreeLookTurnInput = 0.0f;
            const Quaternion q = pointto(player->m_vOrientation);
            const Quaternion turned = YawPitchRoll(Yaw(q) - amount, Pitch(q), Roll(q));
            const Vector facing = turned * Vector(0.0f, 0.0f, 1.0f);
            player->SetOrientation(facing);
            // The server's object, where there is one, gets the same facing, so the two sides
            // don't disagree about where the player looks.
            if (CQVSObject* server = player->GetServerObject())
                server->SetOrientation(facing);
            return;
        }
        case QV_CAMERA_MODE_FOLLOW:
            if (CQVCameraOnAStick* follow = FollowCamera()) {
                // Direct and accelerated yaw exclude each other, so setting one clears the other.
                follow->m_fDirectYawInput = x;
                follow->m_fAcclYawInput = 0.0f;
            }
            return;
        case QV_CAMERA_MODE_NAVIGATE:
            SetTurn(CameraBehavior(QV_CAMERA_NAVIGATE), x * -60.0f, 0);
            return;
        default:
            break;
    }
    if (COzmBehaviorCameraFollow* builtIn = BuiltInFollow()) {
        // Adds to the present turn and reads the result back, as for tilt, since m_fTurnRate feeds
        // the predicted yaw.
        SetBuiltIn("turn", builtIn->m_fTurn + x);
        m_fTurnRate = builtIn->m_fTurn;
    }
    if (x != 0.0f)
        m_bCameraMoved = 1;
}

void CQVCModule::AcclTurnCamera(float x, float dt) {
    if (ClientCombatMode()) {
        COzmBehavior* combat = CameraBehavior(QV_CAMERA_COMBAT);
        SetTurn(combat, 0.0f, 0);
        SetTurn(combat, -x, 1);
        return;
    }
    switch (m_nCameraMode) {
        case QV_CAMERA_MODE_FREELOOK:
            if (CameraBehavior(QV_CAMERA_FREELOOK) != nullptr) {
                // Only stores the input on the player, negated; TurnCamera sets it back to 0 when
                // direct turning takes over.
                if (CQVCCreature* player = ModuleCameraInputPlayerCreature())
                    player->m_fFreeLookTurnInput = -x;
            }
            return;
        case QV_CAMERA_MODE_FOLLOW:
            if (CQVCameraOnAStick* follow = FollowCamera()) {
                follow->m_fDirectYawInput = 0.0f;
                follow->m_fAcclYawInput = x;
            }
            return;
        case QV_CAMERA_MODE_NAVIGATE:
            SetTurn(CameraBehavior(QV_CAMERA_NAVIGATE), x * -60.0f, 0);
            return;
        default:
            // The built-in camera has no accelerated turn of its own. Combat and the special modes
            // are already ruled out here, so TurnCamera goes straight to its built-in part.
            TurnCamera(x, dt);
            return;
    }
}

// Doesn't look at the mode: whenever the built-in camera is active its speed is raised by x, and
// m_fZoomRate keeps the result for the prediction. A positive rate brings the camera nearer.
void CQVCModule::ZoomCamera(float x) {
    if (COzmBehaviorCameraFollow* builtIn = BuiltInFollow()) {
        SetBuiltIn("speed", builtIn->m_fSpeed + x);
        m_fZoomRate = builtIn->m_fSpeed;
    }
    if (x != 0.0f)
        m_bCameraMoved = 1;
}

void CQVCModule::ScrollCamera(const Vector& v) {
    // Compares the squared length, so moves shorter than about 0.003 are ignored and don't count
    // as manual input.
    if (v.x * v.x + v.y * v.y + v.z * v.z <= 0.00001f || m_pCamera == nullptr)
        return;
    m_pCamera->SetPosition(m_pCamera->GetPosition() + v);
    m_bCameraMoved = 1;
}

// Runs in two parts: a changed options mode first installs the matching behaviour, then the style
// of the mode is updated. Dialog mode and a pending clear view leave the camera alone.
void CQVCModule::UpdateCameraFollow(float dt) {
    const uint8_t mode = OptionsCameraMode();
    COzmCamera* camera = Camera();
    if (mode == QV_CAMERA_MODE_DIALOG || m_bClearViewRequest || camera == nullptr)
        return;
    if (mode != m_nCameraMode) {
        CQVCObject* followed = ModuleCameraInputFindObject(m_oidFollowed);
        COzmObject* model = followed != nullptr ? followed->GetModel(255, 1) : nullptr;
        // Returns before m_nCameraMode is changed, so the switch is tried again on the next call,
        // once the followed object has a model.
        if (model == nullptr)
            return;
        if (m_nCameraMode == QV_CAMERA_MODE_FOLLOW)
            m_pCamera->SetBehavior(nullptr);
        CQVCCreature* creature = followed->AsQVCCreature();
        if (mode == QV_CAMERA_MODE_NAVIGATE) {
            m_pCamera->SetBehavior(new CQVCameraNavigate(m_pCamera));
        } else if (mode == QV_CAMERA_MODE_FREELOOK) {
            if (creature != nullptr) {
                int effect = -1;
                C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr
                                  ? g_pRules->m_p2DArrays->m_pAppearanceTable
                                  : nullptr;
                // The effect stays -1 when the rules, the table or the entry can't be had,
                // including when a failed read has changed it.
                if (table == nullptr ||
                    !table->GetINTEntry(creature->GetAppearanceType(), CQelString("FreeLookEffect"), &effect))
                    effect = -1;
                // Detaches the old behaviour before the new one is built. In a single call the
                // constructor would run while the old one was still attached.
                m_pCamera->SetBehavior(nullptr);
                m_pCamera->SetBehavior(new CQVCameraFreeLook(m_pCamera, creature->GetCameraFollowPart(), effect));
            }
        } else if (mode == QV_CAMERA_MODE_FOLLOW) {
            if (creature != nullptr && creature->GetCameraFollowPart() != nullptr)
                m_pCamera->SetBehavior(NewFollowCamera(creature));
        } else {
            camera->SetFollow(model);
        }
        // Recorded even if no new behaviour was installed, for instance for a creature without a
        // follow part, which is one reason the input methods test their behaviour for null.
        m_nCameraMode = mode;
    }
    // The flag stays up until ApplyStyle has sent the settings. Going from chase to follow raises
    // it, and as follow returns below without recording the mode, it is still up on the return to
    // chase, whose settings are then sent again.
    if (m_nLastOptionCameraMode != mode)
        m_bCameraModeChanged = 1;
    switch (mode) {
        case QV_CAMERA_MODE_CHASE:
            UpdateCameraModeChaseCam();
            break;
        case QV_CAMERA_MODE_LOFTED:
            UpdateCameraModeLofted();
            break;
        case QV_CAMERA_MODE_TAILING:
            UpdateCameraModeTailing(dt);
            break;
        case QV_CAMERA_MODE_FOLLOW:
        case QV_CAMERA_MODE_DIALOG:
            return;
        default:
            break;
    }
    // Taken after the style's update. The follow mode doesn't get here, so the values saved before
    // it survive.
    m_fSavedDist = camera->GetDist();
    m_fSavedYaw = camera->GetYaw();
    m_fSavedPitch = camera->GetPitch();
    m_nLastOptionCameraMode = mode;
}

namespace {

// Applies a style's fixed settings once after a change of the options mode.
void ApplyStyle(CQVCModule& module, const StyleSettings& style) {
    // Without the built-in camera the flag is left set, so the settings are sent once that camera
    // is there.
    if (!module.m_bCameraModeChanged || module.BuiltInFollow() == nullptr)
        return;
    module.SetBuiltIn("mindist", style.minDist);
    module.SetBuiltIn("maxdist", style.maxDist);
    module.SetBuiltIn("minpitch", style.minPitch);
    module.SetBuiltIn("maxpitch", style.maxPitch);
    // The same limits go to the globals because the collision code clamps its predictions with
    // them; if the two sets differed, it would test a place the camera doesn't go to.
    g_fMinDist = style.minDist;
    g_fMaxDist = style.maxDist;
    g_fMinPitch = style.minPitch;
    g_fMaxPitch = style.maxPitch;
    module.m_vFollowOffset = Vector(0.0f, 0.0f, style.offsetZ);
    // The text has to match m_vFollowOffset. It knows only heights 1 and 2, so a style with
    // another height needs its own message.
    module.m_pCamera->BehaviorMessage(style.offsetZ == 1.0f ? "offset 0 0 1" : "offset 0 0 2");
    if (COzmCamera* camera = module.Camera()) {
        float nearClip = 0.0f;
        float farClip = 0.0f;
        camera->GetClipDist(nearClip, farClip);
        // Only the far plane changes; the near one is read first to be passed back as it was.
        camera->SetClipDist(nearClip, 45.0f);
    }
    // Sent after the limits, so that the new start values meet the new range. Coming from tailing,
    // 20 would lie beyond the old maximum of 6.
    module.SetBuiltIn("dist", style.dist);
    module.SetBuiltIn("pitch", style.pitch);
    module.m_bCameraModeChanged = 0;
}

// The walking state of the player and the hold after manual input: true
// when the style may turn the camera this frame.
bool MaySwing(CQVCModule& module, CQVCCreature* player) {
    if (Walking(player->GetCurrentAnimation())) {
        if (module.m_bWasStationary) {
            module.m_bWasStationary = 0;
            module.m_bHoldSwing = 0;
        }
    } else {
        module.m_bWasStationary = 1;
    }
    // Comes after the release above, so input in the very frame in which walking starts still
    // holds the turn.
    if (module.m_bCameraMoved) {
        module.m_bSwinging = 0;
        module.m_bHoldSwing = 1;
        return false;
    }
    return !module.m_bHoldSwing;
}

bool HasSceneAndPlayer(CQVCModule& module) {
    return module.m_pArea != nullptr && module.m_pArea->m_pScene != nullptr &&
           ModuleCameraInputPlayerCreature() != nullptr;
}

}  // namespace

// Swings the camera behind the player with two thresholds: a swing starts above 30 degrees and
// then runs on until at most 1 is left. A difference of 20 therefore starts nothing but keeps a
// running swing going, which spares the camera from answering small turns.
void CQVCModule::UpdateCameraModeChaseCam() {
    if (!HasSceneAndPlayer(*this))
        return;
    CQVCCreature* player = ModuleCameraInputPlayerCreature();
    ApplyStyle(*this, kChase);
    if (!MaySwing(*this, player) || m_pCamera == nullptr)
        return;
    float d = WrapHalfTurn(Yaw(player->m_vOrientation) - Yaw(m_pCamera->GetOrientation()));
    if (std::fabs(d) <= 1.0f) {
        m_bSwinging = 0;
    } else if (std::fabs(d) > 30.0f || m_bSwinging) {
        // The remaining angle serves as the turn rate, so the swing slows as it closes in; 45
        // degrees gives 45, while 150 is cut to 90.
        d = std::clamp(d, -90.0f, 90.0f);
        SetBuiltIn("turn", d);
        // Raised for the automatic turn as well. MaySwing would take a flag still set at its next
        // call for manual input, so it has to be cleared in between for a swing to last several
        // frames.
        m_bCameraMoved = 1;
        m_bSwinging = 1;
    }
}

// Shares the chase settings but never turns the camera by itself, so it needs neither scene nor
// player.
void CQVCModule::UpdateCameraModeLofted() {
    ApplyStyle(*this, kChase);
}

// Follows more tightly than chase: any difference above 1 degree starts the turn, at five times
// the angle, which reaches the cap of 180 at 36 degrees.
void CQVCModule::UpdateCameraModeTailing(float dt) {
    if (!HasSceneAndPlayer(*this))
        return;
    CQVCCreature* player = ModuleCameraInputPlayerCreature();
    ApplyStyle(*this, kTailing);
    COzmCamera* camera = Camera();
    if (!MaySwing(*this, player) || camera == nullptr)
        return;
    const float c = camera->GetYaw();
    const float y = Yaw(player->m_vOrientation);
    const float raw = y - c;
    const float d = WrapHalfTurn(raw);
    if (std::fabs(d) <= 1.0f) {
        m_bSwinging = 0;
        return;
    }
    float s = std::clamp(5.0f * d, -180.0f, 180.0f);
    // The difference that would be left after this frame. If its sign has changed, the step would
    // overshoot and the camera would swing to and fro. With 20 degrees to go, s is 100; at dt 0.25
    // that turns 25 and leaves -5, so the rate becomes 20 / 0.25 = 80 and ends on the heading.
    // With dt 0 the sign can't change, so the division isn't reached.
    const float e = WrapHalfTurn(y - (c + s * dt));
    if ((s > 0.0001f && e < 0.0001f) || (s < 0.0001f && e > 0.0001f))
        s = raw / dt;
    SetBuiltIn("turn", s);
    m_bCameraMoved = 1;
    m_bSwinging = 1;
}
