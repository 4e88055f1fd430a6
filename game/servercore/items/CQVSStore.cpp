#include "CQVSStore.h"

#include "CServerAIMaster.h"

CQVSStore::CQVSStore(uint64_t id) : CQVSObject(OBJECT_TYPE_STORE, id) {}

CQVSStore::~CQVSStore() = default;

void CQVSStore::AIUpdate() {}

void CQVSStore::EventHandler(uint32_t eventType, uint64_t, void* eventData, uint32_t, uint32_t) {
    if (eventType == CServerAIMaster::EVENT_REMOVE_EFFECT) {
        RemoveEffectOfEvent(eventData);
    }
    CServerAIMaster::DeleteEventData(eventType, eventData);
}

int CQVSStore::LoadFromTemplate(const CResRef&, int) {
    return 1;
}

int CQVSStore::LoadStore(CResGFF*, CResStruct*, int) {
    return 1;
}
