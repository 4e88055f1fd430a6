// Typed field reads. A value is found only when the first field of the label
// has exactly the asked type and its data lies within its block.
#include <bit>
#include <cstring>

#include "CResGFF.h"
#include "CResGFFBytes.h"
#include "CResGFFQuickRead.h"

// Answers typed reads of a struct's fields, by label text or by label handle, setting found and
// giving the caller's default when the field is missing, has another type or its data does not
// fit. Text reads go through FindTypedField to the general search. Handle reads first try
// ReadyFieldByHandle; if that cannot tell, an out-of-line Search method lets LearnReadyStruct
// check the struct, tries again and then falls back to the text reads' path. Small values come
// from the field record itself, larger ones from the data that GetDataField locates. The lookups
// by handle share a search hint, which they update although the reads are const.
inline const CResGFFField* CResGFF::FindTypedField(const CResStruct* s, LabelArg label, uint32_t type) const {
    if (label.handle != nullptr) {
        // Null here means undecided, not absent, so the search must follow. A field that is given
        // is the first of its label, so a wrong type settles the read as not found.
        if (const CResGFFField* field = QuickFieldByHandle(s, *label.handle)) {
            return field->m_nType == type ? field : nullptr;
        }
    }
    return FindField(s, label, type);
}

int CResGFF::ReadSmall(const CResStruct* s, LabelArg label, uint32_t type, uint32_t& value) const {
    const CResGFFField* field = FindTypedField(s, label, type);
    if (field == nullptr) {
        return 0;
    }
    // The raw 32-bit word; narrowing and sign are left to the typed reads. On failure value keeps
    // what the caller put there.
    value = field->m_nDataOrDataOffset;
    return 1;
}

// The field's data when at least minimum bytes of it lie within the block.
const uint8_t* CResGFF::FindData(const CResStruct* s, LabelArg label, uint32_t type, uint32_t minimum,
                                 uint32_t& remaining) const {
    const uint8_t* data = GetDataField(FindTypedField(s, label, type), remaining);
    // The minimum lets callers read the fixed part at once, and with 4 or more it keeps their
    // remaining - 4 from wrapping.
    return (data != nullptr && remaining >= minimum) ? data : nullptr;
}

// Takes a field already found by label alone, so the type is tested here. The field must not be
// null, and a type mismatch returns before remaining is written.
const uint8_t* CResGFF::DataOfField(const CResGFFField* field, uint32_t type, uint32_t minimum,
                                    uint32_t& remaining) const {
    if (field->m_nType != type) {
        return nullptr;
    }
    const uint8_t* data = GetDataField(field, remaining);
    return (data != nullptr && remaining >= minimum) ? data : nullptr;
}

// Kept out of line: the quick reads by handle stay free of a call's saved
// registers, and end in this as their last call. A struct first read here
// learns whether the quick reads may trust it from then on.
__attribute__((noinline)) uint32_t CResGFF::SearchSmall(const CResStruct* s, const CResGFFLabel& label,
                                                        uint32_t type, int& found, uint32_t def) const {
    if (LearnReadyStruct(s)) {
        // Even a ready struct can give null, because only the hinted position and the first field
        // are tried; the full search below then decides.
        if (const CResGFFField* field = ReadyFieldByHandle(s, label)) {
            found = field->m_nType == type;
            return found ? field->m_nDataOrDataOffset : def;
        }
    }
    uint32_t value = 0;
    found = ReadSmall(s, label, type, value);
    return found ? value : def;
}

// The counterpart of SearchSmall for values in the data block. Null covers a missing label, a
// wrong type and too few bytes alike.
__attribute__((noinline)) const uint8_t* CResGFF::SearchData(const CResStruct* s, const CResGFFLabel& label,
                                                             uint32_t type, uint32_t minimum,
                                                             uint32_t& remaining) const {
    if (LearnReadyStruct(s)) {
        if (const CResGFFField* field = ReadyFieldByHandle(s, label)) {
            return DataOfField(field, type, minimum, remaining);
        }
    }
    return FindData(s, label, type, minimum, remaining);
}

