#pragma once
// Binary models (".mdl" with its ".mdx" vertex data) for tests, fuzz seeds
// and benchmarks. Records are appended to the model data and linked by
// their offsets (from the start of the model data); helpers fill the fields
// the tests need and any field can be patched afterwards.
#include <cstdint>
#include <string>
#include <vector>

namespace qeltest {

// One 16-byte controller record.
struct ControllerRecord {
    uint32_t type;
    int16_t base;
    uint16_t keys;
    uint16_t timeIndex;
    uint16_t dataIndex;
    uint8_t columns;
};

class ModelWriter {
public:
    // Node kinds.
    static constexpr uint16_t kBase = 0x001, kLight = 0x003, kEmitter = 0x005, kCamera = 0x009;
    static constexpr uint16_t kReference = 0x011, kMesh = 0x021, kSkin = 0x061, kAnimMesh = 0x0A1;
    static constexpr uint16_t kDangly = 0x121, kBoxTree = 0x221, kTrigger = 0x401, kBlade = 0x821;
    // Bytes of a node record of the kind (80 for the kinds with only a header).
    static uint32_t NodeBytes(uint16_t type);

    // Starts the model record at offset 0.
    ModelWriter(const std::string& name, const std::string& supermodel = "NULL");

    // Appends zeroed bytes (kept at a multiple of 4); their offset.
    uint32_t Reserve(uint32_t bytes);
    void U8(uint32_t at, uint8_t value);
    void U16(uint32_t at, uint16_t value);
    void U32(uint32_t at, uint32_t value);
    void F32(uint32_t at, float value);
    void Text(uint32_t at, const std::string& text);
    void Array(uint32_t at, uint32_t first, uint32_t count);
    uint32_t Words(const std::vector<uint32_t>& words);
    uint32_t Floats(const std::vector<float>& floats);
    uint32_t Shorts(const std::vector<uint16_t>& shorts);
    uint32_t String(const std::string& text);
    // An array of words, its header written at `at`.
    void WordArray(uint32_t at, const std::vector<uint32_t>& words);
    void FloatArray(uint32_t at, const std::vector<float>& floats);

    // Node names; the index of the name.
    int AddName(const std::string& name);
    // A node of the kind owned by the tree record at owner; its offset.
    uint32_t AddNode(uint16_t type, uint32_t owner, uint32_t parent, int nameIndex);
    void SetChildren(uint32_t node, const std::vector<uint32_t>& children);
    void SetControllers(uint32_t node, const std::vector<ControllerRecord>& controllers,
                        const std::vector<float>& data);
    void SetRoot(uint32_t tree, uint32_t node);
    // An animation record listed by the model; its offset.
    uint32_t AddAnimation(const std::string& name, float length, float transition,
                          const std::vector<std::pair<float, std::string>>& events);
    // Mesh vertices: count records of stride bytes appended to the vertex
    // data (positions at offset 0 of each record), and the positions in the
    // model data too.
    void SetMeshVertices(uint32_t mesh, const std::vector<float>& positions, uint32_t stride);
    // One strip list per entry.
    void SetStrips(uint32_t mesh, const std::vector<std::vector<uint16_t>>& strips);
    void SetFaces(uint32_t mesh, const std::vector<std::vector<uint16_t>>& corners);
    // As above, each face with the plane through its corners (the unit
    // normal, counter-clockwise seen from its front, and the distance d of
    // n.p + d = 0) taken from the mesh's positions (x, y, z per vertex).
    // Hit checks test a segment against these planes.
    void SetFaces(uint32_t mesh, const std::vector<std::vector<uint16_t>>& corners,
                  const std::vector<float>& positions);
    // A box record; its offset.
    uint32_t AddBox(float lo, float hi, uint32_t left, uint32_t right, int32_t face);
    // A box record from the corner lo to the corner hi (x, y, z each).
    uint32_t AddBox(const float lo[3], const float hi[3], uint32_t left, uint32_t right, int32_t face);
    // A box tree over the faces (corner indices into positions, x, y, z per
    // vertex): a leaf boxes one face, an inner box its two children, which
    // split the faces in two at the middle of their centres along the axis
    // they spread most on, the lower half on the left; the root's offset.
    uint32_t AddBoxTree(const std::vector<std::vector<uint16_t>>& corners, const std::vector<float>& positions);

    uint32_t ModelDataSize() const { return static_cast<uint32_t>(m_data.size()); }
    // The .mdl bytes: the 12-byte header and the model data. The model's
    // vertex range covers the whole vertex data unless already set.
    std::string ModelFile() const;
    std::string VertexFile() const { return std::string(m_vertex.begin(), m_vertex.end()); }
    std::vector<unsigned char>& Data() { return m_data; }
    std::vector<unsigned char>& Vertex() { return m_vertex; }

private:
    std::vector<unsigned char> m_data;
    std::vector<unsigned char> m_vertex;
    std::vector<uint32_t> m_names;
    std::vector<uint32_t> m_animations;
};

}  // namespace qeltest
