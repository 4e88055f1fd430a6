#pragma once
#include <cstdint>

#include "CQelString.h"

// The server's options. The server fills them with fixed values when it
// starts; no file is read. Game thread only.
class CServerInfo {
public:
    CServerInfo();
    virtual ~CServerInfo();

    void SetModuleName(const CQelString& name) { m_sModuleName = name; }

    uint32_t m_nMaxPlayers;
    // 0, 1 or 2.
    uint8_t m_nDifficultyLevel;
    int32_t m_bPauseAndPlay;
    int32_t m_bAutoSaveAtIntervals;
    uint32_t m_nAutoSaveInterval;
    CQelString m_sModuleName;
    // Read by the server's shutdown: with it a graceful shutdown warns the players first.
    int32_t m_bGracefulShutdown;
    // Set with the fixed options; nothing reads it here.
    int32_t m_bFixedOption;
};
