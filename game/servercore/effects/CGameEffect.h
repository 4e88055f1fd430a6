#pragma once
#include <cstdint>

#include "CQelString.h"

class CResGFF;
struct CResStruct;

// One effect instance on an object: its id, type, subtype (bits 0-2 the
// duration type, bits 3-4 the subtype kind), duration, expiry, creator and
// power, up to two linked child effects and its integer, float, string and
// object parameters. Owned by the object whose effect list holds it, or by
// whoever holds it before that; an effect owns its linked children.
class CGameEffect {
public:
    static const uint16_t DURATION_TYPE_INSTANTANEOUS = 0;
    static const uint16_t DURATION_TYPE_TEMPORARY = 1;
    static const uint16_t DURATION_TYPE_PERMANENT = 2;
    static const uint16_t DURATION_TYPE_EQUIPPED = 3;
    static const uint16_t DURATION_TYPE_INNATE = 4;
    static const uint16_t DURATION_TYPE_MASK = 0x07;
    static const uint16_t SUBTYPE_MASK = 0x18;

    static const int kNumFloats = 4;
    static const int kNumStrings = 6;
    static const int kNumObjects = 4;
    static const int kDefaultIntegers = 8;
    // The most integer parameters an effect holds; larger counts are cut.
    static const int kMaxIntegers = 64;
    static const uint16_t kTypeDamage = 38;
    static const uint16_t kTypeSetState = 8;

    // 1 gives the effect the counter's next id and marks it exposed; 0
    // leaves the id 0 and the counter alone.
    explicit CGameEffect(int bExposed = 0);
    // A derived effect: the source's id, subtype, duration, expiry, creator
    // and power; type 0 and zeroed integers of the source's count. A null
    // source gives a fresh unexposed effect (and a log line).
    explicit CGameEffect(CGameEffect* source);
    ~CGameEffect();
    CGameEffect(const CGameEffect&) = delete;
    CGameEffect& operator=(const CGameEffect&) = delete;

    uint16_t GetDurationType() const { return m_nSubType & DURATION_TYPE_MASK; }
    void SetDurationType(uint16_t type) {
        m_nSubType = (m_nSubType & ~DURATION_TYPE_MASK) | (type & DURATION_TYPE_MASK);
    }
    uint16_t GetSubType() const { return m_nSubType & SUBTYPE_MASK; }
    void SetSubType(uint16_t kind) { m_nSubType = (m_nSubType & ~SUBTYPE_MASK) | (kind & SUBTYPE_MASK); }

    // A new zero-filled array of count integers. A negative count is refused
    // and logged; counts above kMaxIntegers are cut to it.
    void SetNumIntegers(int count);
    int GetNumIntegers() const { return m_nNumIntegers; }
    // Reads outside the parameters give 0, 0.0, "" or no object; writes
    // outside them change nothing and are logged.
    int32_t GetInteger(int index) const;
    void SetInteger(int index, int32_t value);
    float GetFloat(int index) const;
    void SetFloat(int index, float value);
    CQelString GetString(int index) const;
    void SetString(int index, const CQelString& value);
    uint64_t GetObjectID(int index) const;
    void SetObjectID(int index, uint64_t id);

    // Sets the creator; when the id names a server object the power id
    // becomes that object's current effect power, and an area of effect
    // hands on its own creator.
    void SetCreator(uint64_t id);
    void SetExpiryTime(uint32_t day, uint32_t time);
    void GetExpiryTime(uint32_t* day, uint32_t* time) const;

    // Copies the header (the id only when this one has none), deep copies of
    // the linked effects, and with headerOnly 0 every parameter; with
    // headerOnly non-zero the integers are zeroed. A null source does nothing.
    void CopyEffect(const CGameEffect* source, int headerOnly);
    // Takes ownership of both children (either may be null) and stamps them.
    void SetLinked(CGameEffect* first, CGameEffect* second);
    // Stamps this effect's subtype kind, creator, duration, expiry, power and
    // id on the children, deepest first.
    void UpdateLinked();
    CGameEffect* GetLinkedEffect(int which) const { return which == 0 ? m_pLinkLeft : m_pLinkRight; }
    // This effect and every effect linked below it, counted up to limit.
    int CountLinked(int limit) const;

    // 1.
    int SaveGameEffect(CResGFF* gff, CResStruct* s);
    // Missing fields read as their defaults. 1.
    int LoadGameEffect(CResGFF* gff, CResStruct* s);

    // The effect type number scripts see; 0 for types scripts do not know.
    int GetEffectTypeScriptConstant() const;

    uint64_t m_nID;
    uint16_t m_nType;
    uint16_t m_nSubType;
    float m_fDuration;  // seconds
    uint32_t m_nExpiryCalendarDay;
    uint32_t m_nExpiryTimeOfDay;
    uint64_t m_oidCreator;
    int32_t m_nSpellId;  // -1 none
    int32_t m_bExpose;
    // The item caster level of a creator using an item power; -1 in a new
    // effect, 0 in a derived one. Copied along, not saved.
    int32_t m_nCasterLevel;
    CGameEffect* m_pLinkLeft;   // owned
    CGameEffect* m_pLinkRight;  // owned
    int32_t m_nNumIntegers;
    int32_t* m_nParamInteger;  // m_nNumIntegers entries, owned
    float m_fParamFloat[kNumFloats];
    CQelString m_sParamString[kNumStrings];
    uint64_t m_oidParamObjectID[kNumObjects];
    uint8_t m_bSkipOnLoad;

    // The id the next exposed effect gets; saved and restored with the module.
    static uint64_t m_nNextID;

private:
    void Reset(int bExposed);
    void LoadIntegers(CResGFF* gff, CResStruct* s, int storedCount);
};
