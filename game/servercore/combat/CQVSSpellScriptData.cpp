/*
 * Holds the data of one power-impact event and moves it to and from a GFF struct. SaveData and
 * LoadData meet through the field labels, so the order of the calls is free, but a label or field
 * type changed in one must change in the other or the value is lost on loading. Neither keeps the
 * struct or the GFF pointer after it returns.
 */
#include "CQVSSpellScriptData.h"

#include "CResGFF.h"

// A fresh object names nobody: its four object ids hold the invalid id 0x7F000000, not 0. After
// LoadData an id can also be 0, so code that asks whether an id was set meets both values.
CQVSSpellScriptData::CQVSSpellScriptData()
    : m_nSpellId(0),
      m_oidCaster(0x7F000000),
      m_oidTarget(0x7F000000),
      m_oidItem(0x7F000000),
      m_vTargetPosition(0.0f, 0.0f, 0.0f),
      m_oidArea(0x7F000000),
      m_nFinalPsiCost(0) {}

CQVSSpellScriptData::~CQVSSpellScriptData() = default;

int CQVSSpellScriptData::SaveData(CResGFF* gff, CResStruct* s) {
    gff->WriteFieldINT(s, m_nSpellId, "SpellId");
    // The member has 64 bits and the field 32, so an id of 0x100000005 is written as 5 and loads
    // as 5.
    gff->WriteFieldDWORD(s, static_cast<uint32_t>(m_oidCaster), "CasterId");
    gff->WriteFieldDWORD(s, static_cast<uint32_t>(m_oidTarget), "TargetId");
    gff->WriteFieldDWORD(s, static_cast<uint32_t>(m_oidArea), "AreaId");
    gff->WriteFieldDWORD(s, static_cast<uint32_t>(m_oidItem), "ItemId");
    gff->WriteFieldCQelString(s, m_sScript, "Script");
    gff->WriteFieldFLOAT(s, m_vTargetPosition.x, "TargetPosX");
    gff->WriteFieldFLOAT(s, m_vTargetPosition.y, "TargetPosY");
    gff->WriteFieldFLOAT(s, m_vTargetPosition.z, "TargetPosZ");
    gff->WriteFieldINT(s, m_nFinalPsiCost, "FinalPsiCost");
    return 1;
}

int CQVSSpellScriptData::LoadData(CResGFF* gff, CResStruct* s) {
    // Each read overwrites found and nothing tests it. A struct without these fields therefore
    // still gives 1, and its zeros replace the values the constructor set.
    int found = 0;
    m_nSpellId = gff->ReadFieldINT(s, "SpellId", found);
    m_oidCaster = gff->ReadFieldDWORD(s, "CasterId", found);
    m_oidTarget = gff->ReadFieldDWORD(s, "TargetId", found);
    m_oidArea = gff->ReadFieldDWORD(s, "AreaId", found);
    m_oidItem = gff->ReadFieldDWORD(s, "ItemId", found);
    m_sScript = gff->ReadFieldCQelString(s, "Script", found);
    m_vTargetPosition.x = gff->ReadFieldFLOAT(s, "TargetPosX", found);
    m_vTargetPosition.y = gff->ReadFieldFLOAT(s, "TargetPosY", found);
    m_vTargetPosition.z = gff->ReadFieldFLOAT(s, "TargetPosZ", found);
    m_nFinalPsiCost = gff->ReadFieldINT(s, "FinalPsiCost", found);
    return 1;
}
