// Party membership and its follow record, the follow actions, formation
// slots, and the invitation lists every creature keeps.
#include <cmath>
#include <cstdio>

#include "C2DA.h"
#include "CPathfindInformation.h"
#include "CQVCCMessageData.h"
#include "CQVRules.h"
#include "CQVSFaction.h"
#include "CQVSArea.h"
#include "CQVPartyTable.h"
#include "CQVSCreature.h"
#include "CQVSCreaturePartyFollowInfo.h"
#include "CQVSObjectActionHandlersCommon.h"
#include "CResGFF.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "CTwoDimArrays.h"
#include "CWorldTimer.h"

namespace {

// InstallPartyHandlers registers the follow handler under this id, and the follow state machine
// looks up the queued action by its own constant of the same value, 61. The two must stay equal.
constexpr uint32_t kPartyFollowLeader = 61;
constexpr uint32_t kPartyFollowOwner = 70;
constexpr uint32_t kPartyFacePoint = 49;
constexpr uint32_t kOfferedValidMs = 30000;
constexpr uint32_t kIgnoredValidMs = 60000;
constexpr int kFeedbackInvitationExpired = 43;

// Milliseconds part of now minus the entry's time on the world timer.
uint32_t AgeMs(CQVSCreature* c, uint32_t day, uint32_t time) {
    // A result of 0 means either "just now" or "could not be measured": without a timer, or when
    // the subtraction reports failure, the entry counts as young and is kept.
    CWorldTimer* timer = objactions::Timer(c);
    if (timer == nullptr) {
        return 0;
    }
    unsigned nowDay = 0;
    unsigned nowTime = 0;
    timer->GetWorldTime(&nowDay, &nowTime);
    unsigned days = 0;
    unsigned ms = 0;
    if (timer->SubtractWorldTimes(nowDay, nowTime, day, time, &days, &ms) != 0) {
        return 0;
    }
    return ms;
}

// 1 when the list holds a young enough entry for id; older ones for id go.
int FindYoung(CQVSCreature* c, CQelArrayList<CQVSCreature::Invitation>* list, uint64_t id, uint32_t validMs) {
    if (list == nullptr) {
        return 0;
    }
    // Walking from the end means DelIndex can only disturb entries already visited. The walk stops
    // at the first young match, so an older duplicate at a lower index stays in the list.
    for (int i = list->m_nCount - 1; i >= 0; --i) {
        const CQVSCreature::Invitation entry = (*list)[i];
        if (entry.m_oid != id) {
            continue;
        }
        // The limit itself still counts as young: with validMs at 30000, an age of 30000 passes
        // and 30001 is deleted. CleanInvitationLists keeps the same boundary.
        if (AgeMs(c, entry.m_nDay, entry.m_nTime) < validMs + 1) {
            return 1;
        }
        list->DelIndex(i);
    }
    return 0;
}

// The list pointer comes in by reference, so a list created on first use lands in the creature's
// own member. Duplicates are not checked: adding an id twice leaves two entries, each with its own
// time.
void AddEntry(CQVSCreature* c, CQelArrayList<CQVSCreature::Invitation>*& list, uint64_t id) {
    if (list == nullptr) {
        list = new CQelArrayList<CQVSCreature::Invitation>();
    }
    CQVSCreature::Invitation entry{id, 0, 0};
    objactions::Now(c, &entry.m_nDay, &entry.m_nTime);
    list->Add(entry);
}

}  // namespace

// With update at 0 only the flag changes; the follow record and the AI level stay as they were.
// Otherwise joining makes sure a record exists and aims for level 4, while leaving drops the
// record and aims for level 2.
void CQVSCreature::SetInParty(int inParty, int update) {
    m_bPartyMember = inParty;
    if (!update) {
        return;
    }
    int level = 2;
    if (inParty) {
        if (m_pPartyFollowInfo == nullptr) {
            m_pPartyFollowInfo = new CQVSCreaturePartyFollowInfo();
        }
        level = 4;
    } else {
        // The pointer must be cleared along with the delete, because the follow action,
        // SaveFollowInfo and LoadFollowInfo all read null as "no record".
        delete m_pPartyFollowInfo;
        m_pPartyFollowInfo = nullptr;
    }
    if (m_nAILevel != level) {
        if (CServerAIMaster* master = AIMaster()) {
            master->SetAILevel(this, level);
        }
    }
}

// An existing record is never overwritten: the call then returns 0, as it does when the struct is
// absent. The new record starts with its constructor defaults, which Load passes on as fallbacks.
int CQVSCreature::LoadFollowInfo(CResGFF* gff, CResStruct* s) {
    CResStruct info;
    if (gff == nullptr || s == nullptr || !gff->GetStructFromStruct(&info, s, "FollowInfo") ||
        m_pPartyFollowInfo != nullptr) {
        return 0;
    }
    m_pPartyFollowInfo = new CQVSCreaturePartyFollowInfo();
    return m_pPartyFollowInfo->Load(gff, &info);
}

