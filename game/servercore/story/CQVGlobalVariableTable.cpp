/*
 * Keeps named story variables of four types in fixed arrays and moves them to and from a GFF file.
 * A name hashes to a slot of an open-addressed table, and the slot's packed code gives the type
 * and the index into that type's array; getters and setters follow this path. A name must be
 * declared before it can be read or set. Saved names and values pair by position. With the name
 * lists the reader places values by name, without them by walking the slots as the writer did.
 */
#include "CQVGlobalVariableTable.h"

#include <atomic>
#include <cstring>

#include "C2DA.h"
#include "CResGFF.h"
#include "CResRef.h"
#include "QelNames.h"

namespace {

const char* const kTypeWords[CQVGlobalVariableTable::NUM_TYPES] = {"BOOLEAN", "NUMBER", "LOCATION", "STRING"};
// Capacities in type-number order: 900, 1000, 100 and 5. Together they make 2005, fewer than the
// 2365 slots, so names added through Declare never fill the table and a probe for a missing name
// meets a free slot.
const uint32_t kLimits[CQVGlobalVariableTable::NUM_TYPES] = {
    CQVGlobalVariableTable::kMaxBooleans, CQVGlobalVariableTable::kMaxNumbers,
    CQVGlobalVariableTable::kMaxLocations, CQVGlobalVariableTable::kMaxStrings};
const char* const kCatLists[CQVGlobalVariableTable::NUM_TYPES] = {"CatBoolean", "CatNumber", "CatLocation",
                                                                  "CatString"};
const uint16_t kGlobalsResourceType = 0;

// Folds ASCII letters only, whatever the locale. Hash and SameName must fold alike, or two
// spellings of one name would start probing at different slots.
unsigned char Upper(unsigned char c) {
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

// Case-insensitive equality of a slot's name and a name.
bool SameName(const char* slot, const char* name) {
    for (;; ++slot, ++name) {
        if (Upper(static_cast<unsigned char>(*slot)) != Upper(static_cast<unsigned char>(*name))) {
            return false;
        }
        if (*slot == 0) {
            return true;
        }
    }
}

// Undoes the packing of AddIdentifier: type 2 with index 5 is stored as 0x8005, which gives 2 here
// and 5 from IndexOf. Two bits cannot exceed 3, so the result always fits an array of NUM_TYPES.
unsigned TypeOf(uint16_t code) {
    return code >> 14;
}

int IndexOf(uint16_t code) {
    return code & 0x3FFF;
}

// Writes the float's bit pattern lowest byte first whatever the machine's byte order: 1.0f is
// 0x3F800000 and becomes 00 00 80 3F. GetFloat must stay its exact inverse.
void PutFloat(unsigned char* out, float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<unsigned char>(bits >> (8 * i));
    }
}

float GetFloat(const unsigned char* in) {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) {
        bits |= static_cast<uint32_t>(in[i]) << (8 * i);
    }
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// A record is 24 bytes: position at offsets 0, 4 and 8, orientation at 12, 16 and 20. GetLocation
// uses the same offsets, so both must change together.
void PutLocation(unsigned char* record, const CScriptLocation& location) {
    const float values[6] = {location.m_vPosition.x,    location.m_vPosition.y,    location.m_vPosition.z,
                             location.m_vOrientation.x, location.m_vOrientation.y, location.m_vOrientation.z};
    for (int i = 0; i < 6; ++i) {
        PutFloat(record + 4 * i, values[i]);
    }
}

void GetLocation(const unsigned char* record, CScriptLocation& location) {
    location.m_vPosition = Vector(GetFloat(record), GetFloat(record + 4), GetFloat(record + 8));
    location.m_vOrientation = Vector(GetFloat(record + 12), GetFloat(record + 16), GetFloat(record + 20));
}

// Serials of the tables made so far; 0 is never a table's.
std::atomic<uint32_t> g_nTableSerials{0};

}  // namespace

