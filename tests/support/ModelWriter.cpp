/*
 * Assembles a binary model in two growing buffers, m_data for the structures and m_vertex for the
 * interleaved vertices. Reserve hands out space in m_data, and structures refer to each other by
 * offset from its start, so the buffer can grow without breaking a link. The Add methods return
 * offsets, which the caller passes to the Set methods to connect nodes, meshes and animations.
 * ModelFile then puts a short size header in front of a copy of m_data.
 */
#include "ModelWriter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace qeltest {

// The size goes by the exact type, and any type not listed gets the 80 bytes of a plain node. A
// new mesh kind needs its own case: AddNode writes mesh fields up to offset 393 and
// SetMeshVertices up to 419.
uint32_t ModelWriter::NodeBytes(uint16_t type) {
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
            return 520;
        case kDangly:
            return 448;
        case kBoxTree:
            return 424;
        case kBlade:
            return 440;
        default:
            return 80;
    }
}

ModelWriter::ModelWriter(const std::string& name, const std::string& supermodel) {
    // The header has to be the first reservation, because later code uses absolute offsets into
    // it: 88 for the animations, 176 for the vertex size and 184 for the names.
    Reserve(196);
    Text(8, name);
    U8(76, 2);
    U8(83, 1);
    F32(132, 1.0f);
    Text(136, supermodel);
}

// Rounds the request up to a multiple of four, so every block starts aligned: 5 bytes take 8. The
// new bytes are zero, which the other methods rely on for fields they do not set. The returned
// offset stays valid when m_data grows; a pointer into it may not.
uint32_t ModelWriter::Reserve(uint32_t bytes) {
    const uint32_t at = static_cast<uint32_t>(m_data.size());
    m_data.resize(m_data.size() + ((bytes + 3) & ~3u), 0);
    return at;
}

void ModelWriter::U8(uint32_t at, uint8_t value) {
    m_data[at] = value;
}
void ModelWriter::U16(uint32_t at, uint16_t value) {
    // memcpy allows any alignment and copies in the host's byte order, so the data is
    // little-endian on a little-endian host.
    std::memcpy(&m_data[at], &value, 2);
}
void ModelWriter::U32(uint32_t at, uint32_t value) {
    std::memcpy(&m_data[at], &value, 4);
}
void ModelWriter::F32(uint32_t at, float value) {
    std::memcpy(&m_data[at], &value, 4);
}
void ModelWriter::Text(uint32_t at, const std::string& text) {
    // The terminating zero is copied too, so the field must have room for one byte more than the
    // text.
    std::memcpy(&m_data[at], text.c_str(), text.size() + 1);
}
// An array header takes twelve bytes: the offset of the first element, then the count twice.
void ModelWriter::Array(uint32_t at, uint32_t first, uint32_t count) {
    U32(at, first);
    U32(at + 4, count);
    U32(at + 8, count);
}

uint32_t ModelWriter::Words(const std::vector<uint32_t>& words) {
    const uint32_t at = Reserve(static_cast<uint32_t>(words.size() * 4));
    for (size_t i = 0; i < words.size(); ++i)
        U32(at + static_cast<uint32_t>(4 * i), words[i]);
    return at;
}

uint32_t ModelWriter::Floats(const std::vector<float>& floats) {
    const uint32_t at = Reserve(static_cast<uint32_t>(floats.size() * 4));
    for (size_t i = 0; i < floats.size(); ++i)
        F32(at + static_cast<uint32_t>(4 * i), floats[i]);
    return at;
}

uint32_t ModelWriter::Shorts(const std::vector<uint16_t>& shorts) {
    const uint32_t at = Reserve(static_cast<uint32_t>(shorts.size() * 2));
    for (size_t i = 0; i < shorts.size(); ++i)
        U16(at + static_cast<uint32_t>(2 * i), shorts[i]);
    return at;
}

uint32_t ModelWriter::String(const std::string& text) {
    const uint32_t at = Reserve(static_cast<uint32_t>(text.size() + 1));
    Text(at, text);
    return at;
}

void ModelWriter::WordArray(uint32_t at, const std::vector<uint32_t>& words) {
    // An empty list stores offset 0. The current end of m_data would instead point at whatever is
    // reserved next.
    Array(at, words.empty() ? 0 : Words(words), static_cast<uint32_t>(words.size()));
}

void ModelWriter::FloatArray(uint32_t at, const std::vector<float>& floats) {
    Array(at, floats.empty() ? 0 : Floats(floats), static_cast<uint32_t>(floats.size()));
}

