#include "CQVSPlayer.h"

#include "CServerQelAppInternal.h"

CQVSPlayer::CQVSPlayer(uint32_t playerId)
    : m_nPlayerID(playerId),
      m_nLoginState(LOGIN_NONE),
      m_bModuleReady(0),
      m_nLanguage(0),
      m_oidNWSObject(CGameObject::INVALID_OBJECT_ID),
      m_oidPCObject(CGameObject::INVALID_OBJECT_ID),
      m_oidLastObjectControlled(CGameObject::INVALID_OBJECT_ID),
      m_nLastUpdateTime(0) {}

CQVSPlayer::~CQVSPlayer() = default;

CQVSObject* CQVSPlayer::GetGameObject() {
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    if (server == nullptr) {
        return nullptr;
    }
    CGameObject* object = server->GetGameObject(m_oidNWSObject);
    return object != nullptr ? object->AsQVSObject() : nullptr;
}
