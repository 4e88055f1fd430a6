// Chat delivery: who hears a spoken line, by chat type and distance, and the
// chat (major 9) and quick-chat (major 22) messages that carry it.
#include "CGameObjectArray.h"
#include "CNetLayer.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSMessage.h"
#include "CQVSPlayer.h"
#include "CQelLocString.h"
#include "CResRef.h"
#include "CServerQelAppInternal.h"

namespace {

// Decides who hears a chat line and sends it to them. The entry points take a chat type, find the
// speaker and choose the listeners: everyone, those within a distance in the same area, a faction,
// or a single player. They then call small senders that write one message for one player id.
// Spoken lines also go to BroadcastDialog on the speaker, which is separate from the messages to
// players. The senders share the buffer of the CQVSMessage object, so each message is completed
// and sent before the next listener is handled.
const uint8_t kMajorChat = 9;
const uint8_t kMajorQuickChat = 22;
const uint8_t kMinorTalk = 1;
const uint8_t kMinorShout = 2;
const uint8_t kMinorWhisper = 3;
const uint8_t kMinorTell = 4;
const uint8_t kMinorServerTell = 5;
const uint8_t kMinorParty = 6;
const uint8_t kMinorPlaySound = 7;
const uint8_t kMinorOneLiner = 11;
const uint8_t kMinorOneLinerListed = 12;
const uint64_t kChatNoObject = CGameObjectArray::INVALIDOBJID;
const uint32_t kChatNoLanguagePlayer = 0xFFFFFFFFu;
// The talk-table name of a speaker that is no creature.
const uint32_t kUnknownSpeakerName = 67458;

CServerQelAppInternal* ChatServer() {
    return CServerQelAppInternal::s_pInternal;
}

// Null both for an id without an object and for an object that is not a creature, such as a
// talking placeable.
CQVSCreature* ChatCreature(uint64_t id) {
    CQVSObject* object = CServerQelAppInternal::GetServerObject(id);
    return object != nullptr ? object->AsQVSCreature() : nullptr;
}

// Without statistics the faction is -1, which party chat treats as belonging to no faction.
int FactionOf(CQVSCreature* creature) {
    return creature->m_pStats != nullptr ? creature->m_pStats->m_nFactionId : -1;
}

}  // namespace

// Distances mean something only within one area, so a listener elsewhere is out of range whatever
// the coordinates say. A player without a game object hears nothing.
int CQVSMessage::IsPlayerWithin(CQVSPlayer* player, CQVSObject* speaker, float distance) {
    CQVSObject* listener = player != nullptr ? player->GetGameObject() : nullptr;
    if (listener == nullptr || speaker == nullptr || listener->GetAreaId() != speaker->GetAreaId()) {
        return 0;
    }
    const Vector d = listener->m_vPosition - speaker->m_vPosition;
    // Comparing squares saves the square root, and the limit itself is still in range: for a
    // distance of 20, an offset of (12, 16, 0) gives 144 + 256 = 400 and passes.
    return d.x * d.x + d.y * d.y + d.z * d.z <= distance * distance ? 1 : 0;
}

// Sends to each player within the distance; a failed send ends the loop when
// stopOnFailure is set. 1 when every send succeeded.
template <typename Send>
static int ForPlayersWithin(CQVSObject* speaker, float distance, int stopOnFailure, Send send) {
    int result = 1;
    // The server is not tested here, so callers have to make sure that it exists before they call.
    CServerQelAppInternal* server = ChatServer();
    for (CQelLinkedListNode* pos = server->m_lPlayerList.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        CQVSPlayer* player = server->m_lPlayerList.GetAtPos(pos);
        // Players out of range are not failures: when nobody is near, the result is still 1.
        if (!CQVSMessage::IsPlayerWithin(player, speaker, distance)) {
            continue;
        }
        if (!send(player)) {
            result = 0;
            // Without stopOnFailure the loop goes on to the remaining players and the failure
            // shows only in the result.
            if (stopOnFailure) {
                return 0;
            }
        }
    }
    return result;
}

