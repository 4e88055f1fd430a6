#include "CQVSCreaturePartyFollowInfo.h"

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
