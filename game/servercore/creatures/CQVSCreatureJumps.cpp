// Instant placements (jumps, forced moves), turning to face things, the
// orientation lock, the camera request, random wandering, force following,
// scripted moves and an encounter creature's removal.
#include <cmath>
#include <cstdlib>

#include "CPathfindInformation.h"
#include "CQVSArea.h"
#include "CQVSCombatRound.h"
#include "CQVSAreaOfEffectObject.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSDoor.h"
#include "CQVSEncounter.h"
#include "CQVSForcedAction.h"
#include "CQVSMessage.h"
#include "CQVSModule.h"
#include "CQVSObjectActionHandlersCommon.h"
#include "CQVSPlayer.h"
#include "CQVSWaypoint.h"
#include "CServerAIMaster.h"
#include "CServerPartyFollow.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"

namespace {

// Action numbers under which nodes are queued; InstallJumpHandlers ties those handled here to
// their functions.
constexpr uint32_t kJumpToPoint = 5;
constexpr uint32_t kCheckInterArea = 4;
constexpr uint32_t kFaceObject = 19;
constexpr uint32_t kOrientCamera = 22;
constexpr uint32_t kWaitAction = 30;
constexpr uint32_t kEncounterDestroySelf = 36;
constexpr uint32_t kRandomWalk = 45;
constexpr uint32_t kJumpToObject = 48;
constexpr uint32_t kFacePoint = 49;
constexpr uint32_t kForceFollow = 55;
constexpr uint32_t kCheckForceFollow = 58;
constexpr uint32_t kCombat = 63;
constexpr uint32_t kAreaWait = 60;

CQVSCreature* JumpCreature(CQVSObject* object) {
    return object != nullptr ? object->AsQVSCreature() : nullptr;
}

// The null test comes first, so the result of JumpCreature can be passed in directly. A party
// member with less than one hit point is unfit even when not counted as dead.
int Unfit(CQVSCreature* c) {
    return c == nullptr || c->GetDead() || (c->m_bPartyMember && c->GetCurrentHitPoints(0) < 1);
}

// Drops the height and scales to length 1: (3, 4, 7) becomes (0.6, 0.8, 0). A vector with no
// horizontal part has no direction to scale, so it yields the x axis.
Vector FlatUnit(Vector v) {
    v.z = 0.0f;
    if (v.x == 0.0f && v.y == 0.0f) {
        return Vector(1.0f, 0.0f, 0.0f);
    }
    v.Normalize();
    return v;
}

// The factor is 180 divided by pi. Facing (0, 1) gives 90, and results lie between -180 and 180.
float CreatureJumpsYawDegrees(const Vector& facing) {
    return std::atan2(facing.y, facing.x) * 57.29578f;
}

// Places the creature at the landing point in the area, facing that way.
int Land(CQVSCreature* c, CQVSArea* area, const Vector& point, float radius, int searchOption,
         const Vector& facing, float yawForTrail, int turnAfter) {
    // The creature's own pathfinding record is the workspace for the search, so data from an
    // earlier search is cleared first. It is used without a null test here; both jump handlers
    // check it before calling.
    CPathfindInformation* s = c->m_pcPathfindInformation;
    s->ResetInterTileSearchData();
    s->ResetGridSearchData();
    s->m_oidOwner = c->m_idSelf;
    CQVSArea::SearchState state = CQVSArea::SearchStateFor(s);
    Vector landing;
    // This is the only step that can refuse, and it comes before the creature is changed, so a
    // failed jump leaves it where it stood.
    if (!area->ComputeSafeLocation(point, radius, &state, searchOption, &landing)) {
        s->ResetInterAreaSearchData();
        return 0;
    }
    c->AutoCloseGUIPanels(0);
    // Must come before the move, because it records the present position and orientation as the
    // place where the path was cut.
    c->CutWaypointPath();
    if (c->IsClientPartyLeader()) {
        const CServerQelAppServices& services = g_cServerQelAppServices;
        // A moved party leader restarts the follow trail at the landing point, so the trail does
        // not lead on from the old place.
        if (CServerFollowTrail* trail = services.GetFollowTrail != nullptr ? services.GetFollowTrail() : nullptr) {
            trail->Reset(landing, yawForTrail);
        }
    }
    // The turn is made either before or after the placement, as the caller asks: jumps to an
    // object turn first, jumps to a point turn last.
    if (!turnAfter) {
        c->SetOrientation(facing);
    }
    if (c->GetArea() == area) {
        c->SetPosition(landing, 1, 0, 0);
        c->UpdateSubareasOnJumpPosition(landing, area->m_idSelf, 1);
    } else if (c->m_bPlayerControlled) {
        // A player's creature changing area drops its old sub-areas and gets an area wait at the
        // front of its queue, which holds later actions until the creature has an area. Other
        // creatures have their sub-areas worked out at once.
        c->m_lstSubAreas.SetSize(0);
        c->AddToArea(area, landing.x, landing.y, landing.z, 0, 0);
        objactions::Params none;
        objactions::Front(c, kAreaWait, objactions::kNewGroup, none);
    } else {
        c->AddToArea(area, landing.x, landing.y, landing.z, 0, 0);
        c->UpdateSubareasOnJumpPosition(landing, area->m_idSelf, 1);
    }
    if (turnAfter) {
        c->SetOrientation(facing);
    }
    objactions::Params none;
    // Pushed last, so it runs ahead of an area wait queued above.
    objactions::Front(c, kCheckInterArea, objactions::kNewGroup, none);
    c->m_bJumped = 1;
    return 1;
}

}  // namespace

