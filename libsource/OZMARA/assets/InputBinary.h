#pragma once
// The converter of binary models: checks the model data of a ".mdl" file
// against its own size and the vertex data, counts the block bytes the model
// needs, then builds the model in a block of exactly that size. A file that
// breaks the layout in any way yields no model.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "PointerMap.h"

class Model;
class MaxTree;
class MdlNode;
struct AABB;
struct OpenResource;

namespace Input {

class InputBinary : public BlockRecordConverter {
public:
    // Sizes of the file records.
    static constexpr uint32_t kHeaderBytes = 12;
    static constexpr uint32_t kTreeHeaderBytes = 80;
    static constexpr uint32_t kModelBytes = 196;
    static constexpr uint32_t kAnimationBytes = 136;
    static constexpr uint32_t kNodeHeaderBytes = 80;
    static constexpr uint32_t kBoxBytes = 40;
    static constexpr uint32_t kEventBytes = 36;
    // Deepest node tree read.
    static constexpr int kMaxNodeDepth = 256;

    InputBinary(const unsigned char* data, uint32_t size, const unsigned char* vertexData, uint32_t vertexSize);

    // Reads a binary model from its streams after the four-byte mark: no
    // model when the layout breaks anywhere. On success the vertex-data
    // stream is kept by the model and the model stream is freed; on failure
    // both streams stay as they are. fault, when given, is set to why no
    // model came, in a modder's words (cleared on success).
    static MaxTree* Read(OpenResource* modelStream, OpenResource* vertexStream, std::string* fault = nullptr);

    // Checks the whole model data; false when anything lies outside the
    // data or a record is of a kind the binary form cannot hold.
    bool Plan();
    // The block bytes the model needs (after Plan).
    size_t GetBlockBytes() const { return m_nBlockBytes; }
    // Builds the model in the active block (after a successful Plan); null
    // when a pool could not be had. The model is registered.
    Model* Build(OpenResource* modelStream);

    MaxTree* ConvertTree(const unsigned char* record) override;
    MdlNode* ConvertNode(const unsigned char* record) override;
    AABB* ConvertBox(const unsigned char* record) override;

private:
    bool Fits(uint64_t offset, uint64_t bytes) const { return offset <= m_nSize && bytes <= m_nSize - offset; }
    uint32_t U32(uint32_t offset) const;
    int32_t I32(uint32_t offset) const { return static_cast<int32_t>(U32(offset)); }
    uint16_t U16(uint32_t offset) const;
    float F32(uint32_t offset) const;
    // The element offset and count of an array header; false when the
    // elements lie outside the data.
    bool Array(uint32_t header, uint32_t elementBytes, uint32_t* first, uint32_t* count) const;
    bool StringFits(uint32_t offset) const;
    // Block bytes: counted while planning, taken while building.
    void* Take(size_t bytes);

    bool PlanTree(uint32_t offset, unsigned char kind);
    bool ConvertNodeAt(uint32_t offset, MdlNode** node);
    bool CheckNodeRecord(uint32_t offset) const;
    bool CheckMesh(uint32_t offset) const;
    bool ResetNode(uint32_t offset, int depth);
    bool ResetCommon(uint32_t offset, MdlNode* node, int depth);
    bool ResetMesh(uint32_t offset, MdlNode* node, int depth);
    bool ResetLight(uint32_t offset, MdlNode* node);
    bool ResetSkin(uint32_t offset, MdlNode* node);
    bool ResetDangly(uint32_t offset, MdlNode* node);
    bool ResetBlade(uint32_t offset, MdlNode* node);
    bool ResetBoxes(uint32_t offset, MdlNode* node);
    bool CopyIndexPool(MdlNode* node, uint32_t first, uint32_t* count, int* pool, uint16_t vertexCount);
    float* CopyFloats(uint32_t offset, size_t floats);

    const unsigned char* m_pData;
    uint32_t m_nSize;
    const unsigned char* m_pVertexData;
    uint32_t m_nVertexSize;
    bool m_bBuild = false;
    size_t m_nBlockBytes = 0;
    std::vector<uint32_t> m_cTrees;                    // tree record offsets
    std::unordered_map<uint32_t, char> m_cConverted;   // node offsets converted (plan)
    std::unordered_map<uint32_t, char> m_cResetState;  // 1 under way, 2 done
    std::unordered_map<uint32_t, char> m_cBoxes;       // box offsets converted (plan)
    std::vector<uint32_t> m_cParents;                  // parent offsets to check
};

}  // namespace Input
