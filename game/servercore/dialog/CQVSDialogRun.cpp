// Running a conversation: conditions, start entry, entries, replies, the
// end, speakers and participants, journal updates and plot experience.
#include <cmath>
#include <cstring>

#include "CFactionManager.h"
#include "CGameObjectArray.h"
#include "CQVPartyTable.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSDialog.h"
#include "CQVSDialogServices.h"
#include "CQVSJournal.h"
#include "CQVSMessage.h"
#include "CQVSObject.h"
#include "CQVSPlaceable.h"
#include "CQVSPlayer.h"
#include "CServerQelApp.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"
#include "CVirtualMachine.h"
#include "CWorldTimer.h"

namespace {

const uint64_t kDialogRunNoObject = CGameObject::INVALID_OBJECT_ID;
const int kDialogRunActivityConversation = 4;
const uint32_t kPlayerAll = 0xFFFFFFFF;

CServerQelAppInternal* DialogRunServer() {
    return CServerQelAppInternal::s_pInternal;
}

// Gives null for a missing server, the invalid id, an id with no object and an object that is no
// CQVSObject, so callers need only one null test.
CQVSObject* DialogRunFind(uint64_t id) {
    CServerQelAppInternal* server = DialogRunServer();
    CGameObject* object = server != nullptr && id != kDialogRunNoObject ? server->GetGameObject(id) : nullptr;
    return object != nullptr ? object->AsQVSObject() : nullptr;
}

CQVPartyTable* Party() {
    CServerQelAppInternal* server = DialogRunServer();
    return server != nullptr && server->m_pFacade != nullptr ? server->m_pFacade->GetPartyTable() : nullptr;
}

int AnimatedCut() {
    return g_cQVSDialogServices.GetAnimatedCut != nullptr && g_cQVSDialogServices.GetAnimatedCut();
}

int Language() {
    return g_cQVSDialogServices.GetClientLanguage != nullptr ? g_cQVSDialogServices.GetClientLanguage() : 0;
}

// Creatures alone have an activity to switch; other objects pass through unchanged.
// ActionManager(2) is called only on joining, and before the activity is set.
void TakePart(CQVSObject* object, int on) {
    if (CQVSCreature* creature = object->AsQVSCreature()) {
        if (on) {
            creature->ActionManager(2);
        }
        creature->SetActivity(kDialogRunActivityConversation, on, 0);
    }
}

}  // namespace

// The invalid id must stay unchanged so that it still compares as invalid on the client side. For
// example, 0x10 becomes 0x80000010.
uint64_t DialogClientId(uint64_t serverId) {
    return serverId == kDialogRunNoObject ? kDialogRunNoObject : (serverId | 0x80000000u);
}

// The pointers stay null until a client installs them, so code here tests a pointer before calling
// through it.
CQVSDialogServices g_cQVSDialogServices;

const uint8_t CQVSDialog::s_aCameraAngles[19] = {1, 3, 1, 3, 2, 2, 1, 3, 1, 2, 1, 2, 1, 3, 2, 3, 1, 1, 1};
const uint8_t CQVSDialog::s_aVoiceVariants[19] = {1, 1, 2, 3, 1, 2, 1, 2, 2, 3, 3, 3, 1, 3, 2, 1, 3, 2, 2};

CQVSDialog::CQVSDialog() : m_oidOwner(kDialogRunNoObject), m_oidOtherParty(kDialogRunNoObject) {
    if (g_cQVSDialogServices.DuckMusicAndAmbientSounds) {
        g_cQVSDialogServices.DuckMusicAndAmbientSounds(1);
    }
}

// Cleanup goes last because it empties the lists and resets the owner and other party ids.
CQVSDialog::~CQVSDialog() {
    if (g_cQVSDialogServices.DuckMusicAndAmbientSounds) {
        g_cQVSDialogServices.DuckMusicAndAmbientSounds(0);
    }
    ReEquipItemsForDialog();
    ReEquipHItemForDialog();
    Cleanup();
}

// Runs a condition script for caller. A script that cannot run counts as false, and so does one
// whose return value is not of type 3 or is zero.
int CQVSDialog::CheckScript(CQVSObject* caller, const CResRef& script) {
    // A link without a condition is open.
    if (!script.IsValid()) {
        return 1;
    }
    if (g_pVirtualMachine == nullptr ||
        !g_pVirtualMachine->RunScript(CQelString(script.GetResRefStr()), static_cast<uint32_t>(caller->m_idSelf), 1)) {
        return 0;
    }
    int type = 0;
    intptr_t value = 0;
    return g_pVirtualMachine->GetRunScriptReturnValue(&type, &value) && type == 3 && value != 0 ? 1 : 0;
}

