// Typed field writes and the addition of nested structs and lists. Each write
// adds a new field; none replaces a field of the same label.
#include <cstring>

#include "CQelLocStringInternal.h"
#include "CResGFF.h"
#include "CResGFFBytes.h"

namespace {
// All bits set stands for "no offset" when AddDataField or AddDataLayoutList is asked for a new
// block, and it is also the index that marks a failed AddStruct.
constexpr uint32_t kResGFFWriteNone = 0xFFFFFFFFu;
}

// Stores a value of at most 32 bits in the field entry itself, so nothing is added to the
// field-data block. The typed writers for small values widen their argument to 32 bits and end
// here.
int CResGFF::WriteSmall(const CResStruct* s, const char* label, uint32_t type, uint32_t value) {
    if (s == nullptr || label == nullptr) {
        return 0;
    }
    CResGFFField* field = AddField(s, label, type);
    if (field == nullptr) {
        return 0;
    }
    field->m_nDataOrDataOffset = value;
    return 1;
}

// Adds a field whose data is length new bytes at the end of the field-data
// block and returns them; null on failure.
uint8_t* CResGFF::AddFieldData(const CResStruct* s, const char* label, uint32_t type, uint32_t length) {
    if (s == nullptr || label == nullptr) {
        return nullptr;
    }
    CResGFFField* field = AddField(s, label, type);
    if (field == nullptr) {
        return nullptr;
    }
    // No old offset and an old length of 0 ask for a new block rather than the growth of an
    // existing one.
    uint8_t* data = AddDataField(kResGFFWriteNone, 0, length);
    if (data == nullptr) {
        return nullptr;
    }
    // The field array does not move while field data is added.
    field->m_nDataOrDataOffset = static_cast<uint32_t>(data - m_pFieldData);
    return data;
}

int CResGFF::WriteFieldBYTE(const CResStruct* s, uint8_t value, const char* label) {
    return WriteSmall(s, label, CRESGFF_FIELD_BYTE, value);
}

int CResGFF::WriteFieldCHAR(const CResStruct* s, char value, const char* label) {
    // Going through int32_t extends the sign over all 32 bits before the value is stored as
    // unsigned.
    return WriteSmall(s, label, CRESGFF_FIELD_CHAR, static_cast<uint32_t>(static_cast<int32_t>(value)));
}

int CResGFF::WriteFieldWORD(const CResStruct* s, uint16_t value, const char* label) {
    return WriteSmall(s, label, CRESGFF_FIELD_WORD, value);
}

int CResGFF::WriteFieldSHORT(const CResStruct* s, int16_t value, const char* label) {
    // The sign is extended here too: -2 is stored as 0xFFFFFFFE, not 0x0000FFFE.
    return WriteSmall(s, label, CRESGFF_FIELD_SHORT, static_cast<uint32_t>(static_cast<int32_t>(value)));
}

int CResGFF::WriteFieldDWORD(const CResStruct* s, uint32_t value, const char* label) {
    return WriteSmall(s, label, CRESGFF_FIELD_DWORD, value);
}

int CResGFF::WriteFieldINT(const CResStruct* s, int32_t value, const char* label) {
    return WriteSmall(s, label, CRESGFF_FIELD_INT, static_cast<uint32_t>(value));
}

int CResGFF::WriteFieldFLOAT(const CResStruct* s, float value, const char* label) {
    uint32_t bits;
    // Copies the bit pattern instead of converting the number: 1.0f is stored as 0x3F800000, where
    // a cast would store 1.
    std::memcpy(&bits, &value, sizeof(bits));
    return WriteSmall(s, label, CRESGFF_FIELD_FLOAT, bits);
}

int CResGFF::WriteFieldDWORD64(const CResStruct* s, uint64_t value, const char* label) {
    uint8_t* data = AddFieldData(s, label, CRESGFF_FIELD_DWORD64, 8);
    if (data == nullptr) {
        return 0;
    }
    // The low half goes first: 0x0000000100000002 is written as 2, then 1.
    GffPut32(data, static_cast<uint32_t>(value));
    GffPut32(data + 4, static_cast<uint32_t>(value >> 32));
    return 1;
}

