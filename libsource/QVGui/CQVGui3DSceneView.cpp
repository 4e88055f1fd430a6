#include "CQVGui3DSceneView.h"

int32_t g_bDo3DGUIs = 1;

void CQVGui3DSceneView::SetExtent(const CQVGuiExtent& extent) {
    m_cScene.SetExtent(extent);
    CQVGuiControl::SetExtent(extent);
}

void CQVGui3DSceneView::Draw(float dt) {
    m_cScene.Draw(dt);
}
