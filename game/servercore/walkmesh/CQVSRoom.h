#pragma once
#include <cstdint>

#include "CQVRoom.h"
#include "CQVRoomSurfaceMesh.h"

class CWalkHitInfo;

// The server's layout room: the shared room base plus the room walkmesh it
// owns, which answers every room-level question. An empty room has no
// walkmesh to speak of: loading, welding and linking give 0 and its line of
// sight is clear. Game thread only.
class CQVSRoom : public CQVRoom {
public:
    CQVSRoom();
    ~CQVSRoom() override;

    int LoadWalkMesh(int textOnly);
    void TransformToWorld();
    int WeldRoom(CQVSRoom* other, float tolerance);
    int SetRoomAdjacency(CQVSRoom* other, int thisRoomIndex, int otherRoomIndex);
    void ComputeMeshNormals();
    int GetAdjacentRoom(int edge) const;
    float ComputeHeight(const Vector& point, int walkableOnly);
    float ComputeHeight(int triangle, const Vector& point) const;
    // (0, 0, 1) for a negative or unknown triangle.
    Vector GetNormalOfPoint(int triangle) const;
    // On a hit the hit point is given in world coordinates.
    int CheckAABBWalkable(const Vector& from, const Vector& to, CQVRoomSurfaceMeshHitInfo& hit);
    int CheckAABBAll(const Vector& from, const Vector& to, CQVRoomSurfaceMeshHitInfo& hit);
    int ClippedLineSegmentWalkable(const Vector& start, const Vector& end, Vector& clippedStart,
                                   Vector& clippedEnd, float& lowestZ, float& highestZ, int& edge);
    int NoNonWalkPolysOnRoom(const Vector& from, const Vector& to, float lowestZ, float highestZ,
                             float radius, CWalkHitInfo* hit);
    // 1 when nothing blocks the line; 0 with the hit point written when given.
    // The object output is left alone.
    int ClearLineOfSight(const Vector& from, const Vector& to, Vector* hitPoint, uint64_t* object);

    CQVRoomSurfaceMesh* m_pWalkMesh;
};
