/*
 * Reads a compiled model in two passes over the same bytes. Plan walks the records, checks the
 * offsets, counts and kinds it meets and adds up the memory the objects need; Build walks them
 * again with m_bBuild set and makes the objects in one block of that size. The Reset functions
 * serve both passes, so a change to what one pass takes must be matched in the other. Read drives
 * it all: it loads the data, runs Plan, sets up the block and the converter of PointerMap, runs
 * Build and frees the file bytes. Offsets in the file count from the start of the model data.
 */
#include "InputBinary.h"

#include <cstring>
#include <string>

#include "COzmTexture.h"
#include "GLRender.h"
#include "MaxTree.h"
#include "MdlNodeEmitter.h"
#include "MdlNodeLight.h"
#include "MdlNodeMeshKinds.h"
#include "ModelRegistry.h"
#include "OzmResource.h"
#include "QelNames.h"
#include "WinRuntimeExtras.h"

namespace Input {

namespace {

// Field offsets of the file records.
constexpr uint32_t kTreeName = 8, kTreeRoot = 40, kTreeNodeCount = 44, kTreeKind = 76;
// The model record lies at offset 0, so its fields are read at these numbers directly. Model and
// animation records share the tree fields and both go on with fields of their own at 80.
constexpr uint32_t kModelClass = 80, kModelFog = 83, kModelRefCount = 84, kModelAnimations = 88;
constexpr uint32_t kModelBoundsMin = 104, kModelBoundsMax = 116, kModelRadius = 128, kModelAnimScale = 132;
constexpr uint32_t kModelSuper = 136, kModelAnimRoot = 168, kModelVertexOffset = 172, kModelVertexSize = 176;
constexpr uint32_t kModelNames = 184;
constexpr uint32_t kAnimLength = 80, kAnimTransition = 84, kAnimRootName = 88, kAnimEvents = 120;
// Node and mesh offsets both count from the start of the node record, as a mesh record is a node
// record with more behind it.
constexpr uint32_t kNodeNumber = 2, kNodeName = 4, kNodeOwner = 8, kNodeParent = 12, kNodePosition = 16;
constexpr uint32_t kNodeOrientation = 28, kNodeChildren = 44, kNodeControllers = 56, kNodeControllerData = 68;
constexpr uint32_t kMeshFaces = 88, kMeshVertexCount = 384, kMeshVertexOffset = 412, kMeshPositions = 416;
constexpr uint32_t kMeshStride = 332, kMeshLayoutOffsets = 340, kMeshLeftOverFaces = 244;
constexpr uint32_t kMeshIndexCounts = 256, kMeshIndexOffsets = 268, kMeshIndexPools = 280;
constexpr uint32_t kMeshLeftOverOffset = 292, kMeshLeftOverPool = 296, kMeshLeftOverCount = 300;

constexpr uint16_t kBase = MdlNode::MDLNODE_BASE_ID, kLight = MdlNode::MDLNODE_LIGHT_ID;
constexpr uint16_t kEmitter = MdlNode::MDLNODE_EMITTER_ID, kReference = MdlNode::MDLNODE_REFERENCE_ID;
constexpr uint16_t kMesh = MdlNode::MDLNODE_TRIMESH_ID, kSkin = MdlNode::MDLNODE_SKIN_ID;
constexpr uint16_t kDangly = MdlNode::MDLNODE_DANGLY_ID, kBoxTree = MdlNode::MDLNODE_AABB_ID;
constexpr uint16_t kBlade = MdlNode::MDLNODE_GLOWBLADE_ID;

// The bytes of a node record of the kind; 0 for the kinds the binary form
// cannot hold.
uint32_t RecordBytes(uint16_t type) {
    // The mesh kinds begin with the same 420 bytes. A box tree adds one 4-byte offset at 420 and
    // so takes 424; the last field of a skin is 16 bits wide at 516, hence 518. A field read
    // beyond these sizes would escape the check in CheckNodeRecord.
    switch (type) {
        case kLight:
            return 172;
        case kEmitter:
            return 304;
        case kReference:
            return 116;
        case kMesh:
            return 420;
        case kSkin:
            return 518;
        case kDangly:
            return 448;
        case kBoxTree:
            return 424;
        case kBlade:
            return 440;
        case MdlNode::MDLNODE_CAMERA_ID:
        case MdlNode::MDLNODE_ANIM_ID:
        case MdlNode::MDLNODE_TRIGGER_ID:
            return 0;
        default:
            return InputBinary::kNodeHeaderBytes;
    }
}

// The size in memory, not in the file. It must name the same class that ConvertNode constructs for
// the kind, since Plan reserves by this size and Build takes the room of the real object.
size_t ObjectBytes(uint16_t type) {
    switch (type) {
        case kLight:
            return sizeof(MdlNodeLight);
        case kEmitter:
            return sizeof(MdlNodeEmitter);
        case kReference:
            return sizeof(MdlNodeReference);
        case kMesh:
            return sizeof(MdlNodeTriMesh);
        case kSkin:
            return sizeof(MdlNodeSkin);
        case kDangly:
            return sizeof(MdlNodeDanglyMesh);
        case kBoxTree:
            return sizeof(MdlNodeAABB);
        case kBlade:
            return sizeof(MdlNodeGlowblade);
        default:
            return sizeof(MdlNode);
    }
}

bool IsMeshKind(uint16_t type) {
    return type == kMesh || type == kSkin || type == kDangly || type == kBoxTree || type == kBlade;
}

// A fixed-size text field, always terminated in memory.
void CopyText(char* to, const unsigned char* from, size_t bytes) {
    // The last byte of the field is dropped, not read: a 32-byte field filled with 32 letters
    // keeps 31 of them.
    std::memcpy(to, from, bytes - 1);
    to[bytes - 1] = '\0';
}

// Elements are copied byte for byte, so T must have the layout of the file record; memcpy also
// copes with a source that is not aligned. With a count of 0 the source is never touched, which
// matters because Array leaves the offset of an empty list unchecked. List storage does not go
// through Take and is not part of the planned block size.
template <typename T>
void CopyList(List<T>& list, const unsigned char* from, uint32_t count) {
    list.Free();
    if (count == 0)
        return;
    list.allocate(static_cast<int>(count));
    for (uint32_t i = 0; i < count; ++i)
        std::memcpy(&list.items[i], from + static_cast<size_t>(i) * sizeof(T), sizeof(T));
    list.count = static_cast<int>(count);
}

}  // namespace

// Both buffers are only pointed to, so they must outlive the reader. Without vertex data the size
// becomes 0, and Plan then refuses a model that claims vertex bytes.
InputBinary::InputBinary(const unsigned char* data, uint32_t size, const unsigned char* vertexData,
                         uint32_t vertexSize)
    : m_pData(data), m_nSize(size), m_pVertexData(vertexData), m_nVertexSize(vertexData != nullptr ? vertexSize : 0) {}

// A place outside the data reads as 0 instead of failing. That keeps a stray read harmless, but a
// caller that must tell a real 0 from a missing field has to test Fits first.
uint32_t InputBinary::U32(uint32_t offset) const {
    if (!Fits(offset, 4))
        return 0;
    uint32_t value;
    std::memcpy(&value, m_pData + offset, 4);
    return value;
}

uint16_t InputBinary::U16(uint32_t offset) const {
    if (!Fits(offset, 2))
        return 0;
    uint16_t value;
    std::memcpy(&value, m_pData + offset, 2);
    return value;
}

// Goes through U32 so that the bounds test and the result for a place outside the data are the
// same: 0 bits, which is 0.0.
float InputBinary::F32(uint32_t offset) const {
    const uint32_t bits = U32(offset);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// The header is 12 bytes: the offset of the first element, the count, and a third word that is not
// read here. For an empty list the offset may be anything, so callers must not read through it
// when the count is 0.
bool InputBinary::Array(uint32_t header, uint32_t elementBytes, uint32_t* first, uint32_t* count) const {
    if (!Fits(header, 12))
        return false;
    *first = U32(header);
    *count = U32(header + 4);
    if (*count == 0)
        return true;
    // The product is made in 64 bits: 0x40000000 elements of 4 bytes would wrap to 0 in 32 bits
    // and seem to fit. The upper limit is there because the lists count in int.
    return Fits(*first, static_cast<uint64_t>(*count) * elementBytes) && *count <= 0x7FFFFFFF;
}

// The terminator must lie inside the data too, so that a later strlen from this offset stops
// before the end.
bool InputBinary::StringFits(uint32_t offset) const {
    return offset < m_nSize && std::memchr(m_pData + offset, 0, m_nSize - offset) != nullptr;
}

// Plan only adds the aligned size and gets null; Build gets room in the active block. A null
// result is therefore a failure only while m_bBuild is set, and each Take in one pass needs its
// equal in the other or the block size is wrong.
void* InputBinary::Take(size_t bytes) {
    if (!m_bBuild) {
        m_nBlockBytes += PointerMap::Aligned(bytes);
        return nullptr;
    }
    return PointerMap::s_pointerMap.TakeBlockMemory(bytes);
}

// Does no bounds check of its own: the range must have been tested with Fits before, in this pass
// or in Plan.
float* InputBinary::CopyFloats(uint32_t offset, size_t floats) {
    void* at = Take(floats * sizeof(float));
    if (at != nullptr)
        std::memcpy(at, m_pData + offset, floats * sizeof(float));
    return static_cast<float*>(at);
}

// Nothing is built here. The order matters: the model and the animations must be known before any
// node is walked, because ResetCommon accepts a node only when its owner is one of them. After a
// false result the byte count is incomplete and Build must not run.
bool InputBinary::Plan() {
    m_bBuild = false;
    m_nBlockBytes = 0;
    m_cTrees.clear();
    m_cConverted.clear();
    m_cResetState.clear();
    m_cBoxes.clear();
    m_cParents.clear();
    if (!Fits(0, kModelBytes) || m_pData[kTreeKind] != MaxTree::MAXTREE_MODEL_ID)
        return false;
    Take(sizeof(Model));
    // Offset 0 stands for the model itself, so nodes that name it as their owner are accepted.
    m_cTrees.push_back(0);
    // Added in 64 bits, so a large offset plus a large size cannot wrap round to a small end. The
    // size is also held to the int range because Build reads it as a signed number.
    const uint64_t vertexEnd = static_cast<uint64_t>(U32(kModelVertexOffset)) + U32(kModelVertexSize);
    if (vertexEnd > m_nVertexSize || U32(kModelVertexSize) > 0x7FFFFFFF)
        return false;
    uint32_t first = 0, count = 0;
    if (!Array(kModelNames, 4, &first, &count))
        return false;
    // Each name gets room for its text and terminator, the same amount Build takes when it copies
    // it.
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t name = U32(first + 4 * i);
        if (!StringFits(name))
            return false;
        Take(std::strlen(reinterpret_cast<const char*>(m_pData + name)) + 1);
    }
    if (!Array(kModelAnimations, 4, &first, &count))
        return false;
    std::vector<uint32_t> animations;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t animation = U32(first + 4 * i);
        uint32_t eventsFirst = 0, events = 0;
        if (animation == 0 || !Fits(animation, kAnimationBytes) ||
            m_pData[animation + kTreeKind] != MaxTree::MAXTREE_ANIMATION_ID ||
            !Array(animation + kAnimEvents, kEventBytes, &eventsFirst, &events))
            return false;
        // The list may name one animation twice. Only the first mention reserves an object and is
        // walked later, so the block is not counted too large and its nodes are not visited again.
        bool known = false;
        for (uint32_t tree : m_cTrees)
            known = known || tree == animation;
        if (!known) {
            m_cTrees.push_back(animation);
            animations.push_back(animation);
            Take(sizeof(Animation));
        }
    }
    // A second loop, so that the complete set of trees is in m_cTrees before the first node's
    // owner is looked up.
    for (uint32_t animation : animations) {
        const uint32_t root = U32(animation + kTreeRoot);
        if (root != 0 && (!ConvertNodeAt(root, nullptr) || !ResetNode(root, 0)))
            return false;
    }
    // This node is only converted, not reset: its links and lists are filled in only if one of the
    // walks from a tree root reaches it.
    const uint32_t animRoot = U32(kModelAnimRoot);
    if (animRoot != 0 && !ConvertNodeAt(animRoot, nullptr))
        return false;
    const uint32_t root = U32(kTreeRoot);
    if (root != 0 && (!ConvertNodeAt(root, nullptr) || !ResetNode(root, 0)))
        return false;
    // Parents are tested last because a node may name one that the walk reaches later. A parent
    // never converted would be an object Build creates without room having been reserved for it.
    for (uint32_t parent : m_cParents)
        if (m_cConverted.find(parent) == m_cConverted.end())
            return false;
    return true;
}