// Holding area between ReadValues and StoreSaved. Its entries are in file order, so a position
// here is not the value index in the table.
struct CQVGlobalVariableTable::SavedValues {
    unsigned char booleans[kBooleanBytes];
    unsigned char numbers[kMaxNumbers];
    unsigned char locations[kLocationBytes];
    CQelString strings[kMaxStrings];
    int present[NUM_TYPES];  // whether each value field is in the file
};

// The pre-increment makes the first serial 1, so a handle whose stamp is still 0 matches no table
// and gets looked up.
CQVGlobalVariableTable::CQVGlobalVariableTable() : m_nSerial(++g_nTableSerials) {
    std::memset(m_aIdentifiers, 0, sizeof(m_aIdentifiers));
    std::memset(m_aBooleans, 0, sizeof(m_aBooleans));
    std::memset(m_aNumbers, 0, sizeof(m_aNumbers));
    std::memset(m_nCounts, 0, sizeof(m_nCounts));
    // Builds the byte-wise table for the reflected CRC-32 polynomial: entry i is i after eight
    // one-bit steps. Hash needs it before the first lookup.
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) {
            c = (c & 1) != 0 ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        }
        m_aCrcTable[i] = c;
    }
}

CQVGlobalVariableTable::~CQVGlobalVariableTable() = default;

int CQVGlobalVariableTable::Hash(const CQelString& name) const {
    return Hash(name.CStr());
}

// Runs the CRC over the upper-cased bytes, starting from 0 and without a final inversion. For "a"
// or "A" it ends as table entry 0x41, which is 0x01DB7106 or 31158534, and modulo 2365 the home
// slot is 2024. Any change here reorders the slots, on which files without name lists depend.
int CQVGlobalVariableTable::Hash(const char* name) const {
    uint32_t hash = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p != 0; ++p) {
        hash = (hash >> 8) ^ m_aCrcTable[(hash ^ Upper(*p)) & 0xFF];
    }
    return static_cast<int>(hash % kNumSlots);
}

int CQVGlobalVariableTable::FindIdentifierIndex(const CQelString& name) const {
    return FindIdentifierIndex(name.CStr());
}

// Probes upwards from the home slot, wrapping after 2364. Stopping at a free slot is right because
// names are never removed, so no gap can open in front of a name stored further on.
int CQVGlobalVariableTable::FindIdentifierIndex(const char* name) const {
    const int home = Hash(name);
    int slot = home;
    do {
        const Identifier& id = m_aIdentifiers[slot];
        if (id.m_szName[0] == 0) {
            return -1;
        }
        if (SameName(id.m_szName, name)) {
            return slot;
        }
        slot = slot + 1 == kNumSlots ? 0 : slot + 1;
    } while (slot != home);
    return -1;
}

// Checks neither duplicates nor the type's limit; Declare does both first. A second equal name
// would be unreachable, since a search stops at the first.
int CQVGlobalVariableTable::AddIdentifier(const CQelString& name, unsigned type, unsigned index) {
    const int home = Hash(name);
    int slot = home;
    while (m_aIdentifiers[slot].m_szName[0] != 0) {
        slot = slot + 1 == kNumSlots ? 0 : slot + 1;
        if (slot == home) {
            return -1;
        }
    }
    Identifier& id = m_aIdentifiers[slot];
    std::strncpy(id.m_szName, name.CStr(), kMaxNameLength);
    id.m_szName[kMaxNameLength] = 0;
    id.m_nCode = static_cast<uint16_t>(((type & 3) << 14) | (index & 0x3FFF));
    // The count is half of the handle stamp, so raising it makes handles made earlier on this
    // table look their name up again.
    ++m_nIdentifiers;
    return slot;
}

// Index 0 is the highest bit of byte 0. Index 10 is byte 1 with mask 0x80 >> 2, that is 0x20;
// GetBit shifts the same bit down by 5.
void CQVGlobalVariableTable::SetBit(unsigned char* bits, int index, int value) {
    const unsigned char mask = static_cast<unsigned char>(0x80 >> (index % 8));
    if (value != 0) {
        bits[index / 8] |= mask;
    } else {
        bits[index / 8] &= static_cast<unsigned char>(~mask);
    }
}

