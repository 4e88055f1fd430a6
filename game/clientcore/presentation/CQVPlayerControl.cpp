/*
 * Turns two input axes into movement of one creature relative to the camera. Control turns the
 * creature, integrates a drive velocity in m_cDrive and steps the creature along its own facing,
 * not along the input, by the distance gained. The start state of m_cDrive carries the velocity
 * from frame to frame, and its size also decides how fast the creature may turn. The creature is
 * looked up by id on each use, so an id that no longer resolves gives null and Control returns 0.
 * The control starts disabled, and SetEnabled puts the creature into the player-driven mode.
 */
#include "CQVPlayerControl.h"

#include <cmath>

#include "C2DA.h"
#include "CClientOptions.h"
#include "CGameObjectArray.h"
#include "COzmCamera.h"
#include "CQVCAnimBase.h"
#include "CQVCArea.h"
#include "CQVCCreature.h"
#include "CQVCModule.h"
#include "CQVCObjectServices.h"
#include "CQVCameraServices.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSObjectActionHandlers.h"
#include "CServerQelAppInternal.h"
#include "CTwoDimArrays.h"
#include "Quaternion.h"

namespace {

constexpr float kCoastStop = 0.25f;
constexpr float kSlowTopSpeed = 1.8f;
constexpr float kMinTurnAngle = 0.1f;
constexpr float kMoveSpeed = 1.0f;
constexpr uint16_t kSneakFeat = 197;

float Len(const Vector& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// A yaw in degrees taken into 0 to 360.
float Positive(float yaw) {
    return yaw < 0.0f ? yaw + 360.0f : yaw;
}

CClientOptions* PlayerControlOptions() {
    return g_cQVCameraServices.GetOptions != nullptr ? g_cQVCameraServices.GetOptions() : nullptr;
}

}  // namespace

// ---- The interface ----

void CQVPlayerControl::Initialize() {
    m_oidPlayer = kNoObject;
    m_pCamera = nullptr;
    m_bEnabled = 0;
}

CQVCCreature* CQVPlayerControl::GetCreature() {
    const CQVCObjectServices& s = g_cQVCObjectServices;
    CGameObjectArray* table = s.GetGameObjectArray != nullptr ? s.GetGameObjectArray() : nullptr;
    CGameObject* object = nullptr;
    if (m_oidPlayer == kNoObject || table == nullptr ||
        table->GetGameObject(m_oidPlayer, object) != CGameObjectArray::SUCCESS || object == nullptr) {
        return nullptr;
    }
    return object->AsQVCCreature();
}

// The old creature is switched back before m_oidPlayer changes, because GetCreature resolves that
// field. While the control is disabled the new id is only stored, and SetEnabled switches the
// creature later.
void CQVPlayerControl::SetPlayer(uint64_t id) {
    if (CQVCCreature* old = GetCreature()) {
        old->SwitchMode(0);
    }
    m_oidPlayer = id;
    CQVCCreature* creature = m_bEnabled ? GetCreature() : nullptr;
    if (creature != nullptr) {
        creature->SwitchMode(1);
    }
}

void CQVPlayerControl::SetEnabled(int enabled) {
    m_bEnabled = enabled;
    if (CQVCCreature* creature = GetCreature()) {
        creature->SwitchMode(enabled ? 1 : 0);
    }
}

// ---- Camera-relative control ----

CQVPlayerControlCamRelative::CQVPlayerControlCamRelative(uint64_t id, COzmCamera* camera) {
    // Initialize clears m_bEnabled, so SetPlayer stores the id here without switching the new
    // creature's mode.
    Initialize();
    SetPlayer(id);
    m_pCamera = camera;
    ResetDriveAcceleration();
    Init();
}

void CQVPlayerControlCamRelative::Init() {
    CQVCModule* module = g_cQVCObjectServices.GetModule != nullptr ? g_cQVCObjectServices.GetModule() : nullptr;
    CTwoDimArrays* tables = g_pRules != nullptr ? g_pRules->m_p2DArrays : nullptr;
    C2DA* styles = tables != nullptr ? tables->m_pCameraStyleTable : nullptr;
    // Without the table or an area the turn rates keep their values. In a new control these are 0,
    // which makes each step in TurnTowardInput 0.
    if (styles != nullptr && module != nullptr && module->m_pArea != nullptr) {
        const int row = module->m_pArea->m_nCameraStyle;
        styles->GetFLOATEntry(row, CQelString("MaxTurnRate"), &m_fMaxTurnRate);
        styles->GetFLOATEntry(row, CQelString("MinTurnRate"), &m_fMinTurnRate);
    }
    if (const CClientOptions* options = PlayerControlOptions()) {
        m_cTurn.m_fMaxSpeed = options->GetCameraKeyboardDPS();
        m_cTurn.m_fAccelerationGain = options->GetCameraKeyboardAcceleration();
        m_cTurn.m_fDecelerationGain = options->GetCameraKeyboardDeceleration();
    }
}

void CQVPlayerControlCamRelative::ResetDriveAcceleration() {
    m_cDrive.m_cCurrentState = CQVPhysicsState();
    m_cDrive.m_cStartState = CQVPhysicsState();
    m_cDrive.m_vPreviousInput = Vector(0.0f, 0.0f, 0.0f);
}

// Takes the larger axis, not the length: a velocity of (3, 4) gives 4, not 5.
float CQVPlayerControlCamRelative::GetCurSpeed() {
    const Vector& v = m_cDrive.m_cStartState.m_vVelocity;
    return std::fmax(std::fabs(v.x), std::fabs(v.y));
}

int CQVPlayerControlCamRelative::GetCameraMode() {
    const CClientOptions* options = PlayerControlOptions();
    return options != nullptr ? options->m_nCameraMode : 0;
}

int CQVPlayerControlCamRelative::GetTurbo() {
    const CClientOptions* options = PlayerControlOptions();
    return options != nullptr && options->m_bTurbo ? 1 : 0;
}

uint64_t CQVPlayerControlCamRelative::GetLastTarget() {
    return m_pLastTarget != nullptr ? *m_pLastTarget : kNoObject;
}

int CQVPlayerControlCamRelative::ServerExists() {
    return CServerQelAppInternal::s_pInternal != nullptr ? 1 : 0;
}

// The first matching case wins: turbo, then 6 without a creature, then 0 without an appearance,
// which makes Drive stop. Activity bit 1 limits the creature to its walk speed unless its server
// stats hold kSneakFeat.
float CQVPlayerControlCamRelative::GetMaxSpeed() {
    if (GetTurbo()) {
        return kTurboSpeed;
    }
    CQVCCreature* creature = GetCreature();
    if (creature == nullptr) {
        return 6.0f;
    }
    CQVCCreatureAppearance* appearance = creature->GetAppearance();
    if (appearance == nullptr) {
        return 0.0f;
    }
    CQVSCreature* server = creature->GetServerCreature();
    if ((creature->m_nActivityFlags & 1) != 0 && !(server != nullptr && server->m_pStats != nullptr &&
                                                    server->m_pStats->HasFeat(kSneakFeat))) {
        return appearance->m_fDriveAnimWalk;
    }
    return appearance->m_fDriveMaxSpeed;
}

float CQVPlayerControlCamRelative::GetAcceleration() {
    CQVCCreature* creature = GetCreature();
    return creature != nullptr ? creature->GetDriveAcceleration() : 25.0f;
}

// One axis alone keeps its strength, so 0.4 stays 0.4, while (1, 1) becomes about 0.707 on each
// axis. Since the drive settles at top speed times input, walking halves the speed reached as
// well.
Vector CQVPlayerControlCamRelative::GetInput() const {
    Vector i(-m_fLeftRight, m_fUpDown, 0.0f);
    if (i.x != 0.0f && i.y != 0.0f) {
        i.Normalize();
    }
    if (m_bWalking) {
        i = i * 0.5f;
    }
    return i;
}

int CQVPlayerControlCamRelative::Control(float dt) {
    if (m_oidPlayer == kNoObject || m_pCamera == nullptr || !ServerExists()) {
        return 0;
    }
    CQVCCreature* creature = GetCreature();
    CQVSCreature* server = creature != nullptr ? creature->GetServerCreature() : nullptr;
    if (server == nullptr || server->GetDead() || (server->m_bPartyMember && server->GetCurrentHitPoints(0) < 1)) {
        return 0;
    }
    // A frame longer than one second counts as one second, which bounds both the turn and the
    // distance of a single call.
    const float t = dt < 1.0f ? dt : 1.0f;
    if (GetCameraMode() == QV_CAMERA_MODE_FREELOOK) {
        FreeLookTurn(creature, server, t);
    }
    const Vector input = GetInput();
    const bool still = input.x == 0.0f && input.y == 0.0f && input.z == 0.0f;
    if (m_bEnabled && !still) {
        TurnTowardInput(creature, server, input, t);
    }
    float speed = 0.0f;
    Vector& start = m_cDrive.m_cStartState.m_vVelocity;
    // The drive law slows a released creature ever more gently without quite reaching zero, so a
    // rest below kCoastStop on both axes is cut to a full stop. Both states are cleared together,
    // or the old velocity would return with the next step.
    if (still && (start.x != 0.0f || start.y != 0.0f) && std::fabs(start.x) < kCoastStop &&
        std::fabs(start.y) < kCoastStop) {
        start = Vector(0.0f, 0.0f, 0.0f);
        m_cDrive.m_cCurrentState = m_cDrive.m_cStartState;
    } else {
        speed = Drive(creature, server, input, t);
    }
    creature->SetQVAnimationSpeed(speed, 0.0f);
    if (CQVCAnimBase* wrapper = creature->GetAnimationBase()) {
        wrapper->SetLean(0.0f);
    }
    return 1;
}

void CQVPlayerControlCamRelative::FreeLookTurn(CQVCCreature* creature, CQVSCreature* server, float t) {
    // Only the start position is reset, so the y position returned is the turn of this step alone,
    // while the turning velocity carries over between frames.
    const CQVPhysicsState state =
        m_cTurn.Update(Vector(0.0f, creature->m_fFreeLookTurnInput, 0.0f), t, 1, 0, 0, 0);
    const float w = state.m_vPosition.y;
    // The input is used up here. Unless it is set again before the next frame, the integrator sees
    // zero and slows with its deceleration gain.
    creature->m_fFreeLookTurnInput = 0.0f;
    const Quaternion q = pointto(creature->m_vOrientation);
    const Quaternion turned = YawPitchRoll(Yaw(q) + w, Pitch(q), Roll(q));
    const Vector facing = turned * Vector(0.0f, 0.0f, 1.0f);
    creature->SetOrientation(facing);
    server->SetOrientation(facing);
}

// Rotates the input by the camera's yaw and turns the creature toward the result by the shorter
// way, at a limited rate.
void CQVPlayerControlCamRelative::TurnTowardInput(CQVCCreature* creature, CQVSCreature* server, const Vector& input,
                                                  float t) {
    Vector h = m_pCamera->GetOrientation() * Vector(0.0f, 0.0f, 1.0f);
    h.z = 0.0f;
    if (h.x != 0.0f && h.y != 0.0f) {
        h.Normalize();
    }
    const Vector wanted = YawPitchRoll(Yaw(h), 0.0f, 0.0f) * input;
    const float a = Positive(Yaw(wanted));
    const float b = Positive(Yaw(creature->m_vOrientation));
    float delta = 0.0f;
    // With a wanted yaw of 350 and a current one of 10, delta is first 340 and the side -1; the
    // fold below makes it 20, so the creature turns 20 degrees down through 0.
    if (a > b) {
        delta = a - b;
        m_fTurnSide = delta <= 180.0f ? 1.0f : -1.0f;
    } else {
        delta = b - a;
        m_fTurnSide = delta <= 180.0f ? -1.0f : 1.0f;
    }
    if (delta > 180.0f) {
        delta = 360.0f - delta;
    }
    // A creature that is not yet moving forward keeps its facing, as does one already within
    // kMinTurnAngle.
    if (!(delta > kMinTurnAngle) || !(std::fabs(creature->m_fDriveForwardSpeed) > 0.1f)) {
        return;
    }
    const float top = GetMaxSpeed();
    // f is the share of top speed in use: at rest the rate is the maximum, at top speed the
    // minimum. With rates of 100 and 300, half speed gives 200 degrees per second. A top speed of
    // 0 takes the minimum instead of dividing by it.
    const float f = top > 0.0f ? Len(m_cDrive.m_cStartState.m_vVelocity) / top : 1.0f;
    const float rate = m_fMinTurnRate + (m_fMaxTurnRate - m_fMinTurnRate) * (1.0f - f);
    float step = rate * t * m_fTurnSide;
    // Limiting the step to delta keeps a long frame from swinging past the wanted direction.
    step = step > delta ? delta : (step < -delta ? -delta : step);
    Vector facing = YawPitchRoll(step, 0.0f, 0.0f) * creature->m_vOrientation;
    facing.Normalize();
    if ((server->m_nAIStateMask & 0x2) != 0) {
        creature->SetOrientation(facing);
        creature->m_vMovingFacing = facing;
    }
}

float CQVPlayerControlCamRelative::Drive(CQVCCreature* creature, CQVSCreature* server, const Vector& input, float t) {
    Vector& start = m_cDrive.m_cStartState.m_vVelocity;
    // With a single axis held, what is left of the other axis's velocity is dropped, or it would
    // lengthen the step along the facing.
    if (input.x == 0.0f && input.y != 0.0f) {
        start.x = 0.0f;
    }
    if (input.y == 0.0f && input.x != 0.0f) {
        start.y = 0.0f;
    }
    float A = GetAcceleration();
    const float V = GetMaxSpeed();
    if (!(V > 0.0f)) {
        // No top speed: nothing to drive toward, and no division by it.
        ResetDriveAcceleration();
        return 0.0f;
    }
    // Scaling the gain with V keeps V / A, the time constant, from shrinking for slow creatures.
    // With A = 25 and V = 0.9 the gain becomes 12.5, and both 0.9 and 1.8 give 0.072 seconds.
    if (V <= kSlowTopSpeed) {
        A = A * V / kSlowTopSpeed;
    }
    m_cDrive.m_fAccelerationGain = A;
    m_cDrive.m_fMaxSpeed = V;
    // The uncapped step is used because t is already limited; Accelerate would drop the time past
    // 0.2.
    m_cDrive.AccelerateStep(input, t);
    const Vector d = m_cDrive.m_cCurrentState.m_vPosition - m_cDrive.m_cStartState.m_vPosition;
    // Compared with a squared distance, so 0.001089 stands for a length of 0.033.
    const float threshold = V < 5000.0f ? 0.0f : 0.001089f;
    float speed = 0.0f;
    const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
    if (d2 > threshold) {
        Vector facing = creature->m_vOrientation;
        facing.z = 0.0f;
        facing.Normalize();
        creature->SetOrientation(facing);
        // Only the length of the displacement is used. Its direction is replaced by the facing, so
        // the path curves while the creature turns.
        const Vector target = creature->m_vPosition + facing * std::sqrt(d2);
        const float s = Len(m_cDrive.m_cCurrentState.m_vVelocity);
        // At or below kMoveSpeed the creature stays in place and 0 is returned, yet the velocity
        // is still carried over below, so it can build up over several frames.
        if (std::isfinite(s) && s > kMoveSpeed) {
            creature->SetPrecalculatedPosition(target);
            creature->ResetCameraToFollow();
            speed = s;
        }
    } else if (GetCameraMode() == QV_CAMERA_MODE_COMBAT) {
        FaceCombatTarget(creature, server, t);
    }
    m_cDrive.m_cStartState = m_cDrive.m_cCurrentState;
    return speed;
}

// Reached only when the drive gave no displacement. Turns both the server and the client creature
// toward the last target, unless its reputation value is above 10 or the drive animation is
// blocked.
void CQVPlayerControlCamRelative::FaceCombatTarget(CQVCCreature* creature, CQVSCreature* server, float t) {
    CServerQelAppInternal* app = CServerQelAppInternal::s_pInternal;
    const uint64_t last = GetLastTarget();
    CQVSCreature* target = app != nullptr && last != kNoObject
                               ? app->GetCreatureByGameObjectID(CServerQelAppInternal::ClientToServerObjectId(last))
                               : nullptr;
    if (target == nullptr || CQVSObjectActionHandlers::GetReputation(server, target->m_idSelf, 0) > 10 ||
        creature->IsDriveAnimationBlocked()) {
        return;
    }
    float g = Yaw(target->m_vPosition - server->m_vPosition) - Yaw(server->m_vOrientation);
    // Takes the difference the short way round: 170 minus -170 is 340, which becomes -20.
    if (g > 180.0f) {
        g -= 360.0f;
    } else if (g < -180.0f) {
        g += 360.0f;
    }
    // At 900 degrees per second, a frame of 0.02 seconds turns at most 18 degrees.
    const float limit = t * kCombatTurnSpeed;
    g = g > limit ? limit : (g < -limit ? -limit : g);
    const Vector facing = YawPitchRoll(g, 0.0f, 0.0f) * server->m_vOrientation;
    server->SetOrientation(facing);
    creature->SetOrientation(facing);
}