void CQVSDialog::RunScript(CQVSObject* caller, const CResRef& script) {
    if (script.IsValid() && g_pVirtualMachine != nullptr) {
        g_pVirtualMachine->RunScript(CQelString(script.GetResRefStr()), static_cast<uint32_t>(caller->m_idSelf), 1);
    }
}

// Combines up to two condition scripts. With results 1 and 0, m_nLogic 0 gives 0 and another value
// gives 1. The second script runs even when the first has settled the outcome, so its side effects
// happen either way. A negate flag counts only when its script is set, and it also turns a script
// that failed to run into a pass.
int CQVSDialog::CheckLink(CQVSObject* owner, const CQVSDialogLinkEntry& link) {
    const int first = link.m_sActive.IsValid();
    int r1 = 1;
    if (first) {
        // The parameters belong to the virtual machine, not to the script, so they are set again
        // right before each of the two runs.
        if (g_pVirtualMachine != nullptr) {
            const int32_t* p = link.m_nParams;
            g_pVirtualMachine->SetScriptParams(p[0], p[1], p[2], p[3], p[4], link.m_sParamStrA);
        }
        r1 = CheckScript(owner, link.m_sActive);
        if (link.m_bNot) {
            r1 = !r1;
        }
    }
    if (!link.m_sActive2.IsValid()) {
        return r1;
    }
    if (g_pVirtualMachine != nullptr) {
        const int32_t* p = link.m_nParams2;
        g_pVirtualMachine->SetScriptParams(p[0], p[1], p[2], p[3], p[4], link.m_sParamStrB);
    }
    int r2 = CheckScript(owner, link.m_sActive2);
    if (link.m_bNot2) {
        r2 = !r2;
    }
    if (!first) {
        return r2;
    }
    return link.m_nLogic != 0 ? (r1 || r2) : (r1 && r2);
}

// An empty speaker or the owner's own tag passes at once. Otherwise this is more than a test:
// GetSpeaker may claim the object it finds for this conversation.
int CQVSDialog::SpeakerPasses(CQVSObject* owner, const CQVSDialogEntry& entry) {
    return TextEmpty(entry.m_sSpeaker) || TextSameNoCase(entry.m_sSpeaker, owner->m_sTag) ||
           GetSpeaker(owner, entry.m_sSpeaker) != nullptr;
}

// Runs the node's two action scripts in order, each with its own parameters; the second does not
// depend on the first. Either may end or replace the owner's conversation, which is why
// SendDialogEntry and HandleReply compare owner->m_pDialog with this afterwards.
void CQVSDialog::RunNodeScripts(CQVSObject* owner, const CQVSDialogBase& node) {
    const int32_t* p = node.m_nActionParams;
    if (g_pVirtualMachine != nullptr) {
        g_pVirtualMachine->SetScriptParams(p[0], p[1], p[2], p[3], p[4], node.m_sActionParamStrA);
    }
    RunScript(owner, node.m_sScript);
    p = node.m_nActionParams2;
    if (g_pVirtualMachine != nullptr) {
        g_pVirtualMachine->SetScriptParams(p[0], p[1], p[2], p[3], p[4], node.m_sActionParamStrB);
    }
    RunScript(owner, node.m_sScript2);
}

void CQVSDialog::AddPlayer(uint32_t playerId, uint64_t objectId, uint8_t gender) {
    m_lPlayers.push_back(CQVSDialogPlayer{playerId, objectId, gender});
}

// Takes the first starting link whose speaker is present and whose conditions pass. If that entry
// leaves the player nothing to go on to, it is barked instead and NONE is returned, so NONE means
// either no match or a line already delivered.
uint32_t CQVSDialog::GetStartEntry(CQVSObject* owner) {
    for (const CQVSDialogLinkEntry& link : m_lStartingList) {
        if (link.m_nIndex >= m_lEntries.size() || !SpeakerPasses(owner, m_lEntries[link.m_nIndex]) ||
            !CheckLink(owner, link)) {
            continue;
        }
        const uint32_t e = link.m_nIndex;
        const CQVSDialogEntry& entry = m_lEntries[e];
        // These two kinds of conversation open even for a single line.
        const int keep = m_bType2 || m_bComputer;
        if (entry.m_lReplies.size() >= 2) {
            return e;
        }
        const CQVSDialogReply* reply = nullptr;
        if (entry.m_lReplies.size() == 1) {
            const uint32_t r = entry.m_lReplies[0].m_nIndex;
            reply = r < m_lReplies.size() ? &m_lReplies[r] : nullptr;
            // One reply that leads to further entries makes a real conversation. One reply with no
            // entries behind it falls through to the bark.
            if (keep || (reply != nullptr && !reply->m_lEntries.empty())) {
                return e;
            }
        } else if (keep) {
            return e;
        }
        // The bark replaces the conversation, so the scripts that sending the entry and choosing
        // its reply would have run are run here.
        BarkOneLine(static_cast<int>(e));
        RunNodeScripts(owner, entry);
        if (reply != nullptr) {
            RunNodeScripts(owner, *reply);
        }
        // With the list empty, Cleanup calls CloseDialog for nobody and releases the other party
        // through m_oidOtherParty.
        m_lPlayers.clear();
        return NONE;
    }
    return NONE;
}

