// Flattening a model's part tree into world-space parts at spawn time, the
// mesh boxes computed from the vertices, and the node look-ups the room
// and tile spawning use.
#include <cstdio>
#include <cstring>

#include "Gob.h"
#include "MaxTree.h"
#include "MdlNode.h"
#include "MdlNodeTriMesh.h"
#include "ModelRegistry.h"
#include "NewCOzmObject.h"
#include "COzmRoom.h"
#include "OzmTransform.h"
#include "Part.h"
#include "Scalar.h"
#include "Scene.h"
#include "WinRuntimeExtras.h"

namespace {

// The child's local transform composed with its parent's world one.
void ComposeWorld(Part* child, const Vector& position, const Quaternion& orientation) {
    // The parent must already be in world space. With the parent at (10, 0, 0) and a turn that
    // takes x onto y, a child at (1, 0, 0) lands at (10, 1, 0).
    child->m_vPosition = OzmRotate(orientation, child->m_vPosition) + position;
    // The parent's turn goes on the left; swapped, the child's own rotation would be applied
    // around the wrong axes.
    if (!OzmSkipsRotation(orientation))
        child->m_qOrientation = orientation * child->m_qOrientation;
}

// A reference part of a room becomes a live object of its model.
void SpawnReferenceObject(Part* part, Scene* scene, COzmRoom* room) {
    PartReference* reference = part->AsPartReference();
    MdlNodeReference* node = part->m_pNode != nullptr ? part->m_pNode->AsMdlNodeReference() : nullptr;
    if (reference == nullptr || node == nullptr)
        return;
    // The stored name may fill its field with no terminator, so the copy has one byte more and
    // ends itself.
    char model[sizeof node->m_szRefModel + 1];
    std::memcpy(model, node->m_szRefModel, sizeof node->m_szRefModel);
    model[sizeof node->m_szRefModel] = '\0';
    Gob* object = NewCOzmObject(model, "", nullptr, nullptr);
    if (object == nullptr)
        return;
    object->SetPosition(part->m_vPosition);
    object->SetOrientation(part->m_qOrientation);
    // Drawn in separate statements to fix their order, which C++ leaves open between arguments of
    // one call. The first gives 0.95 to 1.049, the second 0 to 0.99.
    const int r1 = rand_wincompatible();
    const int r2 = rand_wincompatible();
    object->PlayAnimation("default", 1.0f + static_cast<float>(r1 % 100 - 50) / 1000.0f, 0,
                          static_cast<float>(r2 % 100) / 100.0f);
    object->AttachToScene(scene);
    room->m_pReferenceObjects.Add(object);
}

}  // namespace

Vector Round(const Vector& v, float step) {
    return Vector(Round(v.x, step), Round(v.y, step), Round(v.z, step));
}

// Searches depth first, the node before its children, and returns the first match. The comparison
// respects case, unlike the one in CollapsePartTree.
MdlNode* findnode(MdlNode* node, const char* name) {
    if (node == nullptr || name == nullptr)
        return nullptr;
    if (std::strcmp(node->TranslateNodeName(), name) == 0)
        return node;
    for (int i = 0; i < node->m_pChildren.count; ++i)
        if (MdlNode* found = findnode(node->m_pChildren[i], name))
            return found;
    return nullptr;
}

void Scene::CollapsePartTree(Gob* object, Part* root, List<Part*>& list, const Vector& position,
                             const Quaternion& orientation, Scene* scene, COzmRoom* room) {
    if (root == nullptr)
        return;
    char animatedName[MaxTree::kNameBytes + 2] = {};
    Vector keptPosition;
    Quaternion keptOrientation;
    if (object != nullptr) {
        // For a model "m01" this is "m01a"; the first child of that name, in any case, stays
        // attached with its whole subtree instead of being flattened.
        std::snprintf(animatedName, sizeof animatedName, "%sa",
                      object->m_pModel != nullptr ? object->m_pModel->m_szName : "");
        // Saved before the next step overwrites them: the children need the root in world space,
        // but the object's root returns to its local transform at the end.
        keptPosition = root->m_vPosition;
        keptOrientation = root->m_qOrientation;
    }
    ComposeWorld(root, position, orientation);
    Part* animated = nullptr;
    // The list is output and work queue in one. Parts are appended while the loop runs, so a root
    // with children A and B, and A1 under A, gives root, A, B, A1. Each part is in world space
    // before its children are composed, and entries from earlier calls are left alone.
    const int first = list.count;
    list.Add(root);
    for (int i = first; i < list.count; ++i) {
        Part* part = list[i];
        if (part->AsPartReference() != nullptr && scene != nullptr && room != nullptr)
            SpawnReferenceObject(part, scene, room);
        for (int c = 0; c < part->m_pChildren.count; ++c) {
            Part* child = part->m_pChildren[c];
            if (object != nullptr && animated == nullptr && _stricmp(child->Name(), animatedName) == 0) {
                animated = child;
                continue;
            }
            ComposeWorld(child, part->m_vPosition, part->m_qOrientation);
            child->m_pParent = nullptr;
            list.Add(child);
        }
        // Drops the kept child too, which is why it is linked again after the loop, directly under
        // the root even if it was found deeper down.
        part->m_pChildren.Reset();
        if (Gob* owner = part->m_pGob) {
            if (owner->m_pRootPart == part)
                owner->m_pRootPart = nullptr;
            part->m_pGob = nullptr;
        }
    }
    if (object == nullptr)
        return;
    // The root belongs to the object from here on, so it must not stay among the loose parts.
    list.Remove(root);
    if (animated != nullptr) {
        root->m_pChildren.Add(animated);
        animated->m_pParent = root;
    }
    root->m_pGob = object;
    root->m_vPosition = keptPosition;
    root->m_qOrientation = keptOrientation;
    // Set again because the loop cleared it if the object already owned this root, and before the
    // bounding box is asked for.
    object->m_pRootPart = root;
    object->GetMinimumBoundingBox();
    object->SetProcessFlag();
}

