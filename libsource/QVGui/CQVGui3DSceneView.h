#pragma once
// A GUI control that shows a 3D scene (a character preview): the scene's
// models and the camera it is seen through. The control's drawing and
// loading come with the in-game screens; until then it holds what its
// owner hands it. Game thread only.
#include <vector>

class COzmCamera;
class COzmObject;

class CQVGuiScene {
public:
    // The scene's model of that index; null past the models.
    COzmObject* GetModel(int index) const {
        return index >= 0 && index < static_cast<int>(m_lstModels.size()) ? m_lstModels[index] : nullptr;
    }
    // Not owned.
    std::vector<COzmObject*> m_lstModels;
};

class CQVGui3DSceneView {
public:
    CQVGuiScene* GetScene() { return &m_cScene; }
    COzmCamera* GetCamera() const { return m_pCamera; }

    CQVGuiScene m_cScene;
    // Not owned; null without a camera.
    COzmCamera* m_pCamera = nullptr;
};
