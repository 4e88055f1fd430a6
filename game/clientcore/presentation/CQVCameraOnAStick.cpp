/*
 * Steers a camera that trails a target: each Control step turns the desired heading, works out a
 * place behind the target, pulls that place clear of obstacles and only then aims the camera from
 * where it ended up. Input fields feed the turn and tilt, and the style row supplies distance,
 * height and look limits. Without a look-at object the camera takes the desired heading at once;
 * with one it swings there at an eased rate. The look limits are globals shared by every instance,
 * so the last style read applies to all.
 */
#include "CQVCameraOnAStick.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "C2DA.h"
#include "CClientOptions.h"
#include "CClientQelApp.h"
#include "CGameObjectArray.h"
#include "CHitInfo.h"
#include "COzmCamera.h"
#include "COzmObject.h"
#include "COzmScene.h"
#include "CQVArea.h"
#include "CQVCArea.h"
#include "CQVCModule.h"
#include "CQVCObject.h"
#include "CQVCObjectServices.h"
#include "CQVCameraServices.h"
#include "CQVRules.h"
#include "CTwoDimArrays.h"
#include "CameraBehaviorHelpers.h"

float CameraLookUp = 30.0f;
float CameraLookDown = 30.0f;
float CameraInterpAmt1 = 2.5f;
float CameraInterpAmt2 = 7.5f;
float CameraInterpDistAmt = 0.5f;
float CameraPersonalSpace = 0.35f;

using camerabehavior::ApplyKeyboardSpeeds;
using camerabehavior::AreaStyle;
using camerabehavior::FindObject;
using camerabehavior::StyleTable;

namespace {

constexpr float kDegrees = 0.017453292f;
constexpr float kUnplaced = 3.4028235e38f;
const Vector kCameraOnAStickUp(0.0f, 0.0f, 1.0f);
const Vector kForward(0.0f, 1.0f, 0.0f);

CClientOptions* Options() {
    return g_cQVCameraServices.GetOptions != nullptr ? g_cQVCameraServices.GetOptions() : nullptr;
}

float Wrap360(float angle) {
    angle = std::fmod(angle, 360.0f);
    return angle < 0.0f ? angle + 360.0f : angle;
}

}  // namespace

int CameraRotateMode() {
    int rotate = g_bMouseCameraRotateToggle ? 1 : 0;
    if (CClientOptions* options = Options()) {
        if (options->GetGameplayFlag(CClientOptions::GAMEPLAY_MOUSE_LOOK))
            rotate = !rotate;
    }
    return rotate;
}

CQVCameraOnAStick::CQVCameraOnAStick(COzmObject* camera, COzmObject* target)
    : CQVBehaviorCamera(camera), m_pCamera(camera) {
    m_pTarget.Set(target);
    if (target != nullptr)
        AddDependency(target);
    m_nStyleRow = -1;
    ApplyKeyboardSpeeds(m_cYawIntegrator);
    // The row must be -1 before this call, and the preset pitch can be taken as the tilt only
    // after it.
    SetCameraStyle(AreaStyle());
    m_fTilt = m_fPresetPitch;
    PlaceBehindTarget(true);
    m_bFirstFrame = 1;
    m_bSnap = 0;
    // Has to follow PlaceBehindTarget, which stores a real x; the mark makes the first Control
    // place the camera again from where the target is by then.
    m_vLastTargetPosition.x = kUnplaced;
    m_oidLookAt = 0x7F000000;
    m_fTiltSpeed = 0.0f;
    m_fSavedTiltSpeed = 0.0f;
    m_bCursorCaptured = g_bMouseCameraRotateToggle ? 1 : 0;
}

