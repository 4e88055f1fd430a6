#include "CQVSTrigger.h"

#include "CServerAIMaster.h"

CQVSTrigger::CQVSTrigger(uint64_t id) : CQVSObject(OBJECT_TYPE_TRIGGER, id), m_nFactionId(0) {}

CQVSTrigger::~CQVSTrigger() = default;

void CQVSTrigger::AIUpdate() {}

void CQVSTrigger::EventHandler(uint32_t eventType, uint64_t, void* eventData, uint32_t, uint32_t) {
    CServerAIMaster::DeleteEventData(eventType, eventData);
}
