/*
 * Puts the camera at a hook on the target's model and lets the player tilt it within limits. The
 * heading comes from the hook on each step, while the pitch is kept here and fed by a direct input
 * or, without one, by an accelerating input through an integrator. Construction loads the speeds
 * and limits and switches a video effect on; destruction switches it off.
 */
#include "CQVCameraFreeLook.h"

#include <algorithm>
#include <initializer_list>

#include "C2DA.h"
#include "COzmObject.h"
#include "CQVCameraServices.h"
#include "CQelString.h"
#include "CameraBehaviorHelpers.h"

CQVCameraFreeLook::CQVCameraFreeLook(COzmObject* camera, COzmObject* target, int videoEffect)
    : CQVBehaviorCamera(camera), m_pCamera(camera), m_nVideoEffect(videoEffect) {
    if (target != nullptr)
        AddDependency(target);
    m_pTarget.Set(target);
    Start();
}

CQVCameraFreeLook::CQVCameraFreeLook(CCameraSettings& settings)
    : CQVBehaviorCamera(settings.m_pCamera),
      m_pCamera(settings.m_pCamera),
      m_nVideoEffect(settings.m_nFreeLookVideoEffect) {
    m_pTarget.Set(settings.m_pTarget.Get());
    Start();
}

// Both constructors end here, after m_nVideoEffect is set, and the destructor undoes the effect.
void CQVCameraFreeLook::Start() {
    UpdateCamraStyle();
    if (g_cQVCameraServices.EnableVideoEffect != nullptr)
        g_cQVCameraServices.EnableVideoEffect(m_nVideoEffect);
    m_cPitchIntegrator.m_fMaxSpeed = 200.0f;
    m_cPitchIntegrator.m_fAccelerationGain = 500.0f;
}

CQVCameraFreeLook::~CQVCameraFreeLook() {
    if (g_cQVCameraServices.DisableVideoEffect != nullptr)
        g_cQVCameraServices.DisableVideoEffect();
    m_pTarget.Set(nullptr);
}

void CQVCameraFreeLook::UpdateCamraStyle() {
    C2DA* table = camerabehavior::StyleTable();
    // Without a table only the speeds get a fallback; the look limits keep the values they had.
    if (table == nullptr) {
        m_fRotateSpeed = 60.0f;
        m_fTiltSpeed = 60.0f;
        return;
    }
    const int row = camerabehavior::AreaStyle();
    table->GetFLOATEntry(row, CQelString("FL_PC_TiltSpeed"), &m_fTiltSpeed);
    table->GetFLOATEntry(row, CQelString("FL_PC_RotateSpeed"), &m_fRotateSpeed);
    table->GetFLOATEntry(row, CQelString("FL_LOOKUP"), &m_fLookUp);
    table->GetFLOATEntry(row, CQelString("FL_LOOKDOWN"), &m_fLookDown);
}

void CQVCameraFreeLook::HookPlace(COzmObject* target, Vector& position, Quaternion& orientation) {
    // The first part found wins, so a model can offer a separate place for free look. Results go
    // into locals first, so a failed lookup cannot disturb the caller's values.
    for (const char* part : {"FreeLookHook", "CameraHook"}) {
        Vector p;
        Quaternion q;
        if (target->GetPartPosition(part, p, q)) {
            position = p;
            orientation = q;
            return;
        }
    }
    Vector p;
    Quaternion q;
    // The root is the last resort, and the camera is raised 2 units above it.
    if (target->GetPartPosition("root", p, q)) {
        position = p;
        orientation = q;
    }
    position.z += 2.0f;
}

int CQVCameraFreeLook::Control(float dt) {
    // Still 1 when the base step gives 0; the camera is just not moved.
    if (COzmBehavior::Control(dt) == 0)
        return 1;
    camerabehavior::HideMouse(0x20);
    COzmObject* target = m_pTarget.Get();
    // A body that has gone leaves the camera where it is.
    if (target == nullptr || m_pCamera == nullptr)
        return 1;
    Vector position;
    Quaternion orientation;
    HookPlace(target, position, orientation);
    m_pCamera->SetPosition(position);

    // Direct input wins over the accelerating one. An input of 1 at 60 degrees a second over 0.02
    // seconds adds 1.2 degrees.
    if (m_fTiltInput != 0.0f) {
        // The direct input drops the glide, and the held input that fed
        // it, so that releasing the direct input starts from rest.
        m_fPitch += m_fTiltInput * dt * m_fTiltSpeed;
        m_cPitchIntegrator.m_cStartState = CQVPhysicsState();
        m_cPitchIntegrator.m_cCurrentState = CQVPhysicsState();
        m_cPitchIntegrator.m_vPreviousInput = Vector();
    } else {
        const CQVPhysicsState state =
            m_cPitchIntegrator.Update(Vector(0.0f, m_fAcclTiltInput, 0.0f), dt, 1, 0, 0, 0);
        // The integrator's position is used as this step's change in pitch and added to the total.
        m_fPitch += state.m_vPosition.y;
        // Used up by the step, so the input must be set again before each step for the tilt to
        // keep accelerating.
        m_fAcclTiltInput = 0.0f;
    }
    if (m_fPitch < -180.0f)
        m_fPitch += 360.0f;
    if (m_fPitch > 180.0f)
        m_fPitch -= 360.0f;
    // m_fLookDown is a positive angle below the horizon: limits of 45 up and 30 down turn 50 into
    // 45 and -40 into -30.
    m_fPitch = std::min(m_fLookUp, std::max(-m_fLookDown, m_fPitch));
    // m_fPitch is 0 at the horizon, while a camera pitch of 0 looks straight down, hence the 90.
    // The shakes are added only here, so they neither build up in m_fPitch nor get clamped.
    m_pCamera->SetOrientation(YawPitchRoll(Yaw(orientation) + m_fYawShake, m_fPitch + 90.0f + m_fPitchShake, 0.0f));
    return 1;
}
