/*
 * Maintains a faction's member list, writes the faction's id into the statistics of creatures that
 * join, and reports changes to the players among the members. A move runs through AddMember or the
 * creature constructor: LeaveCurrentFaction finds the old faction by the id in the statistics,
 * TakeOut removes the creature, and DeleteWhenAsked deletes the old faction if TakeOut asks for
 * it. Server, manager and message object are looked up on use and may be null; the step is then
 * skipped or a default returned.
 */
#include "CQVSFaction.h"

#include "CFactionManager.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSMessage.h"
#include "CQVSObjectActionHandlersCommon.h"
#include "CQVSPlayer.h"
#include "CServerQelAppInternal.h"

namespace {

CServerQelAppInternal* FactionServer() {
    return CServerQelAppInternal::s_pInternal;
}

CQVSCreature* Creature(uint64_t id) {
    CServerQelAppInternal* server = FactionServer();
    return server != nullptr ? server->GetCreatureByGameObjectID(id) : nullptr;
}

CQVSPlayer* PlayerOf(uint64_t id) {
    CServerQelAppInternal* server = FactionServer();
    return server != nullptr ? server->GetClientObjectByObjectId(id) : nullptr;
}

CQVSMessage* Messages() {
    CServerQelAppInternal* server = FactionServer();
    return server != nullptr ? server->m_pQVSMessage : nullptr;
}

// Takes the creature out of the faction its statistics name, without giving
// a player-controlled creature a faction of its own (it is moving into
// another one), and deletes that faction when it asks for it.
void LeaveCurrentFaction(CQVSCreature* creature);

}  // namespace

CQVSFaction::CQVSFaction() : CQVSFaction(CFactionManager::Current()) {}

CQVSFaction::CQVSFaction(CFactionManager* manager) : m_nFactionId(-1), m_nParentFactionId(-1) {
    if (manager != nullptr) {
        m_nFactionId = manager->RegisterFaction(this, 1);
    }
    // Initialise leaves both ids alone, so the id just given by the manager survives it.
    Initialise();
}

CQVSFaction::CQVSFaction(uint64_t creatureId) : m_nFactionId(-1), m_nParentFactionId(-1) {
    CQVSCreature* creature = Creature(creatureId);
    if (creature != nullptr) {
        // Must run before the statistics get the new id, since the old faction is found through
        // the old one. When TakeOut creates this faction, the creature is already off the old list
        // and this call changes nothing.
        LeaveCurrentFaction(creature);
    }
    m_lstMembers.Add(creatureId);
    if (CFactionManager* manager = CFactionManager::Current()) {
        m_nFactionId = manager->RegisterFaction(this, 0);
    }
    if (creature != nullptr && creature->m_pStats != nullptr) {
        creature->m_pStats->m_nFactionId = m_nFactionId;
    }
    Initialise();
}

CQVSFaction::~CQVSFaction() = default;

void CQVSFaction::Initialise() {
    m_sName = CQelString();
    m_nNextMember = 0;
    m_nGlobal = 1;
}

