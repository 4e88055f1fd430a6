// Compaction and writing of a GFF file.
#include <cstring>

#include "CQelFile.h"
#include "CResGFF.h"
#include "CResGFFBytes.h"

namespace {
// Drops wasted bytes from the two index blocks of a GFF and turns its in-memory blocks into the
// bytes of a file. Writing to a path runs three steps in order: Pack rewrites the index blocks and
// the offsets pointing into them, AssignOffsets fills the header from the block sizes, and
// EmitFile hands header and blocks to a callback. Packing has to come first because it changes the
// sizes that the offsets are summed from. The two WriteGFFData overloads share the last two steps,
// differ in their sink, and do not pack.
constexpr uint32_t kResGFFOutputHeaderSize = 56;
constexpr uint32_t kResGFFOutputNone = 0xFFFFFFFFu;
}  // namespace

// Both thresholds must be exceeded, and the percentage rounds down. With Pack(0, 0) and a total of
// 10000 bytes, 99 wasted bytes count as 0 percent and stay, while 100 count as 1 percent and are
// packed out.
void CResGFF::Pack(uint32_t percentThreshold, uint32_t byteThreshold) {
    if (m_nFieldIndicesWaste == 0 && m_nListIndicesWaste == 0) {
        return;
    }
    // The two passes use these pointers without checking them, so one missing block cancels both
    // and leaves the waste counts standing.
    if (m_pHeader == nullptr || m_pStruct == nullptr || m_pField == nullptr || m_pLabel == nullptr ||
        m_pFieldData == nullptr || m_pFieldIndices == nullptr || m_pListIndices == nullptr) {
        return;
    }
    uint64_t waste = static_cast<uint64_t>(m_nFieldIndicesWaste) + m_nListIndicesWaste;
    uint32_t total = GetTotalSize();
    if (waste <= byteThreshold || total == 0 || waste * 100 / total <= percentThreshold) {
        return;
    }
    if (m_nFieldIndicesWaste != 0) {
        PackFieldIndices();
    }
    if (m_nListIndicesWaste != 0) {
        PackListIndices();
    }
    m_nFieldIndicesWaste = 0;
    m_nListIndicesWaste = 0;
}

// Copies each struct's run, in struct order, into a block of the live size.
// A run that lies outside the block, or would overflow the new one (runs that
// share bytes), leaves its struct with no fields.
void CResGFF::PackFieldIndices() {
    uint32_t used = m_pHeader->m_nFieldIndicesCount;
    // Nothing live is left to copy, and a waste above the used size would wrap the subtraction
    // below. The buffer itself is kept.
    if (m_nFieldIndicesWaste >= used) {
        m_pHeader->m_nFieldIndicesCount = 0;
        return;
    }
    uint32_t capacity = used - m_nFieldIndicesWaste;
    uint8_t* fresh = new uint8_t[capacity];
    uint32_t next = 0;
    for (uint32_t i = 0; i < m_pHeader->m_nStructCount; ++i) {
        CResGFFStruct& st = m_pStruct[i];
        // With fewer than two fields the data word is no offset into this block, so it must not be
        // rewritten.
        if (st.m_nFieldCount < 2) {
            continue;
        }
        uint64_t length = 4ull * st.m_nFieldCount;
        // The sums are 64-bit, so a huge offset or count cannot wrap past the checks. Three fields
        // at offset 40 take 12 bytes; with next at 8 they move to 8, the struct's offset becomes 8
        // and next becomes 20.
        if (st.m_nDataOrDataOffset + length <= used && next + length <= capacity) {
            std::memcpy(fresh + next, m_pFieldIndices + st.m_nDataOrDataOffset, length);
            st.m_nDataOrDataOffset = next;
            next += static_cast<uint32_t>(length);
        } else {
            st.m_nDataOrDataOffset = kResGFFOutputNone;
            st.m_nFieldCount = 0;
        }
    }
    // The old block is the copy source until here; pointers into it are dead from now on.
    delete[] m_pFieldIndices;
    m_pFieldIndices = fresh;
    m_pHeader->m_nFieldIndicesCount = next;
    m_nFieldIndicesRoom = next;
}