// Tests what the mesh fields say about each other; the lists of faces and indices are left to
// ResetMesh. The model's vertex size is used as the limit, so Plan must have compared that size
// with the vertex file, which it does before any node is looked at.
bool InputBinary::CheckMesh(uint32_t offset) const {
    const uint16_t type = U16(offset);
    const uint32_t vertices = U16(offset + kMeshVertexCount);
    const int32_t stride = I32(offset + kMeshStride);
    // -1 marks a field the vertex does not have. Otherwise its first 4 bytes must lie within one
    // vertex: with a stride of 32, offset 28 passes and 29 does not. A mesh without vertices may
    // give any offset that is not negative.
    auto fieldOk = [&](uint32_t at) {
        const int32_t field = I32(at);
        return field == -1 || (field >= 0 && (vertices == 0 || static_cast<int64_t>(field) + 4 <= stride));
    };
    // Eight layout offsets lie in a row from 340 to 368; ConvertNode reads them as position,
    // normal, colour, four texture coordinates and tangent basis.
    for (uint32_t i = 0; i < 8; ++i)
        if (!fieldOk(offset + kMeshLayoutOffsets + 4 * i))
            return false;
    if (type == kSkin && (!fieldOk(offset + 432) || !fieldOk(offset + 436)))
        return false;
    if (vertices > 0) {
        // The mesh's vertex offset counts within the model's own vertex range: 100 vertices with a
        // stride of 32 at offset 64 end at 3264, which must not exceed that range. The stride is
        // taken as 0 when negative, to keep the product sensible until the next test refuses it.
        const uint64_t end = static_cast<uint64_t>(U32(offset + kMeshVertexOffset)) +
                             static_cast<uint64_t>(vertices) * static_cast<uint64_t>(stride > 0 ? stride : 0);
        if (stride <= 0 || end > U32(kModelVertexSize))
            return false;
        // Positions are also stored apart from the vertex data, as three floats per vertex within
        // the model data, hence 12 bytes each.
        if (!Fits(U32(offset + kMeshPositions), static_cast<uint64_t>(vertices) * 12))
            return false;
    }
    if (type == kBoxTree) {
        const uint32_t root = U32(offset + 420);
        if (root == 0 || !Fits(root, kBoxBytes))
            return false;
    }
    return true;
}