// Turns a listener name into an object id. OWNER and PLAYER are reserved words in any letter case;
// PLAYER resolves only for entries, and a reply gets the invalid id. Other names go through
// GetSpeaker and may therefore claim the object.
uint64_t CQVSDialog::ResolveListener(CQVSObject* owner, const CQelString& listener, int forEntry) {
    if (TextEmpty(listener)) {
        return kDialogRunNoObject;
    }
    if (TextSameNoCase(listener, CQelString("OWNER"))) {
        return owner->m_idSelf;
    }
    if (TextSameNoCase(listener, CQelString("PLAYER"))) {
        CServerQelAppInternal* server = DialogRunServer();
        return forEntry && server != nullptr ? server->GetPlayerCreatureId() : kDialogRunNoObject;
    }
    CQVSObject* object = GetSpeaker(owner, listener);
    return object != nullptr ? object->m_idSelf : kDialogRunNoObject;
}

// Chooses the minimum delay: the node's own m_nDelay when found is set, a spoken time estimate
// when m_nDelaySource is -1, otherwise none. In an animated cut the estimate is replaced by a
// delay of zero.
void CQVSDialog::SendDelay(CQVSObject* owner, CQVSDialogBase& node, int hasLinks, int found, int noMinimum) {
    if (found) {
        SetDialogDelay(owner, node.m_sText, node.m_nDelay, hasLinks, noMinimum);
    } else if (node.m_nDelaySource == -1) {
        if (!AnimatedCut()) {
            const float estimate = node.m_sText.GetSpokenTimeEstimate(Language(), m_nGender);
            // The cast drops the fraction, so an estimate of 2.7 becomes a minimum of 2.
            SetDialogDelay(owner, node.m_sText, static_cast<unsigned>(estimate), hasLinks, noMinimum);
        } else {
            owner->SetDialogDelay(0.0f);
        }
    } else {
        SetDialogDelay(owner, node.m_sText, 0, hasLinks, noMinimum);
    }
}

// Presents entry e to the players, then applies its journal, experience, sound, delay and scripts,
// and finally sends the replies. It returns 0 when the entry or its speaker cannot be found, or
// when a script took the owner to another conversation.
int CQVSDialog::SendDialogEntry(CQVSObject* owner, uint32_t player, uint32_t e, uint32_t& result) {
    (void)player;
    result = 0;
    if (e >= m_lEntries.size()) {
        return 0;
    }
    CQVSDialogEntry& entry = m_lEntries[e];
    CQVSObject* speaker = nullptr;
    if (TextEmpty(entry.m_sSpeaker) || TextSameNoCase(entry.m_sSpeaker, owner->m_sTag)) {
        speaker = owner;
    } else {
        speaker = GetSpeaker(owner, entry.m_sSpeaker);
    }
    if (speaker == nullptr) {
        return 0;
    }
    const uint64_t listener = ResolveListener(owner, entry.m_cCamera.m_sListener, 1);
    // Stays 0 until SendDialogReplies has finished for this entry.
    m_bRepliesSent = 0;
    for (const CQVSDialogPlayer& record : m_lPlayers) {
        SendDialogEntryNode(record.m_nPlayerId, owner->m_idSelf, speaker->m_idSelf, listener, m_oidOtherParty,
                            m_nGender, owner, entry, result);
        // A result of 10 stops here: the sound, delay, scripts and replies are not reached, and
        // m_nCurrentEntry keeps its old value.
        if (result == 10) {
            return 1;
        }
        AddJournalEntry(entry.m_sQuest, entry.m_nQuestEntry, record.m_nPlayerId);
    }
    GiveDialogPlotXP(entry.m_nPlotIndex, entry.m_fPlotXPPercentage);

    const CQVSDialogServices& s = g_cQVSDialogServices;
    // The variant number is added to the sound name once. The flag is stored in the entry itself,
    // so coming back to a line with variant 2 does not append a second "2".
    if ((entry.m_nSoundExists & CQVSDialogBase::SOUND_ALIEN) &&
        !(entry.m_nSoundExists & CQVSDialogBase::SOUND_VARIANT_ADDED) && !m_lPlayers.empty()) {
        CQelString variant;
        variant.Format("%d", entry.m_cCamera.m_nAlienVariant);
        entry.m_sSound += variant;
        entry.m_nSoundExists |= CQVSDialogBase::SOUND_VARIANT_ADDED;
    }
    if (s.SetSoundModeForDialog) {
        s.SetSoundModeForDialog();
    }
    if (s.HandleDialogSound) {
        s.HandleDialogSound(DialogClientId(speaker->m_idSelf), entry.m_sSound);
    }
    // WAIT_DELAY has the same effect as an existing voice-over: both make m_nDelay the minimum.
    const int found = VoiceOverFound(entry);
    const int hasLinks = !entry.m_lReplies.empty();
    SendDelay(owner, entry, hasLinks, found || (entry.m_nWaitFlags & CQVSDialogBase::WAIT_DELAY), 0);
    owner->m_nDialogWaitFlags = entry.m_nWaitFlags;
    RunNodeScripts(owner, entry);
    // A script may have ended or replaced the conversation, so from here on neither the members
    // nor the entry may be touched unless the owner still runs this one.
    if (owner->m_pDialog != this) {
        return 0;
    }
    m_bCurrentNodeUnskippable = entry.m_bNodeUnskippable;
    // Must be set before the replies are sent, because SendDialogReplies takes its links from this
    // entry and HandleReply rejects answers to another one.
    m_nCurrentEntry = e;
    return owner->SendDialogReplies();
}

