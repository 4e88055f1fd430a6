// Skin bones, the check of a skin node's data, and the CPU blend with its
// draw.
#include "OzmSkin.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "GLRender.h"
#include "Gob.h"
#include "Material.h"
#include "MaxTree.h"
#include "MdlNodeMeshKinds.h"
#include "OzmGL.h"
#include "OzmGLExt.h"
#include "OzmModelRender.h"
#include "OzmTransform.h"
#include "Part.h"
#include "RequestPoolManager.h"
#include "VertexPrimitive.h"
#include "WinRuntimeExtras.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace {

constexpr int kOzmSkinTexCoordArray = 0;
// The usage the CPU path's pools are requested with.
constexpr int kSkinPoolUsage = 66;

// The pools that take the blended positions and normals. They are shared by all skins and
// overwritten by each draw, so their content is good for the draw that follows the blend and no
// longer. An id of -1 means no pool; s_nPoolVertices is how many vertices they have room for.
int s_nPositionPool = -1;
int s_nNormalPool = -1;
int s_nPoolVertices = 0;

// The bone transforms of the CPU draw, refilled by every draw.
List<Vector> s_lGatheredPositions;
// The four lists run in parallel: entry i of each belongs to part i, counted depth first from the
// root.
List<Quaternion> s_lGatheredOrientations;
List<Vector> s_lTranslations;
List<Matrix> s_lRotations;

// Null when any link is missing, which callers take as having no vertex data.
Model* OwnerModel(MdlNodeSkin* node) {
    return node != nullptr && node->m_pOwner != nullptr ? node->m_pOwner->AsModel() : nullptr;
}

// With a stride of 64, a 16-byte field fits at offset 48 but not at 52. A negative offset, an
// absent field, does not fit either.
bool FieldFits(int offset, int bytes, int stride) {
    return offset >= 0 && offset + bytes <= stride;
}

// A palette slot as stored: a whole number below limit, else -1.
int SlotOf(float value, int limit) {
    // Written as a negated test so that a NaN fails as well, before a cast to int that would be
    // undefined for it.
    if (!(value >= 0.0f && value < static_cast<float>(limit)))
        return -1;
    const int slot = static_cast<int>(value);
    // 3.0 gives slot 3, while 3.5 would be cut to 3, differs from the stored value and gives -1.
    return static_cast<float>(slot) == value ? slot : -1;
}

// The state of -1 stays on the node, so SkinCheck answers from it next time instead of checking
// and printing again.
void Refuse(MdlNodeSkin* node, const char* why) {
    node->m_nSkinState = -1;
    std::fprintf(stderr, "skin %s: %s; not drawn\n", node->TranslateNodeName(), why);
}