int ModelWriter::AddName(const std::string& name) {
    // The whole offset table is written again at the end on each call and the header moved to it.
    // After three names m_data holds tables of one, two and three words, and only the last is
    // referenced. The result is the index AddNode expects.
    m_names.push_back(String(name));
    WordArray(184, m_names);
    return static_cast<int>(m_names.size()) - 1;
}

// Links the node upwards only. The parent does not learn of it until SetChildren is called with
// the returned offset.
uint32_t ModelWriter::AddNode(uint16_t type, uint32_t owner, uint32_t parent, int nameIndex) {
    const uint32_t at = Reserve(NodeBytes(type));
    U16(at, type);
    U32(at + 4, static_cast<uint32_t>(nameIndex));
    U32(at + 8, owner);
    U32(at + 12, parent);
    F32(at + 28, 1.0f);  // orientation w
    // All bits of kMesh must be set, so a type that adds bits to a mesh gets these defaults as
    // well.
    if ((type & kMesh) == kMesh) {
        // Sets the eleven words from 340 to 380. SetMeshVertices later replaces the first of them
        // with 0.
        for (uint32_t field = 340; field < 384; field += 4)
            U32(at + field, 0xFFFFFFFF);
        U32(at + 296, 0xFFFFFFFF);  // no leftover triangles
        U32(at + 304, 3);
        U8(at + 393, 1);
        U8(at + 391, 1);
        if (type == kSkin) {
            U32(at + 432, 0xFFFFFFFF);
            U32(at + 436, 0xFFFFFFFF);
        }
    }
    return at;
}

void ModelWriter::SetChildren(uint32_t node, const std::vector<uint32_t>& children) {
    WordArray(node + 44, children);
}

void ModelWriter::SetControllers(uint32_t node, const std::vector<ControllerRecord>& controllers,
                                 const std::vector<float>& data) {
    // Records are 16 bytes; the last three stay zero from Reserve. The float data is one list for
    // the node, shared by all its controllers.
    const uint32_t at = Reserve(static_cast<uint32_t>(controllers.size() * 16));
    for (size_t i = 0; i < controllers.size(); ++i) {
        const uint32_t record = at + static_cast<uint32_t>(16 * i);
        U32(record, controllers[i].type);
        U16(record + 4, static_cast<uint16_t>(controllers[i].base));
        U16(record + 6, controllers[i].keys);
        U16(record + 8, controllers[i].timeIndex);
        U16(record + 10, controllers[i].dataIndex);
        U8(record + 12, controllers[i].columns);
    }
    Array(node + 56, at, static_cast<uint32_t>(controllers.size()));
    FloatArray(node + 68, data);
}

void ModelWriter::SetRoot(uint32_t tree, uint32_t node) {
    // The model header and the animations both keep their name at offset 8, which leaves it 32
    // bytes, terminator included, before this word.
    U32(tree + 40, node);
}

uint32_t ModelWriter::AddAnimation(const std::string& name, float length, float transition,
                                   const std::vector<std::pair<float, std::string>>& events) {
    const uint32_t at = Reserve(136);
    Text(at + 8, name);
    U8(at + 76, 5);
    F32(at + 80, length);
    F32(at + 84, transition);
    if (!events.empty()) {
        // An event is 36 bytes, a float and then its text, so the text may have at most 31
        // characters.
        const uint32_t first = Reserve(static_cast<uint32_t>(36 * events.size()));
        for (size_t i = 0; i < events.size(); ++i) {
            F32(first + static_cast<uint32_t>(36 * i), events[i].first);
            Text(first + static_cast<uint32_t>(36 * i) + 4, events[i].second);
        }
        Array(at + 120, first, static_cast<uint32_t>(events.size()));
    }
    m_animations.push_back(at);
    // As with the names, the full table is written anew and the header points at the latest copy.
    WordArray(88, m_animations);
    return at;
}

// Stores the positions twice: spread out by stride in m_vertex, whose offset goes to 412, and
// packed in m_data, whose offset goes to 416. Six floats with a stride of 32 make two vertices at
// 0 and 32, with the other 20 bytes of each left zero. The stride must be at least 12, and the
// count is stored in 16 bits.
void ModelWriter::SetMeshVertices(uint32_t mesh, const std::vector<float>& positions, uint32_t stride) {
    const uint32_t count = static_cast<uint32_t>(positions.size() / 3);
    const uint32_t first = static_cast<uint32_t>(m_vertex.size());
    m_vertex.resize(m_vertex.size() + static_cast<size_t>(count) * stride, 0);
    for (uint32_t v = 0; v < count; ++v)
        std::memcpy(&m_vertex[first + v * stride], &positions[v * 3], 12);
    U16(mesh + 384, static_cast<uint16_t>(count));
    U32(mesh + 332, stride);
    U32(mesh + 336, 1);
    U32(mesh + 340, 0);
    U32(mesh + 412, first);
    U32(mesh + 416, count > 0 ? Floats(positions) : 0);
}

