/*
 * Holds the data of one effect and moves it between memory, saves and scripts. Both constructors
 * clear the fields through one helper and then size the integer array, the one parameter store
 * whose length varies; the others are fixed arrays. Linked effects form a tree of owned children,
 * and stamping, copying, counting and deleting walk it by recursion. Setting a creator that the
 * server's object table knows replaces the spell id, so a wanted spell id must be written
 * afterwards. Loading reads the type before the integers, because damage effects have an older
 * integer layout to convert.
 */
#include "CGameEffect.h"

#include <cstdio>
#include <cstring>

#include "CGameObjectArray.h"
#include "CQVSAreaOfEffectObject.h"
#include "CQVSObject.h"
#include "CQelDebug.h"
#include "CResGFF.h"

namespace {

// Stands for no object. It fits in 32 bits, so it survives a save, where object ids are written as
// DWORDs.
const uint64_t kInvalidId = 0x7F000000;
// The subtype kinds a link stamps on its children; 0 leaves them alone.
const uint16_t kSubTypeKinds = CGameEffect::SUBTYPE_MASK;
// A damage effect saved with this many integers or fewer uses the older
// layout: per-damage-type amounts, then six further values.
const int kLegacyDamageIntegers = 20;
// 15 amount slots (0 to 14) and the six further values (15 to 20) make up the 21.
const int kGameEffectDamageIntegers = 21;
const int kDamageTrailingValues = 6;
const int kDamageTrailingStart = 15;

// Struct ids given to the elements of each saved list. Loading finds the lists by label and does
// not look at these.
const uint32_t kIntListStruct = 3;
const uint32_t kFloatListStruct = 4;
const uint32_t kStringListStruct = 5;
const uint32_t kObjectListStruct = 6;

void LogBadIndex(const char* what, int index) {
    char text[96];
    std::snprintf(text, sizeof(text), "CGameEffect: %s parameter %d is outside the effect; not written", what,
                  index);
    // __LINE__ is the same here for every caller, so the kind and the index in the text are what
    // tell the log entries apart.
    CQelDebug::Warning(__LINE__, __FILE__, text);
}

// Gives null when no GetObjectArray call is set, when there is no table or when the id is not
// found in it, so callers must cope with null.
CQVSObject* ServerObject(uint64_t id) {
    const CQVSObject::ServerCalls& calls = CQVSObject::GetServerCalls();
    CGameObjectArray* table = calls.GetObjectArray ? calls.GetObjectArray() : nullptr;
    CGameObject* object = nullptr;
    if (table == nullptr || table->GetGameObject(id, object) != CGameObjectArray::SUCCESS || object == nullptr) {
        return nullptr;
    }
    return object->AsQVSObject();
}

// Script effect type by effect type; 0 for types scripts do not see.
struct ScriptConstant {
    uint16_t type;
    uint8_t value;
};
// Searched from the start for the first match, so the order is free but a type should appear once.
// Type 8 is absent because its value comes from its state; type 38 (damage) is absent and so gives
// 0.
const ScriptConstant kScriptConstants[] = {
    {1, 36},   {2, 1},    {3, 37},   {5, 32},   {7, 3},    {10, 40},  {11, 41},  {12, 7},   {13, 42},
    {14, 43},  {15, 9},   {16, 44},  {17, 45},  {18, 11},  {21, 13},  {22, 15},  {24, 17},  {25, 18},
    {26, 50},  {27, 51},  {28, 48},  {29, 49},  {30, 75},  {31, 20},  {32, 21},  {33, 52},  {34, 53},
    {35, 31},  {36, 38},  {37, 39},  {45, 33},  {46, 34},  {47, 56},  {48, 46},  {49, 47},  {50, 73},
    {51, 59},  {52, 69},  {55, 54},  {56, 55},  {61, 60},  {62, 62},  {63, 63},  {64, 66},  {65, 68},
    {70, 65},  {71, 70},  {72, 64},  {73, 67},  {74, 58},  {75, 71},  {76, 72},  {82, 61},  {100, 76},
    {101, 74}, {102, 77}, {104, 78},
};
// Script value of a set-state effect by its state (integer 0), 1..19.
const uint8_t kSetStateConstants[20] = {0, 24, 25, 35, 29, 27, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 79, 0, 80, 81};

}  // namespace

