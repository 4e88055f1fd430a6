// The binary walkmesh form of the collision mesh: reading with validation,
// and writing the header and the triangle blocks.
#include <cerrno>
#include <cstdio>
#include <vector>

#include "CQVCollisionMesh.h"
#include "CResQWM.h"
#include "PVXFiles.h"
#include "QWMFormat.h"

using namespace QWMFormat;

// Empties the arrays and the walkable count but leaves the use positions, the mesh offset and both
// flags as they were. The loaders call it before filling the mesh and again when the data is
// refused.
void CQVCollisionMesh::ClearMesh() {
    m_lVertices.clear();
    m_lTriangleIndices.clear();
    m_lMaterials.clear();
    m_lNormals.clear();
    m_lPlaneDistances.clear();
    m_nWalkableTriangleCount = 0;
}

// Checks what the index-based loops rely on: two triangles need six indices, two normals and two
// plane distances, and each index must name an existing vertex. An empty mesh passes.
int CQVCollisionMesh::MeshDataValid() const {
    int triangles = GetTriangleCount();
    if (m_nWalkableTriangleCount < 0 || m_nWalkableTriangleCount > triangles) {
        return 0;
    }
    if (m_lTriangleIndices.size() != 3 * static_cast<size_t>(triangles) ||
        m_lNormals.size() != static_cast<size_t>(triangles) ||
        m_lPlaneDistances.size() != static_cast<size_t>(triangles)) {
        return 0;
    }
    int vertices = GetVertexCount();
    for (int32_t index : m_lTriangleIndices) {
        if (index < 0 || index >= vertices) {
            return 0;
        }
    }
    return 1;
}

// Checks the counts and offsets in the header before writing any member, so refused data leaves
// the mesh as it was. Whether the stored indices name real vertices is left to MeshDataValid.
int CQVCollisionMesh::ReadBinaryBase(const uint8_t* data, uint32_t size) {
    if (data == nullptr || size < kHeaderSize) {
        return 0;
    }
    uint32_t vertices = GetU32(data + kVertexCount);
    uint32_t vertexOffset = GetU32(data + kVertexOffset);
    uint32_t triangles = GetU32(data + kTriangleCount);
    uint32_t indexOffset = GetU32(data + kIndexOffset);
    uint32_t materialOffset = GetU32(data + kMaterialOffset);
    uint32_t normalOffset = GetU32(data + kNormalOffset);
    uint32_t planeOffset = GetU32(data + kPlaneOffset);
    uint32_t walkable = GetU32(data + kWalkableCount);
    if (!BlockInside(size, vertexOffset, vertices, 12) || !BlockInside(size, indexOffset, triangles, 12) ||
        !BlockInside(size, materialOffset, triangles, 4) || !BlockInside(size, normalOffset, triangles, 12) ||
        !BlockInside(size, planeOffset, triangles, 4) || walkable > triangles) {
        return 0;
    }
    // The blocks lie inside the data, so the counts are bounded by its size.
    m_bWorldCoordinates = GetI32(data + kWorldFlag);
    m_vUsePosition1 = GetVector(data + kUse1);
    m_vUsePosition2 = GetVector(data + kUse2);
    m_vMeshOffset = GetVector(data + kMeshOffset);
    m_lVertices.resize(vertices);
    for (uint32_t i = 0; i < vertices; ++i) {
        m_lVertices[i] = GetVector(data + vertexOffset + 12 * i);
    }
    // The corners of triangle t sit at 3t, 3t+1 and 3t+2. Corner 1 of triangle 2 goes to slot 7
    // and is read 28 bytes into the index block.
    m_lTriangleIndices.resize(3 * static_cast<size_t>(triangles));
    m_lMaterials.resize(triangles);
    m_lNormals.resize(triangles);
    m_lPlaneDistances.resize(triangles);
    for (uint32_t t = 0; t < triangles; ++t) {
        for (uint32_t k = 0; k < 3; ++k) {
            m_lTriangleIndices[3 * t + k] = GetI32(data + indexOffset + 12 * t + 4 * k);
        }
        m_lMaterials[t] = GetI32(data + materialOffset + 4 * t);
        m_lNormals[t] = GetVector(data + normalOffset + 12 * t);
        m_lPlaneDistances[t] = GetF32(data + planeOffset + 4 * t);
    }
    // Walkable triangles come first in the arrays, so this count is also the index of the first
    // obstacle triangle, where NoNonWalkPolys starts.
    m_nWalkableTriangleCount = static_cast<int32_t>(walkable);
    return 1;
}

