#include "CQVSModule.h"

#include "CServerAIMaster.h"

CQVSModule::CQVSModule(const CQelString& name, int fromSavedGame, uint64_t id)
    : CGameObject(OBJECT_TYPE_MODULE, id),
      m_sModuleName(name),
      m_bFromSavedGame(fromSavedGame),
      m_bSavedModuleImage(0),
      m_oidArea(INVALID_OBJECT_ID),
      m_nCurrentYear(1340),
      m_nCurrentMonth(6),
      m_nCurrentDay(1),
      m_nCurrentHour(23) {}

CQVSModule::~CQVSModule() = default;

int CQVSModule::LoadModuleStart(const CQelString&, int) {
    return 0;
}

int CQVSModule::LoadModuleInProgress(int) {
    return 0;
}

int CQVSModule::LoadModuleFinish() {
    return 0;
}

void CQVSModule::DoUpdate() {}

void CQVSModule::EventHandler(uint32_t kind, uint64_t, void* eventData, uint32_t, uint32_t) {
    CServerAIMaster::DeleteEventData(kind, eventData);
}

CQVSAreaMap* CQVSModule::GetAreaMap() {
    return nullptr;
}