int CQVSCreature::SaveFollowInfo(CResGFF* gff, CResStruct* s) {
    if (m_pPartyFollowInfo == nullptr || gff == nullptr || s == nullptr) {
        return 0;
    }
    CResStruct info;
    if (!gff->AddStructToStruct(&info, s, "FollowInfo", 0)) {
        return 0;
    }
    return m_pPartyFollowInfo->Save(gff, &info);
}

// Only the head of the action queue counts, so a follow action waiting behind another one gives 0.
int CQVSCreature::GetCurrentlyFollowingLeader() {
    CQelLinkedListNode* head = m_lQueuedActions.GetHeadPos();
    CQVSObjectActionNode* node = head != nullptr ? m_lQueuedActions.GetAtPos(head) : nullptr;
    return node != nullptr && node->m_nActionId == kPartyFollowLeader;
}

// The handler moves nothing itself. It sets movement state 3 and stays in progress, so following
// ends here only through a failed precondition or because the creature has become the party
// leader. Without an area it just waits.
int CQVSCreature::AIActionPartyFollowLeader(CQVSObject* object, CQVSObjectActionNode*) {
    CQVSCreature* c = object != nullptr ? object->AsQVSCreature() : nullptr;
    if (c == nullptr || !c->m_bPartyMember || c->m_pPartyFollowInfo == nullptr || c->GetDead() ||
        c->GetCurrentHitPoints(0) <= 0 || c->m_pcPathfindInformation == nullptr || !(c->m_nAIStateMask & 0x2)) {
        return ACTION_FAILED;
    }
    if (c->GetArea() != nullptr) {
        if (c->IsClientPartyLeader()) {
            return ACTION_FAILED;
        }
        c->m_nMovementState = 3;
    }
    return ACTION_IN_PROGRESS;
}

// Following is a cycle of two queued actions: when the owner is at the given distance or farther,
// a move to the owner is queued, then this same action again with the same distance, and the
// current one completes. While the owner is nearer, the action stays in progress and checks again
// on its next run.
int CQVSCreature::AIActionFollowOwner(CQVSObject* object, CQVSObjectActionNode* node) {
    CQVSCreature* c = object != nullptr ? object->AsQVSCreature() : nullptr;
    // Hit points below 1 stop the puppet only when it is also a party member; death stops it in
    // either case.
    if (c == nullptr || !c->m_bIsPuppet || c->GetDead() || (c->m_bPartyMember && c->GetCurrentHitPoints(0) < 1) ||
        !(c->m_nAIStateMask & 0x2)) {
        return ACTION_FAILED;
    }
    // The puppet's owner comes from the party table's puppet records; a
    // puppet without a known owner waits.
    CQVPartyTable* party = PartyTable();
    CQVSCreature* owner = party != nullptr ? party->GetPUPOwner(party->GetPUPID(c->m_idSelf)) : nullptr;
    const float distance = node->GetFloat(0);
    if (c->GetArea() != nullptr && owner != nullptr) {
        const Vector d = owner->m_vPosition - c->m_vPosition;
        if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) >= distance) {
            c->AddMoveToPointAction(objactions::kNewGroup, owner->m_vPosition, owner->GetAreaId(), owner->m_idSelf, 1,
                                    distance, 0.0f);
            objactions::Params p;
            p.Float(distance);
            objactions::Back(c, kPartyFollowOwner, objactions::kNewGroup, p);
            return ACTION_COMPLETE;
        }
    }
    return ACTION_IN_PROGRESS;
}

// The table gives slot positions as an angle in degrees, relative to the anchor's facing, and a
// distance. An anchor at (10, 10) facing +y has a yaw of 90; an entry of angle 90 and distance 2
// gives 180 degrees, so the point is (8, 10).
void CQVSCreature::SetFormation(uint64_t anchorId, int row, int slot) {
    CQVSObject* anchor = LookUpServerObject(anchorId);
    C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->m_pFormationsTable
                                                                          : nullptr;
    if (anchor == nullptr || table == nullptr) {
        return;
    }
    char angleColumn[24];
    char distanceColumn[24];
    std::snprintf(angleColumn, sizeof angleColumn, "ANGLE_%d", slot);
    std::snprintf(distanceColumn, sizeof distanceColumn, "DISTANCE_%d", slot);
    int angle = 0;
    int distance = 0;
    // Both columns must be readable before anything is queued, so a row without this slot leaves
    // the creature's actions untouched.
    if (!table->GetINTEntry(row, CQelString(angleColumn), &angle) ||
        !table->GetINTEntry(row, CQelString(distanceColumn), &distance)) {
        return;
    }
    const float yaw = std::atan2(anchor->m_vOrientation.y, anchor->m_vOrientation.x) * 57.29578f;
    const float radians = (static_cast<float>(angle) + yaw) * 0.017453292f;
    const Vector point = anchor->m_vPosition + Vector(std::cos(radians), std::sin(radians), 0.0f) *
                                                   static_cast<float>(distance);
    AddMoveToPointAction(objactions::kNewGroup, point, anchor->GetAreaId(), INVALID_OBJECT_ID, 1, 0.0f, 0.0f);
    // The point to face lies one orientation vector beyond the goal, so the creature ends up
    // looking in the anchor's direction rather than at the anchor. It is queued after the move and
    // in the same group.
    const Vector facing = point + anchor->m_vOrientation;
    objactions::Params p;
    p.Float(facing.x);
    p.Float(facing.y);
    objactions::Back(this, kPartyFacePoint, objactions::kCurrentGroup, p);
}

