// Keyword lines of the mesh kinds: the raw lists that post-processing turns
// into render form, render switches, and the kinds' own settings.
#include <cmath>
#include <cstring>

#include "MdlKeywords.h"
#include "MdlNodeMeshKinds.h"
#include "NewController.h"
#include "NodeVertex.h"
#include "OzmResource.h"

namespace {

// Matches each text line of a mesh node against the keywords its kind knows, stores the value and
// returns 1; a line no keyword claims goes on to the base kind's parser. Raw geometry collects in
// the temporary record, which is made on first use, while settings go straight into the node. A
// box tree takes further lines from the text by itself, so its lines must follow its keyword
// directly. The light-map remapping rewrites the raw coordinates of set 1 and therefore has to run
// while the temporary record still exists.
const struct {
    const char* keyword;
    unsigned char MdlNodeTriMesh::*field;
} kMeshFlags[] = {{"shadow", &MdlNodeTriMesh::m_bShadow},
                  {"beaming", &MdlNodeTriMesh::m_bBeaming},
                  {"render", &MdlNodeTriMesh::m_bRender},
                  {"rotatetexture", &MdlNodeTriMesh::m_bRotateTexture},
                  {"lightmapped", &MdlNodeTriMesh::m_bLightmapped},
                  {"m_bIsBackgroundGeometry", &MdlNodeTriMesh::m_bBackgroundGeometry},
                  {"dirt_enabled", &MdlNodeTriMesh::m_bDirtEnabled},
                  {"hologram_donotdraw", &MdlNodeTriMesh::m_bHologramDoNotDraw}};

const struct {
    const char* keyword;
    Vector MdlNodeTriMesh::*field;
} kMeshVectors[] = {{"diffuse", &MdlNodeTriMesh::m_vDiffuse},
                    {"ambient", &MdlNodeTriMesh::m_vAmbient},
                    {"bmin", &MdlNodeTriMesh::m_vBoundingMin},
                    {"bmax", &MdlNodeTriMesh::m_vBoundingMax}};

// Counted only once animated texture coordinates are on.
const struct {
    const char* keyword;
    float MdlNodeTriMesh::*field;
} kUVFloats[] = {{"uvdirectionx", &MdlNodeTriMesh::m_fUVDirectionX},
                 {"uvdirectiony", &MdlNodeTriMesh::m_fUVDirectionY},
                 {"uvjitter", &MdlNodeTriMesh::m_fUVJitter},
                 {"uvjitterspeed", &MdlNodeTriMesh::m_fUVJitterSpeed}};

// A face line: three position indices, the smoothing group, three texture
// indices of set 0 (also standing for sets 1 to 3 until "texindices" says
// otherwise) and the surface material.
void ReadFace(char* line, MaxFace_PostProcess& face) {
    // Zeroed so that a number the line does not supply is still defined.
    float values[8] = {};
    ParseNumbers(line, values, 8);
    // The range test comes first because casting a float outside the int range is undefined; a NaN
    // fails both comparisons and also gives -1. DropInvalidFaces later removes faces whose
    // position index is -1.
    auto index = [](float v) { return v >= -2147483648.0f && v < 2147483648.0f ? static_cast<int>(v) : -1; };
    for (int j = 0; j < 3; ++j) {
        face.m_nPositions[j] = index(values[j]);
        // The line "0 1 2 1 5 6 7 3" gives positions 0, 1, 2, smoothing bits 1, texture indices 5,
        // 6, 7 in all four sets, and surface 3.
        for (int set = 0; set < 4; ++set)
            face.m_nTexCoords[set][j] = index(values[4 + j]);
        // No corner normal yet; ProcessVerts assigns the real index.
        face.m_nNormals[j] = -1;
    }
    // The smoothing value is a set of 32 bits. A negative or too large number becomes 0, a face in
    // no group, which ProcessVerts smooths with no other face.
    const float group = values[3];
    face.m_nSmoothing = group >= 0.0f && group < 4294967296.0f ? static_cast<uint32_t>(group) : 0;
    face.m_nSurfaceId = index(values[7]);
}

// A skin weight line: up to four pairs of bone name and weight.
void ReadSkinWeight(char* line, SkinVertexWeight& weight) {
    char* at = line;
    weight.m_nCount = 0;
    // All four slots get a defined value first, so slots past m_nCount name "ROOT" with weight 0.
    for (int i = 0; i < 4; ++i) {
        std::strcpy(weight.m_szBones[i], "ROOT");
        weight.m_fWeights[i] = 0.0f;
        weight.m_nPartIndices[i] = -1;
    }
    for (int i = 0; i < 4; ++i) {
        at = skipspace(at);
        if (*at == '\0' || *at == '\r' || *at == '\n')
            break;
        char name[32];
        firstword(at, name, sizeof name);
        // Steps over the whole word in the text, so the number that follows is where strtof
        // starts.
        while (*at != '\0' && *at != ' ' && *at != '\t' && *at != '\r' && *at != '\n')
            ++at;
        std::strcpy(weight.m_szBones[i], name);
        char* end = nullptr;
        // Without a number here, end equals at: the weight stays 0 and the next pass reads the
        // same text as another bone name. "a b 0.5" thus gives a with 0 and b with 0.5.
        const float value = std::strtof(at, &end);
        if (end != at)
            weight.m_fWeights[i] = value;
        at = end;
        weight.m_nCount = i + 1;
    }
}

// The box tree of a box-tree node, pre-order, one box per line: minimum,
// maximum, face index (-1 for an inner box, whose two children follow) and
// an optional split code. Built without recursion; an unfinished or
// malformed tree is dropped whole.
struct BoxLine {
    AABB* box;
    // True for an inner box whose line had no split code; the code is then worked out once both
    // children are known.
    bool computeSplit;
};

bool ReadBox(const char* text, BoxLine& out) {
    float values[8];
    const int n = ParseNumbers(text, values, 8);
    // Fails before anything is allocated, so the caller has no box to free after false.
    if (n < 7)
        return false;
    // The braces null both child pointers, which ReadBoxTree reads to find the slot to fill next.
    AABB* box = new AABB{};
    box->m_vMin = Vector(values[0], values[1], values[2]);
    box->m_vMax = Vector(values[3], values[4], values[5]);
    // A value that fits no int, or lies below -1, becomes face 0, so the box is a leaf. Only -1
    // after truncation makes an inner box.
    box->m_nFace = values[6] >= -2147483648.0f && values[6] < 2147483648.0f ? static_cast<int>(values[6]) : 0;
    if (box->m_nFace < -1)
        box->m_nFace = 0;
    const bool inner = box->m_nFace == -1;
    // Leaves get 0. An inner box with an eighth number keeps that number, or 0 when it is negative
    // or too large, and is not computed again.
    box->m_nPlane =
        inner && n == 8 && values[7] >= 0.0f && values[7] < 2147483648.0f ? static_cast<int>(values[7]) : 0;
    out = BoxLine{box, inner && n == 7};
    return true;
}

// 1, 2, 4 (x, y, z) when the second child lies further along the axis on
// which the children's centres differ most, else 8, 16, 32.
int SplitCode(const AABB* box) {
    Vector d;
    // Minimum plus maximum is twice the centre, which is enough to compare distances and signs.
    // With x from 0 to 2 on the left and 4 to 6 on the right, d.x is 10 - 2 = 8.
    for (int i = 0; i < 3; ++i)
        d[i] = (box->m_pRight->m_vMin[i] + box->m_pRight->m_vMax[i]) -
               (box->m_pLeft->m_vMin[i] + box->m_pLeft->m_vMax[i]);
    const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    // Ties go to the later axis. If only x differs, with d.x = 8, the code is 1, or 8 with the
    // children swapped; equal centres give axis 2 and code 32.
    const int axis = ax > ay && ax > az ? 0 : (ay > az ? 1 : 2);
    return d[axis] > 0.0f ? 1 << axis : 8 << axis;
}

// Walks the tree with its own list instead of recursion, so a deep tree cannot exhaust the call
// stack. A null root is accepted.
void DeleteBoxes(AABB* root) {
    List<AABB*> pending;
    if (root != nullptr)
        pending.Add(root);
    while (pending.count > 0) {
        // The pointer is copied out because the next Add may reuse its slot.
        AABB* next = pending[--pending.count];
        if (next->m_pLeft != nullptr)
            pending.Add(next->m_pLeft);
        if (next->m_pRight != nullptr)
            pending.Add(next->m_pRight);
        delete next;
    }
}

// Keeps the inner boxes still waiting for a child in a stack, innermost last. For inner A, leaf 1,
// inner B, leaf 2, leaf 3, box 1 becomes A's left and B its right; B then takes 2 and 3 before A
// is closed. A root that is a leaf reads no further line.
AABB* ReadBoxTree(const char* first) {
    BoxLine root{};
    if (!ReadBox(first, root))
        return nullptr;
    List<BoxLine> open;
    if (root.box->m_nFace == -1)
        open.Add(root);
    while (open.count > 0) {
        BoxLine& top = open[open.count - 1];
        // The left slot is filled first, so a right child means the box is complete.
        if (top.box->m_pRight != nullptr) {
            if (top.computeSplit)
                top.box->m_nPlane = SplitCode(top.box);
            --open.count;
            continue;
        }
        char* line = NextTrimmedLine();
        BoxLine child{};
        if (line == nullptr || !ReadBox(line, child)) {
            // Every box is linked to its parent as soon as it is read, so deleting from the root
            // reaches them all.
            DeleteBoxes(root.box);
            return nullptr;
        }
        AABB*& slot = top.box->m_pLeft == nullptr ? top.box->m_pLeft : top.box->m_pRight;
        slot = child.box;
        // top refers to an entry of open, so it must not be used after this Add, which may move
        // the entries.
        if (child.box->m_nFace == -1)
            open.Add(child);
    }
    return root.box;
}

}  // namespace

