// Giving and taking items.
#include "CQVSObjectActionHandlers.h"
#include "CQVSObjectActionHandlersCommon.h"

using namespace objactions;

namespace {

// The two base item types that need an extra removal from a creature giver, through RemoveGold or
// RemoveCard, before the item is handed over.
const int kBaseItemGold = 23;
const int kBaseItemCard = 42;
// Squared distance beyond which a creature runs to a use point.
const float kRunDistanceSquared = 25.0f;

// Goes through uint32_t so that a negative parameter is not sign-extended into the 64-bit id: -1
// becomes 0xFFFFFFFF.
uint64_t ObjectActionHandlersItemsIdParam(CQVSObjectActionNode* node, int index) {
    return static_cast<uint32_t>(node->GetInteger(index));
}

// Stays squared to avoid a square root, so results must be compared with squared limits such as
// kRunDistanceSquared. An offset of (3, 4, 0) gives 25, which is 5 units.
float ObjectActionHandlersItemsDistanceSquared(const Vector& a, const Vector& b) {
    Vector d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

// Only placeables, container items and creatures take items.
int HandOver(CQVSObject* recipient, uint64_t item) {
    const CQVSObjectActionHandlers::Calls& calls = CQVSObjectActionHandlers::GetCalls();
    uint8_t type = recipient->m_nObjectType;
    if (!calls.AcquireItem ||
        (type != CGameObject::OBJECT_TYPE_PLACEABLE && type != CGameObject::OBJECT_TYPE_ITEM &&
         type != CGameObject::OBJECT_TYPE_CREATURE)) {
        return 0;
    }
    uint64_t possessor = calls.GetPossessor ? calls.GetPossessor(item) : CGameObject::INVALID_OBJECT_ID;
    // Becomes 0 only for gold. Without the GetBaseItemType hook every item counts as not gold.
    int notGold = !(calls.GetBaseItemType && calls.GetBaseItemType(item) == kBaseItemGold);
    return calls.AcquireItem(recipient, item, possessor, notGold);
}

// The giver walks to the recipient first: in reverse, move, check radius,
// face, give again.
void WalkThenGive(CQVSObject* object, CQVSObjectActionNode* node, uint64_t recipientId) {
    const CQVSObjectActionHandlers::Calls& calls = CQVSObjectActionHandlers::GetCalls();
    // Without GetUseRange the giver's own position and a range of 0 stand in, which makes the
    // distance 0 and so selects walking.
    Vector point = object->m_vPosition;
    float range = 0.0f;
    if (calls.GetUseRange) {
        calls.GetUseRange(object, recipientId, &point, &range);
    }
    // The comparison is strict: a point exactly 5 units away gives 25 and is walked to, one 6
    // units away gives 36 and is run to.
    int run = ObjectActionHandlersItemsDistanceSquared(object->m_vPosition, point) > kRunDistanceSquared;
    uint16_t group = node->m_nGroupActionId;
    // Each later call puts its action ahead of this one, so the repeated give has to be pushed
    // first to run last. All steps share the node's group.
    FrontAgain(object, node, group);
    Params face;
    face.Float(point.x);
    face.Float(point.y);
    face.Float(point.z);
    Front(object, ACTION_CHANGE_FACING_POINT, group, face);
    Params check;
    check.Object(recipientId);
    check.Int(run);
    check.Float(range);
    check.Float(range);
    check.Int(1);
    Front(object, ACTION_CHECK_MOVE_TO_OBJECT_RADIUS, group, check);
    if (calls.AddMoveToPointActionToFront) {
        calls.AddMoveToPointActionToFront(object, group, point, object->GetAreaId(), recipientId, run, range);
    }
}

}  // namespace

// Runs in up to two passes. A creature out of range queues a walk followed by the same give, and
// this pass ends as complete; the pass that finds it in range moves the item. Parameters are item,
// recipient, count and feedback, in the order AddGiveItemActions stores them. Completion does not
// prove a transfer, because a refusal by HandOver gives the same result.
int CQVSObjectActionHandlers::AIActionGiveItem(CQVSObject* object, CQVSObjectActionNode* node) {
    uint64_t itemId = ObjectActionHandlersItemsIdParam(node, 0);
    uint64_t recipientId = ObjectActionHandlersItemsIdParam(node, 1);
    CQVSObject* recipient = FindServerObject(recipientId);
    if (node->m_nNumParams < 2 || recipient == nullptr) {
        return CQVSObject::ACTION_FAILED;
    }
    int creature = IsCreature(object);
    // Only creatures have to be in range. A missing range hook counts as out of range.
    if (creature && !(s_cCalls.GetIsInUseRange && s_cCalls.GetIsInUseRange(object, recipientId, 0))) {
        WalkThenGive(object, node, recipientId);
        return CQVSObject::ACTION_COMPLETE;
    }
    // Checked on the pass that gives, since the item may have gone while the creature was walking.
    // A missing hook reads as an empty stack and fails the action.
    int stack = s_cCalls.GetStackSize ? s_cCalls.GetStackSize(itemId) : 0;
    if (stack <= 0) {
        return CQVSObject::ACTION_FAILED;
    }
    int baseItem = s_cCalls.GetBaseItemType ? s_cCalls.GetBaseItemType(itemId) : -1;
    if (baseItem == kBaseItemGold && creature && s_cCalls.RemoveGold) {
        s_cCalls.RemoveGold(object, stack);
    }
    if (baseItem == kBaseItemCard && creature && s_cCalls.RemoveCard) {
        s_cCalls.RemoveCard(object, itemId);
    }
    // A count of -1, or no third parameter, gives the whole stack. Otherwise the id returned by
    // SplitItem replaces itemId, so the hand-over and the report below both concern the split-off
    // item.
    int count = node->GetInteger(2);
    if (node->m_nNumParams > 2 && count != -1 && s_cCalls.SplitItem) {
        itemId = s_cCalls.SplitItem(itemId, count);
    }
    // HandOver stands first so that the transfer is attempted whatever the feedback flag says; the
    // remaining tests only decide whether it is reported.
    if (HandOver(recipient, itemId) && node->GetInteger(3) && IsPartyMember(recipient) &&
        s_cCalls.ReportItemReceived) {
        s_cCalls.ReportItemReceived(itemId);
    }
    return CQVSObject::ACTION_COMPLETE;
}

// Makes no range check of its own and relies on the move that AddTakeItemActions queues ahead of
// it. A refused AcquireItem still ends as complete.
int CQVSObjectActionHandlers::AIActionTakeItem(CQVSObject* object, CQVSObjectActionNode* node) {
    uint64_t itemId = ObjectActionHandlersItemsIdParam(node, 0);
    if (node->m_nNumParams < 1 || !s_cCalls.GetStackSize || s_cCalls.GetStackSize(itemId) <= 0) {
        return CQVSObject::ACTION_FAILED;
    }
    uint64_t owner = ObjectActionHandlersItemsIdParam(node, 1);
    if (s_cCalls.AcquireItem) {
        // A placeable passes 1 as the last argument whatever the feedback parameter holds, and it
        // skips the report. For other takers the report also needs the former owner to be a party
        // member.
        int placeable = object->m_nObjectType == CGameObject::OBJECT_TYPE_PLACEABLE;
        int feedback = node->GetInteger(2);
        if (s_cCalls.AcquireItem(object, itemId, owner, placeable ? 1 : feedback) && !placeable && feedback &&
            IsPartyMember(FindServerObject(owner)) && s_cCalls.ReportItemTaken) {
            s_cCalls.ReportItemTaken(itemId);
        }
    }
    return CQVSObject::ACTION_COMPLETE;
}

// Returns 1 once the give is queued and 0 when it is refused. Range is not looked at here, as
// AIActionGiveItem handles the walk when the action runs.
int CQVSObjectActionHandlers::AddGiveItemActions(CQVSObject* object, uint64_t item, uint64_t recipient,
                                                 int count, int feedback) {
    int stack = s_cCalls.GetStackSize ? s_cCalls.GetStackSize(item) : 0;
    if (FindServerObject(recipient) == nullptr || stack <= 0 || !object->m_bCommandable) {
        return 0;
    }
    uint64_t possessor = s_cCalls.GetPossessor ? s_cCalls.GetPossessor(item) : CGameObject::INVALID_OBJECT_ID;
    // An object may give what it possesses itself; a party member may also give what another party
    // member possesses.
    if (possessor != object->m_idSelf &&
        !(IsPartyMember(object) && IsPartyMember(FindServerObject(possessor)))) {
        return 0;
    }
    // Only the upper end is limited: with a stack of 4, a count of 10 becomes 4, while -1 passes
    // through and later means the whole stack.
    if (count > stack) {
        count = stack;
    }
    Params p;
    p.Object(item);
    p.Object(recipient);
    p.Int(count);
    p.Int(feedback);
    Back(object, ACTION_GIVE_ITEM, kCurrentGroup, p);
    return 1;
}

// Refuses when the owner does not exist, the stack is empty, the taker already possesses the item
// or the taker is not commandable.
int CQVSObjectActionHandlers::AddTakeItemActions(CQVSObject* object, uint64_t item, uint64_t owner,
                                                 int feedback) {
    CQVSObject* from = FindServerObject(owner);
    int stack = s_cCalls.GetStackSize ? s_cCalls.GetStackSize(item) : 0;
    uint64_t possessor = s_cCalls.GetPossessor ? s_cCalls.GetPossessor(item) : CGameObject::INVALID_OBJECT_ID;
    if (from == nullptr || stack <= 0 || possessor == object->m_idSelf || !object->m_bCommandable) {
        return 0;
    }
    // Queued before the take so that the creature arrives first. Other objects take from where
    // they are.
    if (IsCreature(object) && s_cCalls.AddMoveToPointAction) {
        int run = ObjectActionHandlersItemsDistanceSquared(object->m_vPosition, from->m_vPosition) >
                  kRunDistanceSquared;
        s_cCalls.AddMoveToPointAction(object, kNewGroup, from->m_vPosition, from->GetAreaId(), owner, run,
                                      1.0f);
    }
    // The order must match the indexes read by AIActionTakeItem: item, owner, feedback.
    Params p;
    p.Object(item);
    p.Object(owner);
    p.Int(feedback);
    Back(object, 35, kNewGroup, p);
    return 1;
}