// Storage for the class constants that are taken by reference.
const uint16_t CGameEffect::DURATION_TYPE_INSTANTANEOUS;
const uint16_t CGameEffect::DURATION_TYPE_TEMPORARY;
const uint16_t CGameEffect::DURATION_TYPE_PERMANENT;
const uint16_t CGameEffect::DURATION_TYPE_EQUIPPED;
const uint16_t CGameEffect::DURATION_TYPE_INNATE;
const uint16_t CGameEffect::DURATION_TYPE_MASK;
const uint16_t CGameEffect::SUBTYPE_MASK;
const int CGameEffect::kNumFloats;
const int CGameEffect::kNumStrings;
const int CGameEffect::kNumObjects;
const int CGameEffect::kDefaultIntegers;
const int CGameEffect::kMaxIntegers;
const uint16_t CGameEffect::kTypeDamage;
const uint16_t CGameEffect::kTypeSetState;

// Starts at 1 because 0 means no id yet: CopyEffect takes the source's id only when its own is 0.
uint64_t CGameEffect::m_nNextID = 1;

// The array pointer must be null before SetNumIntegers runs, because that frees the old array
// first. Reset does not set the caster level, so each constructor does.
CGameEffect::CGameEffect(int bExposed) : m_pLinkLeft(nullptr), m_pLinkRight(nullptr), m_nParamInteger(nullptr) {
    Reset(bExposed);
    m_nCasterLevel = -1;
    SetNumIntegers(kDefaultIntegers);
    // Only exactly 1 draws an id; another non-zero value is stored as the exposed flag but leaves
    // the id 0.
    if (bExposed == 1) {
        m_nID = m_nNextID++;
    }
}

// Shares the source's id instead of drawing a new one, and starts unexposed with caster level 0.
// Linked children, floats, strings and object ids are not taken over.
CGameEffect::CGameEffect(CGameEffect* source)
    : m_pLinkLeft(nullptr), m_pLinkRight(nullptr), m_nParamInteger(nullptr) {
    Reset(0);
    m_nCasterLevel = 0;
    if (source == nullptr) {
        CQelDebug::Warning(__LINE__, __FILE__, "CGameEffect: derived from no effect; a fresh effect is made");
        SetNumIntegers(kDefaultIntegers);
        return;
    }
    SetNumIntegers(source->m_nNumIntegers);
    m_nID = source->m_nID;
    m_nSubType = source->m_nSubType;
    m_fDuration = source->m_fDuration;
    m_nExpiryCalendarDay = source->m_nExpiryCalendarDay;
    m_nExpiryTimeOfDay = source->m_nExpiryTimeOfDay;
    m_oidCreator = source->m_oidCreator;
    m_nSpellId = source->m_nSpellId;
}

// For use by constructors: it sets the integer count to 0 without touching the array, and leaves
// the child pointers and the caster level to the caller.
void CGameEffect::Reset(int bExposed) {
    m_nID = 0;
    m_nType = 0;
    m_nSubType = 0;
    m_fDuration = 0.0f;
    m_nExpiryCalendarDay = 0;
    m_nExpiryTimeOfDay = 0;
    m_oidCreator = kInvalidId;
    m_nSpellId = -1;
    m_bExpose = bExposed;
    m_nNumIntegers = 0;
    for (float& f : m_fParamFloat) {
        f = 0.0f;
    }
    for (uint64_t& id : m_oidParamObjectID) {
        id = kInvalidId;
    }
    m_bSkipOnLoad = 0;
}

