#pragma once
// The drawing-side companion of a mesh part: which buffers hold the part's
// vertices. Only what the part tree and hit checks need exists so far: the
// kinds, their part and node, and the animated kind's position and
// texture-coordinate pools; binding for draws comes with mesh drawing.
// Owned by its part. Game thread only.
class MdlNodeTriMesh;
class PartTriMesh;
class PartSkin;
class VertexPrimitiveFlat;
class VertexPrimitiveAnim;
class VertexPrimitiveDangly;
class VertexPrimitiveSkinned;

class VertexPrimitive {
public:
    explicit VertexPrimitive(PartTriMesh* part);
    virtual ~VertexPrimitive() = default;
    VertexPrimitive(const VertexPrimitive&) = delete;
    VertexPrimitive& operator=(const VertexPrimitive&) = delete;

    virtual VertexPrimitiveFlat* AsVertexPrimitiveFlat() = 0;
    virtual VertexPrimitiveSkinned* AsVertexPrimitiveSkinned() { return nullptr; }
    virtual VertexPrimitiveAnim* AsVertexPrimitiveAnim() { return nullptr; }
    virtual VertexPrimitiveDangly* AsVertexPrimitiveDangly() { return nullptr; }
    void Rebuild() { m_bRebuild = 1; }

    MdlNodeTriMesh* m_pMesh;
    PartTriMesh* m_pPart;
    unsigned char m_bRebuild = 0;
};

class VertexPrimitiveFlat : public VertexPrimitive {
public:
    explicit VertexPrimitiveFlat(PartTriMesh* part) : VertexPrimitive(part) {}
    VertexPrimitiveFlat* AsVertexPrimitiveFlat() override { return this; }
};

class VertexPrimitiveAnim : public VertexPrimitiveFlat {
public:
    // Requests a position pool (12 bytes a vertex) and a texture-coordinate
    // pool (8 bytes a vertex); the animation writes them.
    explicit VertexPrimitiveAnim(PartTriMesh* part);
    ~VertexPrimitiveAnim() override;
    VertexPrimitiveAnim* AsVertexPrimitiveAnim() override { return this; }

    int m_nPositionPool = -1;
    int m_nTexCoordPool = -1;
};

class VertexPrimitiveDangly : public VertexPrimitiveFlat {
public:
    explicit VertexPrimitiveDangly(PartTriMesh* part) : VertexPrimitiveFlat(part) {}
    VertexPrimitiveDangly* AsVertexPrimitiveDangly() override { return this; }
};

class VertexPrimitiveSkinned : public VertexPrimitiveFlat {
public:
    explicit VertexPrimitiveSkinned(PartSkin* part);
    VertexPrimitiveSkinned* AsVertexPrimitiveSkinned() override { return this; }
};
