#include "CQVMiniGame.h"

#include <algorithm>

#include "CQVMiniEnemy.h"
#include "CQVMiniGameObjectArray.h"
#include "CQVMiniObstacle.h"
#include "CQVMiniPlayer.h"

CQVMiniGame::CQVMiniGame(CQVCArea* area)
    : m_pArea(area),
      m_pCamera(nullptr),
      m_bRunning(0),
      m_fRunTime(0.0f),
      m_fNearClip(0.0f),
      m_fFarClip(0.0f),
      m_fLateralAccel(kDefaultLateralAccel),
      m_fJumpSpeed(0.0f),
      m_aPlayerPhysics{Vector(0.0f, 0.0f, 0.0f), Vector(0.0f, 0.0f, 0.0f)},
      m_pObjectArray(nullptr),
      m_pPlayer(nullptr),
      m_aUpgradeLevels{} {}

CQVMiniGame::~CQVMiniGame() {
    for (CQVMiniObstacle* obstacle : m_lObstacles) {
        FreeSlot(obstacle);
        delete obstacle;
    }
    for (CQVMiniEnemy* enemy : m_lEnemies) {
        FreeSlot(enemy);
        delete enemy;
    }
    FreeSlot(m_pPlayer);
    delete m_pPlayer;
}

void CQVMiniGame::AddTrack(const CResRef& name, const Vector& position) {
    m_aTracks.push_back({name, position});
}

void CQVMiniGame::AddProtoObstacle(const CResRef& name, const Vector& position) {
    m_aObstacles.push_back({name, position});
}

int CQVMiniGame::Load() {
    return 1;
}

void CQVMiniGame::Update(float seconds) {
    if (m_bRunning) {
        m_fRunTime += seconds;
    }
}

void CQVMiniGame::TakeSlot(CQVMiniGameObject* object) {
    if (m_pObjectArray != nullptr && object != nullptr) {
        m_pObjectArray->AddMiniGameObject(object);
    }
}

void CQVMiniGame::FreeSlot(CQVMiniGameObject* object) {
    if (m_pObjectArray != nullptr && object != nullptr) {
        m_pObjectArray->RemoveMiniGameObject(object);
    }
}

void CQVMiniGame::SetObjectArray(CQVMiniGameObjectArray* array) {
    FreeSlot(m_pPlayer);
    for (CQVMiniEnemy* enemy : m_lEnemies) {
        FreeSlot(enemy);
    }
    for (CQVMiniObstacle* obstacle : m_lObstacles) {
        FreeSlot(obstacle);
    }
    m_pObjectArray = array;
    TakeSlot(m_pPlayer);
    for (CQVMiniEnemy* enemy : m_lEnemies) {
        TakeSlot(enemy);
    }
    for (CQVMiniObstacle* obstacle : m_lObstacles) {
        TakeSlot(obstacle);
    }
}

void CQVMiniGame::SetPlayer(CQVMiniPlayer* player) {
    if (player == m_pPlayer) {
        return;
    }
    FreeSlot(m_pPlayer);
    delete m_pPlayer;
    m_pPlayer = player;
    TakeSlot(player);
}

void CQVMiniGame::AddEnemy(CQVMiniEnemy* enemy) {
    if (enemy != nullptr) {
        m_lEnemies.push_back(enemy);
        TakeSlot(enemy);
    }
}

void CQVMiniGame::AddObstacle(CQVMiniObstacle* obstacle) {
    if (obstacle != nullptr) {
        m_lObstacles.push_back(obstacle);
        TakeSlot(obstacle);
    }
}

CQVMiniEnemy* CQVMiniGame::GetEnemy(int index) const {
    return index >= 0 && index < GetEnemyCount() ? m_lEnemies[static_cast<size_t>(index)] : nullptr;
}

CQVMiniObstacle* CQVMiniGame::GetObstacle(int index) const {
    return index >= 0 && index < GetObstacleCount() ? m_lObstacles[static_cast<size_t>(index)] : nullptr;
}

void CQVMiniGame::RemoveObstacle(CQVMiniObstacle* obstacle) {
    auto it = std::find(m_lObstacles.begin(), m_lObstacles.end(), obstacle);
    if (it == m_lObstacles.end()) {
        return;
    }
    m_lObstacles.erase(it);
    FreeSlot(obstacle);
    delete obstacle;
}

void CQVMiniGame::GetClipDist(float* nearDistance, float* farDistance) const {
    if (nearDistance != nullptr) {
        *nearDistance = m_fNearClip;
    }
    if (farDistance != nullptr) {
        *farDistance = m_fFarClip;
    }
}

void CQVMiniGame::SetClipDist(float a, float b) {
    m_fNearClip = std::min(a, b);
    m_fFarClip = std::max(a, b);
}

void CQVMiniGame::SetCurPos(const Vector& position) {
    if (m_pPlayer != nullptr) {
        m_pPlayer->m_vPosition = position;
    }
}

int32_t CQVMiniGame::GetUpgradeLevel(int slot) const {
    return slot >= 0 && slot < kUpgradeSlots ? m_aUpgradeLevels[slot] : 0;
}

void CQVMiniGame::SetUpgradeLevel(int slot, int32_t level) {
    if (slot >= 0 && slot < kUpgradeSlots) {
        m_aUpgradeLevels[slot] = level;
    }
}
