/*
 * Stores the application it is given and otherwise answers with fixed results: success from the
 * calls that return a status, and null for every player's record.
 */
#include "CNetLayer.h"

CNetLayer::CNetLayer() : m_pApplication(nullptr) {}

CNetLayer::~CNetLayer() {}

int CNetLayer::Initialize(CBaseQelApp* application) {
    m_pApplication = application;
    return 1;
}

int CNetLayer::StartServerMode(const CQelString&, uint32_t) {
    return 1;
}

void CNetLayer::EndServerMode() {}

void CNetLayer::ShutDown() {}

int CNetLayer::ProcessReceivedFrames(int) {
    return 1;
}

void CNetLayer::UpdateStatusLoop(unsigned) {}

CNetLayerPlayerInfo* CNetLayer::GetPlayerInfo(uint32_t) {
    return nullptr;
}