// Jumps to another object. A waypoint lends its own facing, a door gives a point beside it, and
// for anything else the creature faces along the x axis. The optional second parameter is the
// search option, 1 when absent.
int CQVSCreature::AIActionJumpToObject(CQVSObject* object, CQVSObjectActionNode* node) {
    CQVSCreature* c = JumpCreature(object);
    if (Unfit(c) || c->m_pcPathfindInformation == nullptr) {
        return ACTION_FAILED;
    }
    CQVSObject* target = c->LookUpServerObject(static_cast<uint32_t>(node->GetInteger(0)));
    if (target == nullptr) {
        return ACTION_FAILED;
    }
    Vector point = target->m_vPosition;
    Vector facing(1.0f, 0.0f, 0.0f);
    if (target->AsQVSWaypoint() != nullptr) {
        facing = FlatUnit(target->m_vOrientation);
    } else if (CQVSDoor* door = target->AsQVSDoor()) {
        // A point behind the door picks the action point on that side. The landing point is then
        // moved further back by twice the creature's personal space, so a space of 0.5 adds 1.0,
        // and the creature faces away from the door.
        const Vector behind = door->m_vPosition - door->m_vOrientation;
        const Vector action = door->GetNearestActionPoint(behind, 0);
        const float back = 2.0f * c->m_pcPathfindInformation->m_fCreaturePersonalSpace;
        point = action - door->m_vOrientation * back;
        facing = FlatUnit(point - door->m_vPosition);
    }
    CQVSArea* area = target->GetArea();
    // A creature without an area may still have a pending client area. The jump then goes to that
    // area and to the pending position, since the current position does not belong to it.
    if (area == nullptr) {
        CQVSCreature* other = target->AsQVSCreature();
        CGameObject* pending = other != nullptr ? c->LookUp(other->m_oidPendingClientArea) : nullptr;
        area = pending != nullptr ? pending->AsQVSArea() : nullptr;
        if (area != nullptr) {
            point = other->m_vPendingClientPosition;
        }
    }
    if (area == nullptr) {
        return ACTION_FAILED;
    }
    const int option = node->m_nNumParams > 1 ? node->GetInteger(1) : 1;
    // The trail gets the yaw the creature has now, not the facing it will land with.
    return Land(c, area, point, 20.0f, option, facing, CreatureJumpsYawDegrees(c->m_vOrientation), 0)
               ? ACTION_COMPLETE
               : ACTION_FAILED;
}

