// The senders of the journal messages: the party journal's quests and its
// update for the journal screen, and the module's world journal. Their texts
// are written for no particular player.
#include "CQVSCreature.h"
#include "CQVSJournal.h"
#include "CQVSMessage.h"
#include "CQVSPlayer.h"
#include "CQelLocString.h"

namespace {

// Major and minor numbers tell the client how to read the body, so they must agree with the
// client's.
const uint8_t kMajorJournal = 28;
const uint8_t kMinorAddQuest = 6;
const uint8_t kMinorRemoveQuest = 7;
const uint8_t kMinorUpdated = 12;
const uint8_t kMinorAddWorld = 1;
const uint8_t kMinorAddWorldStrref = 2;
const uint8_t kMinorDeleteWorld = 3;
const uint8_t kMinorDeleteWorldStrref = 4;
const uint8_t kMinorDeleteWorldAll = 5;
const uint8_t kMinorFullUpdate = 9;
// Stands in for a player id when a message is begun. The real receiver is named only when the
// message is sent.
const uint32_t kJournalSendersNoLanguagePlayer = 0xFFFFFFFFu;

}  // namespace

// The fields carry no labels, so the order of the writes is the message format: both texts come
// first, then the dates, the tag and the numbers. Changing the order here needs the same change in
// the reader.
int CQVSMessage::SendServerToPlayerJournalAddQuest(CQVSPlayer* player, const CQelString& tag, int state,
                                                   uint32_t priority, uint16_t picture, int end, uint32_t day,
                                                   uint32_t time, CQelLocString& name, CQelLocString& text,
                                                   int plotIndex, int planet, int experience) {
    if (player == nullptr) {
        return 0;
    }
    CreateWriteMessage(64, kJournalSendersNoLanguagePlayer, 1);
    WriteCQelLocStringServer(name, 0);
    WriteCQelLocStringServer(text, 0);
    WriteDWORD(day);
    WriteDWORD(time);
    // The removal lowers the tag's case as well, so "Quest_A" and "quest_a" name the same quest in
    // both messages.
    WriteCQelString(tag.LowerCase());
    WriteINT(state);
    WriteDWORD(priority);
    WriteWORD(picture);
    // Any nonzero value is sent as true.
    WriteBOOL(end != 0);
    WriteINT(plotIndex);
    WriteINT(planet);
    WriteINT(experience);
    uint8_t* frame = nullptr;
    uint32_t length = 0;
    // If the message cannot be completed, 0 is returned and nothing is sent.
    if (!GetWriteMessage(&frame, &length)) {
        return 0;
    }
    return SendServerToPlayerMessage(player->m_nPlayerID, kMajorJournal, kMinorAddQuest, frame, length);
}

// The tag alone identifies the quest, so it must be the one it was added under, apart from its
// case.
int CQVSMessage::SendServerToPlayerJournalRemoveQuest(CQVSPlayer* player, const CQelString& tag) {
    if (player == nullptr) {
        return 0;
    }
    CreateWriteMessage(16, kJournalSendersNoLanguagePlayer, 1);
    WriteCQelString(tag.LowerCase());
    uint8_t* frame = nullptr;
    uint32_t length = 0;
    if (!GetWriteMessage(&frame, &length)) {
        return 0;
    }
    return SendServerToPlayerMessage(player->m_nPlayerID, kMajorJournal, kMinorRemoveQuest, frame, length);
}

