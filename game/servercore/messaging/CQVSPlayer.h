#pragma once
#include <cstdint>

#include "CGameObject.h"

class CQVSObject;

// A player connected to the server. Only what the server frame and the
// lookups read is here yet; logins and characters come with the players.
// Game thread only.
class CQVSPlayer {
public:
    enum LoginState : int32_t { LOGIN_NONE = 0, LOGIN_LOADING = 1, LOGIN_IN_GAME = 2 };

    explicit CQVSPlayer(uint32_t playerId);
    virtual ~CQVSPlayer();

    // The controlled object when it is a server object; else null.
    CQVSObject* GetGameObject();

    uint32_t m_nPlayerID;
    int32_t m_nLoginState;
    // Set when the player reports the module ready while the server runs.
    int32_t m_bModuleReady;
    int32_t m_nLanguage;
    // The object the player controls, and the player's own character.
    uint64_t m_oidNWSObject;
    uint64_t m_oidPCObject;
    // The controlled id last announced to the player.
    uint64_t m_oidLastObjectControlled;
    // High-resolution time (µs) of the last object update sent.
    uint64_t m_nLastUpdateTime;
};
