// The player's requests that drive the game rather than the creature:
// logging in with a character, the module's life cycle as the client sees
// it, character lists, the journals, level-up choices and map pins. Every
// reader takes its whole body first. Logins, journal entries and level-ups
// act only when nothing was short and nothing was left over; saves, loads,
// runs, character lists and map pins refuse bytes left over and read what a
// short body lacks as zero, empty text or the empty name; the module-loaded
// and journal-screen requests read no body at all.
#include "CNetLayer.h"
#include "CQVClass.h"
#include "CQVLevelStats.h"
#include "CQVPartyTable.h"
#include "CQVRules.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSMessage.h"
#include "CQVSModule.h"
#include "CQVSPlayer.h"
#include "CResRef.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppModuleLoad.h"
#include "CServerQelAppSave.h"
#include "CWorldTimer.h"

namespace {

const uint64_t kSessionNoObject = CGameObject::INVALID_OBJECT_ID;
const int kSessionFeedbackCanLevelUp = 11;
// HandlePlayerToServerLevelUpMessage asks the party table for slots 0 to 11, so this must stay
// within the range that GetNPCObject accepts.
const int kPartyNPCSlots = 12;
const char kTotalMapPins[] = "VQ_TOTAL_MAP_PINS";

CServerQelAppInternal* SessionServer() {
    return CServerQelAppInternal::s_pInternal;
}

// Builds the variable name that stores one field of one pin: field "XPOS" and pin 3 give
// "VQ_MAP_PIN_XPOS_3". Storing and destroying both go through here, so a change to the format
// would orphan pins already held in a creature's variables.
CQelString PinName(const char* field, uint32_t pin) {
    CQelString name;
    name.Format("VQ_MAP_PIN_%s_%i", field, static_cast<int>(pin));
    return name;
}

// Writes the five variables that make up a pin into the creature's own script variables. The
// running total is left alone, so the same routine serves new pins and edits; a caller adding a
// pin must raise the total itself.
void StorePin(CQVSCreature* creature, uint32_t pin, const Vector& position, const CQelString& note) {
    CQVSScriptVarTable& vars = creature->m_ScriptVars;
    vars.SetString(PinName("NTRY", pin), note);
    vars.SetFloat(PinName("XPOS", pin), position.x);
    vars.SetFloat(PinName("YPOS", pin), position.y);
    vars.SetFloat(PinName("ZPOS", pin), position.z);
    CQVSArea* area = creature->GetArea();
    // The area recorded is the one the creature stands in now, so editing a pin from another area
    // moves it to that area.
    vars.SetObject(PinName("AREA", pin), area != nullptr ? area->m_idSelf : kSessionNoObject);
}

}  // namespace

// Returns 0 when the body is refused or the minor is unknown, and 1 once the request is passed on.
// MessageReadOverflow reports a body that was too short, MessageReadUnderflow one with bytes left
// over.
int CQVSMessage::HandlePlayerToServerLoginMessage(CQVSPlayer* player, uint8_t minor) {
    CServerQelAppInternal* server = SessionServer();
    switch (minor) {
        case 1:
        case 19: {
            const uint32_t length = ReadDWORD();
            // The length is checked before it is used: if the body ended inside the DWORD, length
            // is not a real count and no block is read with it.
            const uint8_t* data = MessageReadOverflow() ? nullptr : ReadVOIDPtr(length);
            if (data == nullptr || MessageReadOverflow() || MessageReadUnderflow()) {
                return 0;
            }
            // The character arrives as raw bytes here, so the file name is passed empty; the next
            // group of minors does the reverse, with a name and no data.
            server->LoadCharacterStart(minor, player, CResRef(), data, length);
            return 1;
        }
        case 2:
        case 14:
        case 17: {
            CResRef file = ReadCResRef(16);
            if (MessageReadOverflow() || MessageReadUnderflow()) {
                return 0;
            }
            server->LoadCharacterStart(minor, player, file, nullptr, 0);
            return 1;
        }
        case 11: {
            const int reload = ReadBOOL();
            if (MessageReadOverflow() || MessageReadUnderflow()) {
                return 0;
            }
            server->LoadCharacterFinish(player, reload);
            return 1;
        }
        case 15:
            if (MessageReadOverflow() || MessageReadUnderflow()) {
                return 0;
            }
            // This must come before the index test, because the test depends on what the resumed
            // character leaves in m_nSavedCharacterIndex. An index of -1 makes the server ask the
            // client for a character instead of starting a load.
            server->TakeResumedCharacter(player);
            if (player->m_nSavedCharacterIndex == -1) {
                SendServerToPlayerLogin_NeedCharacter(player);
            } else {
                server->LoadCharacterStart(minor, player, CResRef(), nullptr, 0);
            }
            return 1;
        default:
            return 0;
    }
}

