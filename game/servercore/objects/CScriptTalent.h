#pragma once
#include <cstdint>

class CResGFF;
struct CResStruct;

// Something a creature can use: a power (type 0), feat (1) or skill (2),
// possibly through an item; handed to and from scripts.
class CScriptTalent {
public:
    CScriptTalent();
    ~CScriptTalent();

    // Nothing for null.
    void CopyScriptTalent(const CScriptTalent* other);
    // 1 when all seven fields are equal.
    int Equals(const CScriptTalent* other) const;
    // The item as its low 32 bits. 1.
    int SaveTalent(CResGFF* gff, CResStruct* s) const;
    // Every missing field reads as 0, not as the constructor's value. 1.
    int LoadTalent(CResGFF* gff, CResStruct* s);

    int32_t m_nType;
    int32_t m_nId;
    uint8_t m_nMultiClass;
    uint64_t m_oidItem;
    int32_t m_nItemPropertyIndex;
    uint8_t m_nCasterLevel;
    uint8_t m_nMetaType;
};