// Checks every vertex's influences; an influence of weight 0 gets slot 0
// so that the vertex programs read inside the palette.
bool CheckVertices(MdlNodeSkin* node, int partCount, const char** why) {
    Model* model = OwnerModel(node);
    const int stride = node->m_nVertexStride;
    const int count = node->m_nVertexCount;
    if (model == nullptr || count == 0) {
        *why = "no vertex block";
        return false;
    }
    if (stride <= 0 || !FieldFits(node->m_nOffsetPosition, 12, stride) ||
        !FieldFits(node->m_nOffsetNormal, 12, stride) || !FieldFits(node->m_nOffsetBoneWeights, 16, stride) ||
        !FieldFits(node->m_nOffsetBoneIndices, 16, stride)) {
        *why = "vertex layout without position, normal, weights or slots";
        return false;
    }
    // Computed in 64 bits because the product can pass the range of an int: a stride of 64 with 40
    // million vertices is 2.56 billion bytes.
    const long long bytes = static_cast<long long>(stride) * count;
    const long long end = static_cast<long long>(node->m_nVertexDataOffset) + bytes;
    const unsigned poolSize =
        GLRender::GetPoolManager()->GetPoolSize(static_cast<unsigned>(model->m_nVertexPool));
    // The block has to lie inside the pool, and its end must also fit an int, since the lock below
    // takes its offset and size as ints.
    if (end > static_cast<long long>(poolSize) || end > 0x7FFFFFFF) {
        *why = "vertex block outside the model's pool";
        return false;
    }
    // Locked for writing because slots of unused influences may be corrected in place.
    auto* block = static_cast<unsigned char*>(
        GLRender::LockPool(model->m_nVertexPool, static_cast<int>(node->m_nVertexDataOffset),
                           static_cast<int>(bytes), GLRender::kLockWrite));
    if (block == nullptr) {
        *why = "vertex block not readable";
        return false;
    }
    bool ok = true;
    for (int v = 0; v < count && ok; ++v) {
        unsigned char* record = block + static_cast<size_t>(v) * stride;
        float weights[4], slots[4];
        // Copied out rather than read through a float pointer, since nothing here guarantees the
        // alignment of a record.
        std::memcpy(weights, record + node->m_nOffsetBoneWeights, sizeof weights);
        std::memcpy(slots, record + node->m_nOffsetBoneIndices, sizeof slots);
        bool changed = false;
        for (int k = 0; k < 4; ++k) {
            if (weights[k] == 0.0f) {
                if (SlotOf(slots[k], kSkinSlots) < 0) {
                    slots[k] = 0.0f;
                    changed = true;
                }
                // An unused influence needs no bone, so it skips the checks below and does not
                // raise m_nSkinPartsNeeded.
                continue;
            }
            const int slot = SlotOf(slots[k], kSkinSlots);
            // The slot leads to a part number through the node's table; a negative entry means
            // that the slot has no bone.
            const int part = slot >= 0 ? node->m_nBoneNodeNumbers[slot] : -1;
            if (slot < 0 || part < 0 || part >= partCount) {
                *why = "a vertex names a palette slot without a bone";
                ok = false;
                break;
            }
            // The vertex programs find the slot through the part's map entry.
            if (part >= node->m_pBoneMap.count || SlotOf(node->m_pBoneMap[part], kSkinPaletteSlots) != slot) {
                *why = "the part-to-slot map disagrees with the slot table";
                ok = false;
                break;
            }
            // Keeps the highest part used plus one: part 17 asks for 18 transforms.
            // ExecuteSkinTransforms refuses shorter lists, so the blend can index them without a
            // check.
            if (part + 1 > node->m_nSkinPartsNeeded)
                node->m_nSkinPartsNeeded = part + 1;
        }
        if (changed)
            std::memcpy(record + node->m_nOffsetBoneIndices, slots, sizeof slots);
    }
    // Bad vertices end the loop through ok instead of returning, so the pool is unlocked on
    // failure too.
    GLRender::UnlockPool(model->m_nVertexPool);
    return ok;
}

}  // namespace

// Adds a part before its children, the same order in which GatherBones adds transforms and
// FindPartIndexDFS counts, so one index means the same part in all three.
void MakeInlinePartList(Part* part, List<Part*>& list) {
    if (part == nullptr)
        return;
    list.Add(part);
    for (int i = 0; i < part->m_pChildren.count; ++i)
        MakeInlinePartList(part->m_pChildren[i], list);
}

// Equals the number of entries MakeInlinePartList adds for the same tree.
int CountParts(Part* part) {
    if (part == nullptr)
        return 0;
    int count = 1;
    for (int i = 0; i < part->m_pChildren.count; ++i)
        count += CountParts(part->m_pChildren[i]);
    return count;
}

Part* SkinRootOf(Part* part) {
    while (part != nullptr && part->m_pParent != nullptr)
        part = part->m_pParent;
    return part;
}

// Adds one transform for each part, parents first. The position and orientation are passed by
// value and carry what has been composed down to the parent, so siblings do not affect each other.
// The lists are not emptied here.
void GatherBones(Part* part, List<Vector>& positions, List<Quaternion>& orientations, Vector position,
                 Quaternion orientation) {
    if (part == nullptr)
        return;
    // The part's offset is given in its parent's frame, so it is turned before it is added. Under
    // a parent at (1,0,0) turned 90 degrees about z, an offset of (2,0,0) lands at (1,2,0).
    const Vector here = position + OzmRotate(orientation, part->m_vPosition);
    // Where one of the two rotations can be skipped, the other is taken as it is and the product
    // is saved. The parent's stands on the left, so the child's turn applies first.
    const Quaternion turned = OzmSkipsRotation(orientation)            ? part->m_qOrientation
                              : OzmSkipsRotation(part->m_qOrientation) ? orientation
                                                                       : orientation * part->m_qOrientation;
    positions.Add(here);
    orientations.Add(turned);
    for (int i = 0; i < part->m_pChildren.count; ++i)
        GatherBones(part->m_pChildren[i], positions, orientations, here, turned);
}

