#include "CScriptEvent.h"

CScriptEvent::CScriptEvent() : m_nType(0) {}

CScriptEvent::~CScriptEvent() = default;

int CScriptEvent::SaveEvent(CResGFF*, CResStruct*) {
    return 1;
}

int CScriptEvent::LoadEvent(CResGFF*, CResStruct*) {
    return 0;
}