// Returns 0 when the line could not be delivered as asked or the type is unknown. Server tells and
// the two silent types report 1 whatever happens, and the last parameter is not used.
int CQVSMessage::SendServerToPlayerChatMessage(uint8_t type, uint64_t speakerId, const CQelString& text,
                                               uint32_t targetPlayerId, const CQelString&) {
    if (ChatServer() == nullptr) {
        return 0;
    }
    CQVSObject* speaker = CServerQelAppInternal::GetServerObject(speakerId);
    switch (type) {
        case CHAT_TALK:
        case CHAT_WHISPER: {
            const float distance =
                type == CHAT_TALK ? CQVSArea::MAX_OBJECT_CHATTALK_DISTANCE : CQVSArea::MAX_OBJECT_CHATWHISPER_DISTANCE;
            // Any object may talk, but only a creature may whisper. Both need a speaker, because
            // the range is measured from it.
            if (speaker == nullptr || (type == CHAT_WHISPER && speaker->AsQVSCreature() == nullptr)) {
                return 0;
            }
            // Runs before the player messages, so it takes place even when a later send fails and
            // ends the loop.
            speaker->BroadcastDialog(text, distance, 0);
            return ForPlayersWithin(speaker, distance, 1, [&](CQVSPlayer* player) {
                return type == CHAT_TALK ? SendServerToPlayerChat_Talk(player->m_nPlayerID, speakerId, text)
                                         : SendServerToPlayerChat_Whisper(player->m_nPlayerID, speakerId, text);
            });
        }
        case CHAT_SHOUT: {
            // A shout is one send to the id that stands for all players, with no test of range or
            // area. It works without a speaker, who is needed only for the broadcast below.
            const int sent = SendServerToPlayerChat_Shout(CNetLayer::PLAYERID_ALL_PLAYERS, speakerId, text);
            if (speaker != nullptr) {
                speaker->BroadcastDialog(text, CQVSArea::MAX_OBJECT_VISIBLE_DISTANCE, 0);
            }
            return sent;
        }
        case CHAT_TELL: {
            CQVSPlayer* own = ChatServer()->GetClientObjectByObjectId(speakerId);
            int result = 1;
            // The teller gets a copy of the line as well, unless the tell is addressed to the
            // teller, who would then see it twice.
            if (own != nullptr && own->m_nPlayerID != targetPlayerId) {
                result = SendServerToPlayerChat_Tell(own->m_nPlayerID, speakerId, text);
            }
            // The target's send stands first in the expression so that it is tried even when the
            // copy to the teller failed.
            return SendServerToPlayerChat_Tell(targetPlayerId, speakerId, text) && result ? 1 : 0;
        }
        case CHAT_SERVER_TELL:
            SendServerToPlayerChat_ServerTell(targetPlayerId, text);
            return 1;
        case CHAT_PARTY:
            return SendPartyChat(speaker, text);
        // The silent types send no chat message to players; the line goes to BroadcastDialog
        // alone, and a missing speaker is no error.
        case CHAT_SILENT_TALK:
            if (speaker != nullptr) {
                speaker->BroadcastDialog(text, CQVSArea::MAX_OBJECT_CHATTALKSILENT_DISTANCE, 1);
            }
            return 1;
        case CHAT_SILENT_SHOUT:
            if (speaker != nullptr) {
                speaker->BroadcastDialog(text, CQVSArea::MAX_OBJECT_CHATSHOUTSILENT_DISTANCE, 0);
            }
            return 1;
        default:
            return 0;
    }
}

// The speaker's faction tells every member that a player controls.
int CQVSMessage::SendPartyChat(CQVSObject* speaker, const CQelString& text) {
    CQVSCreature* creature = speaker != nullptr ? speaker->AsQVSCreature() : nullptr;
    CServerQelAppInternal* server = ChatServer();
    // Only a creature that a client controls can use party chat. The server pointer is used
    // without a test, as SendServerToPlayerChatMessage has made it before calling.
    if (creature == nullptr || server->GetClientObjectByObjectId(creature->m_idSelf) == nullptr) {
        return 0;
    }
    const int faction = FactionOf(creature);
    for (CQelLinkedListNode* pos = server->m_lPlayerList.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        CQVSPlayer* player = server->m_lPlayerList.GetAtPos(pos);
        CQVSObject* object = player->GetGameObject();
        CQVSCreature* member = object != nullptr ? object->AsQVSCreature() : nullptr;
        // The test for -1 keeps two creatures without statistics from counting as one party. The
        // speaker's own player is not left out of the loop.
        if (member != nullptr && faction != -1 && FactionOf(member) == faction) {
            // The result is not used, so one failed send does not keep the line from the rest of
            // the party.
            SendServerToPlayerChat_Party(player->m_nPlayerID, creature->m_idSelf, text);
        }
    }
    return 1;
}

