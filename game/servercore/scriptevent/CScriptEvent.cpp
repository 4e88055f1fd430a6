#include "CScriptEvent.h"

#include <cstddef>

CScriptEvent::CScriptEvent() : m_nType(0) {}

CScriptEvent::~CScriptEvent() = default;

int CScriptEvent::SaveEvent(CResGFF*, CResStruct*) {
    return 1;
}

int CScriptEvent::LoadEvent(CResGFF*, CResStruct*) {
    return 0;
}

int32_t CScriptEvent::GetInteger(int index) const {
    return index >= 0 && static_cast<size_t>(index) < m_lstIntegers.size() ? m_lstIntegers[index] : 0;
}

void CScriptEvent::SetInteger(int index, int32_t value) {
    if (index < 0) {
        return;
    }
    if (static_cast<size_t>(index) >= m_lstIntegers.size()) {
        m_lstIntegers.resize(index + 1, 0);
    }
    m_lstIntegers[index] = value;
}

uint64_t CScriptEvent::GetObjectID(int index) const {
    return index >= 0 && static_cast<size_t>(index) < m_lstObjects.size() ? m_lstObjects[index] : 0x7F000000;
}

void CScriptEvent::SetObjectID(int index, uint64_t id) {
    if (index < 0) {
        return;
    }
    if (static_cast<size_t>(index) >= m_lstObjects.size()) {
        m_lstObjects.resize(index + 1, 0x7F000000);
    }
    m_lstObjects[index] = id;
}
