/*
 * Holds a script event's parameters in four typed lists and copies, compares, saves and loads
 * them. The templates below do the list work once for all four types, and the methods pass in the
 * list and the value that stands for an absent element. Setting and loading both keep a list
 * within kMaxIndex + 1 elements, while reading never grows one.
 */
#include "CScriptEvent.h"

#include "CResGFF.h"

namespace {

template <typename T>
T Get(const CQelArrayList<T>& list, int index, T absent) {
    return index >= 0 && index < list.m_nCount ? list[index] : absent;
}

// Grows the list to index + 1 elements with fill and stores the value;
// indexes outside 0 to the cap are ignored.
template <typename T>
void Set(CQelArrayList<T>& list, int index, const T& value, const T& fill) {
    if (index < 0 || index > CScriptEvent::kMaxIndex) {
        return;
    }
    // Setting index 5 in a list of 2 adds four fills, at 2 to 5, and the last is then overwritten,
    // leaving 6 elements.
    while (list.m_nCount <= index) {
        list.Add(fill);
    }
    list[index] = value;
}

// Empties the target before reading the source, so the two must be different lists.
template <typename T>
void Copy(CQelArrayList<T>& to, const CQelArrayList<T>& from) {
    to.SetSize(0);
    for (int i = 0; i < from.m_nCount; ++i) {
        to.Add(from[i]);
    }
}

template <typename T>
bool Equal(const CQelArrayList<T>& a, const CQelArrayList<T>& b) {
    if (a.m_nCount != b.m_nCount) {
        return false;
    }
    for (int i = 0; i < a.m_nCount; ++i) {
        // Relies on the == of the element type, which is why a NaN float makes even an event
        // compared with itself unequal.
        if (!(a[i] == b[i])) {
            return false;
        }
    }
    return true;
}

// Writes one "Parameter" struct per element under label; nothing for an
// empty list.
template <typename T, typename Write>
void SaveList(CResGFF* gff, CResStruct* s, const char* label, const CQelArrayList<T>& list, Write write) {
    // An empty list leaves no trace in the struct; LoadList then finds no such label and adds
    // nothing.
    if (list.m_nCount == 0) {
        return;
    }
    CResList out;
    if (!gff->AddList(&out, s, label)) {
        return;
    }
    for (int i = 0; i < list.m_nCount; ++i) {
        CResStruct element;
        if (gff->AddListElement(&element, &out, CScriptEvent::kListStructId)) {
            write(&element, list[i]);
        }
    }
}

// Calls read for each element of the list under label, when present.
template <typename Read>
void LoadList(CResGFF* gff, CResStruct* s, const char* label, Read read) {
    CResList list;
    if (!gff->GetList(&list, s, label)) {
        return;
    }
    const uint32_t count = gff->GetListCount(&list);
    for (uint32_t i = 0; i < count; ++i) {
        CResStruct element;
        // An element that cannot be fetched is passed over, and those after it move down one
        // index.
        if (gff->GetListElement(&element, &list, i)) {
            read(&element);
        }
    }
}

}  // namespace

CScriptEvent::CScriptEvent() : m_nType(0) {}

CScriptEvent::~CScriptEvent() = default;

int32_t CScriptEvent::GetInteger(int index) const {
    return Get<int32_t>(m_lstIntegers, index, 0);
}

void CScriptEvent::SetInteger(int index, int32_t value) {
    Set<int32_t>(m_lstIntegers, index, value, 0);
}

float CScriptEvent::GetFloat(int index) const {
    return Get<float>(m_lstFloats, index, 0.0f);
}

void CScriptEvent::SetFloat(int index, float value) {
    Set<float>(m_lstFloats, index, value, 0.0f);
}

CQelString CScriptEvent::GetString(int index) const {
    return Get<CQelString>(m_lstStrings, index, CQelString());
}

void CScriptEvent::SetString(int index, const CQelString& value) {
    Set<CQelString>(m_lstStrings, index, value, CQelString());
}

