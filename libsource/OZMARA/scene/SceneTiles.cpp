// Tiles of a tiled area: one tile model per grid cell, flattened into the
// space partition with its main lights, flame places and neighbours.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "COzmTexture.h"
#include "Gob.h"
#include "MaxTree.h"
#include "MdlNode.h"
#include "ModelRegistry.h"
#include "NewCOzmObject.h"
#include "Part.h"
#include "Scene.h"
#include "SceneBSP.h"
#include "StaticLighting.h"
#include "TileData.h"
#include "WinRuntimeExtras.h"

// Grid spacing in world units, shared by all scenes. SpawnTile steps this far along x and y to
// find the neighbours of a tile.
float Scene::cellsize = 10.0f;

namespace {

// floor(v) as an int, held inside the int range.
int FloorToInt(float v) {
    const double f = std::floor(static_cast<double>(v));
    // The negated test also catches NaN, which gives 0; anything at or below the lowest int gives
    // that lowest int. In range the result rounds down, so -0.5 gives -1.
    if (!(f > -2147483648.0))
        return f < 0.0 ? -2147483647 - 1 : 0;
    return f >= 2147483647.0 ? 2147483647 : static_cast<int>(f);
}

// The tile's named part slots that point at part are cleared.
void ForgetNamedPart(TileData* tile, Part* part) {
    // ProcessStaticParts calls this just before it deletes a part, so SetTileLights and
    // SetTileFlames later find null instead of a dangling pointer.
    if (tile->m_pMainLight1 == part)
        tile->m_pMainLight1 = nullptr;
    if (tile->m_pMainLight2 == part)
        tile->m_pMainLight2 = nullptr;
    if (tile->m_pFlamePosition1 == part)
        tile->m_pFlamePosition1 = nullptr;
    if (tile->m_pFlamePosition2 == part)
        tile->m_pFlamePosition2 = nullptr;
}

// Only queues the partition nodes around the object's lights; the colours change when
// DoStaticLightBuckets runs. The lights must still exist at the call, so a flame about to be
// deleted is passed here first.
void Relight(Scene* scene, Gob* gob) {
    List<PartLight*> lights;
    gob->CollectLights(lights);
    for (int i = 0; i < lights.count; ++i)
        UpdateStaticLighting(scene, lights[i]);
}

// Links both tiles to each other. The lit mesh lists are copied as they stand at this moment, so a
// mesh listed later does not reach the neighbour through this call.
void Pair(TileData* a, TileData* b) {
    a->m_pNeighbours.Add(b);
    b->m_pNeighbours.Add(a);
    for (int i = 0; i < b->m_pLitMeshes.count; ++i)
        a->m_pNeighbourLitMeshes.Add(b->m_pLitMeshes[i]);
    for (int i = 0; i < a->m_pLitMeshes.count; ++i)
        b->m_pNeighbourLitMeshes.Add(a->m_pLitMeshes[i]);
}

}  // namespace

// Compares the node name, ignoring case, with the tile name plus each suffix: for tile "abc01", a
// node "ABC01ML2" fills m_pMainLight2. True means that the name matched, even if the part is no
// light and the slot became null. When two parts share a name, the later one wins.
bool Scene::ProcessTilePart(TileData* tile, Part* part, const char* tileName) {
    if (tile == nullptr || part == nullptr || part->m_pNode == nullptr || tileName == nullptr)
        return false;
    static const char* const kSuffixes[4] = {"ml1", "ml2", "sl1", "sl2"};
    const char* name = part->m_pNode->TranslateNodeName();
    for (int k = 0; k < 4; ++k) {
        char wanted[MaxTree::kNameBytes + 4];
        std::snprintf(wanted, sizeof wanted, "%s%s", tileName, kSuffixes[k]);
        if (_stricmp(name, wanted) != 0)
            continue;
        switch (k) {
            case 0:
                tile->m_pMainLight1 = part->AsPartLight();
                break;
            case 1:
                tile->m_pMainLight2 = part->AsPartLight();
                break;
            case 2:
                tile->m_pFlamePosition1 = part;
                break;
            default:
                tile->m_pFlamePosition2 = part;
                break;
        }
        return true;
    }
    return false;
}

