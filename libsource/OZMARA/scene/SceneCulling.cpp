// The frustum tests, the per-node visitor, room membership, grass bins and
// ManageSceneBSP, the per-frame step that culls a scene into the buckets.
#include <cctype>
#include <cmath>

#include "BSPNode.h"
#include "COzmRoom.h"
#include "COzmTriangleBin.h"
#include "Camera.h"
#include "Gob.h"
#include "LightManager.h"
#include "MaxTree.h"
#include "MdlNode.h"
#include "OzmGlobals.h"
#include "OzmTransform.h"
#include "Part.h"
#include "PartProjection.h"
#include "PartTrigger.h"
#include "RenderBuckets.h"
#include "Scene.h"
#include "SceneBSP.h"
#include "StaticLighting.h"
#include "TileData.h"
#include "WinRuntimeExtras.h"
#include "nodedata.h"

namespace {

// Model flag bits the partition step reads.
constexpr uint16_t kModelDistortion = 0x0002;
// Objects with this bit are placed in rooms by their position, others by the centre of their
// bounding box.
constexpr uint16_t kModelRoomByPosition = 0x0004;
constexpr uint16_t kModelBlade = 0x0010;
// Lets BucketObjects take an object that the culling walk did not find in view.
constexpr uint16_t kModelAlwaysDrawn = 0x0040;
constexpr uint16_t kModelEveryRoom = 0x0100;
// The one object a room-less scene leaves in the node it was first filed in:
// the first scene's focus object (later ones carry a number).
constexpr const char* kFocusObjectName = "c_FocusGob";

// The plane that last rejected a part of each kind.
int g_nLastMeshPlane = 0;
int g_nLastProjectionPlane = 0;
int g_nLastTriggerPlane = 0;

// The eye of the walk under way.
Vector g_vEye;

// Box test starting at the plane that last rejected a part of the kind.
int BoxOutside(const Vector& boxMin, const Vector& boxMax, List<Plane>& planes, int& last) {
    // One plane with the box wholly above it is enough to reject. An empty plane list rejects
    // nothing, which is how a scene without a camera is handled.
    const int n = planes.count;
    if (n == 0)
        return 0;
    // The remembered index may come from a longer plane list.
    if (last >= n)
        last = 0;
    for (int k = 0; k < n; ++k) {
        // The search wraps round: with 6 planes and last at 4 it tests 4, 5, 0, 1, 2, 3. A thing
        // rejected by the same plane as the one before it is settled by the first test.
        const int i = (last + k) % n;
        if (BoxAbovePlane(boxMin, boxMax, planes[i]) > 0.0f) {
            last = i;
            return 1;
        }
    }
    return 0;
}

// Spheres are tested in plain order, without a remembered plane. A sphere that touches a plane,
// with a result of 0, counts as inside.
int SphereOutside(const Vector& centre, float radius, List<Plane>& planes) {
    for (int i = 0; i < planes.count; ++i)
        if (SphereAbovePlane(centre, radius, planes[i]) > 0.0f)
            return 1;
    return 0;
}

uint16_t SceneCullingModelBits(Gob* gob) {
    return gob->m_pModel != nullptr ? gob->m_pModel->m_nClassBits : 0;
}

// "tavik" anywhere in the name, in any case.
bool NamesTavik(const char* name) {
    // The word must be in lower case, because only the name's characters are lowered before the
    // comparison.
    static const char kWord[] = "tavik";
    for (const char* at = name; *at != '\0'; ++at) {
        int i = 0;
        // The end of the name never equals a letter of the word, so the comparison stops there and
        // does not read on. The cast keeps characters above 127 from reaching tolower as negative
        // values.
        while (kWord[i] != '\0' && std::tolower(static_cast<unsigned char>(at[i])) == kWord[i])
            ++i;
        if (kWord[i] == '\0')
            return true;
    }
    return false;
}

bool FromTavikModel(PartEmitter* emitter) {
    // An emitter without a node or an owning tree is simply not a match.
    const MaxTree* owner = emitter->m_pNode != nullptr ? emitter->m_pNode->m_pOwner : nullptr;
    return owner != nullptr && NamesTavik(owner->m_szName);
}

template <typename T>
bool SceneCullingLists(const List<T*>& list, const T* item) {
    for (int i = 0; i < list.count; ++i)
        if (list[i] == item)
            return true;
    return false;
}

// GobOutside also turns away an object already in the view volume, so one that is filed in several
// nodes is enabled once per walk.
void TakeGob(Gob* gob, List<Plane>& planes) {
    if (GobOutside(gob, planes))
        return;
    gob->EnableInViewVolume();
    // GobOrder reads this distance when the object buckets are sorted. It runs to the centre of
    // the sphere, not to the object's position.
    gob->m_fSortDistance = magnitude(GobSphereCentre(gob) - g_vEye);
}

// Room lists are walked through a copy: an object's view-volume event may
// run code that changes them.
template <typename T>
void SceneCullingCopyList(const List<T*>& from, List<T*>& to) {
    // The count is set last, once room has been allocated and the items are in place.
    to.Reset();
    to.allocate(from.count);
    for (int i = 0; i < from.count; ++i)
        to.items[i] = from.items[i];
    to.count = from.count;
}

void AddToRooms(Scene* scene, const Vector& point, List<COzmRoom*>& into, void (*add)(nodedata*, void*),
                void* item) {
    // A point inside overlapping rooms is filed in each of them. A point in no room is filed in
    // every room, so the item is not lost whichever rooms are drawn: with three rooms, it gets
    // three entries.
    bool any = false;
    for (int i = 0; i < scene->m_pRooms.count; ++i)
        if (RoomContains(scene->m_pRooms[i], point)) {
            add(NodeDataMake(scene->m_pRooms[i]), item);
            into.Add(scene->m_pRooms[i]);
            any = true;
        }
    if (!any)
        for (int i = 0; i < scene->m_pRooms.count; ++i) {
            add(NodeDataMake(scene->m_pRooms[i]), item);
            into.Add(scene->m_pRooms[i]);
        }
}

// A room serves as the root of its own tree, so the walk starts at the room itself.
void WalkRoomForBins(BSPNode* room, const Vector& eye) {
    BSPTraverse(room, eye, COzmTriangleBin::m_fFarRadiusSquared, CollectBins);
}

void BucketObjects(Scene* scene) {
    const bool rooms = scene->m_pRooms.count > 0;
    for (int i = 0; i < scene->m_pObjects.count; ++i) {
        Gob* gob = scene->m_pObjects[i];
        if (gob->m_pModel == nullptr)
            continue;
        // Without rooms, each object with a model goes to the plain bucket, in view or not, and
        // the special buckets stay unused.
        if (!rooms) {
            gobbucket.Add(gob);
            continue;
        }
        const uint16_t bits = SceneCullingModelBits(gob);
        // An object out of view gets a bucket only if its model is always drawn or the object
        // itself asks for it. This depends on the flags that Cull has just set.
        if (!gob->IsInViewVolume() && (bits & kModelAlwaysDrawn) == 0 && !gob->IsAlwaysRendering()) {
            gob->m_bVisible = true;
            continue;
        }
        // The first match decides, so an object lands in one bucket: a hologram that also distorts
        // is drawn as a hologram.
        if (gob->IsHologramEnabled())
            g_listHologramBucket.Add(gob);
        else if (gob->m_bDistortion || (bits & kModelDistortion) != 0)
            g_listPsiPushBucket.Add(gob);
        else if ((bits & kModelBlade) != 0)
            g_listGlowbladeBucket.Add(gob);
        else
            gobbucket.Add(gob);
    }
}

}  // namespace

