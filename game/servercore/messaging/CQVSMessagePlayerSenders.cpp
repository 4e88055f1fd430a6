// Senders the readers of the player's frames answer through: server status,
// the character-sheet refusal and the character download.
#include "CGameObjectArray.h"
#include "CQVSCreature.h"
#include "CQVSMessage.h"
#include "CQVSPlayer.h"
#include "CServerQelAppInternal.h"

namespace {

// Major and minor bytes of the outgoing frames. The two download answers share major 43 and differ
// by minor: 2 carries the packed creature, 3 the name of the saved file.
const uint8_t kMajorServerStatus = 1;
const uint8_t kMajorGuiCharacterSheet = 21;
const uint8_t kMinorNotPermitted = 2;
const uint8_t kMajorCharacterDownload = 43;
const uint8_t kMinorDownloadReply = 2;
const uint8_t kMinorDownloadSaved = 3;

CServerQelAppInternal* PlayerSendersServer() {
    return CServerQelAppInternal::s_pInternal;
}

}  // namespace

// The status travels entirely in the minor, so the frame has no body.
int CQVSMessage::SendServerToPlayerServerStatus_Status(uint32_t playerId) {
    CServerQelAppInternal* server = PlayerSendersServer();
    if (server == nullptr) {
        return 0;
    }
    uint8_t minor = 0;
    switch (server->m_nServerMode) {
        case CServerQelAppInternal::SERVER_MODE_NONE:
            minor = 2;
            break;
        case CServerQelAppInternal::SERVER_MODE_LOADED:
            minor = 1;
            break;
        case CServerQelAppInternal::SERVER_MODE_RUNNING:
            minor = 3;
            break;
        // A mode outside these three sends nothing and returns 0.
        default:
            return 0;
    }
    return SendServerToPlayerMessage(playerId, kMajorServerStatus, minor, nullptr, 0);
}

// The steps depend on each other: the write message is created, filled, fetched and then sent.
// Without a fetched frame nothing goes out.
int CQVSMessage::SendServerToPlayerGUICharacterSheet_NotPermitted(uint32_t playerId, uint64_t creatureId) {
    CreateWriteMessage(sizeof(uint64_t), playerId, 1);
    WriteOBJECTIDServer(creatureId);
    uint8_t* frame = nullptr;
    uint32_t length = 0;
    if (!GetWriteMessage(&frame, &length)) {
        return 0;
    }
    return SendServerToPlayerMessage(playerId, kMajorGuiCharacterSheet, kMinorNotPermitted, frame, length);
}

int CQVSMessage::SendServerToPlayerCharacterDownloadReply(CQVSPlayer* player) {
    CQVSObject* object = player != nullptr ? player->GetGameObject() : nullptr;
    // A null player leaves the object null, so the test stops before the player is used. Packing
    // comes last and must succeed before the frame is fetched below; no write message is created
    // here.
    if (object == nullptr || object->AsQVSCreature() == nullptr || !player->PackCreatureIntoMessage()) {
        return 0;
    }
    uint8_t* frame = nullptr;
    uint32_t length = 0;
    if (!GetWriteMessage(&frame, &length)) {
        return 0;
    }
    return SendServerToPlayerMessage(player->m_nPlayerID, kMajorCharacterDownload, kMinorDownloadReply, frame,
                                     length);
}

// Despite the name, this is the answer after a successful save: the character is saved first and
// the player then gets its file name. A failed save sends nothing.
int CQVSMessage::SendServerToPlayerCharacterDownloadFail(CQVSPlayer* player) {
    if (player == nullptr || !player->SaveServerCharacter()) {
        return 0;
    }
    CQelString file;
    player->m_cCharacterFile.CopyToString(file);
    CreateWriteMessage(64, player->m_nPlayerID, 1);
    WriteCQelString(file);
    // Tells the receiver whether the character is of the player-folder type; other types send 0.
    WriteBOOL(player->m_nCharacterType == CQVSPlayer::CHARACTER_PLAYER_FOLDER);
    uint8_t* frame = nullptr;
    uint32_t length = 0;
    if (!GetWriteMessage(&frame, &length)) {
        return 0;
    }
    return SendServerToPlayerMessage(player->m_nPlayerID, kMajorCharacterDownload, kMinorDownloadSaved, frame,
                                     length);
}
