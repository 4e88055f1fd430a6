/*
 * Connects the journal, the global variable table and queued barks to the running server. The
 * journal first asks for the player, then for that player's journal state, and reports changes
 * through the send functions, which go out by way of the server's message object. The server is
 * looked up at each call, and without it messages are dropped and queries give null or 0.
 */
#include "StoryCalls.h"

#include "CQVGlobalVariableTable.h"
#include "CQVSDialogServices.h"
#include "CQVSJournal.h"
#include "CQVSObjectActionHandlers.h"
#include "CQVSMessage.h"
#include "CQVSPlayer.h"
#include "CSaveGameServices.h"
#include "CServerQelAppInternal.h"
#include "CTlkTable.h"
#include "STR_RES.h"

namespace {

CServerQelAppInternal* StoryCallsServer() {
    return CServerQelAppInternal::s_pInternal;
}

// Finds the player in two steps, from the server's player creature id to the client object that
// belongs to it. The result is null without a server, so callers must test it before asking for
// the journal state.
CQVSPlayer* JournalPlayer() {
    CServerQelAppInternal* server = StoryCallsServer();
    return server != nullptr ? server->GetClientObjectByObjectId(server->GetPlayerCreatureId()) : nullptr;
}

// Reads through the player without a test, so player must not be null; the state returned is the
// player's own, not a copy.
CQVSPlayerJournalState* JournalState(CQVSPlayer* player) {
    return player->m_pJournalState;
}

CQVSMessage* StoryCallsMessages() {
    CServerQelAppInternal* server = StoryCallsServer();
    return server != nullptr ? server->m_pQVSMessage : nullptr;
}

void SendAddQuest(CQVSPlayer* player, const CQelString& tag, int32_t state, SJournalEntry& entry) {
    if (CQVSMessage* message = StoryCallsMessages()) {
        // Only the end bit of the entry's flags is sent; the mask strips the others.
        message->SendServerToPlayerJournalAddQuest(player, tag, state, static_cast<uint32_t>(entry.m_nPriority),
                                                   entry.m_nPicture, entry.m_nFlags & SJournalEntry::FLAG_END,
                                                   entry.m_nDate, entry.m_nTime, entry.m_sName, entry.m_sText,
                                                   entry.m_nPlotIndex, entry.m_nPlanet, entry.m_nExperience);
    }
}

void SendRemoveQuest(CQVSPlayer* player, const CQelString& tag) {
    if (CQVSMessage* message = StoryCallsMessages()) {
        message->SendServerToPlayerJournalRemoveQuest(player, tag);
    }
}

void SendUpdated(CQVSPlayer* player, int32_t end, CQelLocString& name) {
    if (CQVSMessage* message = StoryCallsMessages()) {
        message->SendServerToPlayerJournalUpdated(player, 1, end, name);
    }
}

int SaveGlobalVariables(const CQelString& folder) {
    CServerQelAppInternal* server = StoryCallsServer();
    // The folder goes to the table as given, and the result is reduced to 0 or 1, with 0 also
    // standing for no server.
    return server != nullptr && server->m_cGlobalVariableTable.Save(folder);
}

// The folder is unused because the table's Load takes no path; the parameter is there to fit the
// slot.
void LoadGlobalVariables(const CQelString&) {
    if (CServerQelAppInternal* server = StoryCallsServer()) {
        server->m_cGlobalVariableTable.Load();
    }
}

// A queued bark: the talk table's line and sound in a bubble over the
// object's client twin.
void BarkOverObject(CQVSObject* object, uint32_t stringRef) {
    // Both the talk table and the dialog service's slot are needed, so the bark is dropped when
    // either is absent.
    if (g_pTlkTable == nullptr || g_cQVSDialogServices.BarkString == nullptr) {
        return;
    }
    STR_RES entry;
    g_pTlkTable->Fetch(stringRef, entry, 0);
    // The bubble belongs to the client's object, so the server id is converted first.
    g_cQVSDialogServices.BarkString(DialogClientId(object->m_idSelf), entry.szText, entry.sSound);
}

}  // namespace

void StoryCalls::Install() {
    CQVSObjectActionHandlers::Calls handlers = CQVSObjectActionHandlers::GetCalls();
    handlers.BarkString = BarkOverObject;
    CQVSObjectActionHandlers::SetCalls(handlers);
    CQVSJournal::Calls& calls = CQVSJournal::s_cCalls;
    calls.GetPlayer = JournalPlayer;
    calls.GetJournalState = JournalState;
    calls.SendAddQuest = SendAddQuest;
    calls.SendRemoveQuest = SendRemoveQuest;
    calls.SendUpdated = SendUpdated;
    g_cSaveGameServices.SaveGlobalVariables = SaveGlobalVariables;
    g_cSaveGameServices.LoadGlobalVariables = LoadGlobalVariables;
}
