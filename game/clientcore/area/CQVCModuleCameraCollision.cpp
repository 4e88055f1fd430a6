// The client module keeps the built-in follow camera out of walls: it
// predicts this frame's camera place, tests the line from the player to it
// against the area's scene, shortens the distance to the first obstruction
// and eases it back out once the line is clear; and it looks round a newly
// followed object for a place from which it can be seen.
#include <algorithm>
#include <cmath>

#include "CGameObjectArray.h"
#include "CHitInfo.h"
#include "COzmCamera.h"
#include "COzmObject.h"
#include "COzmScene.h"
#include "CQVCAnimBase.h"
#include "CQVCArea.h"
#include "CQVCCreature.h"
#include "CQVCModule.h"
#include "CQVCObjectServices.h"

// Each collision update runs in three stages: Prepare predicts the camera place or declines, the
// segment tests turn that place into a distance from the looked-at point, and Limits and Apply
// pass the distance to the built-in follow camera and return the zoom to use. A distance of 0
// means throughout that nothing has to change. The distance held before an obstruction is kept
// between frames in one of these two records, one per procedure, so switching procedure doesn't
// mix their histories. FindClearView works apart from them, with the prediction of
// GetNextCameraPosition, and returns angles instead of moving the camera.
CQVCCameraCollisionState g_cNormalCameraCollision;
CQVCCameraCollisionState g_cPushCameraCollision;

// Zeroes both records. A zero last position makes Prepare start the smoothing afresh at the
// player, and a zero old distance means there is nothing to ease back to.
void ResetCameraCollisionState() {
    g_cNormalCameraCollision = CQVCCameraCollisionState();
    g_cPushCameraCollision = CQVCCameraCollisionState();
}

namespace {

// Steps a point just off a surface along the view line, so that the next segment doesn't start on
// the surface that was just hit.
constexpr float kNudge = 0.001f;

// Returns null when the service isn't set, the id is the invalid one or the lookup fails, so
// callers need only one test.
CQVCObject* ModuleCameraCollisionFindObject(uint64_t id) {
    const CQVCObjectServices& s = g_cQVCObjectServices;
    CGameObjectArray* table = s.GetGameObjectArray != nullptr ? s.GetGameObjectArray() : nullptr;
    CGameObject* found = nullptr;
    if (table == nullptr || id == CGameObjectArray::INVALIDOBJID ||
        table->GetGameObject(id, found) != CGameObjectArray::SUCCESS || found == nullptr) {
        return nullptr;
    }
    return found->AsQVCObject();
}

// One segment test with the record reset as every camera test sets it.
bool Hit(COzmScene* scene, CHitInfo& info, const Vector& from, const Vector& to, Vector* at) {
    info.Reset(0, CHitInfo::kDefaultSurfaceMask, 0);
    info.m_nStaticOnly = 1;
    return scene->HitCheck(from, to, at, &info) != 0;
}

// One frame of the spring that pulls the built-in follow camera.
float SpringBlend(float dt) {
    // The share of the way covered in dt, written as a half-life so that it depends on elapsed
    // time and not on the number of frames. With dt 0 it is 0 and nothing moves; with dt 0.001 it
    // is 1 - 0.5^0.75, about 0.41; at 1/60 it is already above 0.999.
    return 1.0f - std::pow(0.5f, 750.0f * dt);
}

// What both procedures start from: the looked-at point, the unit line from
// the camera to it and the predicted camera place.
struct Prepared {
    Vector target;
    Vector n;
    Vector predicted;
};

}  // namespace

// The result is the zoom the caller should go on with, which may be the one passed in, or 0. While
// a clear view is requested, neither record is touched.
float CQVCModule::UpdateCameraCollision(float dt, float zoom) {
    if (m_bClearViewRequest)
        return zoom;
    return OptionsCameraMode() == QV_CAMERA_MODE_TAILING ? UpdatePushCameraCollision(dt, zoom)
                                                           : UpdateNormalCameraCollision(dt, zoom);
}

