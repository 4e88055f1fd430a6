/*
 * Holds a talent as seven plain values that can be copied, compared, saved and loaded. Copying,
 * comparing, saving and loading each name every field by hand, so a new field has to be added to
 * all four as well as to the constructor.
 */
#include "CScriptTalent.h"

#include "CResGFF.h"

CScriptTalent::CScriptTalent()
    : m_nType(-1),
      m_nId(-1),
      m_nMultiClass(0),
      m_oidItem(0x7F000000),
      m_nItemPropertyIndex(-1),
      m_nCasterLevel(255),
      m_nMetaType(255) {}

CScriptTalent::~CScriptTalent() = default;

void CScriptTalent::CopyScriptTalent(const CScriptTalent* other) {
    if (other == nullptr) {
        return;
    }
    m_nType = other->m_nType;
    m_nId = other->m_nId;
    m_nMultiClass = other->m_nMultiClass;
    m_oidItem = other->m_oidItem;
    m_nItemPropertyIndex = other->m_nItemPropertyIndex;
    m_nCasterLevel = other->m_nCasterLevel;
    m_nMetaType = other->m_nMetaType;
}

// The null test comes first and stops the chain before other is read.
int CScriptTalent::Equals(const CScriptTalent* other) const {
    return other != nullptr && m_nType == other->m_nType && m_nId == other->m_nId &&
           m_nMultiClass == other->m_nMultiClass && m_oidItem == other->m_oidItem &&
           m_nItemPropertyIndex == other->m_nItemPropertyIndex && m_nCasterLevel == other->m_nCasterLevel &&
           m_nMetaType == other->m_nMetaType;
}

int CScriptTalent::SaveTalent(CResGFF* gff, CResStruct* s) const {
    gff->WriteFieldINT(s, m_nId, "ID");
    gff->WriteFieldINT(s, m_nType, "Type");
    gff->WriteFieldBYTE(s, m_nMultiClass, "MultiClass");
    // Ids below 2^32 come back unchanged from LoadTalent; a larger one would load as a different
    // id and fail Equals against the original.
    gff->WriteFieldDWORD(s, static_cast<uint32_t>(m_oidItem), "Item");
    gff->WriteFieldINT(s, m_nItemPropertyIndex, "ItemPropertyIndex");
    gff->WriteFieldBYTE(s, m_nCasterLevel, "CasterLevel");
    gff->WriteFieldBYTE(s, m_nMetaType, "MetaType");
    return 1;
}

int CScriptTalent::LoadTalent(CResGFF* gff, CResStruct* s) {
    // The reader requires this argument, but it isn't tested: a missing field is accepted and the
    // result is 1 regardless.
    int found = 0;
    m_nId = gff->ReadFieldINT(s, "ID", found);
    m_nType = gff->ReadFieldINT(s, "Type", found);
    m_nMultiClass = gff->ReadFieldBYTE(s, "MultiClass", found);
    m_oidItem = gff->ReadFieldDWORD(s, "Item", found);
    m_nItemPropertyIndex = gff->ReadFieldINT(s, "ItemPropertyIndex", found);
    m_nCasterLevel = gff->ReadFieldBYTE(s, "CasterLevel", found);
    m_nMetaType = gff->ReadFieldBYTE(s, "MetaType", found);
    return 1;
}
