#pragma once
// Mesh nodes: triangle faces with their vertex layout in the model's vertex
// pool, textures, colours and render switches; the box-tree mesh adds the
// hit-check tree.
#include "MdlNode.h"

struct MaxFace {
    Vector m_vNormal;
    float m_fPlaneDistance;
    int m_nSurfaceId;
    int16_t m_nAdjacentFaces[3];
    uint16_t m_nVertexIndices[3];
};
static_assert(sizeof(MaxFace) == 32, "a face record is 32 bytes");

class NodeVertex;

// One face as the keyword text gives it: position indices, three texture
// coordinate indices for each set 0 to 3, the smoothing-group bits and
// (after ProcessVerts) the corner-normal indices.
struct MaxFace_PostProcess {
    int m_nPositions[3];
    int m_nTexCoords[4][3];
    uint32_t m_nSmoothing;
    int m_nSurfaceId;
    int m_nNormals[3];
};

// The temporary arrays of a keyword-read mesh until post-processing ends.
// The texture indices of sets 1 to 3 ("texindices1" to "texindices3", three
// per face as floats) belong to this mesh alone.
struct MdlNodeTriMesh_PostProcess {
    MdlNodeTriMesh_PostProcess() = default;
    ~MdlNodeTriMesh_PostProcess();
    MdlNodeTriMesh_PostProcess(const MdlNodeTriMesh_PostProcess&) = delete;
    MdlNodeTriMesh_PostProcess& operator=(const MdlNodeTriMesh_PostProcess&) = delete;
    void DeleteWelded();

    List<Vector> m_pPositions;
    List<Vector> m_pTexCoords[4];
    List<Vector> m_pColors;
    List<MaxFace_PostProcess> m_pFaces;
    List<Vector> m_pNormals;
    List<NodeVertex*> m_pWelded;  // owned
    List<Vector> m_pTexIndices[3];
    // For each node face, the face as read it came from.
    List<int> m_pFaceSource;
};

extern Vector defaultdiffuse;
extern Vector defaultambient;

class MdlNodeTriMesh : public MdlNode {
public:
    // Vertex layout flags.
    static constexpr int kVertexPosition = 0x01;
    static constexpr int kVertexTexCoord0 = 0x02;
    static constexpr int kVertexTexCoord1 = 0x04;
    static constexpr int kVertexTexCoord2 = 0x08;
    static constexpr int kVertexTexCoord3 = 0x10;
    static constexpr int kVertexNormal = 0x20;
    static constexpr int kVertexColor = 0x40;
    static constexpr int kVertexTangentBasis = 0x80;
    // Primitive types of the index lists.
    static constexpr int kTriangleList = 3;
    static constexpr int kTriangleStrip = 4;

    MdlNodeTriMesh();
    ~MdlNodeTriMesh() override;

    bool HasTangentBases() const { return m_nOffsetTangentBasis != -1; }

    void InternalControl(Part* part, float fromTime, float time, float weight);
    int InternalParseField(char* line);
    void InternalPostProcess();

    // The temporary arrays, made on first use.
    MdlNodeTriMesh_PostProcess* PostProcessRecord();
    // Post-processing steps (see MdlNodeTriMeshPostProcess.cpp).
    void ProcessVerts();
    void InternalGenVertices();
    void BuildNeighborLists();
    void BuildVertexIndices();
    void CalculateTangentSpaceBasis();
    void ComputeLocalSurfaceArea(List<MaxFace>& faces, float& area);
    void InternalRemoveTemporaryArrays();
    // Layout, the block in the model's vertex pool and the render vertices
    // written into it; false when the mesh gets no render vertices.
    // extraBytes more (zeroed) close every vertex.
    bool BuildRenderVertices(bool withMaterial, int extraBytes = 0);
    // Applies the light-map remapping text of the second texture, if any.
    void ApplyLightMapRemap();

    // Vertex generation and temporary-array removal of post-processing.
    void (*m_pGenVertices)(MdlNodeTriMesh* node) = nullptr;
    void (*m_pRemoveTemporaryArrays)(MdlNodeTriMesh* node) = nullptr;
    List<MaxFace> m_pFaces;
    Vector m_vBoundingMin;
    Vector m_vBoundingMax;
    float m_fRadius = 0.0f;
    Vector m_vAveragePoint;
    Vector m_vDiffuse;
    Vector m_vAmbient;
    int m_nTransparencyHint = 0;
    char m_szTextureName0[32];
    char m_szTextureName1[32];
    List<uint32_t*> m_pVertexIndices;
    List<uint32_t> m_pLeftOverFaces;
    List<uint32_t> m_pVertexIndicesCount;
    List<uint32_t> m_pVertexIndicesOffset;
    List<int> m_pVertexIndicesPools;
    uint32_t m_nLeftOverOffset = 0;
    int m_nLeftOverPool = -1;
    uint32_t m_nLeftOverCount = 0;
    int m_nPrimitiveType = kTriangleList;
    MdlNodeTriMesh_PostProcess* m_pPostProcess = nullptr;
    int m_bAnimateUV = 0;
    float m_fUVDirectionX = 0.0f;
    float m_fUVDirectionY = 0.0f;
    float m_fUVJitter = 0.0f;
    float m_fUVJitterSpeed = 0.0f;
    int m_nVertexStride = -1;
    int m_nVertexFlags = 0;
    int m_nOffsetPosition = -1;
    int m_nOffsetNormal = -1;
    int m_nOffsetColor = -1;
    int m_nOffsetTexCoords[4] = {-1, -1, -1, -1};
    int m_nOffsetTangentBasis = -1;
    uint16_t m_nVertexCount = 0;
    uint16_t m_nTextureCount = 0;
    unsigned char m_bLightmapped = 0;
    unsigned char m_bRotateTexture = 0;
    unsigned char m_bBackgroundGeometry = 0;
    unsigned char m_bShadow = 1;
    unsigned char m_bBeaming = 0;
    unsigned char m_bRender = 1;
    unsigned char m_bDirtEnabled = 0;
    uint16_t m_nDirtTexture = 1;
    uint16_t m_nDirtCoordSpace = 1;
    unsigned char m_bHologramDoNotDraw = 0;
    float m_fSurfaceArea = 0.0f;
    uint32_t m_nVertexDataOffset = 0;
    float* m_pVertexPositions = nullptr;

protected:
    explicit MdlNodeTriMesh(uint16_t kind);

private:
    void SetMeshDefaults();
};

struct AABB {
    Vector m_vMin;
    Vector m_vMax;
    AABB* m_pLeft;
    AABB* m_pRight;
    int m_nFace;   // -1 for an inner record
    int m_nPlane;  // dominant axis: 0x01 +x, 0x02 +y, 0x04 +z, 0x08 -x, 0x10 -y, 0x20 -z
};

class MdlNodeAABB : public MdlNodeTriMesh {
public:
    // Neither rendered nor shadowed.
    MdlNodeAABB();
    ~MdlNodeAABB() override;
    int InternalParseField(char* line);

    AABB* m_pAABBRoot = nullptr;
};