namespace {

// The part of RemoveMember that both the public call and a move share.
// makeOwnFaction: a player-controlled creature gets a faction of its own.
int TakeOut(CQVSFaction* faction, uint64_t creatureId, int makeOwnFaction) {
    CQVSCreature* creature = Creature(creatureId);
    // A creature that is not listed changes nothing and asks for no deletion. This also ends the
    // nested call made by the constructor of an own faction.
    if (creature == nullptr || !faction->GetCreatureInParty(creatureId)) {
        return 0;
    }
    // Must precede the creation of the own faction: its constructor leaves the old faction again,
    // and a creature still listed there could get that faction deleted while this call is using
    // it.
    faction->m_lstMembers.Remove(creatureId);
    if (makeOwnFaction && creature->m_bPlayerControlled) {
        CQVSFaction* own = new CQVSFaction(creatureId);
        own->SendFactionUpdateList();
    }
    if (faction->m_lstMembers.m_nCount > 0) {
        // The removed creature is off the list by now, so only the remaining members are told.
        faction->SendFactionUpdateRemove(creatureId);
        return 0;
    }
    CFactionManager* manager = CFactionManager::Current();
    const int npcCount = manager != nullptr ? manager->GetNumNPCFactions() : 0;
    // Deletion is asked for only when the last creature out has the PC flag, the id is above n and
    // the manager's slot really holds this faction. With n = 5, an emptied faction 6 can give 1,
    // an emptied faction 3 gives 0.
    return faction->m_nFactionId > npcCount && creature->m_pStats != nullptr && creature->m_pStats->m_bIsPC &&
                   manager != nullptr && manager->GetFaction(faction->m_nFactionId) == faction
               ? 1
               : 0;
}

void DeleteWhenAsked(CQVSFaction* faction, int asked) {
    CFactionManager* manager = CFactionManager::Current();
    if (asked && manager != nullptr) {
        // The faction is destroyed here, so callers must not use the pointer afterwards.
        manager->DeleteFaction(faction->m_nFactionId);
    }
}

void LeaveCurrentFaction(CQVSCreature* creature) {
    CFactionManager* manager = CFactionManager::Current();
    CQVSFaction* old = manager != nullptr && creature->m_pStats != nullptr
                           ? manager->GetFaction(creature->m_pStats->m_nFactionId)
                           : nullptr;
    if (old != nullptr) {
        // TakeOut runs first, as the argument, so its messages go out while the old faction still
        // exists.
        DeleteWhenAsked(old, TakeOut(old, creature->m_idSelf, 0));
    }
}

}  // namespace

int CQVSFaction::RemoveMember(uint64_t creatureId) {
    return TakeOut(this, creatureId, 1);
}

// Static, so that the faction is not destroyed inside one of its own member functions.
void CQVSFaction::RemoveMemberAndTidy(CQVSFaction* faction, uint64_t creatureId) {
    if (faction != nullptr) {
        DeleteWhenAsked(faction, faction->RemoveMember(creatureId));
    }
}

void CQVSFaction::AddMember(uint64_t creatureId, int quiet) {
    CQVSCreature* creature = Creature(creatureId);
    // Without the membership test, adding the sole member again could empty this faction and
    // delete it during the call.
    if (creature == nullptr || GetCreatureInParty(creatureId)) {
        return;
    }
    LeaveCurrentFaction(creature);
    // Sent before the newcomer is listed, so only the earlier members get it. The newcomer's own
    // player gets the whole list below, even when quiet is set.
    if (!quiet) {
        SendFactionUpdateAdd(creatureId);
    }
    m_lstMembers.AddUnique(creatureId);
    if (creature->m_pStats != nullptr) {
        creature->m_pStats->m_nFactionId = m_nFactionId;
    }
    if (CQVSPlayer* player = PlayerOf(creatureId)) {
        if (CQVSMessage* message = Messages()) {
            message->SendServerToPlayerParty_List(player, 1, m_lstMembers.m_pData, m_lstMembers.m_nCount,
                                                  creatureId);
        }
    }
}

int CQVSFaction::GetCreatureInParty(uint64_t id) const {
    return m_lstMembers.Contains(id) ? 1 : 0;
}

// The caller gets the live array, not a copy, so the pointer should not be kept across a change of
// membership.
int CQVSFaction::GetMemberList(uint64_t** ids) {
    *ids = m_lstMembers.m_pData;
    return m_lstMembers.m_nCount;
}

uint64_t CQVSFaction::GetLeader() {
    CFactionManager* manager = CFactionManager::Current();
    if (manager == nullptr) {
        return kInvalidObject;
    }
    // In an NPC faction the highest challenge rating above 0 leads, and the earlier member wins a
    // tie: ratings 2, 5, 5 give the second member.
    if (manager->GetIsNPCFaction(m_nFactionId)) {
        uint64_t leader = kInvalidObject;
        float best = 0.0f;
        for (int i = 0; i < m_lstMembers.m_nCount; ++i) {
            CQVSCreature* creature = Creature(m_lstMembers[i]);
            if (creature != nullptr && creature->m_pStats != nullptr && creature->m_pStats->m_fChallengeRating > best) {
                best = creature->m_pStats->m_fChallengeRating;
                leader = m_lstMembers[i];
            }
        }
        return leader;
    }
    // Elsewhere the first player-controlled creature in list order leads, which is why
    // TransferLeadership moves a member to the front.
    for (int i = 0; i < m_lstMembers.m_nCount; ++i) {
        CQVSCreature* creature = Creature(m_lstMembers[i]);
        if (creature != nullptr && creature->m_bPlayerControlled) {
            return m_lstMembers[i];
        }
    }
    return kInvalidObject;
}

