// The triggers, doors and areas of effect a creature stands in, pushing
// party members aside, the creature's sizes, and its client party slot.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "C2DA.h"
#include "CPathfindInformation.h"
#include "CQVRules.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSDoor.h"
#include "CQVSObjectActionHandlersCommon.h"
#include "CQVSTrigger.h"
#include "CQelString.h"
#include "CScriptEvent.h"
#include "CServerAIMaster.h"
#include "CServerPartyFollow.h"
#include "CServerQelAppServices.h"
#include "CTwoDimArrays.h"

namespace {

// Tracks which sub-areas a creature is in by comparing the list held in m_lstSubAreas with the one
// at its new position, and posts the matching script events. The rest serves party movement: slot
// lookups through the application's service hooks, which are tested for null before use, then
// BumpFriends for clearing the leader's way and RetargetFollower for steering a follower after the
// leader. UpdatePersonalSpace fills the sizes that the bump and the walk's collision tests read
// from the pathfinding record.
constexpr uint16_t kSubAreaEntered = 12;
constexpr uint16_t kSubAreaExited = 13;
constexpr uint16_t kSubAreaClicked = 30;
// The move and follow-leader ids are repeated in the walk code as kWalkActionMove and
// kWalkActionFollowLeader, so each pair has to stay equal.
constexpr uint32_t kSubAreaMoveAction = 1;
constexpr uint32_t kSubAreaCheckRadiusAction = 17;
constexpr uint32_t kSubAreaFollowLeaderAction = 61;

// The creature is both the caller and object 0 of the event, and the sub-area is its target. The
// event is handed to PostAIEvent and not deleted here.
void PostSubAreaEvent(CQVSCreature* c, uint64_t subAreaId, uint16_t type) {
    CScriptEvent* event = new CScriptEvent();
    event->m_nType = type;
    event->SetObjectID(0, c->m_idSelf);
    CQVSObject::PostAIEvent(0, c->m_idSelf, subAreaId, CServerAIMaster::EVENT_SIGNAL_EVENT, event);
}

// A null list counts as an empty one.
int Holds(const CQelArrayList<uint64_t>* list, uint64_t id) {
    return list != nullptr && list->Contains(id);
}

}  // namespace

// Works in three passes: sub-areas left, sub-areas entered, and borders crossed without a net
// change. It returns 1 when the caller should replace m_lstSubAreas; it reads that list but does
// not alter it, because the later passes still need the old contents.
int CQVSCreature::HandleSubAreaStateChanges(CQelArrayList<uint64_t>* nowInside, CQelArrayList<uint64_t>* crossed,
                                            int checkTransitions, int postEvents) {
    int changed = 0;
    for (int i = 0; i < m_lstSubAreas.m_nCount; ++i) {
        const uint64_t id = m_lstSubAreas[i];
        if (Holds(nowInside, id)) {
            continue;
        }
        CQVSObject* object = LookUpServerObject(id);
        // An id whose object no longer exists posts nothing and is not in itself a change.
        if (object == nullptr) {
            continue;
        }
        changed = 1;
        // Leaving a door counts as a change but posts no exit event in this pass.
        if (object->AsQVSDoor() == nullptr && postEvents) {
            PostSubAreaEvent(this, id, kSubAreaExited);
        }
    }
    // What entering a sub-area posts: a door or (with transitions checked)
    // an area-transition trigger is clicked; anything else is entered.
    auto entryEvent = [&](CQVSObject* object) -> uint16_t {
        CQVSTrigger* trigger = object->AsQVSTrigger();
        const int transition = object->AsQVSDoor() != nullptr ||
                               (checkTransitions && trigger != nullptr && trigger->m_bAreaTransition);
        // The click is kept for party members. Another creature stepping into the same door or
        // transition posts the plain entry event, 12.
        return transition && m_bPartyMember ? kSubAreaClicked : kSubAreaEntered;
    };
    const int count = nowInside != nullptr ? nowInside->m_nCount : 0;
    for (int i = 0; i < count; ++i) {
        const uint64_t id = (*nowInside)[i];
        if (m_lstSubAreas.Contains(id)) {
            continue;
        }
        CQVSObject* object = LookUpServerObject(id);
        // Set before the null test, so a new id counts as a change even when its object cannot be
        // found.
        changed = 1;
        if (object == nullptr) {
            continue;
        }
        const uint16_t type = entryEvent(object);
        if (type == kSubAreaClicked && !IsClientPartyLeader()) {
            // Only the leader takes the party through a transition.
            changed = 0;
            continue;
        }
        if (postEvents) {
            PostSubAreaEvent(this, id, type);
        }
    }
    const int crossings = crossed != nullptr ? crossed->m_nCount : 0;
    for (int i = 0; i < crossings; ++i) {
        const uint64_t id = (*crossed)[i];
        CQVSObject* object = LookUpServerObject(id);
        if (object == nullptr) {
            continue;
        }
        const int was = m_lstSubAreas.Contains(id);
        const int is = Holds(nowInside, id);
        // If the two differ, the creature really entered or left, and the passes above have dealt
        // with it. Only equal values remain: inside before and after, or outside before and after.
        if (was != is) {
            continue;
        }
        changed = 1;
        if (!postEvents) {
            continue;
        }
        // Inside at both ends means the creature went out and came back, so the exit comes first.
        // Outside at both ends means it went in and out again, so the entry comes first.
        if (was) {
            PostSubAreaEvent(this, id, kSubAreaExited);
            PostSubAreaEvent(this, id, entryEvent(object));
        } else {
            PostSubAreaEvent(this, id, entryEvent(object));
            PostSubAreaEvent(this, id, kSubAreaExited);
        }
    }
    return changed;
}

