/*
 * Copies a position and a facing between locations and stores them as six separate float fields of
 * a GFF structure. SaveLocation and LoadLocation share nothing but the field labels, so a label
 * changed in one has to change in the other or that component no longer survives a save and load.
 */
#include "CScriptLocation.h"

#include "CResGFF.h"

CScriptLocation::CScriptLocation() : m_vPosition(0.0f, 0.0f, 0.0f), m_vOrientation(0.0f, 0.0f, 0.0f) {}

CScriptLocation::~CScriptLocation() = default;

void CScriptLocation::CopyScriptLocation(const CScriptLocation* other) {
    if (other != nullptr) {
        m_vPosition = other->m_vPosition;
        m_vOrientation = other->m_vOrientation;
    }
}

int CScriptLocation::SaveLocation(CResGFF* gff, CResStruct* s) const {
    gff->WriteFieldFLOAT(s, m_vOrientation.x, "OrientationX");
    gff->WriteFieldFLOAT(s, m_vOrientation.y, "OrientationY");
    gff->WriteFieldFLOAT(s, m_vOrientation.z, "OrientationZ");
    gff->WriteFieldFLOAT(s, m_vPosition.x, "PositionX");
    gff->WriteFieldFLOAT(s, m_vPosition.y, "PositionY");
    gff->WriteFieldFLOAT(s, m_vPosition.z, "PositionZ");
    return 1;
}

int CScriptLocation::LoadLocation(CResGFF* gff, CResStruct* s) {
    // The reads only fill found; it is not checked, so 1 comes back whichever fields exist.
    int found = 0;
    m_vOrientation.x = gff->ReadFieldFLOAT(s, "OrientationX", found);
    m_vOrientation.y = gff->ReadFieldFLOAT(s, "OrientationY", found);
    m_vOrientation.z = gff->ReadFieldFLOAT(s, "OrientationZ", found);
    m_vPosition.x = gff->ReadFieldFLOAT(s, "PositionX", found);
    m_vPosition.y = gff->ReadFieldFLOAT(s, "PositionY", found);
    m_vPosition.z = gff->ReadFieldFLOAT(s, "PositionZ", found);
    return 1;
}