// Each part of the list ends up either in m_pParts or deleted, so the caller must not use the
// list's pointers afterwards. A static tile keeps only meshes that are not collision box trees;
// other tiles also keep those, emitters, lights and named parts.
void Scene::ProcessStaticParts(List<Part*>& list, TileData* tile, Model* model, int staticTile) {
    const char* tileName = model != nullptr ? model->m_szName : "";
    for (int i = 0; i < list.count; ++i) {
        Part* part = list[i];
        // Runs before the decision to keep the part, so a slot may already point at a part that is
        // dropped below; ForgetNamedPart undoes that.
        const bool named = ProcessTilePart(tile, part, tileName);
        bool keep = false;
        if (PartTriMesh* mesh = part->AsPartTriMesh()) {
            mesh->m_pTile = tile;
            if (mesh->AsPartAnimMesh() == nullptr)
                ComputePartBBox(mesh);
            keep = staticTile == 0 || mesh->AsPartAABB() == nullptr;
        } else if (staticTile == 0) {
            if (PartEmitter* emitter = part->AsPartEmitter()) {
                emitter->m_pTile = tile;
                keep = true;
            } else {
                // A named part need not be a light: the flame places are kept for their position
                // and orientation, which SetSingleTileFlame reads.
                keep = part->AsPartLight() != nullptr || named;
            }
        }
        if (keep) {
            tile->m_pParts.Add(part);
        } else {
            ForgetNamedPart(tile, part);
            delete part;
        }
    }
}

// The parts come back through list. The return value is null both for a missing model and for a
// tile built as a bare part tree; only a tile with a live object returns one.
Gob* Scene::SpawnPartsForTile(const char* modelName, const Vector& position, const Quaternion& orientation,
                              int quarterTurns, int staticTile, List<Part*>& list) {
    Model* model = modelName != nullptr ? FindModel(modelName) : nullptr;
    if (model == nullptr || model->m_pRootNode == nullptr)
        return nullptr;
    // Static texture mode must cover the whole build and is switched back before the return. The
    // early return above comes before the switch, so it cannot leave the mode on.
    OzmTextureSetModeStatic();
    char animated[MaxTree::kNameBytes + 2];
    std::snprintf(animated, sizeof animated, "%sa", model->m_szName);
    // A node named after the model plus "a" marks an animated tile: model "abc01" with a node
    // "abc01a" becomes a live object, unless staticTile forces the bare tree.
    const bool isStatic = staticTile != 0 || findnode(model->m_pRootNode, animated) == nullptr;
    Gob* object = nullptr;
    Part* root = nullptr;
    if (isStatic) {
        root = CreateInstanceTree(model->m_pRootNode, nullptr);
        char materials[32];
        // The floored position goes into the material string: x 25.0 and y -3.5 give "(25,-4)".
        std::snprintf(materials, sizeof materials, "(%d,%d)", FloorToInt(position.x), FloorToInt(position.y));
        if (root != nullptr)
            PartInitMaterial(nullptr, root, materials);
    } else {
        object = NewCOzmObject(modelName, "", nullptr, nullptr);
        root = object != nullptr ? object->m_pRootPart : nullptr;
    }
    // CollapsePartTree fills list from the tree, so the texture turn and the expansion of
    // references have to come before it.
    SetPartTextureRotate(root, quarterTurns);
    ExpandReferenceParts(root);
    CollapsePartTree(object, root, list, position, orientation, nullptr, nullptr);
    OzmTextureSetModeDynamic();
    return object;
}

