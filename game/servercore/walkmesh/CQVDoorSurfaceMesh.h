#pragma once
#include <cstdint>

#include "CQVCollisionMesh.h"

// The walkmesh of one door state, kept in mesh-local coordinates; the door
// places it at its own position and orientation before each test. Its binary
// file is named after the door model followed by the state number.
class CQVDoorSurfaceMesh : public CQVCollisionMesh {
public:
    enum { DOOR_STATE_CLOSED = 0, DOOR_STATE_OPEN1 = 1, DOOR_STATE_OPEN2 = 2 };

    CQVDoorSurfaceMesh();

    // Stores the state and its name: "closed", "open1", "open2", else " ".
    void SetDoorType(int state);

    // Also writes the use positions in world coordinates into the header.
    int SaveBinaryMesh(const char* path) override;
    void GetResourceForBinaryWalkMesh(CResRef& name) override;
    int LoadMeshBinary(CResQWM* res) override;
    // The walk-group and use-point nodes of this state; always 1.
    int LoadMeshText(const char* data, uint32_t size) override;

    int32_t m_nDoorState;
    char m_szStateName[8];

private:
    void ParseDoorText(const char* data, uint32_t size, int& seenDoorNode);
};