// Deletes the whole tree below, as each child's destructor deletes its own children. A child must
// therefore hang under one parent only and come from new.
CGameEffect::~CGameEffect() {
    delete m_pLinkLeft;
    delete m_pLinkRight;
    delete[] m_nParamInteger;
}

// Old values are lost even when the count stays the same, so set the count before the values. A
// count of 100 is cut to 64, and 0 leaves a null array that the index checks in GetInteger and
// SetInteger keep from being touched.
void CGameEffect::SetNumIntegers(int count) {
    if (count < 0) {
        CQelDebug::Warning(__LINE__, __FILE__, "CGameEffect: negative integer count refused");
        return;
    }
    if (count > kMaxIntegers) {
        CQelDebug::Warning(__LINE__, __FILE__, "CGameEffect: integer count cut to the most an effect holds");
        count = kMaxIntegers;
    }
    delete[] m_nParamInteger;
    m_nParamInteger = count > 0 ? new int32_t[count]() : nullptr;
    m_nNumIntegers = count;
}

int32_t CGameEffect::GetInteger(int index) const {
    return index >= 0 && index < m_nNumIntegers ? m_nParamInteger[index] : 0;
}

void CGameEffect::SetInteger(int index, int32_t value) {
    if (index < 0 || index >= m_nNumIntegers) {
        LogBadIndex("integer", index);
        return;
    }
    m_nParamInteger[index] = value;
}

float CGameEffect::GetFloat(int index) const {
    return index >= 0 && index < kNumFloats ? m_fParamFloat[index] : 0.0f;
}

void CGameEffect::SetFloat(int index, float value) {
    if (index < 0 || index >= kNumFloats) {
        LogBadIndex("float", index);
        return;
    }
    m_fParamFloat[index] = value;
}

CQelString CGameEffect::GetString(int index) const {
    return index >= 0 && index < kNumStrings ? m_sParamString[index] : CQelString();
}

void CGameEffect::SetString(int index, const CQelString& value) {
    if (index < 0 || index >= kNumStrings) {
        LogBadIndex("string", index);
        return;
    }
    m_sParamString[index] = value;
}

uint64_t CGameEffect::GetObjectID(int index) const {
    return index >= 0 && index < kNumObjects ? m_oidParamObjectID[index] : kInvalidId;
}

void CGameEffect::SetObjectID(int index, uint64_t id) {
    if (index < 0 || index >= kNumObjects) {
        LogBadIndex("object", index);
        return;
    }
    m_oidParamObjectID[index] = id;
}

// The id is kept even when no object is found for it; the spell id then stays as it was.
void CGameEffect::SetCreator(uint64_t id) {
    m_oidCreator = id;
    CQVSObject* creator = ServerObject(id);
    if (creator == nullptr) {
        return;
    }
    m_nSpellId = static_cast<int32_t>(creator->GetEffectSpellId());
    // The spell id comes from the area itself; only the creator id moves on to the area's own
    // creator.
    if (CQVSAreaOfEffectObject* area = creator->AsQVSAreaOfEffectObject()) {
        m_oidCreator = area->m_oidCreator;
    }
}

void CGameEffect::SetExpiryTime(uint32_t day, uint32_t time) {
    m_nExpiryCalendarDay = day;
    m_nExpiryTimeOfDay = time;
}

void CGameEffect::GetExpiryTime(uint32_t* day, uint32_t* time) const {
    *day = m_nExpiryCalendarDay;
    *time = m_nExpiryTimeOfDay;
}