int CResGFF::WriteFieldCQelString(const CResStruct* s, const CQelString& value, const char* label) {
    uint32_t length = static_cast<uint32_t>(std::strlen(value.CStr()));
    // The text follows a 32-bit length and has no terminator, so "abc" takes 7 bytes.
    uint8_t* data = AddFieldData(s, label, CRESGFF_FIELD_CQELSTRING, 4 + length);
    if (data == nullptr) {
        return 0;
    }
    GffPut32(data, length);
    std::memcpy(data + 4, value.CStr(), length);
    return 1;
}

// Works in two passes: the first adds up the size, since the block must be requested whole, and
// the second fills it. The 8 bytes counted at the start are the string reference and the string
// count; each string then adds 8 bytes for its id and length, plus its text.
int CResGFF::WriteFieldCQelLocString(const CResStruct* s, const CQelLocString& value, const char* label) {
    uint32_t count = static_cast<uint32_t>(value.GetStringCount());
    uint64_t total = 8;
    for (uint32_t i = 0; i < count; ++i) {
        total += 8ull + static_cast<uint32_t>(value.GetStringLength(i));
    }
    // The sum is kept in 64 bits and capped at 0x7FFFFFFF, so the narrowing casts below lose
    // nothing.
    if (total + 4 > kResGFFWriteNone / 2) {
        return 0;
    }
    uint8_t* data = AddFieldData(s, label, CRESGFF_FIELD_CQELLOCSTRING, static_cast<uint32_t>(total + 4));
    if (data == nullptr) {
        return 0;
    }
    // The stored total leaves out its own 4 bytes: one string of 5 characters gives 8 + 8 + 5 = 21
    // in a block of 25 bytes.
    GffPut32(data, static_cast<uint32_t>(total));
    GffPut32(data + 4, value.m_dwStrRef);
    GffPut32(data + 8, count);
    uint8_t* p = data + 12;
    for (uint32_t i = 0; i < count; ++i) {
        int language = 0;
        unsigned char gender = 0;
        CQelString text;
        value.GetString(i, &language, &text, &gender);
        // The length comes from the same call as in the sizing pass, so that p ends exactly at the
        // end of the block.
        uint32_t length = static_cast<uint32_t>(value.GetStringLength(i));
        // Language and gender share one id, with gender in the lowest bit: language 3 with gender
        // 1 gives 7.
        GffPut32(p, static_cast<uint32_t>(language) * 2u + gender);
        GffPut32(p + 4, length);
        std::memcpy(p + 8, text.CStr(), length);
        p += 8 + length;
    }
    return 1;
}

int CResGFF::WriteFieldVOID(const CResStruct* s, const void* bytes, uint32_t length, const char* label) {
    // A null pointer is accepted only with length 0, which stores just the length; the copy below
    // is skipped then because memcpy must not be given null.
    if (bytes == nullptr && length > 0) {
        return 0;
    }
    uint8_t* data = AddFieldData(s, label, CRESGFF_FIELD_VOID, 4 + length);
    if (data == nullptr) {
        return 0;
    }
    GffPut32(data, length);
    if (length > 0) {
        std::memcpy(data + 4, bytes, length);
    }
    return 1;
}

int CResGFF::WriteFieldQuaternion(const CResStruct* s, const Quaternion& value, const char* label) {
    uint8_t* data = AddFieldData(s, label, CRESGFF_FIELD_QUATERNION, 16);
    if (data == nullptr) {
        return 0;
    }
    // The order in the data is w, x, y, z, with w first.
    GffPutFloat(data, value.w);
    GffPutFloat(data + 4, value.x);
    GffPutFloat(data + 8, value.y);
    GffPutFloat(data + 12, value.z);
    return 1;
}

