// The server's reader of the player's frames: the dispatcher and the small
// readers of server status, area loaded, gold, chat, conversation replies,
// the character sheet, quick chat, death, character download, shut-down and
// the play-module character list.
#include "CNetLayer.h"
#include "CQVSCreature.h"
#include "CQVSMessage.h"
#include "CQVSModule.h"
#include "CQVSModuleServices.h"
#include "CQVSObject.h"
#include "CQVSPlayer.h"
#include "CScriptEvent.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"

namespace {

// In a gold frame this target means a drop at a position, and it also empties the character sheet
// when the player may not see a creature.
const uint64_t kPlayerToServerNoObject = CGameObject::INVALID_OBJECT_ID;
// The first header byte must have this value; a frame with another direction is refused before the
// player is looked up.
const uint8_t kDirectionPlayer = 'p';
// Chat types a player may send: 1, 2, 3, 4, 6 and 14.
const uint32_t kPlayerChatTypes = 0x405E;
// The one chat type whose frame names a recipient ahead of the text.
const uint8_t kChatTell = 4;
const uint16_t kScriptEventRespawnButton = 33;

// Values of the second header byte. A new one also needs a case in the dispatcher, whose default
// refuses the frame.
enum Major : uint8_t {
    MAJOR_SERVER_STATUS = 1,
    MAJOR_LOGIN = 2,
    MAJOR_MODULE = 3,
    MAJOR_AREA = 4,
    MAJOR_GAME_OBJECT_UPDATE = 5,
    MAJOR_INPUT = 6,
    MAJOR_GOLD = 8,
    MAJOR_CHAT = 9,
    MAJOR_CHAT_IGNORED = 11,
    MAJOR_INVENTORY = 12,
    MAJOR_GUI_INVENTORY = 13,
    MAJOR_PARTY = 14,
    MAJOR_CHEAT = 15,
    MAJOR_CHAR_LIST = 17,
    MAJOR_DIALOG = 20,
    MAJOR_GUI_CHARACTER_SHEET = 21,
    MAJOR_QUICK_CHAT = 22,
    MAJOR_GUI_CONTAINER = 25,
    MAJOR_JOURNAL = 28,
    MAJOR_LEVEL_UP = 29,
    MAJOR_GUI_QUICKBAR = 30,
    MAJOR_MAP_PIN = 32,
    MAJOR_DEATH = 37,
    MAJOR_CHARACTER_DOWNLOAD = 43,
    MAJOR_SHUT_DOWN_SERVER = 47,
    MAJOR_PLAY_MODULE_CHARACTER_LIST = 49
};

CServerQelAppInternal* PlayerToServerServer() {
    return CServerQelAppInternal::s_pInternal;
}

}  // namespace