// Builds the reply list for the current entry and sends it to one player, or to all with
// kPlayerAll. Without players the conversation answers itself with the first active reply.
int CQVSDialog::SendDialogReplies(CQVSObject* owner, uint32_t player) {
    if (m_nCurrentEntry >= m_lEntries.size()) {
        return 0;
    }
    const CQVSDialogEntry& entry = m_lEntries[m_nCurrentEntry];
    // Slot 0 is the end-of-conversation choice; active copies, then the
    // inactive ones in reverse link order.
    std::vector<CQVSDialogReply> list(1);
    std::vector<CQVSDialogReply> inactive;
    for (size_t j = 0; j < entry.m_lReplies.size(); ++j) {
        const CQVSDialogReplyLink& link = entry.m_lReplies[j];
        if (link.m_nIndex >= m_lReplies.size()) {
            continue;
        }
        // The condition is a script and may end the conversation, so the owner is tested after
        // each link and not just once after the loop.
        const int passes = CheckLink(owner, link);
        if (owner->m_pDialog != this) {
            return 0;
        }
        if (!passes && !link.m_bDisplayInactive) {
            continue;
        }
        CQVSDialogReply copy = m_lReplies[link.m_nIndex];
        // Skipped links make list positions differ from link positions. HandleReply expects the
        // link position, so the copy carries it: if link 0 fails and is hidden, link 1 sits in
        // slot 1 with m_nLinkIndex 1.
        copy.m_nLinkIndex = static_cast<int32_t>(j);
        (passes ? list : inactive).push_back(copy);
    }
    // Slot 0 is not counted. With links 0 and 2 passing and 1 and 3 shown inactive, the list ends
    // up as end choice, 0, 2, 3, 1, with two active and two inactive.
    const uint32_t activeCount = static_cast<uint32_t>(list.size() - 1);
    const uint32_t inactiveCount = static_cast<uint32_t>(inactive.size());
    for (auto it = inactive.rbegin(); it != inactive.rend(); ++it) {
        list.push_back(*it);
    }
    int result = 1;
    if (!m_lPlayers.empty()) {
        // The loop points m_oidOtherParty at the player being served, so the real value is put
        // back afterwards.
        const uint64_t savedOther = m_oidOtherParty;
        for (const CQVSDialogPlayer& record : m_lPlayers) {
            if (player != kPlayerAll && record.m_nPlayerId != player) {
                continue;
            }
            m_oidOtherParty = record.m_oidObject;
            int ok = 1;
            // Nothing to show at all, so the end choice in slot 0 is sent as the single reply.
            if (activeCount == 0 && inactiveCount == 0) {
                m_bEndedNormally = 1;
                m_nChosenReply = NONE;
                ok = SendDialogReplyNode(record.m_nPlayerId, m_oidOtherParty, record.m_nGender, &list[0], 1, 0,
                                         m_nCurrentEntry, 1);
            } else {
                // The only active reply leads nowhere, so choosing it is a normal end. The flag is
                // set beforehand because it is sent along with the replies.
                if (activeCount == 1 && list[1].m_lEntries.empty()) {
                    m_bEndedNormally = 1;
                }
                // HandleReply ignores answers while a reply is recorded, so the choice is reopened
                // before the client can answer.
                m_nChosenReply = NONE;
                ok = SendDialogReplyNode(record.m_nPlayerId, m_oidOtherParty, record.m_nGender, &list[1],
                                         activeCount, inactiveCount, m_nCurrentEntry, m_bEndedNormally);
            }
            if (!ok) {
                result = 0;
                break;
            }
        }
        m_oidOtherParty = savedOther;
    } else {
        if (activeCount == 0 || (activeCount == 1 && list[1].m_lEntries.empty())) {
            m_bEndedNormally = 1;
        }
        // NONE stands for no active reply; inactive ones are never picked here.
        const uint32_t link = activeCount > 0 ? static_cast<uint32_t>(list[1].m_nLinkIndex) : NONE;
        const uint32_t current = m_nCurrentEntry;
        owner->ReplyDialog(kPlayerAll, link, 0, current, 0);
        // ReplyDialog can run scripts and move the conversation on, so the owner is tested before
        // a member is used again.
        if (owner->m_pDialog != this) {
            return 0;
        }
        if (owner->m_bDialogDeletePending) {
            result = 0;
        }
    }
    if (owner->m_pDialog != this) {
        return result;
    }
    m_bRepliesSent = 1;
    m_nChosenReply = NONE;
    return result;
}