// The same for the list entries, walking the list fields in field order.
void CResGFF::PackListIndices() {
    uint32_t used = m_pHeader->m_nListIndicesCount;
    if (m_nListIndicesWaste >= used) {
        m_pHeader->m_nListIndicesCount = 0;
        return;
    }
    uint32_t capacity = used - m_nListIndicesWaste;
    uint8_t* fresh = new uint8_t[capacity];
    uint32_t next = 0;
    for (uint32_t i = 0; i < m_pHeader->m_nFieldCount; ++i) {
        CResGFFField& field = m_pField[i];
        if (field.m_nType != CRESGFF_FIELD_LIST) {
            continue;
        }
        uint64_t offset = field.m_nDataOrDataOffset;
        // An entry is a count followed by that many 4-byte indices, so a count of 2 takes 12
        // bytes. If the count itself lies outside the block, the huge length makes the next test
        // fail.
        uint64_t length =
            offset + 4 <= used ? 4 + 4ull * GffGet32(m_pListIndices + offset) : kResGFFOutputNone;
        if (offset + length <= used && next + length <= capacity) {
            std::memcpy(fresh + next, m_pListIndices + offset, length);
            field.m_nDataOrDataOffset = next;
            next += static_cast<uint32_t>(length);
        } else {
            field.m_nDataOrDataOffset = kResGFFOutputNone;
        }
    }
    delete[] m_pListIndices;
    m_pListIndices = fresh;
    m_pHeader->m_nListIndicesCount = next;
    m_nListIndicesRoom = next;
}

// Sums in 64 bits and caps the result at 0xFFFFFFFF. Two structs, three fields, three labels and
// blocks of 20, 12 and 8 bytes give 56 + 24 + 36 + 48 + 20 + 12 + 8 = 204.
uint32_t CResGFF::GetTotalSize() const {
    if (m_pHeader == nullptr) {
        return 0;
    }
    const CResGFFHeader& h = *m_pHeader;
    uint64_t total = kResGFFOutputHeaderSize + 12ull * h.m_nStructCount + 12ull * h.m_nFieldCount +
                     16ull * h.m_nLabelCount + h.m_nFieldDataCount + h.m_nFieldIndicesCount +
                     h.m_nListIndicesCount;
    return total > kResGFFOutputNone ? kResGFFOutputNone : static_cast<uint32_t>(total);
}

// The blocks follow the header in this order with no padding.
void CResGFF::AssignOffsets(uint32_t& totalSize) {
    CResGFFHeader& h = *m_pHeader;
    h.m_nStructOffset = kResGFFOutputHeaderSize;
    h.m_nFieldOffset = h.m_nStructOffset + 12 * h.m_nStructCount;
    h.m_nLabelOffset = h.m_nFieldOffset + 12 * h.m_nFieldCount;
    h.m_nFieldDataOffset = h.m_nLabelOffset + 16 * h.m_nLabelCount;
    h.m_nFieldIndicesOffset = h.m_nFieldDataOffset + h.m_nFieldDataCount;
    h.m_nListIndicesOffset = h.m_nFieldIndicesOffset + h.m_nFieldIndicesCount;
    totalSize = h.m_nListIndicesOffset + h.m_nListIndicesCount;
}