// Sends a talk-table number in place of text. The chat type is passed on as the minor number of
// the message, so the CHAT_STRREF values are part of the wire format.
int CQVSMessage::SendServerToPlayerChatStrRefMessage(uint8_t type, uint64_t speakerId, uint32_t stringRef) {
    if (ChatServer() == nullptr) {
        return 0;
    }
    if (type == CHAT_STRREF_SHOUT) {
        return SendServerToPlayerChat_StrRef(CNetLayer::PLAYERID_ALL_PLAYERS, type, speakerId, stringRef);
    }
    if (type != CHAT_STRREF_TALK && type != CHAT_STRREF_WHISPER) {
        return 0;
    }
    CQVSObject* speaker = CServerQelAppInternal::GetServerObject(speakerId);
    // A missing speaker counts as success here, unlike in SendServerToPlayerChatMessage, where
    // talk and whisper return 0 for it.
    if (speaker == nullptr) {
        return 1;
    }
    const float distance =
        type == CHAT_STRREF_TALK ? CQVSArea::MAX_OBJECT_CHATTALK_DISTANCE : CQVSArea::MAX_OBJECT_CHATWHISPER_DISTANCE;
    // With 0 for stopOnFailure every player in range is tried, even after a failed send.
    return ForPlayersWithin(speaker, distance, 0, [&](CQVSPlayer* player) {
        return SendServerToPlayerChat_StrRef(player->m_nPlayerID, type, speakerId, stringRef);
    });
}

// Handles CHAT_STRREF_TALK only and returns 0 for other types. The range applies to listed players
// too: being on the list does not make a distant player hear the line.
int CQVSMessage::SendServerToPlayerChatMultiLangMessage(uint8_t type, uint64_t speakerId, CQelLocString& text,
                                                        uint64_t listenerId, uint8_t gender,
                                                        const uint32_t* playerIds, int playerCount, int exclusive,
                                                        const CResRef& sound, uint64_t objectId, int32_t value) {
    CServerQelAppInternal* server = ChatServer();
    CQVSObject* speaker = CServerQelAppInternal::GetServerObject(speakerId);
    if (type != CHAT_STRREF_TALK || server == nullptr || speaker == nullptr) {
        return 0;
    }
    for (CQelLinkedListNode* pos = server->m_lPlayerList.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        CQVSPlayer* player = server->m_lPlayerList.GetAtPos(pos);
        if (player->GetGameObject() == nullptr) {
            continue;
        }
        int listed = 0;
        // A null list puts nobody on it, so together with exclusive no message is sent and the
        // result is still 1.
        for (int i = 0; playerIds != nullptr && i < playerCount; ++i) {
            listed |= playerIds[i] == player->m_nPlayerID;
        }
        if ((!listed && exclusive) || !IsPlayerWithin(player, speaker, CQVSArea::MAX_OBJECT_CHATTALK_DISTANCE)) {
            continue;
        }
        // Listed players get a minor number of their own. With a list holding player 3 and
        // exclusive off, player 3 gets 12 and player 5, also in range, gets 11; with exclusive on,
        // player 5 gets nothing.
        const uint8_t minor = listed ? kMinorOneLinerListed : kMinorOneLiner;
        if (!SendServerToPlayerChatMultiLang_Helper(player->m_nPlayerID, minor, speakerId, listenerId, text, gender,
                                                    sound, objectId, value)) {
            // The first failed send ends the loop, so players later in the list do not get the
            // line.
            return 0;
        }
    }
    return 1;
}