namespace {

// The index goes up before each child is visited and is not taken back, so it counts the parts
// seen so far. With children A and C under the root and B under A, C is found at 3. On a match the
// calls unwind without touching it.
bool FindIndex(Part* part, const char* name, int& index) {
    if (_stricmp(part->Name(), name) == 0)
        return true;
    for (int i = 0; i < part->m_pChildren.count; ++i) {
        ++index;
        if (FindIndex(part->m_pChildren[i], name, index))
            return true;
    }
    return false;
}

}  // namespace

int FindPartIndexDFS(Part* root, const char* name) {
    if (name == nullptr)
        return -1;
    // The name "root", in any case, answers 0 whatever the first part is called, and even when
    // there is no tree.
    if (_stricmp(name, "root") == 0)
        return 0;
    if (root == nullptr)
        return -1;
    int index = 0;
    return FindIndex(root, name, index) ? index : -1;
}

// Gives the inverse of the part's place in the tree. GatherBones starts from it at the root, so
// that the bones come out relative to the skinned part and the part itself lands at the origin.
void SkinStartTransform(Part* part, Vector& position, Quaternion& orientation) {
    // The part's transform relative to the root: the locals composed from
    // the root down.
    Vector p;
    Quaternion q;
    // Walks from the part up to the root, wrapping each parent's transform around the result so
    // far. A part at (2,0,0) under a root at (1,0,0), neither turned, gives (3,0,0), and the
    // returned position is (-3,0,0).
    for (Part* at = part; at != nullptr; at = at->m_pParent) {
        p = at->m_vPosition + OzmRotate(at->m_qOrientation, p);
        if (!OzmSkipsRotation(at->m_qOrientation))
            q = OzmSkipsRotation(q) ? at->m_qOrientation : at->m_qOrientation * q;
    }
    // The inverse of turning by q and then moving by p is to turn by the conjugate and move by the
    // turned, negated p. This holds for unit quaternions.
    orientation = conjugate(q);
    position = -OzmRotate(orientation, p);
}

// Composes the bone's present transform with its inverse rest transform, which acts first: a
// vertex goes into the bone's own frame and from there to its posed place. An unturned bone at
// (0,0,5) with an inverse translation of (0,0,-5) gives no movement, so the rest pose leaves the
// mesh as modelled.
void SkinBoneTransform(MdlNodeSkin* node, int index, const Vector& position, const Quaternion& orientation,
                       Vector& translation, Quaternion& rotation) {
    // An index past the stored rest transforms gets a default value instead of a read beyond the
    // list.
    const Vector inverseTranslation =
        index < node->m_pInverseTranslations.count ? node->m_pInverseTranslations[index] : Vector();
    const Quaternion inverseRotation =
        index < node->m_pInverseRotations.count ? node->m_pInverseRotations[index] : Quaternion();
    translation = position + OzmRotate(orientation, inverseTranslation);
    if (OzmSkipsRotation(orientation))
        rotation = inverseRotation;
    else if (OzmSkipsRotation(inverseRotation))
        rotation = orientation;
    else
        rotation = orientation * inverseRotation;
}

Matrix SkinMatrixOf(const Quaternion& q) {
    if (OzmSkipsRotation(q))
        return Matrix();
    // The images of the x, y and z axes, in the order in which BlendSkinVertices reads them from
    // m.
    return Matrix(q * Vector(1.0f, 0.0f, 0.0f), q * Vector(0.0f, 1.0f, 0.0f), q * Vector(0.0f, 0.0f, 1.0f));
}

// Does the work once for a node and keeps the verdict in m_nSkinState: 0 unchecked, 1 usable, -1
// refused. Later calls answer from that, so a different partCount then has no effect.
bool SkinCheck(MdlNodeSkin* node, int partCount) {
    if (node == nullptr)
        return false;
    if (node->m_nSkinState != 0)
        return node->m_nSkinState > 0;
    if (node->m_nVertexCount == 0) {
        Refuse(node, "no vertices");
        return false;
    }
    // Rest transforms are looked up by part number, so there must be one for each part of the
    // tree.
    if (node->m_pInverseTranslations.count < partCount || node->m_pInverseRotations.count < partCount) {
        Refuse(node, "fewer rest transforms than parts");
        return false;
    }
    for (int i = 0; i < node->m_pBoneMap.count; ++i) {
        const float slot = node->m_pBoneMap[i];
        // An entry of -1 marks a part that is not in the palette; the others must be whole numbers
        // inside it.
        if (slot != -1.0f && SlotOf(slot, kSkinPaletteSlots) < 0) {
            Refuse(node, "a part-to-slot entry outside the palette");
            return false;
        }
    }
    const char* why = "";
    if (!CheckVertices(node, partCount, &why)) {
        Refuse(node, why);
        return false;
    }
    node->m_nSkinState = 1;
    return true;
}

