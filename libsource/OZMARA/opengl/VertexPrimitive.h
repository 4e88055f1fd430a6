#pragma once
// The drawing-side companion of a mesh part: which buffers hold the part's
// vertices, and binding them before a draw. The flat kind draws straight
// from the model's shared vertex pool; the animated kind adds per-instance
// position and texture-coordinate pools that its animation writes.
// Owned by its part. Game thread only.
class MdlNodeTriMesh;
class PartTriMesh;
class PartSkin;
class Vector;
class VertexPrimitiveFlat;
class VertexPrimitiveAnim;
class VertexPrimitiveDangly;
class VertexPrimitiveSkinned;

class VertexPrimitive {
public:
    explicit VertexPrimitive(PartTriMesh* part);
    // Deletes the fog-array pool.
    virtual ~VertexPrimitive();
    VertexPrimitive(const VertexPrimitive&) = delete;
    VertexPrimitive& operator=(const VertexPrimitive&) = delete;

    virtual VertexPrimitiveFlat* AsVertexPrimitiveFlat() = 0;
    virtual VertexPrimitiveSkinned* AsVertexPrimitiveSkinned() { return nullptr; }
    virtual VertexPrimitiveAnim* AsVertexPrimitiveAnim() { return nullptr; }
    virtual VertexPrimitiveDangly* AsVertexPrimitiveDangly() { return nullptr; }
    virtual void BuildVertexArrays() {}
    // The colour array on for a part with vertex colours (unless one object
    // is lit alone), the part's arrays bound, the rebuild flag cleared.
    virtual void SetupVertexArraysStandard();
    // Colour pool, the model's interleaved vertex block, and the animated
    // kind's own positions and coordinates in their place.
    virtual void SetupArrays();
    // The vertex-array-range forms: nothing uses them here.
    virtual int SetupArraysVAR(unsigned char*) { return 0; }
    virtual void ReconnectArraysVAR(unsigned char*) {}
    virtual void Rebuild() { m_bRebuild = 1; }
    // Called by the bump passes for every draw; the mesh kinds keep nothing.
    virtual void UpdateLightVectors(Vector const&) {}
    virtual void UpdateHalfAngleVectors(Vector const&, Vector const&) {}
    virtual void UpdateFogValues(Vector const&, float) {}

    MdlNodeTriMesh* m_pMesh;
    PartTriMesh* m_pPart;
    // Floats per vertex: 1 for a mesh without vertices; else 2 for animated
    // coordinates, 6 for position and normal, 2 per coordinate set, 9 for a
    // tangent basis in use, and 6 more for the skinned kind's weights and
    // palette slots.
    unsigned m_nVertexSize = 0;
    // 1 for the flat and skinned kinds, 0 for the animated and dangly ones.
    int m_bFlat = 1;
    unsigned char m_bRebuild = 0;
    // A pool of a bump-mapped mesh with a tangent basis; -1 without.
    int m_nFogArrayPool = -1;
};

class VertexPrimitiveFlat : public VertexPrimitive {
public:
    // Every kind starts with this construction (see m_nVertexSize).
    explicit VertexPrimitiveFlat(PartTriMesh* part);
    VertexPrimitiveFlat* AsVertexPrimitiveFlat() override { return this; }
    // For a mesh that animates its texture coordinates: the part's pool of
    // them refilled from the model's first set.
    void BuildVertexArrays() override;
};

class VertexPrimitiveAnim : public VertexPrimitiveFlat {
public:
    // Requests a position pool (12 bytes a vertex) and a texture-coordinate
    // pool (8 bytes a vertex); the animation writes them.
    explicit VertexPrimitiveAnim(PartTriMesh* part);
    ~VertexPrimitiveAnim() override;
    VertexPrimitiveAnim* AsVertexPrimitiveAnim() override { return this; }
    void BuildVertexArrays() override {}

    int m_nPositionPool = -1;
    int m_nTexCoordPool = -1;
};

// The dangly mesh's part swings the vertices in the model's block, which
// this kind binds like the flat one.
class VertexPrimitiveDangly : public VertexPrimitiveFlat {
public:
    explicit VertexPrimitiveDangly(PartTriMesh* part);
    VertexPrimitiveDangly* AsVertexPrimitiveDangly() override { return this; }
    void BuildVertexArrays() override {}
};

class VertexPrimitiveSkinned : public VertexPrimitiveFlat {
public:
    explicit VertexPrimitiveSkinned(PartSkin* part);
    VertexPrimitiveSkinned* AsVertexPrimitiveSkinned() override { return this; }
    void BuildVertexArrays() override {}
};
