#pragma once
#include <cstdint>

// Field type numbers of a GFF file. 7 and 9 are unused.
enum : uint32_t {
    CRESGFF_FIELD_BYTE = 0,
    CRESGFF_FIELD_CHAR = 1,
    CRESGFF_FIELD_WORD = 2,
    CRESGFF_FIELD_SHORT = 3,
    CRESGFF_FIELD_DWORD = 4,
    CRESGFF_FIELD_INT = 5,
    CRESGFF_FIELD_DWORD64 = 6,
    CRESGFF_FIELD_FLOAT = 8,
    CRESGFF_FIELD_CQELSTRING = 10,
    CRESGFF_FIELD_CRESREF = 11,
    CRESGFF_FIELD_CQELLOCSTRING = 12,
    CRESGFF_FIELD_VOID = 13,
    CRESGFF_FIELD_STRUCT = 14,
    CRESGFF_FIELD_LIST = 15,
    CRESGFF_FIELD_QUATERNION = 16,
    CRESGFF_FIELD_VECTOR = 17,
};

// One 12-byte field record as decoded from (or written to) the field array.
struct CResGFFField {
    uint32_t m_nType;
    uint32_t m_nLabelIndex;
    // The value itself for the small types, else an offset into the field-data
    // block, the struct index (14) or the offset of a list entry (15).
    uint32_t m_nDataOrDataOffset;
};

// One 12-byte struct record. With no field the data word is 0xFFFFFFFF, with
// one it is that field's index, with more it is the byte offset of the run of
// field indices in the field-index block.
struct CResGFFStruct {
    uint32_t m_nType;
    uint32_t m_nDataOrDataOffset;
    uint32_t m_nFieldCount;
};

// The 56-byte file header. Offsets count from the start of the file; the
// counts of the last three blocks are byte sizes.
struct CResGFFHeader {
    char m_pFileType[4];
    char m_pFileVersion[4];
    uint32_t m_nStructOffset;
    uint32_t m_nStructCount;
    uint32_t m_nFieldOffset;
    uint32_t m_nFieldCount;
    uint32_t m_nLabelOffset;
    uint32_t m_nLabelCount;
    uint32_t m_nFieldDataOffset;
    uint32_t m_nFieldDataCount;
    uint32_t m_nFieldIndicesOffset;
    uint32_t m_nFieldIndicesCount;
    uint32_t m_nListIndicesOffset;
    uint32_t m_nListIndicesCount;
};