void CQVSCreature::AddToInvitationsOffered(uint64_t id) {
    AddEntry(this, m_pInvitationsOffered, id);
}

void CQVSCreature::AddToInvitationsIgnored(uint64_t id) {
    AddEntry(this, m_pInvitationsIgnored, id);
}

// This is not a pure query: FindYoung deletes the expired entries for this id that it meets on the
// way.
int CQVSCreature::GetIsInInvitationsOffered(uint64_t id) {
    return FindYoung(this, m_pInvitationsOffered, id, kOfferedValidMs);
}

int CQVSCreature::GetIsInInvitationsIgnored(uint64_t id) {
    return FindYoung(this, m_pInvitationsIgnored, id, kIgnoredValidMs);
}

void CQVSCreature::RemoveFromInvitationsOffered(uint64_t id) {
    if (m_pInvitationsOffered == nullptr) {
        return;
    }
    // The loop does not stop at the first match, since AddEntry may have stored the same id more
    // than once.
    for (int i = m_pInvitationsOffered->m_nCount - 1; i >= 0; --i) {
        if ((*m_pInvitationsOffered)[i].m_oid == id) {
            m_pInvitationsOffered->DelIndex(i);
        }
    }
}

// The count takes in duplicates, and expired offers that have not been removed yet.
int CQVSCreature::GetNumInvited() {
    return m_pInvitationsOffered != nullptr ? m_pInvitationsOffered->m_nCount : 0;
}

// Both sides must agree before a reply counts: the inviter still holds a young offer for this
// creature, and this creature names that inviter. Reply 0 joins the inviter's faction, 1 only
// closes the invitation, and 2 also puts the inviter on the ignore list. For other values, or when
// the inviter has no faction, the result is 0 and the invitation stays open.
int CQVSCreature::ReplyToInvitation(int reply, uint64_t inviterId) {
    CQVSObject* found = LookUpServerObject(inviterId);
    CQVSCreature* inviter = found != nullptr ? found->AsQVSCreature() : nullptr;
    if (inviter == nullptr || !inviter->GetIsInInvitationsOffered(m_idSelf) || m_oidInvitingObject != inviterId) {
        return 0;
    }
    if (reply == 2) {
        AddToInvitationsIgnored(inviterId);
    } else if (reply == 0) {
        CQVSFaction* faction = inviter->GetFaction();
        if (faction == nullptr) {
            return 0;
        }
        faction->AddMember(m_idSelf, 0);
    } else if (reply != 1) {
        return 0;
    }
    inviter->RemoveFromInvitationsOffered(m_idSelf);
    m_bInvitedToParty = 0;
    m_oidInvitingObject = INVALID_OBJECT_ID;
    return 1;
}

void CQVSCreature::CleanInvitationLists() {
    if (m_pInvitationsOffered != nullptr) {
        for (int i = m_pInvitationsOffered->m_nCount - 1; i >= 0; --i) {
            // The entry is copied because its id is still needed after DelIndex has removed it
            // from the list.
            const Invitation entry = (*m_pInvitationsOffered)[i];
            if (AgeMs(this, entry.m_nDay, entry.m_nTime) <= kOfferedValidMs) {
                continue;
            }
            m_pInvitationsOffered->DelIndex(i);
            CQVSObject* found = LookUpServerObject(entry.m_oid);
            if (CQVSCreature* invited = found != nullptr ? found->AsQVSCreature() : nullptr) {
                invited->m_bInvitedToParty = 0;
                CQVCCMessageData* data = new CQVCCMessageData();
                data->SetObjectID(0, m_idSelf);
                invited->SendFeedbackMessage(kFeedbackInvitationExpired, data);
            }
        }
    }
    if (m_pInvitationsIgnored != nullptr) {
        for (int i = m_pInvitationsIgnored->m_nCount - 1; i >= 0; --i) {
            const Invitation entry = (*m_pInvitationsIgnored)[i];
            if (AgeMs(this, entry.m_nDay, entry.m_nTime) > kIgnoredValidMs) {
                m_pInvitationsIgnored->DelIndex(i);
            }
        }
    }
    // The invited side times out by its own stamp, so the flag is cleared even when the inviter no
    // longer exists to expire the offer.
    if (m_bInvitedToParty && AgeMs(this, m_nInvitedDay, m_nInvitedTime) > kOfferedValidMs) {
        m_bInvitedToParty = 0;
    }
}

void CQVSCreature::InstallPartyHandlers() {
    SetActionHandler(kPartyFollowLeader, AIActionPartyFollowLeader);
    SetActionHandler(kPartyFollowOwner, AIActionFollowOwner);
}

void CQVSCreature::InstallMovement() {
    SetActionHandler(1, AIActionMoveToPoint);
    SetActionHandler(51, AIActionDrive);
    InstallReachHandlers();
    InstallJumpHandlers();
    InstallPartyHandlers();
    InstallMovementServices();
}