int CResGFF::WriteFieldVector(const CResStruct* s, const Vector& value, const char* label) {
    uint8_t* data = AddFieldData(s, label, CRESGFF_FIELD_VECTOR, 12);
    if (data == nullptr) {
        return 0;
    }
    GffPutFloat(data, value.x);
    GffPutFloat(data + 4, value.y);
    GffPutFloat(data + 8, value.z);
    return 1;
}

int CResGFF::AddStructToStruct(CResStruct* out, const CResStruct* parent, const char* label,
                               uint32_t structType) {
    if (out == nullptr || parent == nullptr || label == nullptr) {
        return 0;
    }
    CResGFFField* field = AddField(parent, label, CRESGFF_FIELD_STRUCT);
    if (field == nullptr) {
        return 0;
    }
    // The new struct moves the struct array, not the field array.
    uint32_t index = AddStruct(structType);
    if (index == kResGFFWriteNone) {
        return 0;
    }
    // A struct field holds the index of the struct itself, not an offset into a data block. The
    // out handle is filled only here, so a failed call leaves it as it was.
    field->m_nDataOrDataOffset = index;
    out->m_nStructIndex = index;
    return 1;
}

int CResGFF::AddList(CResList* out, const CResStruct* parent, const char* label) {
    if (out == nullptr || parent == nullptr || label == nullptr) {
        return 0;
    }
    CResGFFField* field = AddField(parent, label, CRESGFF_FIELD_LIST);
    if (field == nullptr) {
        return 0;
    }
    // An empty list is 4 bytes long: a count of 0 with no indices after it.
    uint8_t* entry = AddDataLayoutList(kResGFFWriteNone, 0, 4);
    if (entry == nullptr) {
        return 0;
    }
    GffPut32(entry, 0);
    // List fields count their offset from m_pListIndices, not from m_pFieldData as the other
    // block-stored types do.
    field->m_nDataOrDataOffset = static_cast<uint32_t>(entry - m_pListIndices);
    // The handle names the struct that owns the list, together with label and position, so that
    // AddListElement can find the field again.
    out->m_nStructIndex = parent->m_nStructIndex;
    GffMakeLabel(label, out->m_pLabel);
    out->m_nPosition = PositionOfField(GetStruct(parent), field);
    return 1;
}

int CResGFF::AddListElement(CResStruct* out, const CResList* list, uint32_t structType) {
    if (out == nullptr || list == nullptr) {
        return 0;
    }
    // Must run before the lookup: found is turned into an index by subtracting m_pField, which
    // works only if both belong to the same array.
    PrepareWrite();
    uint32_t remaining = 0;
    const uint8_t* entry = nullptr;
    const CResGFFField* found = FindListField(list, remaining, entry);
    if (found == nullptr) {
        return 0;
    }
    CResGFFField* field = &m_pField[found - m_pField];
    uint32_t n = GffGet32(entry);
    // A list of n entries takes 4 * (n + 1) bytes, count included, so 3 entries need 16. The
    // 64-bit sum keeps a huge count from wrapping round to a small size.
    if (4ull * (n + 1ull) > remaining) {
        return 0;
    }
    // Grows the list by one index: with n = 3, from 16 to 20 bytes.
    uint8_t* grown = AddDataLayoutList(field->m_nDataOrDataOffset, 4 * (n + 1), 4 * (n + 2));
    if (grown == nullptr) {
        return 0;
    }
    // The grown list may lie elsewhere, so the field's offset is set again before anything else
    // can fail.
    field->m_nDataOrDataOffset = static_cast<uint32_t>(grown - m_pListIndices);
    uint32_t index = AddStruct(structType);
    if (index == kResGFFWriteNone) {
        return 0;
    }
    // AddStruct does not move the list-index block.
    GffPut32(grown, n + 1);
    GffPut32(grown + 4 * (n + 1), index);
    out->m_nStructIndex = index;
    return 1;
}
