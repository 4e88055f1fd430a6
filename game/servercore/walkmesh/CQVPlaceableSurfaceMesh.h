#pragma once
#include <cstdint>

#include "CQVCollisionMesh.h"

// A placeable's walkmesh with its use points, kept in mesh-local
// coordinates; the placeable places it before each test.
class CQVPlaceableSurfaceMesh : public CQVCollisionMesh {
public:
    CQVPlaceableSurfaceMesh();

    // 0 when the text ends inside a vertex or face block, a "position" line
    // stands outside the mesh node with no use point pending, or a face
    // names a vertex that is not there; else 1.
    int LoadMeshText(const char* data, uint32_t size) override;

private:
    int ParsePlaceableText(const char* data, uint32_t size);
};