int CQVSMessage::HandlePlayerToServerModuleMessage(CQVSPlayer* player, uint8_t minor) {
    CServerQelAppInternal* server = SessionServer();
    switch (minor) {
        case 2:
            // No body is read: whatever the frame holds is left.
            if (player->m_nLoginState == CQVSPlayer::LOGIN_LOADING &&
                server->m_nServerMode == CServerQelAppInternal::SERVER_MODE_RUNNING) {
                player->m_bModuleReady = 1;
                CServerQelAppModuleLoad::InitiateModuleForPlayer(*server, player);
                // Two messages with different audiences: the first announces this player to
                // everyone, the second gives this player the whole list.
                SendServerToPlayerPlayerList_Add(CNetLayer::PLAYERID_ALL_PLAYERS, player);
                SendServerToPlayerPlayerList_All(player);
            }
            return 1;
        case 4:
        // Minor 4 saves and minor 5 loads. They share one body layout: a number, then two strings.
        case 5: {
            const uint32_t number = ReadDWORD();
            CQelString first = ReadCQelString();
            CQelString second = ReadCQelString();
            // The game name is taken at once, whatever follows. A short body
            // leaves the missing fields empty; bytes left over refuse it.
            if (minor == 4) {
                server->m_sSaveGameName = second;
            }
            if (MessageReadUnderflow()) {
                return 0;
            }
            // A player without permission, or a request arriving while a load is under way, gets 1
            // and nothing happens. The body was well formed, so this is not reported as a bad
            // message.
            if (!player->GetIsAllowedToSave() || server->m_bLoadingModule == 1) {
                return 1;
            }
            if (minor == 4) {
                // SaveGame is not handed the second string; for a save, that text goes only into
                // m_sSaveGameName above.
                CServerQelAppSave::SaveGame(*server, number, first, player, 0);
            } else if (CServerQelAppSave::IsListedSave(number, first)) {
                // The flag is raised before LoadGame starts so that further saves and loads are
                // turned away by the check above. This function lowers it only when the load
                // fails; without that, a failed load would block every later save and load.
                server->m_bLoadingModule = 1;
                SendServerToPlayerModule_Loading(player);
                if (!CServerQelAppSave::LoadGame(*server, number, first, second, player)) {
                    server->m_bLoadingModule = 0;
                }
            }
            return 1;
        }
        case 7:
            if (MessageReadUnderflow()) {
                return 0;
            }
            CServerQelAppModuleLoad::RunModule(*server);
            return 1;
        default:
            return 0;
    }
}

int CQVSMessage::HandlePlayerToServerCharListMessage(CQVSPlayer* player, uint8_t minor) {
    CServerQelAppInternal* server = SessionServer();
    if (minor == 1) {
        if (MessageReadUnderflow()) {
            return 0;
        }
        // The list is sent at once only when the server mode is loaded or running. In any other
        // mode the request is queued under the player's ID.
        if (server->m_nServerMode == CServerQelAppInternal::SERVER_MODE_LOADED ||
            server->m_nServerMode == CServerQelAppInternal::SERVER_MODE_RUNNING) {
            SendServerToPlayerCharList(player);
        } else {
            server->AddCharListRequest(player->m_nPlayerID);
        }
        return 1;
    }
    if (minor == 3) {
        const uint8_t source = ReadBYTE();
        CResRef file = ReadCResRef(16);
        if (MessageReadUnderflow()) {
            return 0;
        }
        SendServerToPlayerUpdateCharResponse(player, source, file);
        return 1;
    }
    return 0;
}

