/*
 * Makes a node's record on first request; destroying the record destroys its tile.
 */
#include "nodedata.h"

#include "TileData.h"

nodedata::~nodedata() {
    delete m_pTile;
    m_pTile = nullptr;
}

nodedata* NodeDataMake(BSPNode* node) {
    if (node->data == nullptr)
        node->data = new nodedata;
    return static_cast<nodedata*>(node->data);
}