// Jumps to a point in a named area. Parameters 0 to 2 are the point, 3 the area, 4 the search
// option and 5 the search radius. The last two may be absent and default to 1 and 20.
int CQVSCreature::AIActionJumpToPoint(CQVSObject* object, CQVSObjectActionNode* node) {
    CQVSCreature* c = JumpCreature(object);
    if (Unfit(c) || c->m_pcPathfindInformation == nullptr) {
        return ACTION_FAILED;
    }
    if (c->GetArea() == nullptr) {
        CServerQelAppInternal* server = Server();
        CQVSModule* module = server != nullptr ? server->GetModule() : nullptr;
        // A creature without an area may be in the module's limbo; it is taken out before it is
        // placed in an area.
        if (module != nullptr && module->IsObjectInLimbo(c->m_idSelf)) {
            module->RemoveObjectFromLimbo(c->m_idSelf);
        }
    }
    CGameObject* found = c->LookUp(static_cast<uint32_t>(node->GetInteger(3)));
    CQVSArea* area = found != nullptr ? found->AsQVSArea() : nullptr;
    if (area == nullptr) {
        return ACTION_FAILED;
    }
    const Vector point(node->GetFloat(0), node->GetFloat(1), node->GetFloat(2));
    const int option = node->m_nNumParams > 4 ? node->GetInteger(4) : 1;
    const float radius = node->m_nNumParams > 5 ? node->GetFloat(5) : 20.0f;
    Vector facing = c->m_vOrientation;
    if (node->m_nNumParams >= 7) {
        facing = FlatUnit(Vector(node->GetFloat(6), node->GetFloat(7), 0.0f));
    }
    return Land(c, area, point, radius, option != 0, facing, CreatureJumpsYawDegrees(facing), 1)
               ? ACTION_COMPLETE
               : ACTION_FAILED;
}

// Reports progress until the creature has an area, which keeps the actions behind it waiting. It
// fails for a creature that no player controls.
int CQVSCreature::AIActionAreaWait(CQVSObject* object, CQVSObjectActionNode*) {
    CQVSCreature* c = JumpCreature(object);
    if (c == nullptr || !c->m_bPlayerControlled) {
        return ACTION_FAILED;
    }
    return c->GetArea() != nullptr ? ACTION_COMPLETE : ACTION_IN_PROGRESS;
}

// Carries out a forced move at once: it builds a node on the stack and calls the jump handler
// directly instead of queueing. The return value says only that there was a request; a jump that
// fails still returns 1.
int CQVSCreature::ForceMoveToPoint(CQVSForcedAction* forced) {
    if (forced == nullptr) {
        return 0;
    }
    // With no target object the move goes to the stored point and area, otherwise to the object.
    // The same test chooses the parameters and the handler below, so the three must stay in step.
    CQVSObjectActionNode node(forced->m_oidTarget == INVALID_OBJECT_ID ? kJumpToPoint : kJumpToObject);
    node.m_nGroupActionId = forced->m_nGroupId;
    node.m_bInterruptable = 1;
    objactions::Params p;
    if (forced->m_oidTarget == INVALID_OBJECT_ID) {
        p.Float(forced->m_vTarget.x);
        p.Float(forced->m_vTarget.y);
        p.Float(forced->m_vTarget.z);
        p.Object(forced->m_oidTargetArea);
        p.Int(1);
        p.Float(1.0f);
        p.Float(0.0f);
    } else {
        p.Object(forced->m_oidTarget);
        p.Int(1);
    }
    for (int i = 0; i < p.count; ++i) {
        AddActionNodeParameter(&node, i, p.types[i], p.values[i]);
    }
    if (forced->m_oidTarget == INVALID_OBJECT_ID) {
        AIActionJumpToPoint(this, &node);
    } else {
        AIActionJumpToObject(this, &node);
    }
    return 1;
}