namespace {

// 0 when the zoom is to be dropped, 1 when it passes unchanged, 2 ready.
int Prepare(CQVCModule& module, CQVCCameraCollisionState& state, float dt, float zoom, Prepared& out) {
    // Without the built-in camera both procedures return 0; the failures below return 1 and leave
    // the zoom as it came.
    if (module.BuiltInFollow() == nullptr)
        return 0;
    COzmCamera* camera = module.Camera();
    const CQVCObjectServices& s = g_cQVCObjectServices;
    CQVCCreature* player = s.GetPlayerCreature != nullptr ? s.GetPlayerCreature() : nullptr;
    if (camera == nullptr || module.m_pArea == nullptr || module.m_pArea->m_pScene == nullptr ||
        player == nullptr || player->m_pAnimBase == nullptr || player->m_pAnimBase->GetModel(255) == nullptr)
        return 1;
    const Vector position = player->m_vPosition;
    out.target = position + module.m_vFollowOffset;
    const Vector v = out.target - camera->GetPosition();
    // A camera exactly on the looked-at point gives no direction to normalize, so the frame is
    // passed over.
    if (magnitude(v) == 0.0f)
        return 1;
    out.n = normalize(v);
    // A position of exactly zero marks a record that has not been used yet. Starting at the player
    // keeps the blend below from sweeping in from the world origin.
    if (state.m_vLastPos.x == 0.0f && state.m_vLastPos.y == 0.0f && state.m_vLastPos.z == 0.0f)
        state.m_vLastPos = position;
    const float yaw = camera->GetYaw() + module.m_fTurnRate * dt;
    const float pitch = std::max(std::min(camera->GetPitch() + module.m_fTiltRate * dt, g_fMaxPitch), g_fMinPitch);
    // A positive zoom shortens the distance exponentially: zoom 2 over dt 0.5 gives the factor
    // 2^-0.5, about 0.71. The minimum is applied last, so it wins if the limits ever cross.
    const float dist =
        std::max(std::min(camera->GetDist() * std::pow(2.0f, -0.5f * dt * zoom), g_fMaxDist), g_fMinDist);
    const float blend = SpringBlend(dt);
    const Quaternion q =
        normalize(slerp(camera->GetOrientation(), YawPitchRoll(yaw, pitch, 0.0f), blend));
    state.m_vLastPos = (position + Vector(0.0f, 0.0f, 1.0f)) * blend + state.m_vLastPos * (1.0f - blend);
    out.predicted = state.m_vLastPos + (q * Vector(0.0f, 0.0f, 1.0f)) * dist;
    return 2;
}

// The last step of both procedures: applies the found distance to the
// built-in follow camera while the camera lock is on.
float Apply(CQVCModule& module, float zoom, float newZoom, float hitDist, bool keepZoom, bool clamp) {
    // With the lock off, the original zoom goes back and no setting is sent, though the caller has
    // already updated its record by then.
    if (!lockcamera(nullptr))
        return zoom;
    module.SetBuiltIn("clampdist", clamp ? 1.0f : 0.0f);
    if (hitDist > 0.0f) {
        module.SetBuiltIn("dist", hitDist);
        // A distance set here would be disturbed by a zoom in the same frame, so the zoom is
        // dropped, unless the caller is easing out along a clear line and asks to keep it.
        if (!keepZoom)
            newZoom = 0.0f;
        module.m_bCameraMoved = 1;
    }
    const float dist = module.Camera()->GetDist();
    // Zooming further against a limit already reached is cancelled: positive zoom at the minimum,
    // negative at the maximum.
    if ((newZoom > 0.0f && dist <= g_fMinDist) || (newZoom < 0.0f && dist >= g_fMaxDist))
        newZoom = 0.0f;
    return newZoom;
}

// Step 5 of both procedures: the limits.
void Limits(CQVCCameraCollisionState& state, float zoom, float hitDist, float cameraDist, float& newZoom,
            bool& clamp) {
    // Zooming in gives up the remembered distance, so the camera isn't eased back out against the
    // player's wish. This has to come before the test below, which may set the distance again.
    if (zoom > 0.0f)
        state.m_fOldDist = 0.0f;
    clamp = true;
    const bool tooClose = (hitDist == 0.0f && cameraDist < g_fMinDist) ||
                          (hitDist > 0.0f && g_fMinDist - hitDist >= 0.0001f);
    // An obstruction may force the camera nearer than the minimum. With a minimum of 5 and a hit
    // at 3, clamp goes off, the zoom is dropped and the old distance becomes at least 5, which
    // gives later clear frames a distance to ease out to.
    if (tooClose) {
        newZoom = 0.0f;
        clamp = false;
        if (state.m_fOldDist < g_fMinDist)
            state.m_fOldDist = g_fMinDist;
    }
}

}  // namespace