// The stored centre is relative to the object, so it is turned by the object's orientation before
// the position is added.
Vector GobSphereCentre(Gob* gob) {
    return gob->GetPosition() + OzmRotate(gob->GetOrientation(), gob->m_vSphereCentre);
}

int PartOutside(PartTriMesh* mesh, List<Plane>& planes) {
    // Meshes, projections and triggers remember their rejecting planes separately, so one kind
    // does not disturb the guess for another.
    return BoxOutside(mesh->m_vWorldBoxMin, mesh->m_vWorldBoxMax, planes, g_nLastMeshPlane);
}

int PartOutside(PartProjection* projection, List<Plane>& planes) {
    return BoxOutside(projection->m_vBoxMin, projection->m_vBoxMax, planes, g_nLastProjectionPlane);
}

int PartOutside(PartTrigger* trigger, List<Plane>& planes) {
    return BoxOutside(trigger->m_vBoxMin, trigger->m_vBoxMax, planes, g_nLastTriggerPlane);
}

int PartOutside(PartEmitter* emitter, List<Plane>& planes) {
    Vector position;
    Quaternion orientation;
    // An emitter's sphere sits at its world position; the orientation is fetched only because
    // GetWorld returns both.
    emitter->GetWorld(position, orientation);
    return SphereOutside(position, emitter->m_fRadius, planes);
}

