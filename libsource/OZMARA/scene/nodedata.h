#pragma once
// The record the scene keeps at every node of its space partition and at
// every room: what is filed there, and (for rooms) what stands in the room
// this frame. Owned by the node (BSPNode::data); the listed parts and
// objects are not owned. Game thread only.
#include "BSPNode.h"
#include "List.h"

class COzmTriangleBin;
class Gob;
class Part;
class PartAABB;
class PartBeam;
class PartEmitter;
class PartLight;
class PartShadow;
class PartTriMesh;
class PartTrigger;
struct TileData;

struct nodedata {
    nodedata() = default;
    // Frees the lists and destroys the tile.
    ~nodedata();
    nodedata(const nodedata&) = delete;
    nodedata& operator=(const nodedata&) = delete;

    // Lights filed here (tree) or the room's own static lights (room).
    List<PartLight*> m_pLights;
    List<Gob*> m_pGobs;
    List<PartTriMesh*> m_pMeshes;
    List<PartEmitter*> m_pEmitters;
    List<PartShadow*> m_pShadows;
    List<PartBeam*> m_pBeams;
    List<Part*> m_pOthers;
    List<PartTrigger*> m_pTriggers;
    List<COzmTriangleBin*> m_pBins;
    // The node's box-tree collision mesh, at most one.
    PartAABB* m_pAABB = nullptr;
    // Owned.
    TileData* m_pTile = nullptr;
    // Rebuilt every frame by the partition step.
    List<Gob*> m_pRoomGobs;
    List<PartLight*> m_pRoomLights;
    List<PartEmitter*> m_pRoomEmitters;
};

// The record of a node; null for a null node or one without a record.
inline nodedata* NodeData(BSPNode* node) {
    return node != nullptr ? static_cast<nodedata*>(node->data) : nullptr;
}
// The record of a node, made when it has none yet.
nodedata* NodeDataMake(BSPNode* node);
