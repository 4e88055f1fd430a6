/*
 * Moves a free camera one step at a time: turn, tilt, speed and strafe wait in fields, and Control
 * hands them to Walk or Fly by the mode it reads each step. Both scale by dt and clear turn and
 * tilt once used, but only Fly clears speed and strafe, so a walking speed lasts until it is
 * overwritten. Pitch 0 looks straight down and 90 is level.
 */
#include "CQVCameraNavigate.h"

#include <algorithm>

#include "COzmObject.h"
#include "CQVCameraServices.h"
#include "CameraBehaviorHelpers.h"

int CQVCameraNavigate::GetMode() {
    return g_cQVCameraServices.GetHSMode != nullptr ? g_cQVCameraServices.GetHSMode() : 0;
}

int CQVCameraNavigate::Control(float dt) {
    if (COzmBehavior::Control(dt) == 0)
        return 0;
    if (GetMode() == 0)
        Walk(dt);
    else
        Fly(dt);
    return 1;
}

void CQVCameraNavigate::Walk(float dt) {
    const Quaternion o = m_pObject->GetOrientation();
    const float yaw = Yaw(o) + m_fTurn * dt;
    m_fTurn = 0.0f;
    // Looking above level the backward axis points down.
    const float s = (o * Vector(0.0f, 0.0f, 1.0f)).z < 0.0f ? 1.0f : -1.0f;
    const float pitch = std::max(0.0f, Pitch(o) + m_fTilt * s * dt);
    m_fTilt = 0.0f;
    const float roll = Roll(o);
    if (m_fStrafe != 0.0f || s * m_fSpeed != 0.0f) {
        const Vector step = YawPitchRoll(yaw, pitch - 90.0f, roll) * Vector(m_fStrafe, s * m_fSpeed, 0.0f);
        m_pObject->SetPosition(m_pObject->GetPosition() + step * dt);
    }
    m_pObject->SetOrientation(YawPitchRoll(yaw, pitch, roll));
}

void CQVCameraNavigate::Fly(float dt) {
    // The gains are applied to the fields themselves, so all four must be cleared further down; a
    // speed of 2 left standing would become 10, then 50.
    m_fSpeed *= 5.0f;
    m_fStrafe *= 3.0f;
    m_fTilt *= 3.33f;
    m_fTurn *= 2.67f;
    Quaternion q = YawPitchRoll(m_fTurn * dt, 0.0f, 0.0f) * m_pObject->GetOrientation();
    m_fTurn = 0.0f;
    q = q * YawPitchRoll(0.0f, -90.0f, 0.0f);
    // The two weights add up to 1: at dt 0.02 they are 0.927 and 0.073, so a roll of 10 coming
    // from 0 gives 0.73. The result replaces the input, and the roll then holds until a new one is
    // written.
    m_fRoll = (0.967f - 2.0f * dt) * m_fPreviousRoll + (0.033f + 2.0f * dt) * m_fRoll;
    m_fPreviousRoll = m_fRoll;
    q = q * YawPitchRoll(0.0f, 0.0f, m_fRoll - Roll(q));
    const float tilt = m_fTilt * dt;
    const float after = Pitch(q) - tilt;
    // A step to straight up or down or past it is left out.
    if (after > -90.0f && after < 90.0f)
        q = q * YawPitchRoll(0.0f, -tilt, 0.0f);
    m_fTilt = 0.0f;
    q = normalize(q * YawPitchRoll(0.0f, 90.0f, 0.0f));
    m_pObject->SetOrientation(q);
    const float speed = m_fSpeed;
    const float strafe = m_fStrafe;
    m_fSpeed = 0.0f;
    m_fStrafe = 0.0f;
    if (speed != 0.0f || strafe != 0.0f)
        m_pObject->SetPosition(m_pObject->GetPosition() + (q * Vector(strafe, 0.0f, -speed)) * dt);
}

void CQVCameraNavigate::Message(const char* text) {
    struct Field {
        const char* keyword;
        float CQVCameraNavigate::*field;
    };
    static const Field fields[] = {{"turn", &CQVCameraNavigate::m_fTurn},     {"tilt", &CQVCameraNavigate::m_fTilt},
                                   {"speed", &CQVCameraNavigate::m_fSpeed},   {"raise", &CQVCameraNavigate::m_fRaise},
                                   {"strafe", &CQVCameraNavigate::m_fStrafe}, {"roll", &CQVCameraNavigate::m_fRoll}};
    for (const Field& f : fields) {
        if (camerabehavior::KeywordValue(text, f.keyword, &(this->*f.field)))
            return;
    }
}