int BinOutside(COzmTriangleBin* bin, List<Plane>& planes) {
    return SphereOutside(bin->Centre(), bin->m_fRadius, planes);
}

int GobOutside(Gob* gob, List<Plane>& planes) {
    // A flag left over from an earlier frame would hide the object, which is why ManageSceneBSP
    // clears the flags before the walk.
    if (gob->IsInViewVolume())
        return 1;
    return SphereOutside(GobSphereCentre(gob), gob->m_fSphereRadius, planes);
}

void ProcessParts(BSPNode* node, void*, List<Plane>& planes) {
    nodedata* data = NodeData(node);
    // A node that was never given a record has nothing to draw.
    if (data == nullptr)
        return;
    for (int i = 0; i < data->m_pGobs.count; ++i)
        TakeGob(data->m_pGobs[i], planes);
    // The copy is static to reuse its storage between nodes, so this function must not be entered
    // again while the loop below runs.
    static List<Gob*> roomGobs;
    SceneCullingCopyList(data->m_pRoomGobs, roomGobs);
    for (int i = 0; i < roomGobs.count; ++i) {
        Gob* gob = roomGobs[i];
        // An object already taken through another room is not tested again; only its distance is
        // set.
        if (gob->IsInViewVolume())
            gob->m_fSortDistance = magnitude(GobSphereCentre(gob) - g_vEye);
        else
            TakeGob(gob, planes);
    }
    for (int i = 0; i < data->m_pEmitters.count; ++i)
        if (!PartOutside(data->m_pEmitters[i], planes))
            emitterbucket.Add(data->m_pEmitters[i]);
    static List<PartEmitter*> roomEmitters;
    SceneCullingCopyList(data->m_pRoomEmitters, roomEmitters);
    for (int i = 0; i < roomEmitters.count; ++i) {
        // An emitter may be filed in several rooms, so the bucket is searched before adding.
        // Emitters of the named model are kept even when they lie outside the planes.
        PartEmitter* emitter = roomEmitters[i];
        if ((!PartOutside(emitter, planes) || FromTavikModel(emitter)) &&
            !SceneCullingLists(emitterbucket, emitter))
            emitterbucket.Add(emitter);
    }
    // A visited tile's fog scale climbs to 1 over fadeToZeroTime seconds. With a time of 2 and a
    // DeltaT of 0.5 it gains 0.25 per visit and stops at 1. m_bHoldFog freezes it.
    if (TileData* tile = data->m_pTile)
        if (tile->m_fFogScale < 1.0f && !tile->m_bHoldFog)
            tile->m_fFogScale = std::fmin(1.0f, tile->m_fFogScale + DeltaT / fadeToZeroTime);
    for (int i = 0; i < data->m_pMeshes.count; ++i)
        if (!PartOutside(data->m_pMeshes[i], planes))
            AddPartToMeshBuckets(data->m_pMeshes[i]);
    for (int i = 0; i < data->m_pShadows.count; ++i)
        if (!PartOutside(data->m_pShadows[i], planes))
            staticshadowbucket.Add(data->m_pShadows[i]);
    // A trigger is filed in each room that holds its centre, so it too can turn up more than once
    // in a walk.
    for (int i = 0; i < data->m_pTriggers.count; ++i)
        if (!PartOutside(data->m_pTriggers[i], planes) &&
            !SceneCullingLists(triggerbucket, data->m_pTriggers[i]))
            triggerbucket.Add(data->m_pTriggers[i]);
    for (int i = 0; i < data->m_pBeams.count; ++i)
        if (!PartOutside(data->m_pBeams[i], planes))
            staticbeambucket.Add(data->m_pBeams[i]);
    for (int i = 0; i < data->m_pBins.count; ++i)
        if (!BinOutside(data->m_pBins[i], planes))
            binbucket.Add(data->m_pBins[i]);
}

