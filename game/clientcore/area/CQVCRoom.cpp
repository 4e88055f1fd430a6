/*
 * Puts a room's model into the scene and plays numbered loop animations on it; PlayAnimation does
 * nothing until SpawnRoom has stored a model.
 */
#include "CQVCRoom.h"

#include <cstdio>

#include "COzmObject.h"
#include "COzmScene.h"

COzmObject* CQVCRoom::SpawnRoom(COzmScene* scene) {
    if (m_bNullRoom || scene == nullptr) {
        return nullptr;
    }
    char name[CResRef::kLength + 1];
    m_cModelName.CopyToString(name);
    m_pModel = scene->SpawnRoom(name, m_vPosition, m_qOrientation);
    if (m_pModel != nullptr) {
        m_pOzmRoom = scene->FindRoom(name);
    }
    return m_pModel;
}

void CQVCRoom::PlayAnimation(int loop) {
    if (m_pModel == nullptr) {
        return;
    }
    char name[32];
    // Single digits are padded: 7 gives "scriptloop07", 12 gives "scriptloop12".
    std::snprintf(name, sizeof(name), loop <= 9 ? "scriptloop0%d" : "scriptloop%d", loop);
    m_pModel->PlayAnimation("null", 1.0f, 8, 0.0f);
    m_pModel->PlayAnimation(name, 1.0f, 8, 0.0f);
}
