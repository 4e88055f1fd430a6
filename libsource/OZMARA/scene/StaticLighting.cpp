/*
 * Works in two stages, linked by the shared list staticlightbucket. A changed light first adds the
 * partition nodes it reaches; later DoStaticLightBuckets hands each queued node to LightNodeTile,
 * which picks the lights near each mesh of the node's tile and passes them to LightPartTriMesh to
 * write the colours. The queue holds nodes and not lights, so a relight sums everything afresh
 * from the lights as they are at that time.
 */
#include "StaticLighting.h"

#include <cmath>

#include "BSPNode.h"
#include "COzmTriangleBin.h"
#include "GLRender.h"
#include "Gob.h"
#include "LightManager.h"
#include "Material.h"
#include "MdlNodeLight.h"
#include "MdlNodeTriMesh.h"
#include "MeshVertexAccess.h"
#include "OzmTransform.h"
#include "Part.h"
#include "RenderBuckets.h"
#include "Scene.h"
#include "TileData.h"
#include "VertexPrimitive.h"
#include "nodedata.h"

namespace {

// Request arguments of a mesh's colour pool.
constexpr int kColourPoolUsage = 0x42;

bool IsBlackColour(const Vector& v) {
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

MdlNodeTriMesh* MeshNodeOf(Part* part) {
    return part->m_pNode != nullptr ? part->m_pNode->AsMdlNodeTriMesh() : nullptr;
}

// An ambient-only light uses the mesh's ambient colour and ignores which way a vertex faces. A
// light without a light node counts as an ordinary one.
bool IsAmbientOnly(PartLight* light) {
    MdlNodeLight* node = light->m_pNode != nullptr ? light->m_pNode->AsMdlNodeLight() : nullptr;
    return node != nullptr && node->m_bAmbientOnly != 0;
}

// A sum that is not a number (from a model's NaN positions, normals or
// colours) gives black.
unsigned char StaticLightingColourByte(float c) {
    const float clamped = c > 0.0f ? (c < 1.0f ? c : 1.0f) : 0.0f;
    // Adding 0.5 rounds to the nearest byte: 0.5 gives 128, and 1.0 gives 255.5, which is cut to
    // 255.
    return static_cast<unsigned char>(clamped * 255.0f + 0.5f);
}

void DropColourPool(PartTriMesh* mesh) {
    if (!mesh->m_bOwnsPool)
        return;
    GLRender::DeletePool(mesh->m_nPositionPool);
    // The index and the flag are reset before the rebuild, so the primitive is rebuilt from a mesh
    // that no longer names the deleted pool.
    mesh->m_nPositionPool = -1;
    mesh->m_bOwnsPool = false;
    if (mesh->m_pPrimitive != nullptr)
        mesh->m_pPrimitive->Rebuild();
}

// What one light needs per vertex, worked out once per mesh.
struct LightTerm {
    Vector position;
    float radius = 0.0f;
    bool ambientOnly = false;
    // The light's colour already multiplied by the mesh's ambient or diffuse colour.
    Vector colour;
};

}  // namespace

void UpdateStaticLighting(Scene* scene, PartLight* light) {
    if (scene == nullptr || light == nullptr || light->m_nDynamicType != 0 || scene->m_pBSP == nullptr)
        return;
    static List<BSPNode*> reached;
    // The list is static and still holds the nodes of the previous call.
    reached.Reset();
    BSPSphereCheck(scene->m_pBSP, light->m_vWorldPosition, light->m_fRadius, reached);
    for (int i = 0; i < reached.count; ++i) {
        bool queued = false;
        // A node reached by several lights is queued once, so it is not relit for each of them.
        for (int k = 0; k < staticlightbucket.count && !queued; ++k)
            queued = staticlightbucket[k] == reached[i];
        if (!queued)
            staticlightbucket.Add(reached[i]);
    }
}

// SpawnTile registers this on tile objects. The data pointer is cast unchecked and must be a
// PartLight; an object outside a Scene gives a null scene, which UpdateStaticLighting ignores.
void AnimateStaticLight(COzmObject* object, const char*, void* data) {
    if (object == nullptr || data == nullptr)
        return;
    UpdateStaticLighting(dynamic_cast<Scene*>(object->GetScene()), static_cast<PartLight*>(data));
}

void DoStaticLightBuckets(Scene* scene) {
    for (int i = 0; i < staticlightbucket.count; ++i)
        LightNodeTile(staticlightbucket[i], scene);
}

void LightNodeTile(BSPNode* node, void* data) {
    Scene* scene = static_cast<Scene*>(data);
    nodedata* record = NodeData(node);
    if (record == nullptr || record->m_pTile == nullptr || scene == nullptr)
        return;
    TileData* tile = record->m_pTile;
    const List<PartLight*>& candidates = scene->m_pLightManager->m_pStaticLights;
    List<PartLight*> lights;
    for (int p = 0; p < tile->m_pParts.count; ++p) {
        PartTriMesh* mesh = tile->m_pParts[p]->AsPartTriMesh();
        MdlNodeTriMesh* meshNode = mesh != nullptr ? MeshNodeOf(mesh) : nullptr;
        if (meshNode == nullptr)
            continue;
        // The mesh's average point in world space, used with the node's radius as a bounding
        // sphere.
        const Vector centre = OzmRotate(mesh->m_qOrientation, meshNode->m_vAveragePoint) + mesh->m_vPosition;
        lights.Reset();
        for (int i = 0; i < candidates.count; ++i) {
            PartLight* light = candidates[i];
            if (light->m_nDynamicType != 0 || IsBlackColour(light->m_vColor))
                continue;
            // Coarse test for overlapping spheres: a light of radius 10 and a mesh of radius 7
            // meet below a distance of 17. The falloff per vertex decides the rest.
            if (magnitude(light->m_vWorldPosition - centre) < light->m_fRadius + meshNode->m_fRadius)
                lights.Add(light);
        }
        LightPartTriMesh(mesh, lights, scene);
    }
}

void LightPartTriMesh(PartTriMesh* mesh, List<PartLight*> lights, Scene*) {
    if (mesh == nullptr)
        return;
    const TileData* tile = static_cast<const TileData*>(mesh->m_pTile);
    MdlNodeTriMesh* node = MeshNodeOf(mesh);
    if ((tile != nullptr && tile->m_nStaticTile != 0) || node == nullptr || node->m_nVertexCount == 0)
        return;
    // LightNodeTile leaves out black lights, so switching off the last light in reach leads here.
    if (lights.count == 0 && IsBlackColour(mesh->m_vSelfIllumColor)) {
        DropColourPool(mesh);
        return;
    }
    const int count = node->m_nVertexCount;
    if (!mesh->m_bOwnsPool) {
        // Four bytes per vertex plus four more: 100 vertices ask for 404. The pool is kept for
        // later relights, so the primitive is rebuilt only when the pool first appears.
        GLRender::RequestPool(GLRender::kPoolVertexData, count * 4 + 4, kColourPoolUsage, 0, &mesh->m_nPositionPool);
        mesh->m_bOwnsPool = true;
        if (mesh->m_pPrimitive != nullptr)
            mesh->m_pPrimitive->Rebuild();
    }
    Vector P;
    Quaternion Q;
    mesh->GetWorld(P, Q);
    const bool turn = !OzmSkipsRotation(Q);
    auto* out = static_cast<unsigned char*>(GLRender::LockPool(mesh->m_nPositionPool, 0, 0, GLRender::kLockWrite));
    if (out == nullptr)
        return;
    MeshVertexAccess vertices(node, GLRender::kLockRead);
    // Twelve bytes are three floats. Without readable positions each vertex just gets the start
    // colour; without normals the zero normal below leaves only ambient-only lights with an
    // effect.
    const bool positions = vertices.Locked() && vertices.Fits(node->m_nOffsetPosition, 12);
    const bool normals = positions && vertices.Fits(node->m_nOffsetNormal, 12);
    const bool colours = positions && node->m_nOffsetColor != -1 && vertices.Fits(node->m_nOffsetColor, 3);
    const bool decal = mesh->m_pMaterial != nullptr && mesh->m_pMaterial->m_bDecal;
    const Vector start = decal ? Vector(1.0f, 1.0f, 1.0f) : mesh->m_vSelfIllumColor;
    static List<LightTerm> terms;
    terms.Reset();
    terms.allocate(lights.count);
    // The terms are written straight through items, so used is their count and not terms.count.
    // The space allocated covers all lights passed in.
    LightTerm* term = terms.items;
    int used = 0;
    for (int i = 0; i < lights.count; ++i) {
        PartLight* light = lights[i];
        // A zero radius would divide by zero in the falloff.
        if (light->m_fRadius == 0.0f)
            continue;
        const bool ambient = IsAmbientOnly(light);
        const Vector material = ambient ? node->m_vAmbient : node->m_vDiffuse;
        term[used++] = {light->m_vWorldPosition, light->m_fRadius, ambient,
                        Vector(light->m_vColor.x * material.x, light->m_vColor.y * material.y,
                               light->m_vColor.z * material.z)};
    }
    for (int v = 0; v < count; ++v) {
        Vector sum = start;
        if (positions) {
            Vector p = vertices.VectorAt(v, node->m_nOffsetPosition);
            Vector n = normals ? vertices.VectorAt(v, node->m_nOffsetNormal) : Vector();
            if (turn) {
                // The rotation must come before the world offset, and the normal takes the
                // rotation alone.
                p = Q * p;
                n = Q * n;
            }
            p = p + P;
            for (int i = 0; i < used; ++i) {
                const Vector toLight = term[i].position - p;
                float d = magnitude(toLight);
                if (d == 0.0f)
                    d = 0.000001f;
                // Linear falloff: a light of radius 10 at distance 4 gives 0.6. A negative value
                // means that the vertex lies outside the radius.
                const float a = 1.0f - d / term[i].radius;
                if (a < 0.0f)
                    continue;
                float f = 1.0f;
                if (!term[i].ambientOnly) {
                    // Dividing by the distance makes this the cosine of the angle for a unit
                    // normal. A vertex facing away gets nothing from this light; with a cosine of
                    // 0.5 and a falloff of 0.6 it gets 0.3 of the colour.
                    f = dot(n, toLight) / d;
                    if (f < 0.0f)
                        continue;
                }
                sum = sum + term[i].colour * (a * f);
            }
            if (colours) {
                const unsigned char* c = vertices.At(v, node->m_nOffsetColor);
                // The model's vertex colour scales the sum before it is clamped, so a sum of 2.0
                // with a byte of 128 still ends at full brightness.
                sum = Vector(sum.x * c[0] / 255.0f, sum.y * c[1] / 255.0f, sum.z * c[2] / 255.0f);
            }
        }
        unsigned char* rgba = out + 4 * v;
        rgba[0] = StaticLightingColourByte(sum.x);
        rgba[1] = StaticLightingColourByte(sum.y);
        rgba[2] = StaticLightingColourByte(sum.z);
        rgba[3] = 255;
    }
    GLRender::UnlockPool(mesh->m_nPositionPool);
}

// A node without a record is skipped, and the second argument is not used.
void LightBins(BSPNode* node, void*) {
    nodedata* data = NodeData(node);
    if (data == nullptr)
        return;
    for (int i = 0; i < data->m_pBins.count; ++i)
        data->m_pBins[i]->ReloadColor();
}