// Works out which sub-areas hold the creature at its new point and passes on the changes. An
// invalid or unknown area counts as being in none, so the creature leaves those it was in.
int CQVSCreature::UpdateSubareasOnJumpPosition(const Vector& point, uint64_t areaId, int) {
    CGameObject* found = LookUp(areaId);
    CQVSArea* area = areaId != INVALID_OBJECT_ID && found != nullptr ? found->AsQVSArea() : nullptr;
    CQelArrayList<uint64_t> nowInside;
    if (area != nullptr) {
        area->InSubAreas(point, &nowInside);
    }
    for (int i = 0; i < m_lstAttachedAreaOfEffects.m_nCount; ++i) {
        CQVSObject* attached = LookUpServerObject(m_lstAttachedAreaOfEffects[i]);
        CQVSAreaOfEffectObject* effect = attached != nullptr ? attached->AsQVSAreaOfEffectObject() : nullptr;
        if (effect != nullptr) {
            // Effects attached to the creature travel with it. InSubAreas ran before they moved,
            // so each is added by hand, unless it was already found, to avoid a double entry.
            effect->JumpToPoint(area, point);
            if (!nowInside.Contains(effect->m_idSelf)) {
                nowInside.Add(effect->m_idSelf);
            }
        }
    }
    if (nowInside.m_nCount == 0 && m_lstSubAreas.m_nCount == 0) {
        return 0;
    }
    // The old list must stay in m_lstSubAreas during this call so that old and new can be
    // compared. It is replaced only if the changes were handled.
    if (HandleSubAreaStateChanges(&nowInside, nullptr, 0, 1)) {
        m_lstSubAreas = nowInside;
        return 1;
    }
    return 0;
}

void CQVSCreature::CutWaypointPath() {
    CPathfindInformation* s = m_pcPathfindInformation;
    if (s == nullptr) {
        return;
    }
    s->m_bCut = 1;
    ++s->m_nCutCounter;
    s->m_nCutValue = 0;
    // Half of the entries still ahead: with 10 entries and the current one at 4, the result is 3.
    s->m_nCutWayPointsLeft = (s->m_nWayPoints - s->m_nCurrentWayPoint) / 2;
    s->m_vCutPosition = m_vPosition;
    s->m_vCutOrientation = m_vOrientation;
}

// Sets or, with the invalid id, releases the object the creature keeps facing. Unless forced, a
// dead creature or a party member without hit points keeps its present lock.
void CQVSCreature::SetLockOrientationToObject(uint64_t objectId, int force) {
    if (!force && (GetDead() || (m_bPartyMember && GetCurrentHitPoints(0) < 1))) {
        return;
    }
    // On release the creature turns once more towards the object it was locked to, so it ends up
    // facing where that object is now. A lock on itself gives no direction and is left out.
    if (objectId == INVALID_OBJECT_ID && m_oidLockOrientationToObject != INVALID_OBJECT_ID &&
        m_oidLockOrientationToObject != m_idSelf) {
        CQVSObject* locked = LookUpServerObject(m_oidLockOrientationToObject);
        if (locked != nullptr && locked->m_nObjectType > CGameObject::OBJECT_TYPE_AREA) {
            Vector towards = locked->m_vPosition - m_vPosition;
            // A zero vector cannot be normalized, so the orientation is kept when both stand on
            // the same spot.
            if (towards.x != 0.0f || towards.y != 0.0f || towards.z != 0.0f) {
                towards.Normalize();
                SetOrientation(towards);
            }
        }
    }
    m_oidLockOrientationToObject = objectId;
}

namespace {

int FaceTowards(CQVSCreature* c, const Vector& point) {
    const float dx = point.x - c->m_vPosition.x;
    const float dy = point.y - c->m_vPosition.y;
    // The limit is on the squared distance, about 0.003 units. Nearer than that the orientation
    // stays as it is; otherwise FlatUnit would turn the creature to the x axis for a point right
    // under it. The action still counts as complete.
    if (dx * dx + dy * dy >= 0.00001f) {
        c->SetOrientation(FlatUnit(Vector(dx, dy, 0.0f)));
    }
    return CQVSObject::ACTION_COMPLETE;
}

}  // namespace