uint64_t CScriptEvent::GetObjectID(int index) const {
    return Get<uint64_t>(m_lstObjects, index, kInvalidObjectId);
}

void CScriptEvent::SetObjectID(int index, uint64_t id) {
    Set<uint64_t>(m_lstObjects, index, id, kInvalidObjectId);
}

void CScriptEvent::CopyScriptEvent(const CScriptEvent* from) {
    // Copying an event onto itself must stop here, since Copy would clear each list before reading
    // it.
    if (from == nullptr || from == this) {
        return;
    }
    m_nType = from->m_nType;
    Copy(m_lstIntegers, from->m_lstIntegers);
    Copy(m_lstFloats, from->m_lstFloats);
    Copy(m_lstStrings, from->m_lstStrings);
    Copy(m_lstObjects, from->m_lstObjects);
}

int CScriptEvent::operator==(const CScriptEvent& other) const {
    return Equal(m_lstIntegers, other.m_lstIntegers) && Equal(m_lstFloats, other.m_lstFloats) &&
           Equal(m_lstObjects, other.m_lstObjects) && Equal(m_lstStrings, other.m_lstStrings);
}

// Each list gets its own label, but its elements all use "Parameter"; the list label alone tells
// the type to read back.
int CScriptEvent::SaveEvent(CResGFF* gff, CResStruct* s) {
    gff->WriteFieldWORD(s, m_nType, "EventType");
    SaveList(gff, s, "IntList", m_lstIntegers,
             [gff](CResStruct* e, int32_t v) { gff->WriteFieldINT(e, v, "Parameter"); });
    SaveList(gff, s, "FloatList", m_lstFloats,
             [gff](CResStruct* e, float v) { gff->WriteFieldFLOAT(e, v, "Parameter"); });
    SaveList(gff, s, "StringList", m_lstStrings,
             [gff](CResStruct* e, const CQelString& v) { gff->WriteFieldCQelString(e, v, "Parameter"); });
    SaveList(gff, s, "ObjectList", m_lstObjects, [gff](CResStruct* e, uint64_t v) {
        // Only the low 32 bits of an id are kept. kInvalidObjectId fits in them, so "no object"
        // comes back unchanged.
        gff->WriteFieldDWORD(e, static_cast<uint32_t>(v), "Parameter");
    });
    return 1;
}

// The type is replaced but the lists are not cleared: loading three integers into an event that
// holds two gives five, with the first saved one at index 2. Load into a fresh event to keep the
// saved indexes.
int CScriptEvent::LoadEvent(CResGFF* gff, CResStruct* s) {
    int found = 0;
    m_nType = gff->ReadFieldWORD(s, "EventType", found, 0);
    // Each list holds at most as many parameters as a script could set.
    LoadList(gff, s, "IntList", [&](CResStruct* e) {
        // Tested before adding, so a count of 255 still takes one more and the list stops at 256
        // elements, the last at index kMaxIndex. Further saved elements are read past and dropped.
        if (m_lstIntegers.m_nCount <= kMaxIndex) {
            m_lstIntegers.Add(gff->ReadFieldINT(e, "Parameter", found, 0));
        }
    });
    LoadList(gff, s, "FloatList", [&](CResStruct* e) {
        if (m_lstFloats.m_nCount <= kMaxIndex) {
            m_lstFloats.Add(gff->ReadFieldFLOAT(e, "Parameter", found, 0.0f));
        }
    });
    LoadList(gff, s, "StringList", [&](CResStruct* e) {
        if (m_lstStrings.m_nCount <= kMaxIndex) {
            m_lstStrings.Add(gff->ReadFieldCQelString(e, "Parameter", found));
        }
    });
    LoadList(gff, s, "ObjectList", [&](CResStruct* e) {
        if (m_lstObjects.m_nCount <= kMaxIndex) {
            // The 32-bit value widens to 64 bits with the upper half 0.
            m_lstObjects.Add(gff->ReadFieldDWORD(e, "Parameter", found, 0));
        }
    });
    return 1;
}
