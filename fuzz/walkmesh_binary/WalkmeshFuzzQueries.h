#pragma once
// Runs every query of a loaded walkmesh once over points taken from its own
// box, so that the fuzzers reach the code that reads what a loader kept.
#include "CQVRoomSurfaceMesh.h"
#include "CWalkHitInfo.h"

inline void ExerciseRoom(CQVRoomSurfaceMesh& mesh) {
    Vector lo, hi;
    if (!mesh.GetMeshBoundingBox(lo, hi)) {
        lo = Vector(-1, -1, -1);
        hi = Vector(1, 1, 1);
    }
    Vector mid = (lo + hi) * 0.5f;
    const Vector points[] = {lo, hi, mid, Vector(lo.x, hi.y, mid.z), Vector(hi.x, lo.y, mid.z)};
    float sink = 0.0f;
    for (const Vector& a : points) {
        for (const Vector& b : points) {
            int edge = -1;
            Vector from, to;
            float low = 0, high = 0;
            CWalkHitInfo hit;
            CQVRoomSurfaceMeshHitInfo record;
            sink += mesh.ComputeHeight(a, 1) + mesh.ComputeHeight(a, 0);
            sink += static_cast<float>(mesh.GetSurfaceMaterial(a) + mesh.GetSurfaceMaterialWalkCheckOnly(a));
            sink += static_cast<float>(mesh.IsPointInPolygon(a, b, edge));
            // A room index from the file, only bounded below.
            sink += static_cast<float>(mesh.GetAdjacentRoom(edge));
            sink += static_cast<float>(mesh.ClippedLineSegmentWalkable(a, b, from, to, low, high, edge));
            sink += static_cast<float>(mesh.NoNonWalkPolys(a, b, lo.z, hi.z, 0.5f, &hit));
            sink += static_cast<float>(mesh.NoNonWalkPolys(a, b, lo.z, hi.z, 0.5f, nullptr));
            sink += static_cast<float>(mesh.CheckAABBLineOfSight(a, b, record));
            int t = mesh.FindTriangle(a, 1, b - a);
            int x = 0, y = 0, z = 0;
            mesh.GetTriangleAdjacency(t, x, y, z);
            mesh.GetEdgeVertices(edge, from, to);
            sink += static_cast<float>(t) + static_cast<float>(x) + static_cast<float>(y + z);
        }
    }
    volatile float out = sink;
    (void)out;
}