int CQVSCreature::AIActionChangeFacingObject(CQVSObject* object, CQVSObjectActionNode* node) {
    CQVSCreature* c = JumpCreature(object);
    if (Unfit(c)) {
        return ACTION_FAILED;
    }
    CQVSObject* target = c->LookUpServerObject(static_cast<uint32_t>(node->GetInteger(0)));
    // The target must share the creature's area, since positions in different areas cannot be
    // compared.
    if (target == nullptr || target->m_nObjectType <= CGameObject::OBJECT_TYPE_AREA ||
        target->GetArea() != c->GetArea()) {
        return ACTION_FAILED;
    }
    return FaceTowards(c, target->m_vPosition);
}

int CQVSCreature::AIActionChangeFacingPoint(CQVSObject* object, CQVSObjectActionNode* node) {
    CQVSCreature* c = JumpCreature(object);
    if (Unfit(c)) {
        return ACTION_FAILED;
    }
    return FaceTowards(c, Vector(node->GetFloat(0), node->GetFloat(1), 0.0f));
}

// Makes one wandering step and puts itself back in the queue, so the creature wanders until its
// actions are cleared or the handler fails. The pushes go to the front, so the move runs first,
// then the wait, then this node again.
int CQVSCreature::AIActionRandomWalk(CQVSObject* object, CQVSObjectActionNode* node) {
    CQVSCreature* c = JumpCreature(object);
    if (Unfit(c)) {
        return ACTION_FAILED;
    }
    const uint64_t areaId = static_cast<uint32_t>(node->GetInteger(3));
    CGameObject* found = c->LookUp(areaId);
    CQVSArea* area = found != nullptr ? found->AsQVSArea() : nullptr;
    if (area == nullptr) {
        return ACTION_FAILED;
    }
    // The queue is emptied before anything is pushed; clearing it later would remove the new steps
    // too.
    c->ClearAllActions(0);
    objactions::FrontAgain(c, node, node->m_nGroupActionId);
    objactions::Params wait;
    // Below AI level 1 the creature only waits, and for longer: no goal is searched for.
    wait.Float(c->m_nAILevel < 1 ? 15.0f : 3.0f);
    objactions::Front(c, kWaitAction, node->m_nGroupActionId, wait);
    if (c->m_nAILevel < 1) {
        return ACTION_COMPLETE;
    }
    const Vector centre(node->GetFloat(0), node->GetFloat(1), node->GetFloat(2));
    // Each offset is a whole number from -7 to 7, added to the centre in the node and not to the
    // creature's position, so repeated steps do not drift away.
    Vector goal(centre.x + static_cast<float>(std::rand() % 15 - 7), centre.y + static_cast<float>(std::rand() % 15 - 7),
                0.0f);
    goal.z = area->ComputeHeight(goal, 1);
    CQVSArea::SearchState state = CQVSArea::SearchStateFor(c->m_pcPathfindInformation);
    // The area's search state is swapped for the creature's during the tests and must be put back.
    // The loop therefore leaves with break and not with return.
    CQVSArea::SearchState* saved = area->m_pCurrentSearchState;
    area->m_pCurrentSearchState = &state;
    Vector direction(goal.x - c->m_vPosition.x, goal.y - c->m_vPosition.y, 0.0f);
    const float full = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    // When the goal is the creature's own spot the direction stays zero, and the loop is not
    // entered because the distance is under 1.
    if (full > 0.0f) {
        direction = direction * (1.0f / full);
    }
    float distance = full;
    // Looks for a clear straight line, shortening by 0.75 each time. With a full distance of 5 it
    // tries 5, 4.25, 3.5, 2.75 and 2; then 1.25 is under 0.3 of the full length (1.5), so it
    // returns to 5. The limit of 22 ends the search, and without a clear line the creature just
    // waits.
    for (int tries = 0; tries < 22 && distance >= 1.0f; ++tries) {
        Vector end = c->m_vPosition + direction * distance;
        end.z = area->ComputeHeight(end, 1);
        if (area->TestDirectLine(c->m_vPosition, end, c->PersonalSpace(), c->WalkerHeight(), nullptr) == 1) {
            MoveRequest move;
            move.m_nGroup = node->m_nGroupActionId;
            move.m_vTarget = end;
            move.m_oidArea = areaId;
            move.m_bMoveAway = 1;
            c->AddMoveToPointActionToFront(move);
            break;
        }
        distance -= 0.75f;
        if (distance < 0.3f * full) {
            distance = full;
        }
    }
    area->m_pCurrentSearchState = saved;
    return ACTION_COMPLETE;
}