// Collects the sub-areas at the destination, lets HandleSubAreaStateChanges compare them with the
// stored list, and returns 1 if the stored list was replaced. Without an area nothing is compared.
int CQVSCreature::UpdateSubareasOnMoveTo(const Vector& from, const Vector& to, int useGivenCrossed,
                                         CQelArrayList<uint64_t>* crossed, int checkTransitions) {
    CQVSArea* area = GetArea();
    if (area == nullptr) {
        return 0;
    }
    CQelArrayList<uint64_t> nowInside;
    area->InSubAreas(to, &nowInside);
    CQelArrayList<uint64_t> found;
    CQelArrayList<uint64_t>* crossings = crossed;
    // A caller that walked several legs passes its own crossings, since the straight line from
    // start to end could miss or add some. A null list falls back to that straight line.
    if (!useGivenCrossed || crossed == nullptr) {
        area->IntersectingLineSegment(from, to, &found);
        crossings = &found;
    }
    if (m_lstSubAreas.m_nCount == 0 && nowInside.m_nCount == 0) {
        return 0;
    }
    if (HandleSubAreaStateChanges(&nowInside, crossings, checkTransitions, 1)) {
        // Replaced only after the comparison, which needs the old list to tell entries from exits.
        m_lstSubAreas = nowInside;
        return 1;
    }
    return 0;
}

// Looks at no more than the first three slots and returns -1 when none has a client creature whose
// server creature is this one. A missing count hook gives zero slots.
int CQVSCreature::GetPartySlot() {
    const CServerQelAppServices& services = g_cServerQelAppServices;
    const int slots = services.GetPartySlotCount != nullptr ? services.GetPartySlotCount() : 0;
    for (int i = 0; i < slots && i < 3 && services.GetPartySlot != nullptr; ++i) {
        CServerPartySlot slot;
        if (services.GetPartySlot(i, &slot) && slot.m_bHasClientCreature && slot.m_pServerCreature == this) {
            return i;
        }
    }
    return -1;
}

// Slot 0 is the leader's. The result is null when the hooks are absent, the party is empty or the
// slot has no client creature, so callers test it.
CQVSCreature* CQVSCreature::GetClientPartyLeader() {
    const CServerQelAppServices& services = g_cServerQelAppServices;
    CServerPartySlot slot;
    if (services.GetPartySlotCount == nullptr || services.GetPartySlotCount() < 1 ||
        services.GetPartySlot == nullptr || !services.GetPartySlot(0, &slot) || !slot.m_bHasClientCreature) {
        return nullptr;
    }
    return slot.m_pServerCreature;
}

// The quick walk multiplies this by 1000 to compare it with a run rate. Without a leader it is 0,
// which leaves the run rate as the larger value there.
float CQVSCreature::LeaderSpeed() {
    const CServerQelAppServices& services = g_cServerQelAppServices;
    CServerPartySlot slot;
    if (services.GetPartySlot == nullptr || !services.GetPartySlot(0, &slot) || !slot.m_bHasClientCreature) {
        return 0.0f;
    }
    return slot.m_fSpeed;
}

int CQVSCreature::IsClientPartyLeader() {
    return m_bPartyMember && GetClientPartyLeader() == this;
}

// True only while no dialog is running, for a party leader meeting a party member or a puppet.
// Nobody bumps itself.
int CQVSCreature::GetIsCreatureBumpable(CQVSCreature* other) {
    const ServerCalls& calls = GetServerCalls();
    if (other == nullptr || other == this ||
        (calls.GetGlobalDialogState != nullptr && calls.GetGlobalDialogState())) {
        return 0;
    }
    CQVSCreature* leader = GetClientPartyLeader();
    return leader != nullptr && leader == this && m_bPartyMember && (other->m_bPartyMember || other->m_bIsPuppet);
}