void ModelWriter::SetStrips(uint32_t mesh, const std::vector<std::vector<uint16_t>>& strips) {
    std::vector<uint32_t> counts, offsets, pools;
    for (const auto& strip : strips) {
        counts.push_back(static_cast<uint32_t>(strip.size()));
        // The indices are placed first, as their offset goes into the array written below. A strip
        // of three takes 8 bytes after rounding, but its count stays 3.
        offsets.push_back(strip.empty() ? 0 : Shorts(strip));
        pools.push_back(0xFFFFFFFF);
    }
    WordArray(mesh + 256, counts);
    WordArray(mesh + 268, offsets);
    WordArray(mesh + 280, pools);
}

void ModelWriter::SetFaces(uint32_t mesh, const std::vector<std::vector<uint16_t>>& corners) {
    // Each face takes 32 bytes and must have at least three corner indices, which fill the last
    // six bytes.
    const uint32_t first = Reserve(static_cast<uint32_t>(32 * corners.size()));
    for (size_t i = 0; i < corners.size(); ++i) {
        const uint32_t face = first + static_cast<uint32_t>(32 * i);
        F32(face + 8, 1.0f);  // normal z
        for (uint32_t c = 0; c < 3; ++c) {
            U16(face + 20 + 2 * c, 0xFFFF);
            U16(face + 26 + 2 * c, corners[i][c]);
        }
    }
    Array(mesh + 88, corners.empty() ? 0 : first, static_cast<uint32_t>(corners.size()));
}

