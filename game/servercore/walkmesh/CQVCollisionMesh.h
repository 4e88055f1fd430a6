#pragma once
#include <cstdint>
#include <vector>

#include "CResRef.h"
#include "Quaternion.h"
#include "Vector.h"

class CResQWM;
class CWalkHitInfo;

// A walkmesh: triangles with one surface material each (walkable triangles
// first), placed in the world by a position, a mesh offset and an
// orientation. Base of the room, door and placeable walkmeshes. Loaded once
// from a binary walkmesh file or from model text, then queried. Game thread
// only.
//
// Binary files are validated and copied into the arrays here (their data may
// be unaligned); a mesh taken from a binary file keeps the resource-backed
// flag, which makes it read-only: it is never saved, moved, re-normalled or
// welded.
class CQVCollisionMesh {
public:
    // Resource types of the text and binary forms.
    enum : unsigned short { RESTYPE_MDL = 2002, RESTYPE_WOK = 2016, RESTYPE_DWK = 2052, RESTYPE_PWK = 2053 };
    // Lines of model text are read into buffers of this size.
    static const uint32_t kLineBufferSize = 256;

    CQVCollisionMesh(unsigned short textType, unsigned short binaryType);
    virtual ~CQVCollisionMesh();
    CQVCollisionMesh(const CQVCollisionMesh&) = delete;
    CQVCollisionMesh& operator=(const CQVCollisionMesh&) = delete;

    virtual int LoadDefaultMesh() { return 1; }
    // 1 written; 0 the file cannot be created; -1 the mesh is resource-backed
    // or a file of that name exists (nothing is written then).
    virtual int SaveBinaryMesh(const char* path);
    virtual void TransformToWorld(const Vector& position);
    virtual void GetResourceForBinaryWalkMesh(CResRef& name);
    virtual void GetResourceForTextWalkMesh(CResRef& name);
    virtual uint32_t GetWalkCheckMaterialMask() { return 0xFFFFFFFF; }
    virtual uint32_t GetLOSMaterialMask() { return 0xFFFFFFFF; }
    virtual uint32_t GetWalkableMaterialMask() { return 0xFFFFFFFF; }
    virtual uint32_t GetAllMaterialsMask() { return 0xFFFFFFFF; }
    // Takes the mesh from a serviced binary resource; 0 and an empty mesh when
    // the file's blocks, counts or indices do not hold together.
    virtual int LoadMeshBinary(CResQWM* res);
    virtual int LoadMeshText(const char* data, uint32_t size);

    // The binary walkmesh when one exists, else the model text. 1 on success
    // or when there is no walkmesh at all; 0 when a binary one was found while
    // textOnly is set; otherwise the loader's result.
    int LoadMesh(int textOnly);

    // Copies the next line into buffer: up to and including a line feed, at
    // most bufferSize bytes, or to the end of the data; the last byte copied
    // becomes the terminator. 0 when no byte remains.
    static int LoadMeshString(const char*& cursor, uint32_t& remaining, char* buffer, uint32_t bufferSize);

    void SetVertexCount(int n);
    void SetTriangleCount(int n);
    int GetVertexCount() const { return static_cast<int>(m_lVertices.size()); }
    int GetTriangleCount() const { return static_cast<int>(m_lMaterials.size()); }
    int GetWalkableTriangleCount() const { return m_nWalkableTriangleCount; }
    void GetTriangleVertices(int triangle, int& a, int& b, int& c) const;
    // World coordinates; nothing for an index outside the vertices.
    void GetVertex(int index, float& x, float& y, float& z) const;
    void GetVertex(int index, Vector& v) const;
    // Mesh coordinates, unchecked: the loaders guarantee every index is valid.
    const Vector& TriangleVertex(int triangle, int corner) const {
        return m_lVertices[m_lTriangleIndices[3 * triangle + corner]];
    }

    Vector LocalToWorld(const Vector& p) const;
    Vector WorldToLocal(const Vector& p) const;
    Vector NormalLocalToWorld(const Vector& d) const;

    void ComputeMeshNormals();
    int GetMeshBoundingBox(Vector& min, Vector& max) const;
    int GetMeshOutline(Vector& c1, Vector& c2, Vector& c3, Vector& c4) const;
    // A debugging hook; draws nothing.
    void RenderMesh() const {}

    // 1 when a mover of the radius can go from start to end (world) without
    // touching a non-walkable triangle within the height band; 0 when blocked,
    // with the nearest obstacle described in hit when given.
    int NoNonWalkPolys(const Vector& start, const Vector& end, float lowestZ, float highestZ, float radius,
                       CWalkHitInfo* hit);

    // Bit m for surface material m (0 to 31); 0 for any other value.
    static uint32_t MaterialBit(int32_t material) {
        return material >= 0 && material < 32 ? 1u << material : 0u;
    }

    int m_bWorldCoordinates;
    CResRef m_cMeshName;
    Vector m_vPosition;
    Vector m_vMeshOffset;
    Quaternion m_qOrientation;
    unsigned short m_nBinaryResType;
    unsigned short m_nTextResType;
    int m_bResourceBacked;
    std::vector<Vector> m_lVertices;
    int32_t m_nWalkableTriangleCount;
    // Three vertex indices per triangle.
    std::vector<int32_t> m_lTriangleIndices;
    std::vector<int32_t> m_lMaterials;
    std::vector<Vector> m_lNormals;
    // Per triangle: the plane is normal . p + distance = 0.
    std::vector<float> m_lPlaneDistances;
    // Mesh-local points from which a creature uses the object.
    Vector m_vUsePosition1;
    Vector m_vUsePosition2;

protected:
    // One "faces" line: three vertex indices and the surface material.
    struct FaceLine {
        int32_t v[3];
        int32_t material;
    };

    // Empties vertices and triangles.
    virtual void ClearMesh();
    // 1 when every count and index is consistent: walkable <= triangles and
    // every vertex index in range.
    virtual int MeshDataValid() const;
    // The header and the five triangle blocks, bounds-checked, into the arrays.
    int ReadBinaryBase(const uint8_t* data, uint32_t size);

    // Text loading helpers shared by the kinds.
    static const char* SkipBlanks(const char* p, int tabsToo);
    static int StartsWith(const char* p, const char* keyword);
    // A count from a line; 0 when missing or negative.
    static int ReadCount(const char* text);
    // Reads n vertex lines ("%f %f %f") into a fresh vertex array, snapping x
    // and y when asked; 0 when the data ends first.
    int ReadVertexLines(const char*& cursor, uint32_t& remaining, int n, int snap);
    // Reads n face lines; lines the data no longer holds read as zeros. 0
    // when the data ends first.
    static int ReadFaceLines(const char*& cursor, uint32_t& remaining, int n, std::vector<FaceLine>& faces);
    // Stores faces in the given order as the triangles.
    void StoreFaces(const std::vector<FaceLine>& faces);
    static float SnapCoordinate(float v);

    static Vector Rotate(const Quaternion& q, const Vector& p);
};
