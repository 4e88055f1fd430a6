#include "TileData.h"

#include "Gob.h"

TileData::~TileData() {
    delete m_pObject;
    m_pObject = nullptr;
}