int CQVGlobalVariableTable::GetBit(const unsigned char* bits, int index) {
    return (bits[index / 8] >> (7 - index % 8)) & 1;
}

int CQVGlobalVariableTable::Declare(const char* name, unsigned type) {
    const int length = static_cast<int>(std::strlen(name));
    // The type test must stand first, since a type above 3 would index past the ends of m_nCounts
    // and kLimits.
    if (type >= NUM_TYPES || length == 0 || length > kMaxNameLength || FindIdentifierIndex(name) >= 0 ||
        m_nCounts[type] >= kLimits[type]) {
        return 0;
    }
    // The current count becomes the new variable's value index, so indexes run from 0 without
    // gaps; the count is raised only once the name is stored.
    if (AddIdentifier(CQelString(name), type, m_nCounts[type]) < 0) {
        return 0;
    }
    ++m_nCounts[type];
    return 1;
}

int CQVGlobalVariableTable::Declare(const CQelString& name, const CQelString& typeWord) {
    const int length = static_cast<int>(std::strlen(name.CStr()));
    if (length == 0 || length > kMaxNameLength || FindIdentifierIndex(name) >= 0) {
        return 0;
    }
    for (unsigned type = 0; type < NUM_TYPES; ++type) {
        if (typeWord.CompareNoCase(kTypeWords[type])) {
            return Declare(name.CStr(), type);
        }
    }
    return 0;
}

void CQVGlobalVariableTable::ReadCatalogue(const CResRef& catalogue) {
    C2DA table(catalogue);
    if (table.Load2DArray()) {
        DeclareCatalogue(table);
    }
}

void CQVGlobalVariableTable::DeclareCatalogue(const C2DA& table) {
    const CQelString nameColumn("Name");
    const CQelString typeColumn("Type");
    for (int row = 0; row < table.GetNumRows(); ++row) {
        CQelString name;
        CQelString type;
        if (!table.GetCQelStringEntry(row, nameColumn, &name) || name.CStr()[0] == 0 ||
            std::strlen(name.CStr()) > static_cast<size_t>(kMaxNameLength) ||
            !table.GetCQelStringEntry(row, typeColumn, &type)) {
            continue;
        }
        Declare(name, type);
    }
}

// First step of the getters and setters. The index is written only on a match, and a name of
// another type counts as not found.
int CQVGlobalVariableTable::FindTyped(const CQelString& name, unsigned type, int& index) const {
    const int slot = FindIdentifierIndex(name);
    if (slot < 0 || TypeOf(m_aIdentifiers[slot].m_nCode) != type) {
        return -1;
    }
    index = IndexOf(m_aIdentifiers[slot].m_nCode);
    return slot;
}

int CQVGlobalVariableTable::GetValueBoolean(const CQelString& name, int& value) const {
    value = 0;
    int index = 0;
    // AddIdentifier is public and can store an index up to 16383, so the bound is tested again
    // before the array is touched.
    if (FindTyped(name, TYPE_BOOLEAN, index) < 0 || index >= kMaxBooleans) {
        return 0;
    }
    value = GetBit(m_aBooleans, index);
    return 1;
}

int CQVGlobalVariableTable::GetValueNumber(const CQelString& name, char& value) const {
    value = 0;
    int index = 0;
    if (FindTyped(name, TYPE_NUMBER, index) < 0 || index >= kMaxNumbers) {
        return 0;
    }
    value = static_cast<char>(m_aNumbers[index]);
    return 1;
}

// The stamp holds the serial in its high 32 bits and the number of names in the low 32: table 3
// with 40 names gives 0x300000028. While it matches, the name is not examined, so a handle must
// stay with one name. A failed lookup is kept too, as index -1.
int CQVGlobalVariableTable::GetValueNumber(const CQelString& name, uint64_t& stamp, int& index, char& value) const {
    const uint64_t now = static_cast<uint64_t>(m_nSerial) << 32 | m_nIdentifiers;
    if (stamp != now) {
        int found = 0;
        index = FindTyped(name, TYPE_NUMBER, found) < 0 || found >= kMaxNumbers ? -1 : found;
        stamp = now;
    }
    value = index >= 0 ? static_cast<char>(m_aNumbers[index]) : 0;
    return index >= 0;
}