// A small value by handle: a struct checked at load answers from the field
// its ids name (of another type: not found); any other asks the search.
inline uint32_t CResGFF::ReadyOrSearchSmall(const CResStruct* s, const CResGFFLabel& label, uint32_t type,
                                            int& found, uint32_t def) const {
    // A hit moves the hint one position on, so reading fields in stored order hits at the first
    // try. After the last of three fields the hint is 3, which is out of range and restarts at 0,
    // as suits the next struct of a list.
    if (const CResGFFField* field = ReadyFieldByHandle(s, label)) {
        found = field->m_nType == type;
        return found ? field->m_nDataOrDataOffset : def;
    }
    return SearchSmall(s, label, type, found, def);
}

// Keeps the low 8 bits of the word: 0x00000178 reads as 0x78.
uint8_t CResGFF::ReadFieldBYTE(const CResStruct* s, const char* label, int& found, uint8_t def) const {
    uint32_t value = 0;
    found = ReadSmall(s, label, CRESGFF_FIELD_BYTE, value);
    return found ? static_cast<uint8_t>(value) : def;
}

char CResGFF::ReadFieldCHAR(const CResStruct* s, const char* label, int& found, char def) const {
    uint32_t value = 0;
    found = ReadSmall(s, label, CRESGFF_FIELD_CHAR, value);
    // Whether 0xFF becomes -1 or 255 depends on the platform's signedness of char.
    return found ? static_cast<char>(value & 0xFFu) : def;
}

uint16_t CResGFF::ReadFieldWORD(const CResStruct* s, const char* label, int& found, uint16_t def) const {
    uint32_t value = 0;
    found = ReadSmall(s, label, CRESGFF_FIELD_WORD, value);
    return found ? static_cast<uint16_t>(value) : def;
}

int16_t CResGFF::ReadFieldSHORT(const CResStruct* s, const char* label, int& found, int16_t def) const {
    uint32_t value = 0;
    found = ReadSmall(s, label, CRESGFF_FIELD_SHORT, value);
    // The low 16 bits are taken as two's complement, so 0xFFFE reads as -2.
    return found ? static_cast<int16_t>(value & 0xFFFFu) : def;
}

uint32_t CResGFF::ReadFieldDWORD(const CResStruct* s, const char* label, int& found, uint32_t def) const {
    uint32_t value = 0;
    found = ReadSmall(s, label, CRESGFF_FIELD_DWORD, value);
    return found ? value : def;
}

int32_t CResGFF::ReadFieldINT(const CResStruct* s, const char* label, int& found, int32_t def) const {
    uint32_t value = 0;
    found = ReadSmall(s, label, CRESGFF_FIELD_INT, value);
    return found ? static_cast<int32_t>(value) : def;
}

float CResGFF::ReadFieldFLOAT(const CResStruct* s, const char* label, int& found, float def) const {
    uint32_t value = 0;
    found = ReadSmall(s, label, CRESGFF_FIELD_FLOAT, value);
    if (!found) {
        return def;
    }
    float f;
    // The word holds the float's bit pattern, so the bits are copied and not converted: 0x3F800000
    // gives 1.0.
    std::memcpy(&f, &value, sizeof(f));
    return f;
}

// The default is widened to 32 bits on the way in and cut back here, which returns it unchanged.
uint8_t CResGFF::ReadFieldBYTE(const CResStruct* s, const CResGFFLabel& label, int& found, uint8_t def) const {
    return static_cast<uint8_t>(ReadyOrSearchSmall(s, label, CRESGFF_FIELD_BYTE, found, def));
}

uint16_t CResGFF::ReadFieldWORD(const CResStruct* s, const CResGFFLabel& label, int& found, uint16_t def) const {
    return static_cast<uint16_t>(ReadyOrSearchSmall(s, label, CRESGFF_FIELD_WORD, found, def));
}

uint32_t CResGFF::ReadFieldDWORD(const CResStruct* s, const CResGFFLabel& label, int& found, uint32_t def) const {
    return ReadyOrSearchSmall(s, label, CRESGFF_FIELD_DWORD, found, def);
}

// A negative default survives the trip through unsigned: -1 goes in as 0xFFFFFFFF and comes back
// as -1.
int32_t CResGFF::ReadFieldINT(const CResStruct* s, const CResGFFLabel& label, int& found, int32_t def) const {
    return static_cast<int32_t>(
        ReadyOrSearchSmall(s, label, CRESGFF_FIELD_INT, found, static_cast<uint32_t>(def)));
}