// Finds the point of the walked line closest to the other creature and sends the creature sideways
// from there, far enough for both personal spaces. If no such place will do, it is set down behind
// the walker instead. A result of 1 can mean that the other has merely been ordered away, so the
// caller tests the line again.
int CQVSCreature::BumpFriends(CQVSCreature* other, const Vector& to, const Vector& from) {
    CQVSArea* area = GetArea();
    if (area == nullptr || !GetIsCreatureBumpable(other)) {
        return 0;
    }
    const Vector line(to.x - from.x, to.y - from.y, 0.0f);
    const float length2 = line.x * line.x + line.y * line.y;
    float t = 0.0f;
    if (length2 > 0.0f) {
        // Projects the other creature onto the line and clamps to its ends. Walking from (0,0) to
        // (2,0) with the other at (1,0.3) gives 2 / 4 = 0.5, so the nearest point is (1,0).
        t = ((other->m_vPosition.x - from.x) * line.x + (other->m_vPosition.y - from.y) * line.y) / length2;
        t = std::min(1.0f, std::max(0.0f, t));
    }
    const Vector nearest = from + line * t;
    Vector away(other->m_vPosition.x - nearest.x, other->m_vPosition.y - nearest.y, 0.0f);
    // Standing exactly on the line gives no sideways direction, so the left-hand perpendicular is
    // used: a walk along (2,0) pushes towards (0,2).
    if (away.x == 0.0f && away.y == 0.0f) {
        away = Vector(-line.y, line.x, 0.0f);
    }
    // A walk of zero length can leave both components zero, and a zero vector cannot be
    // normalized.
    if (away.x != 0.0f || away.y != 0.0f) {
        away.Normalize();
    }
    CPathfindInformation* theirs = other->m_pcPathfindInformation;
    CPathfindInformation* ours = m_pcPathfindInformation;
    const float theirSpace = theirs != nullptr ? theirs->m_fCreaturePersonalSpace : 0.5f;
    const float ourSpace = ours != nullptr ? ours->m_fCreaturePersonalSpace : 0.5f;
    // With both spaces at 0.5 the distance is 1.1, so the example above, pushed along (0,1), aims
    // at (1,1.1).
    Vector target = nearest + away * (theirSpace + 0.1f + ourSpace);
    target.z = other->m_vPosition.z;
    CQVSArea::SearchState state = CQVSArea::SearchStateFor(theirs);
    const Vector standing = m_vPosition;
    // The searches below run with this creature standing at the nearest point on its line. The
    // real position is put back before the return, so an early exit added in between would leave
    // the creature displaced.
    m_vPosition = Vector(nearest.x, nearest.y, standing.z);
    int moved = 0;
    Vector safe;
    const float radius = theirs != nullptr ? theirs->m_fPersonalSpace : 0.5f;
    // A place that was found must also pass the test from the other's present position to it,
    // within a height band reaching 0.1 below its feet and 0.1 above its walker height.
    if (area->ComputeSafeLocation(target, 5.0f, &state, 0, &safe) &&
        area->NoNonWalkPolysInDoors(other->m_vPosition, safe, other->m_vPosition.z - 0.1f,
                                    other->m_vPosition.z + other->WalkerHeight() + 0.1f, radius, nullptr, nullptr,
                                    0)) {
        // A creature already busy with one of these two actions keeps its orders, and the bump
        // still counts as moved.
        if (!other->HasAction(kSubAreaMoveAction) && !other->HasAction(kSubAreaCheckRadiusAction)) {
            other->ClearAllActions(0);
            other->AddMoveToPointActionToFront(objactions::kNewGroup, safe, area->m_idSelf, INVALID_OBJECT_ID, 1,
                                               0.0f, 0.0f);
        }
        moved = 1;
    } else {
        // The fallback searches from the start of the step, opposite to this creature's facing,
        // and sets the other down there at once instead of letting it walk.
        const Vector back(-m_vOrientation.x, -m_vOrientation.y, 0.0f);
        Vector out;
        if (area->ComputeSafeLocationInDirection(from, back, 4.0f, &state, 0, &out)) {
            other->SetPosition(out, 1, 0, 0);
            moved = 1;
        }
        const int slot = other->GetPartySlot();
        const CServerQelAppServices& services = g_cServerQelAppServices;
        CServerFollowSlot* follow =
            slot >= 0 && services.GetFollowSlot != nullptr ? services.GetFollowSlot(slot) : nullptr;
        // The follow state is reset even if no place was found. A puppet outside the party is left
        // out.
        if (follow != nullptr && other->m_bPartyMember) {
            follow->m_nFollowState = 0;
        }
    }
    m_vPosition = standing;
    return moved;
}

