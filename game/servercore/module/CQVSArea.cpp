/*
 * Hands the data of incoming events to the AI master for deletion, and returns 0 for a
 * safe-location request.
 */
#include "CQVSArea.h"

#include "CServerAIMaster.h"

CQVSArea::CQVSArea(uint64_t id) : CGameObject(OBJECT_TYPE_AREA, id) {}

CQVSArea::~CQVSArea() = default;

void CQVSArea::EventHandler(uint32_t kind, uint64_t, void* eventData, uint32_t, uint32_t) {
    CServerAIMaster::DeleteEventData(kind, eventData);
}

int CQVSArea::ComputeSafeLocation(const Vector&, float, uint64_t, int, Vector*) {
    return 0;
}
