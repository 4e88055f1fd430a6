// Movement commands: the caller walks to a point or an object, away from
// either, follows, walks at random and jumps, all queued on its action
// queue; and turns at once to a direction, a point or away from an object.
#include <algorithm>
#include <cmath>

#include "CGameObject.h"
#include "CQVSArea.h"
#include "CQVSClientTwinServices.h"
#include "CQVSCreature.h"
#include "CQVSObject.h"
#include "CQVSObjectActionHandlersCommon.h"
#include "CQVSPlaceable.h"
#include "CQVVirtualMachineCommands.h"
#include "CScriptLocation.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"
#include "CVirtualMachine.h"

namespace {

const uint32_t kMovementInvalid = CVirtualMachineCmdImplementer::kInvalidObjectId;
const uint16_t kMovementNewGroup = objactions::kNewGroup;
// An action queued under this group belongs with the action queued before it, while the new-group
// value starts a fresh unit. The follow-up checks below use it so that they stay tied to their
// move.
const uint16_t kMovementCurrentGroup = objactions::kCurrentGroup;
const float kMoveAwayRadius = 40.0f;
// Given to the two forced moves when the script passes no timeout of its own; the plain moves pass
// 0 instead.
const float kForcedMoveTimeout = 30.0f;
const float kDefaultUseRange = 0.5f;
const float kJumpRange = 20.0f;
// Pi divided by 180, so 90 degrees becomes about 1.5708 radians.
const float kMovementDegreesToRadians = 0.017453292f;
const int32_t kMoveAwayTries = 10;
// One handler serves two or more commands, and these numbers pick the branch inside it. The
// sibling numbers, such as 21 and 214, are not compared anywhere; they are simply the other case.
const int kCommandForceMoveToPoint = 382;
const int kCommandForceMoveToObject = 383;
const int kCommandJumpToPointAtFront = 313;
const int kCommandJumpToObjectAtFront = 385;
const int kCommandSetFacingPoint = 143;

// These numbers are stored in the queue as the action type, so changing one here queues a
// different action.
enum MoveAction : uint32_t {
    ACTION_JUMP_TO_POINT = 5,
    ACTION_CHECK_MOVE_AWAY_FROM_OBJECT = 3,
    ACTION_CHECK_MOVE_AWAY_FROM_LOCATION = 44,
    ACTION_RANDOM_WALK = 45,
    ACTION_JUMP_TO_OBJECT = 48,
    ACTION_FORCE_FOLLOW_OBJECT = 55,
    ACTION_CHECK_FORCE_FOLLOW_OBJECT = 58,
    ACTION_PARTY_FOLLOW_LEADER = 61,
    ACTION_FOLLOW_OWNER = 70
};

// Stays squared to spare a root, so compare it with a squared range: a range of 40 is tested as
// 1600. Measured against the zero vector it gives the squared length of a direction, which is how
// the two facing commands use it.
float DistanceSquared(const Vector& a, const Vector& b) {
    const float x = a.x - b.x;
    const float y = a.y - b.y;
    const float z = a.z - b.z;
    return x * x + y * y + z * z;
}

// Pops a location; null when the pop fails. The caller destroys it.
CScriptLocation* MovementPopLocation() {
    void* structure = nullptr;
    if (!g_pVirtualMachine->StackPopEngineStructure(CQVVirtualMachineCommands::STRUCTURE_LOCATION, &structure)) {
        return nullptr;
    }
    // A pop that succeeds without a structure yields a default location, so for callers null means
    // a failed pop and nothing else. Either way the result is theirs to delete on each path out.
    return structure != nullptr ? static_cast<CScriptLocation*>(structure) : new CScriptLocation();
}

// A commandable creature standing in an area; null for anything else.
CQVSCreature* CommandableInArea(CQVSCreature* creature) {
    // Null passes straight through, so the result of ValidCallerCreature can be handed in
    // untested.
    return creature != nullptr && creature->m_bCommandable && creature->GetArea() != nullptr ? creature : nullptr;
}

void Queue(CQVSObject* object, uint32_t type, uint16_t group, const objactions::Params& p, int front) {
    if (front) {
        objactions::Front(object, type, group, p);
    } else {
        objactions::Back(object, type, group, p);
    }
}

}  // namespace

CQVSCreature* CQVVirtualMachineCommands::ValidCallerCreature() {
    // The flag must equal 1 before the caller is looked up at all. A caller that is not a creature
    // also ends as null, so users of this method have one test to make.
    CQVSObject* caller = m_bValidObjectRunScript == 1 ? CallerObject() : nullptr;
    return caller != nullptr ? caller->AsQVSCreature() : nullptr;
}

