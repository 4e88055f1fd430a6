/*
 * Keeps a level's ids and hands them out in turn. GetNextObject steps before it reads, so a new
 * list of three serves indexes 1, 2, 0; RemoveObject leaves the position alone.
 */
#include "CServerAIList.h"

#include "CGameObject.h"
#include "CServerAIMaster.h"

CServerAIList::CServerAIList() : m_nPosition(0) {}

void CServerAIList::AddObject(uint64_t id, int isCreature) {
    if (m_aoGameObjects.Contains(id) != 0) {
        return;
    }
    m_aoGameObjects.Add(id);
    if (isCreature) {
        m_aoCreatures.Add(id);
    }
}

int CServerAIList::RemoveObject(uint64_t id) {
    m_aoGameObjects.Remove(id);
    m_aoCreatures.Remove(id);
    return 1;
}

CQVSObject* CServerAIList::GetNextObject(CServerAIMaster* master) {
    if (m_aoGameObjects.m_nCount == 0) {
        return nullptr;
    }
    ++m_nPosition;
    if (m_nPosition < 0 || m_nPosition >= m_aoGameObjects.m_nCount) {
        m_nPosition = 0;
    }
    uint64_t id = m_aoGameObjects[m_nPosition];
    if (master->GetGameObject(id) == nullptr) {
        // A stale id would stop this level in every frame.
        m_aoGameObjects.DelIndex(m_nPosition);
        m_aoCreatures.Remove(id);
        // The next entry has moved into the freed index, so step back for the coming increment:
        // with index 2 removed the position becomes 1, and the next call reads 2 again.
        --m_nPosition;
        return nullptr;
    }
    return master->GetServerObject(id);
}

CQVSObject* CServerAIList::GetObjectAtPosition(CServerAIMaster* master, int index) {
    if (index < 0 || index >= m_aoGameObjects.m_nCount) {
        return nullptr;
    }
    return master->GetServerObject(m_aoGameObjects[index]);
}