int CQVGlobalVariableTable::GetValueLocation(const CQelString& name, CScriptLocation& value) const {
    int index = 0;
    if (FindTyped(name, TYPE_LOCATION, index) < 0 || index >= kMaxLocations) {
        return 0;
    }
    value.CopyScriptLocation(&m_aLocations[index]);
    return 1;
}

int CQVGlobalVariableTable::GetValueString(const CQelString& name, CQelString& value) const {
    int index = 0;
    if (FindTyped(name, TYPE_STRING, index) < 0 || index >= kMaxStrings) {
        return 0;
    }
    value = m_aStrings[index];
    return 1;
}

int CQVGlobalVariableTable::SetValueBoolean(const CQelString& name, int value) {
    int index = 0;
    if (FindTyped(name, TYPE_BOOLEAN, index) < 0 || index >= kMaxBooleans) {
        return 0;
    }
    SetBit(m_aBooleans, index, value);
    return 1;
}

int CQVGlobalVariableTable::SetValueNumber(const CQelString& name, char value) {
    int index = 0;
    if (FindTyped(name, TYPE_NUMBER, index) < 0 || index >= kMaxNumbers) {
        return 0;
    }
    m_aNumbers[index] = static_cast<signed char>(value);
    return 1;
}

int CQVGlobalVariableTable::SetValueLocation(const CQelString& name, const CScriptLocation& value) {
    int index = 0;
    if (FindTyped(name, TYPE_LOCATION, index) < 0 || index >= kMaxLocations) {
        return 0;
    }
    m_aLocations[index].CopyScriptLocation(&value);
    return 1;
}

int CQVGlobalVariableTable::SetValueString(const CQelString& name, const CQelString& value) {
    int index = 0;
    if (FindTyped(name, TYPE_STRING, index) < 0 || index >= kMaxStrings) {
        return 0;
    }
    m_aStrings[index] = value;
    return 1;
}

int CQVGlobalVariableTable::WriteTable(const CQelString& path, int withCatalogue) {
    CResGFF gff;
    CResStruct top;
    if (!gff.CreateGFFFile(&top, "GVT ", "V2.0")) {
        return 0;
    }
    WriteFields(&gff, &top, withCatalogue);
    return gff.WriteGFFFile(path, kGlobalsResourceType);
}

// Walks the slots once and packs the values of each type in slot order, so file position k is not
// the table index: a NUMBER with index 7 that is met first goes to position 0. Name and value come
// from the same step, so entry k of a name list belongs to value k.
void CQVGlobalVariableTable::WriteFields(CResGFF* out, CResStruct* outTop, int withCatalogue) const {
    CResGFF& gff = *out;
    CResStruct& top = *outTop;
    CResList catalogue[NUM_TYPES];
    if (withCatalogue) {
        for (int type = 0; type < NUM_TYPES; ++type) {
            gff.AddList(&catalogue[type], &top, kCatLists[type]);
        }
    }
    unsigned char booleans[kBooleanBytes] = {};
    unsigned char numbers[kMaxNumbers] = {};
    unsigned char locations[kLocationBytes] = {};
    const CQelString* strings[kMaxStrings] = {};
    int met[NUM_TYPES] = {};
    for (const Identifier& id : m_aIdentifiers) {
        if (id.m_szName[0] == 0) {
            continue;
        }
        const unsigned type = TypeOf(id.m_nCode);
        const int index = IndexOf(id.m_nCode);
        const int k = met[type];
        // This skip comes before the count and before the name is written, so neither a name nor a
        // value is stored without its partner.
        if (k >= static_cast<int>(kLimits[type]) || index >= static_cast<int>(kLimits[type])) {
            continue;
        }
        ++met[type];
        switch (type) {
            case TYPE_BOOLEAN:
                SetBit(booleans, k, GetBit(m_aBooleans, index));
                break;
            case TYPE_NUMBER:
                numbers[k] = static_cast<unsigned char>(m_aNumbers[index]);
                break;
            case TYPE_LOCATION:
                PutLocation(locations + k * kLocationRecordBytes, m_aLocations[index]);
                break;
            default:
                strings[k] = &m_aStrings[index];
                break;
        }
        if (withCatalogue) {
            CResStruct element;
            gff.AddListElement(&element, &catalogue[type], 0);
            gff.WriteFieldCQelString(&element, CQelString(id.m_szName), "Name");
        }
    }
    // The division plus one covers the bits used: no booleans give 1 byte, 8 give 2, and 900 give
    // 113, exactly the buffer's size.
    gff.WriteFieldVOID(&top, booleans, static_cast<uint32_t>(met[TYPE_BOOLEAN] / 8 + 1), "ValBoolean");
    gff.WriteFieldVOID(&top, numbers, static_cast<uint32_t>(met[TYPE_NUMBER]), "ValNumber");
    gff.WriteFieldVOID(&top, locations, kLocationBytes, "ValLocation");
    CResList stringList;
    gff.AddList(&stringList, &top, "ValString");
    for (int k = 0; k < met[TYPE_STRING]; ++k) {
        CResStruct element;
        gff.AddListElement(&element, &stringList, 0);
        gff.WriteFieldCQelString(&element, *strings[k], "String");
    }
}

