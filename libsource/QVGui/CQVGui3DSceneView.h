#pragma once
// A GUI control that shows a 3D scene (a character preview): the scene
// drawable with its models and camera. The control's own drawing and
// loading come with the in-game screens; until then it holds the scene its
// owner fills. Game thread only.
#include "CQVGuiDrawable.h"

class COzmCamera;

class CQVGui3DSceneView {
public:
    CQVGuiScene* GetScene() { return &m_cScene; }
    COzmCamera* GetCamera() const { return m_cScene.m_pCamera; }

    CQVGuiScene m_cScene;
};
