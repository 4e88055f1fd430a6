/*
 * Holds a creature's follow record and moves it to and from a GFF struct; Save and Load share the
 * same field labels and types, so a change to one needs the same change in the other.
 */
#include "CQVSCreaturePartyFollowInfo.h"

#include "CResGFF.h"

CQVSCreaturePartyFollowInfo::CQVSCreaturePartyFollowInfo()
    : m_oidFollowObject(kNoObject),
      m_vFollowLocation(0.0f, 0.0f, 0.0f),
      m_vLastLeaderPosition(0.0f, 0.0f, 0.0f),
      m_vLastFollowerPosition(0.0f, 0.0f, 0.0f),
      m_fMaxSpeed(0.0f),
      m_bStickToPosition(0),
      m_nResult(2),
      m_nTimeElapsed(0),
      m_bInSafetyRange(1) {}

// The object id is stored as 32 bits, and Load widens it again. The result is 1 whatever the
// writes report.
int CQVSCreaturePartyFollowInfo::Save(CResGFF* gff, CResStruct* s) {
    gff->WriteFieldDWORD(s, static_cast<uint32_t>(m_oidFollowObject), "FollowObject");
    gff->WriteFieldVector(s, m_vFollowLocation, "FollowLocation");
    gff->WriteFieldVector(s, m_vLastLeaderPosition, "LastLeaderPos");
    gff->WriteFieldVector(s, m_vLastFollowerPosition, "LastFollowerPos");
    gff->WriteFieldFLOAT(s, m_fMaxSpeed, "MaxSpeed");
    gff->WriteFieldBYTE(s, m_bStickToPosition, "StickToPos");
    gff->WriteFieldDWORD(s, m_nResult, "Result");
    gff->WriteFieldDWORD(s, m_nTimeElapsed, "TimeElapsed");
    gff->WriteFieldBYTE(s, m_bInSafetyRange, "InSafetyRange");
    return 1;
}

// The current value of each member is passed as the default, so on a record fresh from the
// constructor a missing field keeps its starting value, such as 2 for the result. Nothing looks at
// found, so missing fields are not reported.
int CQVSCreaturePartyFollowInfo::Load(CResGFF* gff, CResStruct* s) {
    int found = 0;
    m_oidFollowObject = gff->ReadFieldDWORD(s, "FollowObject", found, static_cast<uint32_t>(m_oidFollowObject));
    m_vFollowLocation = gff->ReadFieldVector(s, "FollowLocation", found, m_vFollowLocation);
    m_vLastLeaderPosition = gff->ReadFieldVector(s, "LastLeaderPos", found, m_vLastLeaderPosition);
    m_vLastFollowerPosition = gff->ReadFieldVector(s, "LastFollowerPos", found, m_vLastFollowerPosition);
    m_fMaxSpeed = gff->ReadFieldFLOAT(s, "MaxSpeed", found, m_fMaxSpeed);
    m_bStickToPosition = gff->ReadFieldBYTE(s, "StickToPos", found, m_bStickToPosition);
    m_nResult = gff->ReadFieldDWORD(s, "Result", found, m_nResult);
    m_nTimeElapsed = gff->ReadFieldDWORD(s, "TimeElapsed", found, m_nTimeElapsed);
    m_bInSafetyRange = gff->ReadFieldBYTE(s, "InSafetyRange", found, m_bInSafetyRange);
    return 1;
}
