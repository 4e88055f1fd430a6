#pragma once
// The mesh kinds beyond the plain mesh: skinned, vertex-animated, dangly and
// energy-blade meshes.
#include "MdlNodeTriMesh.h"

// The routines a mesh kind sets as its vertex generation and temporary-array
// removal.
void MdlNodeTriMeshGenVertices(MdlNodeTriMesh* node);
void MdlNodeDanglyMeshGenVertices(MdlNodeTriMesh* node);
void MdlNodeAnimMeshGenVertices(MdlNodeTriMesh* node);
void MdlNodeSkinGenVertices(MdlNodeTriMesh* node);
void MdlNodeTriMeshRemoveTemporaryArrays(MdlNodeTriMesh* node);
void MdlNodeAnimMeshRemoveTemporaryArrays(MdlNodeTriMesh* node);

// Draw the mesh index lists as triangle strips (0 at start; nothing sets
// it) and the shortest strip kept as a strip, in indices.
extern int enabletristrips;
extern int minstripsize;

struct SkinVertexWeight {
    char m_szBones[4][32];
    float m_fWeights[4];
    int m_nCount;
    // The bones' parts in part order; -1 until resolved, or for a name that
    // matches no part.
    int m_nPartIndices[4] = {-1, -1, -1, -1};
};

class MdlNodeSkin : public MdlNodeTriMesh {
public:
    MdlNodeSkin();
    ~MdlNodeSkin() override;
    int InternalParseField(char* line);
    void InternalPostProcess();
    // Welds the face corners into vertices (plain vertex equality); the
    // weights list becomes one record per welded vertex, that of the
    // source vertex of the corner that made it.
    void InternalGenVertices();

    List<SkinVertexWeight> m_pWeights;
    // Byte offsets in a vertex of the four weights and four palette slots
    // (floats holding whole numbers).
    int m_nOffsetBoneWeights = -1;
    int m_nOffsetBoneIndices = -1;
    // Part-to-slot map: one per part in part order, the palette slot the
    // part occupies or -1.
    List<float> m_pBoneMap;
    List<Quaternion> m_pInverseRotations;
    List<Vector> m_pInverseTranslations;
    List<int> m_pBoneConstantIndices;
    // Slot-to-part table: the part (in part order) of each palette slot.
    int16_t m_nBoneNodeNumbers[16] = {};
    uint16_t m_nBoneValue = 0;
    // The skin check's result (OzmSkin.h): 0 not checked, 1 usable, -1
    // refused; and the parts the slots reach.
    int m_nSkinState = 0;
    int m_nSkinPartsNeeded = 0;
};

class MdlNodeAnimMesh : public MdlNodeTriMesh {
public:
    MdlNodeAnimMesh();
    ~MdlNodeAnimMesh() override;
    void InternalControl(Part* part, float fromTime, float time, float weight);
    int InternalParseField(char* line);
    void InternalPostProcess();
    // Welding with the samples of each corner carried along.
    void InternalGenVertices();
    void InternalRemoveTemporaryArrays();

    float m_fSamplePeriod = 0.0f;
    int m_nPositionSamples = 0;
    int m_nTexCoordSamples = 0;
    List<Vector> m_pAnimVerts;
    List<Vector> m_pAnimTexCoords;
    List<Vector> m_pAnimNormals;
    List<int> m_pVertexMap;
    List<int> m_pTexCoordMap;
};

class MdlNodeDanglyMesh : public MdlNodeTriMesh {
public:
    MdlNodeDanglyMesh();
    ~MdlNodeDanglyMesh() override;
    int InternalParseField(char* line);
    void InternalPostProcess();
    // Welding that also keys on each position's constraint weight; the
    // constraints become the welded vertices' weights. No face is removed.
    void InternalGenVertices();

    List<float> m_pConstraints;
    float m_fDisplacement = 0.0f;
    float m_fTightness = 0.0f;
    float m_fPeriod = 0.0f;
    // Three floats per vertex.
    float* m_pRestPositions = nullptr;
};

class MdlNodeGlowblade : public MdlNodeTriMesh {
public:
    static constexpr int NUM_FRONT_SEGMENTS = 20;
    static constexpr int NUM_BACK_SEGMENTS = 20;
    static constexpr int NUM_PIECE_VERTS = 8;
    static constexpr int NUM_SEGMENT_VERTS = 4;

    // Requests the blade's two vertex pools (256 and 1600 bytes).
    MdlNodeGlowblade();
    ~MdlNodeGlowblade() override;
    void InternalPostProcess();
    // The blade's vertices found among the welded ones by their colours.
    void BuildBladeVertices();
    // Deletes the two pools, then the plain node's resources.
    void InternalDestructor();

    float* m_pBladePositions = nullptr;  // three floats per vertex
    float* m_pBladeTexCoords = nullptr;  // two floats per vertex
    float* m_pBladeNormals = nullptr;    // three floats per vertex
    int m_nPools[2] = {-1, -1};
};