CQVCameraOnAStick::CQVCameraOnAStick(CCameraSettings& settings)
    : CQVBehaviorCamera(settings.m_pCamera), m_pCamera(settings.m_pCamera) {
    m_pTarget.Set(settings.m_pTarget.Get());
    m_bFollowingBody = settings.m_bFollowingBody;
    m_fTargetHeightOffset = settings.m_fTargetHeightOffset;
    ApplyKeyboardSpeeds(m_cYawIntegrator);
    SetCameraStyle(settings.m_nStyleRow);
    m_cPitchIntegrator.m_fMaxSpeed = 200.0f;
    m_cPitchIntegrator.m_fAccelerationGain = 500.0f;
    if (m_pTarget.Get() != nullptr)
        AddDependency(m_pTarget.Get());
    m_fTilt = settings.m_fTilt;
    PlaceBehindTarget(false);
    m_bFirstFrame = 1;
    m_bSnap = 1;
    m_oidLookAt = 0x7F000000;
    m_bCursorCaptured = g_bMouseCameraRotateToggle ? 1 : 0;
}

void CQVCameraOnAStick::PlaceBehindTarget(bool takeDesired) {
    COzmObject* target = m_pTarget.Get();
    if (target == nullptr || m_pCamera == nullptr)
        return;
    const Quaternion q = target->GetOrientation();
    const Vector u = normalize(q * kCameraOnAStickUp);
    m_qDesiredOrientation = YawPitchRoll(Yaw(u) + m_fYawShake, m_fPresetPitch + m_fPitchShake, 0.0f);
    m_pCamera->SetOrientation(takeDesired ? m_qDesiredOrientation : q);
    // One unit behind and 1.5 above: a target at (10, 5, 0) facing +y gives (10, 4, 1.5). The
    // style's distance and height come in with the steps that follow.
    const Vector place = target->GetPosition() - q * kForward + Vector(0.0f, 0.0f, 1.5f);
    m_pCamera->SetPosition(place);
    m_vLastTargetPosition = place;
    m_vLastCameraPosition = place;
}

void CQVCameraOnAStick::SetCameraStyle(int row) {
    if (row == m_nStyleRow)
        return;
    C2DA* table = StyleTable();
    if (table == nullptr) {
        m_nStyleRow = -1;
        m_fDist = 6.25f;
        m_fSpeed = 20.0f;
        m_fPresetPitch = 80.0f;
        m_fHeight = 3.5f;
        return;
    }
    if (row < 0 || row >= table->GetNumRows())
        return;
    m_nStyleRow = row;
    const auto read = [&](const char* column) {
        float value = 0.0f;
        table->GetFLOATEntry(row, CQelString(column), &value);
        return value;
    };
    m_fDist = read("DISTANCE");
    m_fSpeed = read("SPEED");
    m_fPresetPitch = read("PITCH");
    CameraLookUp = read("TILTUP");
    CameraLookDown = read("TILTDOWN");
    m_fHeight = read("HEIGHT");
    m_fTiltSpeed = read("TILTSPEED");
    float viewAngle = read("VIEWANGLE");
    if (viewAngle == 0.0f)
        viewAngle = 55.0f;
    ApplyKeyboardSpeeds(m_cYawIntegrator);
    if (COzmCamera* camera = m_pCamera != nullptr ? m_pCamera->AsCOzmCamera() : nullptr)
        camera->SetViewAngle(viewAngle);
    // Kept apart from m_fDist because the view-angle compensation overwrites m_fDist every step
    // and has to start from the style's own pair.
    m_fReferenceDistance = m_fDist;
    m_fReferenceViewAngle = viewAngle;
}

