#include "CQVBehaviorCameraCombat.h"

#include <algorithm>
#include <cmath>

#include "C2DA.h"
#include "CClientQelApp.h"
#include "CHitInfo.h"
#include "COzmCamera.h"
#include "COzmObject.h"
#include "COzmScene.h"
#include "CQVCCreature.h"
#include "CQVCameraOnAStick.h"
#include "CQVCameraServices.h"
#include "CQelString.h"
#include "CameraBehaviorHelpers.h"

namespace {

// Degrees beside the target the camera's heading keeps in a fight.
constexpr float kFramingOffset = 15.0f;
// The view's angle (degrees, top to bottom) without a style table.
constexpr float kDefaultViewAngle = 55.0f;
// The share of half the view's angle within which a wider side keeps the
// target.
constexpr float kFramingViewShare = 0.8f;
// Degrees a step below which a turn is no longer the player's.
constexpr float kTurnFelt = 0.01f;

float AppearanceHeight(CQVCCreature* creature) {
    CQVCCreatureAppearance* appearance = creature->GetAppearance();
    return appearance != nullptr ? appearance->GetHeight() : 0.0f;
}

}  // namespace

CQVBehaviorCameraCombat::CQVBehaviorCameraCombat(COzmObject* camera) : COzmBehavior(camera) {
    float viewAngle = kDefaultViewAngle;
    if (C2DA* table = camerabehavior::StyleTable()) {
        const auto read = [&](const char* column) {
            float value = 0.0f;
            table->GetFLOATEntry(kCombatStyleRow, CQelString(column), &value);
            return value;
        };
        m_fDistance = read("DISTANCE");
        m_fHeight = read("HEIGHT");
        m_fPitch = read("PITCH");
        m_fRotation = read("ROTATION");
        m_fSpeed = read("SPEED");
        viewAngle = read("VIEWANGLE");
    }
    if (COzmCamera* view = camera != nullptr ? camera->AsCOzmCamera() : nullptr)
        view->SetViewAngle(viewAngle);
    camerabehavior::ApplyKeyboardSpeeds(m_cYawIntegrator);
    m_bCursorCaptured = g_bMouseCameraRotateToggle ? 1 : 0;
}

CQVCCreature* CQVBehaviorCameraCombat::GetPlayerCharacter() {
    return g_cQVCameraServices.GetPlayerCharacter != nullptr ? g_cQVCameraServices.GetPlayerCharacter() : nullptr;
}

uint64_t CQVBehaviorCameraCombat::GetLastTarget() {
    return g_cQVCameraServices.GetLastTarget != nullptr ? g_cQVCameraServices.GetLastTarget() : 0x7F000000;
}

void CQVBehaviorCameraCombat::SetTurn(float degrees) {
    m_fDirectTurn = CameraRotateMode() ? degrees : 0.0f;
}

int CQVBehaviorCameraCombat::Control(float dt) {
    if (COzmBehavior::Control(dt) == 0)
        return 0;
    camerabehavior::ApplyKeyboardSpeeds(m_cYawIntegrator);
    CQVCCreature* player = GetPlayerCharacter();
    const uint64_t targetId = GetLastTarget();
    if (!m_bFramedKnown || targetId != m_oidFramed) {
        m_oidFramed = targetId;
        m_bFramedKnown = 1;
        m_bFraming = 1;
        m_bFramingSideKnown = 0;
    }
    CQVCObject* target = camerabehavior::FindObject(targetId);
    if (target == nullptr)
        target = player;
    camerabehavior::UpdateRotateCursor(m_bCursorCaptured);
    if (player == nullptr || target == nullptr)
        return 1;
    const Vector head = player->m_vPosition + Vector(0.0f, 0.0f, AppearanceHeight(player));
    float yaw = 0.0f;
    const Vector desired = CalculateDesiredLocation(player, target, dt, yaw);
    const Vector safe = DetermineSafePosition(player, desired, head);
    float rate = 0.0f;
    const float next = GetNextYaw(desired, yaw, dt, rate);
    const Vector place = GetNextPosition(safe, rate, dt);
    // Brought close by a wall, the camera looks down on the player's body
    // rather than past it (as the follow camera does).
    const float pitch = camerabehavior::PitchKeepingInView(
        place, player->m_vPosition + Vector(0.0f, 0.0f, player->GetHeadHeightOffset() * 0.5f), m_fPitch,
        camerabehavior::kKeptInViewBand);
    m_pObject->SetOrientation(YawPitchRoll(next + m_fYawShake, pitch + m_fPitchShake, 0.0f));
    m_pObject->SetPosition(place);
    return 1;
}