// Applies the answer to the current entry. r is a position in that entry's reply links, not an
// index into m_lReplies. A return of 0 means the answer was invalid or no entry follows; an
// ignored answer returns 1, which leaves the conversation as it is.
int CQVSDialog::HandleReply(uint32_t player, CQVSObject* owner, uint32_t r, int leave, uint32_t e, int skipDelay) {
    // Drops a second answer to the same entry and a late answer to an earlier one. Leaving is
    // accepted at whatever point it comes.
    if (!leave && (m_nChosenReply != NONE || e != m_nCurrentEntry)) {
        return 1;
    }
    const CQVSDialogPlayer* found = nullptr;
    for (const CQVSDialogPlayer& record : m_lPlayers) {
        if (record.m_nPlayerId == player) {
            found = &record;
            break;
        }
    }
    // A leaving creature only loses its conversation activity and stays in m_lPlayers; another
    // kind of object has its dialog stopped.
    if (found != nullptr && leave) {
        CQVSObject* character = DialogRunFind(found->m_oidObject);
        if (character == nullptr) {
            return 1;
        }
        if (character->AsQVSCreature() == nullptr) {
            character->StopDialog();
            return 1;
        }
        character->AsQVSCreature()->SetActivity(kDialogRunActivityConversation, 0, 0);
        return 1;
    }
    // The player who answers becomes the other party, and that player's gender is used for the
    // text times that follow. While there are players, answers from anyone not listed are ignored.
    if (found != nullptr) {
        m_oidOtherParty = found->m_oidObject;
        m_nGender = found->m_nGender;
    } else if (!m_lPlayers.empty()) {
        return 1;
    }
    if (m_nCurrentEntry >= m_lEntries.size() || r >= m_lEntries[m_nCurrentEntry].m_lReplies.size()) {
        return 0;
    }
    if (m_oidOtherParty != kDialogRunNoObject && DialogRunFind(m_oidOtherParty) == nullptr) {
        return 0;
    }
    // Recorded before any script runs, so a further answer arriving meanwhile is refused.
    m_nChosenReply = r;
    const uint32_t replyIndex = m_lEntries[m_nCurrentEntry].m_lReplies[r].m_nIndex;
    if (replyIndex >= m_lReplies.size()) {
        return 0;
    }
    CQVSDialogReply& reply = m_lReplies[replyIndex];
    // The chosen text goes to the other players only, in the form for each one's gender. The
    // journal and experience steps cover the chooser too, and are not reached in a conversation
    // without players.
    for (const CQVSDialogPlayer& record : m_lPlayers) {
        if (record.m_nPlayerId != player && g_cQVSDialogServices.HandleDialogReplyChosen) {
            g_cQVSDialogServices.HandleDialogReplyChosen(record.m_nPlayerId, r, m_nCurrentEntry,
                                                         GetRezStringFromLocString(reply.m_sText, record.m_nGender),
                                                         DialogClientId(m_oidOtherParty), record.m_nGender,
                                                         m_bEndedNormally);
        }
        AddJournalEntry(reply.m_sQuest, reply.m_nQuestEntry, record.m_nPlayerId);
        GiveDialogPlotXP(reply.m_nPlotIndex, reply.m_fPlotXPPercentage);
    }
    const int hasLinks = !reply.m_lEntries.empty();
    if (!skipDelay) {
        // For a reply it is WAIT_SOUND that selects m_nDelay, and the last argument lifts the 0.01
        // floor, so the delay may be zero.
        SendDelay(owner, reply, hasLinks, (reply.m_nWaitFlags & CQVSDialogBase::WAIT_SOUND) != 0, 1);
        owner->m_nDialogWaitFlags = AnimatedCut() ? 0 : reply.m_nWaitFlags;
    }
    RunNodeScripts(owner, reply);
    if (owner->m_pDialog != this) {
        return 1;
    }
    // The first link that passes gives the next entry, so link order is priority. The speaker is
    // tested first, which keeps condition scripts from running for an entry nobody can speak.
    for (const CQVSDialogLinkEntry& link : reply.m_lEntries) {
        if (link.m_nIndex >= m_lEntries.size() || !SpeakerPasses(owner, m_lEntries[link.m_nIndex])) {
            continue;
        }
        const int passes = CheckLink(owner, link);
        if (owner->m_pDialog != this) {
            return 1;
        }
        if (passes) {
            return owner->SendDialogEntry(link.m_nIndex);
        }
    }
    // No entry follows, so this is a normal end; RunEndConversationScript reads the flag to choose
    // its script.
    m_bEndedNormally = 1;
    m_bEndPending = 1;
    return 0;
}

