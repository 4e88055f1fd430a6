/*
 * Moves the camera in a circle around a body, easing heading, pitch and distance toward goals on
 * each step. SetTarget takes the starting heading from the camera's present place, and Control
 * advances the goal, blends the current orientation toward it, places the camera on a sphere
 * around a look point and shortens the shot at obstacles. Message changes the goals and rates
 * while it runs.
 */
#include "CQVCameraDeath.h"

#include <cmath>

#include "CHitInfo.h"
#include "COzmObject.h"
#include "COzmScene.h"
#include "CameraBehaviorHelpers.h"

namespace {

// value + 360 n for the least n >= 0 with value + 360 n >= floor.
float RaiseToAtLeast(float value, float floor) {
    // Example: value 10 and floor 300 need 290 more, which rounds up to one turn and gives 370.
    if (!(value < floor))
        return value;
    return value + 360.0f * std::ceil((floor - value) / 360.0f);
}

}  // namespace

CQVCameraDeath::CQVCameraDeath(COzmObject* camera, COzmObject* target) : CQVBehaviorCamera(camera) {
    SetTarget(target);
}

void CQVCameraDeath::SetTarget(COzmObject* body) {
    // The dependency follows the target, so the old body's must go before the pointer is replaced.
    if (COzmObject* old = m_pTarget.Get())
        RemoveDependency(old);
    if (body != nullptr) {
        AddDependency(body);
        m_yaw = Yaw(body->GetPosition() - m_pObject->GetPosition());
        m_fLookHeight = 0.75f;
    }
    m_pTarget.Set(body);
}

int CQVCameraDeath::Control(float dt) {
    if (COzmBehavior::Control(dt) == 0)
        return 0;
    COzmObject* body = m_pTarget.Get();
    // Leaves before any easing, so the heading goal and look height stand still too while another
    // behaviour has the camera.
    if (m_pObject->GetBehavior(-1) != this || body == nullptr)
        return 1;
    // A fraction per step, not scaled by dt: with the defaults 0.75 becomes 0.7425 after one step.
    // The heading goal below does use dt, and 30 degrees a second makes a circle in 12 seconds.
    m_fLookHeight += (m_fLookHeightGoal - m_fLookHeight) * m_fLookHeightRate;
    m_yaw += dt * m_speedYaw;
    if (m_yaw >= 360.0f)
        m_yaw -= 360.0f;
    else if (m_yaw < 0.0f)
        m_yaw += 360.0f;
    // A tuned value far outside one turn is brought in all at once.
    if (!(m_yaw >= 0.0f && m_yaw < 360.0f))
        m_yaw = std::isfinite(m_yaw) ? m_yaw - 360.0f * std::floor(m_yaw / 360.0f) : 0.0f;

    // The current heading is raised by whole turns, so the orbit goes on
    // the same way across the goal's wrap.
    const Quaternion current = m_pObject->GetOrientation();
    // Example: with a goal of 200 and a current heading of -170 the floor is -160, so the heading
    // becomes 190 and half the error brings it to 195.
    const float c = RaiseToAtLeast(Yaw(current), m_yaw - 360.0f);
    // The default of 90 gives 0, straight down; 120 gives -30, which becomes 330.
    float g = 90.0f - m_desiredPitch;
    if (g < 0.0f)
        g += 360.0f;
    const float p = RaiseToAtLeast(Pitch(current), g);
    const Quaternion q = YawPitchRoll(c + (m_yaw - c) * m_logYaw, p + (g - p) * m_logPitch, 0.0f);

    const Vector bodyAt = body->GetPosition();
    const float d = magnitude(bodyAt - m_pObject->GetPosition());
    // With a distance of 7, a goal of 3 and a rate of 0.5 the reach is 5.
    const float reach = d + (m_desiredDistance - d) * m_logDistance;
    const Vector look = bodyAt + Vector(0.0f, 0.0f, m_fLookHeight);
    Vector place = look + (q * Vector(0.0f, 0.0f, 1.0f)) * reach;

    if (COzmScene* scene = camerabehavior::Scene()) {
        CHitInfo info(0, CHitInfo::kDefaultSurfaceMask, 0);
        info.m_pIgnoreList.Add(body);
        info.m_bSkipClassifiedModels = true;
        info.m_bHonourIgnoreFlag = true;
        Vector at;
        // The ray runs 0.25 past the camera's place, so a wall just behind it counts as well, and
        // a hit puts the camera 0.25 off the surface along its normal.
        if (scene->HitCheck(look, place + normalize(place - look) * 0.25f, &at, &info) != 0)
            place = at + info.m_vHitNormal * 0.25f;
    }
    m_pObject->SetPosition(place);
    m_pObject->SetOrientation(q);
    return 1;
}

void CQVCameraDeath::Message(const char* text) {
    struct Field {
        const char* keyword;
        float CQVCameraDeath::*field;
    };
    // A field can be tuned only if it is listed here; text that matches no keyword is ignored.
    static const Field fields[] = {{"m_yaw", &CQVCameraDeath::m_yaw},
                                   {"m_speedYaw", &CQVCameraDeath::m_speedYaw},
                                   {"m_desiredPitch", &CQVCameraDeath::m_desiredPitch},
                                   {"m_desiredDistance", &CQVCameraDeath::m_desiredDistance},
                                   {"m_logYaw", &CQVCameraDeath::m_logYaw},
                                   {"m_logPitch", &CQVCameraDeath::m_logPitch},
                                   {"m_logDistance", &CQVCameraDeath::m_logDistance}};
    for (const Field& f : fields) {
        if (camerabehavior::KeywordValue(text, f.keyword, &(this->*f.field)))
            return;
    }
}