// Fills the buffers in file order and notes in present which fields exist. String elements beyond
// the fifth are ignored. The strings are not reset here, so callers pass a freshly made
// SavedValues.
void CQVGlobalVariableTable::ReadValues(CResGFF* gff, CResStruct& top, SavedValues& values) {
    std::memset(values.booleans, 0, sizeof(values.booleans));
    std::memset(values.numbers, 0, sizeof(values.numbers));
    std::memset(values.locations, 0, sizeof(values.locations));
    int found = 0;
    gff->ReadFieldVOID(&top, values.booleans, kBooleanBytes, "ValBoolean", values.present[TYPE_BOOLEAN]);
    gff->ReadFieldVOID(&top, values.numbers, kMaxNumbers, "ValNumber", values.present[TYPE_NUMBER]);
    gff->ReadFieldVOID(&top, values.locations, kLocationBytes, "ValLocation", values.present[TYPE_LOCATION]);
    CResList list;
    values.present[TYPE_STRING] = gff->GetList(&list, &top, "ValString");
    if (values.present[TYPE_STRING]) {
        const uint32_t count = gff->GetListCount(&list);
        for (uint32_t k = 0; k < count && k < static_cast<uint32_t>(kMaxStrings); ++k) {
            CResStruct element;
            if (gff->GetListElement(&element, &list, k)) {
                values.strings[k] = gff->ReadFieldCQelString(&element, "String", found);
            }
        }
    }
}

// Moves the value at file position k to the table's index. Neither number is checked, so callers
// must keep both below the type's limit.
void CQVGlobalVariableTable::StoreSaved(unsigned type, int index, const SavedValues& values, int k) {
    switch (type) {
        case TYPE_BOOLEAN:
            SetBit(m_aBooleans, index, GetBit(values.booleans, k));
            break;
        case TYPE_NUMBER:
            m_aNumbers[index] = static_cast<signed char>(values.numbers[k]);
            break;
        case TYPE_LOCATION:
            GetLocation(values.locations + k * kLocationRecordBytes, m_aLocations[index]);
            break;
        default:
            m_aStrings[index] = values.strings[k];
            break;
    }
}

void CQVGlobalVariableTable::ClearValues() {
    std::memset(m_aBooleans, 0, sizeof(m_aBooleans));
    std::memset(m_aNumbers, 0, sizeof(m_aNumbers));
    for (CScriptLocation& location : m_aLocations) {
        location.m_vPosition = Vector(0.0f, 0.0f, 0.0f);
        location.m_vOrientation = Vector(0.0f, 0.0f, 0.0f);
    }
    for (CQelString& text : m_aStrings) {
        text = CQelString();
    }
}

