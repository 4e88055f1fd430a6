#pragma once
#include <cstdint>

#include "CQelString.h"
#include "Vector.h"

class CResGFF;
struct CResStruct;

// What a power's impact script needs: the data of spell-impact events.
class CQVSSpellScriptData {
public:
    CQVSSpellScriptData();
    ~CQVSSpellScriptData();

    // Object ids are written as their low 32 bits. 1.
    int SaveData(CResGFF* gff, CResStruct* s);
    // A missing field reads as 0 or an empty string. 1.
    int LoadData(CResGFF* gff, CResStruct* s);

    int32_t m_nSpellId;
    uint64_t m_oidCaster;
    uint64_t m_oidTarget;
    uint64_t m_oidItem;
    Vector m_vTargetPosition;
    CQelString m_sScript;
    uint64_t m_oidArea;
    int32_t m_nFinalPsiCost;
};