void CGameEffect::CopyEffect(const CGameEffect* source, int headerOnly) {
    if (source == nullptr || source == this) {
        return;
    }
    // An effect that already has an id keeps it while everything else in the header is replaced.
    if (m_nID == 0) {
        m_nID = source->m_nID;
    }
    m_nType = source->m_nType;
    m_nSubType = source->m_nSubType;
    m_bExpose = source->m_bExpose;
    m_fDuration = source->m_fDuration;
    m_nExpiryCalendarDay = source->m_nExpiryCalendarDay;
    m_nExpiryTimeOfDay = source->m_nExpiryTimeOfDay;
    m_oidCreator = source->m_oidCreator;
    m_nSpellId = source->m_nSpellId;
    m_nCasterLevel = source->m_nCasterLevel;
    CGameEffect* const* from[2] = {&source->m_pLinkLeft, &source->m_pLinkRight};
    CGameEffect** to[2] = {&m_pLinkLeft, &m_pLinkRight};
    for (int i = 0; i < 2; ++i) {
        if (*from[i] == nullptr) {
            continue;
        }
        CGameEffect* child = new CGameEffect(0);
        // The new child has id 0, so it takes the id of the source's child. Its parameters are
        // copied even when headerOnly is set for the parent.
        child->CopyEffect(*from[i], 0);
        delete *to[i];
        *to[i] = child;
    }
    // Runs for headerOnly too, leaving zeroes in the source's count; the floats, strings and
    // object ids then keep their present values.
    SetNumIntegers(source->m_nNumIntegers);
    if (headerOnly != 0) {
        return;
    }
    if (m_nNumIntegers > 0) {
        std::memcpy(m_nParamInteger, source->m_nParamInteger, sizeof(int32_t) * m_nNumIntegers);
    }
    for (int i = 0; i < kNumFloats; ++i) {
        m_fParamFloat[i] = source->m_fParamFloat[i];
    }
    for (int i = 0; i < kNumObjects; ++i) {
        m_oidParamObjectID[i] = source->m_oidParamObjectID[i];
    }
    for (int i = 0; i < kNumStrings; ++i) {
        m_sParamString[i] = source->m_sParamString[i];
    }
}

// Call it on an effect that has no children yet: the old pointers are overwritten, not freed.
void CGameEffect::SetLinked(CGameEffect* first, CGameEffect* second) {
    m_pLinkLeft = first;
    m_pLinkRight = second;
    UpdateLinked();
}

// Each child gets only what is left of the limit, so the walk stops early in a big tree. With
// limit 3 and a left child heading 5 effects, the count starts at 1, the left is asked for at most
// 2, the count becomes 3 and the right is skipped. A limit of 0 gives 0.
int CGameEffect::CountLinked(int limit) const {
    int count = 1;
    for (const CGameEffect* child : {m_pLinkLeft, m_pLinkRight}) {
        if (child != nullptr && count < limit)
            count += child->CountLinked(limit - count);
    }
    return count < limit ? count : limit;
}

void CGameEffect::UpdateLinked() {
    uint16_t kind = m_nSubType & kSubTypeKinds;
    for (CGameEffect* child : {m_pLinkLeft, m_pLinkRight}) {
        if (child == nullptr) {
            continue;
        }
        // Set before the recursion, so a non-zero kind reaches the whole tree in this call. A kind
        // of 0 leaves the child's own in place.
        if (kind != 0) {
            child->SetSubType(kind);
        }
        child->UpdateLinked();
        child->SetCreator(m_oidCreator);
        child->m_fDuration = m_fDuration;
        child->SetDurationType(GetDurationType());
        child->m_nExpiryCalendarDay = m_nExpiryCalendarDay;
        child->m_nExpiryTimeOfDay = m_nExpiryTimeOfDay;
        // Must follow SetCreator, which may have put the creator's current spell id here.
        child->m_nSpellId = m_nSpellId;
        child->m_nID = m_nID;
    }
}