bool RoomContains(COzmRoom* room, const Vector& point) {
    // Height plays no part, so rooms that lie above one another both contain the point, as do two
    // rooms that share the edge it lies on.
    return point.x >= room->boxmin.x && point.x <= room->boxmax.x && point.y >= room->boxmin.y &&
           point.y <= room->boxmax.y;
}

void AddLightToRooms(Scene* scene, PartLight* light) {
    Vector position;
    Quaternion orientation;
    light->GetWorld(position, orientation);
    // A light keeps no list of its rooms, so the rooms found are dropped.
    List<COzmRoom*> unused;
    AddToRooms(
        scene, position, unused,
        [](nodedata* data, void* item) { data->m_pRoomLights.Add(static_cast<PartLight*>(item)); }, light);
}

void AddEmitterToRooms(Scene* scene, PartEmitter* emitter) {
    Gob* gob = emitter->m_pGob;
    // An emitter without an object has no position to file it by here and is left out.
    if (gob == nullptr)
        return;
    // An object that has not moved still has its rooms from the last filing, so the search is
    // saved and the emitter goes into the first of them alone. PlaceMovables handles emitters
    // before objects for this reason: AddObjectToRooms empties that list.
    if (gob->GetPosition() == gob->m_vPreviousPosition && gob->m_pRooms.count > 0) {
        NodeDataMake(gob->m_pRooms[0])->m_pRoomEmitters.Add(emitter);
        return;
    }
    List<COzmRoom*> unused;
    AddToRooms(
        scene, gob->GetPosition(), unused,
        [](nodedata* data, void* item) { data->m_pRoomEmitters.Add(static_cast<PartEmitter*>(item)); },
        emitter);
}

void AddObjectToRooms(Scene* scene, Gob* gob) {
    const uint16_t bits = SceneCullingModelBits(gob);
    // The list is rebuilt from nothing, or rooms the object has left would stay in it.
    gob->m_pRooms.Reset();
    auto add = [](nodedata* data, void* item) { data->m_pRoomGobs.Add(static_cast<Gob*>(item)); };
    if ((bits & kModelEveryRoom) != 0) {
        for (int i = 0; i < scene->m_pRooms.count; ++i) {
            add(NodeDataMake(scene->m_pRooms[i]), gob);
            gob->m_pRooms.Add(scene->m_pRooms[i]);
        }
        return;
    }
    // A box from (-1, 0, 0) to (3, 2, 4) has its centre at (1, 1, 2), which is turned with the
    // object and added to its position. An object whose origin lies at its edge is thus filed
    // where its bulk is.
    Vector point = gob->GetPosition();
    if ((bits & kModelRoomByPosition) == 0)
        point = point + OzmRotate(gob->GetOrientation(), (gob->m_vBoundingMin + gob->m_vBoundingMax) * 0.5f);
    AddToRooms(scene, point, gob->m_pRooms, add, gob);
}

void SceneAddPartToRooms(Scene* scene, Part* part) {
    PartTrigger* trigger = part != nullptr ? part->AsPartTrigger() : nullptr;
    if (scene == nullptr || trigger == nullptr)
        return;
    // Triggers are filed by the centre of their box. One whose centre lies in no room is not
    // filed, unlike lights, emitters and objects, which then go to all rooms.
    const Vector centre = (trigger->m_vBoxMin + trigger->m_vBoxMax) * 0.5f;
    for (int i = 0; i < scene->m_pRooms.count; ++i)
        if (RoomContains(scene->m_pRooms[i], centre))
            NodeDataMake(scene->m_pRooms[i])->m_pTriggers.Add(trigger);
}

void SceneRemovePartFromRooms(Scene* scene, Part* part) {
    PartTrigger* trigger = part != nullptr ? part->AsPartTrigger() : nullptr;
    if (scene == nullptr || trigger == nullptr)
        return;
    // Reads the record without creating one, and repeats the removal until no entry for the
    // trigger is left. ManageSceneBSP does not empty the trigger lists, so an entry stays until it
    // is removed here.
    for (int i = 0; i < scene->m_pRooms.count; ++i)
        if (nodedata* data = NodeData(scene->m_pRooms[i]))
            while (SceneCullingLists(data->m_pTriggers, trigger))
                data->m_pTriggers.Remove(trigger);
}