// The node owns the record. InternalRemoveTemporaryArrays deletes it and clears the pointer, so
// references into it end there and a later call starts with an empty record.
MdlNodeTriMesh_PostProcess* MdlNodeTriMesh::PostProcessRecord() {
    if (m_pPostProcess == nullptr)
        m_pPostProcess = new MdlNodeTriMesh_PostProcess;
    return m_pPostProcess;
}

// Tests run from top to bottom and the first match ends the call. A matched line returns 1 even
// when its value is not used, so it never reaches the base parser.
int MdlNodeTriMesh::InternalParseField(char* line) {
    if (char* arg =
            MdlKeyword(line, "texture0") ? MdlKeyword(line, "texture0") : MdlKeyword(line, "bitmap")) {
        ParseWord(arg, m_szTextureName0, sizeof m_szTextureName0);
        return 1;
    }
    if (char* arg = MdlKeyword(line, "texture1")) {
        ParseWord(arg, m_szTextureName1, sizeof m_szTextureName1);
        return 1;
    }
    if (char* arg = MdlKeyword(line, "verts")) {
        ParseVectorList(arg, PostProcessRecord()->m_pPositions);
        return 1;
    }
    static const char* const kTexVerts[4] = {"tverts", "tverts1", "tverts2", "tverts3"};
    // The position in the name table is the set number: "tverts2" fills set 2.
    for (int set = 0; set < 4; ++set)
        if (char* arg = MdlKeyword(line, kTexVerts[set])) {
            ParseVectorList(arg, PostProcessRecord()->m_pTexCoords[set]);
            return 1;
        }
    if (char* arg = MdlKeyword(line, "colors")) {
        ParseVectorList(arg, PostProcessRecord()->m_pColors);
        return 1;
    }
    static const char* const kTexIndices[3] = {"texindices1", "texindices2", "texindices3"};
    for (int set = 0; set < 3; ++set)
        if (char* arg = MdlKeyword(line, kTexIndices[set])) {
            // Entry f belongs to face f, so old entries must go first or a repeated keyword would
            // shift the indices to the wrong faces. The array starts at set 1: "texindices1" is
            // element 0.
            List<Vector>& list = PostProcessRecord()->m_pTexIndices[set];
            list.Reset();
            ParseVectorList(arg, list);
            return 1;
        }
    if (char* arg = MdlKeyword(line, "faces")) {
        List<MaxFace_PostProcess>& faces = PostProcessRecord()->m_pFaces;
        // The first face list that holds faces stays; a later "faces" line leaves it as it is.
        if (faces.count == 0)
            ParseLineList(arg, faces, ReadFace);
        return 1;
    }
    if (char* arg = MdlKeyword(line, "animateuv")) {
        ParseInt(arg, m_bAnimateUV);
        return 1;
    }
    for (const auto& entry : kUVFloats)
        if (char* arg = MdlKeyword(line, entry.keyword)) {
            // These settings count only when "animateuv" came earlier with a nonzero value;
            // otherwise the line is accepted without effect.
            if (m_bAnimateUV)
                ParseFloat(arg, this->*entry.field);
            return 1;
        }
    for (const auto& entry : kMeshVectors)
        if (char* arg = MdlKeyword(line, entry.keyword)) {
            ParseVector(arg, this->*entry.field);
            return 1;
        }
    for (const auto& entry : kMeshFlags)
        if (char* arg = MdlKeyword(line, entry.keyword)) {
            ParseFlag(arg, this->*entry.field);
            return 1;
        }
    if (char* arg = MdlKeyword(line, "transparencyhint")) {
        ParseInt(arg, m_nTransparencyHint);
        return 1;
    }
    if (char* arg = MdlKeyword(line, "dirt_texture")) {
        ParseShort(arg, m_nDirtTexture);
        return 1;
    }
    if (char* arg = MdlKeyword(line, "dirt_worldspace")) {
        ParseShort(arg, m_nDirtCoordSpace);
        return 1;
    }
    // These three keywords write the node's final index lists directly. When the mesh also has
    // faces to process, BuildVertexIndices clears the lists and builds its own.
    if (char* arg = MdlKeyword(line, "vertexindicescount")) {
        ParseUIntList(arg, m_pVertexIndicesCount);
        return 1;
    }
    if (char* arg = MdlKeyword(line, "leftoverfaces")) {
        ParseUIntList(arg, m_pLeftOverFaces);
        return 1;
    }
    if (char* arg = MdlKeyword(line, "vertexindices")) {
        // The lengths found while parsing are dropped here; m_pVertexIndicesCount is filled by its
        // own keyword.
        List<uint32_t> counts;
        ParseIndexArrays(arg, m_pVertexIndices, counts);
        return 1;
    }
    // This value and "alpha" are stored through the controller parser under a number, not in a
    // mesh field.
    if (char* arg = MdlKeyword(line, "selfillumcolor")) {
        ParseControllerValue(this, 100, arg);
        return 1;
    }
    if (char* arg = MdlKeyword(line, "alpha")) {
        ParseControllerValue(this, 132, arg);
        return 1;
    }
    return MdlNode::InternalParseField(line);
}

