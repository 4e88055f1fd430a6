/*
 * Stores tracks and obstacles in the order they are added, and adds up the seconds passed to
 * Update only while m_bRunning is set, which Go does.
 */
#include "CQVMiniGame.h"

CQVMiniGame::CQVMiniGame(CQVCArea* area) : m_pArea(area), m_pCamera(nullptr), m_bRunning(0), m_fRunTime(0.0f) {}

CQVMiniGame::~CQVMiniGame() = default;

void CQVMiniGame::AddTrack(const CResRef& name, const Vector& position) {
    m_aTracks.push_back({name, position});
}

void CQVMiniGame::AddObstacle(const CResRef& name, const Vector& position) {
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
