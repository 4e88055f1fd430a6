// Starting a conversation, and bark bubbles.
#include "CGameEffect.h"
#include "CQVSDoor.h"
#include "CQVSObjectActionHandlers.h"
#include "CQVSObjectActionHandlersCommon.h"
#include "CScriptEvent.h"

using namespace objactions;
using Handlers = CQVSObjectActionHandlers;

namespace {

// Runs the queued action in which one object starts to talk to another, ending in an event posted
// to the partner, and a small action for barks. When the handler has to walk, wait or pass the
// talk on, it puts a copy of its node at the front of a queue and ends, and the copy goes through
// the checks again. Integer parameter 5 separates the two routes: a direct start, or a start
// handed over from another speaker. Hooks that are not set are skipped.
const uint16_t kObjectActionHandlersDialogScriptEventConversation = 7;
const uint16_t kObjectActionHandlersDialogEffectResurrection = 4;
// Farther than this (squared metres) the speaker walks up first.
const float kMaxStartConversationDistanceSquared = 10.0f * 10.0f;

int Fail(CQVSObject* object) {
    object->SetLockOrientationToObject(CGameObject::INVALID_OBJECT_ID);
    const CQVSObject::ServerCalls& server = CQVSObject::GetServerCalls();
    if (server.SetGlobalDialogState) {
        server.SetGlobalDialogState(0);
    }
    return CQVSObject::ACTION_FAILED;
}

// Walks halfway toward the partner's use point, stopping a metre outside its
// use range, then starts the conversation again without the walk flag.
void WalkUp(CQVSObject* object, CQVSObjectActionNode* node, CQVSObject* partner) {
    // Works from the back of the plan: the copy of the conversation goes to the front first and
    // the walk is put before it. The flag must be cleared between the two, while the copy is still
    // the head of the queue. With parameter 3 at 0, the next pass tests plain distance instead of
    // use range. From 20 m away the walk aims 10 m ahead; from 50 m it aims 25 m ahead, and the
    // next pass may ask for another walk.
    const Handlers::Calls& calls = Handlers::GetCalls();
    Vector point = partner->m_vPosition;
    float range = 0.0f;
    if (calls.GetUseRange) {
        calls.GetUseRange(object, partner->m_idSelf, &point, &range);
    }
    Vector middle = (object->m_vPosition + point) * 0.5f;
    FrontAgain(object, node, node->m_nGroupActionId);
    SetInt(object->m_lQueuedActions.GetAtPos(object->m_lQueuedActions.GetHeadPos()), 3, 0);
    if (calls.AddMoveToPointActionToFront) {
        calls.AddMoveToPointActionToFront(object, node->m_nGroupActionId, middle, object->GetAreaId(),
                                          partner->m_idSelf, 0, range + 1.0f);
    }
}

void PostConversation(CQVSObject* object, CQVSObjectActionNode* node, uint64_t partnerId) {
    const int32_t ints[4] = {-1, -1, node->GetInteger(2), node->GetInteger(4)};
    CScriptEvent* event = CQVSDoor::MakeScriptEvent(kObjectActionHandlersDialogScriptEventConversation,
                                                    CGameObject::INVALID_OBJECT_ID, ints, 4);
    // The string parameter can be null, so it is replaced before a CQelString is built from it.
    // The string has to be set before Post, because the queue owns the event afterwards.
    const char* resource = node->GetString(1);
    if (CQVSDoor::GetCalls().SetEventString) {
        CQVSDoor::GetCalls().SetEventString(event, 0, CQelString(resource != nullptr ? resource : ""));
    }
    Post(0, object->m_idSelf, partnerId, CServerAIMaster::EVENT_SIGNAL_EVENT, event);
}

// 1 when the conversation goes to the character the player controls
// instead (this object's action then fails).
int HandOver(CQVSObject* object, CQVSObjectActionNode* node, CQVSObject* partner) {
    const Handlers::Calls& calls = Handlers::GetCalls();
    if (!calls.IsClientPartyMember || !calls.IsClientPartyMember(object) || !calls.GetControlledCharacter) {
        return 0;
    }
    CQVSObject* controlled = calls.GetControlledCharacter();
    if (controlled == nullptr || controlled == object || partner->m_bPartyInteract ||
        !partner->GetDialogResref().IsValid()) {
        return 0;
    }
    // The player already controls the partner, so control is switched away and the speaker carries
    // on with the conversation itself.
    if (controlled == partner) {
        if (calls.ChangeCharacter) {
            calls.ChangeCharacter();
        }
        return 0;
    }
    const CQVSObject::ServerCalls& server = CQVSObject::GetServerCalls();
    // A dead character cannot take the conversation; a helpless party member
    // is raised to take it.
    if (controlled->GetDead() == 1) {
        // The caller returns a plain failure after a 1 and does not go through Fail, so the dialog
        // state it set to 1 has to be reset here.
        if (server.SetGlobalDialogState) {
            server.SetGlobalDialogState(0);
        }
        return 1;
    }
    if (calls.PrepareHandover) {
        calls.PrepareHandover(controlled);
    }
    if (IsPartyMember(controlled) && controlled->GetCurrentHitPoints(0) < 1) {
        CGameEffect* raise = new CGameEffect(1);
        raise->m_nType = kObjectActionHandlersDialogEffectResurrection;
        raise->SetDurationType(CGameEffect::DURATION_TYPE_INSTANTANEOUS);
        controlled->ApplyEffect(raise, 0, 0);
        controlled->m_bRaiseable = 1;
    }
    // The copy runs on the controlled character, outside the group of the original action.
    // Parameter 5 is written into the head of that character's queue right after the push, and it
    // is what sends the copy down the handed-over route.
    FrontAgain(controlled, node, kNewGroup);
    SetInt(controlled->m_lQueuedActions.GetAtPos(controlled->m_lQueuedActions.GetHeadPos()), 5,
           static_cast<int32_t>(object->m_idSelf));
    return 1;
}

}  // namespace

