#include "CQVSCreature.h"

#include "CServerAIMaster.h"

CQVSCreature::CQVSCreature(uint64_t id) : CQVSObject(kObjectType, id), m_nMovementState(1) {}

CQVSCreature::~CQVSCreature() = default;

void CQVSCreature::AIUpdate() {}

void CQVSCreature::EventHandler(uint32_t eventType, uint64_t, void* eventData, uint32_t, uint32_t) {
    CServerAIMaster::DeleteEventData(eventType, eventData);
}

int CQVSCreature::WalkUpdateLocation_QuickWalk(int) {
    return ACTION_IN_PROGRESS;
}