// Offset 0 is never a node, as the model record begins there. The header has to fit before the
// type word can be trusted to choose the full size, and the full size has to fit before the mesh
// fields are read.
bool InputBinary::CheckNodeRecord(uint32_t offset) const {
    if (offset == 0 || !Fits(offset, kNodeHeaderBytes))
        return false;
    const uint16_t type = U16(offset);
    const uint32_t bytes = RecordBytes(type);
    if (bytes == 0 || !Fits(offset, bytes))
        return false;
    return !IsMeshKind(type) || CheckMesh(offset);
}

// In Plan a record is checked and counted on its first mention only, and the node pointer is left
// as it was. In Build the request goes to PointerMap, which must give the same object for the same
// record, since Plan reserved room for just one.
bool InputBinary::ConvertNodeAt(uint32_t offset, MdlNode** node) {
    if (m_bBuild) {
        MdlNode* built = PointerMap::s_pointerMap.CreateMdlNode(m_pData + offset);
        if (node != nullptr)
            *node = built;
        return built != nullptr;
    }
    if (m_cConverted.find(offset) != m_cConverted.end())
        return true;
    if (!CheckNodeRecord(offset))
        return false;
    m_cConverted[offset] = 1;
    Take(ObjectBytes(U16(offset)));
    return true;
}

// Copies plain values only. Root nodes, name lists, animations and events hold file offsets, which
// mean nothing in memory, and are left to Build. Null stands for a record that does not fit, an
// unknown kind or a block without room.
MaxTree* InputBinary::ConvertTree(const unsigned char* record) {
    const uint32_t offset = static_cast<uint32_t>(record - m_pData);
    if (!Fits(offset, kTreeHeaderBytes))
        return nullptr;
    char name[MaxTree::kNameBytes];
    CopyText(name, record + kTreeName, sizeof(name));
    MaxTree* tree = nullptr;
    switch (record[kTreeKind]) {
        case MaxTree::MAXTREE_MODEL_ID: {
            if (!Fits(offset, kModelBytes))
                return nullptr;
            Model* model = PointerMap::s_pointerMap.Construct<Model>(name, Model::BinaryForm{});
            if (model == nullptr)
                return nullptr;
            model->m_nClassBits = U16(offset + kModelClass);
            model->m_bFog = record[kModelFog];
            model->m_nRefCount = I32(offset + kModelRefCount);
            model->m_vBoundingMin = Vector(F32(offset + kModelBoundsMin), F32(offset + kModelBoundsMin + 4),
                                           F32(offset + kModelBoundsMin + 8));
            model->m_vBoundingMax = Vector(F32(offset + kModelBoundsMax), F32(offset + kModelBoundsMax + 4),
                                           F32(offset + kModelBoundsMax + 8));
            model->m_fRadius = F32(offset + kModelRadius);
            model->m_fAnimationScale = F32(offset + kModelAnimScale);
            CopyText(model->m_szSupermodelName, record + kModelSuper, MaxTree::kNameBytes);
            model->m_nVertexDataSize = I32(offset + kModelVertexSize);
            tree = model;
            break;
        }
        case MaxTree::MAXTREE_ANIMATION_ID: {
            if (!Fits(offset, kAnimationBytes))
                return nullptr;
            Animation* animation = PointerMap::s_pointerMap.Construct<Animation>(name);
            if (animation == nullptr)
                return nullptr;
            animation->m_fLength = F32(offset + kAnimLength);
            animation->m_fTransitionTime = F32(offset + kAnimTransition);
            CopyText(animation->m_szAnimRootName, record + kAnimRootName, MaxTree::kNameBytes);
            tree = animation;
            break;
        }
        case MaxTree::MAXTREE_BASE_ID:
            tree = PointerMap::s_pointerMap.Construct<MaxTree>(name);
            break;
        default:
            return nullptr;
    }
    if (tree != nullptr)
        tree->m_nNodeCount = I32(offset + kTreeNodeCount);
    return tree;
}