int CQVGlobalVariableTable::IndexForSavedName(const CQelString& name, unsigned type) {
    const int length = static_cast<int>(std::strlen(name.CStr()));
    if (length == 0 || length > kMaxNameLength) {
        return -1;
    }
    int slot = FindIdentifierIndex(name);
    if (slot < 0) {
        if (!Declare(name.CStr(), type)) {
            return -1;
        }
        slot = FindIdentifierIndex(name);
    }
    // A name declared with another type is refused: a saved NUMBER must not be stored through the
    // index of a BOOLEAN.
    if (slot < 0 || TypeOf(m_aIdentifiers[slot].m_nCode) != type) {
        return -1;
    }
    const int index = IndexOf(m_aIdentifiers[slot].m_nCode);
    return index < static_cast<int>(kLimits[type]) ? index : -1;
}

// Clears everything first, so a variable the file does not name ends as zero or empty. Position
// pairs a name with its value and the name decides where it goes, so the slot order at writing
// does not matter.
void CQVGlobalVariableTable::ReadTableWithCatalogue(CResGFF* gff, CResStruct& top) {
    ClearValues();
    SavedValues* values = new SavedValues();
    ReadValues(gff, top, *values);
    for (unsigned type = 0; type < NUM_TYPES; ++type) {
        // The names pair with values only when the value field is there.
        CResList names;
        if (!values->present[type]) {
            continue;
        }
        if (!gff->GetList(&names, &top, kCatLists[type])) {
            continue;
        }
        const uint32_t count = gff->GetListCount(&names);
        // Elements past the capacity of the value buffer hold no value.
        for (uint32_t k = 0; k < count && k < kLimits[type]; ++k) {
            CResStruct element;
            if (!gff->GetListElement(&element, &names, k)) {
                // The position still moves on, so a lost name uses up its own value and the later
                // names keep theirs.
                continue;
            }
            int found = 0;
            const CQelString name = gff->ReadFieldCQelString(&element, "Name", found);
            const int index = IndexForSavedName(name, type);
            if (index >= 0) {
                StoreSaved(type, index, *values, static_cast<int>(k));
            }
        }
    }
    delete values;
}

// Pairs by position alone, so the table must hold its names in the slot order they had when the
// file was written. With saved number bytes 5 and 0xFE, the first two NUMBER slots met get 5 and
// -2, and further ones get 0 from the zeroed buffer, which is why no ClearValues is needed.
void CQVGlobalVariableTable::ReadTableWithoutCatalogue(CResGFF* gff, CResStruct& top) {
    SavedValues* values = new SavedValues();
    ReadValues(gff, top, *values);
    int met[NUM_TYPES] = {};
    for (const Identifier& id : m_aIdentifiers) {
        if (id.m_szName[0] == 0) {
            continue;
        }
        const unsigned type = TypeOf(id.m_nCode);
        const int index = IndexOf(id.m_nCode);
        const int k = met[type]++;
        if (k < static_cast<int>(kLimits[type]) && index < static_cast<int>(kLimits[type])) {
            StoreSaved(type, index, *values, k);
        }
    }
    delete values;
}

// The failures return before any value is touched. The presence of "CatBoolean" alone chooses the
// route, which suits WriteFields: it creates the four name lists together or not at all.
int CQVGlobalVariableTable::ReadTable(const CQelString& resourceName) {
    if (!QelIsResourceName(resourceName.LowerCase())) {
        return 0;
    }
    CResGFF gff(kGlobalsResourceType, "GVT ", CResRef(resourceName.CStr()));
    CResStruct top;
    if (!gff.m_bLoaded || !gff.GetTopLevelStruct(&top)) {
        return 0;
    }
    CResList names;
    if (gff.GetList(&names, &top, "CatBoolean")) {
        ReadTableWithCatalogue(&gff, top);
    } else {
        ReadTableWithoutCatalogue(&gff, top);
    }
    return 1;
}

// Writing the name lists lets Load match by name, even when the names have since been declared in
// another order.
int CQVGlobalVariableTable::Save(const CQelString& folder) {
    return WriteTable(folder + CQelString("GLOBALVARS"), 1);
}

int CQVGlobalVariableTable::Load() {
    return ReadTable(CQelString("GLOBALVARS"));
}
