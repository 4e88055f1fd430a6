#include "CQVSDoor.h"

#include "CServerAIMaster.h"

CQVSDoor::CQVSDoor(uint64_t id) : CQVSObject(OBJECT_TYPE_DOOR, id), m_nFactionId(0) {}

CQVSDoor::~CQVSDoor() = default;

void CQVSDoor::AIUpdate() {}

void CQVSDoor::EventHandler(uint32_t eventType, uint64_t, void* eventData, uint32_t, uint32_t) {
    CServerAIMaster::DeleteEventData(eventType, eventData);
}
