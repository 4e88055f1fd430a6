/*
 * Tracks connected players and admins and takes a player from character request to entry into the
 * module. PlayerListChange creates and removes the list entries. LoadCharacterStart loads the
 * requested character and then either calls LoadCharacterFinish or, in a saved game that knows the
 * character, sends the client a query first. LoadCharacterFinish confirms the login and queues the
 * enter event for the module. The rest saves characters, finds players by name and builds a text
 * list of connections.
 */
#include <cstdio>

#include "C2DA.h"
#include "CGameObject.h"
#include "CNetLayer.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSMessage.h"
#include "CQVSModule.h"
#include "CQVSModuleServices.h"
#include "CQVSPlayer.h"
#include "CQVSSysAdmin.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelFile.h"
#include "CQelLocString.h"
#include "CQelResMan.h"
#include "CResRef.h"
#include "CScriptEvent.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"
#include "CTwoDimArrays.h"
#include "PVXPaths.h"

namespace {

const uint64_t kInternalPlayersNoObject = CGameObject::INVALID_OBJECT_ID;
// Returned by ResolvePlayerByFirstName when no player matches.
const uint32_t kNoPlayer = 0x7F000000;
const uint16_t kScriptEventPlayerEnter = 14;
const uint16_t kInternalPlayersScriptEventDeath = 10;

// Values of the kind byte in LoadCharacterStart. The two local requests have no case of their own
// there: they share the default branch with unknown values, which then loads a character for these
// two alone.
enum CharacterRequest : uint8_t {
    REQUEST_LOCAL = 1,
    REQUEST_SERVER_VAULT = 2,
    REQUEST_MODULE_PLAYER_LIST = 14,
    REQUEST_MODULE_MOVE = 15,
    REQUEST_PLAYER_FOLDER = 17,
    REQUEST_LOCAL_NEW = 19
};

CQVSCreature* CreatureOf(CServerQelAppInternal* app, uint64_t id) {
    return id != kInternalPlayersNoObject ? app->GetCreatureByGameObjectID(id) : nullptr;
}

void CreateParty() {
    if (CQVSPlayer::s_cCalls.CreateParty != nullptr) {
        CQVSPlayer::s_cCalls.CreateParty();
    }
}

// The installed service takes precedence; the creature's own count is the fallback when there is
// none.
int InternalPlayersCurrentHitPoints(CQVSCreature* creature) {
    return g_cServerQelAppServices.GetCurrentHitPoints != nullptr
               ? g_cServerQelAppServices.GetCurrentHitPoints(creature)
               : creature->GetCurrentHitPoints(0);
}

int InternalPlayersIsInParty(CQVSCreature* creature) {
    return g_cServerQelAppServices.GetIsInParty != nullptr && g_cServerQelAppServices.GetIsInParty(creature);
}

// 1 when "SERVERVAULT:" holds a folder of that name (folder lists are
// lower case; the file system resolves names without regard to case).
int HasVaultFolder(const CQelString& name) {
    // A name that fails the path component check is treated as having no folder, and the directory
    // is not listed at all.
    if (g_pQelBase == nullptr || !IsSafePathComponent(name.CStr())) {
        return 0;
    }
    CQelArrayList<CQelString> folders;
    if (!g_pQelBase->GetDirectoryList(&folders, CQelString("SERVERVAULT:"), 0xFFFF, 1, 0)) {
        return 0;
    }
    for (int i = 0; i < folders.m_nCount; ++i) {
        // CompareNoCase returns nonzero for equal names, unlike the strcmp family, so the test
        // must not be inverted.
        if (folders[i].CompareNoCase(name)) {
            return 1;
        }
    }
    return 0;
}

// Stores the client's character bytes as "TEMP:temp_char"; only a bounded
// character GFF is stored.
int WriteTempCharacter(const void* data, uint32_t size) {
    if (!CQVSPlayer::IsCharacterFile(data, size)) {
        return 0;
    }
    CQelFile file(CQelString("TEMP:temp_char"), CQVSPlayer::kCharacterResourceType, "wb");
    // A short write counts as failure, so a truncated character is never reported as stored.
    return file.FileOpened() && file.Write(data, 1, size) == size;
}

// The resource manager cleans TEMP when there is one. Otherwise just the temp_char file is
// resolved to a real path and deleted, and a path that cannot be translated leaves it in place.
void EmptyTemp() {
    if (g_pQelResMan != nullptr) {
        g_pQelResMan->CleanDirectory(CQelString("TEMP:"), 1, 0);
    } else if (g_pQelBase != nullptr && g_pQelBase->m_pcAliasList != nullptr) {
        CQelString path = g_pQelBase->m_pcAliasList->ResolveFileName(CQelString("TEMP:temp_char"),
                                                                     CQVSPlayer::kCharacterResourceType);
        std::string real;
        if (PVX::TranslatePathText(path.CStr(), real)) {
            std::remove(real.c_str());
        }
    }
}

}  // namespace

