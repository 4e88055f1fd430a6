// Feedback, voice lines and the GUI timing bar: what creatures tell their
// players.
#include "CQVCCMessageData.h"
#include "CQVSMessage.h"
#include "CQVSPlayer.h"

namespace {

const uint8_t kMajorCCMessage = 18;
const uint8_t kMajorVoiceChat = 26;
const uint8_t kMinorVoiceChatPlay = 1;
const uint8_t kMajorGuiTimingEvent = 48;
const uint8_t kMinorGuiTimingEvent = 1;

}  // namespace

int CQVSMessage::SendServerToPlayerCCMessage(uint32_t playerId, uint8_t minor, CQVCCMessageData* data, void*) {
    if (data == nullptr) {
        return 0;
    }
    // The type, then each list as a count and its values.
    CreateWriteMessage(64, playerId, 1);
    WriteBYTE(data->m_nType);
    WriteDWORD(static_cast<uint32_t>(data->m_aIntegers.m_nCount));
    for (int i = 0; i < data->m_aIntegers.m_nCount; ++i) {
        WriteINT(data->m_aIntegers[i]);
    }
    WriteDWORD(static_cast<uint32_t>(data->m_aFloats.m_nCount));
    for (int i = 0; i < data->m_aFloats.m_nCount; ++i) {
        WriteFLOAT(data->m_aFloats[i]);
    }
    WriteDWORD(static_cast<uint32_t>(data->m_aStrings.m_nCount));
    for (int i = 0; i < data->m_aStrings.m_nCount; ++i) {
        WriteCQelString(data->m_aStrings[i]);
    }
    WriteDWORD(static_cast<uint32_t>(data->m_aObjectIDs.m_nCount));
    for (int i = 0; i < data->m_aObjectIDs.m_nCount; ++i) {
        WriteOBJECTIDServer(data->m_aObjectIDs[i]);
    }
    uint8_t* frame = nullptr;
    uint32_t length = 0;
    if (!GetWriteMessage(&frame, &length)) {
        return 0;
    }
    return SendServerToPlayerMessage(playerId, kMajorCCMessage, minor, frame, length);
}

int CQVSMessage::SendServerToPlayerVoiceChat_Play(CQVSPlayer* player, uint64_t speakerId, uint8_t line) {
    if (player == nullptr) {
        return 0;
    }
    CreateWriteMessage(sizeof(uint64_t) + 1, player->m_nPlayerID, 1);
    WriteOBJECTIDServer(speakerId);
    WriteBYTE(line);
    uint8_t* frame = nullptr;
    uint32_t length = 0;
    if (!GetWriteMessage(&frame, &length)) {
        return 0;
    }
    return SendServerToPlayerMessage(player->m_nPlayerID, kMajorVoiceChat, kMinorVoiceChatPlay, frame, length);
}

int CQVSMessage::SendServerToPlayerGuiTimingEvent(CQVSPlayer* player, int start, uint8_t kind, uint32_t duration) {
    if (player == nullptr) {
        return 0;
    }
    CreateWriteMessage(16, player->m_nPlayerID, 1);
    WriteBOOL(start ? 1 : 0);
    if (start) {
        WriteDWORD(duration);
        WriteBYTE(kind);
    }
    uint8_t* frame = nullptr;
    uint32_t length = 0;
    if (!GetWriteMessage(&frame, &length)) {
        return 0;
    }
    return SendServerToPlayerMessage(player->m_nPlayerID, kMajorGuiTimingEvent, kMinorGuiTimingEvent, frame,
                                     length);
}

int CQVSMessage::SendServerToPlayerInventory_PickupCancel(uint32_t, uint64_t) {
    return 0;
}

int CQVSMessage::SendServerPlayerItemUpdate_DestroyItem(CQVSPlayer*, uint64_t) {
    return 0;
}

int CQVSMessage::SendServerToPlayerInventory_EquipCancel(uint32_t, uint64_t, uint32_t) {
    return 0;
}

int CQVSMessage::SendServerToPlayerInventory_DropCancel(uint32_t, uint64_t) {
    return 0;
}

int CQVSMessage::SendServerToPlayerInventory_UnequipCancel(uint32_t, uint64_t) {
    return 0;
}
