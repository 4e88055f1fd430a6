// Part transforms, lookups, materials, tree flags and reference objects.
#include <cstdio>

#include "COzmObjectLightContainer.h"
#include "CQelDebug.h"
#include "Gob.h"
#include "Material.h"
#include "MaxTree.h"
#include "MdlNodeMeshKinds.h"
#include "NewCOzmObject.h"
#include "OzmTransform.h"
#include "Part.h"
#include "Scene.h"
#include "VertexPrimitive.h"
#include "WinRuntimeExtras.h"

namespace {

// Objects made for reference nodes may hold references themselves; a model
// that refers to itself (directly or round a loop) would never end.
constexpr int kMaxReferenceNesting = 8;
// Counts the reference objects being made at this moment, one inside another, not those made in
// total.
int s_nReferenceNesting = 0;

MdlNodeTriMesh* TreeMeshNode(Part* part) {
    return part->AsPartTriMesh() != nullptr && part->m_pNode != nullptr ? part->m_pNode->AsMdlNodeTriMesh()
                                                                        : nullptr;
}

COzmTexture* FirstTexture(Material* material) {
    return material != nullptr ? material->m_pTextures[0].Get() : nullptr;
}

// The first mesh's material becomes the object's shared one and later meshes are compared with it,
// by first texture alone, so different materials can still match. The object keeps that material
// even when the answer is false, and one set beforehand takes part in the comparison.
bool SingleTextureR(Part* part, Gob* gob) {
    if (PartTriMesh* mesh = part->AsPartTriMesh()) {
        if (gob->m_pSharedMaterial == nullptr)
            gob->m_pSharedMaterial = mesh->m_pMaterial;
        else if (FirstTexture(mesh->m_pMaterial) != FirstTexture(gob->m_pSharedMaterial))
            return false;
    }
    for (int i = 0; i < part->m_pChildren.count; ++i)
        if (!SingleTextureR(part->m_pChildren[i], gob))
            return false;
    return true;
}

// The caller owns the new source. Flat is the fallback for a mesh that answers to none of the
// special kinds.
VertexPrimitive* NewVertexSource(PartTriMesh* mesh) {
    if (PartSkin* skin = mesh->AsPartSkin())
        return new VertexPrimitiveSkinned(skin);
    if (mesh->AsPartAnimMesh() != nullptr)
        return new VertexPrimitiveAnim(mesh);
    if (mesh->AsPartDanglyMesh() != nullptr)
        return new VertexPrimitiveDangly(mesh);
    return new VertexPrimitiveFlat(mesh);
}

void MakeReferenceObject(Gob* gob, PartReference* reference) {
    MdlNodeReference* node = reference->m_pNode != nullptr ? reference->m_pNode->AsMdlNodeReference() : nullptr;
    // A reference that already has its object is left alone, so a second walk over the tree makes
    // nothing twice.
    if (node == nullptr || reference->m_pReferencedGob != nullptr)
        return;
    if (s_nReferenceNesting >= kMaxReferenceNesting) {
        CQelDebug::Warning(__LINE__, __FILE__, "Model references nest too deep; reference left empty");
        return;
    }
    // The name may fill its field with no terminator. The precision limits the read to the field,
    // and the extra byte leaves room for the closing zero.
    char model[sizeof(node->m_szRefModel) + 1] = {};
    std::snprintf(model, sizeof(model), "%.*s", static_cast<int>(sizeof(node->m_szRefModel)), node->m_szRefModel);
    ++s_nReferenceNesting;
    Gob* made = NewCOzmObject(model, nullptr, nullptr, nullptr);
    --s_nReferenceNesting;
    // Stored before the null check: after a failure the reference stays empty, and a later call
    // tries again.
    reference->m_pReferencedGob = made;
    if (made == nullptr)
        return;
    made->AttachToObject(gob, reference->Name(), 0);
    // Two separate statements fix the order of the draws; inside one expression it would be up to
    // the compiler.
    const int speedDraw = rand_wincompatible();
    const int startDraw = rand_wincompatible();
    // For a non-negative draw the speed lies between 0.95 and 1.049: a draw of 130 gives (30 - 50)
    // / 1000 = -0.02 and so 0.98. The start lies between 0 and 0.99, so copies of one model need
    // not move in step.
    const float speed = 1.0f + static_cast<float>(speedDraw % 100 - 50) / 1000.0f;
    const float start = static_cast<float>(startDraw % 100) / 100.0f;
    made->PlayAnimation("default", speed, 0, start);
}

}  // namespace