int CQVSCreature::AIActionEncounterCreatureDestroySelf(CQVSObject* object, CQVSObjectActionNode*) {
    CQVSCreature* c = JumpCreature(object);
    if (Unfit(c)) {
        return ACTION_FAILED;
    }
    CQVSObject* found = c->LookUpServerObject(c->m_oidEncounter);
    if (CQVSEncounter* encounter = found != nullptr ? found->AsQVSEncounter() : nullptr) {
        const float rating = c->m_pStats != nullptr ? c->m_pStats->m_fChallengeRating : 0.0f;
        // The encounter's active count is lowered now, not when the creature finally goes, and the
        // flag records that this has been done. Without stats the rating passed is 0.
        encounter->RemoveFromActiveCreatureCount(rating, 0);
        c->m_bRemovedFromEncounter = 1;
    }
    // The destroy event is posted with a delay, and the creature takes no commands in the
    // meantime.
    PostAIEvent(5000, c->m_idSelf, c->m_idSelf, CServerAIMaster::EVENT_DESTROY_OBJECT, nullptr);
    c->m_bCommandable = 0;
    return ACTION_COMPLETE;
}

int CQVSCreature::AIActionOrientCamera(CQVSObject* object, CQVSObjectActionNode* node) {
    CQVSCreature* c = JumpCreature(object);
    if (Unfit(c)) {
        return ACTION_FAILED;
    }
    CQVSPlayer* player = c->GetControllingPlayer();
    CServerQelAppInternal* server = Server();
    // Without a controlling player there is no camera to turn, and the action simply completes.
    if (player != nullptr && server != nullptr && server->m_pQVSMessage != nullptr) {
        server->m_pQVSMessage->SendServerToPlayerCamera_ChangeLocation(
            player, static_cast<uint8_t>(node->GetInteger(0)), node->GetFloat(1), node->GetFloat(2),
            node->GetFloat(3), static_cast<uint8_t>(node->GetInteger(4)));
    }
    return ACTION_COMPLETE;
}

namespace {

// The order here is the one AIActionForceFollowObject reads by index. The last point is the
// formation point of the previous round, which the next round measures against; its height is not
// kept.
void QueueForceFollow(CQVSCreature* c, uint64_t targetId, int32_t run, float offsetX, float offsetY, int32_t settled,
                      const Vector& lastPoint) {
    objactions::Params p;
    p.Object(targetId);
    p.Int(run);
    p.Float(offsetX);
    p.Float(offsetY);
    p.Int(settled);
    p.Float(lastPoint.x);
    p.Float(lastPoint.y);
    objactions::Front(c, kForceFollow, objactions::kNewGroup, p);
}

}  // namespace