// Writes a flat record. The linked children are not part of it, nor does LoadGameEffect bring any
// back.
int CGameEffect::SaveGameEffect(CResGFF* gff, CResStruct* s) {
    gff->WriteFieldDWORD64(s, m_nID, "Id");
    gff->WriteFieldWORD(s, m_nType, "Type");
    gff->WriteFieldWORD(s, m_nSubType, "SubType");
    gff->WriteFieldFLOAT(s, m_fDuration, "Duration");
    gff->WriteFieldBYTE(s, m_bSkipOnLoad, "SkipOnLoad");
    gff->WriteFieldDWORD(s, m_nExpiryCalendarDay, "ExpireDay");
    gff->WriteFieldDWORD(s, m_nExpiryTimeOfDay, "ExpireTime");
    gff->WriteFieldDWORD(s, static_cast<uint32_t>(m_oidCreator), "CreatorId");
    // A spell id of -1 is written as 0xFFFFFFFF, and the cast on loading turns it back into -1.
    gff->WriteFieldDWORD(s, static_cast<uint32_t>(m_nSpellId), "SpellId");
    gff->WriteFieldINT(s, m_bExpose, "IsExposed");
    gff->WriteFieldINT(s, m_nNumIntegers, "NumIntegers");
    CResList list;
    CResStruct element;
    // The list is left out when there are no integers; on loading, ReadList treats a missing list
    // as one without elements.
    if (m_nNumIntegers > 0) {
        gff->AddList(&list, s, "IntList");
        for (int i = 0; i < m_nNumIntegers; ++i) {
            gff->AddListElement(&element, &list, kIntListStruct);
            gff->WriteFieldINT(&element, m_nParamInteger[i], "Value");
        }
    }
    gff->AddList(&list, s, "FloatList");
    for (float value : m_fParamFloat) {
        gff->AddListElement(&element, &list, kFloatListStruct);
        gff->WriteFieldFLOAT(&element, value, "Value");
    }
    gff->AddList(&list, s, "StringList");
    for (const CQelString& value : m_sParamString) {
        gff->AddListElement(&element, &list, kStringListStruct);
        gff->WriteFieldCQelString(&element, value, "Value");
    }
    gff->AddList(&list, s, "ObjectList");
    for (uint64_t value : m_oidParamObjectID) {
        gff->AddListElement(&element, &list, kObjectListStruct);
        gff->WriteFieldDWORD(&element, static_cast<uint32_t>(value), "Value");
    }
    return 1;
}

namespace {

// Calls read(index, element) for the first count elements of the list that exist.
template <typename Read>
void ReadList(CResGFF* gff, CResStruct* s, const char* label, int count, Read read) {
    // A missing list or a count of 0 means read is not called at all, so callers must put their
    // defaults in place first. Ruling out negative counts here also makes the unsigned cast in the
    // loop valid.
    CResList list;
    if (count <= 0 || !gff->GetList(&list, s, label)) {
        return;
    }
    uint32_t stored = gff->GetListCount(&list);
    for (uint32_t i = 0; i < stored && i < static_cast<uint32_t>(count); ++i) {
        CResStruct element;
        if (!gff->GetListElement(&element, &list, i)) {
            break;
        }
        read(static_cast<int>(i), &element);
    }
}

}  // namespace

// m_nType must already be loaded, as it picks the layout. Other types, and damage with 21 or more
// integers, load slot for slot.
void CGameEffect::LoadIntegers(CResGFF* gff, CResStruct* s, int storedCount) {
    int found = 0;
    if (storedCount < 0) {
        CQelDebug::Warning(__LINE__, __FILE__, "CGameEffect: saved effect with a negative integer count");
        storedCount = 0;
    }
    if (m_nType != kTypeDamage || storedCount > kLegacyDamageIntegers) {
        SetNumIntegers(storedCount);
        // Uses the count after SetNumIntegers, not the saved one: a save that names 100 integers
        // gets 64 slots, and at most 64 values are read.
        ReadList(gff, s, "IntList", m_nNumIntegers,
                 [&](int i, CResStruct* e) { m_nParamInteger[i] = gff->ReadFieldINT(e, "Value", found); });
        return;
    }
    // The older damage layout: amounts first, the six further values last.
    int32_t stored[kLegacyDamageIntegers] = {};
    // storedCount is 0 to 20 here, so it fits the local array; entries the list lacks stay 0.
    ReadList(gff, s, "IntList", storedCount,
             [&](int i, CResStruct* e) { stored[i] = gff->ReadFieldINT(e, "Value", found); });
    SetNumIntegers(kGameEffectDamageIntegers);
    // With 20 stored integers the first 14 are amounts and fill slots 0 to 13, slot 14 stays 0,
    // and stored 14 to 19 go to slots 15 to 20. With 6 or fewer there are no amounts, and the
    // values start at slot 15.
    int amounts = storedCount > kDamageTrailingValues ? storedCount - kDamageTrailingValues : 0;
    for (int i = 0; i < amounts; ++i) {
        m_nParamInteger[i] = stored[i];
    }
    for (int i = amounts; i < storedCount; ++i) {
        m_nParamInteger[kDamageTrailingStart + i - amounts] = stored[i];
    }
}