// Fills in the values that stand in the record itself, first those of the kind, then the node
// header, then the mesh part. Parent, owner, children and the lists are linked later by the Reset
// functions, because the records they name may not be converted yet.
MdlNode* InputBinary::ConvertNode(const unsigned char* record) {
    const uint32_t offset = static_cast<uint32_t>(record - m_pData);
    if (!CheckNodeRecord(offset))
        return nullptr;
    const uint16_t type = U16(offset);
    PointerMap& map = PointerMap::s_pointerMap;
    MdlNode* node = nullptr;
    switch (type) {
        case kLight: {
            MdlNodeLight* light = map.Construct<MdlNodeLight>();
            if (light == nullptr)
                return nullptr;
            // The four list headers between 96 and 143 are passed over here and read by
            // ResetLight.
            light->m_fFlareRadius = F32(offset + 80);
            light->m_nLightPriority = I32(offset + 144);
            light->m_bAmbientOnly = I32(offset + 148);
            light->m_nDynamicType = I32(offset + 152);
            light->m_bAffectDynamic = I32(offset + 156);
            light->m_bShadow = I32(offset + 160);
            light->m_bGenerateFlare = I32(offset + 164);
            light->m_bFadingLight = I32(offset + 168);
            node = light;
            break;
        }
        case kEmitter: {
            MdlNodeEmitter* emitter = map.Construct<MdlNodeEmitter>();
            if (emitter == nullptr)
                return nullptr;
            MdlNodeEmitterData& data = emitter->m_sData;
            // The structure is copied whole, so its layout must follow the record from byte 80 on.
            // The checked record is 304 bytes long, which leaves 224 for this copy. The texts come
            // in unterminated if the file fills them, so each gets its end set afterwards.
            std::memcpy(&data, record + 80, sizeof(data));
            data.m_szUpdate[sizeof(data.m_szUpdate) - 1] = '\0';
            data.m_szRender[sizeof(data.m_szRender) - 1] = '\0';
            data.m_szBlend[sizeof(data.m_szBlend) - 1] = '\0';
            data.m_szTexture[sizeof(data.m_szTexture) - 1] = '\0';
            data.m_szChunkName[sizeof(data.m_szChunkName) - 1] = '\0';
            data.m_szDepthTexture[sizeof(data.m_szDepthTexture) - 1] = '\0';
            node = emitter;
            break;
        }
        case kReference: {
            MdlNodeReference* reference = map.Construct<MdlNodeReference>();
            if (reference == nullptr)
                return nullptr;
            CopyText(reference->m_szRefModel, record + 80, sizeof(reference->m_szRefModel));
            reference->m_bReattachable = I32(offset + 112);
            node = reference;
            break;
        }
        case kMesh:
            node = map.Construct<MdlNodeTriMesh>();
            break;
        case kSkin:
            node = map.Construct<MdlNodeSkin>();
            break;
        case kDangly:
            node = map.Construct<MdlNodeDanglyMesh>();
            break;
        case kBoxTree:
            node = map.Construct<MdlNodeAABB>();
            break;
        case kBlade:
            node = map.Construct<MdlNodeGlowblade>();
            break;
        default:
            // The plain node and every kind without a memory form of its own
            // keep only the header, with their type word.
            node = map.Construct<MdlNode>();
            break;
    }
    if (node == nullptr)
        return nullptr;
    // The type word is taken from the file, also for kinds that share the plain node object, so
    // later code can still tell them apart.
    node->m_nTypeFlags = type;
    node->m_nNodeNumber = U16(offset + kNodeNumber);
    node->m_nNameIndex = I32(offset + kNodeName);
    node->m_vPosition = Vector(F32(offset + kNodePosition), F32(offset + kNodePosition + 4),
                               F32(offset + kNodePosition + 8));
    node->m_qOrientation = Quaternion(F32(offset + kNodeOrientation), F32(offset + kNodeOrientation + 4),
                                      F32(offset + kNodeOrientation + 8), F32(offset + kNodeOrientation + 12));
    if (MdlNodeTriMesh* mesh = IsMeshKind(type) ? node->AsMdlNodeTriMesh() : nullptr) {
        mesh->m_vBoundingMin = Vector(F32(offset + 100), F32(offset + 104), F32(offset + 108));
        mesh->m_vBoundingMax = Vector(F32(offset + 112), F32(offset + 116), F32(offset + 120));
        mesh->m_fRadius = F32(offset + 124);
        mesh->m_vAveragePoint = Vector(F32(offset + 128), F32(offset + 132), F32(offset + 136));
        mesh->m_vDiffuse = Vector(F32(offset + 140), F32(offset + 144), F32(offset + 148));
        mesh->m_vAmbient = Vector(F32(offset + 152), F32(offset + 156), F32(offset + 160));
        mesh->m_nTransparencyHint = I32(offset + 164);
        CopyText(mesh->m_szTextureName0, record + 168, sizeof(mesh->m_szTextureName0));
        // The rock texture is named by its short name, whatever case the
        // file spells the long one in.
        if (_stricmp(mesh->m_szTextureName0, "ZUV_Rk01AA") == 0)
            std::strcpy(mesh->m_szTextureName0, "ZUV_Rk01");
        CopyText(mesh->m_szTextureName1, record + 200, sizeof(mesh->m_szTextureName1));
        mesh->m_nPrimitiveType = I32(offset + 304);
        mesh->m_bAnimateUV = I32(offset + 312);
        mesh->m_fUVDirectionX = F32(offset + 316);
        mesh->m_fUVDirectionY = F32(offset + 320);
        mesh->m_fUVJitter = F32(offset + 324);
        mesh->m_fUVJitterSpeed = F32(offset + 328);
        // Stride and layout offsets are kept as they are in the file, since CheckMesh has already
        // compared them with each other and with the vertex count.
        mesh->m_nVertexStride = I32(offset + kMeshStride);
        mesh->m_nVertexFlags = I32(offset + 336);
        mesh->m_nOffsetPosition = I32(offset + 340);
        mesh->m_nOffsetNormal = I32(offset + 344);
        mesh->m_nOffsetColor = I32(offset + 348);
        for (int i = 0; i < 4; ++i)
            mesh->m_nOffsetTexCoords[i] = I32(offset + 352 + 4 * static_cast<uint32_t>(i));
        mesh->m_nOffsetTangentBasis = I32(offset + 368);
        mesh->m_nVertexCount = U16(offset + kMeshVertexCount);
        mesh->m_nTextureCount = U16(offset + 386);
        mesh->m_bLightmapped = record[388];
        mesh->m_bRotateTexture = record[389];
        mesh->m_bBackgroundGeometry = record[390];
        mesh->m_bShadow = record[391];
        mesh->m_bBeaming = record[392];
        mesh->m_bRender = record[393];
        mesh->m_bDirtEnabled = record[394];
        mesh->m_nDirtTexture = U16(offset + 396);
        mesh->m_nDirtCoordSpace = U16(offset + 398);
        mesh->m_bHologramDoNotDraw = record[400];
        mesh->m_fSurfaceArea = F32(offset + 404);
        mesh->m_nVertexDataOffset = U32(offset + kMeshVertexOffset);
        // The bone numbers are 16-bit words from 484 to 515, read as signed, so 0xFFFF becomes -1.
        // The lists of the skin lie before them and are read by ResetSkin.
        if (MdlNodeSkin* skin = type == kSkin ? node->AsMdlNodeSkin() : nullptr) {
            skin->m_nOffsetBoneWeights = I32(offset + 432);
            skin->m_nOffsetBoneIndices = I32(offset + 436);
            for (uint32_t i = 0; i < 16; ++i)
                skin->m_nBoneNodeNumbers[i] = static_cast<int16_t>(U16(offset + 484 + 2 * i));
            skin->m_nBoneValue = U16(offset + 516);
        }
        if (MdlNodeDanglyMesh* dangly = type == kDangly ? node->AsMdlNodeDanglyMesh() : nullptr) {
            dangly->m_fDisplacement = F32(offset + 432);
            dangly->m_fTightness = F32(offset + 436);
            dangly->m_fPeriod = F32(offset + 440);
        }
    }
    return node;
}

// The child offsets at 24 and 28 are not followed. Both links start as null and ResetBoxes sets
// those that exist, so a box without children needs no further work.
AABB* InputBinary::ConvertBox(const unsigned char* record) {
    const uint32_t offset = static_cast<uint32_t>(record - m_pData);
    if (!Fits(offset, kBoxBytes))
        return nullptr;
    AABB* box = PointerMap::s_pointerMap.Construct<AABB>();
    if (box == nullptr)
        return nullptr;
    box->m_vMin = Vector(F32(offset), F32(offset + 4), F32(offset + 8));
    box->m_vMax = Vector(F32(offset + 12), F32(offset + 16), F32(offset + 20));
    box->m_pLeft = nullptr;
    box->m_pRight = nullptr;
    box->m_nFace = I32(offset + 32);
    box->m_nPlane = I32(offset + 36);
    return box;
}

