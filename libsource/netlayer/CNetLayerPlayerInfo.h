#pragma once
#include <cstdint>

#include "CQelString.h"

// What the net layer knows of its one connection. The server routes 'p'
// frames to its player-message reader only while m_bPlayer is 1 and 's'
// frames to the administrator channel only while m_bSysAdmin is 1.
struct CNetLayerPlayerInfo {
    int32_t m_bPlayer = 0;
    int32_t m_bSysAdmin = 0;
    // The name from the connect request.
    CQelString m_sPlayerName;
    // 1 once a connect request was handled.
    int32_t m_bConnected = 0;
};