// A change of 1 adds the connection and 0 removes it. The admin and player flags are tested
// separately, so one connection can have an entry in both lists. On removal the flags again come
// from the net layer, so its record must still exist at that moment.
void CServerQelAppInternal::PlayerListChange(uint32_t playerId, int change, int) {
    // A connection the net layer no longer knows is neither kind.
    CNetLayerPlayerInfo* info = m_pNetLayer != nullptr ? m_pNetLayer->GetPlayerInfo(playerId) : nullptr;
    int admin = info != nullptr && info->m_bSysAdmin;
    int player = info != nullptr && info->m_bPlayer;
    if (change == 1) {
        if (admin) {
            // The lists own these objects; RemoveSysAdmin and RemovePlayer delete them.
            m_lSysAdminList.AddHead(new CQVSSysAdmin(playerId));
        }
        if (player) {
            m_lPlayerList.AddHead(new CQVSPlayer(playerId));
        }
        m_pQVSMessage->SendServerToServerAdminPlayerList(
            static_cast<uint32_t>(CNetLayer::PLAYERID_ALL_SERVERADMINS));
    } else if (change == 0) {
        if (admin) {
            RemoveSysAdmin(playerId);
        }
        if (player) {
            RemovePlayer(playerId);
        }
    }
    // Runs whatever the change was. When the last awaited id is taken off, m_nShutdownWait is set
    // to 1; an id that was not awaited leaves it alone.
    if (m_aShutdownNotices.Contains(playerId)) {
        m_aShutdownNotices.Remove(playerId);
        if (m_aShutdownNotices.m_nCount == 0) {
            m_nShutdownWait = 1;
        }
    }
}

void CServerQelAppInternal::RemoveSysAdmin(uint32_t playerId) {
    for (CQelLinkedListNode* pos = m_lSysAdminList.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        if (m_lSysAdminList.GetAtPos(pos)->m_nPlayerID == playerId) {
            delete m_lSysAdminList.Remove(pos);
            return;
        }
    }
}

void CServerQelAppInternal::RemovePlayer(uint32_t playerId) {
    for (CQelLinkedListNode* pos = m_lPlayerList.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        CQVSPlayer* player = m_lPlayerList.GetAtPos(pos);
        if (player->m_nPlayerID != playerId) {
            continue;
        }
        if (m_pPlayerIterator == pos) {
            // Moves the walk begun by GetFirstPCObject on to the next player, because its current
            // node is about to be unlinked.
            m_pPlayerIterator = pos->m_pNext;
        }
        m_lPlayerList.Remove(pos);
        m_pQVSMessage->SendServerToPlayerPlayerList_Delete(playerId);
        // Has to be read before the delete below, while the decision to shut down must wait until
        // the player is out of the object tables.
        int allowedToSave = player->GetIsAllowedToSave();
        delete player;
        if (CQVSPlayer::s_cCalls.RemovePlayerFromObjectTables != nullptr) {
            CQVSPlayer::s_cCalls.RemovePlayerFromObjectTables(playerId);
        }
        if (allowedToSave) {
            Shutdown(1, 0);
        }
        // The loop must stop here, since pos is no longer part of the list and cannot lead to a
        // next node.
        return;
    }
}

void CServerQelAppInternal::InstallPlayerCalls() {
    // Looks up s_pInternal when called rather than when installed, so the hook can outlive the
    // server object. The party is created even if no primary player was loaded.
    g_cQVSModuleServices.LoadPrimaryPlayerAndCreateParty = [](CQVSPlayer* player) {
        if (s_pInternal != nullptr) {
            s_pInternal->LoadPrimaryPlayer(player);
        }
        CreateParty();
    };
}

