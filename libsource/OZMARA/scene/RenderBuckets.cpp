/*
 * Holds the global draw lists and sorts meshes into them. ClearBuckets empties them before a
 * refill, and AddPartToMeshBuckets then files one mesh at a time, letting BucketMap create texture
 * buckets as they are needed. The lists only borrow their pointers, while the maps own their
 * Bucket objects.
 */
#include "RenderBuckets.h"

#include "Material.h"
#include "MdlNodeTriMesh.h"
#include "OzmGlobals.h"
#include "Part.h"

BucketMap meshbuckets;
BucketMap capbuckets;
BucketMap fadebuckets;
List<PartTriMesh*> g_listBackgroundBucket;
List<PartTriMesh*> meshshadowbucket;
List<PartShadow*> staticshadowbucket;
List<PartBeam*> staticbeambucket;
List<PartTrigger*> triggerbucket;
List<PartEmitter*> emitterbucket;
List<COzmTriangleBin*> binbucket;
List<Gob*> gobbucket;
List<Gob*> g_listPsiPushBucket;
List<Gob*> g_listGlowbladeBucket;
List<Gob*> g_listHologramBucket;
List<Gob*> blurbucket;
List<BSPNode*> staticlightbucket;
List<COzmTriangleBin*> g_pActiveBins;
List<COzmTriangleBin*> g_pOldActiveBins;

Bucket* BucketMap::Get(unsigned textureId) {
    auto found = m_Buckets.find(textureId);
    if (found != m_Buckets.end())
        return found->second;
    // Reached only for a new id, so later calls return this same bucket until Clear destroys it.
    Bucket* bucket = new Bucket;
    m_Buckets.emplace(textureId, bucket);
    return bucket;
}

Bucket* BucketMap::Find(unsigned textureId) {
    auto found = m_Buckets.find(textureId);
    return found != m_Buckets.end() ? found->second : nullptr;
}

void BucketMap::Clear() {
    // The map holds plain pointers, so clearing it alone would leak the buckets.
    for (auto& entry : m_Buckets)
        delete entry.second;
    m_Buckets.clear();
}

void AddPartToMeshBuckets(PartTriMesh* mesh) {
    // Runs before the background test, so background meshes move too. Filing a mesh twice in a
    // frame would step it twice.
    if (PartDanglyMesh* dangly = mesh->AsPartDanglyMesh())
        dangly->Animate(DeltaT);
    MdlNodeTriMesh* node = mesh->m_pNode != nullptr ? mesh->m_pNode->AsMdlNodeTriMesh() : nullptr;
    if (node != nullptr && node->m_bBackgroundGeometry != 0) {
        g_listBackgroundBucket.Add(mesh);
        return;
    }
    const unsigned textureId = mesh->m_pMaterial != nullptr ? mesh->m_pMaterial->GetTextureTID() : 0;
    meshbuckets.Get(textureId)->m_pParts.Add(mesh);
    meshshadowbucket.Add(mesh);
}

void ClearBuckets(Scene*) {
    gobbucket.Reset();
    g_listPsiPushBucket.Reset();
    g_listGlowbladeBucket.Reset();
    blurbucket.Reset();
    emitterbucket.Reset();
    g_listHologramBucket.Reset();
    meshbuckets.Clear();
    fadebuckets.Clear();
    capbuckets.Clear();
    g_listBackgroundBucket.Reset();
    staticshadowbucket.Reset();
    staticbeambucket.Reset();
    meshshadowbucket.Reset();
    triggerbucket.Reset();
    staticlightbucket.Reset();
    binbucket.Reset();
    // The copy must come before the reset, or last frame's bins would be lost.
    g_pOldActiveBins = g_pActiveBins;
    g_pActiveBins.Reset();
}