// Only creatures can use quick chat, and the line carries as far as normal talk.
int CQVSMessage::SendServerToPlayerQuickChatMessage(uint64_t speakerId, uint16_t quickChatId) {
    CQVSCreature* speaker = ChatServer() != nullptr ? ChatCreature(speakerId) : nullptr;
    if (speaker == nullptr) {
        return 0;
    }
    return ForPlayersWithin(speaker, CQVSArea::MAX_OBJECT_CHATTALK_DISTANCE, 1, [&](CQVSPlayer* player) {
        return SendServerToPlayerQuickChat(player->m_nPlayerID, speakerId, quickChatId);
    });
}

// The object making the sound need not be a creature. It is heard within talking distance, and a
// failed send does not stop the others.
int CQVSMessage::SendServerToPlayerAIActionPlaySoundNear(uint64_t objectId, const CQelString& sound) {
    CQVSObject* object = ChatServer() != nullptr ? CServerQelAppInternal::GetServerObject(objectId) : nullptr;
    if (object == nullptr) {
        return 0;
    }
    return ForPlayersWithin(object, CQVSArea::MAX_OBJECT_CHATTALK_DISTANCE, 0, [&](CQVSPlayer* player) {
        return SendServerToPlayerAIActionPlaySound(player->m_nPlayerID, objectId, sound);
    });
}

// ---- One message for one player ----

int CQVSMessage::SendSpeakerAndText(uint32_t playerId, uint8_t minor, uint64_t speakerId, const CQelString& text) {
    // Talk, whisper and the played sound share this layout and differ only in the minor number;
    // for a sound, the text is its name.
    CreateWriteMessage(32, kChatNoLanguagePlayer, 1);
    WriteOBJECTIDServer(speakerId);
    WriteCQelString(text);
    return SendWrittenMessage(playerId, kMajorChat, minor);
}

int CQVSMessage::SendServerToPlayerChat_Talk(uint32_t playerId, uint64_t speakerId, const CQelString& text) {
    return SendSpeakerAndText(playerId, kMinorTalk, speakerId, text);
}

int CQVSMessage::SendServerToPlayerChat_Whisper(uint32_t playerId, uint64_t speakerId, const CQelString& text) {
    return SendSpeakerAndText(playerId, kMinorWhisper, speakerId, text);
}

int CQVSMessage::SendServerToPlayerAIActionPlaySound(uint32_t playerId, uint64_t objectId, const CQelString& sound) {
    return SendSpeakerAndText(playerId, kMinorPlaySound, objectId, sound);
}

// The speaker, the text, the speaker's position and its two names; a
// speaker that is no creature is sent as nobody at the origin, unless
// creatureOnly refuses it.
int CQVSMessage::SendSpeakerDetails(uint32_t playerId, uint8_t minor, uint64_t speakerId, const CQelString& text,
                                    int creatureOnly) {
    CQVSCreature* creature = ChatServer() != nullptr ? ChatCreature(speakerId) : nullptr;
    // Refused before the buffer is opened, so nothing is built for a tell or party line without a
    // creature.
    if (creature == nullptr && creatureOnly) {
        return 0;
    }
    CreateWriteMessage(64, kChatNoLanguagePlayer, 1);
    if (creature != nullptr) {
        WriteOBJECTIDServer(speakerId);
        WriteCQelString(text);
        // The position is sent because shouts, tells and party lines are not limited by distance,
        // so the listener may be far away from the speaker.
        WriteFLOAT(creature->m_vPosition.x);
        WriteFLOAT(creature->m_vPosition.y);
        WriteFLOAT(creature->m_vPosition.z);
        CQelLocString first = creature->GetFirstName();
        CQelLocString last = creature->GetLastName();
        WriteCQelLocStringServer(first, 0);
        WriteCQelLocStringServer(last, 0);
    } else {
        // The same fields follow in the same order as for a creature, so the reader needs no
        // separate case for an unknown speaker.
        WriteOBJECTIDServer(kChatNoObject);
        WriteCQelString(text);
        WriteFLOAT(0.0f);
        WriteFLOAT(0.0f);
        WriteFLOAT(0.0f);
        CQelLocString first;
        // The first name is given as a talk-table number instead of text, and the last name stays
        // empty.
        first.m_dwStrRef = kUnknownSpeakerName;
        CQelLocString last;
        WriteCQelLocStringServer(first, 0);
        WriteCQelLocStringServer(last, 0);
    }
    return SendWrittenMessage(playerId, kMajorChat, minor);
}

