#pragma once
// Part instances: one per model node in a scene object's tree, holding the
// node's live transform and per-object state. A part owns its children.
// Game thread only.
#include <cstdint>

#include "COzmPart.h"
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
class PartCamera;
class PartReference;
class PartAABB;
class PartDanglyMesh;
class PartSkin;
class PartProjection;
class PartShadow;
class PartBeam;
class PartTrigger;
class VertexPrimitive;
class Plane;

class Part : public COzmPart {
public:
    explicit Part(MdlNode* node);
    // Deletes the children, last first.
    ~Part() override;
    Part(const Part&) = delete;
    Part& operator=(const Part&) = delete;

    const char* Name() override;
    void GetLocal(Vector& point, Quaternion& orientation) override;
    void GetWorld(Vector& position, Quaternion& orientation) override;
    List<Part*>& GetChildren() override { return m_pChildren; }
    COzmPart* GetParent() override { return m_pParent; }
    COzmObject* GetOzmObject() override;
    // Tests this part and its subtree; the segment is in the parent's frame
    // and scale is the parent's accumulated scale. The nearest hit wins
    // because every hit shortens the segment.
    Part* HitCheck(Vector start, Vector end, Vector* hit, CHitInfo* info, float scale) override;
    // The part's own geometry against a segment in its frame; a hit moves
    // end to the hit point. Kinds without geometry answer 0.
    virtual int HitCheckGeom(const Vector& start, Vector& end, Vector* hit, CHitInfo* info, float scale);

    virtual PartTriMesh* AsPartTriMesh() { return nullptr; }
    virtual PartAnimMesh* AsPartAnimMesh() { return nullptr; }
    virtual PartEmitter* AsPartEmitter() { return nullptr; }
    virtual PartLight* AsPartLight() { return nullptr; }
    virtual PartCamera* AsPartCamera() { return nullptr; }
    virtual PartReference* AsPartReference() { return nullptr; }
    virtual PartAABB* AsPartAABB() { return nullptr; }
    virtual PartDanglyMesh* AsPartDanglyMesh() { return nullptr; }
    virtual PartSkin* AsPartSkin() { return nullptr; }
    virtual PartProjection* AsPartProjection() { return nullptr; }
    virtual PartShadow* AsPartShadow() { return nullptr; }
    virtual PartBeam* AsPartBeam() { return nullptr; }
    virtual PartTrigger* AsPartTrigger() { return nullptr; }
    // The part itself for a plain part (a dummy), else null.
    virtual Part* AsPartDummy() { return this; }
    void AddChild(Part* child);
    // Hands the finished tree's root to every child, so that skins can bind
    // to their bones.
    virtual void PostProcess(Part* root);
    // Placement by a program; the plain and dangly kinds ignore it.
    virtual void SetPartPosition(const Vector&) {}
    // Grows the box by the subtree's mesh corners in the object's frame.
    virtual void GetMinimumBoundingBox(Vector& minimum, Vector& maximum, float scale);
    // The sphere around the subtree's geometry in the part's frame.
    virtual void GetMinimumSphere(Vector& centre, float& radius);
    // The per-frame part step: the children's steps, in order. Dangly
    // meshes and glowblades move themselves first (PartAnimate.cpp).
    virtual void Animate(float dt);
    // The part's material set-up and its draw (blur is set only for the
    // motion-blur redraw); plain parts draw nothing.
    virtual void Mat() {}
    virtual void Draw(bool) {}
    // Projects the part's shadow or beam volume from light (in the part's
    // space) by depth, clipped to plane; plain parts project nothing.
    virtual void Project(const Vector&, float, const Plane&) {}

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
    // Scales the children's offsets, not the part's own.
    float m_fScale = 1.0f;
    // Set when a program placed the part: animations then leave it alone.
    int m_bPlacedByCode = 0;
    bool m_bSubtreeHasGeometry = false;
    bool m_bHologram = false;
    bool m_bPerObjectIllumination = false;
};

class PartCamera : public Part {
public:
    explicit PartCamera(MdlNode* node) : Part(node) {}
    PartCamera* AsPartCamera() override { return this; }
    Part* AsPartDummy() override { return nullptr; }
};

class PartReference : public Part {
public:
    explicit PartReference(MdlNode* node) : Part(node) {}
    // Deletes the referenced object first.
    ~PartReference() override;
    PartReference* AsPartReference() override { return this; }
    Part* AsPartDummy() override { return nullptr; }
    // The object made for the reference node; owned.
    Gob* m_pReferencedGob = nullptr;
};

