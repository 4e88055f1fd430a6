#include "CQVSEncounter.h"

#include "CServerAIMaster.h"

CQVSEncounter::CQVSEncounter(uint64_t id) : CQVSObject(OBJECT_TYPE_ENCOUNTER, id), m_nFactionId(0) {}

CQVSEncounter::~CQVSEncounter() = default;

void CQVSEncounter::AIUpdate() {}

void CQVSEncounter::EventHandler(uint32_t eventType, uint64_t, void* eventData, uint32_t, uint32_t) {
    CServerAIMaster::DeleteEventData(eventType, eventData);
}
