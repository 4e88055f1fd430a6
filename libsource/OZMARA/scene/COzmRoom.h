#pragma once
// One room of a room-built area: a partition node of its own whose box is
// the room's box and whose record (nodedata) lists the room's static parts
// and, each frame, what stands in it. The room spawning code fills it in.
// Owned by its scene. Game thread only.
#include "BSPNode.h"
#include "List.h"

class COzmObject;
class Gob;

class COzmRoom : public BSPNode {
public:
    static constexpr int kNameBytes = 64;

    // A leaf with an empty record, named (cut to 63 characters).
    explicit COzmRoom(const char* name);
    // Destroys the room object, the reference objects and the record.
    ~COzmRoom() override;

    // Symmetric: when A lists B, B lists A.
    List<COzmRoom*> m_pVisibleRooms;
    // Owned.
    List<COzmObject*> m_pReferenceObjects;
    // The live object of the room's animated node; owned, may be null.
    Gob* m_pRoomGob = nullptr;
    char m_szName[kNameBytes] = {};
    bool m_bHasBackgroundGeometry = false;
    // Animated meshes, which the room's box leaves out.
    bool m_bHasAnimatedGeometry = false;
};