int CQVCameraOnAStick::Control(float dt) {
    if (m_bViewAngleCompensation) {
        COzmCamera* camera = m_pCamera != nullptr ? m_pCamera->AsCOzmCamera() : nullptr;
        const float current = camera != nullptr ? camera->GetViewAngle() : 0.0f;
        // An orthographic camera (angle not above 0) has no size to keep.
        if (current > 0.0f && m_fReferenceViewAngle > 0.0f) {
            // Keeps the target about the same size on screen: with 6.25 at 55 degrees, a current
            // angle of 90 gives 6.25 * 0.5206 / 1, about 3.25.
            m_fDist = m_fReferenceDistance * std::tan(m_fReferenceViewAngle * 0.5f * kDegrees) /
                      std::tan(current * 0.5f * kDegrees);
        }
    }
    Control_CheckAndUpdateCameraStyle();
    if (COzmBehavior::Control(dt) == 0)
        return 1;
    COzmObject* target = m_pTarget.Get();
    if (target == nullptr) {
        // Destroys this behaviour.
        m_pObject->SetBehavior(nullptr);
        return 1;
    }
    if (m_vLastTargetPosition.x >= kUnplaced)
        Control_SetCameraInintalState();
    // The order matters: the desired place is computed from m_qDesiredOrientation, which this call
    // renews together with the rate limit and the snap flag.
    m_qDesiredOrientation = Control_UpdateCameraDesiredOrientation(m_qDesiredOrientation, dt);
    const Vector camera = m_pCamera->GetPosition();
    const Vector point = target->GetPosition() + Vector(0.0f, 0.0f, m_fTargetHeightOffset);
    const Vector desired = Control_ComputeDesiredPosition(point);
    const Vector error = desired - camera;
    const float error2 = dot(error, error);
    if (error2 > 1.0f)
        m_fPositionRate += 3.0f * dt;
    else if (error2 < 1.0f)
        m_fPositionRate -= 5.0f * dt;
    // The upper clamp comes last and wins: the limit is 0 unless an object is being framed, so the
    // rate drops to 0 otherwise. While framing it starts at 2.5 and can grow by 3 a second to 7.5,
    // which takes about 1.7 seconds.
    m_fPositionRate = std::max(m_fPositionRate, CameraInterpAmt1);
    m_fPositionRate = std::min(m_fPositionRate, m_fMaxPositionRate);
    Vector place = Control_ComputeNewCameraPosition(desired, camera, point, dt);
    place = Control_HitCheckCamera(place);
    m_pCamera->SetPosition(place);
    // Must follow SetPosition, since the aim is taken from the camera's stored position. The
    // cleared place is also what the next step measures its heading and distance from.
    m_pCamera->SetOrientation(Control_SetCameraOrientation(dt));
    m_bFirstFrame = 0;
    return 1;
}

void CQVCameraOnAStick::Control_CheckAndUpdateCameraStyle() {
    ApplyKeyboardSpeeds(m_cYawIntegrator);
}

void CQVCameraOnAStick::Control_SetCameraInintalState() {
    PlaceBehindTarget(true);
}

Quaternion CQVCameraOnAStick::Control_UpdateCameraDesiredOrientation(Quaternion q, float dt) {
    m_fMaxPositionRate = 0.0f;
    m_bSnap = 1;
    COzmObject* target = m_pTarget.Get();
    if (m_fDirectYawInput == 0.0f && m_fAcclYawInput == 0.0f) {
        CQVCObject* object = m_oidLookAt != 0x7F000000 ? FindObject(m_oidLookAt) : nullptr;
        if (object != nullptr && target != nullptr) {
            const Vector d = object->m_vPosition - target->GetPosition();
            const Vector f = q * kForward;
            const Vector side = cross(kCameraOnAStickUp, f);
            // Signed distance of the object from the line of the current heading, positive on the
            // side cross gives. Within 0.866 units the look-at ends, though this step still turns
            // to it.
            const float across = dot(side, d);
            const float offset = across < 0.0f ? -15.0f : 15.0f;
            if (std::fabs(across) < 0.866f)
                m_oidLookAt = 0x7F000000;
            // Leaves the object 15 degrees off the heading instead of dead centre: at bearing 40
            // with across positive the heading becomes 25.
            q = YawPitchRoll(Yaw(d) - offset, 0.0f, 0.0f);
            m_fMaxPositionRate = CameraInterpAmt2;
            m_bSnap = 0;
        }
    } else {
        m_oidLookAt = 0x7F000000;
    }

    const int rotate = CameraRotateMode();
    camerabehavior::UpdateRotateCursor(m_bCursorCaptured);
    const CQVCameraServices& services = g_cQVCameraServices;
    const int screenShown = services.GetScreenShown != nullptr && services.GetScreenShown();
    if (!rotate || screenShown)
        camerabehavior::ShowMouse(0x20);
    else
        camerabehavior::HideMouse(0x20);

    float turn = 0.0f;
    if (!rotate && m_fDirectYawInput == 0.0f) {
        const CQVPhysicsState state =
            m_cYawIntegrator.Update(Vector(0.0f, m_fAcclYawInput, 0.0f), dt, 1, 0, 0, 0);
        turn = state.m_vPosition.y;
    } else {
        CClientOptions* options = Options();
        const float sensitivity = options != nullptr ? options->GetMouseSenSetting() : 32.5f;
        // The direct input is divided by the sensitivity, 65 at 32.5 giving 2, and a sensitivity
        // of 0 feeds 0 rather than dividing by it. The integrator's result is dropped here: in
        // rotate mode the turn is the raw input, and the call just carries the integrator's state
        // along.
        const float scaled = sensitivity != 0.0f ? m_fDirectYawInput / sensitivity : 0.0f;
        m_cYawIntegrator.Update(Vector(0.0f, scaled, 0.0f), dt, 1, 0, 0, 0);
        m_fAcclYawInput = 0.0f;
        turn = rotate ? m_fDirectYawInput : 0.0f;
    }
    if (turn != 0.0f)
        q = YawPitchRoll(-turn, 0.0f, 0.0f) * q;
    m_fDirectYawInput = 0.0f;
    if (target != nullptr)
        m_vLastTargetPosition = target->GetPosition();
    return q;
}