// A normal end runs the end script once and notifies creatures and placeables: just the owner when
// single is set, otherwise those in its area. An abnormal end, or a repeated call, runs the abort
// script and notifies nobody.
void CQVSDialog::RunEndConversationScript(CQVSObject* owner, int single) {
    if (!m_bEndedNormally || m_bEndScriptRun) {
        RunScript(owner, m_sEndConverAbort);
        return;
    }
    m_bEndScriptRun = 1;
    RunScript(owner, m_sEndConversation);
    // Ids are copied first and looked up again one at a time, so a handler that changes the area's
    // list or removes an object does not upset the loop.
    std::vector<uint64_t> told;
    if (single) {
        told.push_back(owner->m_idSelf);
    } else if (CQVSArea* area = owner->GetArea()) {
        for (int i = 0; i < area->m_aGameObjects.m_nCount; ++i) {
            told.push_back(area->m_aGameObjects[i]);
        }
    }
    for (uint64_t id : told) {
        CQVSObject* object = DialogRunFind(id);
        if (object == nullptr) {
            continue;
        }
        if (CQVSCreature* creature = object->AsQVSCreature()) {
            creature->OnEndDialog(owner);
        } else if (CQVSPlaceable* placeable = object->AsQVSPlaceable()) {
            placeable->OnEndDialog(owner->m_idSelf);
        }
    }
}

// Finds the object with this tag and claims it for the conversation by setting its
// m_oidDialogOwner. Range and ownership are checked on every call, even for a cached object, since
// both can change between lines. Null means not found, out of reach or busy elsewhere.
CQVSObject* CQVSDialog::GetSpeaker(CQVSObject* owner, const CQelString& tag) {
    CQVSObject* object = nullptr;
    bool cached = false;
    for (const auto& pair : m_lSpeakerCache) {
        if (pair.second == tag) {
            object = DialogRunFind(pair.first);
            // A cached object has gone, so the whole cache is dropped and the search below runs
            // again. The loop must stop at once because clearing invalidates pair.
            if (pair.first != kDialogRunNoObject && object == nullptr) {
                m_lSpeakerCache.clear();
                break;
            }
            cached = true;
            break;
        }
    }
    if (!cached) {
        object = owner->m_sTag == tag
                     ? owner
                     : DialogRunFind(owner->GetNearestObjectByName(tag, MAX_OBJECT_CONVERSATION_DISTANCE));
        // Misses are cached too, under the invalid id, so a tag that was not found is not searched
        // for again while the cache lasts.
        m_lSpeakerCache.emplace_back(object != nullptr ? object->m_idSelf : kDialogRunNoObject, tag);
    }
    if (object == nullptr) {
        return nullptr;
    }
    const Vector d = object->m_vPosition - owner->m_vPosition;
    // Squares are compared to avoid a root: an offset of (3, 4, 0) gives 25, tested against the
    // square of the reach.
    const float squared = d.x * d.x + d.y * d.y + d.z * d.z;
    const float reach = MAX_OBJECT_CONVERSATION_DISTANCE * MAX_OBJECT_CONVERSATION_DISTANCE;
    // m_bForceAlwaysUpdate waives both the area and the distance test. Otherwise an object that
    // has moved out of reach also loses its claim, which frees it for other conversations.
    if (!object->m_bForceAlwaysUpdate && (object->GetAreaId() != owner->GetAreaId() || squared > reach)) {
        if (object->m_oidDialogOwner == owner->m_idSelf) {
            ClearDialogOwnerInObject(object->m_idSelf);
        }
        return nullptr;
    }
    if (object->m_oidDialogOwner == owner->m_idSelf) {
        return object;
    }
    CQVSObject* other = DialogRunFind(object->m_oidDialogOwner);
    // An owner that is marked as its own dialog owner still holds a conversation, so its speaker
    // is not taken away. A claim left by one that is gone or no longer so marked is overwritten.
    if (other != nullptr && other->m_oidDialogOwner == other->m_idSelf) {
        return nullptr;
    }
    object->m_oidDialogOwner = owner->m_idSelf;
    TakePart(object, 1);
    return object;
}

