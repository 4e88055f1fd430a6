/*
 * Sets up a room as a leaf with its own record and destroys what it owns.
 */
#include "COzmRoom.h"

#include <cstring>

#include "COzmObject.h"
#include "Gob.h"
#include "nodedata.h"

COzmRoom::COzmRoom(const char* name) : BSPNode(Vector(0.0f, 0.0f, 1.0f), 0.0f) {
    leaf = 1;
    data = new nodedata;
    // The array starts zeroed, so a cut name still ends in a null.
    if (name != nullptr)
        std::strncpy(m_szName, name, kNameBytes - 1);
}

COzmRoom::~COzmRoom() {
    delete m_pRoomGob;
    m_pRoomGob = nullptr;
    for (int i = m_pReferenceObjects.count - 1; i >= 0; --i)
        delete m_pReferenceObjects[i];
    m_pReferenceObjects.Free();
    delete NodeData(this);
    data = nullptr;
}