Vector CQVCameraOnAStick::Control_ComputeDesiredPosition(const Vector& target) {
    return target - m_qDesiredOrientation * Vector(0.0f, m_fDist, 0.0f);
}

// Handles a crossing of zero first: 350 to 10 gives 20 and 10 to 350 gives -20. Elsewhere the
// plain difference is folded, so 100 to 290 is 190 and becomes -170. Both +180 and -180 come out
// as 180, so a half turn has one fixed direction.
float CQVCameraOnAStick::HeadingDifference(float c, float g) {
    float e;
    if (c >= 270.0f && g <= 90.0f)
        e = (360.0f - c) + g;
    else if (c <= 90.0f && g >= 270.0f)
        e = -((360.0f - g) + c);
    else
        e = g - c;
    if ((e > 179.9999f && e < 180.0001f) || (e > -180.0001f && e < -179.9999f))
        return 180.0f;
    if (e > 180.0f)
        e -= 360.0f;
    else if (e < -180.0f)
        e += 360.0f;
    return e;
}

// Works in the level plane: takes the present heading and distance to the target, moves each
// toward its goal and sets the height outright. The desired point is not used, only the desired
// orientation and m_fDist.
Vector CQVCameraOnAStick::Control_ComputeNewCameraPosition(const Vector&, const Vector& camera,
                                                           const Vector& target, float dt) {
    Vector h = camera - target;
    h.z = 0.0f;
    const float c = Wrap360(Yaw(-h));
    const float g = Wrap360(Yaw(m_qDesiredOrientation));
    const float e = HeadingDifference(c, g);
    float step;
    if (m_bFirstFrame) {
        m_bFirstFrame = 0;
        COzmObject* followed = m_pTarget.Get();
        if (followed != nullptr)
            m_qDesiredOrientation = followed->GetOrientation();
        step = Yaw(m_qDesiredOrientation);
    } else {
        step = e * m_fPositionRate * dt;
    }
    if (step > 360.0f)
        step -= 360.0f;
    else if (step < 0.0f)
        step += 360.0f;
    float heading;
    if (m_bSnap) {
        m_bSnap = 0;
        heading = g;
    } else {
        heading = c + step;
    }
    const float r = magnitude(h);
    // Closes half the gap in a step, whatever dt is: from 10 with a wanted 6.25 the reach is
    // 8.125.
    const float reach = r - (r - m_fDist) * CameraInterpDistAmt;
    Vector place = target - YawPitchRoll(heading, 0.0f, 0.0f) * Vector(0.0f, reach, 0.0f);
    place.z = target.z + m_fHeight;
    return place;
}