// Starts handing out stored character numbers from 0. While the counter is negative,
// TakeResumedCharacter assigns nothing.
void CServerQelAppInternal::ResumeStoredCharacters() {
    m_nResumedCharacterNext = 0;
}

void CServerQelAppInternal::TakeResumedCharacter(CQVSPlayer* player) {
    // After a resume the first player without an index gets 0 and the next gets 1. A player who
    // already has an index keeps it and uses up no number.
    if (player->m_nSavedCharacterIndex == -1 && m_nResumedCharacterNext >= 0) {
        player->m_nSavedCharacterIndex = m_nResumedCharacterNext++;
    }
}

// Returns 0 solely when the sent character data could not be stored; a request that loads nothing
// still goes on to the finish step. Except for a module move, a player who already has an object
// keeps it and nothing is loaded.
int CServerQelAppInternal::LoadCharacterStart(uint8_t kind, CQVSPlayer* player, const CResRef& file,
                                              const void* data, uint32_t size) {
    bool hasCreature = player->GetGameObject() != nullptr;
    switch (kind) {
        case REQUEST_SERVER_VAULT:
            if (!hasCreature) {
                player->LoadServerCharacter(file);
            }
            break;
        case REQUEST_MODULE_PLAYER_LIST:
            // A negative index means that the file name does not denote an entry of the module's
            // player list, so there is nothing to load.
            if (!hasCreature && ModuleEntryIndex(file) >= 0) {
                player->LoadCharacterFromIFO(ModuleEntryIndex(file), 0, 1);
            }
            break;
        case REQUEST_MODULE_MOVE:
            // A module move loads without looking at hasCreature, because the character has to be
            // taken over even if the player still has an object.
            player->LoadCharacterFromIFO(-1, 1, 1);
            CreateParty();
            break;
        case REQUEST_PLAYER_FOLDER:
            if (!hasCreature && HasVaultFolder(player->GetPlayerName())) {
                player->LoadServerCharacter(file, 1);
                // Set after the load so that ExportAllPlayers later saves this character on the
                // server.
                player->m_nCharacterType = CQVSPlayer::CHARACTER_PLAYER_FOLDER;
            }
            break;
        default:
            if (!hasCreature) {
                if (!WriteTempCharacter(data, size)) {
                    return 0;
                }
                if (kind == REQUEST_LOCAL || kind == REQUEST_LOCAL_NEW) {
                    player->LoadLocalCharacter();
                }
                // The order is store, load, clean up: TEMP may be emptied only after
                // LoadLocalCharacter has run.
                EmptyTemp();
                CreateParty();
            }
            break;
    }
    CQVSModule* module = GetModule();
    // The two module requests are left out because their characters already come from the module's
    // own data. For the others, a saved game is searched by player name plus first and last name.
    if (kind != REQUEST_MODULE_PLAYER_LIST && kind != REQUEST_MODULE_MOVE && module != nullptr &&
        module->m_bIsSaveGame) {
        CQVSObject* object = player->GetGameObject();
        int index = object != nullptr
                        ? module->GetPlayerIndexInPlayerList(player->GetPlayerName(), object->GetFirstName(),
                                                             object->GetLastName())
                        : -1;
        if (index != -1) {
            // Remembers the matching entry and asks the client instead of finishing.
            // LoadCharacterFinish is not called on this path; called later with restore set, it
            // uses this index to swap in the saved character.
            player->m_nPlayerListIndex = index;
            SendCharacterQuery(player);
            return 1;
        }
    }
    LoadCharacterFinish(player, 0);
    return 1;
}

int CServerQelAppInternal::SendCharacterQuery(CQVSPlayer* player) {
    uint8_t classCount = 0;
    // Two class slots start as -1 and level 0, so the message carries defined values even if the
    // player data fills in fewer classes.
    int32_t classes[2] = {-1, -1};
    uint8_t levels[2] = {0, 0};
    uint32_t experience = 0;
    player->GetCharacterInfoFromIFO(classCount, classes, levels, experience);
    m_pQVSMessage->SendServerToPlayerLogin_CharacterQuery(player, classCount, classes, levels, experience);
    return 1;
}