// Reads the sizes from the creature's appearance row, with a fallback for each missing cell or a
// missing table. The order matters because value carries over: with PERSPACE 0.4 and no
// CREPERSPACE or CAMERASPACE, all three spaces become 0.4.
void CQVSCreature::UpdatePersonalSpace() {
    CPathfindInformation* s = m_pcPathfindInformation;
    C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->m_pAppearanceTable
                                                                          : nullptr;
    if (s == nullptr) {
        return;
    }
    float value = 0.6f;
    if (table == nullptr || !table->GetFLOATEntry(m_nAppearance, CQelString("PERSPACE"), &value)) {
        value = 0.6f;
    }
    s->m_fPersonalSpace = value;
    s->ComputeStepTolerance();
    // A missing cell leaves the value just read.
    if (table != nullptr) {
        table->GetFLOATEntry(m_nAppearance, CQelString("CREPERSPACE"), &value);
    }
    s->m_fCreaturePersonalSpace = value;
    if (table == nullptr || !table->GetFLOATEntry(m_nAppearance, CQelString("CAMERASPACE"), &value)) {
        value = s->m_fCreaturePersonalSpace;
    }
    s->m_fCameraSpace = value;
    if (table == nullptr || !table->GetFLOATEntry(m_nAppearance, CQelString("hitdist"), &value)) {
        value = 0.5f;
    }
    s->m_fHitDistance = value;
    if (table == nullptr || !table->GetFLOATEntry(m_nAppearance, CQelString("HEIGHT"), &value)) {
        value = 1.0f;
    }
    s->m_fHeight = value;
}

// Expects a non-null slot. A nonzero result makes the quick walk return at once; 0 lets it go on
// to its arrival and end-of-path checks.
int CQVSCreature::RetargetFollower(CServerFollowSlot* follow) {
    CQVSCreature* leader = GetClientPartyLeader();
    CPathfindInformation* s = m_pcPathfindInformation;
    CQVSArea* area = GetArea();
    if (leader == nullptr || s == nullptr || area == nullptr) {
        return 0;
    }
    if (HasAction(kSubAreaFollowLeaderAction)) {
        const Vector moved = leader->m_vPosition - follow->m_vLeaderPosition;
        // 49 is 7 squared. A leader who has moved by (3,4,0) gives 25 and changes nothing, while
        // (5,5,0) gives 50 and recalculates the goal.
        if (moved.x * moved.x + moved.y * moved.y + moved.z * moved.z < 49.0f) {
            return 0;
        }
        const CServerQelAppServices& services = g_cServerQelAppServices;
        CServerFollowTrail* trail = services.GetFollowTrail != nullptr ? services.GetFollowTrail() : nullptr;
        if (services.RecalculateFollowPoint != nullptr) {
            services.RecalculateFollowPoint();
        }
        if (trail == nullptr) {
            return ACTION_IN_PROGRESS;
        }
        // Read after the recalculation above, so that an index changed by it is the one used.
        const int32_t i = follow->m_nTrailIndex;
        Vector goal = trail->m_vPoints[i] + trail->RotatedOffset(i, follow->m_vFormationOffset);
        goal.z = area->ComputeHeight(goal, 1);
        follow->m_vFollowTargetPoint = goal;
        Vector chosen;
        int use = 0;
        // State 6 heads for the point with its formation offset, state 7 for the bare trail point.
        // Other states record the goal but leave the current walk alone.
        if (follow->m_nFollowState == 6) {
            chosen = goal;
            use = 1;
        } else if (follow->m_nFollowState == 7) {
            chosen = trail->m_vPoints[i];
            use = 1;
        }
        CQVSArea::SearchState state = CQVSArea::SearchStateFor(s);
        CQVSObjectActionNode* move = GetAction(kSubAreaMoveAction);
        if (use && move != nullptr && area->TestSafeLocationPoint(chosen, &state)) {
            s->m_vWalkTarget = chosen;
            const float xyz[3] = {chosen.x, chosen.y, chosen.z};
            for (int k = 0; k < 3; ++k) {
                int32_t bits;
                // The action keeps the coordinates as integer parameters, so the bits of each
                // float are copied, not its value converted: 1.0 becomes 0x3F800000.
                std::memcpy(&bits, &xyz[k], sizeof bits);
                objactions::SetInt(move, k, bits);
            }
            m_nMovementState = -1;
        }
        return ACTION_IN_PROGRESS;
    }
    if (CQVSObjectActionNode* move = GetAction(kSubAreaMoveAction)) {
        // Without a follow action, the walk target is taken again from the pending move action.
        // State 1, which the quick walk sets when it finishes a path, is left as it is.
        if (m_nMovementState != 1) {
            s->m_vWalkTarget = Vector(move->GetFloat(0), move->GetFloat(1), move->GetFloat(2));
            m_nMovementState = -1;
        }
    }
    return 0;
}