// Fills in a node and, through ResetCommon, everything below it. The state is 1 while a node is
// being walked and 2 once it is done: if A has child B and B names A again, A is still 1 and the
// model is refused, while a node reached a second time after it is done is simply accepted. The
// depth limit bounds the recursion for long chains that have no cycle.
bool InputBinary::ResetNode(uint32_t offset, int depth) {
    if (depth > kMaxNodeDepth)
        return false;
    char& state = m_cResetState[offset];
    if (state == 1)
        return false;  // a cycle
    if (state == 2)
        return true;
    state = 1;
    MdlNode* node = nullptr;
    if (!ConvertNodeAt(offset, &node))
        return false;
    bool ok = true;
    switch (U16(offset)) {
        case kBase:
        case kReference:
        case kEmitter:
            ok = ResetCommon(offset, node, depth);
            break;
        case kLight:
            ok = ResetCommon(offset, node, depth) && ResetLight(offset, node);
            break;
        case kMesh:
            ok = ResetMesh(offset, node, depth);
            break;
        case kSkin:
            ok = ResetMesh(offset, node, depth) && ResetSkin(offset, node);
            break;
        case kDangly:
            ok = ResetMesh(offset, node, depth) && ResetDangly(offset, node);
            break;
        case kBoxTree:
            // The box walk makes its own check of the face count, so it does not depend on
            // ResetMesh having run.
            ok = ResetBoxes(offset, node) && ResetMesh(offset, node, depth);
            break;
        case kBlade:
            ok = ResetMesh(offset, node, depth) && ResetBlade(offset, node);
            break;
        // The remaining kinds keep only their header values: no owner, parent, children or
        // controllers are set or checked for them.
        default:
            break;
    }
    m_cResetState[offset] = 2;
    return ok;
}

// Handles the links each of the listed kinds has: owner, parent, children and controllers. In Plan
// the node is null, so everything that writes to it stands behind m_bBuild.
bool InputBinary::ResetCommon(uint32_t offset, MdlNode* node, int depth) {
    const uint32_t owner = U32(offset + kNodeOwner);
    bool knownOwner = false;
    for (uint32_t tree : m_cTrees)
        knownOwner = knownOwner || tree == owner;
    if (!knownOwner)
        return false;
    const uint32_t parent = U32(offset + kNodeParent);
    // Build may ask for the parent at once, because Plan has made sure that it is among the
    // converted nodes. In Plan itself that is not known yet, so the offset is only noted for the
    // check at its end.
    if (m_bBuild) {
        node->m_pOwner = PointerMap::s_pointerMap.CreateMaxTreeNode(m_pData + owner);
        node->m_pParent = parent != 0 ? PointerMap::s_pointerMap.CreateMdlNode(m_pData + parent) : nullptr;
    } else if (parent != 0) {
        m_cParents.push_back(parent);
    }
    uint32_t first = 0, count = 0;
    if (!Array(offset + kNodeChildren, 4, &first, &count))
        return false;
    if (m_bBuild)
        node->m_pChildren.allocate(static_cast<int>(count));
    // The child is converted and linked before its own links are filled in. A child offset of 0
    // fails in Plan, so no null child gets into the list.
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t childOffset = U32(first + 4 * i);
        MdlNode* child = nullptr;
        if (!ConvertNodeAt(childOffset, &child))
            return false;
        if (m_bBuild)
            node->m_pChildren.Add(child);
        if (!ResetNode(childOffset, depth + 1))
            return false;
    }
    if (!Array(offset + kNodeControllers, sizeof(NewController), &first, &count))
        return false;
    if (m_bBuild) {
        CopyList(node->m_pControllers, m_pData + first, count);
        for (int i = 0; i < node->m_pControllers.count; ++i) {
            NewController& controller = node->m_pControllers[i];
            // The mark is added to each controller type as it is copied. Of the base values only
            // 16 and 28 are kept, the same numbers as kNodePosition and kNodeOrientation; any
            // other becomes -1.
            controller.m_nType |= NewController::kUnresolvedMark;
            if (controller.m_nBase != 16 && controller.m_nBase != 28)
                controller.m_nBase = -1;
        }
    }
    if (!Array(offset + kNodeControllerData, 4, &first, &count))
        return false;
    if (m_bBuild)
        CopyList(node->m_pControllerData, m_pData + first, count);
    return true;
}

// Checks a list of 16-bit vertex indices and, in Build, copies it into a new index pool. The pool
// handle and the rounded count go back through the pointers; in Plan both are left alone, since it
// returns before the pool is requested.
bool InputBinary::CopyIndexPool(MdlNode* node, uint32_t first, uint32_t* count, int* pool, uint16_t vertexCount) {
    if (!Fits(first, static_cast<uint64_t>(*count) * 2))
        return false;
    // Each index must name a vertex of this mesh, so with a vertex count of 0 only an empty list
    // passes.
    for (uint32_t i = 0; i < *count; ++i)
        if (U16(first + 2 * i) >= vertexCount)
            return false;
    // The count is rounded up to even: 5 indices become 6 and take 12 bytes, 6 stay 6. The byte
    // size must fit an int, as the pool calls take one.
    const uint64_t padded = static_cast<uint64_t>(*count) + (*count & 1);
    if (padded * 2 > 0x7FFFFFFF)
        return false;
    if (!m_bBuild)
        return true;
    const int bytes = static_cast<int>(padded * 2);
    // An empty list may well get no pool; that is a failure only when there were bytes to store.
    if (GLRender::RequestPool(GLRender::kPoolIndexData, bytes, GLRender::kPoolModelUsage, 0, pool) == -1)
        return bytes == 0;
    // Entered in the node's list before the lock, so the handle is already recorded there if
    // locking fails.
    node->AddToFreeTokenList(*pool);
    unsigned char* to = static_cast<unsigned char*>(GLRender::LockPool(*pool, 0, bytes, GLRender::kLockWrite));
    if (to == nullptr)
        return bytes == 0;
    std::memcpy(to, m_pData + first, static_cast<size_t>(*count) * 2);
    if (padded > *count) {
        // The list is rounded up to an even count with the 16 bits that
        // follow it, or 0 when the data ends there.
        const uint32_t extra = first + *count * 2;
        const uint16_t pad = Fits(extra, 2) ? U16(extra) : 0;
        std::memcpy(to + static_cast<size_t>(*count) * 2, &pad, 2);
    }
    GLRender::UnlockPool(*pool);
    *count = static_cast<uint32_t>(padded);
    return true;
}

