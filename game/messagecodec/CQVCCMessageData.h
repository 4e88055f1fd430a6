#pragma once
#include <cstdint>

#include "CQelArrayList.h"
#include "CQelString.h"

class CResGFF;
struct CResStruct;

// The payload of a combat or character feedback message: a type byte and
// four lists of values read by index (integers, floats, strings and object
// ids), whose meaning each feedback kind fixes. Server code fills it, the
// major-18 senders turn it into a frame body, the client rebuilds it; it can
// ride on a timed event and is then saved with the game as a GFF struct.
class CQVCCMessageData {
public:
    // The struct id of every list element in the saved form.
    static constexpr uint32_t kElementStructId = 0xBAAD;
    // No list holds more: setters refuse larger indexes and a saved list is
    // read up to this many elements.
    static constexpr int kMaxElements = 1024;

    CQVCCMessageData();
    ~CQVCCMessageData();
    CQVCCMessageData(const CQVCCMessageData&) = delete;
    CQVCCMessageData& operator=(const CQVCCMessageData&) = delete;

    // Past the end (or below 0): 0, 0.0, the empty string, the invalid id.
    int32_t GetInteger(int index) const;
    float GetFloat(int index) const;
    CQelString GetString(int index) const;
    uint64_t GetObjectID(int index) const;
    // Store at index, the list first growing to index + 1 elements when
    // needed (its storage doubling); an index below 0 or not below
    // kMaxElements is refused.
    void SetInteger(int index, int32_t value);
    void SetFloat(int index, float value);
    void SetString(int index, const CQelString& text);
    void SetObjectID(int index, uint64_t id);

    // Empties other (keeping its storage), copies every value in index order
    // and then the type; nothing for null.
    void CopyTo(CQVCCMessageData* other) const;

    // Writes "Type" and the lists "IntList", "FloatList", "ObjectIDList"
    // and "StringList" into the struct; 1.
    int SaveData(CResGFF* gff, CResStruct* s);
    // Reads them back into a fresh payload; a missing field keeps its value;
    // 1 in every case.
    int LoadData(CResGFF* gff, CResStruct* s);

    uint8_t m_nType;
    CQelArrayList<int32_t> m_aIntegers;
    CQelArrayList<float> m_aFloats;
    CQelArrayList<CQelString> m_aStrings;
    CQelArrayList<uint64_t> m_aObjectIDs;
};