// Takes the saved id without moving m_nNextID, so the counter has to be restored separately to
// stay ahead of loaded ids.
int CGameEffect::LoadGameEffect(CResGFF* gff, CResStruct* s) {
    int found = 0;
    m_nID = gff->ReadFieldDWORD64(s, "Id", found);
    m_nType = gff->ReadFieldWORD(s, "Type", found);
    m_nSubType = gff->ReadFieldWORD(s, "SubType", found);
    m_fDuration = gff->ReadFieldFLOAT(s, "Duration", found);
    m_bSkipOnLoad = gff->ReadFieldBYTE(s, "SkipOnLoad", found);
    m_nExpiryCalendarDay = gff->ReadFieldDWORD(s, "ExpireDay", found);
    m_nExpiryTimeOfDay = gff->ReadFieldDWORD(s, "ExpireTime", found);
    // Must come before SpellId is read: if the creator is found, SetCreator writes that object's
    // current spell id, and the saved one has to win.
    SetCreator(gff->ReadFieldDWORD(s, "CreatorId", found));
    m_nSpellId = static_cast<int32_t>(gff->ReadFieldDWORD(s, "SpellId", found));
    m_bExpose = gff->ReadFieldINT(s, "IsExposed", found);
    LoadIntegers(gff, s, gff->ReadFieldINT(s, "NumIntegers", found));
    // The float, string and object lists always load whole: a value the
    // save lacks reads as the field's default, not the fresh effect's.
    for (int i = 0; i < kNumFloats; ++i) {
        m_fParamFloat[i] = 0.0f;
    }
    for (int i = 0; i < kNumStrings; ++i) {
        m_sParamString[i] = CQelString("");
    }
    for (int i = 0; i < kNumObjects; ++i) {
        m_oidParamObjectID[i] = 0;
    }
    ReadList(gff, s, "FloatList", kNumFloats,
             [&](int i, CResStruct* e) { m_fParamFloat[i] = gff->ReadFieldFLOAT(e, "Value", found); });
    ReadList(gff, s, "StringList", kNumStrings,
             [&](int i, CResStruct* e) { m_sParamString[i] = gff->ReadFieldCQelString(e, "Value", found); });
    ReadList(gff, s, "ObjectList", kNumObjects,
             [&](int i, CResStruct* e) { m_oidParamObjectID[i] = gff->ReadFieldDWORD(e, "Value", found); });
    return 1;
}

int CGameEffect::GetEffectTypeScriptConstant() const {
    if (m_nType == kTypeSetState) {
        int32_t state = GetInteger(0);
        // The range check keeps the index inside the 20 entries, and an effect without integers
        // reads as state 0 and gives 0. State 16 gives 79, while 7 to 15 and 17 give 0.
        return state >= 1 && state <= 19 ? kSetStateConstants[state] : 0;
    }
    for (const ScriptConstant& entry : kScriptConstants) {
        if (entry.type == m_nType) {
            return entry.value;
        }
    }
    return 0;
}
