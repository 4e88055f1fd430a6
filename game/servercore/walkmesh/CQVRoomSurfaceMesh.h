#pragma once
#include <cstdint>
#include <vector>

#include "CQVCollisionMesh.h"
#include "CQVRoomSurfaceExternalEdge.h"
#include "CQVRoomSurfaceMeshAABBNode.h"
#include "CQVRoomSurfaceMeshHitInfo.h"

// Duration in microseconds of the last CheckAABBAll, for diagnostics.
extern float checkaabbtime;

// The walkmesh of one layout room: walkable triangles linked to their
// neighbours, the open border chained into closed loops that can be linked
// to neighbouring rooms, and a bounding-box tree over all triangles. Text
// rooms are moved into world coordinates once (TransformToWorld); binary
// rooms are stored that way. Game thread only.
class CQVRoomSurfaceMesh : public CQVCollisionMesh {
public:
    // Deepest tree accepted from a file or text; queries recurse this deep.
    static const int kMaxTreeDepth = 1024;
    // Most triangles one ClippedLineSegmentWalkable walk visits.
    static const int kMaxWalkTriangles = 512;

    // Builds the material masks from the "SURFACEMAT" rule table.
    CQVRoomSurfaceMesh();

    int SaveBinaryMesh(const char* path) override;
    void TransformToWorld(const Vector& position) override;
    uint32_t GetWalkCheckMaterialMask() override { return m_nWalkCheckMask; }
    uint32_t GetLOSMaterialMask() override { return m_nLOSMask; }
    uint32_t GetWalkableMaterialMask() override { return m_nWalkableMask; }
    uint32_t GetAllMaterialsMask() override { return m_nAllMask; }
    int LoadMeshBinary(CResQWM* res) override;
    int LoadMeshText(const char* data, uint32_t size) override;

    void ComputeTriangleAdjacency();
    void ComputeRoomBorder();

    int CheckAABBLineOfSight(const Vector& start, const Vector& end, CQVRoomSurfaceMeshHitInfo& hit);
    int CheckAABBWalkable(const Vector& start, const Vector& end, CQVRoomSurfaceMeshHitInfo& hit);
    int CheckAABBAll(const Vector& start, const Vector& end, CQVRoomSurfaceMeshHitInfo& hit);
    int CheckAABBNode(int node, const Vector& start, Vector& end, CQVRoomSurfaceMeshHitInfo& hit);

    int FindTriangle(const Vector& point, int walkableOnly, const Vector& direction);
    // -9.0 when no triangle lies under the point.
    float ComputeHeight(const Vector& point, int walkableOnly);
    float ComputeHeight(int triangle, const Vector& point) const;
    int GetSurfaceMaterial(const Vector& point);
    int GetSurfaceMaterialWalkCheckOnly(const Vector& point);
    // The neighbour across edges 0, 1, 2; -1 for none (all -1 for a
    // triangle that is not walkable).
    void GetTriangleAdjacency(int triangle, int& a, int& b, int& c) const;

    int IsPointInPolygon(const Vector& start, const Vector& end, int& edge);
    void AddCrossing(const Vector& direction, const Vector& point, int& count, int edge);
    int ComputeClippedLineSegment(const Vector& start, const Vector& end, Vector& clippedStart,
                                  Vector& clippedEnd, int& edge);
    int ClippedLineSegmentWalkable(const Vector& start, Vector end, Vector& clippedStart, Vector& clippedEnd,
                                   float& lowestZ, float& highestZ, int& edge);

    int GetEdgeVertex(int edge, Vector& v) const;
    int GetEdgeVertices(int edge, Vector& a, Vector& b) const;
    int SetRoomAdjacency(CQVRoomSurfaceMesh* other, int thisRoomIndex, int otherRoomIndex);
    int WeldEdgeVertices(CQVRoomSurfaceMesh* other, float tolerance);
    // The room across border edge `edge`; -1 for none or an edge out of range.
    int GetAdjacentRoom(int edge) const;

    // The high-resolution counter in microseconds.
    static double QueryTimer();

    int GetBorderEdgeCount() const { return static_cast<int>(m_lBorderEdges.size()); }

    // Three edge codes per walkable triangle, -1 where no walkable triangle
    // shares the edge.
    std::vector<int32_t> m_lAdjacency;
    // Loop by loop, each in walking order.
    std::vector<CQVRoomSurfaceExternalEdge> m_lBorderEdges;
    int m_bBorderEdgesFromResource;
    // Per loop: the number of border edges up to and including its last.
    std::vector<int32_t> m_lPerimeters;
    int m_bPerimetersFromResource;
    std::vector<CQVRoomSurfaceMeshAABBNode> m_lAABBTree;
    int m_bAABBTreeFromResource;
    // Scratch of IsPointInPolygon: crossings by distance along the ray, and
    // the border edge of each.
    std::vector<Vector> m_lCrossingPoints;
    std::vector<int32_t> m_lCrossingEdges;
    int32_t m_nRootNode;
    uint32_t m_nLOSMask;
    uint32_t m_nWalkableMask;
    uint32_t m_nWalkCheckMask;
    uint32_t m_nAllMask;

protected:
    void ClearMesh() override;
    int MeshDataValid() const override;

private:
    struct TextState;

    int ParseRoomText(const char* data, uint32_t size, TextState& state);
    int ReadTree(const char* firstLine, const char*& cursor, uint32_t& remaining, const TextState& state);
    void StoreRoomFaces(const std::vector<FaceLine>& faces, TextState& state);
    int ReadBinaryRoom(const uint8_t* data, uint32_t size);
    int TreeValid() const;
    int CheckTree(const Vector& start, const Vector& end, uint32_t mask, int retry,
                  CQVRoomSurfaceMeshHitInfo& hit);
    // The start vertex of border edge i and the index of the edge after it in
    // its loop; -1 when i lies in no loop.
    int NextEdgeInLoop(int edge) const;
    Vector EdgeStart(int edge) const;
    int EdgeStartIndex(int edge) const;
    // The neighbour code across an edge code; -1 for none or a triangle that
    // is not walkable.
    int32_t Neighbour(int code) const;
    // The material's "Walk" entry in "SURFACEMAT" is non-zero.
    static int MaterialWalkable(int32_t material);
    static void SetSplitPlane(CQVRoomSurfaceMeshAABBNode& node, const CQVRoomSurfaceMeshAABBNode& left,
                              const CQVRoomSurfaceMeshAABBNode& right);
};