// The remapping text of the second texture (".lmt"): "tverts1offset" gives
// scale, offset u, offset v and divisor for each texture vertex of set 1;
// "texture1" renames the second texture. Applied once, when the node block
// has ended, so that no later line can apply it again.
void MdlNodeTriMesh::ApplyLightMapRemap() {
    // Must run before InternalPostProcess, which copies the coordinates into vertices, shortens
    // the texture name and drops the record.
    if (m_pPostProcess == nullptr || m_szTextureName1[0] == '\0' ||
        m_pPostProcess->m_pTexCoords[1].count == 0)
        return;
    OpenResource* stream = OzmResGet(m_szTextureName1, ".lmt", nullptr, false);
    if (stream == nullptr)
        return;
    List<int> offsets;
    // Held back until the stream is released, and sized like the member so the whole buffer can be
    // copied over it.
    char rename[sizeof m_szTextureName1] = "";
    for (char* line = NextTrimmedLine(); line != nullptr; line = NextTrimmedLine()) {
        if (char* arg = MdlKeyword(line, "tverts1offset"))
            ParseIntList(arg, offsets);
        else if (char* arg = MdlKeyword(line, "texture1"))
            ParseWord(arg, rename, sizeof rename);
    }
    OzmResFree(stream, 0);
    if (rename[0] != '\0')
        std::memcpy(m_szTextureName1, rename, sizeof rename);
    List<Vector>& set1 = m_pPostProcess->m_pTexCoords[1];
    // Four integers are needed per texture vertex, so 3 vertices need 12. Any other count leaves
    // the coordinates alone, but the new name above still applies.
    if (offsets.count != 4 * set1.count)
        return;
    for (int i = 0; i < set1.count; ++i) {
        const float s = static_cast<float>(offsets[4 * i]);
        const float u = static_cast<float>(offsets[4 * i + 1]);
        const float v = static_cast<float>(offsets[4 * i + 2]);
        const float d = static_cast<float>(offsets[4 * i + 3]);
        Vector& t = set1[i];
        // The third component is scaled but not shifted. With (0.5, 0.25, 0) and the numbers 512,
        // 256, 0, 1024, this gives (512, 128, 0), and the division makes it (0.5, 0.125, 0). A
        // divisor of 0 skips the division.
        t = Vector(t.x * s + u, t.y * s + v, t.z * s);
        if (d != 0.0f)
            t = t / d;
    }
}