int CQVSFaction::GetSingletonParty() {
    int players = 0;
    for (int i = 0; i < m_lstMembers.m_nCount; ++i) {
        CQVSCreature* creature = Creature(m_lstMembers[i]);
        // The counter rises only for player-controlled creatures, and the second one settles the
        // answer. An empty faction counts as a singleton.
        if (creature != nullptr && creature->m_bPlayerControlled && ++players >= 2) {
            return 0;
        }
    }
    return 1;
}

int CQVSFaction::AttemptRemove(uint64_t member, uint64_t requester) {
    // A member may remove itself; removing another one takes the leader.
    if (m_lstMembers.m_nCount < 2 || (requester != member && requester != GetLeader())) {
        return 0;
    }
    // At least one member stays, so this faction is never asked to go.
    RemoveMember(member);
    return 1;
}

int CQVSFaction::TransferLeadership(uint64_t newLeader, uint64_t requester) {
    if (requester != GetLeader()) {
        return 0;
    }
    // Removing before inserting keeps the id in the list only once. Members A, B, C with C
    // promoted become C, A, B.
    m_lstMembers.Remove(newLeader);
    m_lstMembers.Insert(newLeader, 0);
    return 1;
}

// Only records the offer on both creatures; the member list is not touched.
int CQVSFaction::InviteMember(uint64_t invitee, uint64_t inviter) {
    CQVSCreature* invited = Creature(invitee);
    CQVSCreature* inviting = Creature(inviter);
    if (invited != nullptr) {
        invited->m_bInvitedToParty = 1;
        objactions::Now(invited, &invited->m_nInvitedDay, &invited->m_nInvitedTime);
        invited->m_oidInvitingObject = inviter;
    }
    if (inviting == nullptr) {
        return 0;
    }
    inviting->AddToInvitationsOffered(invitee);
    return 1;
}

void CQVSFaction::SendList(uint8_t minor, const uint64_t* ids, int count, int excludeOwn) {
    CQVSMessage* message = Messages();
    if (message == nullptr) {
        return;
    }
    for (int i = 0; i < m_lstMembers.m_nCount; ++i) {
        const uint64_t member = m_lstMembers[i];
        if (CQVSPlayer* player = PlayerOf(member)) {
            // With excludeOwn each receiver's own id goes along as the one to leave out; otherwise
            // the invalid id excludes nobody.
            message->SendServerToPlayerParty_List(player, minor, ids, count, excludeOwn ? member : kInvalidObject);
        }
    }
}

void CQVSFaction::SendFactionUpdateList() {
    SendList(1, m_lstMembers.m_pData, m_lstMembers.m_nCount, 1);
}

void CQVSFaction::SendFactionUpdateAdd(uint64_t id) {
    SendList(3, &id, 1, 1);
}

void CQVSFaction::SendFactionUpdateRemove(uint64_t id) {
    SendList(4, &id, 1, 0);
}

void CQVSFaction::SendChatMessage(uint64_t speaker, const CQelString& text) {
    CQVSMessage* message = Messages();
    if (message == nullptr) {
        return;
    }
    // The speaker is not filtered out, so a speaking member's player gets the text too.
    for (int i = 0; i < m_lstMembers.m_nCount; ++i) {
        if (CQVSPlayer* player = PlayerOf(m_lstMembers[i])) {
            message->SendServerToPlayerChat_Party(player->m_nPlayerID, speaker, text);
        }
    }
}
