// Filing parts and objects into the scene's partition, the node queries,
// the segment test of a node and the clean-up of the tree's own parts.
#include "SceneBSP.h"

#include "BSPNode.h"
#include "CHitInfo.h"
#include "COzmTriangleBin.h"
#include "Gob.h"
#include "LightManager.h"
#include "MaxTree.h"
#include "Material.h"
#include "MdlNode.h"
#include "MdlNodeEmitter.h"
#include "Part.h"
#include "PartProjection.h"
#include "PartTrigger.h"
#include "Scene.h"
#include "TileData.h"
#include "WindManager.h"
#include "nodedata.h"

float fadeToZeroTime = 0.25f;
int enablevisibilitygraph = 1;
// Switches for HitPartOnBSPNode, read at each call. With these starting values a node's box-tree
// mesh is tested and its plain meshes are skipped; its triggers are tested whatever the two hold.
int hitcheck_static_bsp_parts = 1;
int hitcheck_static_trimesh_parts = 0;

namespace {

// Compares by address alone, so the item is never dereferenced and may come in as an untyped
// pointer from the search predicates below. The result is a count; the callers need just zero or
// non-zero.
template <typename T>
int CountOf(const List<T*>& list, const void* item) {
    int n = 0;
    for (int i = 0; i < list.count; ++i)
        if (list[i] == item)
            ++n;
    return n;
}

// Guards the lists that must hold an item once. SceneBSPAddPart uses it for lights, emitters,
// triggers and other parts, SceneBSPAddGob for objects.
template <typename T>
bool Lists(const List<T*>& list, const T* item) {
    for (int i = 0; i < list.count; ++i)
        if (list[i] == item)
            return true;
    return false;
}

Vector WorldPosition(Part* part) {
    Vector position;
    Quaternion orientation;
    part->GetWorld(position, orientation);
    return position;
}

// Goes from the part's node to the tree that owns it. Null when the part has no node, the node has
// no owner, or the owner is not a model.
Model* ModelOf(Part* part) {
    MaxTree* owner = part->m_pNode != nullptr ? part->m_pNode->m_pOwner : nullptr;
    return owner != nullptr ? owner->AsModel() : nullptr;
}

// The flag is read from the model node the emitter was made from, not from the emitter itself, so
// an emitter without such a node counts as not windy.
bool IsWindy(PartEmitter* emitter) {
    const MdlNodeEmitter* node = emitter->m_pNode != nullptr ? emitter->m_pNode->AsMdlNodeEmitter() : nullptr;
    return node != nullptr && (node->m_sData.m_nFlags & MdlNodeEmitter::kAffectedByWind) != 0;
}

// The node that a search from the position finds holding the item.
BSPNode* NodeHolding(Scene* scene, const Vector& position, int (*pred)(BSPNode*, void*), void* item) {
    return BSPSearch(scene->m_pBSP, position, pred, item);
}

bool BoxesOverlap(const Vector& aMin, const Vector& aMax, const Vector& bMin, const Vector& bMax) {
    return aMin.x <= bMax.x && aMax.x >= bMin.x && aMin.y <= bMax.y && aMax.y >= bMin.y && aMin.z <= bMax.z &&
           aMax.z >= bMin.z;
}

// Destroys a part that came from a model of the scene's geometry and drops
// the part's reference on that model; the model goes last because the
// part's node belongs to it.
void DestroyModelPart(Part* part) {
    // Read before the delete, because the way to the model leads through the part's node.
    Model* model = ModelOf(part);
    delete part;
    Model::DelRef(model);
}

}  // namespace