// Does not run the check itself: a node not checked yet answers false, so SkinCheck has to come
// before the first draw.
bool SkinUsable(const MdlNodeSkin* node) {
    return node != nullptr && node->m_nSkinState > 0;
}

// Places each vertex at the weighted sum of where its bones would put it. Slots and parts are used
// without range checks, so the node must have passed SkinCheck, and both outputs need room for
// three floats a vertex. Weights are taken as they are: 0.75 on a bone moved by 4 and 0.25 on one
// that stays shift the vertex by 3.
void BlendSkinVertices(const unsigned char* block, int count, const SkinBlendLayout& layout,
                       const int16_t* slotToPart, const Vector* translations, const Matrix* rotations,
                       float pushOut, float* positions, float* normals) {
    for (int v = 0; v < count; ++v) {
        const unsigned char* record = block + static_cast<size_t>(v) * layout.stride;
        float x[3], n[3], weights[4], slots[4];
        std::memcpy(x, record + layout.offsetPosition, sizeof x);
        std::memcpy(n, record + layout.offsetNormal, sizeof n);
        std::memcpy(weights, record + layout.offsetWeights, sizeof weights);
        std::memcpy(slots, record + layout.offsetSlots, sizeof slots);
        float px = 0.0f, py = 0.0f, pz = 0.0f, nx = 0.0f, ny = 0.0f, nz = 0.0f;
        for (int k = 0; k < 4; ++k) {
            const float w = weights[k];
            if (w == 0.0f)
                continue;
            const int bone = slotToPart[static_cast<int>(slots[k])];
            const float* r = rotations[bone].m;
            const Vector& t = translations[bone];
            // r holds the three axes (columns) of the rotation.
            px += w * (r[0] * x[0] + r[3] * x[1] + r[6] * x[2] + t.x);
            py += w * (r[1] * x[0] + r[4] * x[1] + r[7] * x[2] + t.y);
            pz += w * (r[2] * x[0] + r[5] * x[1] + r[8] * x[2] + t.z);
            // Normals are directions, so the translation is left out.
            nx += w * (r[0] * n[0] + r[3] * n[1] + r[6] * n[2]);
            ny += w * (r[1] * n[0] + r[4] * n[1] + r[7] * n[2]);
            nz += w * (r[2] * n[0] + r[5] * n[1] + r[8] * n[2]);
        }
        float* p = positions + 3 * static_cast<size_t>(v);
        float* m = normals + 3 * static_cast<size_t>(v);
        // The push goes along the blended normal, which is not brought back to length 1: with a
        // pushOut of 0.1 a normal of (0,0,1) raises z by 0.1, a shorter one by less.
        p[0] = px + pushOut * nx;
        p[1] = py + pushOut * ny;
        p[2] = pz + pushOut * nz;
        m[0] = nx;
        m[1] = ny;
        m[2] = nz;
    }
}

int SkinPositionPool() {
    return s_nPositionPool;
}

int SkinNormalPool() {
    return s_nNormalPool;
}

// The ids go back to -1 and the room to 0, so the next draw makes new pools through EnsurePools.
void OzmSkinReleasePools() {
    GLRender::DeletePool(s_nPositionPool);
    GLRender::DeletePool(s_nNormalPool);
    s_nPositionPool = -1;
    s_nNormalPool = -1;
    s_nPoolVertices = 0;
}

void RenderSkinned(VertexPrimitiveSkinned* primitive, bool shell) {
    PartTriMesh* part = primitive != nullptr ? primitive->m_pPart : nullptr;
    MdlNodeSkin* node =
        primitive != nullptr && primitive->m_pMesh != nullptr ? primitive->m_pMesh->AsMdlNodeSkin() : nullptr;
    if (part == nullptr || !SkinUsable(node))
        return;
    // GatherBones and the loop below only append, so what the last draw left has to go first.
    s_lGatheredPositions.Reset();
    s_lGatheredOrientations.Reset();
    s_lTranslations.Reset();
    s_lRotations.Reset();
    Vector start;
    Quaternion startRotation;
    SkinStartTransform(part, start, startRotation);
    GatherBones(SkinRootOf(part), s_lGatheredPositions, s_lGatheredOrientations, start, startRotation);
    // The gathered order is the part order, so i also picks the matching rest transform in the
    // node.
    for (int i = 0; i < s_lGatheredPositions.count; ++i) {
        Vector translation;
        Quaternion rotation;
        SkinBoneTransform(node, i, s_lGatheredPositions[i], s_lGatheredOrientations[i], translation,
                          rotation);
        s_lTranslations.Add(translation);
        s_lRotations.Add(SkinMatrixOf(rotation));
    }
    ExecuteSkinTransforms(node, s_lTranslations, s_lRotations, primitive, shell);
}

