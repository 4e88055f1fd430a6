/*
 * Connects the party table, which lives inside the running server, to the call tables of saving,
 * module loading, player entry, areas, doors, triggers and the action handlers. The installed
 * functions that use the table ask for it at each call, so they can be installed before a server
 * exists; without one, actions do nothing and queries answer 0. Some tables are changed in place
 * through a reference, others are copied, changed and set back, and the action handlers' table is
 * updated that way twice, each time from its current state.
 */
#include "PartyCalls.h"

#include "CQVPartyTable.h"
#include "CQVSAreaServices.h"
#include "CQVSAreaUpdateServices.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSDoor.h"
#include "CQVSTrigger.h"
#include "CQVSModuleServices.h"
#include "CQVSObjectActionHandlers.h"
#include "CQVSPlayer.h"
#include "CSaveGameServices.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"

namespace {

// The result points into the server object, so it must not be kept beyond the call that asked for
// it: it dangles once the server is deleted.
CQVPartyTable* PartyCallsParty() {
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    return server != nullptr ? &server->m_cPartyTable : nullptr;
}

// Shared by the area update and the action handlers; the amount is dropped when there is no party
// table.
void Distribute(int amount, int feedback) {
    if (CQVPartyTable* party = PartyCallsParty()) {
        party->DistributeExperience(amount, feedback);
    }
}

// The save hands folders as "SAVES:name\\"; the table adds its own separator.
CQelString WithoutSeparator(const CQelString& folder) {
    const char* text = folder.CStr();
    int length = 0;
    while (text[length] != 0) {
        ++length;
    }
    // Cuts one trailing backslash at most: the 11 characters of a folder "SAVES:name" plus
    // separator become 10. The length test comes first so that an empty folder never reads
    // text[-1]; it is returned unchanged, as is a folder without a separator.
    return length > 0 && text[length - 1] == '\\' ? CQelString(text, length - 1) : folder;
}

void InstallPartyFileCalls() {
    CSaveGameServices& save = g_cSaveGameServices;
    save.SavePartyTable = [](const CQelString& folder) {
        CQVPartyTable* party = PartyCallsParty();
        return party != nullptr ? party->Save(WithoutSeparator(folder), 1) : 0;
    };
    save.SavePartyTableInfo = [](const CQelString& folder) {
        CQVPartyTable* party = PartyCallsParty();
        return party != nullptr ? party->SaveTableInfo(WithoutSeparator(folder)) : 0;
    };
    // The folder is ignored, since LoadTableInfo takes no path. The session start time is reset
    // only after a successful load; a failed load or a missing server leaves it as it was.
    save.LoadPartyTableInfo = [](const CQelString&) {
        CQVPartyTable* party = PartyCallsParty();
        if (party != nullptr && party->LoadTableInfo()) {
            CQVPartyTable::ResetCurrentSessionStartTime();
        }
    };
    save.UpdatePartyMembersAndInventory = [] {
        if (CQVPartyTable* party = PartyCallsParty()) {
            party->UpdateMembers(1);
            party->UpdateInventory(1);
        }
    };
    // A reference to the shared table, so these assignments take effect at once and need no
    // SetCalls.
    CQVSPlayer::Calls& player = CQVSPlayer::s_cCalls;
    player.CreateParty = [] {
        if (CQVPartyTable* party = PartyCallsParty()) {
            party->CreateParty();
        }
    };
    // Goes straight to the creature rather than through the party table, so it works without a
    // server lookup; the creature must not be null.
    player.AddToParty = [](CQVSCreature* creature) { creature->SetInParty(1, 1); };
}

void InstallModuleAndSaveCalls() {
    CQVSModuleServices& module = g_cQVSModuleServices;
    module.AddGameInProgress = [] {
        if (CQVPartyTable* party = PartyCallsParty()) {
            party->AddGameInProgress();
        }
    };
    module.RemoveGameInProgress = [] {
        if (CQVPartyTable* party = PartyCallsParty()) {
            party->RemoveGameInProgress();
        }
    };
    CSaveGameServices& save = g_cSaveGameServices;
    save.SetKeepPartyPlacement = [] {
        if (CQVPartyTable* party = PartyCallsParty()) {
            party->m_bKeepPartyPlacement = 1;
        }
    };
    save.GetTimePlayed = [] {
        CQVPartyTable* party = PartyCallsParty();
        return party != nullptr ? party->GetTotalPlayedSeconds() : 0u;
    };
    save.GetCheatUsed = [] {
        CQVPartyTable* party = PartyCallsParty();
        // Reduces the flag to 0 or 1 before narrowing, so a nonzero value cannot turn into 0 when
        // cut to a byte.
        return static_cast<uint8_t>(party != nullptr && party->m_bCheatUsed ? 1 : 0);
    };
    save.GetSaveNumber = [] {
        CQVPartyTable* party = PartyCallsParty();
        return party != nullptr ? static_cast<uint32_t>(party->m_nSaveNumber) : 0u;
    };
}

void PartyCallsInstallAreaCalls() {
    CQVSAreaServices& area = g_cQVSAreaServices;
    area.GetPartyFollowState = [] {
        CQVPartyTable* party = PartyCallsParty();
        return party != nullptr ? static_cast<int>(party->m_nFollowState) : 0;
    };
    area.SetPartyFollowState = [](int state) {
        if (CQVPartyTable* party = PartyCallsParty()) {
            party->SetPartyFollowState(state);
        }
    };
    CQVSAreaUpdateServices& update = g_cQVSAreaUpdateServices;
    update.DistributeExperience = [](uint32_t value, int flag) {
        // The value is unsigned but the party table takes an int. Anything above INT32_MAX is
        // capped, so 3000000000 is shared out as 2147483647 instead of turning negative in the
        // cast.
        Distribute(value > INT32_MAX ? INT32_MAX : static_cast<int>(value), flag);
    };
    update.UnstealthParty = [](int flag) {
        if (CQVPartyTable* party = PartyCallsParty()) {
            party->UnstealthParty(flag);
        }
    };
    update.UpdateStatus = [](int type, int32_t value) {
        // Tested at each call because the client installs this slot on its own schedule; until
        // then status events are dropped. The type is cut to a byte, so it must lie within 0 to
        // 255.
        if (g_cServerQelAppServices.UpdateStatus != nullptr) {
            g_cServerQelAppServices.UpdateStatus(static_cast<uint8_t>(type), value);
        }
    };
    CQVSObjectActionHandlers::Calls handlers = CQVSObjectActionHandlers::GetCalls();
    // Experience from the action handlers is shared with the feedback argument fixed at 1, while
    // the area update passes its own flag.
    handlers.DistributeExperience = [](int xp) { Distribute(xp, 1); };
    CQVSObjectActionHandlers::SetCalls(handlers);
}

int IsLeader(uint64_t id) {
    CQVPartyTable* party = PartyCallsParty();
    return party != nullptr && party->GetIsLeader(id) ? 1 : 0;
}

// Doors, triggers and the action handlers ask who leads the party; mines
// spare party members whose leader has the party mine immunity.
void InstallLeaderCalls() {
    CQVSDoor::Calls door = CQVSDoor::GetCalls();
    door.IsPartyLeader = IsLeader;
    CQVSDoor::SetCalls(door);
    CQVSTrigger::Calls trigger = CQVSTrigger::GetCalls();
    trigger.IsPartyLeader = IsLeader;
    trigger.GetPartyLeader = [] {
        // The leader comes from the creature class here, not from the party table that IsLeader
        // asks. With no leader the invalid object id is returned, so callers must compare against
        // that and not against 0.
        CQVSCreature* leader = CQVSCreature::GetClientPartyLeader();
        return leader != nullptr ? leader->m_idSelf : CGameObject::INVALID_OBJECT_ID;
    };
    CQVSTrigger::SetCalls(trigger);
    // Read again rather than reused, so the DistributeExperience slot set by the area group
    // survives the write-back.
    CQVSObjectActionHandlers::Calls handlers = CQVSObjectActionHandlers::GetCalls();
    // The player character leads too.
    handlers.IsPartyLeader = [](CQVSObject* object) {
        CQVSCreature* creature = object != nullptr ? object->AsQVSCreature() : nullptr;
        // Statistics may be absent, so they are tested before the player flag is read. A player
        // character answers 1 even when the party table names another leader.
        if (creature != nullptr && creature->m_pStats != nullptr && creature->m_pStats->m_bIsPC) {
            return 1;
        }
        // Other creatures and objects that are no creatures are judged by id; a null object leads
        // nothing.
        return object != nullptr ? IsLeader(object->m_idSelf) : 0;
    };
    CQVSObjectActionHandlers::SetCalls(handlers);
}

}  // namespace

void PartyCalls::Install() {
    InstallPartyFileCalls();
    InstallModuleAndSaveCalls();
    PartyCallsInstallAreaCalls();
    InstallLeaderCalls();
}