// The common links come first, then positions, faces, left-over faces and index pools. The mesh
// pointer stays null in Plan, and that is what keeps the copies out of that pass while all the
// checks still run.
bool InputBinary::ResetMesh(uint32_t offset, MdlNode* node, int depth) {
    if (!ResetCommon(offset, node, depth))
        return false;
    MdlNodeTriMesh* mesh = m_bBuild ? node->AsMdlNodeTriMesh() : nullptr;
    if (m_bBuild && mesh == nullptr)
        return false;
    const uint16_t vertices = U16(offset + kMeshVertexCount);
    // CheckMesh has already tested the range of the positions, so they are copied without a new
    // check. Without vertices the pointer is not set here.
    if (vertices >= 1) {
        float* positions = CopyFloats(U32(offset + kMeshPositions), static_cast<size_t>(vertices) * 3);
        if (m_bBuild && positions == nullptr)
            return false;
        if (mesh != nullptr)
            mesh->m_pVertexPositions = positions;
    }
    uint32_t first = 0, count = 0;
    if (!Array(offset + kMeshFaces, sizeof(MaxFace), &first, &count))
        return false;
    // A face record is 32 bytes, with its three vertex numbers as 16-bit words at 26, 28 and 30.
    // All three must be below the vertex count, so a mesh without vertices cannot have faces.
    for (uint32_t i = 0; i < count; ++i)
        for (uint32_t corner = 0; corner < 3; ++corner)
            if (U16(first + 32 * i + 26 + 2 * corner) >= vertices)
                return false;
    if (mesh != nullptr)
        CopyList(mesh->m_pFaces, m_pData + first, count);
    if (!Array(offset + kMeshLeftOverFaces, 4, &first, &count))
        return false;
    if (mesh != nullptr)
        CopyList(mesh->m_pLeftOverFaces, m_pData + first, count);
    // The three lists run in parallel, one entry for each pool. The counts and offsets may be
    // longer than the pool list but not shorter, because the loop below reads them by pool number.
    uint32_t countsFirst = 0, counts = 0, offsetsFirst = 0, offsets = 0, poolsFirst = 0, pools = 0;
    if (!Array(offset + kMeshIndexCounts, 4, &countsFirst, &counts) ||
        !Array(offset + kMeshIndexOffsets, 4, &offsetsFirst, &offsets) ||
        !Array(offset + kMeshIndexPools, 4, &poolsFirst, &pools) || counts < pools || offsets < pools)
        return false;
    if (mesh != nullptr) {
        CopyList(mesh->m_pVertexIndicesCount, m_pData + countsFirst, counts);
        CopyList(mesh->m_pVertexIndicesOffset, m_pData + offsetsFirst, offsets);
        CopyList(mesh->m_pVertexIndicesPools, m_pData + poolsFirst, pools);
    }
    for (uint32_t j = 0; j < pools; ++j) {
        uint32_t indices = U32(countsFirst + 4 * j);
        int pool = -1;
        if (!CopyIndexPool(node, U32(offsetsFirst + 4 * j), &indices, &pool, vertices))
            return false;
        // What the file has in the pool list is replaced by the real handles, and the count by the
        // rounded one, so that it matches what the pool holds.
        if (mesh != nullptr) {
            mesh->m_pVertexIndicesCount[static_cast<int>(j)] = indices;
            mesh->m_pVertexIndicesPools[static_cast<int>(j)] = pool;
        }
    }
    // In the file -1 means there are no left-over indices; any other value only says that the list
    // exists and is replaced by the handle of the pool made for it.
    if (I32(offset + kMeshLeftOverPool) != -1) {
        uint32_t indices = U32(offset + kMeshLeftOverCount);
        int pool = -1;
        if (!CopyIndexPool(node, U32(offset + kMeshLeftOverOffset), &indices, &pool, vertices))
            return false;
        if (mesh != nullptr) {
            mesh->m_nLeftOverOffset = U32(offset + kMeshLeftOverOffset);
            mesh->m_nLeftOverPool = pool;
            mesh->m_nLeftOverCount = indices;
        }
    }
    return true;
}

// The names are checked and copied one by one, while the other three lists are checked together
// and copied only in Build. Texture references are requested at the very end, after the last check
// that can fail.
bool InputBinary::ResetLight(uint32_t offset, MdlNode* node) {
    MdlNodeLight* light = m_bBuild ? node->AsMdlNodeLight() : nullptr;
    if (m_bBuild && light == nullptr)
        return false;
    uint32_t first = 0, count = 0;
    if (!Array(offset + 132, 4, &first, &count))
        return false;
    if (light != nullptr)
        light->m_pFlareTextureNames.allocate(static_cast<int>(count));
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t name = U32(first + 4 * i);
        if (!StringFits(name))
            return false;
        // The length includes the terminator. Plan runs the same Take for each name and so
        // reserves exactly this room in the block.
        const size_t bytes = std::strlen(reinterpret_cast<const char*>(m_pData + name)) + 1;
        char* copy = static_cast<char*>(Take(bytes));
        if (light != nullptr) {
            if (copy == nullptr)
                return false;
            std::memcpy(copy, m_pData + name, bytes);
            light->m_pFlareTextureNames.Add(copy);
        }
    }
    uint32_t sizesFirst = 0, sizes = 0, positionsFirst = 0, positions = 0, shiftsFirst = 0, shifts = 0;
    if (!Array(offset + 96, 4, &sizesFirst, &sizes) || !Array(offset + 108, 4, &positionsFirst, &positions) ||
        !Array(offset + 120, 12, &shiftsFirst, &shifts))
        return false;
    // Plan ends here, after all four lists have been checked.
    if (light == nullptr)
        return true;
    CopyList(light->m_pFlareSizes, m_pData + sizesFirst, sizes);
    CopyList(light->m_pFlarePositions, m_pData + positionsFirst, positions);
    CopyList(light->m_pFlareColorShifts, m_pData + shiftsFirst, shifts);
    const int names = light->m_pFlareTextureNames.count;
    // The entries are assigned by index and not added, so the list must have its full count before
    // the loop. It ends up as long as the name list, with each texture at the index of its name.
    light->m_pFlareTextures.Free();
    light->m_pFlareTextures.allocate(names);
    light->m_pFlareTextures.count = names;
    for (int i = names - 1; i >= 0; --i)
        light->m_pFlareTextures[i] = OzmTextureGetReference(light->m_pFlareTextureNames[i], nullptr);
    light->AddToFreeList();
    return true;
}

bool InputBinary::ResetSkin(uint32_t offset, MdlNode* node) {
    MdlNodeSkin* skin = m_bBuild ? node->AsMdlNodeSkin() : nullptr;
    // The bone map has only an offset and a count, not the usual 12-byte header: the next list
    // header already begins at 448. For that reason it is checked with Fits and not with Array.
    const uint32_t mapFirst = U32(offset + 440), mapCount = U32(offset + 444);
    if (mapCount != 0 && !Fits(mapFirst, static_cast<uint64_t>(mapCount) * 4))
        return false;
    uint32_t rotationsFirst = 0, rotations = 0, translationsFirst = 0, translations = 0, constFirst = 0,
             constants = 0;
    if (!Array(offset + 448, 16, &rotationsFirst, &rotations) ||
        !Array(offset + 460, 12, &translationsFirst, &translations) || !Array(offset + 472, 4, &constFirst, &constants))
        return false;
    // A missing skin is normal in Plan and a failure in Build, which is what this result says in
    // both cases.
    if (skin == nullptr)
        return !m_bBuild;
    CopyList(skin->m_pBoneMap, m_pData + mapFirst, mapCount);
    CopyList(skin->m_pInverseRotations, m_pData + rotationsFirst, rotations);
    CopyList(skin->m_pInverseTranslations, m_pData + translationsFirst, translations);
    CopyList(skin->m_pBoneConstantIndices, m_pData + constFirst, constants);
    return true;
}

