#include "CQVSPlaceable.h"

#include "CServerAIMaster.h"

CQVSPlaceable::CQVSPlaceable(uint64_t id) : CQVSObject(OBJECT_TYPE_PLACEABLE, id), m_nFactionId(0) {}

CQVSPlaceable::~CQVSPlaceable() = default;

void CQVSPlaceable::AIUpdate() {}

void CQVSPlaceable::EventHandler(uint32_t eventType, uint64_t, void* eventData, uint32_t, uint32_t) {
    CServerAIMaster::DeleteEventData(eventType, eventData);
}
