/*
 * Aims and fires an enemy's gun. CQVMGBehaviorTrack::Control glues the gun, measures the target in
 * the gun's own frame and turns the gun by the held angles; CQVMGBehaviorTrackAndFire::Control
 * calls it first and then reads m_bAimed to decide on a shot. After a 0 the behaviour may already
 * be gone, so the second returns without touching its fields.
 */
#include "CQVMGBehaviorTrack.h"

#include <cmath>

#include "COzmObject.h"
#include "CQVMiniGameServices.h"
#include "Quaternion.h"

namespace {
const uint8_t kAimedFireSoundGroup = 24;

// The angle held to the spread times the angle's sign (a spread of -1
// holds it at 1 degree against its sign); false when it had to be held.
bool HoldToSpread(float& angle, float spread) {
    if (std::fabs(angle) > spread) {
        angle = angle < 0.0f ? -spread : spread;
        return false;
    }
    return true;
}
}  // namespace

CQVMGBehaviorTrack::CQVMGBehaviorTrack(COzmObject* gun, COzmObject* object, COzmPart* part,
                                       COzmObject* target)
    : COzmBehaviorAttach(gun, object, part), m_pTarget(target) {
    if (target != nullptr) {
        AddDependency(target);
    }
}

int CQVMGBehaviorTrack::Control(float dt) {
    // Cleared before the early returns, so a target out of range can't leave the last aim
    // standing.
    m_bAimed = 0;
    if (!COzmBehaviorAttach::Control(dt)) {
        return 0;
    }
    COzmObject* target = m_pTarget.Get();
    if (target == nullptr) {
        // Dropping the behaviour ends it: nothing of it is touched after.
        m_pObject->SetBehavior(nullptr);
        return 0;
    }
    const Quaternion turn = m_pObject->GetOrientation();
    const Quaternion back = conjugate(turn);
    const Vector origin = m_pObject->GetPosition() + back * m_vAimOffset;
    const Vector line = back * (target->GetPosition() - origin);
    const float radius = m_cParameters.m_fSensingRadius;
    // Compares squares: with a radius of 10, a distance of 11 gives 121 > 100, and the gun keeps
    // its orientation.
    if (dot(line, line) > radius * radius) {
        return 1;
    }
    float pitch = 0.0f;
    float yaw = 0.0f;
    if (dot(line, line) > 0.0f) {
        pitch = Pitch(line);
        yaw = Yaw(line);
    }
    // True means the angle was inside its spread: at a spread of 30, a yaw of 40 becomes 30 and
    // the gun turns without being aimed.
    const bool yawHeld = HoldToSpread(yaw, m_cParameters.m_fHorizontalSpread);
    const bool pitchHeld = HoldToSpread(pitch, m_cParameters.m_fVerticalSpread);
    m_bAimed = yawHeld && pitchHeld ? 1 : 0;
    m_pObject->SetOrientation(YawPitchRoll(yaw, -pitch, Roll(turn)) * turn);
    return 1;
}

int CQVMGBehaviorTrackAndFire::Control(float dt) {
    if (!CQVMGBehaviorTrack::Control(dt)) {
        return 0;
    }
    if (m_fCoolDown > 0.0f) {
        m_fCoolDown = m_fCoolDown > dt ? m_fCoolDown - dt : 0.0f;
    }
    if (m_bAimed && m_fCoolDown == 0.0f) {
        m_fCoolDown = m_fRateOfFire;
        m_pObject->PlayAnimation("fire", 1.0f, 0x1, 0.0f);
        m_pObject->PlayAnimation("ready", 1.0f, 0x20, 0.0f);
        if (m_cFireSound.IsValid() && g_cQVMiniGameServices.PlaySound3D != nullptr) {
            g_cQVMiniGameServices.PlaySound3D(m_cFireSound, m_pObject->GetPosition(), kAimedFireSoundGroup);
        }
    }
    return 1;
}
