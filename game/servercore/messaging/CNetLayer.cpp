#include "CNetLayer.h"

CNetLayer::CNetLayer() {}

CNetLayer::~CNetLayer() {}

int CNetLayer::ProcessReceivedFrames(int) {
    return 1;
}

void CNetLayer::UpdateStatusLoop(unsigned) {}