namespace {

// The pools only grow: a smaller skin uses the larger pools as they are.
bool EnsurePools(int vertices) {
    if (vertices <= s_nPoolVertices && s_nPositionPool != -1 && s_nNormalPool != -1)
        return true;
    // Three floats for each vertex, so 100 vertices take 1200 bytes in each pool.
    const int bytes = vertices * 12;
    if (s_nPositionPool == -1 || s_nNormalPool == -1) {
        GLRender::RequestPool(GLRender::kPoolVertexData, bytes, kSkinPoolUsage, 0, &s_nPositionPool);
        GLRender::RequestPool(GLRender::kPoolVertexData, bytes, kSkinPoolUsage, 0, &s_nNormalPool);
    } else if (!GLRender::ResizePool(s_nPositionPool, bytes) || !GLRender::ResizePool(s_nNormalPool, bytes)) {
        // The recorded room is left at its old value, so the next draw that needs more tries
        // again.
        return false;
    }
    // A request that failed shows as an id that is still -1.
    if (s_nPositionPool == -1 || s_nNormalPool == -1)
        return false;
    s_nPoolVertices = vertices;
    return true;
}

// The material draw of the blended vertices.
void DrawBlended(PartTriMesh* part, MdlNodeSkin* node, VertexPrimitiveFlat* flat, bool shell) {
    Material* material = part->m_pMaterial;
    Gob* object = part->m_pGob;
    // The shell is an extra layer drawn with the texture of slot 3. The second blending mode is
    // used only when the material lists at least two source and two destination blends.
    if (shell) {
        GLRender::SelectTextureStage(0);
        if (material != nullptr) {
            if (COzmTexture* overlay = material->m_pTextures[3].Get())
                overlay->Bind();
            if (material->m_lSourceBlend.count >= 2 && material->m_lDestinationBlend.count >= 2)
                material->SetBlendingMode(1);
        }
        RenderFlat(flat);
        // The first texture and the usual blending are put back, so the next draw does not inherit
        // the overlay.
        if (material != nullptr)
            material->BindTexture0();
        OzmGlBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        return;
    }
    // The same two sources that EnvironmentOf looks at; a map on either sends the draw down the
    // environment path, ahead of bump mapping.
    const bool environment = (object != nullptr && object->m_pEnvironmentMap.Get() != nullptr) ||
                             (material != nullptr && material->HasEnvMap());
    if (environment) {
        RenderEnvironmentMappedVP(flat, part);
        return;
    }
    if (material != nullptr && material->HasBumpMap() && node->HasTangentBases()) {
        if (OzmNV1xLevelShadersAvailable() && !OzmATIValidate()) {
            OzmSelectPixelShading(23);
            RenderFlat(flat);
            OzmSelectPixelShading(0);
        } else {
            // Without the bump shading the skin is drawn opaque, with the same states as in
            // RenderBumpmapFallback.
            OzmGlDisable(GL_ALPHA_TEST);
            OzmGlBlendFunc(GL_ONE, GL_ZERO);
            RenderFlat(flat);
            OzmGlBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            OzmGlEnable(GL_ALPHA_TEST);
        }
        return;
    }
    // Applies only where neither shader level exists but multitexturing and NV vertex programs do.
    // Stage 1 then gets texture 0, and GLRender's record is set to match. While
    // OzmMultiTextureAvailable answers 0 this is skipped.
    if (!OzmNV1xLevelShadersAvailable() && !OzmNV2xLevelShadersAvailable() && OzmMultiTextureAvailable() &&
        OzmVertexProgramsNVAvailable()) {
        GLRender::SelectTextureStage(1);
        OzmGlEnable(GL_TEXTURE_2D);
        if (g_OzmGl.BindTexture != nullptr)
            g_OzmGl.BindTexture(GL_TEXTURE_2D, 0);
        if (g_OzmGl.TexParameteri != nullptr)
            g_OzmGl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, GLRender::cm_nAnisotropy);
        GLRender::SetCurrentStageTID(1, 0);
        GLRender::SelectTextureStage(0);
    }
    RenderFlat(flat);
}

}  // namespace