Part::Part(MdlNode* node) : m_pNode(node) {}

Part::~Part() {
    // A part owns its children, so deleting the root frees the whole tree.
    for (int i = m_pChildren.count - 1; i >= 0; --i)
        delete m_pChildren[i];
}

// Takes ownership of the child. Null is ignored, which lets CreateInstanceTreeR pass on a subtree
// that could not be made.
void Part::AddChild(Part* child) {
    if (child == nullptr)
        return;
    child->m_pParent = this;
    m_pChildren.Add(child);
}

void Part::PostProcess(Part* root) {
    for (int i = 0; i < m_pChildren.count; ++i)
        m_pChildren[i]->PostProcess(root);
}

// Negative bases, 16 and 28 come back unchanged; anything else, such as 20, gives -1.
int Part::GetDefaultOffset64(int base) {
    if (base < 0 || base == 16 || base == 28)
        return base;
    return -1;
}

// Gives an empty string for a part without a node, so FindPart can compare it without a test of
// its own.
const char* Part::Name() {
    return m_pNode != nullptr ? m_pNode->TranslateNodeName() : "";
}

COzmObject* Part::GetOzmObject() {
    return m_pGob;
}

void Part::GetWorld(Vector& position, Quaternion& orientation) {
    // Without an object the part's own position and rotation are returned as they are; parents are
    // not applied.
    if (m_pGob == nullptr) {
        position = m_vPosition;
        orientation = m_qOrientation;
        return;
    }
    Vector v;
    Quaternion q;
    // Climbs from the part to the root, and each level scales, rotates, then shifts what is below
    // it. Unrotated, a child at (1, 0, 0) under a parent of scale 2 at (0, 0, 5) ends at (2, 0,
    // 5). The part's own scale meets a zero vector and changes nothing.
    for (Part* level = this; level != nullptr; level = level->m_pParent) {
        v = OzmRotate(level->m_qOrientation, v * level->m_fScale) + level->m_vPosition;
        // The parent's rotation goes on the left, so it is applied after that of the levels below.
        q = level->m_qOrientation * q;
    }
    const Gob* gob = m_pGob;
    if (gob->m_fObjectScale != 1.0f)
        v = v * gob->m_fObjectScale;
    Quaternion objectOrientation = m_pGob->GetOrientation();
    position = OzmRotate(objectOrientation, v) + m_pGob->GetPosition();
    orientation = objectOrientation * q;
}

// Changes point in place. The recursion reaches the root before any part takes its own step, so
// the point passes through the object, the root and then each part down to this one. The
// orientation handed back is just this part's own.
void Part::GetLocal(Vector& point, Quaternion& orientation) {
    float divisor = 1.0f;
    if (m_pParent != nullptr) {
        Quaternion unused;
        m_pParent->GetLocal(point, unused);
        divisor = m_pParent->m_fScale;
    } else if (m_pGob != nullptr) {
        point = OzmInverseRotate(m_pGob->GetOrientation(), point - m_pGob->GetPosition());
        divisor = m_pGob->m_fObjectScale;
    }
    point = OzmInverseRotate(m_qOrientation, point - m_vPosition) / divisor;
    orientation = m_qOrientation;
}

PartReference::~PartReference() {
    // The pointer is cleared before the delete, so code that reaches this part while the object is
    // being destroyed finds no half-dead object.
    Gob* referenced = m_pReferencedGob;
    m_pReferencedGob = nullptr;
    delete referenced;
}

PartLight::~PartLight() {
    // Any registered object may hold a pointer to this light, not just the one it belongs to, so
    // all of them are asked to drop it.
    List<Gob*>& registry = gobs();
    for (int i = 0; i < registry.count; ++i) {
        registry[i]->m_pLightContainer->RemoveLight(this);
        registry[i]->m_pLights.Remove(this);
    }
}

// Makes the part, links it to the object, sets its rest pose and then does the same for the node's
// children. A node that gives no part loses its whole subtree, while its siblings are still made.
Part* CreateInstanceTreeR(MdlNode* node, Gob* gob) {
    if (node == nullptr)
        return nullptr;
    Part* part = node->CreateInstanceDispatch(gob);
    if (part == nullptr) {
        CQelDebug::Warning(__LINE__, __FILE__, "Model node of a kind that makes no part; subtree left out");
        return nullptr;
    }
    part->m_pGob = gob;
    // The rest pose: controllers at time 0, full weight, at their stored scale.
    position_scale_factor = 1.0f;
    node->ControlDispatch(part, -1.0f, 0.0f, 1.0f);
    part->m_pChildren.allocate(node->m_pChildren.count);
    for (int i = 0; i < node->m_pChildren.count; ++i)
        part->AddChild(CreateInstanceTreeR(node->m_pChildren[i], gob));
    part->m_nNodeNumber = static_cast<int16_t>(node->m_nNodeNumber);
    return part;
}

