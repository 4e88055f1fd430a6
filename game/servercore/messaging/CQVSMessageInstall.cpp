// Hands the server-to-player senders to the module, the saves, the placed
// objects, casts and queued actions that ask for them; installed when the
// server starts its services.
#include "CNetLayer.h"
#include "CQVCCMessageData.h"
#include "CQVSMessage.h"
#include "CQVSModuleServices.h"
#include "CQVSObjectActionHandlers.h"
#include "CQVSObjectCastServices.h"
#include "CQVSPlaceable.h"
#include "CQVSPlayer.h"
#include "CSaveGameServices.h"
#include "CServerQelAppInternal.h"

namespace {

// SendChatMessage passes this as the message's target argument, because a queued speak action
// supplies only a type, a speaker and a text.
const uint32_t kInstallNoTarget = 0xFFFFFFFFu;

// The senders below hold no server pointer of their own. They come through here on each call, so
// they follow whatever s_pInternal holds at that moment, including null.
CServerQelAppInternal* InstallServer() {
    return CServerQelAppInternal::s_pInternal;
}

// Null when there is no server or when the server has no message object. Callers must test the
// result before sending; a sender that gets null drops its message without reporting it.
CQVSMessage* InstallMessage() {
    CServerQelAppInternal* server = InstallServer();
    return server != nullptr ? server->m_pQVSMessage : nullptr;
}

// The player who controls the creature; null.
CQVSPlayer* InstallPlayerOf(uint64_t creatureId) {
    // The lookup goes by the creature's object id, so a null result covers both a missing server
    // and an id for which the server finds no client. Callers treat the two alike and send
    // nothing.
    CServerQelAppInternal* server = InstallServer();
    return server != nullptr ? server->GetClientObjectByObjectId(creatureId) : nullptr;
}

// The given player, or every player when none is given.
template <typename Send>
void ToPlayerOrEach(CQVSPlayer* player, Send send) {
    CServerQelAppInternal* server = InstallServer();
    // Null means everyone here, not nobody. A caller that meant one player and failed to find them
    // has to stop before this point, or the message goes to the whole list.
    if (player != nullptr) {
        send(player);
        return;
    }
    // With no server the walk starts at null and the body never runs, so the server pointer is not
    // dereferenced inside the loop. The next node is read only after send returns, so send must
    // not remove the current player from the list.
    for (CQelLinkedListNode* pos = server != nullptr ? server->m_lPlayerList.GetHeadPos() : nullptr; pos != nullptr;
         pos = pos->m_pNext) {
        send(server->m_lPlayerList.GetAtPos(pos));
    }
}

// The module's world journal tells the player given, or every player.
void InstallWorldJournalSenders() {
    // The message object is fetched once and reused for each recipient. The inner lambda may
    // capture by reference because ToPlayerOrEach runs it before returning; it must not be stored
    // for later, since the arguments would be gone.
    g_cQVSModuleServices.SendJournalAddWorld = [](CQVSPlayer* player, int32_t id, const CQelString& first,
                                                  const CQelString& second, uint32_t day, uint32_t time) {
        if (CQVSMessage* message = InstallMessage()) {
            ToPlayerOrEach(player, [&](CQVSPlayer* each) {
                message->SendServerToPlayerJournalAddWorld(each, id, first, second, day, time);
            });
        }
    };
    // Unlike the text form above, this one carries no entry id: the entry is given by two string
    // references, and the matching delete below takes a single reference.
    g_cQVSModuleServices.SendJournalAddWorldStrref = [](CQVSPlayer* player, uint32_t first, uint32_t second,
                                                        uint32_t day, uint32_t time) {
        if (CQVSMessage* message = InstallMessage()) {
            ToPlayerOrEach(player, [&](CQVSPlayer* each) {
                message->SendServerToPlayerJournalAddWorldStrref(each, first, second, day, time);
            });
        }
    };
    g_cQVSModuleServices.SendJournalDeleteWorld = [](CQVSPlayer* player, int32_t id) {
        if (CQVSMessage* message = InstallMessage()) {
            ToPlayerOrEach(player, [&](CQVSPlayer* each) { message->SendServerToPlayerJournalDeleteWorld(each, id); });
        }
    };
    g_cQVSModuleServices.SendJournalDeleteWorldStrref = [](CQVSPlayer* player, uint32_t reference) {
        if (CQVSMessage* message = InstallMessage()) {
            ToPlayerOrEach(player, [&](CQVSPlayer* each) {
                message->SendServerToPlayerJournalDeleteWorldStrref(each, reference);
            });
        }
    };
    g_cQVSModuleServices.SendJournalDeleteWorldAll = [](CQVSPlayer* player) {
        if (CQVSMessage* message = InstallMessage()) {
            ToPlayerOrEach(player, [&](CQVSPlayer* each) { message->SendServerToPlayerJournalDeleteWorldAll(each); });
        }
    };
}

// Fills the module's slots and the one save game slot. The lambdas capture nothing and look up the
// server when called, so this can run before the message object exists.
void InstallModuleSenders() {
    // The load bar senders take no player and bypass ToPlayerOrEach; who receives the event is
    // left to the message object. The cast to unsigned turns a negative kind into a large value,
    // -1 becoming 0xFFFFFFFF.
    g_cQVSModuleServices.SendLoadBarStartStallEvent = [](int kind) {
        if (CQVSMessage* message = InstallMessage()) {
            message->SendServerToPlayerLoadBar_StartStallEvent(static_cast<uint32_t>(kind));
        }
    };
    g_cQVSModuleServices.SendLoadBarUpdateStallEvent = [](uint32_t done, uint32_t total) {
        if (CQVSMessage* message = InstallMessage()) {
            message->SendServerToPlayerLoadBar_UpdateStallEvent(done, total);
        }
    };
    // Without a player (a load the administrator asked for, the server's
    // own saves) every player is told.
    g_cQVSModuleServices.SendSaveLoadStatus = [](CQVSPlayer* player, int operation, int status) {
        if (CQVSMessage* message = InstallMessage()) {
            ToPlayerOrEach(player, [&](CQVSPlayer* each) {
                message->SendServerToPlayerSaveLoad_Status(each, static_cast<uint8_t>(operation),
                                                           static_cast<uint32_t>(status));
            });
        }
    };
    // The slot takes the date from year down to hour and then the day state, while the message
    // wants flags, day state, state time, hour, day, month and year. Several of these are plain
    // integers, so a swapped pair would still compile; check both orders when changing either
    // side.
    g_cQVSModuleServices.SendModuleUpdateTime = [](CQVSPlayer* player, uint32_t flags, uint32_t year,
                                                   uint32_t month, uint32_t day, uint32_t hour,
                                                   uint8_t dayState, uint32_t stateTime) {
        CQVSMessage* message = InstallMessage();
        if (message == nullptr) {
            return;
        }
        ToPlayerOrEach(player, [&](CQVSPlayer* each) {
            // Flags, hour, day and month are cut to their low 8 bits, so a flag at 0x100 or above
            // would be lost here. The year keeps its full 32 bits.
            message->SendServerToPlayerModuleUpdate_Time(each, static_cast<uint8_t>(flags), dayState, stateTime,
                                                         static_cast<uint8_t>(hour), static_cast<uint8_t>(day),
                                                         static_cast<uint8_t>(month), year);
        });
    };
    g_cQVSModuleServices.SendStartStartNewModule = [] {
        if (CQVSMessage* message = InstallMessage()) {
            message->SendServerToPlayerModule_StartStartNewModule();
        }
    };
    g_cQVSModuleServices.SendEndStartNewModule = [](int flag) {
        if (CQVSMessage* message = InstallMessage()) {
            message->SendServerToPlayerModule_EndStartNewModule(flag);
        }
    };
    // A null player sends the dump to every player on the list, so a caller with one player in
    // mind must make sure it has found them first.
    g_cQVSModuleServices.SendModuleDumpPlayer = [](CQVSPlayer* player) {
        if (CQVSMessage* message = InstallMessage()) {
            ToPlayerOrEach(player, [&](CQVSPlayer* each) { message->SendServerToPlayerModule_DumpPlayer(each); });
        }
    };
    InstallWorldJournalSenders();
    g_cSaveGameServices.SendSaveGameStatus = [](int status) {
        if (CQVSMessage* message = InstallMessage()) {
            message->SendServerToPlayerModule_SaveGameStatus(static_cast<uint8_t>(status));
        }
    };
}

// Most of these senders start from a creature id and reach only the player who controls that
// creature. A creature without a player is an ordinary case and sends nothing, in contrast to the
// module senders, where a null player means everyone.
void InstallCastSenders() {
    g_cQVSObjectCastServices.SendSoundObjectPlay = [](uint64_t creatureId, uint64_t soundId) {
        CQVSPlayer* player = InstallPlayerOf(creatureId);
        if (player != nullptr && InstallMessage() != nullptr) {
            InstallMessage()->SendServerToPlayerSoundObject_Play(player->m_nPlayerID, soundId);
        }
    };
    g_cQVSObjectCastServices.SendSoundObjectStop = [](uint64_t creatureId, uint64_t soundId) {
        CQVSPlayer* player = InstallPlayerOf(creatureId);
        if (player != nullptr && InstallMessage() != nullptr) {
            InstallMessage()->SendServerToPlayerSoundObject_Stop(player->m_nPlayerID, soundId);
        }
    };
    g_cQVSObjectCastServices.SendSoundObjectChangePosition = [](uint64_t creatureId, uint64_t soundId,
                                                                const Vector& position) {
        CQVSPlayer* player = InstallPlayerOf(creatureId);
        if (player != nullptr && InstallMessage() != nullptr) {
            InstallMessage()->SendServerToPlayerSoundObject_ChangePosition(player->m_nPlayerID, soundId,
                                                                           position);
        }
    };
    g_cQVSObjectCastServices.SendCCMessage = [](uint64_t creatureId, int type,
                                                const CQVSCastMessageData& cast) {
        CQVSPlayer* player = InstallPlayerOf(creatureId);
        if (player == nullptr || InstallMessage() == nullptr) {
            return;
        }
        // The cast code's plain record is copied into the message's own data type, three object
        // ids and six integers, each keeping its index. The loop bounds must match the array sizes
        // in CQVSCastMessageData.
        CQVCCMessageData data;
        for (int i = 0; i < 3; ++i) {
            data.SetObjectID(i, cast.m_oidObjects[i]);
        }
        for (int i = 0; i < 6; ++i) {
            data.SetInteger(i, cast.m_nInts[i]);
        }
        // The type is given twice, inside the data and as an argument, and both are cut to 8 bits
        // in the same way so that they agree. The data lives on the stack and is valid only during
        // the send.
        data.m_nType = static_cast<uint8_t>(type);
        InstallMessage()->SendServerToPlayerCCMessage(player->m_nPlayerID, static_cast<uint8_t>(type), &data,
                                                      nullptr);
    };
    g_cQVSObjectCastServices.SendSafeProjectileProjectile =
        [](uint64_t creatureId, uint64_t shooterId, uint64_t targetId, const Vector& start, const Vector& end,
           uint32_t time, uint8_t kind, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
            CQVSPlayer* player = InstallPlayerOf(creatureId);
            if (player != nullptr && InstallMessage() != nullptr) {
                // The four trailing values are narrowed to the message's field types: a and d keep
                // 32 bits as signed numbers, while b and c keep only their low 8 bits, so 0x1FF
                // arrives as 0xFF.
                InstallMessage()->SendServerToPlayerSafeProjectileProjectile(
                    player->m_nPlayerID, shooterId, targetId, start, end, time, kind, static_cast<int32_t>(a),
                    static_cast<uint8_t>(b), static_cast<uint8_t>(c), static_cast<int32_t>(d));
            }
        };
    // The broadcast passes the time, the kind and the power, then its own
    // four values; the weapon's base item travels as d.
    g_cQVSObjectCastServices.SendSafeProjectileSpell =
        [](uint64_t creatureId, uint64_t shooterId, uint64_t targetId, const Vector& start, const Vector& end,
           uint32_t time, uint8_t kind, int32_t powerId, uint32_t b, uint32_t c, uint32_t d, uint32_t e,
           uint32_t weaponBaseItem) {
            CQVSPlayer* player = InstallPlayerOf(creatureId);
            if (player != nullptr && InstallMessage() != nullptr) {
                // The order changes here: weaponBaseItem, last in the slot's parameters, goes
                // directly after the power and ahead of b and c. The slot's own d and e follow
                // those at full width. The base item is cut to 8 bits, so 300 would go out as 44.
                InstallMessage()->SendServerToPlayerSafeProjectileSpell(
                    player->m_nPlayerID, shooterId, targetId, start, end, time, kind,
                    static_cast<uint32_t>(powerId), static_cast<uint8_t>(weaponBaseItem),
                    static_cast<uint8_t>(b), static_cast<uint8_t>(c), d, static_cast<int32_t>(e));
            }
        };
    // No controlling player is looked up, since the update goes to all players; it is therefore
    // sent for creatures that no player controls as well.
    g_cQVSObjectCastServices.SendStripEquippedItems = [](uint64_t creatureId) {
        if (CQVSMessage* message = InstallMessage()) {
            message->SendServerToAllPlayersCreatureUpdate_StripEquippedItems(creatureId);
        }
    };
    // This is a local copy of the placeable's calls. Starting from the current set keeps the
    // entries that are not replaced here.
    CQVSPlaceable::Calls placeables = CQVSPlaceable::GetCalls();
    placeables.SendContainerOpen = [](uint64_t creatureId, uint64_t placeableId, int hasItems) {
        CQVSPlayer* player = InstallPlayerOf(creatureId);
        if (player != nullptr && InstallMessage() != nullptr) {
            // The player's container panel now shows the placeable: its
            // close, and taking everything, are honoured for it.
            if (player->m_pContainerGUI != nullptr) {
                player->m_pContainerGUI->m_oidContainer = placeableId;
            }
            // Sent even when the player has no container panel object; only the record of the open
            // container is skipped then. When there is one, it is updated before the message goes
            // out.
            InstallMessage()->SendServerToPlayerGuiContainerObject_Open(player->m_nPlayerID, placeableId,
                                                                        hasItems);
        }
    };
    // The new sender takes effect only with this call, because the lines above changed just the
    // copy.
    CQVSPlaceable::SetCalls(placeables);
}

// The queued speak actions carry the chat type their command chose.
void InstallActionSenders() {
    // Same pattern as for the placeables: copy the current calls, replace three of them, and store
    // the set again at the end.
    CQVSObjectActionHandlers::Calls calls = CQVSObjectActionHandlers::GetCalls();
    // The speaker id is passed on as it is and not resolved to a player, so creatures without one
    // can speak too.
    calls.SendChatMessage = [](int type, uint64_t speakerId, const CQelString& text) {
        if (CQVSMessage* message = InstallMessage()) {
            message->SendServerToPlayerChatMessage(static_cast<uint8_t>(type), speakerId, text,
                                                   kInstallNoTarget, CQelString(""));
        }
    };
    calls.SendChatStrRefMessage = [](int type, uint64_t speakerId, uint32_t stringRef) {
        if (CQVSMessage* message = InstallMessage()) {
            message->SendServerToPlayerChatStrRefMessage(static_cast<uint8_t>(type), speakerId, stringRef);
        }
    };
    calls.SendPlaySound = [](CQVSObject* playerCreature, uint64_t objectId, const CQelString& sound) {
        // The creature decides who hears the sound, while objectId is passed on separately as the
        // object the message names. A null creature gives no player, so nothing is sent.
        CQVSPlayer* player = playerCreature != nullptr ? InstallPlayerOf(playerCreature->m_idSelf) : nullptr;
        if (player != nullptr && InstallMessage() != nullptr) {
            InstallMessage()->SendServerToPlayerAIActionPlaySound(player->m_nPlayerID, objectId, sound);
        }
    };
    CQVSObjectActionHandlers::SetCalls(calls);
}

}  // namespace

// Run this before the module, saves, casts or queued actions need to reach players. The three
// installers fill separate sets of calls, so their order does not matter, and a repeated run
// stores the same senders again.
void CQVSMessage::InstallServices() {
    InstallModuleSenders();
    InstallCastSenders();
    InstallActionSenders();
}