int CQVSObjectActionHandlers::AIActionDialogObject(CQVSObject* object, CQVSObjectActionNode* node) {
    if (object->GetDead() || (s_cCalls.AllPartyHelpless && s_cCalls.AllPartyHelpless())) {
        return Fail(object);
    }
    // Ids are stored as signed 32-bit integers, so they go through uint32_t before widening. An id
    // of 0x80000001 would otherwise be sign-extended to 0xFFFFFFFF80000001 and match nothing.
    uint64_t partnerId = static_cast<uint32_t>(node->GetInteger(0));
    uint64_t handedFrom =
        node->m_nNumParams > 5 ? static_cast<uint32_t>(node->GetInteger(5)) : CGameObject::INVALID_OBJECT_ID;
    CQVSObject* partner = FindServerObject(partnerId);
    if (handedFrom == CGameObject::INVALID_OBJECT_ID) {
        if (partner == nullptr || !partner->m_bCommandable || partner->GetDead()) {
            return Fail(object);
        }
        const CQVSObject::ServerCalls& server = CQVSObject::GetServerCalls();
        if (!server.ClientHasPlayerCreature || !server.ClientHasPlayerCreature()) {
            return CQVSObject::ACTION_IN_PROGRESS;
        }
        // Tested before the dialog state is set to 1, so a conversation that has to wait does not
        // mark one as running.
        if (s_cCalls.DialogMustWait && s_cCalls.DialogMustWait()) {
            FrontAgain(object, node, node->m_nGroupActionId);
            return CQVSObject::ACTION_COMPLETE;
        }
        if (server.SetGlobalDialogState) {
            server.SetGlobalDialogState(1);
        }
        if (IsCreature(object)) {
            if (s_cCalls.ActivityManager) {
                s_cCalls.ActivityManager(object, 2);
            }
            if (s_cCalls.SetActivity) {
                s_cCalls.SetActivity(object, 4);
            }
            // A nonzero parameter 4 starts the conversation from any distance. Otherwise a nonzero
            // parameter 3 asks for use range, and a zero one only for 10 m: an offset of (6, 8, 0)
            // gives 36 + 64 = 100, which is not above the limit, so no walk follows.
            if (!node->GetInteger(4)) {
                Vector d = partner->m_vPosition - object->m_vPosition;
                int walk = node->GetInteger(3)
                               ? !(s_cCalls.GetIsInUseRange && s_cCalls.GetIsInUseRange(object, partnerId, 0))
                               : d.x * d.x + d.y * d.y + d.z * d.z > kMaxStartConversationDistanceSquared;
                if (walk) {
                    WalkUp(object, node, partner);
                    return CQVSObject::ACTION_COMPLETE;
                }
            }
        }
        if (HandOver(object, node, partner)) {
            return CQVSObject::ACTION_FAILED;
        }
        if (IsPartyMember(partner) && s_cCalls.RememberDialogPosition) {
            s_cCalls.RememberDialogPosition(partner);
        }
    } else {
        if (partner == nullptr) {
            return Fail(object);
        }
        if (s_cCalls.IsGlobalFading && s_cCalls.IsGlobalFading()) {
            FrontAgain(object, node, node->m_nGroupActionId);
            return CQVSObject::ACTION_FAILED;
        }
        // On this route the object is the controlled character and handedFrom names the first
        // speaker. If that speaker no longer exists, the swap is skipped and the conversation
        // still starts.
        CQVSObject* leader = FindServerObject(handedFrom);
        if (leader != nullptr && s_cCalls.SwapWithLeader) {
            s_cCalls.SwapWithLeader(object, leader, partner);
        }
    }
    PostConversation(object, node, partnerId);
    return CQVSObject::ACTION_COMPLETE;
}

int CQVSObjectActionHandlers::AIActionBarkString(CQVSObject* object, CQVSObjectActionNode* node) {
    if (s_cCalls.BarkString) {
        s_cCalls.BarkString(object, static_cast<uint32_t>(node->GetInteger(0)));
    }
    return CQVSObject::ACTION_COMPLETE;
}