Part* CreateInstanceTree(MdlNode* node, Gob* gob) {
    Part* root = CreateInstanceTreeR(node, gob);
    // Runs once the whole tree stands, so an override can look up parts anywhere below root.
    if (root != nullptr)
        root->PostProcess(root);
    return root;
}

// Compares names without regard to case. A part is tested before its children and those in order,
// so with duplicate names the first in that order wins.
Part* FindPart(Part* part, const char* name) {
    if (part == nullptr || name == nullptr)
        return nullptr;
    if (_stricmp(part->Name(), name) == 0)
        return part;
    for (int i = 0; i < part->m_pChildren.count; ++i)
        if (Part* found = FindPart(part->m_pChildren[i], name))
            return found;
    return nullptr;
}

void PartInitMaterial(Gob* gob, Part* part, const char*) {
    if (part == nullptr)
        return;
    if (PartTriMesh* mesh = part->AsPartTriMesh()) {
        MdlNodeTriMesh* node = TreeMeshNode(part);
        // The flag is just raised here, never lowered, so one animated mesh is enough for the
        // whole object.
        if (gob != nullptr && node != nullptr && node->m_bAnimateUV && node->m_nOffsetTexCoords[0] != -1)
            gob->m_bAnimatesUV = true;
        if (mesh->m_pMaterial != nullptr)
            mesh->m_pMaterial->LoadTextures(part);
        // The old source is freed before the new one is made, so this can run again on the same
        // tree.
        delete mesh->m_pPrimitive;
        mesh->m_pPrimitive = NewVertexSource(mesh);
    }
    for (int i = 0; i < part->m_pChildren.count; ++i)
        PartInitMaterial(gob, part->m_pChildren[i], nullptr);
}

bool TreeHasSingleTexture(Part* part) {
    if (part == nullptr || part->m_pGob == nullptr)
        return false;
    return SingleTextureR(part, part->m_pGob);
}

// One mesh with alpha below 1 settles the answer. Textures are not looked at.
bool TreeHasTransparency(Part* part) {
    if (part == nullptr || part->m_pGob == nullptr)
        return false;
    if (PartTriMesh* mesh = part->AsPartTriMesh())
        if (mesh->m_fAlpha < 1.0f)
            return true;
    for (int i = 0; i < part->m_pChildren.count; ++i)
        if (TreeHasTransparency(part->m_pChildren[i]))
            return true;
    return false;
}

bool TreeHasGeometry(Part* part) {
    if (part == nullptr || part->m_pGob == nullptr)
        return false;
    if (part->AsPartTriMesh() != nullptr)
        return true;
    for (int i = 0; i < part->m_pChildren.count; ++i)
        if (TreeHasGeometry(part->m_pChildren[i]))
            return true;
    return false;
}

void TreeSetGeometryFlags(Part* part) {
    if (part == nullptr)
        return;
    bool geometry = part->AsPartTriMesh() != nullptr;
    for (int i = 0; i < part->m_pChildren.count; ++i) {
        // The recursion must reach each child even after geometry is found, because every part
        // needs its own flag. The child's flag is read just after it was written. GetMinimumSphere
        // and PartVolumeProject skip subtrees by this flag, so it has to be set before them.
        TreeSetGeometryFlags(part->m_pChildren[i]);
        geometry = geometry || part->m_pChildren[i]->m_bSubtreeHasGeometry;
    }
    part->m_bSubtreeHasGeometry = geometry;
}

void PartSetFog(Part* part, bool on) {
    if (part == nullptr)
        return;
    if (PartTriMesh* mesh = part->AsPartTriMesh())
        mesh->m_bFog = on ? 1 : 0;
    for (int i = 0; i < part->m_pChildren.count; ++i)
        PartSetFog(part->m_pChildren[i], on);
}

// Walks the parts of this tree alone; the objects it makes have trees of their own, which are not
// entered here.
void CreateReferenceObjects(Gob* gob, Part* part) {
    if (part == nullptr)
        return;
    if (PartReference* reference = part->AsPartReference())
        MakeReferenceObject(gob, reference);
    for (int i = 0; i < part->m_pChildren.count; ++i)
        CreateReferenceObjects(gob, part->m_pChildren[i]);
}