void CollectActiveRooms(Scene* scene, List<COzmRoom*>& out) {
    out.Reset();
    COzmRoom* current = scene->m_pCurrentRoom;
    // Without a known current room, or with the visibility graph switched off, all rooms are
    // active.
    if (current == nullptr || scene->m_bIgnoreVisibilityGraph != 0 || enablevisibilitygraph == 0) {
        for (int i = 0; i < scene->m_pRooms.count; ++i)
            out.Add(scene->m_pRooms[i]);
        return;
    }
    // The current room is active without a test against the planes.
    out.Add(current);
    // Without a camera there are no planes, and all rooms visible from the current one are kept.
    List<Plane>* planes = CurrentCamera != nullptr ? &CurrentCamera->m_ViewVolume : nullptr;
    for (int i = 0; i < current->m_pVisibleRooms.count; ++i) {
        COzmRoom* room = current->m_pVisibleRooms[i];
        bool outside = false;
        for (int p = 0; planes != nullptr && p < planes->count && !outside; ++p)
            outside = BoxAbovePlane(room->boxmin, room->boxmax, (*planes)[p]) > 0.0f;
        // A room with background geometry stays active even when its box is out of view.
        if (room->m_bHasBackgroundGeometry || !outside)
            out.Add(room);
    }
}

void CollectBins(BSPNode* node, const Vector& eye, float farSquared) {
    nodedata* data = NodeData(node);
    if (data == nullptr)
        return;
    for (int i = 0; i < data->m_pBins.count; ++i) {
        COzmTriangleBin* bin = data->m_pBins[i];
        // The distance runs to the surface of the bin's sphere and is 0 inside it. An eye 12 from
        // the centre of a bin with radius 5 gives 7, so 49 is compared with the squared limit.
        const float d = std::fmax(0.0f, magnitude(eye - bin->Centre()) - bin->m_fRadius);
        if (d * d < farSquared) {
            g_pActiveBins.Add(bin);
            bin->SetMinDistanceSquared(d * d);
        }
    }
}

void OzmProcessActiveBins() {
    // Grass is built for the bins now active, then destroyed for old ones that are no longer among
    // them. A bin in both lists keeps its grass.
    for (int i = 0; i < g_pActiveBins.count; ++i)
        g_pActiveBins[i]->BuildGrassPolys();
    for (int i = 0; i < g_pOldActiveBins.count; ++i)
        if (!SceneCullingLists(g_pActiveBins, g_pOldActiveBins[i]))
            g_pOldActiveBins[i]->DestroyGrassPolys();
}

void OzmClearActiveBins() {
    // Only the lists are emptied; the bins and their grass are not touched.
    g_pActiveBins.Reset();
    g_pOldActiveBins.Reset();
}