// Picks the node by the part's extent: a sphere for lights and emitters, a box for meshes,
// projections and triggers, a bare point for the rest. Returns 0 with nothing changed when there
// is no scene, partition or part, otherwise 1. Meshes, shadows and beams are added without a
// duplicate check, so file such a part once; DeleteNonGobParts destroys what it finds entry by
// entry.
int SceneBSPAddPart(Scene* scene, Part* part, Model* model) {
    if (scene == nullptr || scene->m_pBSP == nullptr || part == nullptr)
        return 0;
    BSPNode* root = scene->m_pBSP;
    const Vector position = WorldPosition(part);
    if (PartLight* light = part->AsPartLight()) {
        nodedata* data = NodeDataMake(BSPFitSphere(root, position, light->m_fRadius));
        if (!Lists(data->m_pLights, light))
            data->m_pLights.Add(light);
        // A light is known in two places, its node and the light manager; SceneBSPRemovePart takes
        // it out of both.
        scene->m_pLightManager->AddLight(light);
    } else if (PartAABB* aabb = part->AsPartAABB()) {
        // A node has a single slot for a box-tree mesh, so filing a second one in the same node
        // replaces the pointer. This branch stands before the plain mesh branch, which would file
        // by world box into the mesh list instead.
        NodeDataMake(BSPFitSphere(root, position, 0.0f))->m_pAABB = aabb;
    } else if (PartTriMesh* mesh = part->AsPartTriMesh()) {
        NodeDataMake(BSPFitBox(root, mesh->m_vWorldBoxMin, mesh->m_vWorldBoxMax))->m_pMeshes.Add(mesh);
    } else if (PartProjection* projection = part->AsPartProjection()) {
        nodedata* data = NodeDataMake(BSPFitBox(root, projection->m_vBoxMin, projection->m_vBoxMax));
        if (PartShadow* shadow = projection->AsPartShadow())
            data->m_pShadows.Add(shadow);
        else
            data->m_pBeams.Add(projection->AsPartBeam());
    } else if (PartEmitter* emitter = part->AsPartEmitter()) {
        nodedata* data = NodeDataMake(BSPFitSphere(root, position, emitter->m_fRadius));
        if (!Lists(data->m_pEmitters, emitter))
            data->m_pEmitters.Add(emitter);
        if (IsWindy(emitter) && scene->m_pWindManager != nullptr) {
            // The emitter gets its manager first and is then registered with that same manager.
            emitter->m_pWindManager.Set(scene->m_pWindManager);
            scene->m_pWindManager->RegisterWindyEmitter(emitter);
        }
    } else if (PartTrigger* trigger = part->AsPartTrigger()) {
        nodedata* data = NodeDataMake(BSPFitBox(root, trigger->m_vBoxMin, trigger->m_vBoxMax));
        if (!Lists(data->m_pTriggers, trigger))
            data->m_pTriggers.Add(trigger);
    } else {
        nodedata* data = NodeDataMake(BSPFitSphere(root, position, 0.0f));
        if (!Lists(data->m_pOthers, part))
            data->m_pOthers.Add(part);
    }
    // One model reference for each filed part: three parts of one model add three.
    // DestroyModelPart gives one back per part, so a part filed with a model has to end there or
    // have its reference dropped by other means.
    if (model != nullptr)
        model->AddRef(model);
    return 1;
}

