#pragma once
#include <cstdint>

#include "CQelArrayList.h"
#include "CQelString.h"

class CResGFF;
struct CResStruct;

// One effect instance on an object: its id, type, subtype (bits 0-2 the
// duration type, bits 3-4 the subtype kind), duration, expiry, creator and
// power, and its integer, float, string and object parameters. Owned by the
// object whose effect list holds it, or by whoever holds it before that.
class CGameEffect {
public:
    static const uint16_t DURATION_TYPE_INSTANTANEOUS = 0;
    static const uint16_t DURATION_TYPE_TEMPORARY = 1;
    static const uint16_t DURATION_TYPE_PERMANENT = 2;
    static const uint16_t DURATION_TYPE_EQUIPPED = 3;
    static const uint16_t DURATION_TYPE_INNATE = 4;
    static const uint16_t DURATION_TYPE_MASK = 0x07;
    static const uint16_t SUBTYPE_MASK = 0x18;

    // 1 gives the effect a fresh id and marks it exposed; 0 leaves both 0.
    explicit CGameEffect(int newId = 0);
    ~CGameEffect();
    CGameEffect(const CGameEffect&) = delete;
    CGameEffect& operator=(const CGameEffect&) = delete;

    uint16_t GetDurationType() const { return m_nSubType & DURATION_TYPE_MASK; }
    void SetDurationType(uint16_t type) {
        m_nSubType = (m_nSubType & ~DURATION_TYPE_MASK) | (type & DURATION_TYPE_MASK);
    }
    uint16_t GetSubType() const { return m_nSubType & SUBTYPE_MASK; }

    // Reads past the end give 0, 0.0 or "", and writes grow the lists.
    int32_t GetInteger(int index) const;
    void SetInteger(int index, int32_t value);
    float GetFloat(int index) const;
    void SetFloat(int index, float value);
    CQelString GetString(int index) const;
    void SetString(int index, const CQelString& value);
    uint64_t GetObjectID(int index) const;
    void SetObjectID(int index, uint64_t id);

    void SetCreator(uint64_t id) { m_oidCreator = id; }
    void SetExpiryTime(uint32_t day, uint32_t time);
    void GetExpiryTime(uint32_t* day, uint32_t* time) const;

    // 1.
    // Copies the source's header (and its id when this effect has none) and,
    // when headerOnly is 0, its parameters; with headerOnly the integers are
    // as many zeros as the source holds. Nothing for null.
    void CopyEffect(const CGameEffect* source, int headerOnly);

    int SaveGameEffect(CResGFF* gff, CResStruct* s);
    // Missing fields read as 0, the creator as no object. 1.
    int LoadGameEffect(CResGFF* gff, CResStruct* s);

    uint64_t m_nID;
    uint16_t m_nType;
    uint16_t m_nSubType;
    float m_fDuration;  // seconds
    uint32_t m_nExpiryCalendarDay;
    uint32_t m_nExpiryTimeOfDay;
    uint64_t m_oidCreator;
    int32_t m_nSpellId;  // -1 none
    int32_t m_bExpose;
    int32_t m_bSkipOnLoad;
    CQelArrayList<int32_t> m_nParamInteger;
    CQelArrayList<float> m_fParamFloat;
    CQelArrayList<CQelString> m_sParamString;
    CQelArrayList<uint64_t> m_oidParamObjectID;

    // The id the next effect made with a fresh id gets; saved and restored
    // with the module.
    static uint64_t s_nNextID;
};