// Follows a target by queueing a move, a wait and a new follow action, round after round. It
// fails, and so ends the chain, when the creature is unfit or the target is gone.
int CQVSCreature::AIActionForceFollowObject(CQVSObject* object, CQVSObjectActionNode* node) {
    CQVSCreature* c = JumpCreature(object);
    if (Unfit(c)) {
        return ACTION_FAILED;
    }
    const uint64_t targetId = static_cast<uint32_t>(node->GetInteger(0));
    CQVSObject* target = c->LookUpServerObject(targetId);
    if (target == nullptr) {
        return ACTION_FAILED;
    }
    const int32_t run = node->GetInteger(1);
    const Vector offset(node->GetFloat(2), node->GetFloat(3), 0.0f);
    int32_t settled = node->GetInteger(4);
    const Vector point = FormationPoint(target, offset);
    // How far the formation point has moved on the ground since the last round, not how far the
    // creature is from it.
    const float d = std::hypot(point.x - node->GetFloat(5), point.y - node->GetFloat(6));
    if (!settled) {
        // A point that moved 0.1 or less counts as settled, and the next round may then stand
        // still.
        settled = d <= 0.1f;
    } else {
        const CServerQelAppServices& services = g_cServerQelAppServices;
        const float range = services.GetFollowRange != nullptr ? services.GetFollowRange() : 5.0f;
        // Once settled, the creature stays put until the point has moved by the follow range. With
        // a range of 5, a shift of 3 keeps it waiting and a shift of 5.2 sets it off again.
        if (d < range) {
            return ACTION_IN_PROGRESS;
        }
        settled = 0;
    }
    // The new follow action is pushed first so that it runs last, after the move and the short
    // wait. It belongs to a new group, while the move and wait keep this node's group.
    QueueForceFollow(c, targetId, run, offset.x, offset.y, settled, point);
    objactions::Params wait;
    // Party members check again sooner than others.
    wait.Float(c->m_bPartyMember ? 0.1f : 0.25f);
    objactions::Front(c, kWaitAction, node->m_nGroupActionId, wait);
    MoveRequest move;
    move.m_nGroup = node->m_nGroupActionId;
    move.m_vTarget = point;
    move.m_oidArea = target->GetAreaId();
    move.m_oidTarget = targetId;
    move.m_nRun = run;
    move.m_vFormationOffset = offset;
    c->AddMoveToPointActionToFront(move);
    return ACTION_COMPLETE;
}

// Puts itself back and places a fresh follow action in front. As that action keeps renewing
// itself, this one comes round only when the following has ended, and then starts it again from
// the creature's present position.
int CQVSCreature::AIActionCheckForceFollowObject(CQVSObject* object, CQVSObjectActionNode* node) {
    CQVSCreature* c = JumpCreature(object);
    if (Unfit(c)) {
        return ACTION_FAILED;
    }
    objactions::FrontAgain(c, node, objactions::kNewGroup);
    QueueForceFollow(c, static_cast<uint32_t>(node->GetInteger(0)), node->GetInteger(1), node->GetFloat(2),
                     node->GetFloat(3), 0, c->m_vPosition);
    return ACTION_COMPLETE;
}

// Hands the move to the combat round, if there is one, and sees that a combat action is queued. An
// existing combat action is reused, so repeated calls add moves without piling up more of them.
int CQVSCreature::AddCutsceneMoveActions(uint64_t targetId, int32_t value, const Vector& position) {
    if (m_pcCombatRound != nullptr) {
        m_pcCombatRound->AddCutsceneMoveActions(targetId, position, value);
    }
    if (!m_bCombatState) {
        ActionManager(4);
    }
    if (!HasAction(kCombat)) {
        objactions::Params p;
        p.Int(1);
        objactions::Back(this, kCombat, objactions::kNewGroup, p);
    }
    return 1;
}

// Queued nodes reach their handlers through this table, so it must be filled before such actions
// run. A changed parameter order has to be changed in the handler and in every place that queues
// that number.
void CQVSCreature::InstallJumpHandlers() {
    SetActionHandler(kJumpToPoint, AIActionJumpToPoint);
    SetActionHandler(kFaceObject, AIActionChangeFacingObject);
    SetActionHandler(kEncounterDestroySelf, AIActionEncounterCreatureDestroySelf);
    SetActionHandler(kRandomWalk, AIActionRandomWalk);
    SetActionHandler(kJumpToObject, AIActionJumpToObject);
    SetActionHandler(kFacePoint, AIActionChangeFacingPoint);
    SetActionHandler(kAreaWait, AIActionAreaWait);
    SetActionHandler(kOrientCamera, AIActionOrientCamera);
    SetActionHandler(kForceFollow, AIActionForceFollowObject);
    SetActionHandler(kCheckForceFollow, AIActionCheckForceFollowObject);
}
