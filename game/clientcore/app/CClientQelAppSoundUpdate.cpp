// Once a frame the sound listener takes the camera's place, drawn toward
// what the camera follows, and the sound engine renders.
#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "COzmObject.h"
#include "CQVCCreature.h"
#include "CQVCModule.h"
#include "CQVCameraOnAStick.h"
#include "CQVMiniGame.h"
#include "CQVParty.h"
#include "CQelSound.h"
#include "Quaternion.h"

namespace {

// How far the listener moves from the camera toward the point it follows.
constexpr float kTowardTarget = 0.75f;

// Each axis blends on its own as from + 0.75 * (to - from): with from.x 0 and to.x 8 the result is
// 6, three quarters of the way.
Vector Toward(const Vector& from, const Vector& to) {
    return Vector(from.x + kTowardTarget * (to.x - from.x), from.y + kTowardTarget * (to.y - from.y),
                  from.z + kTowardTarget * (to.z - from.z));
}

}  // namespace

// Both vectors come straight from the rotation matrix of q, which must have unit length: forward
// is the third column negated, up is the second column. With w = 1 and the rest 0 this gives
// forward (0, 0, -1) and up (0, 1, 0).
void CClientQelAppInternal::ListenerAxes(const Quaternion& q, Vector* forward, Vector* up) {
    *forward = Vector(-2.0f * (q.w * q.y + q.x * q.z), -2.0f * (q.y * q.z - q.w * q.x),
                      -(1.0f - 2.0f * (q.x * q.x + q.y * q.y)));
    *up = Vector(2.0f * (q.x * q.y - q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z), 2.0f * (q.y * q.z + q.w * q.x));
}

// The outputs are written only once both early tests have passed, so a result of 0 leaves them as
// the caller had them.
int CClientQelAppInternal::ListenerPlace(Vector* position, Vector* forward, Vector* up) {
    CQVCModule* module = m_pModule;
    COzmObject* camera = module != nullptr ? module->m_pCamera : nullptr;
    if (camera == nullptr)
        return 0;
    CQVMiniGame* miniGame = module->GetMiniGame();
    // Either a mini game with a player or a player creature is enough to go on.
    if ((miniGame == nullptr || miniGame->GetPlayer() == nullptr) && GetPlayerCreature() == nullptr)
        return 0;
    *position = camera->GetPosition();
    ListenerAxes(camera->GetOrientation(), forward, up);
    COzmBehavior* behavior = camera->GetBehavior(-1);
    const int type = behavior != nullptr ? behavior->GetType() : 0;
    CQVCCreature* leader = type == QV_CAMERA_COMBAT ? PartyCreature(0) : nullptr;
    // The type test is what makes the cast below valid. A follow camera without a target leaves
    // the listener at the camera and does not try the dialog case.
    if (type == QV_CAMERA_FOLLOW) {
        CQVCameraOnAStick* follow = static_cast<CQVCameraOnAStick*>(behavior);
        if (COzmObject* target = follow->m_pTarget.Get()) {
            Vector raised = target->GetPosition();
            raised.z += follow->m_fTargetHeightOffset;
            *position = Toward(*position, raised);
        }
    } else if (leader != nullptr) {
        Vector raised = leader->m_vPosition;
        raised.z += leader->GetHeadHeightOffset();
        *position = Toward(*position, raised);
    } else if (m_pInGameGui != nullptr && m_pInGameGui->GetGlobalDialogState() != 0 &&
               m_pInGameGui->m_fDialogMicRange > 0.0f) {
        // This pushes the listener along the view direction, so ListenerAxes must have filled
        // forward before.
        const float range = m_pInGameGui->m_fDialogMicRange;
        *position = Vector(position->x + range * forward->x, position->y + range * forward->y,
                           position->z + range * forward->z);
    }
    return 1;
}

// Rendering goes on even when ListenerPlace returns 0; the listener is then simply not set this
// frame.
void CClientQelAppInternal::UpdateSoundEngine() {
    if (g_pQelSound == nullptr)
        return;
    Vector position;
    Vector forward;
    Vector up;
    if (ListenerPlace(&position, &forward, &up)) {
        g_pQelSound->SetListenerPosition(position);
        g_pQelSound->SetListenerOrientation(forward, up);
    }
    g_pQelSound->Render();
}
