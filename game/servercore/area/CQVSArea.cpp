#include "CQVSArea.h"

#include "CServerAIMaster.h"

CQVSArea::CQVSArea(uint64_t id) : CGameObject(OBJECT_TYPE_AREA, id), m_oidLastExited(INVALID_OBJECT_ID) {}

CQVSArea::~CQVSArea() = default;

void CQVSArea::EventHandler(uint32_t kind, uint64_t, void* eventData, uint32_t, uint32_t) {
    CServerAIMaster::DeleteEventData(kind, eventData);
}

int CQVSArea::ComputeSafeLocation(const Vector&, float, uint64_t, int, Vector*) {
    return 0;
}

int CQVSArea::LoadArea(int) {
    return 1;
}

void CQVSArea::ClearObjects() {
    m_aGameObjects.SetSize(0);
}

int CQVSArea::AIUpdate() {
    return 0;
}

void CQVSArea::RunOnExitScript(uint64_t exitingId) {
    m_oidLastExited = exitingId;
}