// Splits off direction, major and minor, sets the rest up as the read message and passes it to the
// reader for the major. The readers take their fields from that shared read state, so the setup
// must come first. A result of 0 means that the frame was refused.
int CQVSMessage::HandlePlayerToServerMessage(uint32_t playerId, uint8_t* frame, uint32_t size) {
    // The size test keeps the three header reads below inside the frame.
    if (frame == nullptr || size < kHeaderSize) {
        return 0;
    }
    const uint8_t direction = frame[0];
    const uint8_t major = frame[1];
    const uint8_t minor = frame[2];
    SetReadMessage(frame + kHeaderSize, size - kHeaderSize, playerId, 0);
    if (MessageReadOverflow() || direction != kDirectionPlayer) {
        return 0;
    }
    CServerQelAppInternal* server = PlayerToServerServer();
    auto* player = server != nullptr ? static_cast<CQVSPlayer*>(server->GetClientObjectByPlayerId(playerId, 1))
                                     : nullptr;
    if (player == nullptr) {
        // A frame from an id without a player object is dropped, yet counts as handled.
        return 1;
    }
    switch (major) {
        case MAJOR_SERVER_STATUS:
            return HandlePlayerToServerServerStatusMessage(player, minor);
        case MAJOR_LOGIN:
            return HandlePlayerToServerLoginMessage(player, minor);
        case MAJOR_MODULE:
            return HandlePlayerToServerModuleMessage(player, minor);
        case MAJOR_AREA:
            return HandlePlayerToServerAreaMessage(player, minor);
        case MAJOR_GAME_OBJECT_UPDATE:
            return HandlePlayerToServerGameObjectUpdate(player, minor);
        case MAJOR_INPUT:
            return HandlePlayerToServerInputMessage(player, minor);
        case MAJOR_GOLD:
            return HandlePlayerToServerGoldMessage(player, minor);
        case MAJOR_CHAT:
            return HandlePlayerToServerChatMessage(player, minor);
        // These two are accepted without a look at their body.
        case MAJOR_CHAT_IGNORED:
        case MAJOR_GUI_QUICKBAR:
            return 1;
        case MAJOR_INVENTORY:
            return HandlePlayerToServerInventoryMessage(player, minor);
        case MAJOR_GUI_INVENTORY:
            return HandlePlayerToServerGuiInventoryMessage(player, minor);
        case MAJOR_PARTY:
            return HandlePlayerToServerParty(player, minor);
        case MAJOR_CHEAT:
            return HandlePlayerToServerCheatMessage(player, minor);
        case MAJOR_CHAR_LIST:
            return HandlePlayerToServerCharListMessage(player, minor);
        case MAJOR_DIALOG:
            return HandlePlayerToServerDialogMessage(player, minor);
        case MAJOR_GUI_CHARACTER_SHEET:
            return HandlePlayerToServerCharacterSheetMessage(player, minor);
        case MAJOR_QUICK_CHAT:
            return HandlePlayerToServerQuickChatMessage(player, 0);
        case MAJOR_GUI_CONTAINER:
            return HandlePlayerToServerGuiContainerMessage(player, minor);
        case MAJOR_JOURNAL:
            return HandlePlayerToServerJournalMessage(player, minor);
        case MAJOR_LEVEL_UP:
            return HandlePlayerToServerLevelUpMessage(player, minor);
        case MAJOR_MAP_PIN:
            return HandlePlayerToServerMapPinMessage(player, minor);
        case MAJOR_DEATH:
            return HandlePlayerToServerPlayerDeath(player, minor);
        case MAJOR_CHARACTER_DOWNLOAD:
            return HandlePlayerToServerCharacterDownload(player, minor);
        case MAJOR_SHUT_DOWN_SERVER:
            // Neither the player nor the minor is passed on, so this request works with any minor.
            return HandlePlayerToServerShutDownServer();
        case MAJOR_PLAY_MODULE_CHARACTER_LIST:
            return HandlePlayerToServerPlayModuleCharacterList(player, minor);
        default:
            return 0;
    }
}

int CQVSMessage::HandlePlayerToServerServerStatusMessage(CQVSPlayer* player, uint8_t minor) {
    if (minor != 0 || MessageReadOverflow() || MessageReadUnderflow()) {
        return 0;
    }
    // The result is not looked at, so the request counts as handled even in a server mode that
    // sends no status.
    SendServerToPlayerServerStatus_Status(player->m_nPlayerID);
    return 1;
}

int CQVSMessage::HandlePlayerToServerAreaMessage(CQVSPlayer* player, uint8_t minor) {
    // The body is not read, so bytes left over are no reason to refuse.
    if (minor != 3 || MessageReadOverflow()) {
        return 0;
    }
    // Only a loading player moves on. A repeated frame leaves the state alone, but the steps below
    // run again.
    if (player->m_nLoginState == CQVSPlayer::LOGIN_LOADING) {
        player->m_nLoginState = CQVSPlayer::LOGIN_IN_GAME;
    }
    CServerQelAppInternal* server = PlayerToServerServer();
    if (server->m_nServerMode != CServerQelAppInternal::SERVER_MODE_RUNNING) {
        return 1;
    }
    if (g_cQVSModuleServices.MovePlayerToArea != nullptr) {
        g_cQVSModuleServices.MovePlayerToArea(player);
    }
    // The others hear of this player first, and then this player gets the whole list.
    SendServerToPlayerPlayerList_Add(CNetLayer::PLAYERID_ALL_PLAYERS, player);
    SendServerToPlayerPlayerList_All(player);
    // Levels that are in force are sent, and the rest are skipped, so a server that is not paused
    // sends nothing here.
    for (uint8_t level : {CServerQelAppInternal::PAUSE_TIME_STOP, CServerQelAppInternal::PAUSE_PAUSE}) {
        if (server->GetPauseState(level)) {
            SendServerToPlayerModule_SetPauseState(level, 1);
        }
    }
    return 1;
}

