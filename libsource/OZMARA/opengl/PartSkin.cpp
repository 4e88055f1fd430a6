// The skin part: set-up of a skin node that arrives without vertices, and
// the per-draw choice between the vertex-program draws and the CPU blend.
#include <cstdio>
#include <cstring>

#include "GLRender.h"
#include "Gob.h"
#include "MaxTree.h"
#include "MdlNodeMeshKinds.h"
#include "OzmGLExt.h"
#include "OzmSkin.h"
#include "OzmTransform.h"
#include "Part.h"
#include "Scene.h"
#include "VertexPrimitive.h"

namespace {

constexpr int kPartSkinColorArray = 2;

MdlNodeSkin* SkinNode(Part* part) {
    return part->m_pNode != nullptr ? part->m_pNode->AsMdlNodeSkin() : nullptr;
}

Model* PartSkinOwnerModel(MdlNodeSkin* node) {
    return node->m_pOwner != nullptr ? node->m_pOwner->AsModel() : nullptr;
}

// The rest transforms: each part's transform relative to the skin part,
// inverted.
void SetRestTransforms(MdlNodeSkin* node, Part* skin, Part* root) {
    Vector start;
    Quaternion startRotation;
    SkinStartTransform(skin, start, startRotation);
    List<Vector> positions;
    List<Quaternion> orientations;
    GatherBones(root, positions, orientations, start, startRotation);
    node->m_pInverseTranslations.Reset();
    node->m_pInverseRotations.Reset();
    for (int i = 0; i < positions.count; ++i) {
        // A rotation followed by a move p is undone by the inverse rotation and the move -(inverse
        // applied to p); an unrotated bone at (0, 0, 5) gets (0, 0, -5). The conjugate is the
        // inverse only for unit quaternions. Both lists keep the order of GatherBones, so one
        // index serves both.
        const Quaternion inverse = conjugate(orientations[i]);
        node->m_pInverseTranslations.Add(-OzmRotate(inverse, positions[i]));
        node->m_pInverseRotations.Add(inverse);
    }
}

void ResolveBoneNames(MdlNodeSkin* node, Part* root) {
    for (int i = 0; i < node->m_pWeights.count; ++i) {
        SkinVertexWeight& weight = node->m_pWeights[i];
        // A record whose first index is already set counts as resolved, and its other three names
        // are not looked up either.
        if (weight.m_nPartIndices[0] != -1)
            continue;
        for (int k = 0; k < 4; ++k)
            weight.m_nPartIndices[k] = FindPartIndexDFS(root, weight.m_szBones[k]);
    }
}

// Writes every vertex's weights and palette slots; slots count up from 0
// in the order parts are first met. An influence whose bone matched no part
// is dropped (weight 0); an influence of weight 0 reads slot 0. False when
// the skin needs more slots than its table holds.
bool AssignSlots(MdlNodeSkin* node, int parts, unsigned char* block) {
    node->m_pBoneMap.Reset();
    node->m_pBoneConstantIndices.Reset();
    for (int i = 0; i < parts; ++i) {
        // Two tables kept in step: m_pBoneMap goes from part to slot, m_nBoneNodeNumbers from slot
        // back to part, and -1 means unused in both.
        node->m_pBoneMap.Add(-1.0f);
        node->m_pBoneConstantIndices.Add(0);
    }
    for (int16_t& entry : node->m_nBoneNodeNumbers)
        entry = -1;
    int next = 0;
    bool fits = true;
    const char* unresolved = nullptr;
    const int count = node->m_nVertexCount;
    // Runs one past the last vertex: the locked block has room for count + 1 records, and the
    // extra one gets weight 1 on slot 0. For 100 vertices, 101 records are written.
    for (int v = 0; v <= count; ++v) {
        float weights[4] = {1.0f, 0.0f, 0.0f, 0.0f};
        float slots[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        if (v < count) {
            const SkinVertexWeight* record = v < node->m_pWeights.count ? &node->m_pWeights[v] : nullptr;
            for (int k = 0; k < 4; ++k) {
                weights[k] = record != nullptr ? record->m_fWeights[k] : 0.0f;
                if (weights[k] == 0.0f)
                    continue;
                const int part = record->m_nPartIndices[k];
                if (part < 0 || part >= parts) {
                    // Points into m_pWeights, so it must be printed before the caller frees that
                    // list. Just the first such name is reported.
                    if (unresolved == nullptr)
                        unresolved = record->m_szBones[k];
                    weights[k] = 0.0f;
                    continue;
                }
                if (node->m_pBoneMap[part] == -1.0f) {
                    // A full table does not stop the loop: parts that already have a slot keep
                    // working, and the remaining records still get defined values.
                    if (next >= kSkinSlots) {
                        fits = false;
                        weights[k] = 0.0f;
                        continue;
                    }
                    // If part 7 is met first and part 3 next, they get slots 0 and 1:
                    // m_pBoneMap[7] is 0 and m_nBoneNodeNumbers[1] is 3. The slot is a float
                    // because the vertex record stores it that way.
                    node->m_pBoneMap[part] = static_cast<float>(next);
                    node->m_nBoneNodeNumbers[next] = static_cast<int16_t>(part);
                    ++next;
                }
                slots[k] = node->m_pBoneMap[part];
            }
        }
        unsigned char* record = block + static_cast<size_t>(v) * node->m_nVertexStride;
        std::memcpy(record + node->m_nOffsetBoneWeights, weights, sizeof weights);
        std::memcpy(record + node->m_nOffsetBoneIndices, slots, sizeof slots);
    }
    if (unresolved != nullptr)
        std::fprintf(stderr, "skin %s: bone \"%s\" names no part; its influences are dropped\n",
                     node->TranslateNodeName(), unresolved);
    return fits;
}

// A keyword-read skin: weld, lay the vertices out with their weights and
// slots, and fill its block in the model's pool.
void SetUpTextSkin(MdlNodeSkin* node, Part* skin, Part* root) {
    Model* model = PartSkinOwnerModel(node);
    MdlNodeTriMesh_PostProcess* pp = node->m_pPostProcess;
    if (model == nullptr || pp == nullptr)
        return;
    SetRestTransforms(node, skin, root);
    ResolveBoneNames(node, root);
    // Must follow SetRestTransforms, which fills this list; AssignSlots uses the count to reject
    // part indices out of range.
    const int parts = node->m_pInverseTranslations.count;
    bool fits = true;
    if (pp->m_pFaces.count > 0 && node->m_pGenVertices != nullptr) {
        node->m_pGenVertices(node);
        node->m_nVertexCount = static_cast<uint16_t>(pp->m_pWelded.count);
        if (node->m_nVertexCount > 0) {
            node->BuildNeighborLists();
            node->BuildVertexIndices();
        }
        if (node->m_nVertexCount > 0 && node->BuildRenderVertices(true, 32)) {
            // The 32 extra bytes are the tail of each vertex: four float weights, then four float
            // slots. A stride of 64 puts them at 32 and 48.
            node->m_nOffsetBoneWeights = node->m_nVertexStride - 32;
            node->m_nOffsetBoneIndices = node->m_nVertexStride - 16;
            const int bytes = node->m_nVertexStride * (node->m_nVertexCount + 1);
            auto* block = static_cast<unsigned char*>(
                GLRender::LockPool(model->m_nVertexPool, static_cast<int>(node->m_nVertexDataOffset), bytes,
                                   GLRender::kLockWrite));
            if (block != nullptr) {
                fits = AssignSlots(node, parts, block);
                GLRender::UnlockPool(model->m_nVertexPool);
            }
            if (node->HasTangentBases())
                node->CalculateTangentSpaceBasis();
        }
    }
    node->m_pWeights.Free();
    if (node->m_pRemoveTemporaryArrays != nullptr)
        node->m_pRemoveTemporaryArrays(node);
    if (!fits) {
        // Some influences were dropped for want of slots, so the vertices written are incomplete
        // and the skin is marked.
        node->m_nSkinState = -1;
        std::fprintf(stderr, "skin %s: more than %d bones; not drawn\n", node->TranslateNodeName(),
                     kSkinSlots);
    }
}

}  // namespace

void PartSkin::PostProcess(Part* root) {
    if (MdlNodeSkin* node = SkinNode(this)) {
        // A node that has vertices just drops its temporary arrays. One with neither vertices nor
        // rest transforms is set up here. One with rest transforms but no vertices is left alone,
        // so a repeated call does not set it up twice.
        if (node->m_nVertexCount > 0) {
            if (node->m_pRemoveTemporaryArrays != nullptr)
                node->m_pRemoveTemporaryArrays(node);
        } else if (node->m_pInverseTranslations.count == 0) {
            SetUpTextSkin(node, this, root);
        }
        // Read again because the set-up may just have filled it in.
        if (node->m_nVertexCount > 0)
            SkinCheck(node, CountParts(root));
    }
    Part::PostProcess(root);
}

void PartSkin::Draw(bool blur) {
    VertexPrimitiveSkinned* primitive =
        m_pPrimitive != nullptr ? m_pPrimitive->AsVertexPrimitiveSkinned() : nullptr;
    if (primitive == nullptr || !SkinUsable(SkinNode(this)))
        return;
    // The vertex-program path needs a current scene as well as the hardware; otherwise the CPU
    // blend draws, and there blur has no effect.
    if (OzmNV2xLevelShadersAvailable() && currentscene != nullptr && OzmNonRadeon8500Validate()) {
        if (blur)
            RenderSkinnedVPBlur(primitive);
        else
            RenderSkinnedVP(primitive);
    } else {
        GLRender::DisableClientState(kPartSkinColorArray);
        RenderSkinned(primitive, false);
    }
    // NaN counts as pushed out.
    if (m_pGob != nullptr && !(m_pGob->m_fBumpedOutValue == 0.0f) && currentscene != nullptr)
        DrawBumpedOutShell();
}

// Chooses between the two paths as Draw does but without testing currentscene, which Draw checks
// before calling. The true given to RenderSkinned marks the shell; Draw passes false for the plain
// skin.
void PartSkin::DrawBumpedOutShell() {
    VertexPrimitiveSkinned* primitive =
        m_pPrimitive != nullptr ? m_pPrimitive->AsVertexPrimitiveSkinned() : nullptr;
    if (primitive == nullptr)
        return;
    if (OzmNV2xLevelShadersAvailable() && OzmNonRadeon8500Validate())
        DrawBumpedOutShellVP();
    else
        RenderSkinned(primitive, true);
}

// Looks the primitive up again, so a direct call on a part without a skinned primitive does
// nothing.
void PartSkin::DrawBumpedOutShellVP() {
    VertexPrimitiveSkinned* primitive =
        m_pPrimitive != nullptr ? m_pPrimitive->AsVertexPrimitiveSkinned() : nullptr;
    if (primitive != nullptr)
        RenderSkinnedShellVP(primitive);
}
