// The reader of the player's party requests (major 14): the member list,
// leaving, removing and leading members, and invitations. Refusals and
// results go back as feedback messages to the creatures concerned.
#include "CFactionManager.h"
#include "CQVCCMessageData.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSFaction.h"
#include "CQVSMessage.h"
#include "CQVSPlayer.h"
#include "CServerInfo.h"
#include "CServerQelAppInternal.h"

namespace {

// The id that means no object. Tell leaves the subject out of its message for this value, and an
// accept that carries it falls back to the inviter stored on the creature.
const uint64_t kPartyNoObject = CGameObject::INVALID_OBJECT_ID;

// The dispatcher takes 6 to 12 as one unbroken range of requests that carry an object id. A new
// value outside that range needs its own branch there.
enum PartyMinor : uint8_t {
    PARTY_LIST = 2,
    PARTY_LEAVE = 6,
    PARTY_REMOVE = 7,
    PARTY_LEADER = 8,
    PARTY_INVITE = 9,
    PARTY_IGNORE = 10,
    PARTY_ACCEPT = 11,
    PARTY_DECLINE = 12
};

// These numbers go to SendFeedbackMessage unchanged, so renumbering one changes what a creature is
// told.
enum PartyFeedback : int {
    FEEDBACK_LEADER_CHANGED = 31,
    FEEDBACK_MEMBER_REMOVED = 32,
    FEEDBACK_YOU_WERE_REMOVED = 33,
    FEEDBACK_INVITE_PENDING = 34,
    FEEDBACK_ALREADY_INVITING = 35,
    FEEDBACK_INVITE_SENT = 36,
    FEEDBACK_INVITED = 37,
    FEEDBACK_JOINED = 38,
    FEEDBACK_IGNORED = 39,
    FEEDBACK_IGNORING = 40,
    FEEDBACK_DECLINED = 41,
    FEEDBACK_YOU_DECLINED = 42,
    FEEDBACK_NO_INVITATION = 43,
    FEEDBACK_MEMBER_LEFT = 44,
    FEEDBACK_YOU_LEFT = 45,
    FEEDBACK_LEAVE_LOCKED = 196,
    FEEDBACK_REMOVE_LOCKED = 197,
    FEEDBACK_CANNOT_INVITE = 202
};

// First argument of ReplyToInvitation. The order differs from the minors, so PartyReply maps them
// by hand: 11 gives 0, 12 gives 1 and 10 gives 2.
enum InvitationReply : int { REPLY_ACCEPT = 0, REPLY_DECLINE = 1, REPLY_IGNORE = 2 };

// The pointer is returned untested. HandlePlayerToServerMessage has already found the player
// through the same server before a party frame gets here.
CServerQelAppInternal* PartyServer() {
    return CServerQelAppInternal::s_pInternal;
}

// The result can be null. Callers either test it or hand it to Tell, which ignores a null
// creature.
CQVSCreature* PartyCreature(uint64_t id) {
    return PartyServer()->GetCreatureByGameObjectID(id);
}

// Just the value 1 locks, and a server without its info object counts as unlocked. Leaving and
// removing ask this; inviting, replying and handing over the lead do not.
int PartyLocked() {
    CServerInfo* info = PartyServer()->m_pServerInfo;
    return info != nullptr && info->m_bPartyChangeLocked == 1;
}

// Feedback to the creature's player, with object 0 when about is given.
void Tell(CQVSCreature* creature, int feedback, uint64_t about) {
    if (creature == nullptr) {
        return;
    }
    CQVCCMessageData* data = new CQVCCMessageData();
    if (about != kPartyNoObject) {
        data->SetObjectID(0, about);
    }
    creature->SendFeedbackMessage(feedback, data);
}

// Each listed member that is a creature, in list order.
void TellMembers(CQVSFaction* faction, int feedback, uint64_t about) {
    uint64_t* ids = nullptr;
    const int count = faction->GetMemberList(&ids);
    for (int i = 0; i < count; ++i) {
        Tell(PartyCreature(ids[i]), feedback, about);
    }
}

// Succeeds when the id was read in full and nothing is left behind it, so the id must be the last
// field of the frame. The id is written even on failure, so the result has to be checked first.
int ReadTarget(CQVSMessage& m, uint64_t* id) {
    *id = m.ReadOBJECTIDServer();
    return !m.MessageReadOverflow() && !m.MessageReadUnderflow();
}

// The request has no body, and leftover bytes refuse it. A player without an object still gets an
// answer, an empty list, while an object that is no creature or has no faction gets none and
// returns 0.
int PartyList(CQVSMessage& m, CQVSPlayer* player) {
    if (m.MessageReadUnderflow()) {
        return 0;
    }
    CQVSObject* object = player->GetGameObject();
    if (object == nullptr) {
        return m.SendServerToPlayerParty_List(player, 1, nullptr, 0, kPartyNoObject);
    }
    CQVSCreature* creature = object->AsQVSCreature();
    CQVSFaction* faction = creature != nullptr ? creature->GetFaction() : nullptr;
    if (faction == nullptr) {
        return 0;
    }
    uint64_t* ids = nullptr;
    const int count = faction->GetMemberList(&ids);
    return m.SendServerToPlayerParty_List(player, 1, ids, count, creature->m_idSelf);
}

int PartyLeave(CQVSPlayer* player) {
    CQVSCreature* leaver = PartyCreature(player->m_oidPCObject);
    // The leaver comes from m_oidPCObject, where removing, leading, inviting and replying start
    // from GetCreature().
    if (PartyLocked()) {
        Tell(leaver, FEEDBACK_LEAVE_LOCKED, kPartyNoObject);
        return 1;
    }
    CQVSFaction* faction =
        leaver != nullptr && leaver->GetControllingPlayer() != nullptr ? leaver->GetFaction() : nullptr;
    if (faction == nullptr) {
        return 0;
    }
    // A nonzero result means that the faction has nobody left. Then there is no one to tell, and
    // the faction itself is deleted at the end.
    const int emptied = faction->RemoveMember(leaver->m_idSelf);
    if (!emptied) {
        TellMembers(faction, FEEDBACK_MEMBER_LEFT, leaver->m_idSelf);
    }
    Tell(leaver, FEEDBACK_YOU_LEFT, kPartyNoObject);
    CFactionManager* manager = CFactionManager::Current();
    // Deleting comes last because the faction is used up to this point, its id included.
    if (emptied && manager != nullptr) {
        manager->DeleteFaction(faction->m_nFactionId);
    }
    return 1;
}

// Nothing here checks who leads the party: both ids go to AttemptRemove, and messages are sent
// just when it answers 1. A refused removal still returns 1, because the frame itself was in
// order.
int PartyRemove(CQVSPlayer* player, uint64_t memberId) {
    CQVSCreature* own = player->GetCreature();
    if (PartyLocked()) {
        Tell(own, FEEDBACK_REMOVE_LOCKED, kPartyNoObject);
        return 1;
    }
    CQVSCreature* member = PartyCreature(memberId);
    CQVSFaction* faction = own != nullptr ? own->GetFaction() : nullptr;
    // The member must be controlled by a player. Whether it shares the faction of the asking
    // creature is left to AttemptRemove.
    if (member == nullptr || member->GetControllingPlayer() == nullptr || faction == nullptr) {
        return 0;
    }
    if (faction->AttemptRemove(memberId, own->m_idSelf) == 1) {
        TellMembers(faction, FEEDBACK_MEMBER_REMOVED, memberId);
        Tell(member, FEEDBACK_YOU_WERE_REMOVED, kPartyNoObject);
    }
    member->m_bNewAttackTarget = 0;
    return 1;
}

// Only a member of the party can be handed its lead, and the members hear
// of it only when it happened.
int PartyLeader(CQVSPlayer* player, uint64_t leaderId) {
    CQVSCreature* own = player->GetCreature();
    CQVSFaction* faction = own != nullptr ? own->GetFaction() : nullptr;
    if (PartyCreature(leaderId) == nullptr || faction == nullptr || !faction->GetCreatureInParty(leaderId)) {
        return 0;
    }
    // The own creature needs no further null test, since a faction was found and it can only have
    // come from that creature.
    if (faction->TransferLeadership(leaderId, own->m_idSelf)) {
        TellMembers(faction, FEEDBACK_LEADER_CHANGED, leaderId);
    }
    return 1;
}

// The tests run in a fixed order, and the inviter hears of the first that fails. Such refusals
// return 1 as handled requests; 0 is kept for a missing inviter or invitee.
int PartyInvite(CQVSMessage& m, CQVSPlayer* player, uint64_t inviteeId) {
    CQVSCreature* inviter = player->GetCreature();
    CQVSCreature* invitee = PartyCreature(inviteeId);
    if (inviter == nullptr || invitee == nullptr) {
        return 0;
    }
    if (invitee->m_bInvitedToParty || inviter->m_bInvitedToParty) {
        Tell(inviter, FEEDBACK_INVITE_PENDING, inviteeId);
        return 1;
    }
    if (invitee->GetNumInvited() != 0) {
        Tell(inviter, FEEDBACK_ALREADY_INVITING, inviteeId);
        return 1;
    }
    if (invitee->GetIsInInvitationsIgnored(inviter->m_idSelf) == 1) {
        Tell(inviter, FEEDBACK_IGNORED, inviteeId);
        return 1;
    }
    // Only a creature whose faction is a singleton party can be invited, so a member of a larger
    // party has to leave it first.
    CQVSFaction* inviteeFaction = invitee->GetFaction();
    if (inviteeFaction == nullptr || !inviteeFaction->GetSingletonParty()) {
        Tell(inviter, FEEDBACK_CANNOT_INVITE, inviteeId);
        return 1;
    }
    // The invitation goes through the invitee's own faction; the inviter's faction merely has to
    // exist. If InviteMember does not answer 1, neither side gets a message.
    if (inviter->GetFaction() != nullptr && invitee->GetControllingPlayer() != nullptr &&
        inviteeFaction->InviteMember(inviteeId, inviter->m_idSelf) == 1) {
        Tell(invitee, FEEDBACK_INVITED, inviter->m_idSelf);
        Tell(inviter, FEEDBACK_INVITE_SENT, inviteeId);
        // The panel shown to the invitee carries the inviter's full name, or an empty string when
        // the inviter has no stats.
        const CQelString name =
            inviter->m_pStats != nullptr ? inviter->m_pStats->GetFullName() : CQelString();
        m.SendServerToPlayerPopUpGUIPanel(inviteeId, 1, 0, 0, 0, name);
    }
    return 1;
}

int PartyReply(CQVSPlayer* player, uint8_t minor, uint64_t inviterId) {
    CQVSCreature* own = player->GetCreature();
    if (own == nullptr) {
        return 0;
    }
    // An accept may leave the inviter out, and the stored one is taken. Ignoring and declining
    // must name theirs. This comes before the lookup so that both kinds of id pass the same test.
    if (minor == PARTY_ACCEPT && inviterId == kPartyNoObject) {
        inviterId = own->m_oidInvitingObject;
    }
    CQVSCreature* inviter = PartyCreature(inviterId);
    if (inviter == nullptr || (minor == PARTY_DECLINE && inviter->GetControllingPlayer() == nullptr)) {
        return 0;
    }
    switch (minor) {
        case PARTY_IGNORE:
            if (own->ReplyToInvitation(REPLY_IGNORE, inviterId) == 1) {
                Tell(own, FEEDBACK_IGNORING, inviterId);
                Tell(inviter, FEEDBACK_IGNORED, own->m_idSelf);
            } else {
                Tell(inviter, FEEDBACK_NO_INVITATION, own->m_idSelf);
            }
            break;
        case PARTY_ACCEPT:
            if (own->ReplyToInvitation(REPLY_ACCEPT, inviterId) == 1) {
                // Read after the reply has succeeded, from the inviter's side, so that the party
                // just joined hears the news.
                if (CQVSFaction* faction = inviter->GetFaction()) {
                    TellMembers(faction, FEEDBACK_JOINED, own->m_idSelf);
                }
            } else {
                Tell(own, FEEDBACK_NO_INVITATION, inviterId);
            }
            break;
        // Just a decline lands here, because the dispatcher sends only the minors 10, 11 and 12 to
        // this method.
        default:
            if (own->ReplyToInvitation(REPLY_DECLINE, inviterId) == 1) {
                Tell(own, FEEDBACK_YOU_DECLINED, inviterId);
                Tell(inviter, FEEDBACK_DECLINED, own->m_idSelf);
            } else {
                Tell(own, FEEDBACK_NO_INVITATION, inviterId);
            }
            break;
    }
    return 1;
}

}  // namespace

// Returns 0 for a frame that is refused and otherwise what the chosen request returns. The list is
// split off first because it has no body; the other requests share one layout, a single object id,
// which is read here once for all of them.
int CQVSMessage::HandlePlayerToServerParty(CQVSPlayer* player, uint8_t minor) {
    if (player == nullptr || MessageReadOverflow()) {
        return 0;
    }
    if (minor == PARTY_LIST) {
        return PartyList(*this, player);
    }
    if (minor < PARTY_LEAVE || minor > PARTY_DECLINE) {
        return 0;
    }
    uint64_t id = kPartyNoObject;
    if (!ReadTarget(*this, &id)) {
        return 0;
    }
    switch (minor) {
        // The id was read just to check the layout. The player's own creature leaves, whatever the
        // frame named.
        case PARTY_LEAVE:
            return PartyLeave(player);
        case PARTY_REMOVE:
            return PartyRemove(player, id);
        case PARTY_LEADER:
            return PartyLeader(player, id);
        case PARTY_INVITE:
            return PartyInvite(*this, player, id);
        default:
            return PartyReply(player, minor, id);
    }
}