// Takes the part out of its node's list but neither destroys it nor drops its model reference;
// that is left to the caller. The node is searched for from the part's present world position, so
// call this while the part still exists and before it is moved. When the search finds no node, the
// lists stay as they are.
void SceneBSPRemovePart(Scene* scene, Part* part) {
    if (scene == nullptr || scene->m_pBSP == nullptr || part == nullptr)
        return;
    const Vector position = WorldPosition(part);
    if (PartLight* light = part->AsPartLight()) {
        if (BSPNode* node = NodeHolding(scene, position, NodeHasLight, light))
            NodeData(node)->m_pLights.Remove(light);
        // Done whether or not a node held the light.
        scene->m_pLightManager->RemoveLight(light, false);
    } else if (PartEmitter* emitter = part->AsPartEmitter()) {
        if (BSPNode* node = NodeHolding(scene, position, NodeHasEmitter, emitter))
            NodeData(node)->m_pEmitters.Remove(emitter);
    } else if (PartProjection* projection = part->AsPartProjection()) {
        if (BSPNode* node = NodeHolding(scene, position, NodeHasProjection, projection)) {
            if (PartShadow* shadow = projection->AsPartShadow())
                NodeData(node)->m_pShadows.Remove(shadow);
            else
                NodeData(node)->m_pBeams.Remove(projection->AsPartBeam());
        }
    } else if (PartAABB* aabb = part->AsPartAABB()) {
        if (BSPNode* node = NodeHolding(scene, position, NodeHasAABB, aabb))
            NodeData(node)->m_pAABB = nullptr;
    } else if (PartTriMesh* mesh = part->AsPartTriMesh()) {
        if (BSPNode* node = NodeHolding(scene, position, NodeHasTriMesh, mesh))
            NodeData(node)->m_pMeshes.Remove(mesh);
    } else if (PartTrigger* trigger = part->AsPartTrigger()) {
        if (BSPNode* node = NodeHolding(scene, position, NodeHasTrigger, trigger))
            NodeData(node)->m_pTriggers.Remove(trigger);
    } else if (BSPNode* node = NodeHolding(scene, position, NodeHasOther, part)) {
        NodeData(node)->m_pOthers.Remove(part);
    }
}

void SceneBSPAddGob(Scene* scene, Gob* gob) {
    if (scene == nullptr || scene->m_pBSP == nullptr || gob == nullptr)
        return;
    // An object without a model is filed as a point.
    const float radius = gob->m_pModel != nullptr ? gob->m_pModel->m_fRadius : 0.0f;
    nodedata* data = NodeDataMake(BSPFitSphere(scene->m_pBSP, gob->GetPosition(), radius));
    if (!Lists(data->m_pGobs, gob))
        data->m_pGobs.Add(gob);
}

// The search starts at the object's present position. To refile a moving object, remove it first,
// then change its position, then add it again.
void SceneBSPRemoveGob(Scene* scene, Gob* gob) {
    if (scene == nullptr || scene->m_pBSP == nullptr || gob == nullptr)
        return;
    if (BSPNode* node = NodeHolding(scene, gob->GetPosition(), NodeHasGob, gob))
        NodeData(node)->m_pGobs.Remove(gob);
}

TileData* SceneBSPGetTileData(Scene* scene, const Vector& position) {
    if (scene == nullptr || scene->m_pBSP == nullptr)
        return nullptr;
    // The same zero-radius fit as in SceneBSPAddTileData, so one position leads both to the same
    // node. NodeData may give null here, which means no tile.
    nodedata* data = NodeData(BSPFitSphere(scene->m_pBSP, position, 0.0f));
    return data != nullptr ? data->m_pTile : nullptr;
}

void SceneBSPAddTileData(Scene* scene, TileData* tile, Vector position) {
    if (scene == nullptr || scene->m_pBSP == nullptr || tile == nullptr)
        return;
    nodedata* data = NodeDataMake(BSPFitSphere(scene->m_pBSP, position, 0.0f));
    // The node owns its tile, so a different one is destroyed before its place is taken. Filing
    // the same tile again must not delete it, as it is used just below.
    if (data->m_pTile != tile)
        delete data->m_pTile;
    data->m_pTile = tile;
    // The parts are filed by their own extents and may land in other nodes than the tile. Each
    // takes a reference on its model.
    for (int i = 0; i < tile->m_pParts.count; ++i)
        SceneBSPAddPart(scene, tile->m_pParts[i], ModelOf(tile->m_pParts[i]));
}

void SceneBSPRemoveTiledata(Scene* scene, const Vector& position) {
    if (scene == nullptr || scene->m_pBSP == nullptr)
        return;
    nodedata* data = NodeData(BSPFitSphere(scene->m_pBSP, position, 0.0f));
    if (data == nullptr || data->m_pTile == nullptr)
        return;
    TileData* tile = data->m_pTile;
    // Works from the end of the list. A part has to leave its node before it is destroyed, because
    // the lookup reads its type and world position; destroying it then returns the model reference
    // taken when it was filed.
    while (tile->m_pParts.count > 0) {
        Part* part = tile->m_pParts[tile->m_pParts.count - 1];
        SceneBSPRemovePart(scene, part);
        DestroyModelPart(part);
        --tile->m_pParts.count;
    }
    delete tile;
    data->m_pTile = nullptr;
}