Vector CQVBehaviorCameraCombat::CalculateDesiredLocation(CQVCCreature* player, CQVCObject* target, float dt,
                                                         float& yaw) {
    float turn;
    if (m_fDirectTurn != 0.0f) {
        // The mouse hands its rate to the integrator, so the keys glide on
        // from it.
        m_cYawIntegrator.SetVelocity(m_fDirectTurn);
        m_fAcclTurn = 0.0f;
        turn = m_fDirectTurn;
    } else {
        const CQVPhysicsState state = m_cYawIntegrator.Update(Vector(0.0f, m_fAcclTurn, 0.0f), dt, 1, 0, 0, 0);
        turn = state.m_vPosition.y;
    }
    Quaternion q = YawPitchRoll(turn, 0.0f, 0.0f) * m_pObject->GetOrientation();
    yaw = Yaw(q);
    // The player's own turn ends the swing: the view stays where the player
    // turned it (both mouse buttons walk that way) until the next target.
    // (The key turn's integrator glides down to a standstill through
    // vanishing steps, which are no turn.)
    if (std::fabs(turn) > kTurnFelt)
        m_bFraming = 0;
    // Left alone with a target it has not yet been turned away from, the
    // camera swings round to show the target beyond the player, a little to
    // the side the camera stands on (as the follow camera frames what it is
    // told to look at), so that a fight keeps both in view.
    if (m_bFraming && target != nullptr && target != player) {
        const Vector towards = target->m_vPosition - player->m_vPosition;
        if (towards.x * towards.x + towards.y * towards.y > 0.01f) {
            float error = Yaw(towards) - yaw;
            while (error > 180.0f)
                error -= 360.0f;
            while (error < -180.0f)
                error += 360.0f;
            const float goal = error - FramingOffset(player, target, yaw + error, error);
            yaw += goal * std::min(1.0f, CameraInterpAmt1 * dt);
            q = YawPitchRoll(yaw, Pitch(q), Roll(q));
        }
    }
    Vector f = q * Vector(0.0f, 1.0f, 0.0f);
    f.z = 0.0f;
    // A camera looking exactly level has no horizontal forward axis; its
    // heading stands in.
    if (dot(f, f) < 1e-12f) {
        const float r = yaw * 0.017453292f;
        f = Vector(-std::sin(r), std::cos(r), 0.0f);
    }
    f = normalize(f);
    Vector desired = player->m_vPosition - f * m_fDistance;
    desired.z = player->m_vPosition.z + player->GetHeadHeightOffset() + m_fHeight;
    return desired;
}