// Null is not proof of failure: a tile without a live object is still built and filed, and also
// returns null.
COzmObject* Scene::SpawnTile(const char* modelName, const Vector& position, int quarterTurns, int staticTile) {
    // A tile lives in the partition; without one there is nowhere to file it.
    Model* model = modelName != nullptr ? FindModel(modelName) : nullptr;
    if (m_pBSP == nullptr || model == nullptr)
        return nullptr;
    // Quarter turns become degrees of yaw, so 3 gives 270.
    const Quaternion orientation = YawPitchRoll(static_cast<float>(quarterTurns) * 90.0f, 0.0f, 0.0f);
    List<Part*> parts;
    Gob* object = SpawnPartsForTile(modelName, position, orientation, quarterTurns, staticTile, parts);
    TileData* tile = new TileData;
    tile->m_vPosition = position;
    tile->m_nStaticTile = staticTile;
    if (object != nullptr) {
        // From here the tile owns the object and destroys it in its destructor.
        tile->m_pObject = object;
        object->SetPosition(position);
        object->SetOrientation(orientation);
        object->m_pTile = tile;
        object->AttachToScene(this);
        object->RegisterCallBack(AnimateStaticLight, "AnimateStaticLight", nullptr, kTileEventRange, 0);
    }
    ProcessStaticParts(parts, tile, model, staticTile);
    bool boxed = false;
    for (int i = 0; i < tile->m_pParts.count; ++i)
        if (PartTriMesh* mesh = tile->m_pParts[i]->AsPartTriMesh()) {
            // The first mesh replaces the box instead of merging with it. Both default corners are
            // 1000000, so a merged maximum would stay stuck there. A tile without meshes keeps the
            // defaults.
            tile->m_vBoxMin = boxed ? VectorMin(tile->m_vBoxMin, mesh->m_vWorldBoxMin) : mesh->m_vWorldBoxMin;
            tile->m_vBoxMax = boxed ? VectorMax(tile->m_vBoxMax, mesh->m_vWorldBoxMax) : mesh->m_vWorldBoxMax;
            boxed = true;
        }
    SceneBSPAddTileData(this, tile, position);
    // Only the four cells that share an edge count, not the diagonals: from (20,30) with a cell
    // size of 10 these are (30,30), (10,30), (20,40) and (20,20).
    const Vector steps[4] = {Vector(cellsize, 0.0f, 0.0f), Vector(-cellsize, 0.0f, 0.0f),
                             Vector(0.0f, cellsize, 0.0f), Vector(0.0f, -cellsize, 0.0f)};
    for (const Vector& step : steps) {
        TileData* other = SceneBSPGetTileData(this, position + step);
        if (other != nullptr && other != tile)
            Pair(tile, other);
    }
    return object;
}

void Scene::SetTileLights(const Vector& position, const Vector& colour1, const Vector& colour2) {
    TileData* tile = SceneBSPGetTileData(this, position);
    if (tile == nullptr)
        return;
    auto apply = [&](PartLight* light, const Vector& colour, float shadowRadius) {
        // An unchanged colour leaves before the shadow and priority settings too, and saves a
        // relight.
        if (light == nullptr || equal(light->m_vColor, colour))
            return;
        light->m_vColor = colour;
        // Queueing uses the light's position and radius; the new colour is read later, when the
        // queued nodes are relit.
        UpdateStaticLighting(this, light);
        light->m_bCastShadows = 1;
        light->m_fShadowRadius = shadowRadius;
        light->m_bAffectDynamic = 1;
        light->m_nPriority = 5;
    };
    apply(tile->m_pMainLight1, colour1, 12.0f);
    apply(tile->m_pMainLight2, colour2, 8.0f);
}

void Scene::SetTileFlames(const Vector& position, COzmObject* flame1, COzmObject* flame2) {
    TileData* tile = SceneBSPGetTileData(this, position);
    if (tile == nullptr)
        return;
    SetSingleTileFlame(flame1, &tile->m_pFlameObject1, tile->m_pFlamePosition1);
    SetSingleTileFlame(flame2, &tile->m_pFlameObject2, tile->m_pFlamePosition2);
    for (COzmObject* flame : {flame1, flame2})
        if (Gob* gob = dynamic_cast<Gob*>(flame))
            gob->m_pTile = tile;
}

void Scene::SetSingleTileFlame(COzmObject* flame, Gob** slot, Part* at) {
    if (slot == nullptr)
        return;
    Gob* gob = dynamic_cast<Gob*>(flame);
    // Without this test, passing the current flame again would delete it and then place the
    // deleted object. It also covers an empty slot with no new flame.
    if (gob == *slot)
        return;
    if (*slot != nullptr) {
        Relight(this, *slot);
        delete *slot;
        *slot = nullptr;
    }
    if (gob == nullptr || at == nullptr)
        return;
    // The flame is placed and attached before Relight, because the search for nodes starts from
    // the world positions of its lights.
    gob->SetPosition(at->m_vPosition);
    gob->SetOrientation(at->m_qOrientation);
    gob->AttachToScene(this);
    Relight(this, gob);
    *slot = gob;
}

void Scene::ReplaceTileTexture(const Vector& position, const char* oldName, const char* newName) {
    if (oldName == nullptr || newName == nullptr)
        return;
    char from[64];
    char to[64];
    std::snprintf(from, sizeof from, "%s", oldName);
    std::snprintf(to, sizeof to, "%s", newName);
    // The new name goes ahead of the old one here, the reverse of this method's own parameters.
    // Names longer than 63 characters were cut by the copies above.
    OzmTextureReplaceTileReferences(this, position, to, from);
}

void Scene::DeleteTile(const Vector& position) {
    SceneBSPRemoveTiledata(this, position);
}
