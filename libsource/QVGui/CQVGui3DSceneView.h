#pragma once
// A control that shows a 3D scene (models seen through a camera) in its
// extent: the scene drawable with its scene, camera and models, which it
// owns. Screens fill the scene through the drawable. Game thread only.
#include <cstdint>

#include "CQVGuiControl.h"
#include "CQVGuiDrawable.h"

class COzmCamera;

// The 3D scenes inside GUI screens are set up and drawn: 1 at start.
extern int32_t g_bDo3DGUIs;

class CQVGui3DSceneView : public CQVGuiControl {
public:
    void SetExtent(const CQVGuiExtent& extent) override;
    // Animates the scene by the frame time and draws it in a viewport on
    // the extent.
    void Draw(float dt) override;

    CQVGuiScene* GetScene() { return &m_cScene; }
    COzmCamera* GetCamera() const { return m_cScene.m_pCamera; }
    // When the camera follows its target (behaviour 1002), it follows in
    // world axes at that height above the target; 0 without that
    // behaviour.
    int FollowTargetAtHeight(float height);

    CQVGuiScene m_cScene;
};