// The mesh ends up either fully valid or empty. The resource flag is set even when loading fails,
// and from then on SaveBinaryMesh refuses with -1.
int CQVCollisionMesh::LoadMeshBinary(CResQWM* res) {
    m_bResourceBacked = 1;
    ClearMesh();
    // The order matters: the resource is asked for its data only once it is known to exist and to
    // be binary. The base check is named explicitly because a room mesh reads its adjacency and
    // tree later and then runs its own check.
    if (res == nullptr || !res->IsBinary() || !ReadBinaryBase(res->GetQWMDataPtr(), res->GetQWMSize()) ||
        !CQVCollisionMesh::MeshDataValid()) {
        ClearMesh();
        return 0;
    }
    return 1;
}

// Returns 1 when the file was written, -1 when nothing was to be written (a resource-backed mesh
// or an existing file) and 0 on failure. The derived classes add their own data only after a 1.
int CQVCollisionMesh::SaveBinaryMesh(const char* path) {
    if (m_bResourceBacked) {
        return -1;
    }
    if (path == nullptr) {
        return 0;
    }
    if (FILE* existing = PVX_fopen(path, "rb")) {
        std::fclose(existing);
        return -1;
    }
    uint32_t vertices = static_cast<uint32_t>(GetVertexCount());
    uint32_t triangles = static_cast<uint32_t>(GetTriangleCount());
    // The blocks follow the header without gaps. With 4 vertices and 2 triangles they start 0, 48,
    // 72, 80 and 104 bytes after it, and the file ends at 112.
    uint32_t vertexOffset = kHeaderSize;
    uint32_t indexOffset = vertexOffset + 12 * vertices;
    uint32_t materialOffset = indexOffset + 12 * triangles;
    uint32_t normalOffset = materialOffset + 4 * triangles;
    uint32_t planeOffset = normalOffset + 12 * triangles;
    // The zero fill gives a defined value to the header fields this class does not set. The door
    // loader reads zero world use positions as "not stored".
    std::vector<uint8_t> bytes(planeOffset + 4 * static_cast<size_t>(triangles), 0);
    uint8_t* out = bytes.data();
    std::memcpy(out, kTag, sizeof(kTag));
    PutI32(out + kWorldFlag, m_bWorldCoordinates);
    PutVector(out + kUse1, m_vUsePosition1);
    PutVector(out + kUse2, m_vUsePosition2);
    PutVector(out + kMeshOffset, m_vMeshOffset);
    PutU32(out + kVertexCount, vertices);
    PutU32(out + kVertexOffset, vertexOffset);
    PutU32(out + kTriangleCount, triangles);
    PutU32(out + kIndexOffset, indexOffset);
    PutU32(out + kMaterialOffset, materialOffset);
    PutU32(out + kNormalOffset, normalOffset);
    PutU32(out + kPlaneOffset, planeOffset);
    PutU32(out + kWalkableCount, static_cast<uint32_t>(m_nWalkableTriangleCount));
    for (uint32_t i = 0; i < vertices; ++i) {
        PutVector(out + vertexOffset + 12 * i, m_lVertices[i]);
    }
    for (uint32_t t = 0; t < triangles; ++t) {
        for (uint32_t k = 0; k < 3; ++k) {
            PutI32(out + indexOffset + 12 * t + 4 * k, m_lTriangleIndices[3 * t + k]);
        }
        PutI32(out + materialOffset + 4 * t, m_lMaterials[t]);
        PutVector(out + normalOffset + 12 * t, m_lNormals[t]);
        PutF32(out + planeOffset + 4 * t, m_lPlaneDistances[t]);
    }
    // Exclusive creation: a file that appeared since the check is left alone.
    FILE* file = PVX_fopen(path, "wb+x");
    if (file == nullptr) {
        // Losing the race to another writer gives the same -1 as the check above; other open
        // errors are failures.
        return errno == EEXIST ? -1 : 0;
    }
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that the file is closed even after a short write. Buffered bytes may
    // fail only at this point, so its result counts too.
    written = std::fclose(file) == 0 && written;
    if (!written) {
        // A partial file left here would make the next save return -1 as if the mesh were already
        // written.
        PVX_remove(path);
        return 0;
    }
    return 1;
}