void Scene::ComputePartBBox(PartTriMesh* mesh) {
    if (mesh == nullptr)
        return;
    // Starts inside out, so the first vertex sets both corners. A mesh with no vertices keeps the
    // inverted box, minimum above maximum.
    Vector low(100000.0f, 100000.0f, 100000.0f);
    Vector high(-100000.0f, -100000.0f, -100000.0f);
    MdlNodeTriMesh* node = mesh->m_pNode != nullptr ? mesh->m_pNode->AsMdlNodeTriMesh() : nullptr;
    if (node != nullptr && node->m_pVertexPositions != nullptr) {
        for (int i = 0; i < node->m_nVertexCount; ++i) {
            const float* p = node->m_pVertexPositions + 3 * i;
            // Uses the mesh's own transform as the world one, so the part tree has to be collapsed
            // first.
            const Vector world =
                Round(OzmRotate(mesh->m_qOrientation, Vector(p[0], p[1], p[2])) + mesh->m_vPosition, 0.001f);
            low = VectorMin(low, world);
            high = VectorMax(high, world);
        }
    }
    mesh->m_vWorldBoxMin = low;
    mesh->m_vWorldBoxMax = high;
}

void Scene::ExpandReferenceParts(Part* part) {
    ExpandReferencePartsTo(part, 0);
}

// Hangs an instance of the named model under each reference part and then goes on into it, so
// references inside that model are expanded as well. Run it once per tree: nothing marks a part as
// done, and a second run would add the models again.
void Scene::ExpandReferencePartsTo(Part* part, int depth) {
    // A model whose references lead back to itself stops here.
    if (part == nullptr || depth > kMaxNestedModelReads)
        return;
    MdlNodeReference* node = part->m_pNode != nullptr ? part->m_pNode->AsMdlNodeReference() : nullptr;
    // Depth counts nested references, not levels of the tree, so a deep but ordinary model never
    // meets the limit.
    const int below = node != nullptr ? depth + 1 : depth;
    if (part->AsPartReference() != nullptr && node != nullptr) {
        char name[sizeof node->m_szRefModel + 1];
        std::memcpy(name, node->m_szRefModel, sizeof node->m_szRefModel);
        name[sizeof node->m_szRefModel] = '\0';
        Model* model = FindModel(name);
        if (model != nullptr && model->m_pRootNode != nullptr)
            if (Part* tree = CreateInstanceTree(model->m_pRootNode, nullptr)) {
                PartInitMaterial(nullptr, tree, part->Name());
                part->AddChild(tree);
            }
    }
    // Comes after AddChild so that the new tree is visited too; an unknown model adds nothing and
    // the walk goes on.
    for (int i = 0; i < part->m_pChildren.count; ++i)
        ExpandReferencePartsTo(part->m_pChildren[i], below);
}

void Scene::SetPartTextureRotate(Part* part, int quarterTurns) {
    if (part == nullptr)
        return;
    if (PartTriMesh* mesh = part->AsPartTriMesh()) {
        MdlNodeTriMesh* node = mesh->m_pNode != nullptr ? mesh->m_pNode->AsMdlNodeTriMesh() : nullptr;
        // Turns become degrees without wrapping: 3 gives 270 and 5 gives 450. Only meshes whose
        // node allows it are turned, but the walk reaches the children either way.
        if (node != nullptr && node->m_bRotateTexture)
            mesh->RotateTexture(static_cast<float>(quarterTurns * 90));
    }
    for (int i = 0; i < part->m_pChildren.count; ++i)
        SetPartTextureRotate(part->m_pChildren[i], quarterTurns);
}