bool InputBinary::ResetDangly(uint32_t offset, MdlNode* node) {
    MdlNodeDanglyMesh* dangly = m_bBuild ? node->AsMdlNodeDanglyMesh() : nullptr;
    uint32_t first = 0, count = 0;
    if (!Array(offset + 420, 4, &first, &count))
        return false;
    // There is one rest position for each vertex, three floats each, so 50 vertices need 600 bytes
    // at the offset stored at 444.
    const uint16_t vertices = U16(offset + kMeshVertexCount);
    const uint32_t rest = U32(offset + 444);
    if (vertices >= 1 && !Fits(rest, static_cast<uint64_t>(vertices) * 12))
        return false;
    if (m_bBuild && dangly == nullptr)
        return false;
    if (dangly != nullptr)
        CopyList(dangly->m_pConstraints, m_pData + first, count);
    // Both passes come through here: Plan reserves the room and goes on with a null copy, Build
    // fills it in.
    if (vertices >= 1) {
        float* copy = CopyFloats(rest, static_cast<size_t>(vertices) * 3);
        if (dangly != nullptr) {
            if (copy == nullptr)
                return false;
            dangly->m_pRestPositions = copy;
        }
    }
    return true;
}

bool InputBinary::ResetBlade(uint32_t offset, MdlNode* node) {
    MdlNodeGlowblade* blade = m_bBuild ? node->AsMdlNodeGlowblade() : nullptr;
    if (m_bBuild && blade == nullptr)
        return false;
    const uint16_t vertices = U16(offset + kMeshVertexCount);
    // Floats per vertex in each of the three arrays, in the order of their offsets at 420, 424 and
    // 428. For 10 vertices that makes 120, 80 and 120 bytes.
    const uint32_t widths[3] = {3, 2, 3};
    float* arrays[3] = {nullptr, nullptr, nullptr};
    for (int i = 0; i < 3; ++i) {
        const uint32_t at = U32(offset + 420 + 4 * static_cast<uint32_t>(i));
        const size_t floats = static_cast<size_t>(vertices) * widths[i];
        // Without vertices the offsets are not looked at and all three pointers end up null.
        if (vertices == 0)
            continue;
        if (!Fits(at, floats * 4))
            return false;
        arrays[i] = CopyFloats(at, floats);
        if (m_bBuild && arrays[i] == nullptr)
            return false;
    }
    if (blade != nullptr) {
        blade->m_pBladePositions = arrays[0];
        blade->m_pBladeTexCoords = arrays[1];
        blade->m_pBladeNormals = arrays[2];
    }
    return true;
}

// Walks the box tree with a stack of its own in place of recursion, so a deep tree costs heap
// memory and not call stack. Plan checks and counts the boxes; Build creates them and sets the
// left and right links.
bool InputBinary::ResetBoxes(uint32_t offset, MdlNode* node) {
    MdlNodeAABB* tree = m_bBuild ? node->AsMdlNodeAABB() : nullptr;
    if (m_bBuild && tree == nullptr)
        return false;
    uint32_t facesFirst = 0, faces = 0;
    if (!Array(offset + kMeshFaces, sizeof(MaxFace), &facesFirst, &faces))
        return false;
    PointerMap& map = PointerMap::s_pointerMap;
    auto visit = [&](uint32_t box) {
        if (!Fits(box, kBoxBytes))
            return false;
        // -1 marks a box without a face; any other number has to be an index into the face list of
        // this mesh.
        const int32_t face = I32(box + 32);
        if (face < -1 || (face >= 0 && static_cast<uint32_t>(face) >= faces))
            return false;
        if (m_bBuild)
            return map.CreateAABB(m_pData + box) != nullptr;
        // The set of counted boxes belongs to the reader and not to this walk, so a box used by
        // two meshes is still reserved only once.
        if (m_cBoxes.find(box) == m_cBoxes.end()) {
            m_cBoxes[box] = 1;
            Take(sizeof(AABB));
        }
        return true;
    };
    struct Frame {
        uint32_t box;
        int next;
    };
    // CheckMesh has refused a root of 0 already, so the tree has at least one box.
    const uint32_t root = U32(offset + 420);
    std::unordered_map<uint32_t, char> state;  // 1 on the path, 2 done
    std::vector<Frame> path;
    if (!visit(root))
        return false;
    state[root] = 1;
    path.push_back({root, 0});
    while (!path.empty()) {
        // A copy, because the push further down may move the stack's storage. Its next field says
        // which child comes now: 0 reads the left offset at 24, 1 the right one at 28, and 2 means
        // both are done.
        const Frame frame = path.back();
        if (frame.next == 2) {
            state[frame.box] = 2;
            path.pop_back();
            continue;
        }
        path.back().next++;
        const uint32_t child = U32(frame.box + 24 + 4 * static_cast<uint32_t>(frame.next));
        if (child == 0)
            continue;
        // A box not met before starts at 0 here. One that is still on the path closes a cycle and
        // is refused; one that is done may be shared, so it is linked again but not walked again.
        char& seen = state[child];
        if (seen == 1)
            return false;  // a cycle
        if (seen == 0 && !visit(child))
            return false;
        if (m_bBuild) {
            AABB* parent = map.CreateAABB(m_pData + frame.box);
            (frame.next == 0 ? parent->m_pLeft : parent->m_pRight) = map.CreateAABB(m_pData + child);
        }
        if (seen == 0) {
            seen = 1;
            path.push_back({child, 0});
        }
    }
    if (tree != nullptr)
        tree->m_pAABBRoot = map.CreateAABB(m_pData + root);
    return true;
}

