#pragma once
// Skinned meshes: every vertex follows up to four bones (the other parts of
// its object) and is drawn at the weighted blend of where they carry it.
// The bone transforms are shared by the CPU blend (OzmSkin.cpp) and the
// vertex-program draws (OzmSkinVP.cpp); PartSkin chooses between them.
//
// Every per-part array of a skin (rest transforms, part-to-slot map) is
// indexed by part order: the depth-first pre-order of the object's part
// tree from its root (0). A skin's palette has 16 slots; the slot-to-part
// table names the part of each.
//
// A skin node is checked once, at the first set-up of an instance
// (SkinCheck): a node whose data could make the blend read outside its
// tables (too many bones, slot numbers out of range, rest transforms
// missing, a vertex block outside its pool) is refused and never drawn.
// Game thread only; the CPU path's pools and lists are shared.
#include <cstdint>

#include "List.h"
#include "Matrix.h"
#include "Quaternion.h"
#include "Vector.h"

class MdlNodeSkin;
class Part;
class PartSkin;
class VertexPrimitiveSkinned;
class VertexProgram;

// The palette slots a skin node may use, and the slots the vertex
// programs' palette holds (entries 18 to 68).
constexpr int kSkinSlots = 16;
constexpr int kSkinPaletteSlots = 17;

// Appends part and then, recursively, each of its children.
void MakeInlinePartList(Part* part, List<Part*>& list);
// The number of parts in the subtree of part.
int CountParts(Part* part);
// The root of the part's tree (the part itself when it has no parent).
Part* SkinRootOf(Part* part);
// Appends, in part order over the subtree of part, each part's transform
// composed onto the given parent transform.
void GatherBones(Part* part, List<Vector>& positions, List<Quaternion>& orientations, Vector position,
                 Quaternion orientation);
// 0 for "root" (any case); otherwise the part-order index of the first part
// named name (ignoring case), or -1.
int FindPartIndexDFS(Part* root, const char* name);
// The inverse of the part's transform relative to its tree's root (its own
// local transform and those of its ancestors, composed).
void SkinStartTransform(Part* part, Vector& position, Quaternion& orientation);
// The bone transform of part index from its gathered transform relative to
// the skin part: translation and rotation.
void SkinBoneTransform(MdlNodeSkin* node, int index, const Vector& position, const Quaternion& orientation,
                       Vector& translation, Quaternion& rotation);
// The rotation as a matrix (the identity for a skipped rotation).
Matrix SkinMatrixOf(const Quaternion& q);

// Checks the node's skin data against a tree of partCount parts and
// records the result in the node; a refused node is reported once. True
// when the node may be drawn.
bool SkinCheck(MdlNodeSkin* node, int partCount);
// The recorded result: true only for a checked, usable node.
bool SkinUsable(const MdlNodeSkin* node);

// What the blend reads of one vertex block.
struct SkinBlendLayout {
    int stride = 0;
    int offsetPosition = 0;
    int offsetNormal = 0;
    int offsetWeights = 0;
    int offsetSlots = 0;
};
// Blends count vertices of block into three floats a vertex of positions
// and normals: position = sum of w (R x + T), normal = sum of w (R n) over
// the influences whose weight is not 0, slot s naming bone slotToPart[s];
// pushOut moves each position along its blended normal. Weights are not
// renormalised nor the normal normalised. The data must have passed
// SkinCheck.
void BlendSkinVertices(const unsigned char* block, int count, const SkinBlendLayout& layout,
                       const int16_t* slotToPart, const Vector* translations, const Matrix* rotations,
                       float pushOut, float* positions, float* normals);

// The CPU draw: bone transforms, then ExecuteSkinTransforms.
void RenderSkinned(VertexPrimitiveSkinned* primitive, bool shell);
// Blends into the shared pools and draws through the part's material.
void ExecuteSkinTransforms(MdlNodeSkin* node, List<Vector>& translations, List<Matrix>& rotations,
                           VertexPrimitiveSkinned* primitive, bool shell);
// The shared pools of the CPU path (-1 before the first CPU draw), and
// their release (the back end's full shut-down; the next CPU draw asks
// again).
int SkinPositionPool();
int SkinNormalPool();
void OzmSkinReleasePools();

// The vertex-program draws: normal, motion blur, bumped-out shell.
void RenderSkinnedVP(VertexPrimitiveSkinned* primitive);
void RenderSkinnedVPBlur(VertexPrimitiveSkinned* primitive);
void RenderSkinnedShellVP(VertexPrimitiveSkinned* primitive);
VertexProgram* GetSkinVP(bool hologram);
VertexProgram* GetSkinCubeMapVP();
