/*
 * Moves a body bag event's id and position between the object and a save struct, under field names
 * that both methods share. Loading ignores the found flag and returns 1, so a missing id becomes 0
 * instead of keeping the constructor's 0x7F000000.
 */
#include "CServerAIBodyBagInfo.h"

#include "CResGFF.h"

CServerAIBodyBagInfo::CServerAIBodyBagInfo()
    : m_oidBodyBag(0x7F000000), m_fPositionX(0.0f), m_fPositionY(0.0f), m_fPositionZ(0.0f) {}

int CServerAIBodyBagInfo::SaveBodyBag(CResGFF* gff, CResStruct* s) {
    gff->WriteFieldDWORD(s, static_cast<uint32_t>(m_oidBodyBag), "BodyBagId");
    gff->WriteFieldFLOAT(s, m_fPositionX, "PositionX");
    gff->WriteFieldFLOAT(s, m_fPositionY, "PositionY");
    gff->WriteFieldFLOAT(s, m_fPositionZ, "PositionZ");
    return 1;
}

int CServerAIBodyBagInfo::LoadBodyBag(CResGFF* gff, CResStruct* s) {
    int found = 0;
    m_oidBodyBag = gff->ReadFieldDWORD(s, "BodyBagId", found);
    m_fPositionX = gff->ReadFieldFLOAT(s, "PositionX", found);
    m_fPositionY = gff->ReadFieldFLOAT(s, "PositionY", found);
    m_fPositionZ = gff->ReadFieldFLOAT(s, "PositionZ", found);
    return 1;
}