// With restore set and a list index known, the current character is replaced by the saved one
// before the login is announced to the module. The enter event is created first and must be either
// queued or deleted on every path out.
int CServerQelAppInternal::LoadCharacterFinish(CQVSPlayer* player, int restore) {
    auto* enter = new CScriptEvent();
    enter->m_nType = kScriptEventPlayerEnter;
    ValidatePlayerLogin(player);
    if (restore && player->m_nPlayerListIndex != -1) {
        CQVSObject* controlled = player->GetGameObject();
        player->SetGameObject(nullptr);
        // The id is compared while the object still exists, since DestroyCharacterObject follows.
        // Clearing both references first leaves the player without a link to the destroyed
        // character.
        if (controlled != nullptr && controlled->m_idSelf == player->m_oidPCObject) {
            player->m_oidPCObject = kInternalPlayersNoObject;
        }
        CQVSPlayer::DestroyCharacterObject(controlled);
        player->LoadCharacterFromIFO(player->m_nPlayerListIndex, 1, 1);
    }
    CScriptEvent* death = nullptr;
    // Read again, because a restore may have replaced the object that the player controls.
    CQVSObject* controlled = player->GetGameObject();
    CQVSCreature* creature = controlled != nullptr ? controlled->AsQVSCreature() : nullptr;
    if (creature != nullptr) {
        // A death event is prepared for a creature marked dead, and also for a party member at 0
        // hit points or below. For a creature outside the party, low hit points alone are not
        // enough.
        if (creature->GetDead() == 1 ||
            (InternalPlayersIsInParty(creature) && InternalPlayersCurrentHitPoints(creature) <= 0)) {
            death = new CScriptEvent();
            death->m_nType = kInternalPlayersScriptEventDeath;
        }
        enter->SetObjectID(0, creature->m_idSelf);
        for (CQelLinkedListNode* pos = m_lPlayerList.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
            CQVSPlayer* other = m_lPlayerList.GetAtPos(pos);
            if (other->m_bPlayModuleCharacterListSubscribed) {
                m_pQVSMessage->SendServerToPlayerPlayModuleCharacterListResponse(other->m_nPlayerID,
                                                                                 creature->m_idSelf, 1);
            }
        }
    }
    // The enter event names the entering creature, or no object without one.
    if (creature == nullptr) {
        enter->SetObjectID(0, kInternalPlayersNoObject);
    }
    CQVSModule* module = GetModule();
    // With no module or AI master the events cannot be queued, so they are deleted here. Deleting
    // a null death event has no effect.
    if (module == nullptr || m_pServerAIMaster == nullptr) {
        delete enter;
        delete death;
        return 1;
    }
    // Queued with no delay and ahead of the death event. The enter event names the player id as
    // its source, whereas the death event names the creature.
    m_pServerAIMaster->AddEventDeltaTime(0, 0, player->m_nPlayerID, module->m_idSelf,
                                         CServerAIMaster::EVENT_SIGNAL_EVENT, enter);
    if (death != nullptr) {
        m_pServerAIMaster->AddEventDeltaTime(0, 0, creature->m_idSelf, module->m_idSelf,
                                             CServerAIMaster::EVENT_SIGNAL_EVENT, death);
    }
    // Uses the player's own character rather than the controlled object, which may be a different
    // creature.
    CQVSCreature* own = CreatureOf(this, player->m_oidPCObject);
    int appearance = own != nullptr && CQVSPlayer::s_cCalls.GetAppearanceType != nullptr
                         ? CQVSPlayer::s_cCalls.GetAppearanceType(own)
                         : -1;
    C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr
                      ? g_pRules->m_p2DArrays->m_pAppearanceTable
                      : nullptr;
    int head = 0;
    // An appearance of -1 means no creature or no service to ask, and the head check is then
    // skipped, as it is without rules tables. Head 0 is the starting value for the table read.
    if (appearance >= 0 && table != nullptr && CQVSPlayer::s_cCalls.EnforceNoPCHeadCloning != nullptr) {
        table->GetINTEntry(appearance, CTwoDimArrays::COL2DA_APPEARANCETABLE_NORMALHEAD, &head);
        CQVSPlayer::s_cCalls.EnforceNoPCHeadCloning(GetCurrentArea(), head);
    }
    return 1;
}