// Passes 0 for creatureOnly, so a shout from an object or from nobody still goes out under the
// unknown speaker's name.
int CQVSMessage::SendServerToPlayerChat_Shout(uint32_t playerId, uint64_t speakerId, const CQelString& text) {
    return SendSpeakerDetails(playerId, kMinorShout, speakerId, text, 0);
}

// A tell has to come from a creature; for any other speaker it returns 0 and nothing is sent.
int CQVSMessage::SendServerToPlayerChat_Tell(uint32_t playerId, uint64_t speakerId, const CQelString& text) {
    return SendSpeakerDetails(playerId, kMinorTell, speakerId, text, 1);
}

int CQVSMessage::SendServerToPlayerChat_Party(uint32_t playerId, uint64_t speakerId, const CQelString& text) {
    return SendSpeakerDetails(playerId, kMinorParty, speakerId, text, 1);
}

// Carries the text alone, with no speaker id, since the server itself is speaking.
int CQVSMessage::SendServerToPlayerChat_ServerTell(uint32_t playerId, const CQelString& text) {
    CreateWriteMessage(32, kChatNoLanguagePlayer, 1);
    WriteCQelString(text);
    return SendWrittenMessage(playerId, kMajorChat, kMinorServerTell);
}

int CQVSMessage::SendServerToPlayerChat_StrRef(uint32_t playerId, uint8_t minor, uint64_t speakerId,
                                               uint32_t stringRef) {
    CreateWriteMessage(16, kChatNoLanguagePlayer, 1);
    WriteOBJECTIDServer(speakerId);
    WriteDWORD(stringRef);
    return SendWrittenMessage(playerId, kMajorChat, minor);
}

int CQVSMessage::SendServerToPlayerChatMultiLang_Helper(uint32_t playerId, uint8_t minor, uint64_t speakerId,
                                                        uint64_t listenerId, CQelLocString& text, uint8_t gender,
                                                        const CResRef& sound, uint64_t objectId, int32_t value) {
    // Passes the player id where the other senders here pass kChatNoLanguagePlayer, as this text
    // can hold several languages and the message is built for one particular player.
    CreateWriteMessage(64, playerId, 1);
    WriteOBJECTIDServer(speakerId);
    WriteOBJECTIDServer(listenerId);
    WriteCQelLocStringServer(text, gender);
    WriteCResRef(sound);
    WriteOBJECTIDServer(objectId);
    WriteINT(value);
    return SendWrittenMessage(playerId, kMajorChat, minor);
}

// Uses a major number of its own with minor 0, and sends the id of the phrase, not its text.
int CQVSMessage::SendServerToPlayerQuickChat(uint32_t playerId, uint64_t speakerId, uint16_t quickChatId) {
    CreateWriteMessage(16, kChatNoLanguagePlayer, 1);
    WriteOBJECTIDServer(speakerId);
    WriteWORD(quickChatId);
    return SendWrittenMessage(playerId, kMajorQuickChat, 0);
}

// Maps a script's volume to a chat type by position in the table: 0 is talk, 2 is shout and 4 is
// silent shout. A number outside 0 to 4 falls back to talk, so the index stays within the table.
uint8_t CQVSMessage::ChatTypeOfVolume(int volume) {
    static const uint8_t kTypes[5] = {CHAT_TALK, CHAT_WHISPER, CHAT_SHOUT, CHAT_SILENT_TALK, CHAT_SILENT_SHOUT};
    return volume >= 0 && volume < 5 ? kTypes[volume] : static_cast<uint8_t>(CHAT_TALK);
}

// There are no silent types for talk-table lines, so volumes 3 and 4 become ordinary talk here and
// are heard by players, unlike in ChatTypeOfVolume.
uint8_t CQVSMessage::StrRefChatTypeOfVolume(int volume) {
    return volume == 2 ? CHAT_STRREF_SHOUT : volume == 1 ? CHAT_STRREF_WHISPER : CHAT_STRREF_TALK;
}