float CQVBehaviorCameraCombat::FramingOffset(CQVCCreature* player, CQVCObject* target, float bearing, float error) {
    // The side the camera stands on first; then the other, then wider.
    const float side = error < 0.0f ? -kFramingOffset : kFramingOffset;
    const float offsets[] = {side, -side, side * 2.5f, -side * 2.5f, side * 4.0f, -side * 4.0f};
    COzmScene* scene = camerabehavior::Scene();
    if (scene == nullptr)
        return side;
    CHitInfo info(0, CHitInfo::kDefaultSurfaceMask, 0);
    info.m_bSkipClassifiedModels = true;
    if (COzmObject* body = player->GetModel(255, 1))
        info.m_pIgnoreList.Add(body);
    if (COzmObject* body = target->GetModel(255, 1))
        info.m_pIgnoreList.Add(body);
    const Vector seen = target->m_vPosition + Vector(0.0f, 0.0f, 0.3f);
    // A wider side shows the target only while it stays well inside the
    // view: seen from the camera's place, no further beside the heading
    // than most of half the view's height (the narrower of its angles).
    COzmCamera* view = m_pObject != nullptr ? m_pObject->AsCOzmCamera() : nullptr;
    const float viewAngle =
        view != nullptr && view->GetViewAngle() > 0.0f ? view->GetViewAngle() : kDefaultViewAngle;
    const float kept = std::cos(viewAngle * 0.5f * kFramingViewShare * 0.017453292f);
    const auto clear = [&](float offset) {
        const Vector f = YawPitchRoll(bearing - offset, 0.0f, 0.0f) * Vector(0.0f, 1.0f, 0.0f);
        Vector place = player->m_vPosition - f * m_fDistance;
        const Vector across(seen.x - place.x, seen.y - place.y, 0.0f);
        const float reach = magnitude(across);
        if (std::fabs(offset) > kFramingOffset && reach > 0.001f && dot(across, f) < kept * reach)
            return false;
        place.z = player->m_vPosition.z + player->GetHeadHeightOffset() + m_fHeight;
        info.m_bHonourIgnoreFlag = false;
        info.ClearOutput();
        Vector at;
        return scene->HitCheck(place, seen, &at, &info) == 0;
    };
    // The offset kept while the target stays in sight from it, so that
    // the swing does not hunt between sides.
    if (m_bFramingSideKnown && clear(m_fFramingSide))
        return m_fFramingSide;
    for (const float offset : offsets)
        if (clear(offset)) {
            m_fFramingSide = offset;
            m_bFramingSideKnown = 1;
            return offset;
        }
    return m_bFramingSideKnown ? m_fFramingSide : side;
}

Vector CQVBehaviorCameraCombat::DetermineSafePosition(CQVCCreature* player, Vector desired, Vector head) {
    CHitInfo info(0, CHitInfo::kDefaultSurfaceMask, 0);
    info.m_bSkipClassifiedModels = true;
    // The rays start on the player's own body, which is not in the way (a
    // body model not marked as a character would stop them at once).
    if (COzmObject* body = player != nullptr ? player->GetModel(255, 1) : nullptr)
        info.m_pIgnoreList.Add(body);
    // The body's middle, under the head, is to be seen from the place too.
    const Vector middle = player != nullptr ? (player->m_vPosition + head) * 0.5f : head;
    return camerabehavior::ClearPlace(camerabehavior::Scene(), head, desired, CameraPersonalSpace, info, &middle);
}

float CQVBehaviorCameraCombat::GetNextYaw(Vector, float yaw, float, float& rate) {
    rate = 0.0f;
    return yaw;
}

Vector CQVBehaviorCameraCombat::GetNextPosition(Vector safe, float rate, float dt) {
    const Vector camera = m_pObject->GetPosition();
    const Vector error = safe - camera;
    if (rate <= 0.001f || dot(error, error) <= 0.01f)
        return safe;
    const float distance = magnitude(error);
    return camera + error / distance * (distance / rate * dt);
}

void CQVBehaviorCameraCombat::PutAtDesiredLocation() {
    CQVCCreature* player = GetPlayerCharacter();
    CQVCObject* target = camerabehavior::FindObject(GetLastTarget());
    if (player == nullptr || target == nullptr)
        return;
    const Vector towards = target->m_vPosition - player->m_vPosition;
    const float yaw = Yaw(towards);
    const Vector desired = player->m_vPosition - normalize(towards) * m_fDistance;
    const Vector safe = DetermineSafePosition(player, desired, player->m_vPosition);
    m_pObject->SetOrientation(YawPitchRoll(yaw, m_fPitch, 0.0f));
    m_pObject->SetPosition(safe);
}
