#pragma once
// Part instances: one per model node in a scene object's tree, holding the
// node's live transform and per-object state. A part owns its children.
// Game thread only.
#include <cstdint>

#include "List.h"
#include "Quaternion.h"
#include "Vector.h"

class MdlNode;
class Gob;
class Material;
class PartTriMesh;
class PartAnimMesh;
class PartEmitter;
class PartLight;

class Part {
public:
    explicit Part(MdlNode* node);
    virtual ~Part();
    Part(const Part&) = delete;
    Part& operator=(const Part&) = delete;

    virtual PartTriMesh* AsPartTriMesh() { return nullptr; }
    virtual PartAnimMesh* AsPartAnimMesh() { return nullptr; }
    virtual PartEmitter* AsPartEmitter() { return nullptr; }
    virtual PartLight* AsPartLight() { return nullptr; }
    void AddChild(Part* child);
    // Prepares the part for drawing once its object's tree is whole (the
    // scene graph fills it in).
    virtual void PostProcess(Part*) {}

    // Base values of a controller: 16 position, 28 orientation, a negative
    // value stays as it is, anything else names none (-1).
    static int GetDefaultOffset64(int base);

    MdlNode* m_pNode;
    int m_nNodeNumber = -1;
    Part* m_pParent = nullptr;
    List<Part*> m_pChildren;
    Gob* m_pGob = nullptr;
    Vector m_vPosition;
    Quaternion m_qOrientation;
    float m_fScale = 1.0f;
    int m_bPlacedByCode = 0;
};

class PartCamera : public Part {
public:
    explicit PartCamera(MdlNode* node) : Part(node) {}
};

class PartReference : public Part {
public:
    explicit PartReference(MdlNode* node) : Part(node) {}
    // The object the reference shows; the object factory makes it.
    Gob* m_pReferencedGob = nullptr;
};

class PartLight : public Part {
public:
    explicit PartLight(MdlNode* node) : Part(node) {}
    PartLight* AsPartLight() override { return this; }
    int m_bCastShadows = 0;
    int m_bAffectDynamic = 0;
    int m_nDynamicType = 0;
    int m_bAmbientOnly = 0;
    // Fields the light's controllers drive.
    Vector m_vColor{1.0f, 1.0f, 1.0f};
    float m_fRadius = 1.0f;
    float m_fShadowRadius = 0.0f;
    float m_fVerticalDisplacement = 0.0f;
    float m_fMultiplier = 1.0f;
};

class PartEmitter : public Part {
public:
    explicit PartEmitter(MdlNode* node) : Part(node) {}
    PartEmitter* AsPartEmitter() override { return this; }
    // The float settings its controllers drive, by code: slot (code - 80) / 4
    // for the codes 80 to 272.
    static constexpr int kFirstFloatCode = 80;
    static constexpr int kLastFloatCode = 272;
    static constexpr int kFloatSlots = (kLastFloatCode - kFirstFloatCode) / 4 + 1;
    static float* FloatSlot(PartEmitter* part, int code) {
        return code >= kFirstFloatCode && code <= kLastFloatCode && code % 4 == 0
                   ? &part->m_fControls[(code - kFirstFloatCode) / 4]
                   : nullptr;
    }
    // Recomputes the emitter's radius from its settings (the particle
    // system fills it in).
    void CalculateRadius() {}
    float m_fControls[kFloatSlots] = {};
    Vector m_vColorStart{1.0f, 1.0f, 1.0f};
    Vector m_vColorMid{1.0f, 1.0f, 1.0f};
    Vector m_vColorEnd{1.0f, 1.0f, 1.0f};
    unsigned char m_bDetonate = 0;
};

class PartTriMesh : public Part {
public:
    // Alpha 1, its own material, the next part id, the owning model's fog
    // flag, and (for animated texture coordinates) a copy of every vertex's
    // first texture coordinates from the model's vertex pool.
    explicit PartTriMesh(MdlNode* node);
    ~PartTriMesh() override;
    PartTriMesh* AsPartTriMesh() override { return this; }

    static int m_nNextPartID;

    float m_fAlpha = 1.0f;
    Vector m_vSelfIllumColor;
    Material* m_pMaterial;
    int m_nPartID;
    unsigned char m_bFog = 1;
    int m_nJitterPool = -1;
    // Two floats per vertex, or null.
    float* m_pBaseTexCoords = nullptr;
    int m_nPositionPool = -1;
    int m_nTexCoordPool = -1;
};

class PartSkin : public PartTriMesh {
public:
    explicit PartSkin(MdlNode* node) : PartTriMesh(node) {}
};

class PartAnimMesh : public PartTriMesh {
public:
    explicit PartAnimMesh(MdlNode* node) : PartTriMesh(node) {}
    PartAnimMesh* AsPartAnimMesh() override { return this; }
};

class PartAABB : public PartTriMesh {
public:
    explicit PartAABB(MdlNode* node) : PartTriMesh(node) {}
};

class PartDanglyMesh : public PartTriMesh {
public:
    // Also copies the node's rest positions, into memory and into a new
    // vertex pool; the motion starts at rest.
    explicit PartDanglyMesh(MdlNode* node);
    ~PartDanglyMesh() override;

    float* m_pRestPositions = nullptr;
    float* m_pCurrentPositions = nullptr;
    int m_nDanglyPool = -1;
    Vector m_vLastWorldPosition;
    Quaternion m_qLastWorldOrientation;
};

class PartGlowblade : public PartTriMesh {
public:
    static constexpr int kHistory = 25;
    explicit PartGlowblade(MdlNode* node) : PartTriMesh(node) {}
    ~PartGlowblade() override;

    Vector m_vHistoryPositions[kHistory];
    Quaternion m_qHistoryOrientations[kHistory];
    uint16_t m_nHead = 0;
    uint16_t m_nCount = 0;
};

// The part of node with the parts of its subtree below it (children in
// order; a node that makes no part is left out with its subtree), each bound
// to the object, given its node number and posed once by its controllers.
Part* CreateInstanceTreeR(MdlNode* node, Gob* gob);
