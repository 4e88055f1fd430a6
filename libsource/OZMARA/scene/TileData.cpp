/*
 * Tears a tile down: the live object goes first, then both flames.
 */
#include "TileData.h"

#include "Gob.h"

TileData::~TileData() {
    delete m_pObject;
    m_pObject = nullptr;
    delete m_pFlameObject1;
    m_pFlameObject1 = nullptr;
    delete m_pFlameObject2;
    m_pFlameObject2 = nullptr;
}