int CQVSMessage::HandlePlayerToServerJournalMessage(CQVSPlayer* player, uint8_t minor) {
    CServerQelAppInternal* server = SessionServer();
    CQVSPlayerJournalState* state = player->m_pJournalState;
    switch (minor) {
        case 10:
            state->m_bOpen = 1;
            SendServerToPlayerJournalFullUpdate(player);
            return 1;
        case 11:
            state->m_bOpen = 0;
            // Assigning a fresh list drops the quest updates gathered so far, so the closed
            // journal starts again from empty.
            state->m_aQuestUpdates = CQelArrayList<CQVSPlayerJournalQuestUpdates>();
            return 1;
        case 13: {
            CQelString first = ReadCQelString();
            CQelString second = ReadCQelString();
            if (MessageReadOverflow() || MessageReadUnderflow()) {
                return 0;
            }
            CQVSModule* module = server->GetModule();
            if (module != nullptr) {
                // Day and time stay zero when there is no world timer; the entry is still added.
                unsigned day = 0;
                unsigned time = 0;
                if (server->m_pWorldTimer != nullptr) {
                    server->m_pWorldTimer->GetWorldTime(&day, &time);
                }
                // The strings change places here: the second one read is passed ahead of the
                // first. Keep the read order as it is, since it follows the message layout.
                module->AddWorldJournalEntry(module->GetWorldJournalIndexUnique(), second, first, day, time);
            }
            return 1;
        }
        case 14: {
            const int32_t id = ReadINT();
            const int byReference = ReadBOOL();
            if (MessageReadOverflow() || MessageReadUnderflow()) {
                return 0;
            }
            if (CQVSModule* module = server->GetModule()) {
                // The flag chooses how the number is understood: as a string reference, cast to
                // unsigned so that -1 becomes 0xFFFFFFFF, or as the entry's own signed id.
                if (byReference) {
                    module->DeleteWorldJournalEntryStrref(static_cast<uint32_t>(id));
                } else {
                    module->DeleteWorldJournalEntry(id);
                }
            }
            return 1;
        }
        default:
            // Unknown minors count as handled here and in the map pin handler, while the login,
            // module and character list handlers return 0 for them.
            return 1;
    }
}

// Fills the caller's record from the body and returns nonzero only if the body fitted exactly. On
// failure the record may be half filled, so the caller must discard it. The fields have no tags,
// so one optional field read wrongly shifts all that follow.
int CQVSMessage::ReadLevelUpRequest(CQVSCreature* creature, CQVLevelStats* record) {
    record->m_nClass = ReadBYTE();
    // The ability byte is present only when the level being gained is a multiple of four: at
    // GetLevel(0) of 3 the sum is 4 and the byte is read, at 4 the sum is 5 and it is not.
    if ((creature->m_pStats->GetLevel(0) + 1) % 4 == 0) {
        record->m_nAbilityGain = ReadBYTE();
    }
    // The class byte comes from the client, so it is checked against the class count before it
    // indexes the table. An unknown class leaves the hit die and psi gain untouched; judging the
    // choice is left to ValidateLevelUp.
    if (g_pRules != nullptr && record->m_nClass < g_pRules->m_nNumClasses && g_pRules->m_lstClasses != nullptr) {
        const CQVClass& rules = g_pRules->m_lstClasses[record->m_nClass];
        record->m_nHitDie = rules.m_nHitDie;
        record->m_nPsiGain = rules.m_nSpellDie;
    }
    const uint32_t skills = ReadDWORD();
    const int skillCount = g_pRules != nullptr ? g_pRules->m_nNumSkills : 0;
    // One signed byte follows for each set bit, lowest bit first: a mask of 5 means two bytes, for
    // skills 0 and 2. The limit of 32 keeps the shift within the width of the mask. A bit at or
    // above the skill count has no byte read for it.
    for (int i = 0; i < skillCount && i < 32; ++i) {
        if (skills & (1u << i)) {
            record->SetSkillRankChange(static_cast<uint16_t>(i), static_cast<int8_t>(ReadCHAR()));
        }
    }
    record->m_nSkillPoints = ReadWORD();
    // Each list is a count byte followed by that many items. The overflow test ends the loop early
    // when the body runs out, rather than adding up to 255 entries from nothing.
    for (int n = ReadBYTE(); n > 0 && !MessageReadOverflow(); --n) {
        record->AddFeat(ReadWORD());
    }
    for (int n = ReadBYTE(); n > 0 && !MessageReadOverflow(); --n) {
        record->m_lstPowersAdded.push_back(static_cast<int32_t>(ReadDWORD()));
    }
    for (int n = ReadBYTE(); n > 0 && !MessageReadOverflow(); --n) {
        record->m_lstPowersRemoved.push_back(static_cast<int32_t>(ReadDWORD()));
    }
    return !MessageReadOverflow() && !MessageReadUnderflow();
}