int MdlNodeSkin::InternalParseField(char* line) {
    if (char* arg = MdlKeyword(line, "weights")) {
        // One entry per position for now; MdlNodeSkin::InternalGenVertices renumbers the list to
        // one per render vertex.
        ParseLineList(arg, m_pWeights, ReadSkinWeight);
        return 1;
    }
    if (char* arg = MdlKeyword(line, "qbone_ref_inv")) {
        ParseOrientationList(arg, m_pInverseRotations);
        return 1;
    }
    if (char* arg = MdlKeyword(line, "tbone_ref_inv")) {
        ParseVectorList(arg, m_pInverseTranslations);
        return 1;
    }
    if (char* arg = MdlKeyword(line, "boneconstantindices")) {
        ParseIntList(arg, m_pBoneConstantIndices);
        return 1;
    }
    return MdlNodeTriMesh::InternalParseField(line);
}

int MdlNodeAnimMesh::InternalParseField(char* line) {
    if (char* arg = MdlKeyword(line, "sampleperiod")) {
        ParseFloat(arg, m_fSamplePeriod);
        return 1;
    }
    if (char* arg = MdlKeyword(line, "animverts")) {
        // All samples follow each other in one list: with 100 positions, position 7 of sample 2 is
        // entry 207.
        ParseVectorList(arg, m_pAnimVerts);
        return 1;
    }
    if (char* arg = MdlKeyword(line, "animtverts")) {
        ParseVectorList(arg, m_pAnimTexCoords);
        return 1;
    }
    return MdlNodeTriMesh::InternalParseField(line);
}

