#pragma once
// The render buckets: what the partition step culled for the scene being
// drawn, grouped the way the scene's passes draw it. Process-wide, emptied
// and refilled once per frame by ManageSceneBSP; the pointers are valid for
// the current frame only. Game thread only.
#include <map>

#include "List.h"

class BSPNode;
class COzmTriangleBin;
class Gob;
class PartBeam;
class PartEmitter;
class PartShadow;
class PartTriMesh;
class PartTrigger;
class Scene;

// The meshes of one texture.
struct Bucket {
    List<PartTriMesh*> m_pParts;
};

// Texture id to bucket, in ascending id order; id 0 holds the meshes
// without a texture. Buckets are owned by the map's holder.
class BucketMap {
public:
    BucketMap() = default;
    ~BucketMap() { Clear(); }
    BucketMap(const BucketMap&) = delete;
    BucketMap& operator=(const BucketMap&) = delete;

    // The bucket of the id, made empty on first use.
    Bucket* Get(unsigned textureId);
    // The bucket of the id, or null.
    Bucket* Find(unsigned textureId);
    // Destroys every bucket.
    void Clear();
    bool Empty() const { return m_Buckets.empty(); }
    std::map<unsigned, Bucket*>& Buckets() { return m_Buckets; }

private:
    std::map<unsigned, Bucket*> m_Buckets;
};

extern BucketMap meshbuckets;
extern BucketMap capbuckets;
extern BucketMap fadebuckets;
extern List<PartTriMesh*> g_listBackgroundBucket;
extern List<PartTriMesh*> meshshadowbucket;
extern List<PartShadow*> staticshadowbucket;
extern List<PartBeam*> staticbeambucket;
extern List<PartTrigger*> triggerbucket;
extern List<PartEmitter*> emitterbucket;
extern List<COzmTriangleBin*> binbucket;
extern List<Gob*> gobbucket;
extern List<Gob*> g_listPsiPushBucket;
extern List<Gob*> g_listGlowbladeBucket;
extern List<Gob*> g_listHologramBucket;
extern List<Gob*> blurbucket;
extern List<BSPNode*> staticlightbucket;
// The grass bins near the camera this frame and last frame.
extern List<COzmTriangleBin*> g_pActiveBins;
extern List<COzmTriangleBin*> g_pOldActiveBins;

// Dangly meshes step first; background geometry goes to its own list, any
// other mesh to its texture's bucket and to the mesh shadow list.
void AddPartToMeshBuckets(PartTriMesh* mesh);
// Empties every bucket; the active bins become last frame's.
void ClearBuckets(Scene* scene);