// The layout depends on the first field: target and amount, followed by three floats just when
// there is no target.
int CQVSMessage::HandlePlayerToServerGoldMessage(CQVSPlayer* player, uint8_t minor) {
    if (minor != 1 || MessageReadOverflow()) {
        return 0;
    }
    uint64_t target = ReadOBJECTIDServer();
    int32_t amount = ReadINT();
    // Checked before the branch, because the target decides what is read next and a cut-off frame
    // gives no target to rely on.
    if (MessageReadOverflow()) {
        return 0;
    }
    // Gold without a target is dropped at a position.
    Vector position;
    if (target == kPlayerToServerNoObject) {
        position.x = ReadFLOAT();
        position.y = ReadFLOAT();
        position.z = ReadFLOAT();
    }
    // With a target no position is read, so a position sent along with one counts as leftover
    // bytes and refuses the frame.
    if (MessageReadOverflow() || MessageReadUnderflow()) {
        return 0;
    }
    CQVSCreature* creature = player->GetCreature();
    if (creature == nullptr) {
        return 0;
    }
    creature->TransferGold(target, position, amount);
    return 1;
}

// The minor is the chat type itself. It is tested late, after the text has been read and the frame
// found complete.
int CQVSMessage::HandlePlayerToServerChatMessage(CQVSPlayer* player, uint8_t minor) {
    if (MessageReadOverflow()) {
        return 0;
    }
    const uint8_t type = minor;
    // The recipient that stays in place for the types that name none.
    uint32_t recipient = 0xFFFFFFFFu;
    CQelString name;
    int byName = 0;
    if (type == kChatTell) {
        // A tell names its recipient either by name or by player id, and this flag says which of
        // the two follows.
        byName = ReadBOOL() == 1;
        if (byName) {
            name = ReadCQelString();
        } else {
            recipient = ReadDWORD();
        }
    }
    CQelString text = ReadCQelString();
    if (MessageReadOverflow() || MessageReadUnderflow()) {
        return 0;
    }
    // The name is looked up only once the whole frame has proved complete.
    if (byName) {
        recipient = PlayerToServerServer()->ResolvePlayerByFirstName(name);
    }
    CQVSObject* speaker = player->GetGameObject();
    // The limit of 14 is tested first and keeps the shift within 32 bits. Type 6 gives 0x40, which
    // is in the mask, and passes; type 5 gives 0x20, which is not, and is refused.
    if (speaker == nullptr || type > 14 || (kPlayerChatTypes & (1u << type)) == 0) {
        return 0;
    }
    SendServerToPlayerChatMessage(type, speaker->m_idSelf, text, recipient, name);
    return 1;
}

int CQVSMessage::HandlePlayerToServerDialogMessage(CQVSPlayer* player, uint8_t minor) {
    if (minor != 3 || MessageReadOverflow()) {
        return 0;
    }
    uint64_t ownerId = ReadOBJECTIDServer();
    uint32_t reply = ReadDWORD();
    uint8_t flag = ReadBYTE();
    uint32_t value = ReadDWORD();
    if (MessageReadOverflow() || MessageReadUnderflow()) {
        return 0;
    }
    CGameObject* object = PlayerToServerServer()->GetGameObject(ownerId);
    CQVSObject* owner = object != nullptr ? object->AsQVSObject() : nullptr;
    if (owner == nullptr) {
        return 0;
    }
    // The flag is reduced to 0 or 1, whatever byte was sent.
    owner->ReplyDialog(player->m_nPlayerID, reply, flag != 0, value, 0);
    return 1;
}

int CQVSMessage::HandlePlayerToServerCharacterSheetMessage(CQVSPlayer* player, uint8_t minor) {
    if (MessageReadOverflow()) {
        return 0;
    }
    uint8_t panel = static_cast<uint8_t>(ReadCHAR());
    uint64_t creatureId = ReadOBJECTIDServer();
    if (MessageReadOverflow() || MessageReadUnderflow() || minor != 1) {
        return 0;
    }
    // A refusal does not end the method. The client is told, and the request then goes on as a
    // closing one, so the creature shown before still loses its viewer.
    if (!player->PermittedToDisplayCharacterSheet(creatureId)) {
        SendServerToPlayerGUICharacterSheet_NotPermitted(player->m_nPlayerID, creatureId);
        panel = CQVSPlayerCharSheetGUI::kClosed;
        creatureId = kPlayerToServerNoObject;
    }
    CServerQelAppInternal* server = PlayerToServerServer();
    CQVSPlayerCharSheetGUI* sheet = player->m_pCharSheetGUI;
    // The old creature gives up a viewer before the new one gains it, and both happen before
    // SetCreatureDisplayed replaces the old id. Turning a page on the same creature takes a count
    // of 1 to 0 and back to 1.
    if (CQVSCreature* shown = server->GetCreatureByGameObjectID(sheet->m_oidCreatureDisplayed)) {
        // Keeps the count from going below zero.
        if (shown->m_nNumCharSheetViewers > 0) {
            --shown->m_nNumCharSheetViewers;
        }
    }
    if (CQVSCreature* next = server->GetCreatureByGameObjectID(creatureId)) {
        ++next->m_nNumCharSheetViewers;
    }
    sheet->SetCreatureDisplayed(creatureId);
    sheet->m_nPage = panel;
    if (panel == CQVSPlayerCharSheetGUI::kClosed) {
        sheet->m_pLastStats->ClearEffectIcons();
    }
    return 1;
}

