// Feedback, voice lines and the GUI timing bar: what creatures tell their
// players.
#include "CQVSMessage.h"
#include "CQVSPlayer.h"

namespace {

// Sends a voice line or a timing bar change to one player. Both senders refuse a null player,
// write a small body, fetch the frame and return the result of the send, or 0 when there is no
// frame.
const uint8_t kMajorVoiceChat = 26;
const uint8_t kMinorVoiceChatPlay = 1;
const uint8_t kMajorGuiTimingEvent = 48;
const uint8_t kMinorGuiTimingEvent = 1;

}  // namespace

int CQVSMessage::SendServerToPlayerVoiceChat_Play(CQVSPlayer* player, uint64_t speakerId, uint8_t line) {
    if (player == nullptr) {
        return 0;
    }
    // Room for the 64-bit speaker id and the one byte of the line.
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
    // Stopping the bar sends only the BOOL 0; duration and kind, in that order, follow a start.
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
