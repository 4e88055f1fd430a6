/*
 * Holds a message as a type byte and four separate lists of integers, floats, strings and object
 * ids, and moves it to and from GFF structures. The setters grow a list as needed through StoreAt,
 * and the getters answer a neutral value outside it. CopyTo and LoadData fill the lists through
 * the same setters, so the index limit and the blanking of skipped slots hold for them as well.
 * SaveData and LoadData must agree on labels and field types.
 */
#include "CQVCCMessageData.h"

#include "CResGFF.h"
#include "CResList.h"
#include "CResStruct.h"
#include "QelObjectIds.h"

namespace {

// The element at index of a list, or fallback when index is outside it.
template <typename T>
T ValueAt(const CQelArrayList<T>& list, int index, T fallback) {
    return index >= 0 && index < list.m_nCount ? list[index] : fallback;
}

// Stores value at index, growing the list to index + 1 elements first. The
// storage at least doubles when it grows; slots skipped by the growth get
// blank, as do slots left from an earlier, longer content.
template <typename T>
void StoreAt(CQelArrayList<T>& list, int index, const T& value, const T& blank) {
    // An index outside 0 to kMaxElements - 1 is dropped silently, which also bounds how much
    // memory one call can ask for.
    if (index < 0 || index >= CQVCCMessageData::kMaxElements) {
        return;
    }
    if (index >= list.m_nCount) {
        if (index >= list.m_nCapacity) {
            // With capacity 4, index 4 allocates 8 elements, while index 20 allocates 21 because
            // doubling would not reach it. An empty list at index 0 gets 1, as twice 0 is not
            // above 0.
            int doubled = 2 * list.m_nCapacity;
            list.Allocate(doubled > index ? doubled : index + 1);
        }
        // Needed even without new storage: CopyTo resets only the counts, so old values may still
        // lie in the skipped slots.
        for (int i = list.m_nCount; i < index; ++i) {
            list[i] = blank;
        }
        list.m_nCount = index + 1;
    }
    list[index] = value;
}

// For each element of the list label (at most kMaxElements), hands its
// struct and index to read; nothing when the list is missing.
template <typename Read>
void ForEachElement(CResGFF* gff, CResStruct* s, const char* label, Read read) {
    CResList list;
    if (!gff->GetList(&list, s, label)) {
        return;
    }
    uint32_t count = gff->GetListCount(&list);
    // The count comes from the file, so it is compared unsigned and capped before it is used as a
    // loop bound.
    if (count > static_cast<uint32_t>(CQVCCMessageData::kMaxElements)) {
        count = CQVCCMessageData::kMaxElements;
    }
    for (uint32_t i = 0; i < count; ++i) {
        CResStruct element;
        if (!gff->GetListElement(&element, &list, i)) {
            // The first element that cannot be read ends the list; those already handed to read
            // are kept.
            return;
        }
        read(&element, static_cast<int>(i));
    }
}

// Writes the list label with one element per value through write.
template <typename T, typename Write>
void WriteList(CResGFF* gff, CResStruct* s, const char* label, const CQelArrayList<T>& values, Write write) {
    CResList list;
    // The list is added even when there are no values, so an empty list is written as a present
    // one. Loading treats an empty and a missing list alike.
    gff->AddList(&list, s, label);
    for (int i = 0; i < values.m_nCount; ++i) {
        CResStruct element;
        gff->AddListElement(&element, &list, CQVCCMessageData::kElementStructId);
        write(&element, values[i]);
    }
}

}  // namespace

CQVCCMessageData::CQVCCMessageData() : m_nType(0) {}

CQVCCMessageData::~CQVCCMessageData() = default;

// A 0 may be a stored value or an index outside the list; the caller cannot tell which from the
// result.
int32_t CQVCCMessageData::GetInteger(int index) const {
    return ValueAt(m_aIntegers, index, 0);
}

float CQVCCMessageData::GetFloat(int index) const {
    return ValueAt(m_aFloats, index, 0.0f);
}

CQelString CQVCCMessageData::GetString(int index) const {
    return ValueAt(m_aStrings, index, CQelString());
}

