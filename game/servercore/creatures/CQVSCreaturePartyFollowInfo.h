#pragma once
#include <cstdint>

#include "Vector.h"

class CResGFF;
struct CResStruct;

// The follow record of a party member, saved with the creature as
// "FollowInfo". Made when the creature joins the party and freed when it
// leaves; the client party reads it.
class CQVSCreaturePartyFollowInfo {
public:
    static const uint64_t kNoObject = 0x7F000000;

    CQVSCreaturePartyFollowInfo();

    // The nine fields into or out of the "FollowInfo" struct; each read
    // keeps the current value when its field is missing. 1.
    int Save(CResGFF* gff, CResStruct* s);
    int Load(CResGFF* gff, CResStruct* s);

    uint64_t m_oidFollowObject;  // 32 bits saved
    Vector m_vFollowLocation;
    Vector m_vLastLeaderPosition;
    Vector m_vLastFollowerPosition;
    float m_fMaxSpeed;
    uint8_t m_bStickToPosition;
    uint32_t m_nResult;
    uint32_t m_nTimeElapsed;
    uint8_t m_bInSafetyRange;
};
