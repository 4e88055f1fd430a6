/*
 * Writes a forced action into a GFF struct, one labelled field per member, with the target point
 * split into three floats.
 */
#include "CQVSForcedAction.h"

#include "CResGFF.h"

CQVSForcedAction::CQVSForcedAction() = default;

CQVSForcedAction::~CQVSForcedAction() = default;

int CQVSForcedAction::SaveData(CResGFF* gff, CResStruct* s) {
    if (gff == nullptr || s == nullptr) {
        return 1;
    }
    gff->WriteFieldDWORD(s, m_nId, "ActionId");
    gff->WriteFieldWORD(s, m_nGroupId, "GroupId");
    // The cast keeps the low 32 bits of the 64-bit id; the default 0x7F000000 fits unchanged.
    gff->WriteFieldDWORD(s, static_cast<uint32_t>(m_oidTargetArea), "Target_Area");
    gff->WriteFieldFLOAT(s, m_vTarget.x, "Target_LocX");
    gff->WriteFieldFLOAT(s, m_vTarget.y, "Target_LocY");
    gff->WriteFieldFLOAT(s, m_vTarget.z, "Target_LocZ");
    gff->WriteFieldDWORD(s, static_cast<uint32_t>(m_oidTarget), "Target_Object");
    return 1;
}
