// The conversation camera: the shots between speaker and listener, the
// area's placeable cameras, the animated cut-scene camera with its
// animation names, the computer-camera view, and the turning of speaker
// and listener towards each other before a shot.
#include <cmath>
#include <cstdio>

#include "C2DA.h"
#include "CClientQelAppInternal.h"
#include "CGameObjectArray.h"
#include "CGuiInGame.h"
#include "CQVBehaviorCamera.h"
#include "CQVBehaviorCameraDialog.h"
#include "CQVCCreature.h"
#include "CQVCCreatureServices.h"
#include "CQVCModule.h"
#include "CQVCObjectServices.h"
#include "CQVGuiDialogCinematic.h"
#include "CQVGuiDialogComputer.h"
#include "CQVGuiDialogComputerCamera.h"
#include "CQVGuiManager.h"
#include "CQVRules.h"
#include "CQVSArea.h"
#include "CQVSAreaServices.h"
#include "CQVSObject.h"
#include "CQelStreamingSoundSource.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"
#include "COzmCamera.h"
#include "CTwoDimArrays.h"

namespace {

constexpr uint64_t kShotNone = 0x7F000000;
// Degrees in a radian: multiplying turns acos results into degrees, dividing turns degrees into
// radians for the quaternion.
constexpr float kShotDegrees = 57.2958f;

CGameObject* ShotClientObject(uint64_t clientId) {
    if (clientId == kShotNone)
        return nullptr;
    CGameObjectArray* table = g_cQVCObjectServices.GetGameObjectArray != nullptr
                                  ? g_cQVCObjectServices.GetGameObjectArray()
                                  : nullptr;
    CGameObject* object = nullptr;
    if (table == nullptr || table->GetGameObject(clientId | 0x80000000u, object) != CGameObjectArray::SUCCESS)
        return nullptr;
    return object;
}

CQVCCreature* ShotClientCreature(uint64_t clientId) {
    CGameObject* object = ShotClientObject(clientId);
    return object != nullptr ? object->AsQVCCreature() : nullptr;
}

Vector ShotNormalised(const Vector& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Guards the division when both participants stand on the same spot and their difference has
    // no length.
    return length > 0.0f ? Vector(v.x / length, v.y / length, v.z / length) : Vector();
}

float ShotDot(const Vector& a, const Vector& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

int ShotGameModded() {
    // A missing service counts as not modded, so the camera corrections stay possible.
    return g_cServerQelAppServices.IsGameModded != nullptr && g_cServerQelAppServices.IsGameModded() ? 1 : 0;
}

// The camera-correction values of a speaker and listener pair.
struct ShotCorrectionRow {
    // The speaker and listener fields hold appearance types, as returned by ShotAppearance, not
    // object ids.
    uint16_t speaker, listener;
    uint32_t shot;
    float focus, distance, yaw;
};
// A row applies when speaker, listener and shot all match, so direction matters: 363 speaking to
// 290 is corrected in shot 3, and 290 speaking to 363 in shot 2.
const ShotCorrectionRow kShotCorrections[] = {
    {363, 290, 3, 0.2f, 1.0f, 70.0f},
    {290, 363, 2, 0.2f, 1.0f, 70.0f},
    {290, 289, 2, 0.8f, 0.6f, 120.0f},
    {289, 290, 3, 0.0f, 1.0f, 70.0f},
};

uint16_t ShotAppearance(uint64_t clientId) {
    CQVCCreature* creature = ShotClientCreature(clientId);
    // 0 for a missing creature matches no row of the table above.
    return creature != nullptr ? creature->GetAppearanceType() : 0;
}

}  // namespace

// ---- Animation names ----

CQelString CGuiInGame::GetCameraAnimationName(uint16_t animation) {
    static const char* const kSuffixes[] = {"", "w", "l", "wl"};
    for (int block = 0; block < 4; ++block) {
        // Four blocks of 128 numbers start at 1000, 1200, 1400 and 1600. 1205 is in the second
        // with k = 5 and gives "cut006w"; 1727 gives "cut128wl"; 1150 lies in a gap and gives
        // "none".
        const int first = 1000 + 200 * block;
        if (animation < first || animation > first + 127)
            continue;
        int k = animation - first;
        // No name carries the number 029: the 29th repeats the 39th.
        if (k == 28)
            k = 38;
        char name[16];
        std::snprintf(name, sizeof(name), "cut%03d%s", k + 1, kSuffixes[block]);
        return CQelString(name);
    }
    return CQelString("none");
}

// ---- Placeable cameras ----

int CGuiInGame::InitializePlaceableCameras(int32_t count) {
    // Too large a count is refused before anything changes. Otherwise all slots are reset, not
    // just the first count of them, so no camera of an earlier area survives.
    if (count > kMaxPlaceableCameras)
        return 0;
    m_nPlaceableCameraCount = count > 0 ? count : 0;
    for (PlaceableCamera& camera : m_aPlaceableCameras)
        camera = PlaceableCamera();
    return 1;
}

void CGuiInGame::SetPlaceableCamera(int32_t index, int32_t id, const Vector& position,
                                    const Quaternion& orientation, float pitch, float height,
                                    float fieldOfView, float micRange) {
    // The count must have been set by InitializePlaceableCameras first, or every index is out of
    // range. The index is merely the slot; shots find a camera by its id.
    if (index < 0 || index >= m_nPlaceableCameraCount)
        return;
    PlaceableCamera& camera = m_aPlaceableCameras[index];
    camera.m_nId = id;
    camera.m_vPosition = position;
    camera.m_qOrientation = orientation;
    camera.m_fPitch = pitch;
    camera.m_fHeight = height;
    camera.m_fFieldOfView = fieldOfView;
    camera.m_fMicRange = micRange;
}

// The pointer leads into the array itself, so what it shows changes with the next
// InitializePlaceableCameras or SetPlaceableCamera.
const CGuiInGame::PlaceableCamera* CGuiInGame::GetPlaceableCamera(int32_t index) const {
    return index >= 0 && index < m_nPlaceableCameraCount ? &m_aPlaceableCameras[index] : nullptr;
}

int CGuiInGame::GetPlaceableShot(int32_t cameraId, Vector& position, Quaternion& orientation,
                                 float& fieldOfView, float& micRange) const {
    for (int i = 0; i < m_nPlaceableCameraCount; ++i) {
        const PlaceableCamera& camera = m_aPlaceableCameras[i];
        // If two cameras share an id, the one in the lower slot is used.
        if (camera.m_nId != cameraId)
            continue;
        // The stored position is the base of the camera. The height is added here, so a base at z
        // = 1 with height 2 shoots from z = 3.
        position =
            Vector(camera.m_vPosition.x, camera.m_vPosition.y, camera.m_vPosition.z + camera.m_fHeight);
        const Quaternion& q = camera.m_qOrientation;
        // The camera's own pitch is added to the pitch already in its orientation, while yaw and
        // roll pass through.
        orientation = YawPitchRoll(Yaw(q), Pitch(q) + camera.m_fPitch, Roll(q));
        fieldOfView = camera.m_fFieldOfView;
        micRange = camera.m_fMicRange;
        return 1;
    }
    // The outputs are filled even on failure. UpdateShotCamera and SetComputerCameraShot ignore
    // the return value and shoot with these defaults, whereas SetShotFromScript gives up.
    position = Vector();
    orientation = Quaternion();
    fieldOfView = 55.0f;
    micRange = 0.0f;
    return 0;
}

// ---- The shot camera ----

namespace {

CQVBehaviorCameraDialog* ShotBehavior(CClientQelAppInternal* app) {
    CQVCModule* module = app != nullptr ? app->m_pModule : nullptr;
    COzmBehavior* behavior = module != nullptr ? module->CameraBehavior(QV_CAMERA_DIALOG) : nullptr;
    // The type is checked before the cast, because the module hands out a base pointer and
    // static_cast checks nothing itself.
    return behavior != nullptr && behavior->GetType() == QV_CAMERA_DIALOG
               ? static_cast<CQVBehaviorCameraDialog*>(behavior)
               : nullptr;
}

}  // namespace

int CGuiInGame::InitializeShotCamera() {
    // The flag keeps repeated lines from setting the camera up again. SetAnimatedCamera clears it,
    // so the first shot after an animated line does the set-up once more.
    if (m_bShotCameraInitialized)
        return 1;
    if (m_pApp != nullptr && m_pApp->m_pModule != nullptr)
        m_pApp->m_pModule->SetDialogCamera(m_bOldHitCheck);
    m_bShotCameraInitialized = 1;
    return 1;
}

int CGuiInGame::SetAnimatedCamera(uint16_t animation, float fieldOfView) {
    CQVCModule* module = m_pApp != nullptr ? m_pApp->m_pModule : nullptr;
    // Needs a camera model loaded by LoadCameraModelForDialog. On 0 nothing has changed, and
    // ApplyDialogCamera falls back to a normal shot.
    if (!m_bCameraModelLoaded || animation < 1000 || animation > 1727 || module == nullptr)
        return 0;
    // These two flags hand the view over: clearing the shot flag makes the next
    // InitializeShotCamera install the dialog camera again.
    m_bAnimatedCameraActive = 1;
    m_bShotCameraInitialized = 0;
    m_nCameraAnimation = animation;
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    CGameObject* owner = server != nullptr && m_oidDialogOwner != kShotNone
                             ? server->GetGameObject(m_oidDialogOwner)
                             : nullptr;
    // A missing owner costs just the time stamp; the camera animation still starts.
    if (CQVSObject* serverOwner = owner != nullptr ? owner->AsQVSObject() : nullptr)
        serverOwner->TimeStampCameraAnimation();
    m_fAnimatedCameraResult = module->SetAnimatedCamera(animation, fieldOfView, m_oidDialogSpeaker);
    return 1;
}

Vector CGuiInGame::DialogHeadTurnFacing(const Vector& facing, const Vector& toOther, float headArc) {
    float cosine = ShotDot(toOther, facing);
    // Rounding can push the product of two unit vectors slightly past 1 or -1, where acos gives
    // NaN. A NaN that comes in passes the clamp and is caught by the isfinite test below, which
    // leaves the facing as it is.
    cosine = cosine < -1.0f ? -1.0f : cosine > 1.0f ? 1.0f : cosine;
    float angle = std::acos(cosine) * kShotDegrees;
    if (!std::isfinite(angle))
        angle = 0.0f;
    // The head can cover the whole angle, so the body need not move.
    if (angle <= headArc)
        return facing;
    // The body turns just far enough for the head to do the rest. With an arc of 70 and the other
    // at 90 degrees, turn is 90 - 71 = 19.
    float turn = angle - (headArc + 1.0f);
    // (facing.y, -facing.x) points to the right of the facing. If the other stands on that side
    // the turn about the z axis must be negative: facing (0, 1) with the other at (1, 0) gives
    // -19.
    if (ShotDot(toOther, Vector(facing.y, -facing.x, 0.0f)) > 0.0f)
        turn = -turn;
    const Quaternion q(Vector(0.0f, 0.0f, 1.0f), turn / kShotDegrees);
    // A w of 1 or -1 is a rotation by nothing, so the multiplication can be skipped.
    if (quaternionidentityoptimization && (q.w == 1.0f || q.w == -1.0f))
        return facing;
    return q * facing;
}

namespace {

// Turns one participant towards the other (the listener towards the
// speaker, or the speaker towards the listener). away: the facing it takes
// without its head following, or when its head cannot look.
void TurnDialogParticipant(CGuiInGame* gui, uint64_t turnerId, CGameObject* turnerObject,
                           CGameObject* otherObject, uint64_t otherId, const Vector& away) {
    // The caller must have made sure that both objects are client objects, since their positions
    // are read below without a test.
    CQVCCreature* creature = turnerObject->AsQVCCreature();
    // Script locks are respected here, and creatures that cannot walk keep their facing.
    if (!gui->GetCanOrientInDialog(turnerId) || creature == nullptr || creature->m_fWalkRate <= 0.0f)
        return;
    CQVCObject* self = turnerObject->AsQVCObject();
    CQVCObject* other = otherObject->AsQVCObject();
    const int headFollows = gui->GetCanHeadFollowInDialog(turnerId);
    Vector facing = ShotNormalised(self->m_vOrientation);
    if (headFollows) {
        const Vector t = ShotNormalised(Vector(other->m_vPosition.x - self->m_vPosition.x,
                                               other->m_vPosition.y - self->m_vPosition.y,
                                               other->m_vPosition.z - self->m_vPosition.z));
        // Just a proposal so far: it is used if the head really manages to look at the other.
        facing = CGuiInGame::DialogHeadTurnFacing(facing, t, creature->GetHeadTurnHorizontal());
    }
    CQVSObject* server = creature->GetServerObject();
    // An older lock on some object is lifted on client and server before the new facing is set.
    creature->SetLockOrientationToObject(kShotNone, 0);
    if (server != nullptr)
        server->SetLockOrientationToObject(kShotNone);
    // LookAt is not called when the head may not follow. If it succeeds the body makes the small
    // turn and the head covers the rest; otherwise the body turns fully to the other.
    const Vector result = headFollows && creature->LookAt(otherId, 10.0f) ? facing : away;
    // Server and client get the same facing, so the two do not disagree about where the creature
    // looks.
    if (server != nullptr)
        server->SetOrientation(result);
    creature->SetOrientation(result);
}

}  // namespace

void CGuiInGame::UpdateShotCamera(uint32_t shot, int32_t cameraId, float cameraHeight, float targetHeight,
                                  uint32_t waitFlags, int32_t videoEffect) {
    // Ends the looks of the last line before the turning below starts new ones. Later it would
    // undo them, as the same creatures often go on talking.
    for (uint64_t id : {m_oidPrevDialogSpeaker, m_oidPrevDialogListener})
        if (CQVCCreature* creature = ShotClientCreature(id))
            creature->LookAt(kShotNone, 0.0f);
    uint64_t speaker = m_oidDialogSpeaker;
    uint64_t listener = m_oidDialogListener;
    // Shot 5 keeps the earlier view, so the turning is also done for the previous pair, if there
    // is one.
    if (shot == 5 && m_oidPrevDialogSpeaker != kShotNone) {
        speaker = m_oidPrevDialogSpeaker;
        listener = m_oidPrevDialogListener;
    }
    CGameObject* speakerObject = ShotClientObject(speaker);
    CGameObject* listenerObject = ShotClientObject(listener);
    // Nobody is turned in an animated cut scene or at a computer panel.
    if (!m_bAnimatedCutscene && m_pCurrentDialogPanel != m_pDialogComputer && speakerObject != nullptr &&
        listenerObject != nullptr && speakerObject->AsQVCObject() != nullptr &&
        listenerObject->AsQVCObject() != nullptr) {
        const Vector& sp = speakerObject->AsQVCObject()->m_vPosition;
        const Vector& lp = listenerObject->AsQVCObject()->m_vPosition;
        // Points from listener to speaker. That is the direction in which the listener faces the
        // speaker, and its negative serves the speaker.
        const Vector d = ShotNormalised(Vector(sp.x - lp.x, sp.y - lp.y, sp.z - lp.z));
        TurnDialogParticipant(this, listener, listenerObject, speakerObject, speaker, d);
        TurnDialogParticipant(this, speaker, speakerObject, listenerObject, listener,
                              Vector(-d.x, -d.y, -d.z));
    }
    // The camera and the video effect stay as they were; just the argument is remembered.
    if (shot == 5) {
        m_nLastShotArgument = waitFlags;
        return;
    }
    CQVBehaviorCameraDialog* behavior = ShotBehavior(m_pApp);
    if (behavior == nullptr) {
        m_nLastShotArgument = waitFlags;
        return;
    }
    const int corrected = m_bCameraCorrection && !ShotGameModded();
    if (shot == static_cast<uint32_t>(CQVBehaviorCameraDialog::kFixedShot)) {
        Vector position;
        Quaternion orientation;
        float fieldOfView = 55.0f;
        float micRange = 0.0f;
        GetPlaceableShot(cameraId, position, orientation, fieldOfView, micRange);
        if (corrected) {
            // A fixed offset in world axes: a camera at (10, 10, 1) moves to (12, 4, 1.5), and its
            // yaw grows by 110.
            position = Vector(position.x + 2.0f, position.y - 6.0f, position.z + 0.5f);
            orientation = YawPitchRoll(Yaw(orientation) + 110.0f, Pitch(orientation), Roll(orientation));
        }
        behavior->SetShot(CQVBehaviorCameraDialog::kFixedShot, position, orientation, fieldOfView);
        // Set for a placeable shot on the cinematic panel too, despite the name. ClearComputerShot
        // resets all three.
        m_bComputerShotActive = 1;
        m_vComputerShotPosition = position;
        m_fDialogMicRange = micRange;
    } else {
        float range = 0.0f;
        if (shot == 1) {
            // The talk animation SetDialogAnimations gives a speaker without an entry of its own,
            // so the range fits what is really played.
            uint16_t animation = 10038;
            for (size_t i = 0; i < m_lAnimationParticipants.size(); ++i)
                if (m_lAnimationParticipants[i] == speaker) {
                    animation = m_lAnimations[i];
                    break;
                }
            if (IsFireForgetDialogAnimation(animation) || IsLoopingDialogAnimation(animation)) {
                C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr
                                  ? g_pRules->m_p2DArrays->m_pDialogAnimationsTable
                                  : nullptr;
                // The row is the number less 10000. Lower numbers, a missing table or an
                // unreadable cell give no range.
                if (table == nullptr || animation < 10000 ||
                    !table->GetFLOATEntry(animation - 10000, CQelString("CU_PB_Range"), &range))
                    range = 0.0f;
                // Snaps near-zero values to exactly 0, so that the equality test below can be
                // relied on.
                if (range > -0.001f && range < 0.001f)
                    range = 0.0f;
                // Added after the snap, so for this appearance a table value of 0 becomes 0.25 and
                // does not clear the memory.
                if (ShotAppearance(speaker) == 565)
                    range += 0.25f;
                if (range == 0.0f)
                    m_fCameraRangeMemory = 0.0f;
            }
            // The first positive range is kept over successive lines in shot 1, so the camera does
            // not jump between them. Ranges 0.5 and then 0.8 both give 0.5. A 0 clears the memory,
            // and a following 0.8 is taken as it is. Other shots clear it as well.
            if (m_fCameraRangeMemory > 0.0f)
                range = m_fCameraRangeMemory;
            else
                m_fCameraRangeMemory = range;
        } else {
            m_fCameraRangeMemory = 0.0f;
        }
        if (corrected) {
            const uint16_t s = ShotAppearance(speaker);
            const uint16_t l = ShotAppearance(listener);
            // The behavior object outlives the shot, so values of an earlier pair must go before
            // the table is searched. A pair without a row ends with zeros.
            behavior->m_fCorrectionFocus = 0.0f;
            behavior->m_fCorrectionDistance = 0.0f;
            behavior->m_fCorrectionYaw = 0.0f;
            for (const ShotCorrectionRow& row : kShotCorrections)
                if (row.speaker == s && row.listener == l && row.shot == shot) {
                    behavior->m_fCorrectionFocus = row.focus;
                    behavior->m_fCorrectionDistance = row.distance;
                    behavior->m_fCorrectionYaw = row.yaw;
                }
        }
        const int kind = static_cast<int>(shot);
        behavior->SetShot(speaker, listener, kind, cameraHeight, targetHeight, range);
    }
    if (m_pApp != nullptr) {
        // Both -1 and -2 mean no effect here, and an effect set by a script is left running.
        if (videoEffect == -1 || videoEffect == -2) {
            if (!m_bScriptVideoEffect)
                m_pApp->DisableVideoEffect();
        } else {
            m_pApp->EnableVideoEffect(videoEffect);
        }
    }
    // Kept because SetShotFromScript has no flags of its own and passes these on.
    m_nLastShotArgument = waitFlags;
}

void CGuiInGame::ApplyDialogCamera(uint32_t shot, int32_t cameraId, float cameraHeight, float targetHeight,
                                   uint32_t waitFlags, uint16_t cameraAnimation, float fieldOfView,
                                   int32_t videoEffect) {
    if (m_pCurrentDialogPanel != nullptr && m_pCurrentDialogPanel == m_pDialogCinematic) {
        // The animated camera has priority. Its failure, for want of a model or a valid number,
        // leads to the ordinary shot.
        if (SetAnimatedCamera(cameraAnimation, fieldOfView))
            return;
        // Comes before UpdateShotCamera, which looks up the dialog camera's behavior and makes no
        // shot without it.
        InitializeShotCamera();
        UpdateShotCamera(shot, cameraId, cameraHeight, targetHeight, waitFlags, videoEffect);
        return;
    }
    // Away from the cinematic panel, a line changes the view only through a placeable camera.
    if (shot != static_cast<uint32_t>(CQVBehaviorCameraDialog::kFixedShot))
        return;
    InitializeShotCamera();
    SetComputerCameraShot(cameraId, waitFlags, videoEffect);
    if (CQVBehaviorCameraDialog* behavior = ShotBehavior(m_pApp))
        behavior->ApplyCameraShot();
}

// ---- The computer-camera view ----

void CGuiInGame::SetComputerCameraShot(int32_t cameraId, uint32_t waitFlags, int32_t videoEffect) {
    // An area without placeable cameras has nothing to show, so the panels stay as they are.
    if (m_nPlaceableCameraCount <= 0)
        return;
    CQVGuiDialogComputerCamera* camera = m_pDialogComputerCamera;
    if (camera != nullptr) {
        camera->SetLiveFeedMessageVisible(videoEffect != -2 && videoEffect != 10);
        if (m_pManager != nullptr) {
            // The panel leaves the manager but m_pCurrentDialogPanel keeps pointing to it.
            // ResetComputerCameraShot relies on that to bring it back.
            if (m_pCurrentDialogPanel != nullptr && m_pCurrentDialogPanel != camera)
                m_pManager->RemovePanel(m_pCurrentDialogPanel);
            // Several camera shots in a row find the panel already there, and it must not be added
            // twice.
            if (!m_pManager->PanelExists(camera))
                m_pManager->AddPanel(camera, 0, 1);
        }
        if (m_pCurrentDialogPanel != nullptr)
            camera->SetOwner(m_pCurrentDialogPanel->m_oidOwner);
    }
    if (CQVBehaviorCameraDialog* behavior = ShotBehavior(m_pApp)) {
        Vector position;
        Quaternion orientation;
        float fieldOfView = 55.0f;
        float micRange = 0.0f;
        GetPlaceableShot(cameraId, position, orientation, fieldOfView, micRange);
        behavior->SetShot(CQVBehaviorCameraDialog::kFixedShot, position, orientation, fieldOfView);
        m_bComputerShotActive = 1;
        m_vComputerShotPosition = position;
        m_fDialogMicRange = micRange;
        if (m_pApp != nullptr) {
            // Unlike in UpdateShotCamera, -1 does not switch the effect off here but selects
            // effect 0. Just -2 disables it.
            if (videoEffect == -2)
                m_pApp->DisableVideoEffect();
            else
                m_pApp->EnableVideoEffect(videoEffect == -1 ? 0 : videoEffect);
        }
    }
    m_nLastShotArgument = waitFlags;
}

void CGuiInGame::ResetComputerCameraShot() {
    CQVGuiManager* m = m_pManager;
    // Does nothing unless the camera panel is really showing, so it can be called at the end of
    // any line.
    if (m == nullptr || m_pDialogComputerCamera == nullptr || !m->PanelExists(m_pDialogComputerCamera))
        return;
    m->RemovePanel(m_pDialogComputerCamera);
    // Puts back the panel that SetComputerCameraShot removed.
    if (m_pCurrentDialogPanel != nullptr)
        m->AddPanel(m_pCurrentDialogPanel, 2, 1);
    if (!m_bScriptVideoEffect && m_pApp != nullptr)
        m_pApp->DisableVideoEffect();
}

// Separate from ResetComputerCameraShot, which swaps the panels but leaves these three values
// standing.
void CGuiInGame::ClearComputerShot() {
    m_bComputerShotActive = 0;
    m_vComputerShotPosition = Vector();
    m_fDialogMicRange = 0.0f;
}

void CGuiInGame::SetShotFromScript(int32_t cameraId, int32_t videoEffect) {
    // Scripts can call this outside a conversation, where it has no effect.
    if (m_nGlobalDialogState == 0)
        return;
    // At a computer the view needs the change of panels as well, so it takes the same route as a
    // line with a fixed shot.
    if (m_pCurrentDialogPanel != nullptr && m_pCurrentDialogPanel == m_pDialogComputer) {
        InitializeShotCamera();
        SetComputerCameraShot(cameraId, m_nLastShotArgument, videoEffect);
        if (CQVBehaviorCameraDialog* behavior = ShotBehavior(m_pApp))
            behavior->ApplyCameraShot();
        return;
    }
    CQVBehaviorCameraDialog* behavior = ShotBehavior(m_pApp);
    Vector position;
    Quaternion orientation;
    float fieldOfView = 55.0f;
    float micRange = 0.0f;
    // An unknown camera id leaves the present shot alone instead of jumping to the default
    // position.
    if (behavior == nullptr || !GetPlaceableShot(cameraId, position, orientation, fieldOfView, micRange))
        return;
    behavior->SetShot(CQVBehaviorCameraDialog::kFixedShot, position, orientation, fieldOfView);
    m_bComputerShotActive = 1;
    m_vComputerShotPosition = position;
    m_fDialogMicRange = micRange;
    // Here -1 and -2 leave the running effect as it is, where UpdateShotCamera would disable it.
    if (videoEffect != -1 && videoEffect != -2 && m_pApp != nullptr)
        m_pApp->EnableVideoEffect(videoEffect);
}

Vector CGuiInGame::GetDialogCameraPosition(int32_t ahead) {
    Vector position;
    if (m_pApp != nullptr)
        if (CQVCCreature* player = ShotClientCreature(m_pApp->m_oidPlayerCreature))
            position = player->m_vPosition;
    CQVCModule* module = m_pApp != nullptr ? m_pApp->m_pModule : nullptr;
    COzmObject* camera = module != nullptr ? module->m_pCamera : nullptr;
    // Either camera will do, the shot camera or the animated one, since both move the module's
    // camera object.
    if ((m_bShotCameraInitialized || m_bAnimatedCameraActive) && camera != nullptr) {
        position = camera->GetPosition();
        if (ahead) {
            const Quaternion q = camera->GetOrientation();
            // The camera looks along its own negative z axis, and this is that axis turned by the
            // quaternion. For the identity it gives (0, 0, -1), so the point ahead lies 5 units
            // below the camera.
            const Vector view =
                ShotNormalised(Vector(-2.0f * (q.w * q.y + q.x * q.z), -2.0f * (q.y * q.z - q.w * q.x),
                                      -(1.0f - 2.0f * (q.x * q.x + q.y * q.y))));
            position =
                Vector(position.x + 5.0f * view.x, position.y + 5.0f * view.y, position.z + 5.0f * view.z);
        }
    }
    return position;
}

void CGuiInGame::LoadCameraModelForDialog(const CResRef& model) {
    CQVCModule* module = m_pApp != nullptr ? m_pApp->m_pModule : nullptr;
    // The first valid model wins: once the flag is set, later models are ignored.
    // SetAnimatedCamera depends on this flag.
    if (model.IsValid() && !m_bCameraModelLoaded && module != nullptr) {
        module->LoadAnimatedCamera(model.GetResRefStr());
        m_bCameraModelLoaded = 1;
    }
}

void CGuiInGame::LoadAmbientTrackForDialog(const CResRef& track) {
    // This object owns the source. The old one is stopped and deleted first, and the pointer
    // cleared, since an empty track returns below without creating a new one.
    if (m_pDialogAmbientTrack != nullptr) {
        m_pDialogAmbientTrack->Stop(1);
        delete m_pDialogAmbientTrack;
        m_pDialogAmbientTrack = nullptr;
    }
    // Stored even when the track is empty, so the name always tells what the last call asked for.
    m_sDialogAmbientTrack = CQelString(track.GetResRefStr());
    if (!track.IsValid())
        return;
    m_pDialogAmbientTrack = new CQelStreamingSoundSource(0);
    m_pDialogAmbientTrack->SetPriorityGroup(4);
    m_pDialogAmbientTrack->Play(track, 8, 0, 1, 0);
}

// ---- What the server's area and the client creatures ask ----

namespace {

// Asked anew on each call, so the functions installed below hold no pointer to a gui that may be
// gone.
CGuiInGame* ShotServicesGui() {
    return g_cQVCObjectServices.GetInGameGui != nullptr ? g_cQVCObjectServices.GetInGameGui() : nullptr;
}

}  // namespace

// Connects the area and the creatures to the gui through function tables. Each entry copes with a
// missing gui, by doing nothing or answering 0.
void CGuiInGame::InstallCameraServices() {
    CQVSAreaServices& area = g_cQVSAreaServices;
    area.InitializePlaceableCameras = [](int count) {
        if (CGuiInGame* gui = ShotServicesGui())
            gui->InitializePlaceableCameras(count);
    };
    area.SetPlaceableCamera = [](int index, int32_t id, const Vector& position, const Quaternion& orientation,
                                 float pitch, float height, float fieldOfView, float micRange) {
        if (CGuiInGame* gui = ShotServicesGui())
            gui->SetPlaceableCamera(index, id, position, orientation, pitch, height, fieldOfView, micRange);
    };
    CQVSArea::s_cSaveCalls.GetPlaceableCameraCount = [] {
        CGuiInGame* gui = ShotServicesGui();
        return gui != nullptr ? static_cast<int>(gui->m_nPlaceableCameraCount) : 0;
    };
    CQVSArea::s_cSaveCalls.GetPlaceableCamera = [](int index, CQVSArea::SavedCamera* out) {
        CGuiInGame* gui = ShotServicesGui();
        const PlaceableCamera* camera = gui != nullptr ? gui->GetPlaceableCamera(index) : nullptr;
        // An index outside the count gives null as well, and out is then left untouched.
        if (camera == nullptr || out == nullptr)
            return 0;
        // The raw fields are handed over, with pitch and height still apart from the orientation
        // and position. Saving the combined values of GetPlaceableShot would add both a second
        // time after loading.
        out->m_nId = camera->m_nId;
        out->m_vPosition = camera->m_vPosition;
        out->m_qOrientation = camera->m_qOrientation;
        out->m_fPitch = camera->m_fPitch;
        out->m_fHeight = camera->m_fHeight;
        out->m_fFieldOfView = camera->m_fFieldOfView;
        out->m_fMicRange = camera->m_fMicRange;
        return 1;
    };
    // Answers 0 while the animated camera runs, as SetAnimatedCamera clears this flag.
    g_cQVCCreatureServices.IsShotCameraActive = [] {
        CGuiInGame* gui = ShotServicesGui();
        return gui != nullptr ? static_cast<int>(gui->m_bShotCameraInitialized) : 0;
    };
}