class PartLight : public Part {
public:
    explicit PartLight(MdlNode* node) : Part(node) {}
    // Leaves the light container of every scene object first.
    ~PartLight() override;
    PartLight* AsPartLight() override { return this; }
    Part* AsPartDummy() override { return nullptr; }
    // The light's colour becomes the current colour.
    void Mat() override;
    int m_bCastShadows = 0;
    int m_bAffectDynamic = 0;
    int m_nDynamicType = 0;
    int m_bAmbientOnly = 0;
    // Fields the light's controllers drive; a light without those keys is
    // black and reaches nothing, and its shadows reach as far as its light.
    Vector m_vColor{0.0f, 0.0f, 0.0f};
    float m_fRadius = 0.0f;
    float m_fShadowRadius = -1.0f;
    float m_fVerticalDisplacement = 0.0f;
    float m_fMultiplier = 1.0f;
    // Used when the part's own priority is 0 (see Gob::SetLightPriority).
    int m_nPriority = 0;
    // Written by the light manager: the fade of the scene-wide lights, the
    // fade of the dynamic-only lights, the ranking distance (in radii) and
    // the shadow fade.
    float m_fWeight = 1.0f;
    float m_fDynamicWeight = 0.0f;
    float m_fPriorityDistance = 0.0f;
    float m_fShadowFade = 0.0f;
    // How far the light's lens flare shows, 0 to 1 (the flare pass fades it
    // by its line of sight).
    float m_fFlareVisibility = 0.0f;
    Vector m_vWorldPosition;
};

#include "PartEmitter.h"

class PartTriMesh : public Part {
public:
    // Alpha 1, its own material, the next part id, the owning model's fog
    // flag, and (for animated texture coordinates) a copy of every vertex's
    // first texture coordinates from the model's vertex pool.
    explicit PartTriMesh(MdlNode* node);
    ~PartTriMesh() override;
    PartTriMesh* AsPartTriMesh() override { return this; }
    Part* AsPartDummy() override { return nullptr; }
    // Box mode: the node's widened box; else its faces from the front side.
    int HitCheckGeom(const Vector& start, Vector& end, Vector* hit, CHitInfo* info, float scale) override;
    // The subtree's sphere merged with the node's own.
    void GetMinimumSphere(Vector& centre, float& radius) override;
    virtual void RotateTexture(float degrees) { m_fTextureAngle = degrees; }
    virtual float GetTextureAngle() { return m_fTextureAngle; }
    // Colours, transparency and self-illumination to GL lighting and the
    // vertex programs, skipped when nothing changed since the last part
    // (PartDraw.cpp).
    void Mat() override;
    // The part through its render path (or its hologram), then the
    // bumped-out overlay; nothing for a faint, hidden or empty mesh.
    void Draw(bool blur) override;
    // The render path code (OzmRenderPath, OzmModelRender.h).
    int GetRenderPath();
    // A part without object applies its own local transform around the
    // draw; a turned texture turns the texture matrix.
    virtual void TransformModelviewMatrix();
    virtual void RestoreModelviewMatrix();
    virtual void TransformTextureMatrix();
    virtual void RestoreTextureMatrix();
    // The local position lies closer than range + 2 to point.
    bool WithinRange(Vector point, float range);
    // A mesh marked to cast a shadow or a beam finds its silhouette as seen
    // from light and draws its volume (PartProjectShadow.cpp). Meshes over
    // the work storage's sizes are skipped.
    void Project(const Vector& light, float depth, const Plane& plane) override;

    // The silhouette edges of the last projected mesh, two vertex indices
    // per edge.
    static uint16_t m_VertexIndices[4096];
    // How many entries of m_VertexIndices the last projection filled.
    static int m_nVertexIndexCount;

    static int m_nNextPartID;
    // Set when the next mesh drawn must set its material up in full.
    static bool m_bMaterialHasChanged;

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
    // The world box a room or tile computes for the partition.
    Vector m_vWorldBoxMin;
    Vector m_vWorldBoxMax;
    // Made by PartInitMaterial; owned.
    VertexPrimitive* m_pPrimitive = nullptr;
    bool m_bOwnsPool = false;
    // The scene tile the mesh belongs to; null for object parts.
    void* m_pTile = nullptr;
    float m_fTextureAngle = 0.0f;
};

class PartSkin : public PartTriMesh {
public:
    explicit PartSkin(MdlNode* node) : PartTriMesh(node) {}
    PartSkin* AsPartSkin() override { return this; }
    int HitCheckGeom(const Vector&, Vector&, Vector*, CHitInfo*, float) override { return 0; }
    // Skins cast no projected shadows.
    void Project(const Vector&, float, const Plane&) override {}
    // Sets a keyword-read skin node up on its first instance (rest
    // transforms, bone names, welded vertices with weights and palette
    // slots) and checks the node's skin data; then the children's step.
    void PostProcess(Part* root) override;
    // The vertex-program draw (or its motion-blur smear) where the card
    // has the second shader level, else the CPU blend; then the bumped-out
    // shell of a pushed-out object. A refused skin draws nothing.
    void Draw(bool blur) override;
    void DrawBumpedOutShell();
    void DrawBumpedOutShellVP();
};