void ModelWriter::SetFaces(uint32_t mesh, const std::vector<std::vector<uint16_t>>& corners,
                           const std::vector<float>& positions) {
    SetFaces(mesh, corners);
    uint32_t first = 0;
    // Reads back the face offset that the other overload has just stored. Without faces it is 0
    // and the loop does not run.
    std::memcpy(&first, &m_data[mesh + 88], 4);
    for (size_t i = 0; i < corners.size(); ++i) {
        // Starting from zero leaves a corner at the origin when its index lies beyond the
        // positions.
        float p[3][3] = {};
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                if (3 * static_cast<size_t>(corners[i][c]) + 2 < positions.size())
                    p[c][k] = positions[3 * static_cast<size_t>(corners[i][c]) + k];
        const float a[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
        const float b[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
        // The cross product of the two edges from corner 0: (0,0,0), (1,0,0), (0,1,0) gives
        // (0,0,1), so counter-clockwise corners seen from above face up.
        float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // The test also keeps the division below from dividing by zero.
        if (length <= 0.0f)
            continue;  // a degenerate face keeps the upward default
        for (float& v : n)
            v /= length;
        const uint32_t face = first + static_cast<uint32_t>(32 * i);
        for (uint32_t k = 0; k < 3; ++k)
            F32(face + 4 * k, n[k]);
        // The plane's distance term, chosen so that normal · point + distance is 0 on the face: an
        // upward face at z = 2 stores -2.
        F32(face + 12, -(n[0] * p[0][0] + n[1] * p[0][1] + n[2] * p[0][2]));
    }
}

uint32_t ModelWriter::AddBox(float lo, float hi, uint32_t left, uint32_t right, int32_t face) {
    const float low[3] = {lo, lo, lo};
    const float high[3] = {hi, hi, hi};
    return AddBox(low, high, left, right, face);
}

uint32_t ModelWriter::AddBox(const float lo[3], const float hi[3], uint32_t left, uint32_t right, int32_t face) {
    const uint32_t at = Reserve(40);
    for (uint32_t i = 0; i < 3; ++i) {
        F32(at + 4 * i, lo[i]);
        F32(at + 12 + 4 * i, hi[i]);
    }
    U32(at + 24, left);
    U32(at + 28, right);
    U32(at + 32, static_cast<uint32_t>(face));
    // A default that leaves keep; BoxTreeBuilder overwrites it on inner boxes.
    U32(at + 36, 1);
    return at;
}

namespace {

// A face's corner c, or the origin for an index outside the positions.
void FaceCorner(const std::vector<uint16_t>& face, size_t c, const std::vector<float>& positions, float p[3]) {
    // For a missing corner, at becomes the list's size, so the range test below fails and gives
    // the origin.
    const size_t at = c < face.size() ? 3 * static_cast<size_t>(face[c]) : positions.size();
    for (size_t k = 0; k < 3; ++k)
        p[k] = at + 2 < positions.size() ? positions[at + k] : 0.0f;
}

// Builds the tree by halving the face list recursively. It holds references only, so it must not
// outlive the arguments of AddBoxTree.
struct BoxTreeBuilder {
    ModelWriter& model;
    const std::vector<std::vector<uint16_t>>& corners;
    const std::vector<float>& positions;

    float Centre(uint32_t face, int axis) const {
        float sum = 0.0f;
        for (size_t c = 0; c < 3; ++c) {
            float p[3];
            FaceCorner(corners[face], c, positions, p);
            sum += p[axis];
        }
        return sum / 3.0f;
    }
    // The box over faces[first, last); its offset.
    uint32_t Build(std::vector<uint32_t>& faces, size_t first, size_t last) {
        // The bounds start inverted, so the first point replaces both ends.
        float lo[3] = {1e30f, 1e30f, 1e30f};
        float hi[3] = {-1e30f, -1e30f, -1e30f};
        float centreLo[3] = {1e30f, 1e30f, 1e30f};
        float centreHi[3] = {-1e30f, -1e30f, -1e30f};
        for (size_t i = first; i < last; ++i) {
            for (size_t c = 0; c < 3; ++c) {
                float p[3];
                FaceCorner(corners[faces[i]], c, positions, p);
                for (int k = 0; k < 3; ++k) {
                    lo[k] = std::min(lo[k], p[k]);
                    hi[k] = std::max(hi[k], p[k]);
                }
            }
            for (int k = 0; k < 3; ++k) {
                centreLo[k] = std::min(centreLo[k], Centre(faces[i], k));
                centreHi[k] = std::max(centreHi[k], Centre(faces[i], k));
            }
        }
        // A single face ends the recursion as a leaf holding its index; inner boxes hold -1. The
        // range is never empty: AddBoxTree starts with at least one face, and halving two or more
        // leaves some on both sides.
        if (last - first == 1)
            return model.AddBox(lo, hi, 0, 0, static_cast<int32_t>(faces[first]));
        // Splits along the axis where the face centres spread widest, not where the box is
        // longest. On a tie the lower axis stays.
        int axis = 0;
        for (int k = 1; k < 3; ++k)
            if (centreHi[k] - centreLo[k] > centreHi[axis] - centreLo[axis])
                axis = k;
        // Sorts just this call's part of the list, so the ranges of other branches are untouched.
        // Stable sorting keeps faces with equal centres in their earlier order.
        std::stable_sort(faces.begin() + static_cast<std::ptrdiff_t>(first),
                         faces.begin() + static_cast<std::ptrdiff_t>(last),
                         [&](uint32_t a, uint32_t b) { return Centre(a, axis) < Centre(b, axis); });
        // Splitting by count shrinks the range even when all centres coincide: five faces become
        // two and three.
        const size_t middle = first + (last - first) / 2;
        // Children are written before their parent, which needs their offsets. The root is
        // therefore the last box added, and n faces give 2n - 1 boxes.
        const uint32_t left = Build(faces, first, middle);
        const uint32_t right = Build(faces, middle, last);
        const uint32_t box = model.AddBox(lo, hi, left, right, -1);
        // The left child is the nearer one for a segment heading up the axis.
        model.U32(box + 36, 1u << axis);
        return box;
    }
};

}  // namespace

uint32_t ModelWriter::AddBoxTree(const std::vector<std::vector<uint16_t>>& corners,
                                 const std::vector<float>& positions) {
    // 0 can stand for no tree, because the model header occupies that offset.
    if (corners.empty())
        return 0;
    std::vector<uint32_t> faces(corners.size());
    for (uint32_t i = 0; i < faces.size(); ++i)
        faces[i] = i;
    BoxTreeBuilder builder{*this, corners, positions};
    return builder.Build(faces, 0, faces.size());
}

std::string ModelWriter::ModelFile() const {
    // Works on a copy, so the writer stays unchanged and can be extended after the call.
    std::vector<unsigned char> data = m_data;
    uint32_t vertexSize = 0;
    std::memcpy(&vertexSize, &data[176], 4);
    // A vertex size already stored in the header is kept; 0 is replaced by the real size. The file
    // header below gets the real size in either case.
    if (vertexSize == 0) {
        vertexSize = static_cast<uint32_t>(m_vertex.size());
        std::memcpy(&data[176], &vertexSize, 4);
    }
    // Twelve bytes come first: four zeros, the size of the structures and the size of the
    // vertices. An offset in m_data is therefore found 12 bytes later in the file.
    std::string file(12, '\0');
    const uint32_t size = static_cast<uint32_t>(data.size());
    const uint32_t vertexBytes = static_cast<uint32_t>(m_vertex.size());
    std::memcpy(&file[4], &size, 4);
    std::memcpy(&file[8], &vertexBytes, 4);
    file.append(data.begin(), data.end());
    return file;
}

}  // namespace qeltest