// Needs a Plan that succeeded, an active block of the planned size and the converter set in
// PointerMap. The model must be the first object created, because Read finds it at the start of
// the block when it has to undo a failed build.
Model* InputBinary::Build(OpenResource* modelStream) {
    m_bBuild = true;
    // Plan left its nodes marked as done; without clearing this, ResetNode would return at once
    // and leave every node unlinked.
    m_cResetState.clear();
    PointerMap& map = PointerMap::s_pointerMap;
    MaxTree* tree = map.CreateMaxTreeNode(m_pData);
    Model* model = tree != nullptr ? tree->AsModel() : nullptr;
    if (model == nullptr)
        return nullptr;
    model->m_nKind |= MaxTree::MAXTREE_BINARY_BIT;
    model->m_pResource = modelStream;
    // The supermodel's name comes from the file: only a resource name is
    // looked up.
    Model* super = QelIsResourceName(model->m_szSupermodelName) ? FindModel(model->m_szSupermodelName) : nullptr;
    // The reference taken here is why Read calls ReleaseSupermodel when a later step fails.
    if (super != nullptr) {
        model->m_pSupermodel = super;
        super->AddRef(model);
    }
    // Done before the first entry is made, which is the vertex pool added just below.
    model->ResetFreeLists();
    const uint32_t vertexOffset = U32(kModelVertexOffset);
    const int vertexBytes = I32(kModelVertexSize);
    // No vertex data gets no pool (the invalid handle).
    if (GLRender::RequestPool(GLRender::kPoolVertexData, vertexBytes, GLRender::kPoolModelUsage, 0,
                              &model->m_nVertexPool) == -1 &&
        vertexBytes > 0)
        return nullptr;
    model->AddToFreeTokenList(model->m_nVertexPool);
    if (vertexBytes > 0) {
        void* to = GLRender::LockPool(model->m_nVertexPool, 0, vertexBytes, GLRender::kLockWrite);
        if (to == nullptr)
            return nullptr;
        // Plan has compared offset plus size with the length of the vertex data, so the range is
        // not tested again.
        std::memcpy(to, m_pVertexData + vertexOffset, static_cast<size_t>(vertexBytes));
        GLRender::UnlockPool(model->m_nVertexPool);
    }
    model->m_nVertexDataSize = vertexBytes;
    uint32_t first = 0, count = 0;
    // The result is not looked at, as Plan has accepted this same header; the call only fetches
    // offset and count.
    Array(kModelNames, 4, &first, &count);
    model->m_pNames.allocate(static_cast<int>(count));
    for (uint32_t i = 0; i < count; ++i) {
        const char* name = reinterpret_cast<const char*>(m_pData + U32(first + 4 * i));
        const size_t bytes = std::strlen(name) + 1;
        char* copy = static_cast<char*>(Take(bytes));
        if (copy == nullptr)
            return nullptr;
        std::memcpy(copy, name, bytes);
        model->m_pNames.Add(copy);
    }
    Array(kModelAnimations, 4, &first, &count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = U32(first + 4 * i);
        Animation* animation = nullptr;
        if (MaxTree* converted = map.CreateMaxTreeNode(m_pData + offset))
            animation = converted->AsAnimation();
        if (animation == nullptr)
            return nullptr;
        // The bit also serves as the sign that this animation is filled in. One that is listed
        // twice gets its events and nodes on the first mention, and on the second is only added to
        // the model's list again.
        if ((animation->m_nKind & MaxTree::MAXTREE_BINARY_BIT) == 0) {
            animation->m_nKind |= MaxTree::MAXTREE_BINARY_BIT;
            uint32_t eventsFirst = 0, events = 0;
            Array(offset + kAnimEvents, kEventBytes, &eventsFirst, &events);
            CopyList(animation->m_pEvents, m_pData + eventsFirst, events);
            // The events are copied as they stand in the file, so a name that fills its field
            // would have no end without this.
            for (int e = 0; e < animation->m_pEvents.count; ++e)
                animation->m_pEvents[e].m_szName[sizeof(animation->m_pEvents[e].m_szName) - 1] = '\0';
            animation->m_pModel = model;
            const uint32_t root = U32(offset + kTreeRoot);
            // An animation without a root node is accepted and keeps only its times and events.
            if (root != 0) {
                if (!ConvertNodeAt(root, &animation->m_pRootNode) || !ResetNode(root, 0))
                    return nullptr;
            }
            animation->m_pDestructor = MaxTreeDestructor;
            animation->m_pParseField = MaxTreeParseField;
        }
        model->m_pAnimations.Add(animation);
    }
    const uint32_t animRoot = U32(kModelAnimRoot);
    if (animRoot != 0 && !ConvertNodeAt(animRoot, &model->m_pAnimationRoot))
        return nullptr;
    const uint32_t root = U32(kTreeRoot);
    if (root != 0 && (!ConvertNodeAt(root, &model->m_pRootNode) || !ResetNode(root, 0)))
        return nullptr;
    model->m_pDestructor = ModelDestructor;
    model->m_pParseField = ModelParseField;
    // Comes last, so that only a model that was built completely enters the registry; the failing
    // returns above leave it out.
    InsertModel(model);
    return model;
}

// Expects the stream just behind the 4-byte mark: two sizes of 4 bytes, then the model data. The
// streams themselves stay with the caller, and the returned model still points at the model
// stream. A null result comes with the reason in fault when one was given.
MaxTree* InputBinary::Read(OpenResource* modelStream, OpenResource* vertexStream, std::string* fault) {
    std::string ignored;
    std::string& why = fault != nullptr ? *fault : ignored;
    unsigned char* sizes = OzmResGetDataBytes(8, modelStream);
    if (sizes == nullptr) {
        why = "the file ends before the sizes of its model and vertex data (it may be cut short)";
        return nullptr;
    }
    uint32_t modelBytes = 0, vertexBytes = 0;
    std::memcpy(&modelBytes, sizes, 4);
    std::memcpy(&vertexBytes, sizes + 4, 4);
    OzmResFreeDataBytes(modelStream, sizes);
    unsigned char* data = OzmResGetDataBytes(modelBytes, modelStream);
    if (data == nullptr) {
        why = "it gives " + std::to_string(modelBytes) +
              " bytes of model data but the file ends before them (it may be cut short)";
        return nullptr;
    }
    unsigned char* vertexData = nullptr;
    // A vertex size of 0 needs no vertex stream at all. Otherwise the stream must exist and hold
    // that many bytes, and the model data already loaded is freed if it does not.
    if (vertexBytes != 0) {
        vertexData = vertexStream != nullptr ? OzmResGetDataBytes(vertexBytes, vertexStream) : nullptr;
        if (vertexData == nullptr) {
            why = "it gives " + std::to_string(vertexBytes) +
                  " bytes of vertex data but its vertex file (.mdx) is missing or ends before them";
            OzmResFreeDataBytes(modelStream, data);
            return nullptr;
        }
    }
    // Set in advance, so that every failure in Plan or Build leaves this text behind; it is
    // cleared again once there is a model.
    why = "its model data does not hold together: a part of it names a place outside the data, or a kind the "
          "game does not know (the file is damaged)";
    InputBinary reader(data, modelBytes, vertexData, vertexBytes);
    Model* model = nullptr;
    if (reader.Plan()) {
        PointerMap& map = PointerMap::s_pointerMap;
        map.PushActiveBlock(map.AllocateMemoryBlock(reader.GetBlockBytes()));
        // Remembered because the block is no longer the active one when a failed build is cleaned
        // up after the pop.
        MemoryBlock64* block = map.GetActiveBlock();
        map.SetConverter(&reader);
        model = reader.Build(modelStream);
        // The map holds a pointer to the reader, which is a local object, so it must be taken back
        // before this function returns.
        map.SetConverter(nullptr);
        map.PopActiveBlock();
        if (model == nullptr) {
            // The model, when it was made, is the first record of the block.
            if (block->m_nTake > 0) {
                Model* partial = reinterpret_cast<Model*>(block->m_pBuffer);
                partial->ReleaseSupermodel();
            }
            // Must follow the release of the supermodel, since the partial model lies inside this
            // block.
            map.DestroyMemoryBlock(block->m_pBuffer);
        }
    }
    // The file bytes can go in either case: the model holds copies in its block, its lists and the
    // pools, not pointers into them.
    if (vertexData != nullptr)
        OzmResFreeDataBytes(vertexStream, vertexData);
    OzmResFreeDataBytes(modelStream, data);
    if (model != nullptr)
        why.clear();
    return model;
}

}  // namespace Input