// Needs a header with its offsets already assigned. A put that returns 0 stops the output, and
// blocks handed over before it stay written.
int CResGFF::EmitFile(void* context, int (*put)(void*, const uint8_t*, uint32_t)) {
    const CResGFFHeader& h = *m_pHeader;
    uint8_t header[kResGFFOutputHeaderSize];
    std::memcpy(header, h.m_pFileType, 4);
    std::memcpy(header + 4, h.m_pFileVersion, 4);
    const uint32_t words[12] = {h.m_nStructOffset,      h.m_nStructCount,       h.m_nFieldOffset,
                                h.m_nFieldCount,        h.m_nLabelOffset,       h.m_nLabelCount,
                                h.m_nFieldDataOffset,   h.m_nFieldDataCount,    h.m_nFieldIndicesOffset,
                                h.m_nFieldIndicesCount, h.m_nListIndicesOffset, h.m_nListIndicesCount};
    for (int i = 0; i < 12; ++i) {
        GffPut32(header + 8 + 4 * i, words[i]);
    }
    if (!put(context, header, kResGFFOutputHeaderSize)) {
        return 0;
    }
    // One buffer serves both record arrays, so it is sized for the longer one and the fields
    // overwrite the structs once those are out.
    std::vector<uint8_t> records(12ull *
                                 (h.m_nStructCount > h.m_nFieldCount ? h.m_nStructCount : h.m_nFieldCount));
    for (uint32_t i = 0; i < h.m_nStructCount; ++i) {
        GffPut32(&records[12ull * i], m_pStruct[i].m_nType);
        GffPut32(&records[12ull * i + 4], m_pStruct[i].m_nDataOrDataOffset);
        GffPut32(&records[12ull * i + 8], m_pStruct[i].m_nFieldCount);
    }
    if (!put(context, records.data(), 12 * h.m_nStructCount)) {
        return 0;
    }
    for (uint32_t i = 0; i < h.m_nFieldCount; ++i) {
        GffPut32(&records[12ull * i], m_pField[i].m_nType);
        GffPut32(&records[12ull * i + 4], m_pField[i].m_nLabelIndex);
        GffPut32(&records[12ull * i + 8], m_pField[i].m_nDataOrDataOffset);
    }
    return put(context, records.data(), 12 * h.m_nFieldCount) &&
           put(context, m_pLabel, 16 * h.m_nLabelCount) && put(context, m_pFieldData, h.m_nFieldDataCount) &&
           put(context, m_pFieldIndices, h.m_nFieldIndicesCount) &&
           put(context, m_pListIndices, h.m_nListIndicesCount);
}

// totalSize is set before the first byte goes out, so it holds the planned size even when a write
// fails.
int CResGFF::WriteGFFData(CQelFile* file, uint32_t& totalSize) {
    if (file == nullptr || m_pHeader == nullptr) {
        return 0;
    }
    AssignOffsets(totalSize);
    return EmitFile(file, [](void* context, const uint8_t* bytes, uint32_t size) -> int {
        // An empty block succeeds without a Write call, since its pointer may be null; a short
        // write counts as failure.
        return size == 0 || static_cast<CQelFile*>(context)->Write(bytes, 1, size) == size;
    });
}

// Appends after whatever out already holds, while the header's offsets still count from the first
// byte appended here.
int CResGFF::WriteGFFData(std::vector<uint8_t>& out, uint32_t& totalSize) {
    if (m_pHeader == nullptr) {
        return 0;
    }
    AssignOffsets(totalSize);
    out.reserve(out.size() + totalSize);
    return EmitFile(&out, [](void* context, const uint8_t* bytes, uint32_t size) -> int {
        if (size > 0) {
            auto* sink = static_cast<std::vector<uint8_t>*>(context);
            sink->insert(sink->end(), bytes, bytes + size);
        }
        return 1;
    });
}

int CResGFF::WriteGFFFile(const CQelString& path, uint16_t resourceType) {
    CQelFile file(path, resourceType, "wb", 1);
    // Checked before packing, so a file that cannot be opened leaves the blocks in memory
    // unchanged.
    if (!file.FileOpened()) {
        return 0;
    }
    Pack(0, 0);
    uint32_t totalSize = 0;
    return WriteGFFData(&file, totalSize) && file.Close();
}