namespace {

void PlaceLights(Scene* scene) {
    LightManager* lights = scene->m_pLightManager;
    // The manager is reset and updated before the movable lights are filed, and filing comes
    // before collecting, so that the lights are gathered from their new places.
    lights->Reset();
    lights->UpdateLights();
    const bool rooms = scene->m_pRooms.count > 0;
    for (int i = 0; i < lights->m_pMovableLights.count; ++i) {
        PartLight* light = lights->m_pMovableLights[i];
        if (rooms) {
            AddLightToRooms(scene, light);
        } else {
            // In a scene without rooms a light is taken out and added again, which files it under
            // its present position.
            SceneBSPRemovePart(scene, light);
            SceneBSPAddPart(scene, light, nullptr);
        }
    }
    const bool useGraph = scene->m_bIgnoreVisibilityGraph == 0 && enablevisibilitygraph != 0;
    // With the graph on, lights are gathered for the current room; otherwise a scene with rooms
    // passes null instead of a room.
    if (useGraph)
        lights->CollectLightsForGivenRoom(scene->m_pCurrentRoom);
    else if (rooms)
        lights->CollectLightsForGivenRoom(nullptr);
    const float farClip = CurrentCamera != nullptr ? CurrentCamera->m_fFarClip : 100.0f;
    if (rooms)
        lights->SetupLightsForThisRoom(scene->m_vSceneFocus, farClip);
    else
        lights->SetupLightsForThisPositionAndRadius(scene->m_vSceneFocus, farClip);
}

void PlaceMovables(Scene* scene) {
    const bool rooms = scene->m_pRooms.count > 0;
    // Emitters must come before objects, because AddEmitterToRooms reuses the room list that the
    // object still has from the previous frame.
    for (int i = 0; i < scene->m_pEmitters.count; ++i) {
        PartEmitter* emitter = scene->m_pEmitters[i];
        if (rooms) {
            AddEmitterToRooms(scene, emitter);
        } else if (emitter->m_pGob != nullptr) {
            // Only emitters that belong to an object are filed again; free ones stay where they
            // are in the tree.
            SceneBSPRemovePart(scene, emitter);
            SceneBSPAddPart(scene, emitter, nullptr);
        }
    }
    for (int i = 0; i < scene->m_pObjects.count; ++i) {
        Gob* gob = scene->m_pObjects[i];
        if (rooms) {
            if (gob->m_pModel != nullptr)
                AddObjectToRooms(scene, gob);
        } else if (_stricmp(gob->GetName(), kFocusObjectName) != 0) {
            // Taking the object out first keeps it from being listed both in its old node and in
            // the new one.
            SceneBSPRemoveGob(scene, gob);
            SceneBSPAddGob(scene, gob);
        }
    }
}

void Cull(Scene* scene) {
    // Stands in for the view volume when there is no camera. The part tests reject nothing against
    // an empty list.
    static List<Plane> noPlanes;
    List<Plane>& planes = CurrentCamera != nullptr ? CurrentCamera->m_ViewVolume : noPlanes;
    if (scene->m_pRooms.count == 0) {
        BSPTraverseVolumeApprox(scene->m_pBSP, g_vEye, planes, ProcessParts, scene);
        return;
    }
    static List<COzmRoom*> active;
    CollectActiveRooms(scene, active);
    if (scene->m_bHasGrass) {
        // Bins are gathered from all active rooms before grass is built, since the build step also
        // destroys the grass of old bins missing from the full list.
        for (int i = 0; i < active.count; ++i)
            WalkRoomForBins(active[i], g_vEye);
        OzmProcessActiveBins();
    }
    // Things filed in several active rooms are met more than once here; ProcessParts sorts out the
    // repeats for room objects, room emitters and triggers.
    for (int i = 0; i < active.count; ++i)
        BSPTraverseVolumeApprox(active[i], g_vEye, planes, ProcessParts, scene);
}

}  // namespace

void ManageSceneBSP(Scene* scene) {
    // Set before the early return, so it holds even when there is nothing to cull.
    LightManager::cm_bLightManagerUpdated = 1;
    if (scene == nullptr || (scene->m_pBSP == nullptr && scene->m_pRooms.count == 0))
        return;
    // The eye must be set before Cull, which passes it to the walks and whose visitor measures
    // sort distances from it.
    g_vEye = CurrentCamera != nullptr ? CurrentCamera->GetPosition() : scene->m_vSceneFocus;
    // GobOutside counts a flagged object as outside, so the flags are cleared before any object is
    // tested.
    for (int i = 0; i < scene->m_pObjects.count; ++i)
        scene->m_pObjects[i]->DisableInViewVolume();
    DoStaticLightBuckets(scene);
    ClearBuckets(scene);
    // Lights, emitters and objects are filed anew each frame. Without this their entries would
    // pile up, and things that moved would stay listed in the rooms they left.
    for (int i = 0; i < scene->m_pRooms.count; ++i) {
        nodedata* data = NodeDataMake(scene->m_pRooms[i]);
        data->m_pRoomGobs.Reset();
        data->m_pRoomLights.Reset();
        data->m_pRoomEmitters.Reset();
    }
    PlaceLights(scene);
    PlaceMovables(scene);
    Cull(scene);
    scene->m_pLightManager->PrioritizeLights(scene->m_vSceneFocus, true);
    // Runs after Cull because it sorts objects by the view flags set there.
    BucketObjects(scene);
    if (CurrentCamera != nullptr)
        CurrentCamera->EnableInViewVolume();
}