// Raises a low AI level to 3 for the conversation; Cleanup later sets the level from
// m_nSavedAILevel.
void CQVSDialog::SetDialogOwner(CQVSObject* owner) {
    m_oidOwner = owner->m_idSelf;
    if (owner->m_nAILevel <= 2) {
        owner->m_nAILevel = 3;
    }
}

// Works out how long the line lasts, hands it to the owner and returns it. The text is timed only
// when there are no players and useTextTime is set; otherwise the time starts at zero and the
// floor or the minimum decides.
float CQVSDialog::SetDialogDelay(CQVSObject* owner, CQelLocString& text, unsigned minimum, int useTextTime,
                                 int noMinimum) {
    float t = 0.0f;
    if (m_lPlayers.empty() && useTextTime) {
        CServerQelAppInternal* server = DialogRunServer();
        CQelString out;
        if (server != nullptr && server->m_pQVSMessage != nullptr) {
            server->m_pQVSMessage->GetLocStringServerTime(kPlayerAll, text, out, t, m_nGender);
        }
        // A time this short is treated as missing and estimated from the length: 20 characters
        // give 20 * 0.15 * 0.75 = 2.25.
        if (t < 0.15f) {
            t = static_cast<float>(std::strlen(out.CStr())) * 0.15f * 0.75f;
        }
    }
    if (noMinimum == 0 && !AnimatedCut() && t < 0.01f) {
        t = 0.01f;
    }
    // The first test keeps the cast within the range of unsigned, outside which it is undefined.
    // The fraction is ignored in the comparison, so 2.25 stands against a minimum of 2 but is
    // raised to 3 by a minimum of 3.
    if (t < 4294967295.0f && static_cast<unsigned>(t) < minimum) {
        t = static_cast<float>(minimum);
    }
    owner->SetDialogDelay(t);
    return t;
}

// Moves a quest forward in the party journal and pays its experience. Nothing happens without a
// quest name, a creature for the player, or a party.
void CQVSDialog::AddJournalEntry(const CQelString& quest, unsigned entry, unsigned player) {
    if (TextEmpty(quest)) {
        return;
    }
    CServerQelAppInternal* server = DialogRunServer();
    CQVSPlayer* record = server != nullptr ? static_cast<CQVSPlayer*>(server->GetClientObjectByPlayerId(player, 1))
                                           : nullptr;
    CQVSObject* character = record != nullptr ? record->GetGameObject() : nullptr;
    CQVPartyTable* party = Party();
    if (character == nullptr || character->AsQVSCreature() == nullptr || party == nullptr) {
        return;
    }
    // The party shares one journal, so no other faction member lags behind.
    CQVSJournal* journal = party->GetPartyJournal();
    // The journal only advances. An equal or later state returns here, before the experience is
    // given.
    if (journal->GetState(quest) >= static_cast<int32_t>(entry)) {
        return;
    }
    // Zero is stored as the date and time when there is no world timer.
    uint32_t day = 0;
    uint32_t time = 0;
    if (server->m_pWorldTimer != nullptr) {
        server->m_pWorldTimer->GetWorldTime(&day, &time);
    }
    journal->SetState(quest, entry, 0);
    journal->SetDate(quest, day, 0);
    journal->SetTime(quest, time, 0);
    const int32_t amount = journal->GetQuestEntryXP(quest);
    if (amount != 0) {
        party->DistributeExperience(amount, 1);
        if (g_cServerQelAppServices.UpdateStatus) {
            g_cServerQelAppServices.UpdateStatus(CQVPartyTable::kStatusPlotExperience, amount);
        }
    }
}

void CQVSDialog::GiveDialogPlotXP(int plotIndex, float percentage) {
    CQVPartyTable* party = Party();
    // -1 means no plot. The negated comparison also turns away a percentage that is not a number.
    if (plotIndex == -1 || !(percentage > 0.0f) || party == nullptr) {
        return;
    }
    // The fraction becomes a whole percentage, rounded up: 0.5 gives 50 and 0.333 gives 34.
    party->GivePlotXP(static_cast<unsigned>(plotIndex), static_cast<int>(std::ceil(percentage * 100.0f)));
}