// The second argument is not used; the dispatcher passes 0 for it.
int CQVSMessage::HandlePlayerToServerQuickChatMessage(CQVSPlayer* player, uint8_t) {
    if (MessageReadOverflow()) {
        return 0;
    }
    uint16_t quickChatId = ReadWORD();
    if (MessageReadOverflow() || MessageReadUnderflow()) {
        return 0;
    }
    CQVSObject* speaker = player->GetGameObject();
    if (speaker == nullptr) {
        return 0;
    }
    SendServerToPlayerQuickChatMessage(speaker->m_idSelf, quickChatId);
    return 1;
}

int CQVSMessage::HandlePlayerToServerPlayerDeath(CQVSPlayer* player, uint8_t minor) {
    // The body is not read.
    if (minor != 1 || MessageReadOverflow()) {
        return 0;
    }
    CServerQelAppInternal* server = PlayerToServerServer();
    CQVSObject* object = player->GetGameObject();
    CQVSModule* module = server->GetModule();
    // Checked before the event is created, so a refused request leaves no event behind.
    if (object == nullptr || module == nullptr || server->m_pServerAIMaster == nullptr) {
        return 0;
    }
    auto* event = new CScriptEvent();
    event->m_nType = kScriptEventRespawnButton;
    // The respawn is not done here. A script event with zero delay is queued, carrying the ids of
    // the player's object and the module.
    server->m_pServerAIMaster->AddEventDeltaTime(0, 0, object->m_idSelf, module->m_idSelf,
                                                 CServerAIMaster::EVENT_SIGNAL_EVENT, event);
    return 1;
}

int CQVSMessage::HandlePlayerToServerCharacterDownload(CQVSPlayer* player, uint8_t minor) {
    if (minor != 1 || MessageReadOverflow() || MessageReadUnderflow()) {
        return 0;
    }
    // A local character is packed and sent back whole. For other types the character is saved on
    // the server, and the player gets its file name.
    if (player->m_nCharacterType == CQVSPlayer::CHARACTER_LOCAL) {
        SendServerToPlayerCharacterDownloadReply(player);
    } else {
        SendServerToPlayerCharacterDownloadFail(player);
    }
    return 1;
}

int CQVSMessage::HandlePlayerToServerShutDownServer() {
    if (MessageReadOverflow()) {
        return 0;
    }
    int graceful = ReadBOOL();
    if (MessageReadOverflow() || MessageReadUnderflow()) {
        return 0;
    }
    // The flag is inverted for the first argument: a 1 in the frame calls Shutdown(0, 1), and a 0
    // calls Shutdown(1, 1).
    PlayerToServerServer()->Shutdown(graceful == 0 ? 1 : 0, 1);
    return 1;
}

// Minor 1 sends the present list and subscribes the player; minor 2 just ends the subscription.
int CQVSMessage::HandlePlayerToServerPlayModuleCharacterList(CQVSPlayer* player, uint8_t minor) {
    if ((minor != 1 && minor != 2) || MessageReadOverflow() || MessageReadUnderflow()) {
        return 0;
    }
    if (minor == 2) {
        player->m_bPlayModuleCharacterListSubscribed = 0;
        return 1;
    }
    CQelLinkedList<CQVSPlayer>& players = PlayerToServerServer()->m_lPlayerList;
    for (CQelLinkedListNode* pos = players.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        CQVSPlayer* other = players.GetAtPos(pos);
        // Sends one response per listed player that has both an object id and an object behind it.
        // The asking player is not left out.
        if (other->m_oidNWSObject != kPlayerToServerNoObject && other->GetGameObject() != nullptr) {
            SendServerToPlayerPlayModuleCharacterListResponse(player->m_nPlayerID, other->m_oidNWSObject, 1);
        }
    }
    player->m_bPlayModuleCharacterListSubscribed = 1;
    return 1;
}
