/*
 * Builds the small world the camera tests run in: a module with an area, a scene made of flat
 * walls and a counting camera. The constructor links these together and saves the global camera
 * limits and the player callback, and the destructor puts them back, so one test's settings do not
 * reach the next. Tests then add creatures and start the built-in follow behavior, while collision
 * rays end up in the scene's HitCheck.
 */
#include "CameraWorld.h"

#include <cmath>

#include "CHitInfo.h"
#include "COzmObject.h"
#include "CQVCArea.h"
#include "CQVCObjectServices.h"

namespace cameratest {

// Meant for one world at a time: a second one would replace this pointer, and its destructor would
// clear it.
CameraWorld* CameraWorld::s_pWorld = nullptr;
CQVCCreature* CameraWorld::s_pPlayer = nullptr;

int WallScene::HitCheck(Vector start, Vector end, Vector* hit, CHitInfo* info) {
    ++m_nTests;
    // Hits lie between 0 and 1, so 2 stands for no hit yet.
    float nearest = 2.0f;
    const Wall* met = nullptr;
    for (const Wall& wall : m_vWalls) {
        if ((wall.m_nSide > 0 && end.x <= 0.0f) || (wall.m_nSide < 0 && end.x >= 0.0f))
            continue;
        const float from = wall.m_nAxis == 1 ? start.y : start.x;
        const float span = (wall.m_nAxis == 1 ? end.y : end.x) - from;
        // A ray parallel to the wall is skipped, which also avoids a division by zero. A wall with
        // a facing stops only rays running against it.
        if (span == 0.0f || (wall.m_nFacing > 0 && span > 0.0f) || (wall.m_nFacing < 0 && span < 0.0f))
            continue;
        const float t = (wall.m_fAt - from) / span;
        // From (0, 0, 1) to (4, 0, 3), a wall at x 2 gives t = 0.5 and height 2, so it blocks if
        // its top is at least 2.
        if (t >= 0.0f && t <= 1.0f && t < nearest && start.z + (end.z - start.z) * t <= wall.m_fTop) {
            nearest = t;
            met = &wall;
        }
    }
    if (nearest > 1.0f)
        return 0;
    if (hit != nullptr)
        *hit = start + (end - start) * nearest;
    if (info != nullptr) {
        // The face toward the ray's start.
        const float span = (met->m_nAxis == 1 ? end.y - start.y : end.x - start.x) > 0.0f ? -1.0f : 1.0f;
        info->m_vHitNormal = met->m_nAxis == 1 ? Vector(0.0f, span, 0.0f) : Vector(span, 0.0f, 0.0f);
    }
    return 1;
}

CameraWorld::CameraWorld() {
    s_pWorld = this;
    m_aSavedLimits[0] = g_fMinDist;
    m_aSavedLimits[1] = g_fMaxDist;
    m_aSavedLimits[2] = g_fMinPitch;
    m_aSavedLimits[3] = g_fMaxPitch;
    ResetCameraCollisionState();
    m_pModule = new CQVCModule();
    m_cApp.m_pModule = m_pModule;
    m_pModule->m_pArea = new CQVCArea();
    m_pScene = new WallScene();
    m_pModule->m_pArea->m_pScene = m_pScene;
    m_pCamera = new CountingCamera();
    m_pModule->m_pCamera = m_pCamera->AsCOzmObject();
    // Tells the module that it owns the camera; the destructor here does not delete it.
    m_pModule->m_bOwnsCamera = 1;

    // The player creature is the in-process server's; here the test names it.
    m_pSavedPlayer = g_cQVCObjectServices.GetPlayerCreature;
    g_cQVCObjectServices.GetPlayerCreature = [] { return s_pPlayer; };
}

CameraWorld::~CameraWorld() {
    g_cQVCObjectServices.GetPlayerCreature = m_pSavedPlayer;
    s_pPlayer = nullptr;
    s_pWorld = nullptr;
    g_fMinDist = m_aSavedLimits[0];
    g_fMaxDist = m_aSavedLimits[1];
    g_fMinPitch = m_aSavedLimits[2];
    g_fMaxPitch = m_aSavedLimits[3];
    ResetCameraCollisionState();
    lockcamera("1");
}

CameraCreature* CameraWorld::AddCreature(uint64_t serverId, const Vector& position) {
    CameraCreature* creature = new CameraCreature(serverId);
    twintest::RecordingWrapper* wrapper = Enter(creature, serverId);
    wrapper->m_pModel = std::make_unique<twintest::FakeModel>();
    // The creature, its body and its model each hold a position, and all three must start out
    // equal.
    creature->m_vPosition = position;
    creature->m_cBody.SetPosition(position);
    wrapper->m_pModel->SetPosition(position);
    return creature;
}

COzmBehaviorCameraFollow* CameraWorld::BuiltIn(COzmObject* target, float yaw, float pitch, float dist) {
    m_pCamera->SetFollow(target);
    // Fetched after SetFollow, so that the values below land on the behavior now following the
    // target.
    COzmBehaviorCameraFollow* follow = m_pModule->BuiltInFollow();
    follow->m_fYaw = yaw;
    follow->m_fPitch = pitch;
    follow->m_fDist = dist;
    return follow;
}

}  // namespace cameratest