// 21 MoveToPoint; 382 ForceMoveToPoint, with a timeout after which the
// creature is placed at the point.
int CQVVirtualMachineCommands::ExecuteCommandMoveToPoint(int command, int argumentCount) {
    CScriptLocation* location = MovementPopLocation();
    if (location == nullptr) {
        return kPopFailed;
    }
    int32_t run = 0;
    float timeout = command == kCommandForceMoveToPoint ? kForcedMoveTimeout : 0.0f;
    // The count is tested before each pop, because popping an argument that was not passed would
    // take a value belonging to something else on the stack. The location is already owned here,
    // so this failure path has to free it.
    if ((argumentCount >= 2 && !g_pVirtualMachine->StackPopInteger(&run)) ||
        (command == kCommandForceMoveToPoint && argumentCount >= 3 && !g_pVirtualMachine->StackPopFloat(&timeout))) {
        delete location;
        return kPopFailed;
    }
    // By now the arguments are off the stack, so a caller that cannot move still leaves the stack
    // balanced and the command returns 0 as a success with nothing queued.
    if (CQVSCreature* creature = CommandableInArea(ValidCallerCreature())) {
        // Only the position is used from the location; the area is the creature's own. The invalid
        // id says that the move aims at a point and not at an object.
        creature->AddMoveToPointAction(kMovementNewGroup, location->m_vPosition, creature->GetAreaId(),
                                       kMovementInvalid, run, 0.0f, timeout);
    }
    delete location;
    return 0;
}

