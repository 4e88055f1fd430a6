#pragma once
// The nodes of a model definition. The type-flag word names the kind: bit
// 0x01 is set in every kind, 0x20 in every mesh kind. The kind tests look at
// the bits (a skin is also a mesh); the dispatchers select on the exact
// value. A node is handed out as a kind, or dispatched, only when it was
// built as that kind, so that a word changed to another value can never
// make a node be used as a kind it is not. Game thread only.
#include <cstdint>

#include "List.h"
#include "NewController.h"
#include "Quaternion.h"
#include "Vector.h"

class MaxTree;
class Gob;
class Part;
class MdlNodeLight;
class MdlNodeEmitter;
class MdlNodeCamera;
class MdlNodeReference;
class MdlNodeTriMesh;
class MdlNodeSkin;
class MdlNodeAnimMesh;
class MdlNodeDanglyMesh;
class MdlNodeAABB;
class MdlNodeGlowblade;

class MdlNode {
public:
    static constexpr uint16_t MDLNODE_BASE_ID = 0x001;
    static constexpr uint16_t MDLNODE_LIGHT_ID = 0x003;
    static constexpr uint16_t MDLNODE_EMITTER_ID = 0x005;
    static constexpr uint16_t MDLNODE_CAMERA_ID = 0x009;
    static constexpr uint16_t MDLNODE_REFERENCE_ID = 0x011;
    static constexpr uint16_t MDLNODE_TRIMESH_ID = 0x021;
    static constexpr uint16_t MDLNODE_SKIN_ID = 0x061;
    static constexpr uint16_t MDLNODE_ANIM_ID = 0x0A1;
    static constexpr uint16_t MDLNODE_DANGLY_ID = 0x121;
    static constexpr uint16_t MDLNODE_AABB_ID = 0x221;
    static constexpr uint16_t MDLNODE_TRIGGER_ID = 0x401;
    static constexpr uint16_t MDLNODE_GLOWBLADE_ID = 0x821;

    MdlNode();
    virtual ~MdlNode();
    MdlNode(const MdlNode&) = delete;
    MdlNode& operator=(const MdlNode&) = delete;

    // The kind test on the type word: all bits of the kind's value are set.
    bool HasKindBits(uint16_t kind) const { return (m_nTypeFlags & kind) == kind; }
    // The node as a kind when its word passes the kind test and it was built
    // as that kind (or one derived from it); else null.
    MdlNodeLight* AsMdlNodeLight();
    MdlNodeCamera* AsMdlNodeCamera();
    MdlNodeEmitter* AsMdlNodeEmitter();
    MdlNodeReference* AsMdlNodeReference();
    MdlNodeTriMesh* AsMdlNodeTriMesh();
    MdlNodeSkin* AsMdlNodeSkin();
    MdlNodeAnimMesh* AsMdlNodeAnimMesh();
    MdlNodeDanglyMesh* AsMdlNodeDanglyMesh();
    MdlNodeAABB* AsMdlNodeAABB();
    MdlNodeGlowblade* AsMdlNodeGlowblade();

    // Applies the node's controllers to a part made from it.
    void ControlDispatch(Part* part, float fromTime, float time, float weight);
    // Applies one keyword line; 1 when a kind took it.
    int ParseFieldDispatch(char* line);
    // Prepares a keyword-read node for rendering.
    void PostProcessDispatch();
    // The new part instance for the node, or null.
    Part* CreateInstanceDispatch(Gob* gob);
    // A new empty node of a kind compatible with this one (owned by the
    // caller), or null.
    MdlNode* ConJoinDispatch();
    // Releases the outside resources of this node and its subtree.
    void DestructorDispatch();

    // The node's name from its model's names list, or "" when it has none.
    const char* TranslateNodeName() const;
    void AddToFreeList();
    // On a keyword-read model's root node: averages the normals of render
    // vertices that meet at one place across the rendered meshes of a tree
    // with skins, in the model's vertex pool (the part is not used).
    void ProcessSkinSeams(Part* part = nullptr);
    // The rendered mesh-family nodes below this one (blades and what hangs
    // below them left out), in depth-first order; how many are skins.
    int CreateSkinNodeList(List<MdlNodeTriMesh*>& list);
    void AddToFreeTokenList(int pool);

    // The per-kind routines behind the dispatchers (plain-node versions).
    void InternalControl(Part* part, float fromTime, float time, float weight);
    int InternalParseField(char* line);
    void InternalPostProcess();
    void InternalDestructor();

    uint16_t m_nTypeFlags;
    uint16_t m_nNodeNumber = 0;
    int m_nNameIndex = -1;
    MaxTree* m_pOwner = nullptr;
    MdlNode* m_pParent = nullptr;
    Vector m_vPosition;
    Quaternion m_qOrientation;
    List<MdlNode*> m_pChildren;
    List<NewController> m_pControllers;
    List<uint32_t> m_pControllerData;

protected:
    explicit MdlNode(uint16_t kind);
    // The exact kind the dispatchers act on: the type word when the node was
    // built as that kind, else 0.
    uint16_t DispatchKind() const { return m_nTypeFlags == m_nBuiltKind ? m_nTypeFlags : 0; }
    // Runs the destructor dispatch once and clears the type word; every kind's
    // destructor calls it first, while the node is still whole.
    void ReleaseOnce();

private:
    template <typename Kind>
    Kind* IfBits(uint16_t bits);

    uint16_t m_nBuiltKind;
};

class MdlNodeCamera : public MdlNode {
public:
    MdlNodeCamera();
    ~MdlNodeCamera() override;
    void InternalControl(Part* part, float fromTime, float time, float weight);
    int InternalParseField(char* line);
};

class MdlNodeReference : public MdlNode {
public:
    MdlNodeReference();
    ~MdlNodeReference() override;
    void InternalControl(Part* part, float fromTime, float time, float weight);
    int InternalParseField(char* line);

    char m_szRefModel[32];
    int m_bReattachable = 0;
};

// A trigger volume: keyword lines are taken and ignored, no part is made.
class MdlNodeTrigger : public MdlNode {
public:
    MdlNodeTrigger();
    ~MdlNodeTrigger() override;
    int InternalParseField(char* line);
};