int MdlNodeDanglyMesh::InternalParseField(char* line) {
    static const struct {
        const char* keyword;
        float MdlNodeDanglyMesh::*field;
    } kFloats[] = {{"displacement", &MdlNodeDanglyMesh::m_fDisplacement},
                   {"period", &MdlNodeDanglyMesh::m_fPeriod},
                   {"tightness", &MdlNodeDanglyMesh::m_fTightness}};
    for (const auto& entry : kFloats)
        if (char* arg = MdlKeyword(line, entry.keyword)) {
            ParseFloat(arg, this->*entry.field);
            return 1;
        }
    if (char* arg = MdlKeyword(line, "constraints")) {
        // Indexed by position until MdlNodeDanglyMesh::InternalGenVertices replaces the list with
        // one value per render vertex.
        ParseFloatList(arg, m_pConstraints);
        return 1;
    }
    return MdlNodeTriMesh::InternalParseField(line);
}

int MdlNodeAABB::InternalParseField(char* line) {
    if (char* arg = MdlKeyword(line, "aabb")) {
        // The old tree is freed first, so a second "aabb" line replaces it. After a malformed tree
        // the root is null.
        DeleteBoxes(m_pAABBRoot);
        m_pAABBRoot = ReadBoxTree(arg);
        return 1;
    }
    return MdlNodeTriMesh::InternalParseField(line);
}
