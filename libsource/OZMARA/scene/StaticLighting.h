#pragma once
// Static vertex lighting of tile meshes: the static lights that reach a
// mesh are summed per vertex into a colour pool of the mesh (one RGBA
// byte quad per vertex) that the mesh drawing uses as its colour array.
// Only the partition nodes that a changed light reaches are queued
// (staticlightbucket) and relit by the next partition step, before it
// culls. Game thread only.
#include "List.h"

class BSPNode;
class COzmObject;
class PartLight;
class PartTriMesh;
class Scene;

// Queues the partition leaves that the static light's sphere reaches; a
// dynamic light or a scene without a partition queues nothing.
void UpdateStaticLighting(Scene* scene, PartLight* light);
// The tile objects' event "AnimateStaticLight": data is the light.
void AnimateStaticLight(COzmObject* object, const char* event, void* data);
// Relights every queued node, in queue order.
void DoStaticLightBuckets(Scene* scene);
// Relights the meshes of the tile filed at the node (scene: the Scene).
void LightNodeTile(BSPNode* node, void* scene);
// One mesh's vertex colours from the lights; no light and no
// self-illumination drops the mesh's colour pool.
void LightPartTriMesh(PartTriMesh* mesh, List<PartLight*> lights, Scene* scene);
// Asks each grass bin of the node to reload its colours (they keep them).
void LightBins(BSPNode* node, void* scene);