// Walks the part tree depth first, a part before its children, and appends to out without clearing
// it. Just texture slot 0 of each material is taken, and a texture shared by several meshes is
// listed once per mesh.
void SceneBSPGetObjectTextures(Part* part, List<COzmTexture*>& out) {
    if (part == nullptr)
        return;
    if (PartTriMesh* mesh = part->AsPartTriMesh())
        if (mesh->m_pMaterial != nullptr)
            out.Add(mesh->m_pMaterial->m_pTextures[0].Get());
    for (int i = 0; i < part->m_pChildren.count; ++i)
        SceneBSPGetObjectTextures(part->m_pChildren[i], out);
}

void SceneBSPGetTileTextures(Scene* scene, const Vector& position, List<COzmTexture*>& out) {
    // Emptied before the lookup, so a position without a tile gives an empty list, not the
    // previous result.
    out.Reset();
    TileData* tile = SceneBSPGetTileData(scene, position);
    if (tile == nullptr)
        return;
    for (int i = 0; i < tile->m_pParts.count; ++i)
        if (PartTriMesh* mesh = tile->m_pParts[i]->AsPartTriMesh())
            if (mesh->m_pMaterial != nullptr)
                out.Add(mesh->m_pMaterial->m_pTextures[0].Get());
    // The tile's filed parts are a flat list, while its live object still has a part tree and
    // needs the recursive walk.
    if (tile->m_pObject != nullptr)
        SceneBSPGetObjectTextures(tile->m_pObject->m_pRootPart, out);
}

// This and the queries after it are predicates for BSPSearch: non-zero when the node holds the
// item, 0 for a node without data.
int NodeHasGob(BSPNode* node, void* item) {
    nodedata* data = NodeData(node);
    return data != nullptr ? CountOf(data->m_pGobs, item) : 0;
}

int NodeHasLight(BSPNode* node, void* item) {
    nodedata* data = NodeData(node);
    return data != nullptr ? CountOf(data->m_pLights, item) : 0;
}

int NodeHasEmitter(BSPNode* node, void* item) {
    nodedata* data = NodeData(node);
    return data != nullptr ? CountOf(data->m_pEmitters, item) : 0;
}

int NodeHasTriMesh(BSPNode* node, void* item) {
    nodedata* data = NodeData(node);
    return data != nullptr ? CountOf(data->m_pMeshes, item) : 0;
}

int NodeHasTrigger(BSPNode* node, void* item) {
    nodedata* data = NodeData(node);
    return data != nullptr ? CountOf(data->m_pTriggers, item) : 0;
}

int NodeHasOther(BSPNode* node, void* item) {
    nodedata* data = NodeData(node);
    return data != nullptr ? CountOf(data->m_pOthers, item) : 0;
}

// Looks through both projection lists, so the answer does not tell which one matched;
// SceneBSPRemovePart asks the part's type again. The item comes in as a PartProjection pointer and
// is compared as a bare address, which needs that base to lie at the start of PartShadow and
// PartBeam.
int NodeHasProjection(BSPNode* node, void* item) {
    nodedata* data = NodeData(node);
    if (data == nullptr)
        return 0;
    return CountOf(data->m_pShadows, item) > 0 || CountOf(data->m_pBeams, item) > 0 ? 1 : 0;
}

// The null check keeps a null item from matching an empty slot.
int NodeHasAABB(BSPNode* node, void* item) {
    nodedata* data = NodeData(node);
    return data != nullptr && data->m_pAABB != nullptr && data->m_pAABB == item ? 1 : 0;
}