// Carries the quest's name and two flags but no tag, so it does not say which journal entry
// changed.
int CQVSMessage::SendServerToPlayerJournalUpdated(CQVSPlayer* player, int notify, int end, CQelLocString& name) {
    if (player == nullptr) {
        return 0;
    }
    CreateWriteMessage(16, kJournalSendersNoLanguagePlayer, 1);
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

// ---- The world journal (minors 1 to 5) ----

int CQVSMessage::SendServerToPlayerJournalAddWorld(CQVSPlayer* player, int32_t id, const CQelString& first,
                                                   const CQelString& second, uint32_t day, uint32_t time) {
    if (player == nullptr) {
        return 0;
    }
    CreateWriteMessage(32, kJournalSendersNoLanguagePlayer, 1);
    WriteINT(id);
    WriteCQelString(first);
    WriteCQelString(second);
    WriteDWORD(day);
    WriteDWORD(time);
    return SendWrittenMessage(player->m_nPlayerID, kMajorJournal, kMinorAddWorld);
}

// Sends two references in place of the texts and has no id, so an entry of this kind is deleted by
// reference instead. The body is four values of four bytes, 16 in all.
int CQVSMessage::SendServerToPlayerJournalAddWorldStrref(CQVSPlayer* player, uint32_t first, uint32_t second,
                                                         uint32_t day, uint32_t time) {
    if (player == nullptr) {
        return 0;
    }
    CreateWriteMessage(16, kJournalSendersNoLanguagePlayer, 1);
    WriteDWORD(first);
    WriteDWORD(second);
    WriteDWORD(day);
    WriteDWORD(time);
    return SendWrittenMessage(player->m_nPlayerID, kMajorJournal, kMinorAddWorldStrref);
}

int CQVSMessage::SendServerToPlayerJournalDeleteWorld(CQVSPlayer* player, int32_t id) {
    if (player == nullptr) {
        return 0;
    }
    CreateWriteMessage(4, kJournalSendersNoLanguagePlayer, 1);
    WriteINT(id);
    return SendWrittenMessage(player->m_nPlayerID, kMajorJournal, kMinorDeleteWorld);
}

// Takes a single reference, although such an entry is added with two.
int CQVSMessage::SendServerToPlayerJournalDeleteWorldStrref(CQVSPlayer* player, uint32_t reference) {
    if (player == nullptr) {
        return 0;
    }
    CreateWriteMessage(4, kJournalSendersNoLanguagePlayer, 1);
    WriteDWORD(reference);
    return SendWrittenMessage(player->m_nPlayerID, kMajorJournal, kMinorDeleteWorldStrref);
}

int CQVSMessage::SendServerToPlayerJournalDeleteWorldAll(CQVSPlayer* player) {
    if (player == nullptr) {
        return 0;
    }
    CreateWriteMessage(1, kJournalSendersNoLanguagePlayer, 1);
    // The minor number already says everything; this byte only gives the message a body.
    WriteBYTE(1);
    return SendWrittenMessage(player->m_nPlayerID, kMajorJournal, kMinorDeleteWorldAll);
}

// ---- The journal update (minor 9) ----

namespace {

// Gives null when the player has no game object, when that object is not a creature, or when the
// creature has no journal. The player itself must not be null.
CQVSJournal* JournalOf(CQVSPlayer* player) {
    CQVSObject* object = player->GetGameObject();
    CQVSCreature* creature = object != nullptr ? object->AsQVSCreature() : nullptr;
    return creature != nullptr ? creature->GetJournal() : nullptr;
}

}  // namespace

// A single false tells the client that nothing follows. The player is not tested here;
// SendServerToPlayerJournalFullUpdate does that before calling.
int CQVSMessage::SendServerToPlayerJournalFullUpdateNotNeeded(CQVSPlayer* player) {
    CreateWriteMessage(4, kJournalSendersNoLanguagePlayer, 1);
    WriteBOOL(0);
    return SendWrittenMessage(player->m_nPlayerID, kMajorJournal, kMinorFullUpdate);
}

// The body begins with up to two flags: whether anything follows, and whether it is the whole
// journal or only the changes. A count and the entries come next. Sending also uses up the pending
// state, so a second call with nothing new ends in the short "not needed" message.
int CQVSMessage::SendServerToPlayerJournalFullUpdate(CQVSPlayer* player) {
    if (player == nullptr || player->m_pJournalState == nullptr) {
        return 0;
    }
    CQVSPlayerJournalState* state = player->m_pJournalState;
    CQVSJournal* journal = JournalOf(player);
    // Sent as a whole journal with 0 entries, which is not the same as "nothing new". The pending
    // state is left alone, so a full update still waits if a journal appears later.
    if (journal == nullptr) {
        CreateWriteMessage(12, kJournalSendersNoLanguagePlayer, 1);
        WriteBOOL(1);
        WriteBOOL(1);
        WriteINT(0);
        return SendWrittenMessage(player->m_nPlayerID, kMajorJournal, kMinorFullUpdate);
    }
    if (!state->m_bFullUpdate && state->m_aQuestUpdates.m_nCount == 0) {
        return SendServerToPlayerJournalFullUpdateNotNeeded(player);
    }
    CreateWriteMessage(256, kJournalSendersNoLanguagePlayer, 1);
    WriteBOOL(1);
    if (state->m_bFullUpdate) {
        WriteBOOL(1);
        WriteINT(journal->m_aEntries.m_nCount);
        for (int i = 0; i < journal->m_aEntries.m_nCount; ++i) {
            SJournalEntry& entry = journal->m_aEntries[i];
            // An entry not flagged as changed carries UPDATE_LOADING, which lets the client tell
            // it from one that is new or altered.
            const uint16_t loading = (entry.m_nFlags & SJournalEntry::FLAG_CHANGED) ? 0 : SJournalEntry::UPDATE_LOADING;
            WriteWORD(static_cast<uint16_t>(SJournalEntry::UPDATE_ALL | loading));
            WriteCQelString(entry.m_sTag);
            WriteJournalFields(entry, SJournalEntry::UPDATE_ALL);
            // Once written, the entry is no longer changed, so the next full update marks it as
            // loading. The cast is needed because ~ widens the flags to int.
            entry.m_nFlags = static_cast<uint8_t>(entry.m_nFlags & ~SJournalEntry::FLAG_CHANGED);
        }
        // Cleared before the send, so a send that fails is not repeated by the next call.
        state->m_bFullUpdate = 0;
        return SendWrittenMessage(player->m_nPlayerID, kMajorJournal, kMinorFullUpdate);
    }
    WriteBOOL(0);
    // A change whose quest is gone is neither counted nor written.
    CQelArrayList<CQVSPlayerJournalQuestUpdates>& changes = state->m_aQuestUpdates;
    // The count comes ahead of the entries, so the list is walked twice. This test must match the
    // branches of the writing loop, or the client would read too many or too few. With one
    // removal, one quest found and one gone, the count is 2.
    int count = 0;
    for (int i = 0; i < changes.m_nCount; ++i) {
        count += (changes[i].m_nChangeMask & SJournalEntry::UPDATE_REMOVED) || journal->Find(changes[i].m_sPlotId);
    }
    WriteINT(count);
    for (int i = 0; i < changes.m_nCount; ++i) {
        const CQVSPlayerJournalQuestUpdates& change = changes[i];
        // A removal is written as mask and tag alone. The journal is not asked, since the quest
        // need not be in it any more.
        if (change.m_nChangeMask & SJournalEntry::UPDATE_REMOVED) {
            WriteWORD(change.m_nChangeMask);
            WriteCQelString(change.m_sPlotId);
        } else if (SJournalEntry* entry = journal->Find(change.m_sPlotId)) {
            WriteWORD(change.m_nChangeMask);
            WriteCQelString(change.m_sPlotId);
            WriteJournalFields(*entry, change.m_nChangeMask);
        }
    }
    state->m_bFullUpdate = 0;
    // The changes are now in the message, so the list starts empty again. This must stay below the
    // loop, which holds references into it.
    changes = CQelArrayList<CQVSPlayerJournalQuestUpdates>();
    return SendWrittenMessage(player->m_nPlayerID, kMajorJournal, kMinorFullUpdate);
}

// Writes the chosen fields without labels, so the reader needs the mask sent before them and must
// test the bits in this same order.
void CQVSMessage::WriteJournalFields(SJournalEntry& entry, uint16_t mask) {
    // A mask that shares a bit with UPDATE_ALL brings out every field. Otherwise each bit brings
    // out its own: name and state give the name text and then the state number.
    const bool all = (mask & SJournalEntry::UPDATE_ALL) != 0;
    auto has = [&](uint16_t bit) { return all || (mask & bit) != 0; };
    if (has(SJournalEntry::UPDATE_NAME)) {
        WriteCQelLocStringServer(entry.m_sName, 0);
    }
    if (has(SJournalEntry::UPDATE_TEXT)) {
        WriteCQelLocStringServer(entry.m_sText, 0);
    }
    if (has(SJournalEntry::UPDATE_DATE)) {
        WriteDWORD(entry.m_nDate);
    }
    if (has(SJournalEntry::UPDATE_TIME)) {
        WriteDWORD(entry.m_nTime);
    }
    if (has(SJournalEntry::UPDATE_STATE)) {
        WriteINT(entry.m_nState);
    }
    if (has(SJournalEntry::UPDATE_PRIORITY)) {
        WriteDWORD(static_cast<uint32_t>(entry.m_nPriority));
    }
    if (has(SJournalEntry::UPDATE_PICTURE)) {
        WriteWORD(entry.m_nPicture);
    }
    if (has(SJournalEntry::UPDATE_END)) {
        // The end mark is one bit of the entry's flags and goes out as a plain true or false.
        WriteBOOL((entry.m_nFlags & SJournalEntry::FLAG_END) != 0);
    }
    if (has(SJournalEntry::UPDATE_PLOT_INDEX)) {
        WriteINT(entry.m_nPlotIndex);
    }
    if (has(SJournalEntry::UPDATE_PLANET)) {
        WriteINT(entry.m_nPlanet);
    }
    if (has(SJournalEntry::UPDATE_EXPERIENCE)) {
        WriteINT(entry.m_nExperience);
    }
}
