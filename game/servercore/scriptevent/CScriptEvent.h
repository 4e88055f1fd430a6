#pragma once
#include <cstdint>

#include "CQelArrayList.h"
#include "CQelString.h"

class CResGFF;
struct CResStruct;

// A signal to an object's scripts, carried by timed events and held by
// scripts as an engine structure: its type and four growable lists of
// parameters (integers, floats, strings and object ids).
class CScriptEvent {
public:
    static constexpr uint64_t kInvalidObjectId = 0x7F000000;
    // Writes at an index above this are ignored: an event carries a handful
    // of parameters, and a script must not grow one without limit.
    static constexpr int kMaxIndex = 255;
    // The struct id of every list element in the saved form.
    static constexpr uint32_t kListStructId = 105;

    CScriptEvent();
    ~CScriptEvent();
    CScriptEvent(const CScriptEvent&) = delete;
    CScriptEvent& operator=(const CScriptEvent&) = delete;

    // Reads past the end (or before the start) give 0, 0.0, "" and no
    // object. Writes grow the list to index + 1 elements, the skipped ones
    // being 0, 0.0, "" or no object; negative or too large indexes are
    // ignored.
    int32_t GetInteger(int index) const;
    void SetInteger(int index, int32_t value);
    float GetFloat(int index) const;
    void SetFloat(int index, float value);
    CQelString GetString(int index) const;
    void SetString(int index, const CQelString& value);
    uint64_t GetObjectID(int index) const;
    void SetObjectID(int index, uint64_t id);

    // The type and every parameter of from; nothing for null.
    void CopyScriptEvent(const CScriptEvent* from);
    // 1 when every parameter list is equal (a NaN float never is); the type
    // takes no part.
    int operator==(const CScriptEvent& other) const;

    // "EventType", then each list that holds something. 1.
    int SaveEvent(CResGFF* gff, CResStruct* s);
    // Appends the saved parameters to those held. 1.
    int LoadEvent(CResGFF* gff, CResStruct* s);

    // One of the script event types; every creator sets it.
    uint16_t m_nType;
    CQelArrayList<int32_t> m_lstIntegers;
    CQelArrayList<float> m_lstFloats;
    CQelArrayList<CQelString> m_lstStrings;
    CQelArrayList<uint64_t> m_lstObjects;
};
