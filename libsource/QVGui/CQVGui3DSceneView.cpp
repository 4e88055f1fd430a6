#include "CQVGui3DSceneView.h"

void CQVGui3DSceneView::SetExtent(const CQVGuiExtent& extent) {
    m_cScene.SetExtent(extent);
    CQVGuiControl::SetExtent(extent);
}

void CQVGui3DSceneView::Draw(float dt) {
    m_cScene.Draw(dt);
}
