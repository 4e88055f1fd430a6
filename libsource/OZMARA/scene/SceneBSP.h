#pragma once
// The scene's space partition: filing parts and objects into the tree
// nodes' records, the node queries, the frustum tests, the per-node visitor
// that fills the render buckets, room membership, grass bins, and
// ManageSceneBSP, the per-frame step that culls a scene into the buckets.
// Game thread only.
#include "List.h"
#include "Plane.h"
#include "Vector.h"

class BSPNode;
class COzmRoom;
class COzmTexture;
class COzmTriangleBin;
class Gob;
class Model;
class Part;
class PartEmitter;
class PartLight;
class PartProjection;
class PartTriMesh;
class PartTrigger;
class Scene;
struct TileData;

// Module values: the time a tile's fog takes to come back (seconds), the
// visibility-graph switch, and which static parts the segment test uses.
extern float fadeToZeroTime;
extern int enablevisibilitygraph;
extern int hitcheck_static_bsp_parts;
extern int hitcheck_static_trimesh_parts;

// Tree editing; all do nothing (adders answer 0) without a tree.
int SceneBSPAddPart(Scene* scene, Part* part, Model* model);
void SceneBSPRemovePart(Scene* scene, Part* part);
void SceneBSPAddGob(Scene* scene, Gob* gob);
void SceneBSPRemoveGob(Scene* scene, Gob* gob);
TileData* SceneBSPGetTileData(Scene* scene, const Vector& position);
void SceneBSPAddTileData(Scene* scene, TileData* tile, Vector position);
void SceneBSPRemoveTiledata(Scene* scene, const Vector& position);
void SceneBSPGetTileTextures(Scene* scene, const Vector& position, List<COzmTexture*>& out);
void SceneBSPGetObjectTextures(Part* part, List<COzmTexture*>& out);

// Node predicates for BSPSearch: how often the item is listed (1 or 0 for
// projections and the aabb); 0 for a null node or one without a record.
int NodeHasGob(BSPNode* node, void* item);
int NodeHasLight(BSPNode* node, void* item);
int NodeHasEmitter(BSPNode* node, void* item);
int NodeHasTriMesh(BSPNode* node, void* item);
int NodeHasTrigger(BSPNode* node, void* item);
int NodeHasOther(BSPNode* node, void* item);
int NodeHasProjection(BSPNode* node, void* item);
int NodeHasAABB(BSPNode* node, void* item);

// The segment test of one node (triggers, meshes when switched on, the
// aabb); 1 on a hit, which shortens the segment.
int HitPartOnBSPNode(BSPNode* node, Vector start, Vector end, Vector* hit);
// Destroys the parts of the node that no object owns, the bins and the
// record (run over the tree when the scene goes).
void DeleteNonGobParts(BSPNode* node, void* unused);

// 1 when the thing lies wholly above one of the planes.
int PartOutside(PartTriMesh* mesh, List<Plane>& planes);
int PartOutside(PartEmitter* emitter, List<Plane>& planes);
int PartOutside(PartProjection* projection, List<Plane>& planes);
int PartOutside(PartTrigger* trigger, List<Plane>& planes);
// An object already in the view volume this frame also counts as outside.
int GobOutside(Gob* gob, List<Plane>& planes);
int BinOutside(COzmTriangleBin* bin, List<Plane>& planes);
// The world centre of the object's bounding sphere.
Vector GobSphereCentre(Gob* gob);

// The visitor of the culling walk; scene is the Scene being drawn.
void ProcessParts(BSPNode* node, void* scene, List<Plane>& planes);
void ManageSceneBSP(Scene* scene);

// Room membership (a point is in a room when its x and y lie within the
// room's box, edges included).
bool RoomContains(COzmRoom* room, const Vector& point);
void AddLightToRooms(Scene* scene, PartLight* light);
void AddEmitterToRooms(Scene* scene, PartEmitter* emitter);
void AddObjectToRooms(Scene* scene, Gob* gob);
void SceneAddPartToRooms(Scene* scene, Part* part);
void SceneRemovePartFromRooms(Scene* scene, Part* part);
void CollectActiveRooms(Scene* scene, List<COzmRoom*>& out);

// Grass bins near the eye.
void CollectBins(BSPNode* node, const Vector& eye, float farSquared);
void OzmProcessActiveBins();
void OzmClearActiveBins();