// Tests each stretch of the line in two passes, the second running back toward the predicted
// camera place, and it is the second pass that decides whether the stretch is blocked.
float CQVCModule::UpdateNormalCameraCollision(float dt, float zoom) {
    CQVCCameraCollisionState& state = g_cNormalCameraCollision;
    Prepared p;
    const int ready = Prepare(*this, state, dt, zoom, p);
    if (ready != 2)
        return ready == 0 ? 0.0f : zoom;
    COzmScene* scene = m_pArea->m_pScene;
    CHitInfo info(0, CHitInfo::kDefaultSurfaceMask, 0);
    const Vector& t = p.target;
    const Vector& n = p.n;
    const Vector& c = p.predicted;
    Vector x;
    Vector y;

    bool zoomOutTested = false;
    // Zooming out first checks the stretch behind the camera, as far as the maximum distance. A
    // hit on the way back puts the camera just beyond that surface, seen from the player, and
    // forgets the old distance so that no easing follows.
    if (zoom < 0.0f) {
        const Vector far = t - n * g_fMaxDist;
        bool behind;
        if (Hit(scene, info, c, far, &x))
            behind = Hit(scene, info, x + n * kNudge, c, &y);
        else
            behind = Hit(scene, info, far, c, &y);
        if (behind) {
            state.m_fOldDist = 0.0f;
            return Apply(*this, zoom, zoom, magnitude(y - n * kNudge - t), false, true);
        }
        zoomOutTested = true;
    }

    float newZoom = zoom;
    float hitDist = 0.0f;
    bool keepZoom = false;
    const float cameraDist = Camera()->GetDist();
    bool blocked;
    Vector z;
    if (Hit(scene, info, c, t, &x))
        blocked = Hit(scene, info, x - n * kNudge, c, &z);
    else
        blocked = Hit(scene, info, t, c, &z);
    if (blocked) {
        // Only the first blocked frame stores the distance. Later ones would store the already
        // shortened value, and the camera would never return to where it was.
        if (state.m_fOldDist == 0.0f)
            state.m_fOldDist = cameraDist;
        newZoom = zoomOutTested ? 0.0f : zoom;
        // Since n points from camera to player, adding the nudge places the camera on the player's
        // side of the surface.
        hitDist = magnitude(z + n * kNudge - t);
    } else if (state.m_fOldDist > 0.0f) {
        const float old = state.m_fOldDist;
        const Vector back = t - n * old;
        const bool hit = old > cameraDist ? Hit(scene, info, c, back, &x) : Hit(scene, info, back, c, &x);
        // Each frame closes 3.5 * dt of the remaining gap: from 5 back to 15 with dt 0.02 the step
        // is 5 + 10 * 0.07 = 5.7. If something stands in the stretch, the nearer of step and
        // surface is taken.
        const float step = cameraDist + (old - cameraDist) * 3.5f * dt;
        if (hit) {
            hitDist = std::min(step, magnitude(x + n * kNudge - t));
        } else {
            keepZoom = true;
            // The gap shrinks by a fraction and would never quite close, so within 0.0001 the old
            // distance is taken exactly and the easing ends. A step past the old distance, as with
            // a long dt, ends it too.
            if (step - old >= -0.0001f) {
                hitDist = old;
                state.m_fOldDist = 0.0f;
            } else {
                hitDist = step;
            }
        }
    }
    bool clamp = true;
    Limits(state, zoom, hitDist, cameraDist, newZoom, clamp);
    return Apply(*this, zoom, newZoom, hitDist, keepZoom, clamp);
}

// Differs from the normal procedure in testing once, from the player outward, so the surface
// nearest the player decides, and in having no separate check behind the camera when zooming out.
float CQVCModule::UpdatePushCameraCollision(float dt, float zoom) {
    CQVCCameraCollisionState& state = g_cPushCameraCollision;
    Prepared p;
    const int ready = Prepare(*this, state, dt, zoom, p);
    if (ready != 2)
        return ready == 0 ? 0.0f : zoom;
    COzmScene* scene = m_pArea->m_pScene;
    CHitInfo info(0, CHitInfo::kDefaultSurfaceMask, 0);
    const Vector& t = p.target;
    const Vector& n = p.n;
    const Vector& c = p.predicted;
    Vector x;
    float newZoom = zoom;
    float hitDist = 0.0f;
    bool keepZoom = false;
    const float cameraDist = Camera()->GetDist();
    if (Hit(scene, info, t, c, &x)) {
        hitDist = magnitude(x + n * kNudge - t);
        if (state.m_fOldDist == 0.0f)
            state.m_fOldDist = cameraDist;
    } else if (state.m_fOldDist > 0.0f) {
        const float old = state.m_fOldDist;
        const Vector back = t - n * old;
        const bool hit = old > cameraDist ? Hit(scene, info, c, back, &x) : Hit(scene, info, back, c, &x);
        const float step = cameraDist + (old - cameraDist) * 3.5f * dt;
        if (hit) {
            hitDist = std::min(step, magnitude(x + n * kNudge - t));
        } else {
            keepZoom = true;
            if (step >= old) {
                hitDist = old;
                state.m_fOldDist = 0.0f;
            } else {
                hitDist = step;
            }
        }
    }
    bool clamp = true;
    Limits(state, zoom, hitDist, cameraDist, newZoom, clamp);
    return Apply(*this, zoom, newZoom, hitDist, keepZoom, clamp);
}