// The default travels as its bits, since the shared path returns a bare word. A value conversion
// would turn a default of 0.5 into 0.
float CResGFF::ReadFieldFLOAT(const CResStruct* s, const CResGFFLabel& label, int& found, float def) const {
    return std::bit_cast<float>(
        ReadyOrSearchSmall(s, label, CRESGFF_FIELD_FLOAT, found, std::bit_cast<uint32_t>(def)));
}

uint64_t CResGFF::ReadFieldDWORD64(const CResStruct* s, const char* label, int& found, uint64_t def) const {
    uint32_t remaining = 0;
    const uint8_t* data = FindData(s, label, CRESGFF_FIELD_DWORD64, 8, remaining);
    found = data != nullptr;
    // The low word is stored first: the bytes 01 00 00 00 02 00 00 00 give 0x0000000200000001.
    return found ? (static_cast<uint64_t>(GffGet32(data + 4)) << 32 | GffGet32(data)) : def;
}

CQelString CResGFF::ReadFieldCQelString(const CResStruct* s, const char* label, int& found,
                                        const CQelString& def) const {
    uint32_t remaining = 0;
    const uint8_t* data = FindData(s, label, CRESGFF_FIELD_CQELSTRING, 4, remaining);
    // The text follows a 4-byte length. With 10 bytes remaining a length of 6 fits and 7 is
    // refused; a length of 0 counts as found. The null test must stay first, as it also guards the
    // subtraction.
    found = data != nullptr && GffGet32(data) <= remaining - 4;
    if (!found) {
        return def;
    }
    return CQelString(reinterpret_cast<const char*>(data + 4), static_cast<int>(GffGet32(data)));
}

// The view points into the GFF's own data without a copy, so it must not outlive that block or a
// change to it. No terminating zero is promised after the text.
std::string_view CResGFF::ReadFieldStringView(const CResStruct* s, const char* label, int& found,
                                              std::string_view def) const {
    uint32_t remaining = 0;
    const uint8_t* data = FindData(s, label, CRESGFF_FIELD_CQELSTRING, 4, remaining);
    return StringViewOf(data, remaining, found, def);
}

std::string_view CResGFF::ReadFieldStringView(const CResStruct* s, const CResGFFLabel& label, int& found,
                                              std::string_view def) const {
    // Once a ready field is given there is no further search: a wrong type makes DataOfField
    // return null, which StringViewOf turns into the default.
    if (const CResGFFField* field = ReadyFieldByHandle(s, label)) {
        uint32_t remaining = 0;
        const uint8_t* data = DataOfField(field, CRESGFF_FIELD_CQELSTRING, 4, remaining);
        return StringViewOf(data, remaining, found, def);
    }
    return SearchStringView(s, label, found, def);
}

// The search's half of the read above, out of line so that the quick half
// keeps its values in registers.
__attribute__((noinline)) std::string_view CResGFF::SearchStringView(const CResStruct* s,
                                                                     const CResGFFLabel& label, int& found,
                                                                     std::string_view def) const {
    uint32_t remaining = 0;
    const uint8_t* data = SearchData(s, label, CRESGFF_FIELD_CQELSTRING, 4, remaining);
    return StringViewOf(data, remaining, found, def);
}

// The text at data (null when the field was not found) whose length fits
// the remaining bytes.
std::string_view CResGFF::StringViewOf(const uint8_t* data, uint32_t remaining, int& found,
                                       std::string_view def) {
    found = data != nullptr && GffGet32(data) <= remaining - 4;
    if (!found) {
        return def;
    }
    return std::string_view(reinterpret_cast<const char*>(data + 4), GffGet32(data));
}