int CServerQelAppInternal::ValidatePlayerLogin(CQVSPlayer* player) {
    // The state test makes the confirmation go out once: calling this again while the player is
    // already loading sends nothing.
    if (player->m_nLoginState != CQVSPlayer::LOGIN_LOADING) {
        player->m_nLoginState = CQVSPlayer::LOGIN_LOADING;
        m_pQVSMessage->SendServerToPlayerLogin_Confirm(player);
        m_pQVSMessage->SendServerToPlayerModule_Info(player);
    }
    return 1;
}

int CServerQelAppInternal::LoadPrimaryPlayer(CQVSPlayer* player) {
    CQVSModule* module = GetModule();
    int index = module != nullptr ? module->GetPrimaryPlayerIndex() : -1;
    if (index == -1) {
        return 0;
    }
    // LoadCharacterFinish reads this index, so it must be set before the call; with restore set,
    // the character is then loaded from that entry.
    player->m_nPlayerListIndex = index;
    LoadCharacterFinish(player, 1);
    return 1;
}

// Characters kept on the server are saved here, while for local ones the client is sent an export
// reply. Other character types are passed over.
int CServerQelAppInternal::ExportAllPlayers() {
    for (CQelLinkedListNode* pos = m_lPlayerList.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        CQVSPlayer* player = m_lPlayerList.GetAtPos(pos);
        switch (player->m_nCharacterType) {
            case CQVSPlayer::CHARACTER_SERVER_VAULT:
            case CQVSPlayer::CHARACTER_PLAYER_FOLDER:
                player->SaveServerCharacter();
                break;
            case CQVSPlayer::CHARACTER_LOCAL:
                m_pQVSMessage->SendServerToPlayerModule_ExportReply(player);
                break;
            default:
                break;
        }
    }
    return 1;
}

void CServerQelAppInternal::AddCharListRequest(uint32_t playerId) {
    // Repeated requests from one player leave a single entry.
    m_aCharListRequests.AddUnique(playerId);
}

// First names are compared in each player's own language. If several match, the first in list
// order wins, and since PlayerListChange adds at the head, that is the latest to connect.
uint32_t CServerQelAppInternal::ResolvePlayerByFirstName(const CQelString& name) {
    for (CQelLinkedListNode* pos = m_lPlayerList.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        CQVSPlayer* player = m_lPlayerList.GetAtPos(pos);
        CQVSCreature* creature = CreatureOf(this, player->m_oidNWSObject);
        if (creature == nullptr) {
            continue;
        }
        CQelString first;
        creature->GetFirstName().GetString(player->m_nLanguage, &first);
        if (first == name.CStr()) {
            return player->m_nPlayerID;
        }
    }
    return kNoPlayer;
}

// One admin and two players give the headings "ServerAdmins: 1", "Players: 2" and "Total: 3", with
// a line per connection under the first two. A connection that is in both lists counts twice in
// the total.
CQelString CServerQelAppInternal::GetPlayerListString() {
    auto nameOf = [this](uint32_t id) {
        CNetLayerPlayerInfo* info = m_pNetLayer != nullptr ? m_pNetLayer->GetPlayerInfo(id) : nullptr;
        // A connection the net layer does not know still gets its line, with an empty name before
        // the tag, so the lines agree with the counts.
        return info != nullptr ? info->m_sPlayerName : CQelString();
    };
    CQelString text;
    text.Format("ServerAdmins: %d", m_lSysAdminList.Count());
    for (CQelLinkedListNode* pos = m_lSysAdminList.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        text = text + "\n" + nameOf(m_lSysAdminList.GetAtPos(pos)->m_nPlayerID) + " [ServerAdmin]";
    }
    CQelString count;
    count.Format("\nPlayers: %d", m_lPlayerList.Count());
    text = text + count;
    for (CQelLinkedListNode* pos = m_lPlayerList.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        text = text + "\n" + nameOf(m_lPlayerList.GetAtPos(pos)->m_nPlayerID) + " [Player]";
    }
    count.Format("\nTotal: %d", m_lSysAdminList.Count() + m_lPlayerList.Count());
    return text + count;
}