// Blends the vertices into the shared pools, points the arrays at them and draws. The lists are
// indexed by part number, as RenderSkinned builds them.
void ExecuteSkinTransforms(MdlNodeSkin* node, List<Vector>& translations, List<Matrix>& rotations,
                           VertexPrimitiveSkinned* primitive, bool shell) {
    Model* model = OwnerModel(node);
    PartTriMesh* part = primitive != nullptr ? primitive->m_pPart : nullptr;
    if (model == nullptr || part == nullptr || !SkinUsable(node))
        return;
    const int count = node->m_nVertexCount;
    // Every bone a slot names must have a transform.
    if (translations.count < node->m_nSkinPartsNeeded || rotations.count < node->m_nSkinPartsNeeded)
        return;
    if (!EnsurePools(count))
        return;
    auto* positions =
        static_cast<float*>(GLRender::LockPool(s_nPositionPool, 0, count * 12, GLRender::kLockWrite));
    auto* normals =
        static_cast<float*>(GLRender::LockPool(s_nNormalPool, 0, count * 12, GLRender::kLockWrite));
    const int bytes = node->m_nVertexStride * count;
    auto* block = static_cast<const unsigned char*>(GLRender::LockPool(
        model->m_nVertexPool, static_cast<int>(node->m_nVertexDataOffset), bytes, GLRender::kLockRead));
    if (positions != nullptr && normals != nullptr && block != nullptr) {
        SkinBlendLayout layout;
        layout.stride = node->m_nVertexStride;
        layout.offsetPosition = node->m_nOffsetPosition;
        layout.offsetNormal = node->m_nOffsetNormal;
        layout.offsetWeights = node->m_nOffsetBoneWeights;
        layout.offsetSlots = node->m_nOffsetBoneIndices;
        Gob* object = part->m_pGob;
        // The shell alone is pushed out along the normals; the ordinary draw stays at 0.
        const float pushOut = shell && object != nullptr ? object->m_fBumpedOutValue : 0.0f;
        BlendSkinVertices(block, count, layout, node->m_nBoneNodeNumbers, translations.items, rotations.items,
                          pushOut, positions, normals);
    }
    // Each pool is unlocked only if its own lock succeeded, and all of them before the draw reads
    // from them. If one lock failed, the others are still released and nothing is drawn.
    if (block != nullptr)
        GLRender::UnlockPool(model->m_nVertexPool);
    if (normals != nullptr)
        GLRender::UnlockPool(s_nNormalPool);
    if (positions != nullptr)
        GLRender::UnlockPool(s_nPositionPool);
    if (positions == nullptr || normals == nullptr || block == nullptr)
        return;
    GLRender::SelectClientTextureStage(0);
    GLRender::SelectTextureStage(0);
    if (node->m_nTextureCount >= 1)
        GLRender::EnableClientState(kOzmSkinTexCoordArray);
    else
        GLRender::DisableClientState(kOzmSkinTexCoordArray);
    // Texture coordinates do not change with the pose, so they come straight from the model's own
    // pool with its stride. A block at 4096 with coordinates at offset 24 is read from 4120.
    for (int set = 3; set >= 0; --set) {
        if (node->m_nOffsetTexCoords[set] < 0)
            continue;
        GLRender::SelectClientTextureStage(static_cast<unsigned>(set));
        GLRender::SetTexCoordBuffer(
            node->m_nVertexStride,
            static_cast<int>(node->m_nVertexDataOffset) + node->m_nOffsetTexCoords[set],
            static_cast<unsigned>(model->m_nVertexPool), 0);
    }
    GLRender::SelectClientTextureStage(0);
    // Positions and normals are tightly packed from the start of their pools. Vertex v keeps its
    // number through the blend, so the mesh's own indices fit both these arrays and the
    // coordinates above.
    GLRender::SetNormalBuffer(12, 0, static_cast<unsigned>(s_nNormalPool), 0);
    GLRender::SetVertexBuffer(12, 0, static_cast<unsigned>(s_nPositionPool), 0);
    DrawBlended(part, node, primitive, shell);
}