COzmScene* CQVCameraOnAStick::Scene() {
    const CQVCObjectServices& s = g_cQVCObjectServices;
    CQVCModule* module = s.GetModule != nullptr ? s.GetModule() : nullptr;
    return module != nullptr && module->m_pArea != nullptr ? module->m_pArea->m_pScene : nullptr;
}

Vector CQVCameraOnAStick::Control_HitCheckCamera(const Vector& proposed) {
    COzmObject* target = m_pTarget.Get();
    COzmScene* scene = Scene();
    if (target == nullptr || scene == nullptr)
        return proposed;
    Vector p = proposed;
    const Vector t = target->GetPosition() + Vector(0.0f, 0.0f, m_fTargetHeightOffset);
    Vector shortened;
    // Creatures are tested first, so the scene test works on the line they have already shortened;
    // a result of 0 leaves the proposed place as it was.
    if (g_cQVCameraServices.ShrinkLineByCreatures != nullptr &&
        g_cQVCameraServices.ShrinkLineByCreatures(t, p, &shortened))
        p = shortened;
    CHitInfo info(0, CHitInfo::kDefaultSurfaceMask, 0);
    // Without this the followed model itself could count as an obstacle, as the line starts at it.
    info.m_pIgnoreList.Add(target);
    info.m_bSkipClassifiedModels = true;
    const Vector body = target->GetPosition() + Vector(0.0f, 0.0f, m_fTargetHeightOffset * 0.5f);
    return camerabehavior::ClearPlace(scene, t, p, CameraPersonalSpace, info, &body);
}

Quaternion CQVCameraOnAStick::Control_SetCameraOrientation(float dt) {
    COzmObject* target = m_pTarget.Get();
    Vector v = target != nullptr ? target->GetPosition() - m_pCamera->GetPosition() : Vector();
    v.z = 0.0f;
    // Copied every step, so limits read from a new style act at once, on a tilt already held too:
    // with a limit of 30 a tilt of 80 becomes 30, and the pitch 120 before the view check.
    m_fUpperTiltLimit = CameraLookDown;
    m_fLowerTiltBound = CameraLookUp;
    m_fTiltRate = 100.0f;
    int rotate = CameraRotateMode();
    if (IsJoystickConnected()) {
        m_fTiltRate = 50.0f;
        rotate = 1;
    }
    if (m_fTiltInput != 0.0f && rotate) {
        // One unit of input for 0.02 seconds at rate 100 adds 2 degrees. Clearing both integrator
        // states stops momentum from earlier accelerated tilting from carrying on afterwards.
        m_fTilt += m_fTiltInput * dt * m_fTiltRate;
        m_cPitchIntegrator.m_cStartState = CQVPhysicsState();
        m_cPitchIntegrator.m_cCurrentState = CQVPhysicsState();
    } else {
        const CQVPhysicsState state =
            m_cPitchIntegrator.Update(Vector(0.0f, m_fPitchIntegratorInput, 0.0f), dt, 1, 0, 0, 0);
        m_fTilt += state.m_vPosition.y;
        m_fPitchIntegratorInput = 0.0f;
    }
    m_fTilt = std::min(m_fUpperTiltLimit, std::max(-m_fLowerTiltBound, m_fTilt));
    // A camera the walls brought close looks down on the followed body
    // more steeply than the tilt: it keeps the body's middle in the view's
    // middle band (above the HUD's bars) instead of losing it below.
    float pitch = m_fTilt + 90.0f;
    if (target != nullptr)
        pitch = camerabehavior::PitchKeepingInView(
            m_pCamera->GetPosition(), target->GetPosition() + Vector(0.0f, 0.0f, m_fTargetHeightOffset * 0.5f),
            pitch, camerabehavior::kKeptInViewBand);
    return YawPitchRoll(Yaw(v) + m_fYawShake, pitch + m_fPitchShake, 0.0f);
}