int CQVSMessage::HandlePlayerToServerLevelUpMessage(CQVSPlayer* player, uint8_t minor) {
    CQVSCreature* creature = player->GetCreature();
    if (minor != 0 || creature == nullptr || creature->m_pStats == nullptr || MessageReadOverflow()) {
        return 0;
    }
    auto* record = new CQVLevelStats();
    if (!ReadLevelUpRequest(creature, record)) {
        delete record;
        return 0;
    }
    const int result = creature->m_pStats->ValidateLevelUp(record);
    // Zero means the choices were refused, and the record is freed here. On any other result this
    // function must not free it.
    if (result == 0) {
        delete record;
    }
    // A refused level-up is still confirmed, with result 0, so the client hears the outcome. A
    // malformed body returned earlier and gets no confirmation.
    SendServerToPlayerLevelUp_Confirmation(player, result);
    // Asked after validation, so a creature with enough experience for several levels is told
    // again that it can advance.
    if (creature->m_pStats->CanLevelUp()) {
        creature->SendFeedbackMessage(kSessionFeedbackCanLevelUp, nullptr);
    }
    if (creature->m_bPlayerCreated) {
        CServerQelAppInternal* server = SessionServer();
        for (int slot = 0; slot < kPartyNPCSlots; ++slot) {
            // Slots that yield no creature are skipped.
            if (CQVSCreature* member = server->GetCreatureByGameObjectID(server->m_cPartyTable.GetNPCObject(slot))) {
                member->HandleAlignmentInfluence();
            }
        }
    }
    return 1;
}

int CQVSMessage::HandlePlayerToServerMapPinMessage(CQVSPlayer* player, uint8_t minor) {
    switch (minor) {
        case 2:
            return HandlePlayerToServerMapPinSetMapPinAt(player);
        case 3:
            return HandlePlayerToServerMapPinDestroyMapPin(player);
        case 5:
            return HandlePlayerToServerMapPinChangePin(player);
        default:
            return 1;
    }
}

int CQVSMessage::HandlePlayerToServerMapPinSetMapPinAt(CQVSPlayer* player) {
    Vector position;
    position.x = ReadFLOAT();
    position.y = ReadFLOAT();
    position.z = ReadFLOAT();
    CQelString note = ReadCQelString();
    CQVSCreature* creature = player->GetCreature();
    if (MessageReadUnderflow() || creature == nullptr || creature->GetArea() == nullptr) {
        return 0;
    }
    const int32_t total = creature->m_ScriptVars.GetInt(CQelString(kTotalMapPins));
    // Pins are numbered from the stored total plus one: with a total of 4 the new pin is 5, and 5
    // becomes the new total. The addition is done unsigned because signed overflow would be
    // undefined.
    const uint32_t pin = static_cast<uint32_t>(total) + 1;
    creature->m_ScriptVars.SetInt(CQelString(kTotalMapPins), static_cast<int32_t>(pin), 0);
    StorePin(creature, pin, position, note);
    // The client did not choose the number, so it is sent back for use in later change and destroy
    // requests.
    SendServerToPlayerMapPinAdded(player, position, note, pin);
    return 1;
}

// Removes the five variables that StorePin writes; a field added there must be removed here too.
// The total is not lowered, so numbers are not reused: after pin 3 of 5 is destroyed, the next new
// pin is still 6.
int CQVSMessage::HandlePlayerToServerMapPinDestroyMapPin(CQVSPlayer* player) {
    const uint32_t pin = static_cast<uint32_t>(ReadINT());
    CQVSCreature* creature = player->GetCreature();
    if (MessageReadUnderflow() || creature == nullptr) {
        return 0;
    }
    CQVSScriptVarTable& vars = creature->m_ScriptVars;
    vars.DestroyString(PinName("NTRY", pin));
    vars.DestroyFloat(PinName("XPOS", pin));
    vars.DestroyFloat(PinName("YPOS", pin));
    vars.DestroyFloat(PinName("ZPOS", pin));
    vars.DestroyObject(PinName("AREA", pin));
    return 1;
}

int CQVSMessage::HandlePlayerToServerMapPinChangePin(CQVSPlayer* player) {
    Vector position;
    position.x = ReadFLOAT();
    position.y = ReadFLOAT();
    position.z = ReadFLOAT();
    CQelString note = ReadCQelString();
    // The pin number comes last in this body, after the position and note, and the reads must keep
    // that order.
    const uint32_t pin = ReadDWORD();
    CQVSCreature* creature = player->GetCreature();
    if (MessageReadUnderflow() || creature == nullptr || creature->GetArea() == nullptr) {
        return 0;
    }
    // Rewrites the fields under the given number, leaving the total as it was and sending no
    // reply.
    StorePin(creature, pin, position, note);
    return 1;
}
