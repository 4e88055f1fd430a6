#include "CQVCMessage.h"

#include <cstring>

#include "CClientShellServices.h"
#include "CNetLayer.h"
#include "CServerQelApp.h"
#include "CTlkTable.h"
#include "STR_RES.h"

CQVCMessage::CQVCMessage() = default;

CQVCMessage::~CQVCMessage() = default;

uint64_t CQVCMessage::ReadOBJECTIDClient() {
    uint64_t id = 0;
    if (const uint8_t* at = ReadVOIDPtr(sizeof(id))) {
        std::memcpy(&id, at, sizeof(id));
    }
    return id;
}

void CQVCMessage::WriteOBJECTIDClient(uint64_t id) {
    WriteVOIDPtr(&id, sizeof(id));
}

CQelString CQVCMessage::ReadCQelLocStringClient(CResRef& soundName, float* soundLength) {
    soundName = CResRef();
    if (soundLength != nullptr) {
        *soundLength = 0.0f;
    }
    if (ReadBOOL() == 0) {
        return ReadCQelString();
    }
    uint8_t gender = ReadBYTE();
    uint32_t stringRef = ReadDWORD();
    STR_RES entry;
    if (MessageReadOverflow() || g_pTlkTable == nullptr || !g_pTlkTable->Fetch(stringRef, entry, gender)) {
        return CQelString();
    }
    soundName = entry.sSound;
    if (soundLength != nullptr) {
        *soundLength = entry.fSoundLength;
    }
    return entry.szText;
}

CQelString CQVCMessage::ReadCQelLocStringClient() {
    CResRef sound;
    return ReadCQelLocStringClient(sound, nullptr);
}

int CQVCMessage::HandleServerToPlayerMessage(uint32_t, uint8_t*, uint32_t) {
    return 1;
}

int CQVCMessage::SendPlayerToServerFrame(uint8_t major, uint8_t minor) {
    uint8_t* frame = nullptr;
    uint32_t length = 0;
    if (m_pNetLayer == nullptr || !GetWriteMessage(&frame, &length)) {
        return 0;
    }
    frame[0] = 'p';
    frame[1] = major;
    frame[2] = minor;
    return m_pNetLayer->SendMessageToPlayer(CNetLayer::PLAYERID_SERVER, frame, length, 0);
}

int CQVCMessage::SendPlayerToServerStatus_RequestStatus() {
    CreateWriteMessage(0, CNetLayer::PLAYERID_SERVER, 0);
    return SendPlayerToServerFrame(1, 0);
}

int CQVCMessage::SendPlayerToServerInput_TogglePauseRequest() {
    CServerQelApp* server =
        g_cClientShellServices.GetServer != nullptr ? g_cClientShellServices.GetServer() : nullptr;
    if (server == nullptr) {
        return 0;
    }
    server->TogglePauseState(2);
    return 1;
}

namespace {

int SendSaveOrLoad(CQVCMessage& message, uint8_t minor, uint32_t number, const CQelString& first,
                   const CQelString& second) {
    message.CreateWriteMessage(16, CNetLayer::PLAYERID_SERVER, 0);
    message.WriteDWORD(number);
    message.WriteCQelString(first);
    message.WriteCQelString(second);
    return message.SendPlayerToServerFrame(3, minor);
}

}  // namespace

int CQVCMessage::SendPlayerToServerModule_SaveGame(uint32_t number, const CQelString& first,
                                                   const CQelString& second) {
    return SendSaveOrLoad(*this, 4, number, first, second);
}

int CQVCMessage::SendPlayerToServerModule_LoadGame(uint32_t number, const CQelString& first,
                                                   const CQelString& second) {
    return SendSaveOrLoad(*this, 5, number, first, second);
}

int CQVCMessage::SendPlayerToServerInput_UnlockObject(uint64_t targetId, uint64_t itemId) {
    CreateWriteMessage(16, CNetLayer::PLAYERID_SERVER, 0);
    WriteOBJECTIDClient(targetId);
    WriteOBJECTIDClient(itemId);
    return SendPlayerToServerFrame(6, 12);
}