// The substrings must fill the stated total exactly; none is read past it.
CQelLocString CResGFF::ReadFieldCQelLocString(const CResStruct* s, const char* label, int& found,
                                              const CQelLocString& def) const {
    uint32_t remaining = 0;
    const uint8_t* data = FindData(s, label, CRESGFF_FIELD_CQELLOCSTRING, 4, remaining);
    // Cleared up front so that each early return below reports not found; only the last step sets
    // it.
    found = 0;
    if (data == nullptr) {
        return def;
    }
    uint32_t total = GffGet32(data);
    // The total counts the bytes after itself and must cover at least the string reference and the
    // substring count, 8 bytes together.
    if (total > remaining - 4 || total < 8) {
        return def;
    }
    const uint8_t* body = data + 4;
    CQelLocString result;
    result.m_dwStrRef = GffGet32(body);
    uint32_t count = GffGet32(body + 4);
    // Kept in 64 bits so that a length near 0xFFFFFFFF cannot wrap the checks. One substring of 5
    // characters needs a total of 21: consumed goes from 8 to 8 + 8 + 5.
    uint64_t consumed = 8;
    for (uint32_t i = 0; i < count; ++i) {
        // A false count cannot run on for long, since each round uses at least 8 bytes of the
        // total.
        if (consumed + 8 > total) {
            return def;
        }
        uint32_t id = GffGet32(body + consumed);
        uint32_t length = GffGet32(body + consumed + 4);
        if (consumed + 8 + length > total) {
            return def;
        }
        CQelString text(reinterpret_cast<const char*>(body + consumed + 8), static_cast<int>(length));
        // The stored id packs two values: id 5 is passed on as 2 with flag 1, id 4 as 2 with flag
        // 0.
        result.AddString(static_cast<int>(id / 2), text, static_cast<unsigned char>(id % 2));
        consumed += 8ull + length;
    }
    // Bytes left over reject the whole value, and the substrings gathered so far are dropped with
    // result.
    if (consumed != total) {
        return def;
    }
    found = 1;
    return result;
}

Quaternion CResGFF::ReadFieldQuaternion(const CResStruct* s, const char* label, int& found,
                                        const Quaternion& def) const {
    uint32_t remaining = 0;
    const uint8_t* data = FindData(s, label, CRESGFF_FIELD_QUATERNION, 16, remaining);
    found = data != nullptr;
    if (!found) {
        return def;
    }
    // Four little-endian floats, handed to the constructor in stored order; the minimum of 16
    // bytes covers them.
    return Quaternion(GffGetFloat(data), GffGetFloat(data + 4), GffGetFloat(data + 8),
                      GffGetFloat(data + 12));
}

Vector CResGFF::ReadFieldVector(const CResStruct* s, const char* label, int& found, const Vector& def) const {
    uint32_t remaining = 0;
    return VectorOf(FindData(s, label, CRESGFF_FIELD_VECTOR, 12, remaining), found, def);
}

Vector CResGFF::ReadFieldVector(const CResStruct* s, const CResGFFLabel& label, int& found,
                                const Vector& def) const {
    // As with the string view, a ready field of another type ends in the default and does not
    // start a search.
    if (const CResGFFField* field = ReadyFieldByHandle(s, label)) {
        uint32_t remaining = 0;
        return VectorOf(DataOfField(field, CRESGFF_FIELD_VECTOR, 12, remaining), found, def);
    }
    return SearchVector(s, label, found, def);
}

// Kept out of line like the other Search methods, so the ready path above stays short.
__attribute__((noinline)) Vector CResGFF::SearchVector(const CResStruct* s, const CResGFFLabel& label,
                                                       int& found, const Vector& def) const {
    uint32_t remaining = 0;
    return VectorOf(SearchData(s, label, CRESGFF_FIELD_VECTOR, 12, remaining), found, def);
}

// The three floats at data, which holds 12 bytes; def when data is null.
Vector CResGFF::VectorOf(const uint8_t* data, int& found, const Vector& def) {
    found = data != nullptr;
    if (!found) {
        return def;
    }
    return Vector(GffGetFloat(data), GffGetFloat(data + 4), GffGetFloat(data + 8));
}

// Returns buffer on success and def otherwise. A value longer than the buffer is cut but still
// found: with 100 stored bytes and room for 64, 64 are copied and storedLength gets 100, which is
// how a caller notices. A bufferSize of 0 with a non-null buffer therefore asks for the length
// alone.
void* CResGFF::ReadFieldVOID(const CResStruct* s, void* buffer, uint32_t bufferSize, const char* label,
                             int& found, void* def, uint32_t* storedLength) const {
    // Zeroed first, so a failed read never leaves an old length behind.
    if (storedLength != nullptr) {
        *storedLength = 0;
    }
    uint32_t remaining = 0;
    // A null buffer skips the lookup and counts as not found.
    const uint8_t* data = buffer != nullptr ? FindData(s, label, CRESGFF_FIELD_VOID, 4, remaining) : nullptr;
    found = data != nullptr && GffGet32(data) <= remaining - 4;
    if (!found) {
        return def;
    }
    uint32_t length = GffGet32(data);
    if (storedLength != nullptr) {
        *storedLength = length;
    }
    std::memcpy(buffer, data + 4, length < bufferSize ? length : bufferSize);
    return buffer;
}
