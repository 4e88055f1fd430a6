/*
 * Passes the extent and frame time to the owned scene drawable, and adjusts the follow behaviour
 * of its camera.
 */
#include "CQVGui3DSceneView.h"

#include "COzmBehavior.h"
#include "COzmCamera.h"
#include "Vector.h"

namespace {

constexpr int kCameraFollow = 1002;

}  // namespace

int32_t g_bDo3DGUIs = 1;

void CQVGui3DSceneView::SetExtent(const CQVGuiExtent& extent) {
    m_cScene.SetExtent(extent);
    CQVGuiControl::SetExtent(extent);
}

void CQVGui3DSceneView::Draw(float dt) {
    m_cScene.Draw(dt);
}

int CQVGui3DSceneView::FollowTargetAtHeight(float height) {
    COzmCamera* camera = GetCamera();
    COzmBehavior* behaviour = camera != nullptr ? camera->GetBehavior(kCameraFollow) : nullptr;
    // The type check guards the static_cast below, which checks nothing itself; without a camera,
    // behaviour is null and this returns 0 too.
    if (behaviour == nullptr || behaviour->GetType() != kCameraFollow)
        return 0;
    auto* follow = static_cast<COzmBehaviorAttachTranslate*>(behaviour);
    follow->m_bWorldAxes = 1;
    follow->m_vTranslation = Vector(0.0f, 0.0f, height);
    return 1;
}