// 22 MoveToObject; 383 ForceMoveToObject.
int CQVVirtualMachineCommands::ExecuteCommandMoveToObject(int command, int argumentCount) {
    uint32_t targetId = kMovementInvalid;
    int32_t run = 0;
    float range = 1.0f;
    float timeout = command == kCommandForceMoveToObject ? kForcedMoveTimeout : 0.0f;
    if (!g_pVirtualMachine->StackPopObject(&targetId) ||
        (argumentCount >= 2 && !g_pVirtualMachine->StackPopInteger(&run)) ||
        (argumentCount >= 3 && !g_pVirtualMachine->StackPopFloat(&range)) ||
        (command == kCommandForceMoveToObject && argumentCount >= 4 && !g_pVirtualMachine->StackPopFloat(&timeout))) {
        return kPopFailed;
    }
    CQVSCreature* creature = ValidCallerCreature();
    CQVSObject* target = PlacedObject(targetId);
    if (creature == nullptr || target == nullptr || !creature->m_bCommandable) {
        return 0;
    }
    // The starting use range of 0.5 stands if the call leaves it alone. The larger of the two
    // ranges wins: a script range of 1.0 against a use range of 2.5 stops the creature at 2.5,
    // while a use range of 0.5 leaves 1.0.
    Vector usePoint;
    float useRange = kDefaultUseRange;
    creature->GetUseRange(targetId, &usePoint, &useRange, 0, 0);
    range = std::max(range, useRange);
    if (target->GetArea() == nullptr) {
        return 0;
    }
    creature->AddMoveToPointAction(kMovementNewGroup, target->m_vPosition, target->GetAreaId(), targetId, run,
                                   range, timeout);
    // The check goes behind the move in the same group and carries the widened range, so it judges
    // arrival by the distance the move was given. Parameters are read by position, so their order
    // must be kept.
    objactions::Params check;
    check.Object(targetId);
    check.Int(run);
    check.Float(range);
    check.Float(range);
    check.Int(1);
    objactions::Back(creature, objactions::ACTION_CHECK_MOVE_TO_OBJECT_RADIUS, kMovementCurrentGroup, check);
    CQVSPlaceable* placeable = target->AsQVSPlaceable();
    // For a placeable marked for precise use, a turn toward it is added as the last step of the
    // group, after the move and its check.
    if (placeable != nullptr && placeable->m_bPreciseUse) {
        objactions::Params face;
        face.Object(targetId);
        objactions::Back(creature, objactions::ACTION_CHANGE_FACING_OBJECT, kMovementCurrentGroup, face);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandActionMoveAwayFromLocation(int, int argumentCount) {
    CScriptLocation* location = MovementPopLocation();
    if (location == nullptr) {
        return kPopFailed;
    }
    int32_t run = 0;
    float distance = kMoveAwayRadius;
    if ((argumentCount >= 2 && !g_pVirtualMachine->StackPopInteger(&run)) ||
        (argumentCount >= 3 && !g_pVirtualMachine->StackPopFloat(&distance))) {
        delete location;
        return kPopFailed;
    }
    CQVSCreature* creature = CommandableInArea(ValidCallerCreature());
    // Copied out before the location is deleted, since the distance test, the away vector and the
    // check below all still need it.
    const Vector from = location->m_vPosition;
    delete location;
    // A creature already farther off than the distance has nothing to do. With the default of 40
    // the limit is 1600: standing 50 away gives 2500 and returns, standing 30 away gives 900 and
    // moves.
    if (creature == nullptr || distance * distance < DistanceSquared(creature->m_vPosition, from)) {
        return 0;
    }
    CQVSArea* area = creature->GetArea();
    // The search state is built from the creature's own pathfinding data, then passed by address
    // to the area's computation of the point to flee to.
    CQVSArea::SearchState state = CQVSArea::SearchStateFor(creature->m_pcPathfindInformation);
    CQVSCreature::MoveRequest move;
    move.m_nGroup = kMovementNewGroup;
    move.m_vTarget = area->ComputeAwayVector(creature->m_vPosition, from, distance, &state);
    move.m_oidArea = area->m_idSelf;
    move.m_nRun = run;
    move.m_bMoveAway = 1;
    creature->AddMoveToPointAction(move);
    // The check shares the move's group and carries the point fled from, the distance and the
    // number of tries, because the location itself no longer exists when the queue reaches it.
    objactions::Params check;
    check.Float(from.x);
    check.Float(from.y);
    check.Float(from.z);
    check.Int(run);
    check.Float(distance);
    check.Int(kMoveAwayTries);
    objactions::Back(creature, ACTION_CHECK_MOVE_AWAY_FROM_LOCATION, kMovementCurrentGroup, check);
    return 0;
}

// Joins the caller's current group: the move itself is queued by the check
// when it runs.
int CQVVirtualMachineCommands::ExecuteCommandMoveAwayFromObject(int, int argumentCount) {
    uint32_t targetId = kMovementInvalid;
    int32_t run = 0;
    float distance = kMoveAwayRadius;
    if (!g_pVirtualMachine->StackPopObject(&targetId) ||
        (argumentCount >= 2 && !g_pVirtualMachine->StackPopInteger(&run)) ||
        (argumentCount >= 3 && !g_pVirtualMachine->StackPopFloat(&distance))) {
        return kPopFailed;
    }
    CQVSCreature* creature = ValidCallerCreature();
    if (creature == nullptr || !creature->m_bCommandable || PlacedObject(targetId) == nullptr) {
        return 0;
    }
    // Only the target's id is stored, not its position, so nothing about where the target stands
    // is fixed at this moment.
    objactions::Params check;
    check.Object(targetId);
    check.Int(run);
    check.Float(distance);
    check.Int(kMoveAwayTries);
    objactions::Back(creature, ACTION_CHECK_MOVE_AWAY_FROM_OBJECT, kMovementCurrentGroup, check);
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandActionFollowObject(int, int) {
    uint32_t targetId = kMovementInvalid;
    float distance = 0.0f;
    if (!g_pVirtualMachine->StackPopObject(&targetId) || !g_pVirtualMachine->StackPopFloat(&distance)) {
        return kPopFailed;
    }
    CQVSObject* target = PlacedObject(targetId);
    CQVSObject* caller = CallerObject();
    CQVSCreature* creature = caller != nullptr ? caller->AsQVSCreature() : nullptr;
    if (target == nullptr || creature == nullptr) {
        return 0;
    }
    // The point lies ahead of the target along its facing: a target at (10, 5) facing (1, 0) with
    // a distance of 2 gives (12, 5). A negative distance would put it behind.
    Vector point = target->m_vPosition + target->m_vOrientation * distance;
    // A creature holding a party slot goes to its place in the party formation instead, and the
    // distance from the script then has no effect. A negative slot, a missing service or a failed
    // lookup keeps the computed point.
    const int slot = creature->GetPartySlot();
    CServerPartySlot member;
    if (slot >= 0 && g_cServerQelAppServices.GetPartySlot != nullptr &&
        g_cServerQelAppServices.GetPartySlot(slot, &member)) {
        point = member.m_vPartyPosition;
    }
    // Besides the goal, the follow action records where the creature stood when it was queued.
    objactions::Params follow;
    follow.Object(targetId);
    follow.Int(1);
    follow.Float(point.x);
    follow.Float(point.y);
    follow.Int(0);
    follow.Float(creature->m_vPosition.x);
    follow.Float(creature->m_vPosition.y);
    objactions::Back(creature, ACTION_FORCE_FOLLOW_OBJECT, kMovementNewGroup, follow);
    objactions::Params check;
    check.Object(targetId);
    check.Int(1);
    check.Float(point.x);
    check.Float(point.y);
    // Unlike the checks of the move commands, this one is queued under the new-group value, so it
    // does not join the follow action's group.
    objactions::Back(creature, ACTION_CHECK_FORCE_FOLLOW_OBJECT, kMovementNewGroup, check);
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandActionFollowLeader(int, int) {
    CQVSObject* caller = CallerObject();
    CQVSCreature* creature = caller != nullptr ? caller->AsQVSCreature() : nullptr;
    // Membership of the party is required, and the commandable flag must be exactly 1. The command
    // takes no arguments, so there is nothing to pop on either path.
    if (creature != nullptr && creature->m_bPartyMember && creature->m_bCommandable == 1) {
        objactions::Params none;
        objactions::Back(creature, ACTION_PARTY_FOLLOW_LEADER, kMovementNewGroup, none);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandActionFollowOwner(int, int) {
    float distance = 0.0f;
    if (!g_pVirtualMachine->StackPopFloat(&distance)) {
        return kPopFailed;
    }
    CQVSObject* caller = CallerObject();
    CQVSCreature* creature = caller != nullptr ? caller->AsQVSCreature() : nullptr;
    // The distance has been popped before this test, so a caller that is not a puppet still uses
    // up its argument.
    if (creature != nullptr && creature->m_bIsPuppet && creature->m_bCommandable == 1) {
        objactions::Params follow;
        follow.Float(distance);
        objactions::Back(creature, ACTION_FOLLOW_OWNER, kMovementNewGroup, follow);
    }
    return 0;
}

// Any commandable object standing in an area walks at random.
int CQVVirtualMachineCommands::ExecuteCommandActionRandomWalk(int, int) {
    CQVSObject* caller = m_bValidObjectRunScript == 1 ? CallerObject() : nullptr;
    if (caller == nullptr || !caller->m_bCommandable || caller->GetArea() == nullptr) {
        return 0;
    }
    // Position and area are taken now, so the walk carries the spot where the caller stood when
    // the command ran, even if earlier actions in the queue move it first.
    objactions::Params walk;
    walk.Float(caller->m_vPosition.x);
    walk.Float(caller->m_vPosition.y);
    walk.Float(caller->m_vPosition.z);
    walk.Object(caller->GetAreaId());
    objactions::Back(caller, ACTION_RANDOM_WALK, kMovementNewGroup, walk);
    return 0;
}

// 214 appends the jump, 313 puts it at the head of the queue.
int CQVVirtualMachineCommands::ExecuteCommandActionJumpToPoint(int command, int argumentCount) {
    CScriptLocation* location = MovementPopLocation();
    if (location == nullptr) {
        return kPopFailed;
    }
    // A call with the location alone uses 1.
    int32_t value = 1;
    if (argumentCount >= 2 && !g_pVirtualMachine->StackPopInteger(&value)) {
        delete location;
        return kPopFailed;
    }
    if (CQVSCreature* creature = CommandableInArea(ValidCallerCreature())) {
        objactions::Params jump;
        jump.Float(location->m_vPosition.x);
        jump.Float(location->m_vPosition.y);
        jump.Float(location->m_vPosition.z);
        jump.Object(creature->GetAreaId());
        jump.Int(value);
        jump.Float(kJumpRange);
        jump.Float(location->m_vOrientation.x);
        jump.Float(location->m_vOrientation.y);
        // Both commands build the same parameters, including the facing to take on arrival, and
        // differ only in the end of the queue they use.
        Queue(creature, ACTION_JUMP_TO_POINT, kMovementNewGroup, jump, command == kCommandJumpToPointAtFront);
    }
    delete location;
    return 0;
}

// 196 appends the jump, 385 puts it at the head; the caller-valid flag is
// not asked for.
int CQVVirtualMachineCommands::ExecuteCommandActionJumpToObject(int command, int argumentCount) {
    uint32_t targetId = kMovementInvalid;
    int32_t value = 1;
    if (!g_pVirtualMachine->StackPopObject(&targetId) ||
        (argumentCount >= 2 && !g_pVirtualMachine->StackPopInteger(&value))) {
        return kPopFailed;
    }
    // Goes by the running script's object id directly to a creature, with the server and the id
    // tested first.
    CQVSCreature* creature = m_pServerApp != nullptr && m_oidObjectRunScript != kMovementInvalid
                                 ? m_pServerApp->GetCreatureByGameObjectID(m_oidObjectRunScript)
                                 : nullptr;
    if (creature == nullptr || !creature->m_bCommandable) {
        return 0;
    }
    // The target's id is queued as given and is not looked up here, so an id that names nothing
    // still gets an action.
    objactions::Params jump;
    jump.Object(targetId);
    jump.Int(value);
    Queue(creature, ACTION_JUMP_TO_OBJECT, kMovementNewGroup, jump, command == kCommandJumpToObjectAtFront);
    return 0;
}

// 10 turns to an angle in degrees, 143 toward a point; at once.
int CQVVirtualMachineCommands::ExecuteCommandSetFacing(int command, int) {
    Vector direction;
    Vector point;
    if (command == kCommandSetFacingPoint) {
        if (!g_pVirtualMachine->StackPopVector(&point)) {
            return kPopFailed;
        }
    } else {
        float angle = 0.0f;
        if (!g_pVirtualMachine->StackPopFloat(&angle)) {
            return kPopFailed;
        }
        // An angle of 0 faces along (1, 0, 0) and 90 along (0, 1, 0). The result already has
        // length 1, so only the point branch below has to normalise.
        const float radians = angle * kMovementDegreesToRadians;
        direction = Vector(std::cos(radians), std::sin(radians), 0.0f);
    }
    CQVSObject* caller = PlacedObject(GetCurrentCaller());
    if (caller == nullptr) {
        return 0;
    }
    if (command == kCommandSetFacingPoint) {
        direction = point - caller->m_vPosition;
        // A point exactly at the caller gives no direction, and dividing by its zero length would
        // yield invalid numbers. The return comes before the locks are released, so this case
        // changes nothing.
        if (direction.x == 0.0f && direction.y == 0.0f && direction.z == 0.0f) {
            return 0;
        }
        // A difference of (3, 4, 0) has length 5 and becomes (0.6, 0.8, 0).
        const float length = std::sqrt(DistanceSquared(direction, Vector(0, 0, 0)));
        direction = Vector(direction.x / length, direction.y / length, direction.z / length);
    }
    // A facing lock held on some object is released on the client twin and then on the server
    // object before the new orientation is set, so that the old lock does not compete with it.
    if (CQVSCreature* creature = caller->AsQVSCreature()) {
        CQVCCreature* twin = creature->GetClientCreature();
        if (twin != nullptr && g_cQVSClientTwinServices.SetLockOrientationToObject != nullptr) {
            g_cQVSClientTwinServices.SetLockOrientationToObject(twin, kMovementInvalid, 0);
        }
    }
    caller->SetLockOrientationToObject(kMovementInvalid);
    caller->SetOrientation(direction);
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandFaceObjectAwayFromObject(int, int) {
    uint32_t turnedId = kMovementInvalid;
    uint32_t otherId = kMovementInvalid;
    if (!g_pVirtualMachine->StackPopObject(&turnedId) || !g_pVirtualMachine->StackPopObject(&otherId)) {
        return kPopFailed;
    }
    CQVSObject* turned = PlacedObject(turnedId);
    CQVSObject* other = PlacedObject(otherId);
    // Positions can be compared only within one area. Equal ids are not enough, since two objects
    // without an area could also match, so the area itself must exist.
    if (turned == nullptr || other == nullptr || turned->GetAreaId() != other->GetAreaId() ||
        turned->GetArea() == nullptr) {
        return 0;
    }
    // Runs from the other object to the turned one, which is the direction away: 5 minus 2 on the
    // x axis gives 3, normalised to 1.
    const Vector direction = turned->m_vPosition - other->m_vPosition;
    const float squared = DistanceSquared(direction, Vector(0, 0, 0));
    // Objects within 0.01 of each other are left as they are, because the direction would be
    // meaningless. Written as a negation, the test also turns away a result that is not a number.
    if (!(squared > 0.0001f)) {
        return 0;
    }
    const float length = std::sqrt(squared);
    turned->SetOrientation(Vector(direction.x / length, direction.y / length, direction.z / length));
    return 0;
}