// Makes the same kind of prediction as Prepare, but from the followed object's model and the
// module's own zoom rate. Each successful call advances m_vCameraFollowPoint, so calling it twice
// in a frame blends twice. On 0 the output is left unwritten.
int CQVCModule::GetNextCameraPosition(float dt, Vector* out) {
    COzmCamera* camera = Camera();
    CQVCObject* followed = ModuleCameraCollisionFindObject(m_oidFollowed);
    COzmObject* model = followed != nullptr ? followed->GetModel(255, 1) : nullptr;
    if (camera == nullptr || model == nullptr)
        return 0;
    const float yaw = camera->GetYaw() + m_fTurnRate * dt;
    const float pitch = std::max(std::min(camera->GetPitch() + m_fTiltRate * dt, g_fMaxPitch), g_fMinPitch);
    const float dist =
        std::max(std::min(camera->GetDist() * std::pow(2.0f, -0.5f * m_fZoomRate * dt), g_fMaxDist), g_fMinDist);
    const float blend = SpringBlend(dt);
    m_vCameraFollowPoint = (model->GetPosition() + m_vFollowOffset) * blend + m_vCameraFollowPoint * (1.0f - blend);
    const Quaternion q = normalize(slerp(camera->GetOrientation(), YawPitchRoll(yaw, pitch, 0.0f), blend));
    *out = m_vCameraFollowPoint + (q * Vector(0.0f, 0.0f, 1.0f)) * dist;
    return 1;
}

// Returns 1 with new angles only when the present view is blocked and another is clear. A 0 covers
// both a view that is already clear and a search without success, and leaves yaw and pitch
// unwritten. The automatic swing is stopped in either case.
int CQVCModule::FindClearView(float dt, float* yaw, float* pitch) {
    m_bSwinging = 0;
    m_bHoldSwing = 1;
    CQVCObject* followed = ModuleCameraCollisionFindObject(m_oidFollowed);
    if (m_pArea == nullptr || followed == nullptr)
        return 0;
    float heading;
    if (CQVCCreature* creature = followed->AsQVCCreature())
        heading = Yaw(creature->m_vStandingFacing);
    else
        heading = Yaw(followed->m_vOrientation);
    // Has to precede the prediction below, which reads the camera's angles.
    if (BuiltInFollow() != nullptr)
        SetBuiltIn("yaw", heading);
    Vector c;
    if (!GetNextCameraPosition(dt, &c) || m_pArea->m_pScene == nullptr)
        return 0;
    COzmScene* scene = m_pArea->m_pScene;
    CHitInfo info(0, CHitInfo::kDefaultSurfaceMask, 0);
    const Vector t = followed->m_vPosition + m_vFollowOffset;
    Vector at;
    if (!Hit(scene, info, c, t, &at))
        return 0;
    const float dx = c.x - t.x;
    const float dy = c.y - t.y;
    // The places circle the object at the predicted radius and height, opposite first, then the
    // two quarter turns. With the object at (0, 0) and the camera at (4, 0) they are (-4, 0), (0,
    // 4) and (0, -4). As the height stays the same, the current pitch can be returned unchanged.
    const struct {
        Vector place;
        float turn;
    } tries[3] = {{Vector(t.x - dx, t.y - dy, c.z), 180.0f},
                  {Vector(t.x - dy, t.y + dx, c.z), -90.0f},
                  {Vector(t.x + dy, t.y - dx, c.z), 90.0f}};
    COzmCamera* camera = Camera();
    for (const auto& candidate : tries) {
        if (!Hit(scene, info, candidate.place, t, &at)) {
            *yaw = camera->GetYaw() + candidate.turn;
            *pitch = camera->GetPitch();
            return 1;
        }
    }
    return 0;
}