int HitPartOnBSPNode(BSPNode* node, Vector start, Vector end, Vector* hit) {
    nodedata* data = NodeData(node);
    if (data == nullptr)
        return 0;
    int answer = 0;
    // The end of the segment still open. Each trigger or mesh hit pulls it in, so later tests can
    // report just nearer hits. With a segment from x = 0 to 10 and a hit at x = 6, a box spanning
    // x 7 to 8 is then rejected by the overlap test.
    Vector working = end;
    auto test = [&](Part* part, const Vector& boxMin, const Vector& boxMax) {
        // Recomputed for each part because working may have moved. Minimum and maximum are needed
        // as the segment can run in either direction along an axis.
        const Vector low = VectorMin(start, working);
        const Vector high = VectorMax(start, working);
        if (!BoxesOverlap(low, high, boxMin, boxMax))
            return;
        if (part->HitCheck(start, working, &working, CurrentHitInfo, 1.0f) != nullptr) {
            answer = 1;
            if (hit != nullptr)
                *hit = working;
        }
    };
    for (int i = 0; i < data->m_pTriggers.count; ++i)
        test(data->m_pTriggers[i], data->m_pTriggers[i]->m_vBoxMin, data->m_pTriggers[i]->m_vBoxMax);
    if (hitcheck_static_trimesh_parts != 0)
        for (int i = 0; i < data->m_pMeshes.count; ++i)
            test(data->m_pMeshes[i], data->m_pMeshes[i]->m_vWorldBoxMin, data->m_pMeshes[i]->m_vWorldBoxMax);
    // Comes last, against the segment as shortened by the hits above, and writes its point
    // straight to hit.
    if (hitcheck_static_bsp_parts != 0 && data->m_pAABB != nullptr)
        if (data->m_pAABB->HitCheck(start, working, hit, CurrentHitInfo, 1.0f) != nullptr)
            answer = 1;
    return answer;
}

// Empties one node and frees its data. Parts that belong to an object (m_pGob set) are dropped
// from the lists but not destroyed.
void DeleteNonGobParts(BSPNode* node, void*) {
    nodedata* data = NodeData(node);
    if (data == nullptr)
        return;
    while (data->m_pShadows.count > 0) {
        // The entry leaves the list before the shadow is destroyed, so the list never holds a
        // deleted pointer; the loops below do the same.
        PartShadow* shadow = data->m_pShadows[--data->m_pShadows.count];
        if (shadow != nullptr && shadow->m_pGob == nullptr)
            delete shadow;
    }
    while (data->m_pBeams.count > 0) {
        PartBeam* beam = data->m_pBeams[--data->m_pBeams.count];
        if (beam != nullptr && beam->m_pGob == nullptr)
            delete beam;
    }
    auto unowned = [](auto& list) {
        while (list.count > 0) {
            Part* part = list[--list.count];
            if (part != nullptr && part->m_pGob == nullptr)
                DestroyModelPart(part);
        }
    };
    // A tile's box-tree mesh is filed as the node's aabb alone (a room lists
    // its own among the meshes too): it goes with the node.
    PartAABB* aabb = data->m_pAABB;
    // Decided while the mesh list is still full. An aabb that is also listed there is destroyed
    // with the meshes, and destroying it here as well would free it twice; one that belongs to an
    // object is left alone.
    if (aabb != nullptr && (aabb->m_pGob != nullptr || CountOf(data->m_pMeshes, aabb) > 0))
        aabb = nullptr;
    data->m_pAABB = nullptr;
    unowned(data->m_pLights);
    unowned(data->m_pMeshes);
    if (aabb != nullptr)
        DestroyModelPart(aabb);
    unowned(data->m_pEmitters);
    unowned(data->m_pOthers);
    for (int i = 0; i < data->m_pBins.count; ++i)
        delete data->m_pBins[i];
    // The bins are already gone, so the list is cleared before the data holding it is deleted.
    data->m_pBins.Reset();
    delete data;
    // Leaves the node without data, so that later queries do not reach the freed block.
    node->data = nullptr;
}
