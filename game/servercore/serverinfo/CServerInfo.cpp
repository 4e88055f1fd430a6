#include "CServerInfo.h"

CServerInfo::CServerInfo()
    : m_nMaxPlayers(0),
      m_nDifficultyLevel(0),
      m_bPauseAndPlay(0),
      m_bAutoSaveAtIntervals(0),
      m_nAutoSaveInterval(0),
      m_bGracefulShutdown(0),
      m_bFixedOption(0) {}

CServerInfo::~CServerInfo() = default;
