// The senders of the party journal's quest messages.
#include "CQVSMessage.h"
#include "CQVSPlayer.h"
#include "CQelLocString.h"

namespace {

const uint8_t kMajorJournal = 28;
const uint8_t kMinorAddQuest = 6;
const uint8_t kMinorRemoveQuest = 7;
const uint8_t kMinorUpdated = 12;

}  // namespace

int CQVSMessage::SendServerToPlayerJournalAddQuest(CQVSPlayer* player, const CQelString& tag, int state,
                                                   uint32_t priority, uint16_t picture, int end, uint32_t day,
                                                   uint32_t time, CQelLocString& name, CQelLocString& text,
                                                   int plotIndex, int planet, int experience) {
    if (player == nullptr) {
        return 0;
    }
    CreateWriteMessage(64, player->m_nPlayerID, 1);
    WriteCQelLocStringServer(name, 0);
    WriteCQelLocStringServer(text, 0);
    WriteDWORD(day);
    WriteDWORD(time);
    WriteCQelString(tag.LowerCase());
    WriteINT(state);
    WriteDWORD(priority);
    WriteWORD(picture);
    WriteBOOL(end != 0);
    WriteINT(plotIndex);
    WriteINT(planet);
    WriteINT(experience);
    uint8_t* frame = nullptr;
    uint32_t length = 0;
    if (!GetWriteMessage(&frame, &length)) {
        return 0;
    }
    return SendServerToPlayerMessage(player->m_nPlayerID, kMajorJournal, kMinorAddQuest, frame, length);
}

int CQVSMessage::SendServerToPlayerJournalRemoveQuest(CQVSPlayer* player, const CQelString& tag) {
    if (player == nullptr) {
        return 0;
    }
    CreateWriteMessage(16, player->m_nPlayerID, 1);
    WriteCQelString(tag.LowerCase());
    uint8_t* frame = nullptr;
    uint32_t length = 0;
    if (!GetWriteMessage(&frame, &length)) {
        return 0;
    }
    return SendServerToPlayerMessage(player->m_nPlayerID, kMajorJournal, kMinorRemoveQuest, frame, length);
}

int CQVSMessage::SendServerToPlayerJournalUpdated(CQVSPlayer* player, int notify, int end, CQelLocString& name) {
    if (player == nullptr) {
        return 0;
    }
    CreateWriteMessage(16, player->m_nPlayerID, 1);
    WriteCQelLocStringServer(name, 0);
    WriteBOOL(notify != 0);
    WriteBOOL(end != 0);
    uint8_t* frame = nullptr;
    uint32_t length = 0;
    if (!GetWriteMessage(&frame, &length)) {
        return 0;
    }
    return SendServerToPlayerMessage(player->m_nPlayerID, kMajorJournal, kMinorUpdated, frame, length);
}