void CQVCameraOnAStick::Message(const char* text) {
    if (text == nullptr)
        return;
    while (*text == ' ' || *text == '\t')
        ++text;
    size_t length = 0;
    while (text[length] != '\0' && text[length] != ' ' && text[length] != '\t')
        ++length;
    struct Field {
        const char* keyword;
        float CQVCameraOnAStick::*field;
    };
    static const Field fields[] = {{"m_fDist", &CQVCameraOnAStick::m_fDist},
                                   {"m_fSpeed", &CQVCameraOnAStick::m_fSpeed},
                                   {"m_fPresetPitch", &CQVCameraOnAStick::m_fPresetPitch},
                                   {"m_fHeight", &CQVCameraOnAStick::m_fHeight}};
    for (const Field& f : fields) {
        // The length test rejects abbreviations: strncasecmp over three characters would take m_f
        // for m_fDist.
        if (std::strlen(f.keyword) == length && strncasecmp(text, f.keyword, length) == 0) {
            // strtof skips the blanks and yields 0 when no number follows. With view-angle
            // compensation on, m_fDist is replaced again in the next step.
            this->*f.field = std::strtof(text + length, nullptr);
            return;
        }
    }
}

// Fills what the record constructor reads back. Distance, height and preset pitch are not stored:
// they come from the style row again, so values set by Message are lost.
void CQVCameraOnAStick::SaveCameraSettings(CCameraSettings& settings) {
    settings.m_bValid = 1;
    settings.m_nKind = CCameraSettings::CAMERA_ON_STICK;
    settings.m_pCamera = m_pCamera;
    settings.m_pTarget.Set(m_pTarget.Get());
    settings.m_bFollowingBody = m_bFollowingBody;
    settings.m_nStyleRow = m_nStyleRow;
    settings.m_fTargetHeightOffset = m_fTargetHeightOffset;
    settings.m_nFreeLookVideoEffect = -1;
    settings.m_fTilt = m_fTilt;
}

void CQVCameraOnAStick::ChangeTarget(COzmObject* target, int) {
    m_fDirectYawInput = 0.0f;
    COzmObject* current = m_pTarget.Get();
    // A repeated target keeps its single dependency. A null target is stored as well, and makes a
    // later Control drop the behaviour.
    if (target != current) {
        if (current != nullptr)
            RemoveDependency(current);
        if (target != nullptr)
            AddDependency(target);
    }
    m_pTarget.Set(target);
    if (target == nullptr)
        return;
    const Quaternion q = target->GetOrientation();
    const Quaternion own = m_pCamera->GetOrientation();
    m_pCamera->SetOrientation(YawPitchRoll(Yaw(q), Pitch(own), Roll(own)));
    Vector back = -(q * kForward);
    back.z = 0.0f;
    Vector place = target->GetPosition() + normalize(back) * m_fDist;
    place.z = m_fHeight;
    m_vLastTargetPosition = place;
    m_vLastCameraPosition = place;
}

void CQVCameraOnAStick::SetLookAtTarget(CQVCObject* object) {
    // Keeps the id, not the pointer: each step without turn input looks it up afresh, and an
    // object that is no longer found is simply not framed. Null leaves the earlier look-at in
    // place.
    if (m_pTarget.Get() != nullptr && object != nullptr)
        m_oidLookAt = object->m_idSelf;
}

// Moves the camera and the desired orientation together, so the next step starts from here. While
// the unplaced mark still stands this does not last, because Control first places the camera
// behind the target.
void CQVCameraOnAStick::ResetLastPosition(const Vector& position, const Quaternion& orientation) {
    m_vLastCameraPosition = position;
    m_qDesiredOrientation = orientation;
    m_pCamera->SetPosition(position);
    m_pCamera->SetOrientation(orientation);
}

void CQVCameraOnAStick::SetCameraForScreenShot() {
    COzmObject* target = m_pTarget.Get();
    if (target == nullptr)
        return;
    Vector v = target->GetPosition() - m_pCamera->GetPosition();
    v.z = 0.0f;
    // Right above or below the target there is no level direction to look along, so the
    // orientation stays.
    if (dot(v, v) > 0.0f)
        m_pCamera->SetOrientation(YawPitchRoll(Yaw(v), m_fPresetPitch, 0.0f));
}
