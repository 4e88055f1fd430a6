// What a creature tells the players: its own player's feedback, the party
// within reach, voice lines, the GUI timing bar and the call to arms of its
// faction.
#include <memory>

#include "CQVCCMessageData.h"
#include "CQVSArea.h"
#include "CQVSCombatRound.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSMessage.h"
#include "CQVSObjectActionHandlers.h"
#include "CQVSPlayer.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "WinRuntimeExtras.h"

namespace {

// The distance tests compare squares, so in practice the limit is 900, and a creature exactly 30
// away is still within reach.
const float kPartyReach = 30.0f;  // metres
const uint8_t kMinorSavingThrow = 7;
const uint8_t kMinorSkill = 9;
const uint8_t kMinorFeedback = 11;
const uint8_t kMinorDeath = 4;
const uint8_t kMinorDamage = 2;
const uint8_t kMinorDamageOther = 3;
const uint8_t kMinorStealthDetection = 16;
const uint8_t kMinorAttackSummary = 18;
const uint8_t kMinorPoisoned = 27;
const uint8_t kMinorAttackBreakdown = 20;
const uint8_t kMinorThreatBreakdown = 21;
const uint8_t kMinorDefenseBreakdown = 22;
const uint8_t kMinorDamageBreakdown = 23;
const uint8_t kMinorEffectBreakdown = 25;
const uint8_t kMinorDeflectBreakdown = 26;
const int kFeedbackFloaty = 93;
const int kFeedbackIdIndex = 9;
const int kRepHostile = 10;

// Null before the server exists; each caller tests the result before it sends.
CQVSMessage* CreatureFeedbackMessage() {
    CServerQelAppInternal* server = CQVSCreature::Server();
    return server != nullptr ? server->m_pQVSMessage : nullptr;
}

// Leaves out the square root, so callers must compare with a squared reach: a difference of (3, 4,
// 0) gives 25, which stands for a distance of 5.
float CreatureFeedbackDistanceSquared(const Vector& a, const Vector& b) {
    const Vector d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

// The value -1 marks a creature without statistics. ForEachFactionPlayer and
// BroadcastCombatStateToParty both stop when their own creature has it; otherwise all creatures
// without statistics would match as one faction.
int FactionOf(const CQVSCreature* creature) {
    return creature->m_pStats != nullptr ? creature->m_pStats->m_nFactionId : -1;
}

// Borrows the data and never deletes it, because SendToPartyInReach passes the same object for one
// player after another. A missing player, message or data makes the call do nothing, so callers
// may pass GetControllingPlayer() unchecked.
void Send(CQVSPlayer* player, uint8_t minor, CQVCCMessageData* data) {
    CQVSMessage* message = CreatureFeedbackMessage();
    if (player != nullptr && message != nullptr && data != nullptr) {
        message->SendServerToPlayerCCMessage(player->m_nPlayerID, minor, data, nullptr);
    }
}

// Every player whose creature belongs to the creature's faction and stands
// in its area, within reach when reach is above 0.
template <typename Visit>
void ForEachFactionPlayer(CQVSCreature* self, float reach, Visit visit) {
    CServerQelAppInternal* server = CQVSCreature::Server();
    const int faction = FactionOf(self);
    // Without this test two creatures that both lack an area would compare as being in the same
    // one.
    if (server == nullptr || faction == -1 || self->GetAreaId() == CGameObject::INVALID_OBJECT_ID) {
        return;
    }
    for (CQelLinkedListNode* pos = server->m_lPlayerList.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        CQVSPlayer* player = server->m_lPlayerList.GetAtPos(pos);
        CQVSObject* object = player->GetGameObject();
        CQVSCreature* member = object != nullptr ? object->AsQVSCreature() : nullptr;
        if (member == nullptr || FactionOf(member) != faction || member->GetAreaId() != self->GetAreaId()) {
            continue;
        }
        // A reach of 0 skips the distance test, which leaves faction and area as the only
        // conditions; BroadcastStealthDetectionData relies on that.
        if (reach > 0.0f &&
            CreatureFeedbackDistanceSquared(member->m_vPosition, self->m_vPosition) > reach * reach) {
            continue;
        }
        visit(player);
    }
}

// The visitor runs before this call returns, so capturing by reference is sound and the caller may
// free the data right afterwards.
void SendToPartyInReach(CQVSCreature* self, uint8_t minor, CQVCCMessageData* data) {
    ForEachFactionPlayer(self, kPartyReach, [&](CQVSPlayer* player) { Send(player, minor, data); });
}

// Every creature of the server, once: the AI lists hold them all.
template <typename Visit>
void ForEachCreature(Visit visit) {
    CServerAIMaster* master = CQVSObject::AIMaster();
    if (master == nullptr) {
        return;
    }
    // The lists hold ids, not pointers. Each one is looked up again, and an id that no longer
    // resolves, or that belongs to something other than a creature, is passed over.
    for (int level = 0; level < CServerAIMaster::AI_LEVEL_COUNT; ++level) {
        CQelArrayList<uint64_t>& ids = master->m_lAIObjects[level].m_aoGameObjects;
        for (int i = 0; i < ids.m_nCount; ++i) {
            CQVSObject* object = master->GetServerObject(ids[i]);
            if (CQVSCreature* creature = object != nullptr ? object->AsQVSCreature() : nullptr) {
                visit(creature);
            }
        }
    }
}

// Gives 1 when other is attacking this creature or has tried to, and 2 in every other case,
// including a null other. The result is the second argument of SetCombatState.
uint8_t CombatKindAgainst(const CQVSCreature* creature, const CQVSCreature* other) {
    if (other == nullptr) {
        return 2;
    }
    return creature->m_idSelf == other->m_oidAttackTarget || creature->m_idSelf == other->m_oidAttemptedAttackTarget
               ? 1
               : 2;
}

}  // namespace

// Takes ownership of the data and frees it after sending, so the caller must not use it again.
// Null is allowed and sends a message that carries just the id.
void CQVSCreature::SendFeedbackMessage(int feedbackId, CQVCCMessageData* data) {
    std::unique_ptr<CQVCCMessageData> owned(data != nullptr ? data : new CQVCCMessageData());
    // Integer 9 is reserved for the feedback id; a value the caller has put there is overwritten.
    owned->SetInteger(kFeedbackIdIndex, feedbackId);
    Send(GetControllingPlayer(), kMinorFeedback, owned.get());
}

// Builds the same kind of message as SendFeedbackMessage, with id 93 in integer 9, the value in
// integer 0 and this creature as object 0.
void CQVSCreature::DisplayFloatyDataToSelf(int32_t value) {
    std::unique_ptr<CQVCCMessageData> data(new CQVCCMessageData());
    data->SetObjectID(0, m_idSelf);
    data->SetInteger(kFeedbackIdIndex, kFeedbackFloaty);
    data->SetInteger(0, value);
    Send(GetControllingPlayer(), kMinorFeedback, data.get());
}

// The data stays with the caller, as in the other broadcasts here except BroadcastSkillData, which
// frees what it is given.
void CQVSCreature::BroadcastFloatyData(CQVCCMessageData* data) {
    SendToPartyInReach(this, kMinorFeedback, data);
}

// Takes ownership, unlike BroadcastSavingThrowData. The handler set in InstallFeedback allocates
// the data with new and counts on it being deleted here, even when no player controls the
// creature.
void CQVSCreature::BroadcastSkillData(CQVCCMessageData* data) {
    std::unique_ptr<CQVCCMessageData> owned(data);
    Send(GetControllingPlayer(), kMinorSkill, owned.get());
}

// Goes to the controlling player alone and leaves the data with the caller, who still has to free
// it.
void CQVSCreature::BroadcastSavingThrowData(CQVCCMessageData* data) {
    Send(GetControllingPlayer(), kMinorSavingThrow, data);
}

void CQVSCreature::BroadcastDeathDataToParty(CQVCCMessageData* data) {
    SendToPartyInReach(this, kMinorDeath, data);
}

// The flag changes just the message number, 2 when it is set and 3 when it is 0; the receivers and
// the data are the same.
void CQVSCreature::BroadcastDamageDataToParty(CQVCCMessageData* data, int flag) {
    SendToPartyInReach(this, flag ? kMinorDamage : kMinorDamageOther, data);
}

void CQVSCreature::BroadcastAttackSummaryToParty(CQVCCMessageData* data) {
    SendToPartyInReach(this, kMinorAttackSummary, data);
}

void CQVSCreature::BroadcastPoisoned(CQVCCMessageData* data) {
    SendToPartyInReach(this, kMinorPoisoned, data);
}

// The reach of 0 drops the distance limit, so faction players anywhere in the creature's area are
// told.
void CQVSCreature::BroadcastStealthDetectionData(CQVCCMessageData* data) {
    ForEachFactionPlayer(this, 0.0f, [&](CQVSPlayer* player) { Send(player, kMinorStealthDetection, data); });
}

void CQVSCreature::BroadcastBreakdownMessage(uint8_t minor, CQVCCMessageData* data) {
    SendToPartyInReach(this, minor, data);
}

namespace {

// Each side sends to the players of its own faction near itself, so an attack between two factions
// is reported to both. When other is null or not a creature, just self's side is told.
void BreakdownToBoth(CQVSCreature* self, CQVSObject* other, uint8_t minor, CQVCCMessageData* data) {
    self->BroadcastBreakdownMessage(minor, data);
    if (CQVSCreature* creature = other != nullptr ? other->AsQVSCreature() : nullptr) {
        creature->BroadcastBreakdownMessage(minor, data);
    }
}

}  // namespace

void CQVSCreature::BroadcastAttackBreakdown(CQVSObject* other, CQVCCMessageData* data) {
    BreakdownToBoth(this, other, kMinorAttackBreakdown, data);
}

void CQVSCreature::BroadcastThreatBreakdown(CQVSObject* other, CQVCCMessageData* data) {
    BreakdownToBoth(this, other, kMinorThreatBreakdown, data);
}

void CQVSCreature::BroadcastDefenseBreakdown(CQVSObject* other, CQVCCMessageData* data) {
    BreakdownToBoth(this, other, kMinorDefenseBreakdown, data);
}

void CQVSCreature::BroadcastDamageBreakdown(CQVSObject* other, CQVCCMessageData* data) {
    BreakdownToBoth(this, other, kMinorDamageBreakdown, data);
}

void CQVSCreature::BroadcastEffectApplicationBreakdown(CQVSObject* other, CQVCCMessageData* data) {
    BreakdownToBoth(this, other, kMinorEffectBreakdown, data);
}

void CQVSCreature::BroadcastDeflectBreakdown(CQVSObject* other, CQVCCMessageData* data) {
    BreakdownToBoth(this, other, kMinorDeflectBreakdown, data);
}

// Faction plays no part here: any player whose object is in the same area and within 30 metres
// hears the line, which is why ForEachFactionPlayer is not used.
void CQVSCreature::BroadcastVoiceChat(int line) {
    CServerQelAppInternal* server = Server();
    CQVSMessage* message = CreatureFeedbackMessage();
    if (server == nullptr || message == nullptr || m_oidArea == INVALID_OBJECT_ID) {
        return;
    }
    for (CQelLinkedListNode* pos = server->m_lPlayerList.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        CQVSPlayer* player = server->m_lPlayerList.GetAtPos(pos);
        CQVSObject* object = player->GetGameObject();
        if (object != nullptr && object->GetAreaId() == m_oidArea &&
            CreatureFeedbackDistanceSquared(object->m_vPosition, m_vPosition) <= kPartyReach * kPartyReach) {
            // The line travels as one byte, so it must lie between 0 and 255; 256 would arrive as
            // 0.
            message->SendServerToPlayerVoiceChat_Play(player, m_idSelf, static_cast<uint8_t>(line));
        }
    }
}

void CQVSCreature::BroadcastBattleCry() {
    CServerQelAppInternal* server = Server();
    CQVSMessage* message = CreatureFeedbackMessage();
    // Picks a line from 1 to 5: a roll of 7 gives 1 + 7 % 5 = 3. The roll comes before the tests
    // below, so it uses up a random number even when nothing is sent; moving it would shift the
    // sequence for later rolls.
    const int line = 1 + rand_wincompatible() % 5;
    if (server == nullptr || message == nullptr || m_oidArea == INVALID_OBJECT_ID) {
        return;
    }
    // Just one player can hear the cry, the one found through the server's player creature id.
    // BroadcastVoiceChat, in contrast, walks the whole player list.
    CQVSPlayer* player = server->GetClientObjectByObjectId(server->GetPlayerCreatureId());
    CQVSObject* object = player != nullptr ? player->GetGameObject() : nullptr;
    if (object != nullptr && object->GetAreaId() == m_oidArea &&
        CreatureFeedbackDistanceSquared(object->m_vPosition, m_vPosition) <= kPartyReach * kPartyReach) {
        message->SendServerToPlayerVoiceChat_Play(player, m_idSelf, static_cast<uint8_t>(line));
    }
}

void CQVSCreature::StartGuiTimingBar(uint32_t duration, uint8_t kind) {
    CQVSMessage* message = CreatureFeedbackMessage();
    CQVSPlayer* player = GetControllingPlayer();
    // Having a controlling player is not enough: the statistics must also mark the creature as a
    // PC, so a controlled creature without that mark shows no bar.
    if (message != nullptr && player != nullptr && m_pStats != nullptr && m_pStats->m_bIsPC) {
        message->SendServerToPlayerGuiTimingEvent(player, 1, kind, duration);
    }
}

void CQVSCreature::StopGuiTimingBar() {
    CQVSMessage* message = CreatureFeedbackMessage();
    CQVSPlayer* player = GetControllingPlayer();
    if (message != nullptr && player != nullptr && m_pStats != nullptr && m_pStats->m_bIsPC) {
        // The first 0 ends the bar where StartGuiTimingBar sends 1; kind and duration are sent as
        // 0.
        message->SendServerToPlayerGuiTimingEvent(player, 0, 0, 0);
    }
}

// Puts this creature into combat against other if it has cause, then calls on the creatures of its
// faction. Each of them is judged by its own distance and its own standing toward other.
void CQVSCreature::BroadcastCombatStateToParty(CQVSObject* other) {
    if (other == nullptr) {
        return;
    }
    CQVSCreature* otherCreature = other->AsQVSCreature();
    // A creature named as its own opponent enters combat without its standing being looked up.
    // Otherwise a reputation of 10 or less is needed: 10 starts combat, 11 does not.
    if (other == this || CQVSObjectActionHandlers::GetReputation(this, other->m_idSelf, 0) <= kRepHostile) {
        SetCombatState(1, CombatKindAgainst(this, otherCreature), 0);
    }
    const int faction = FactionOf(this);
    // A plot object may have entered combat itself just above, but it does not call its faction.
    // Without a faction id there is nobody to call.
    if (m_bPlotObject || faction == -1) {
        return;
    }
    // The creature itself is one of its faction's creatures.
    ForEachCreature([&](CQVSCreature* member) {
        if (FactionOf(member) != faction) {
            return;
        }
        // A party member is heard 30 metres away, while for any other caller each listener's own
        // spotting distance decides. The two conditions read different creatures: m_bPartyMember
        // is the caller's, GetSpotCheckDistance() the listener's.
        const float reach = m_bPartyMember ? kPartyReach : member->GetSpotCheckDistance();
        const bool inReach =
            member->GetAreaId() == m_oidArea &&
            CreatureFeedbackDistanceSquared(member->m_vPosition, m_vPosition) <= reach * reach;
        // m_bForceAlwaysUpdate belongs to the caller and overrides both area and distance. The
        // standing test still applies, so a faction mate that does not count other as hostile
        // stays out of the fight.
        if ((inReach || m_bForceAlwaysUpdate) &&
            CQVSObjectActionHandlers::GetReputation(member, other->m_idSelf, 0) <= kRepHostile) {
            // The kind is worked out anew for each member: the one that other is attacking gets 1,
            // its helpers get 2.
            member->SetCombatState(1, CombatKindAgainst(member, otherCreature), 0);
            member->SetExcitedState(1);
        }
    });
}

namespace {

// Copies at most 4 integers, 2 objects and 3 strings, whatever the counts claim: a count of 6
// integers copies the first 4. The result is allocated with new and handed on to whoever is to
// keep or free it.
CQVCCMessageData* FeedbackData(const CQVSObject::Feedback& feedback) {
    CQVCCMessageData* data = new CQVCCMessageData();
    for (int i = 0; i < feedback.m_nNumInts && i < 4; ++i) {
        data->SetInteger(i, feedback.m_nInts[i]);
    }
    for (int i = 0; i < feedback.m_nNumObjects && i < 2; ++i) {
        data->SetObjectID(i, feedback.m_oidObjects[i]);
    }
    for (int i = 0; i < feedback.m_nNumStrings && i < 3; ++i) {
        data->SetString(i, feedback.m_sStrings[i]);
    }
    return data;
}

void SendFeedbackHook(CQVSObject* object, int type, const CQVSObject::Feedback& feedback) {
    CQVSCreature* creature = object != nullptr ? object->AsQVSCreature() : nullptr;
    if (creature == nullptr) {
        return;
    }
    // SendFeedbackMessage frees the new data. It writes the type to integer 9, which is clear of
    // the integers 0 to 3 filled by FeedbackData.
    creature->SendFeedbackMessage(type, FeedbackData(feedback));
}

// What a target's damage filters report about an attack joins the feedback
// the attacker's current attack delivers when it lands.
void AddAttackFeedbackHook(CQVSObject* attacker, const CQVSObject::Feedback& feedback) {
    CQVSCreature* creature = attacker != nullptr ? attacker->AsQVSCreature() : nullptr;
    if (creature == nullptr || creature->m_pcCombatRound == nullptr) {
        return;
    }
    creature->m_pcCombatRound->GetCurrentAttack()->AddFeedback(FeedbackData(feedback));
}

}  // namespace

// Puts the methods of this class behind the call tables through which code that knows just
// CQVSObject reaches them. Each table is fetched, changed in a few entries and set again, so
// entries installed by others survive.
void CQVSCreature::InstallFeedback() {
    CreatureCalls calls = GetCreatureCalls();
    calls.SendFeedbackMessage = SendFeedbackHook;
    calls.AddAttackFeedback = AddAttackFeedbackHook;
    SetCreatureCalls(calls);

    CQVSObjectActionHandlers::Calls handlers = CQVSObjectActionHandlers::GetCalls();
    // The handlers take a plain object, and each tests for null and for a creature itself, so a
    // call for a door or an item does nothing.
    handlers.BroadcastVoiceChat = [](CQVSObject* object, int line) {
        if (CQVSCreature* creature = object != nullptr ? object->AsQVSCreature() : nullptr) {
            creature->BroadcastVoiceChat(line);
        }
    };
    handlers.StartGuiTimingBar = [](CQVSObject* object, int ms, int kind) {
        if (CQVSCreature* creature = object != nullptr ? object->AsQVSCreature() : nullptr) {
            // The kind is cut to its low byte, and a negative time would turn into a very large
            // duration, so callers must pass a time of 0 or more.
            creature->StartGuiTimingBar(static_cast<uint32_t>(ms), static_cast<uint8_t>(kind));
        }
    };
    handlers.StopGuiTimingBar = [](CQVSObject* object) {
        if (CQVSCreature* creature = object != nullptr ? object->AsQVSCreature() : nullptr) {
            creature->StopGuiTimingBar();
        }
    };
    handlers.BroadcastSkillData = [](CQVSObject* object, const CQVSObjectActionHandlers::SkillData& skill) {
        CQVSCreature* creature = object != nullptr ? object->AsQVSCreature() : nullptr;
        if (creature == nullptr) {
            return;
        }
        // BroadcastSkillData takes this object over and deletes it, so it must not be freed here.
        // The early return above comes before the allocation, so nothing is left behind for an
        // object that is not a creature.
        CQVCCMessageData* data = new CQVCCMessageData();
        for (int i = 0; i < 2; ++i) {
            data->SetObjectID(i, skill.m_oidObjects[i]);
        }
        for (int i = 0; i < 7; ++i) {
            data->SetInteger(i, skill.m_nInts[i]);
        }
        creature->BroadcastSkillData(data);
    };
    CQVSObjectActionHandlers::SetCalls(handlers);
}
