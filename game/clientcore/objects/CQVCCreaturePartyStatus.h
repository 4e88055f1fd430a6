#pragma once
#include <cstdint>

#include "CQelString.h"

// What the server tells of a creature's place in the player's party; made
// by the creature's first party-status update and owned by the creature.
class CQVCCreaturePartyStatus {
public:
    int32_t m_bIsPlayerCharacter = 0;
    int32_t m_bAIStateFlag = 1;
    // Its faction's party has no other member.
    int32_t m_bSolo = 1;
    int32_t m_bIsFactionLeader = 0;
    int32_t m_bInvited = 0;
    uint64_t m_oidInviter = 0x7F000000;
    CQelString m_sInviterName;
};