// Clears the actions of creatures in the current area that are hostile to the player, on the
// server and then on the client. The player and party members are left alone.
void CQVSDialog::ClearAllPlayerHostileActions() {
    CServerQelAppInternal* server = DialogRunServer();
    CQVSArea* area = server != nullptr ? server->GetCurrentArea() : nullptr;
    CQVPartyTable* party = Party();
    CFactionManager* factions = server != nullptr && server->m_pFacade != nullptr
                                    ? server->m_pFacade->GetFactionManager()
                                    : nullptr;
    if (area == nullptr || factions == nullptr) {
        return;
    }
    const uint64_t player = server->GetPlayerCreatureId();
    for (int i = 0; i < area->m_aGameObjects.m_nCount; ++i) {
        CQVSObject* object = DialogRunFind(area->m_aGameObjects[i]);
        if (object == nullptr || object->AsQVSCreature() == nullptr || object->m_idSelf == player ||
            (party != nullptr && party->GetIsMember(object->m_idSelf))) {
            continue;
        }
        // The bound is inclusive: a reputation of 10 is cleared, 11 is not.
        if (factions->GetReputation(object->m_idSelf, player) <= 10) {
            object->ClearAllActions(1);
            if (g_cQVSDialogServices.ClearClientActions) {
                g_cQVSDialogServices.ClearClientActions(object->m_idSelf);
            }
        }
    }
}

// Returns 0 when no conversation partner would remain, otherwise 1, even for an id that is not
// listed. The last player is kept in the list, so Cleanup can still close that dialog and release
// the object.
int CQVSDialog::RemovePlayer(uint64_t objectId) {
    for (size_t i = 0; i < m_lPlayers.size(); ++i) {
        if (m_lPlayers[i].m_oidObject != objectId) {
            continue;
        }
        if (m_lPlayers.size() == 1) {
            return 0;
        }
        m_lPlayers.erase(m_lPlayers.begin() + static_cast<long>(i));
        // The first remaining player takes over as other party, together with the gender used for
        // texts.
        if (objectId == m_oidOtherParty) {
            m_oidOtherParty = m_lPlayers[0].m_oidObject;
            m_nGender = m_lPlayers[0].m_nGender;
        }
        return 1;
    }
    return m_lPlayers.empty() ? 0 : 1;
}

// Releases an object only if this conversation's owner holds it, so claims by other conversations
// survive. It relies on m_oidOwner still being set.
void CQVSDialog::ClearDialogOwnerInObject(uint64_t objectId) {
    CQVSObject* object = DialogRunFind(objectId);
    if (object == nullptr || m_oidOwner == kDialogRunNoObject || object->m_oidDialogOwner != m_oidOwner) {
        return;
    }
    object->m_oidDialogOwner = kDialogRunNoObject;
    TakePart(object, 0);
}

// Ends the owner's part, releases the claimed objects and resets the state. A second call finds no
// owner and empty lists, so the destructor can follow an earlier call without restoring the AI
// level twice.
void CQVSDialog::Cleanup() {
    if (CQVSObject* owner = DialogRunFind(m_oidOwner)) {
        owner->StopSoundPlayingInDialog();
        owner->m_nAILevel = owner->m_nSavedAILevel;
        owner->m_nSavedAILevel = 255;
    }
    ClearDialogOwnerInObject(m_oidOwner);
    // When there are players, the other party is one of them and is released in the loop below.
    if (m_lPlayers.empty()) {
        ClearDialogOwnerInObject(m_oidOtherParty);
    }
    std::vector<CQVSDialogPlayer> players;
    // The lists are swapped out before the loops, so a call back into this object meanwhile finds
    // them empty instead of changing what is being walked.
    players.swap(m_lPlayers);
    for (const CQVSDialogPlayer& record : players) {
        if (g_cQVSDialogServices.CloseDialog) {
            g_cQVSDialogServices.CloseDialog();
        }
        ClearDialogOwnerInObject(record.m_oidObject);
    }
    std::vector<std::pair<uint64_t, CQelString>> cache;
    cache.swap(m_lSpeakerCache);
    for (const auto& pair : cache) {
        ClearDialogOwnerInObject(pair.first);
    }
    m_lEntries.clear();
    m_lReplies.clear();
    m_lStartingList.clear();
    m_lStunts.clear();
    m_bEndedNormally = 0;
    m_nCurrentEntry = 0;
    m_bRepliesSent = 0;
    m_nChosenReply = NONE;
    m_oidOtherParty = kDialogRunNoObject;
    // Reset only after the releases above, which compare against this id.
    m_oidOwner = kDialogRunNoObject;
    m_nGender = GENDER_MALE;
}