uint64_t CQVCCMessageData::GetObjectID(int index) const {
    // A missing id answers the invalid id rather than 0, and SetObjectID uses the same value for
    // skipped slots.
    return ValueAt(m_aObjectIDs, index, QEL_INVALID_OBJECT_ID);
}

void CQVCCMessageData::SetInteger(int index, int32_t value) {
    // Setting index 3 of an empty list makes four elements, the first three of them 0.
    StoreAt(m_aIntegers, index, value, 0);
}

void CQVCCMessageData::SetFloat(int index, float value) {
    StoreAt(m_aFloats, index, value, 0.0f);
}

void CQVCCMessageData::SetString(int index, const CQelString& text) {
    StoreAt(m_aStrings, index, text, CQelString());
}

void CQVCCMessageData::SetObjectID(int index, uint64_t id) {
    StoreAt(m_aObjectIDs, index, id, QEL_INVALID_OBJECT_ID);
}

void CQVCCMessageData::CopyTo(CQVCCMessageData* other) const {
    // Copying onto itself must stop here, since the resets below would empty the source before it
    // is read.
    if (other == nullptr || other == this) {
        return;
    }
    // Resetting the count keeps the target's storage for reuse by the setters.
    other->m_aIntegers.m_nCount = 0;
    other->m_aFloats.m_nCount = 0;
    other->m_aStrings.m_nCount = 0;
    other->m_aObjectIDs.m_nCount = 0;
    other->m_nType = 0;
    for (int i = 0; i < m_aIntegers.m_nCount; ++i) {
        other->SetInteger(i, m_aIntegers[i]);
    }
    for (int i = 0; i < m_aFloats.m_nCount; ++i) {
        other->SetFloat(i, m_aFloats[i]);
    }
    for (int i = 0; i < m_aObjectIDs.m_nCount; ++i) {
        other->SetObjectID(i, m_aObjectIDs[i]);
    }
    for (int i = 0; i < m_aStrings.m_nCount; ++i) {
        other->SetString(i, m_aStrings[i]);
    }
    other->m_nType = m_nType;
}

int CQVCCMessageData::SaveData(CResGFF* gff, CResStruct* s) {
    gff->WriteFieldBYTE(s, m_nType, "Type");
    WriteList(gff, s, "IntList", m_aIntegers,
              [&](CResStruct* e, int32_t v) { gff->WriteFieldINT(e, v, "IntegerValue"); });
    WriteList(gff, s, "FloatList", m_aFloats,
              [&](CResStruct* e, float v) { gff->WriteFieldFLOAT(e, v, "FloatValue"); });
    // The file keeps the low 32 bits of an id, and LoadData widens them to 64 bits again.
    WriteList(gff, s, "ObjectIDList", m_aObjectIDs,
              [&](CResStruct* e, uint64_t v) { gff->WriteFieldDWORD(e, static_cast<uint32_t>(v), "ObjectValue"); });
    WriteList(gff, s, "StringList", m_aStrings,
              [&](CResStruct* e, const CQelString& v) { gff->WriteFieldCQelString(e, v, "StringValue"); });
    return 1;
}

int CQVCCMessageData::LoadData(CResGFF* gff, CResStruct* s) {
    int found = 0;
    m_nType = gff->ReadFieldBYTE(s, "Type", found, 0);
    // The element's position in the file becomes its index, so the order of the values survives
    // saving and loading. The found flag is not examined: a missing field yields the default given
    // in the read call.
    ForEachElement(gff, s, "IntList", [&](CResStruct* e, int i) {
        SetInteger(i, gff->ReadFieldINT(e, "IntegerValue", found, 0));
    });
    ForEachElement(gff, s, "FloatList", [&](CResStruct* e, int i) {
        SetFloat(i, gff->ReadFieldFLOAT(e, "FloatValue", found, 0.0f));
    });
    ForEachElement(gff, s, "ObjectIDList", [&](CResStruct* e, int i) {
        SetObjectID(i, gff->ReadFieldDWORD(e, "ObjectValue", found, 0));
    });
    ForEachElement(gff, s, "StringList", [&](CResStruct* e, int i) {
        SetString(i, gff->ReadFieldCQelString(e, "StringValue", found, CQelString()));
    });
    return 1;
}