class PartAnimMesh : public PartTriMesh {
public:
    explicit PartAnimMesh(MdlNode* node) : PartTriMesh(node) {}
    PartAnimMesh* AsPartAnimMesh() override { return this; }
    // Its animated vertices through the flat draw: no alpha check, render
    // path or texture turn.
    void Draw(bool blur) override;
    // The faces at their animated positions; the record is left alone.
    int HitCheckGeom(const Vector& start, Vector& end, Vector* hit, CHitInfo* info, float scale) override;
};

class PartAABB : public PartTriMesh {
public:
    explicit PartAABB(MdlNode* node) : PartTriMesh(node) {}
    PartAABB* AsPartAABB() override { return this; }
    // The node's box tree, faces filtered by the record's surface mask; the
    // number of faces hit.
    int HitCheckGeom(const Vector& start, Vector& end, Vector* hit, CHitInfo* info, float scale) override;
};

class PartDanglyMesh : public PartTriMesh {
public:
    // Also copies the node's rest positions, into memory and into a new
    // vertex pool; the motion starts at rest.
    explicit PartDanglyMesh(MdlNode* node);
    ~PartDanglyMesh() override;
    PartDanglyMesh* AsPartDanglyMesh() override { return this; }
    // The mesh draw over the swung vertices.
    void Draw(bool blur) override;
    // Swings the vertices behind the part's motion and the scene's wind,
    // writes them to the pool, then steps the children.
    void Animate(float dt) override;

    float* m_pRestPositions = nullptr;
    float* m_pCurrentPositions = nullptr;
    // One velocity (three floats) per vertex.
    float* m_pVelocities = nullptr;
    int m_nDanglyPool = -1;
    Vector m_vLastWorldPosition;
    // All zero until the first step remembers the part's transform.
    Quaternion m_qLastWorldOrientation;
};

class PartGlowblade : public PartTriMesh {
public:
    // The trail ring's size.
    static constexpr int kSegments = 20;
    struct Segment {
        float m_fAge = 0.0f;
        Vector m_vPosition;
        Quaternion m_qOrientation;
    };
    explicit PartGlowblade(MdlNode* node) : PartTriMesh(node) {}
    ~PartGlowblade() override;
    int HitCheckGeom(const Vector&, Vector&, Vector*, CHitInfo*, float) override { return 0; }
    // Blades cast neither shadows nor beams.
    void Project(const Vector&, float, const Plane&) override {}
    // The two end pieces while still (at most one segment), else the
    // trails swept behind and ahead of the blade (PartGlowbladeDraw.cpp).
    // Leaves culling and lighting on, depth and stencil writes on and the
    // standard blending.
    void Draw(bool blur) override;
    // Ages and retires trail segments and records the blade's new place,
    // then steps the children.
    void Animate(float dt) override;

    // The drawing walks back from the head over count segments; the tail
    // stays count segments behind the head.
    Segment m_Segments[kSegments];
    uint16_t m_nHead = 0;
    uint16_t m_nTail = 0;
    uint16_t m_nCount = 0;
    Vector m_vLastWorldPosition;
};

// The part of node with the parts of its subtree below it (children in
// order; a node that makes no part is left out with its subtree, with a
// warning), each bound to the object, given its node number and posed once
// by its controllers.
Part* CreateInstanceTreeR(MdlNode* node, Gob* gob);
// The same, then PostProcess on the new root.
Part* CreateInstanceTree(MdlNode* node, Gob* gob);
// The first part of the subtree in pre-order named name (ignoring case);
// null for a null part or name.
Part* FindPart(Part* part, const char* name);
// Loads the textures of every mesh of the subtree and gives each mesh its
// vertex source; marks the object when a mesh animates its texture
// coordinates. The name is not read.
void PartInitMaterial(Gob* gob, Part* part, const char* name);
// Tree flags of an object's tree; false for a part without an object.
bool TreeHasSingleTexture(Part* part);
bool TreeHasTransparency(Part* part);
bool TreeHasGeometry(Part* part);
void TreeSetGeometryFlags(Part* part);
// Sets the fog flag of every mesh of the subtree.
void PartSetFog(Part* part, bool on);
// Makes the objects of the subtree's reference nodes and attaches them.
void CreateReferenceObjects(Gob* gob, Part* part);
// Scrolls and jitters the texture coordinates of every mesh of the tree
// that animates them, parents before children.
void ProceduralAnimateHierarchy(Part* part);
// Fixed part-step settings and the trail length of the last glowblade.
extern int renderdangly;
// The colour the last light part set; the part walk restores it after each
// subtree.
extern Vector currentcolor;
extern float glowbladedelta;
extern float glowbladesegmentlife;
// The blade draw's age step per interpolated segment and its ring limit.
extern float glowbladesegmentinterval;
extern float glowbladefudgefactor;
extern int glowbladeSegments;
