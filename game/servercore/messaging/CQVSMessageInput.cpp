// The reader of the player's input commands (major 6): each minor reads its
// whole body first, then turns it into actions on the controlled creature's
// queue, a direct change, or a reply.
#include <cmath>

#include "CGameEffect.h"
#include "CItemRepository.h"
#include "CPathfindInformation.h"
#include "CQVCCMessageData.h"
#include "CQVPartyTable.h"
#include "CQVSArea.h"
#include "CQVSCombatRound.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSDoor.h"
#include "CQVSEffectListHandler.h"
#include "CQVSItem.h"
#include "CQVSMessage.h"
#include "CQVSModule.h"
#include "CQVSObjectActionHandlers.h"
#include "CQVSObjectActionHandlersCommon.h"
#include "CQVSPlaceable.h"
#include "CQVSPlayer.h"
#include "CScriptEvent.h"
#include "CServerAIMaster.h"
#include "CServerInfo.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"

namespace {

using InputH = CQVSObjectActionHandlers;

// Stands in for a target or tool that the body did not carry, and for a party member's attempted
// attack target when it has none. Code further down compares with it, so a missing id must become
// this value and not 0.
const uint64_t kInputNoObject = CGameObject::INVALID_OBJECT_ID;
// The code word of the door command that asks for opening. InputDoor treats any other word as a
// request to close.
const uint32_t kOpenDoorCode = 10021;
const uint8_t kPausePlayer = CServerQelAppInternal::PAUSE_PAUSE;
// The activity tested before an animation, where a rest is broken off first, and before a rest,
// where a second request changes nothing.
const int kActivityResting = 8;
// Compared with the id of the first queued action when a drive is aborted, so it must stay the
// type that AddDriveAction queues.
const uint32_t kDriveActionType = 51;
const int kFeedbackItemNotUsable = 23;
const int kFeedbackCannotRest = 213;
const uint8_t kAIStateMoving = 1;
const uint8_t kAIStateAttacking = 2;
// Within 1.5 m of an attacking creature a walk request is a combat step.
const float kCombatStepRangeSquared = 2.25f;
// A request to the point already walked to (closer than 0.1 m) repeats it.
const float kSameGoalSquared = 0.01f;
// About the cosine of 45 degrees. The dot product of two unit vectors is compared with it, so a
// step within 45 degrees of the line to the target counts as along it, and the rest as sideways.
const float kStepCone = 0.707f;
// Used both for the round's pause timer and for the combat step itself, so the fight is held for
// the same time as the step is given.
const int32_t kStepPauseMs = 500;
// The one mode whose body carries a target id after the mode byte.
const uint8_t kInputCounterMode = 5;
// A bit of the party table's forfeit conditions; SignalForfeit does nothing while it is clear.
const uint32_t kForfeitOnPowers = 0x1;
const uint16_t kUserDefinedEvent = 11;
// Travels as integer 0 of the user defined event, where the area's script can tell it from other
// events of that type.
const int32_t kForfeitSignal = 4001;
const uint16_t kInputTalentPower = 0;
const uint8_t kClassAnyPower = 254;
const char kUnhandledExamine[] = "Feature not implemented: Examine unhandled for this object type.";
// The ending fight whose target may not be attacked while its local boolean 52 is set.
const char kProtectedTag[] = "Morhaunt";
const int32_t kProtectedBoolean = 52;

// The values are the minor bytes of the message, so they must not be renumbered. The gaps at 15,
// 19, 27 and 32 fall to the default case of the switch and are refused.
enum InputMinor : uint8_t {
    INPUT_WALK = 1,
    INPUT_ATTACK = 2,
    INPUT_DOOR = 3,
    INPUT_ANIMATION = 4,
    INPUT_EXAMINE = 5,
    INPUT_FEAT = 6,
    INPUT_SKILL = 7,
    INPUT_TALK = 8,
    INPUT_USE_ITEM = 9,
    INPUT_MODE = 10,
    INPUT_USE_OBJECT = 11,
    INPUT_UNLOCK = 12,
    INPUT_REST = 13,
    INPUT_LOCK = 14,
    INPUT_UNUSED_16 = 16,
    INPUT_UNUSED_17 = 17,
    INPUT_CAST = 18,
    INPUT_CANCEL_ACTION = 20,
    INPUT_DEBUG_INFO = 21,
    INPUT_MERGE = 22,
    INPUT_SPLIT = 23,
    INPUT_TOGGLE_PAUSE = 24,
    INPUT_SET_PAUSE = 25,
    INPUT_UNUSED_26 = 26,
    INPUT_TURN = 28,
    INPUT_DRIVE = 29,
    INPUT_REMOVE_DISGUISE = 30,
    INPUT_EXPORT = 31,
    INPUT_ABORT_DRIVE = 33,
    INPUT_CANCEL_TIMING = 34,
    INPUT_TALENT = 35,
    INPUT_GIVE_ITEM = 36,
    INPUT_DOOR_BLADE = 37,
    INPUT_SWITCH_WEAPONS = 38,
    INPUT_STANCE = 39
};

CServerQelAppInternal* InputServer() {
    return CServerQelAppInternal::s_pInternal;
}

// Gives null both for a missing creature and for one that may not be commanded, so callers need a
// single null test.
CQVSCreature* CommandableCreature(CQVSPlayer* player) {
    CQVSCreature* creature = player->GetCreature();
    return creature != nullptr && creature->m_bCommandable ? creature : nullptr;
}

// Used by commands that pass the creature's area id on or that make no sense outside an area; a
// creature without an area counts as no creature.
CQVSCreature* CreatureInArea(CQVSPlayer* player) {
    CQVSCreature* creature = player->GetCreature();
    return creature != nullptr && creature->GetArea() != nullptr ? creature : nullptr;
}

// 1 when nothing was short and, when asked, nothing was left over.
int InputBodySound(CQVSMessage& m, int noneLeft) {
    // Overflow means that a read ran past the end, so the values read so far cannot be relied on
    // and must be dropped before they are acted on. With noneLeft 0, extra bytes at the end are
    // tolerated.
    return !m.MessageReadOverflow() && (!noneLeft || !m.MessageReadUnderflow());
}

Vector InputReadPoint(CQVSMessage& m) {
    Vector v;
    // The three reads are separate statements because the order of the floats in the body is x, y,
    // z, and the evaluation order of function arguments is not fixed in C++.
    v.x = m.ReadFLOAT();
    v.y = m.ReadFLOAT();
    v.z = m.ReadFLOAT();
    return v;
}

// Squared, so limits compared with it must be squared too: points 1.5 apart give 2.25. Height
// counts as well.
float InputDistanceSquared(const Vector& a, const Vector& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// The unit vector from a to b; the zero vector when they coincide.
Vector UnitFromTo(const Vector& a, const Vector& b) {
    Vector d(b.x - a.x, b.y - a.y, b.z - a.z);
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Guards the division: equal points give length 0, and the zero vector is returned as it is.
    if (length > 0.0f) {
        d.x /= length;
        d.y /= length;
        d.z /= length;
    }
    return d;
}

// The player's own creature and the party members the player leads.
int InPlayersParty(CQVSPlayer* player, CQVSCreature* creature) {
    // The player may have no object yet; then the party flag alone decides. A null creature gives
    // 0, so callers may use the creature after a positive answer.
    CQVSObject* own = player->GetGameObject();
    return creature != nullptr &&
           ((own != nullptr && own->m_idSelf == creature->m_idSelf) || creature->m_bPartyMember);
}

// Three answers: 1 locked, 0 unlocked, -1 for an object that is neither door nor placeable.
// Callers compare with 1 or 0 exactly, since -1 would pass as true.
int Locked(CQVSObject* object) {
    if (CQVSDoor* door = object->AsQVSDoor()) {
        return door->m_bLocked != 0;
    }
    if (CQVSPlaceable* placeable = object->AsQVSPlaceable()) {
        return placeable->m_bLocked != 0;
    }
    return -1;
}

// Needs the player's creature to stand in an area and the server's pause option to be on. Missing
// server info counts as the option being off.
int PauseAllowed(CQVSPlayer* player) {
    CServerQelAppInternal* server = InputServer();
    return CreatureInArea(player) != nullptr && server->m_pServerInfo != nullptr &&
           server->m_pServerInfo->m_bPauseAndPlay != 0;
}

// ---- Minors ----

int InputAttack(CQVSMessage& m, CQVSPlayer* player) {
    // The reads come before the tests here and in the other minors: the body has to be taken in
    // its fixed order, and its length can be judged once the last field is read.
    const uint64_t target = m.ReadOBJECTIDServer();
    const uint16_t kind = m.ReadWORD();
    CQVSCreature* creature = player->GetCreature();
    if (!InputBodySound(m, 1) || creature == nullptr) {
        return 0;
    }
    CServerQelAppInternal* server = InputServer();
    if (CQVSModule* module = server->GetModule()) {
        const uint64_t protectedId = module->FindObjectByTagOrdinal(CQelString(kProtectedTag), 0);
        // The object is looked up when the tagged object is the requested target; otherwise
        // guarded stays null and the attack goes on. The boolean is read from the target's own
        // local variables.
        CQVSObject* guarded = protectedId == target ? CServerQelAppInternal::GetServerObject(protectedId) : nullptr;
        if (guarded != nullptr && guarded->m_LocalVars.GetLocalBoolean(kProtectedBoolean)) {
            return 0;
        }
    }
    creature->AddAttackActions(target, kind, 1, 0, 0, 0, 0, 1, 10009, 1500, 1, 0, 0, 4, 0);
    const CServerQelAppServices& services = g_cServerQelAppServices;
    CQVPartyTable* party = CQVSCreature::PartyTable();
    const int members = services.GetPartySlotCount != nullptr ? services.GetPartySlotCount() : 0;
    // The party joins in when the attacker is a party member, the target is a creature, solo mode
    // is off and there are at least two slots. The service pointers may be unset, so each is
    // tested before it is called.
    if (creature->m_bPartyMember && server->GetCreatureByGameObjectID(target) != nullptr &&
        party != nullptr && !party->m_bSoloMode && members >= 2 && services.GetPartySlot != nullptr) {
        // Slot 0 is left out: with 3 members, slots 1 and 2 are tried. The entry is used only if
        // GetPartySlot succeeded, as it is otherwise not filled in.
        for (int slot = 1; slot < members; ++slot) {
            CServerPartySlot entry;
            CQVSCreature* member = services.GetPartySlot(slot, &entry) ? entry.m_pServerCreature : nullptr;
            // Members that already have an attempted target keep their own fight; the others are
            // sent at this one and have it noted as their ordered target.
            if (member != nullptr && member->m_oidAttemptedAttackTarget == kInputNoObject) {
                member->AddAttackActions(target, 0, 0, 0, 1, 1, 1, 1, 10009, 1500, 1, 0, 0, 4, 0);
                member->m_oidOrderedAttackTarget = target;
            }
        }
    }
    // The ordered target is noted when the creature is not already attempting this target. The
    // test comes after AddAttackActions, so it sees any change that call made.
    if (creature->m_oidAttemptedAttackTarget != target) {
        creature->m_oidOrderedAttackTarget = target;
    }
    return 1;
}

int InputDoor(CQVSMessage& m, CQVSPlayer* player) {
    const uint64_t door = m.ReadOBJECTIDServer();
    const uint16_t code = m.ReadWORD();
    CQVSCreature* creature = player->GetCreature();
    if (!InputBodySound(m, 1) || creature == nullptr) {
        return 0;
    }
    // Called before the new action is added, as in the other object commands, so that it deals
    // with the queue as it was and does not touch the new action.
    creature->ActionManager(2);
    if (code == kOpenDoorCode) {
        InputH::AddOpenDoorAction(creature, door, 0);
    } else {
        InputH::AddCloseDoorAction(creature, door, 0);
    }
    return 1;
}

int InputAnimation(CQVSMessage& m, CQVSPlayer* player) {
    const int32_t animation = m.ReadWORD();
    const uint64_t target = m.ReadOBJECTIDServer();
    const Vector point = InputReadPoint(m);
    CQVSCreature* creature = CommandableCreature(player);
    if (!InputBodySound(m, 1) || creature == nullptr) {
        return 0;
    }
    // A resting creature has its actions cleared first, so the rest does not stay in the queue
    // ahead of the animation.
    if (creature->GetActivity(kActivityResting)) {
        creature->ClearAllActions(1);
    }
    objactions::Params play;
    play.Int(animation);
    play.Float(1.0f);
    play.Float(0.0f);
    play.Int(1);
    // An animation aimed at the creature itself needs no turn and goes to the front of the queue
    // as a group of its own.
    if (target == creature->m_idSelf) {
        objactions::Front(creature, objactions::ACTION_PLAY_ANIMATION, objactions::kNewGroup, play);
        return 1;
    }
    objactions::Params turn;
    uint32_t turnType = objactions::ACTION_CHANGE_FACING_OBJECT;
    // Without a target the creature turns to the point of the body, with one to the object. The
    // parameters differ in kind, so the action type and its parameters must be chosen together.
    if (target == kInputNoObject) {
        turnType = objactions::ACTION_CHANGE_FACING_POINT;
        turn.Float(point.x);
        turn.Float(point.y);
        turn.Float(point.z);
    } else {
        turn.Object(target);
    }
    // The turn opens a new group and the animation joins it. Both go to the back, so this order
    // makes the creature face the target before it plays.
    objactions::Back(creature, turnType, objactions::kNewGroup, turn);
    objactions::Back(creature, objactions::ACTION_PLAY_ANIMATION, objactions::kCurrentGroup, play);
    return 1;
}

// Most object types are answered with a message, and the result of sending is returned. A trigger
// is instead examined by a skill use of the creature, with the trigger's id as target.
int InputExamine(CQVSMessage& m, CQVSPlayer* player) {
    const uint64_t id = m.ReadOBJECTIDServer();
    CQVSCreature* creature = player->GetCreature();
    CQVSObject* object = CServerQelAppInternal::GetServerObject(id);
    if (!InputBodySound(m, 1) || creature == nullptr || object == nullptr) {
        return 0;
    }
    switch (object->m_nObjectType) {
        case CGameObject::OBJECT_TYPE_CREATURE:
            return m.SendServerToPlayerExamineGui_CreatureData(player, id);
        case CGameObject::OBJECT_TYPE_ITEM:
            return m.SendServerToPlayerExamineGui_ItemData(player, id);
        case CGameObject::OBJECT_TYPE_TRIGGER:
            creature->UseSkill(1, 102, id, Vector(0.0f, 0.0f, 0.0f), creature->GetAreaId(), kInputNoObject,
                               0);
            return 1;
        case CGameObject::OBJECT_TYPE_PLACEABLE:
            return m.SendServerToPlayerExamineGui_PlaceableData(player, id);
        case CGameObject::OBJECT_TYPE_DOOR:
            return m.SendServerToPlayerExamineGui_DoorData(player, id);
        // Types without a panel get a text sent to this player alone, so the request does not go
        // unanswered.
        default:
            return m.SendServerToPlayerChatMessage(CQVSMessage::CHAT_SERVER_TELL, kInputNoObject,
                                                   CQelString(kUnhandledExamine), player->m_nPlayerID,
                                                   CQelString());
    }
}

int InputFeat(CQVSMessage& m, CQVSPlayer* player) {
    const uint16_t feat = m.ReadWORD();
    const uint16_t subFeat = m.ReadWORD();
    const uint64_t target = m.ReadOBJECTIDServer();
    CQVSCreature* creature = CreatureInArea(player);
    if (!InputBodySound(m, 1) || creature == nullptr) {
        return 0;
    }
    // The creature's area id goes with the target, which is why a creature outside any area was
    // refused above.
    creature->UseFeat(feat, subFeat, target, creature->GetAreaId());
    return 1;
}

int InputSkill(CQVSMessage& m, CQVSPlayer* player) {
    const uint8_t skill = m.ReadBYTE();
    const uint8_t subSkill = m.ReadBYTE();
    const uint64_t target = m.ReadOBJECTIDServer();
    const Vector point = InputReadPoint(m);
    CQVSCreature* creature = CreatureInArea(player);
    if (!InputBodySound(m, 1) || creature == nullptr) {
        return 0;
    }
    // The point is passed on even when a target is given; UseSkill receives both.
    creature->UseSkill(skill, subSkill, target, point, creature->GetAreaId(), kInputNoObject, 0);
    return 1;
}

// A short body would otherwise talk to object 0: the body is checked like
// every other command's.
int InputTalk(CQVSMessage& m, CQVSPlayer* player) {
    CQVSCreature* creature = player->GetCreature();
    if (creature == nullptr) {
        return 0;
    }
    const uint64_t id = m.ReadOBJECTIDServer();
    if (!InputBodySound(m, 1)) {
        return 0;
    }
    creature->ActionManager(8);
    CServerQelAppInternal* server = InputServer();
    // A creature at AI level 0 is raised to 1 before the dialog action is queued.
    if (creature->m_nAILevel == 0 && server->m_pServerAIMaster != nullptr) {
        server->m_pServerAIMaster->SetAILevel(creature, 1);
    }
    const CQelString noConversation;
    int32_t object = static_cast<int32_t>(id);
    int32_t zero = 0;
    int32_t one = 1;
    int32_t none = static_cast<int32_t>(kInputNoObject);
    // The two arrays run in parallel: entry i of types says how the pointer in entry i of values
    // is read. Reorder or extend them together, and keep the count in the AddAction call equal to
    // their length.
    const uint32_t types[6] = {
        CQVSObjectActionNode::PARAMETER_OBJECT,  CQVSObjectActionNode::PARAMETER_STRING,
        CQVSObjectActionNode::PARAMETER_INTEGER, CQVSObjectActionNode::PARAMETER_INTEGER,
        CQVSObjectActionNode::PARAMETER_INTEGER, CQVSObjectActionNode::PARAMETER_OBJECT};
    void* const values[6] = {&object, const_cast<CQelString*>(&noConversation), &zero, &one, &zero, &none};
    creature->AddAction(objactions::ACTION_DIALOG_OBJECT, objactions::kNewGroup, types, values, 6);
    return 1;
}

int InputUseItem(CQVSMessage& m, CQVSPlayer* player) {
    const uint64_t item = m.ReadOBJECTIDServer();
    const uint8_t property = m.ReadBYTE();
    // Each optional part is preceded by its own flag, and the part is in the body when the flag is
    // set. A body with three clear flags ends there, and the defaults are 0, no object and the
    // zero point.
    const uint8_t subProperty = m.ReadBOOL() ? m.ReadBYTE() : 0;
    const uint64_t target = m.ReadBOOL() ? m.ReadOBJECTIDServer() : kInputNoObject;
    const Vector location = m.ReadBOOL() ? InputReadPoint(m) : Vector(0.0f, 0.0f, 0.0f);
    CQVSCreature* creature = CreatureInArea(player);
    if (!InputBodySound(m, 1) || creature == nullptr) {
        return 0;
    }
    // A creature in combat skips this call, so using an item in a fight does not go through it;
    // InputCast does the same.
    if (!creature->m_bCombatState) {
        creature->ActionManager(1);
    }
    // A refused item is reported to the player as feedback, yet the message itself was well
    // formed, so the result is still 1.
    if (creature->UseItem(item, property, subProperty, target, location, creature->GetAreaId(), 1) == 0) {
        creature->SendFeedbackMessage(kFeedbackItemNotUsable, nullptr);
    }
    return 1;
}

int InputMode(CQVSMessage& m, CQVSPlayer* player) {
    const uint8_t mode = m.ReadBYTE();
    // The id is read for the counter mode alone. Reading it for other modes would overrun their
    // shorter body and get the command refused.
    const uint64_t target = mode == kInputCounterMode ? m.ReadOBJECTIDServer() : kInputNoObject;
    CQVSCreature* creature = CommandableCreature(player);
    if (!InputBodySound(m, 1) || creature == nullptr) {
        return 0;
    }
    // The counter actions are added first, then the mode is toggled as for any other mode.
    if (mode == kInputCounterMode) {
        creature->AddCounterSpellActions(target);
    }
    creature->ToggleMode(mode);
    return 1;
}

int InputUseObject(CQVSMessage& m, CQVSPlayer* player) {
    const uint64_t id = m.ReadOBJECTIDServer();
    CQVSCreature* creature = player->GetCreature();
    if (!InputBodySound(m, 1) || creature == nullptr) {
        return 0;
    }
    creature->ActionManager(2);
    InputH::AddUseObjectAction(creature, id);
    return 1;
}

// Unlock (minor 12) needs a commandable creature and a locked target; lock
// (minor 14) any creature and an unlocked one.
int InputLockChange(CQVSMessage& m, CQVSPlayer* player, int unlock) {
    const uint64_t id = m.ReadOBJECTIDServer();
    // The unlock body is longer than the lock body by the tool id, so the read depends on the
    // minor. Without a tool the field is the no-object id.
    const uint64_t tool = unlock ? m.ReadOBJECTIDServer() : kInputNoObject;
    CQVSCreature* creature = unlock ? CommandableCreature(player) : player->GetCreature();
    if (!InputBodySound(m, 1) || creature == nullptr) {
        return 0;
    }
    creature->ActionManager(2);
    // ActionManager has already run at this point, so a request for a missing, unsuitable or
    // already changed object queues nothing but still has that effect.
    CQVSObject* object = CServerQelAppInternal::GetServerObject(id);
    const int locked = object != nullptr ? Locked(object) : -1;
    if (unlock && locked == 1) {
        InputH::AddUnlockObjectAction(creature, id, tool, 0);
    } else if (!unlock && locked == 0) {
        InputH::AddLockObjectAction(creature, id);
    }
    return 1;
}

// Takes no message because the command has no body to read. A creature that may not be commanded
// gets feedback, one already resting is left alone, and both count as handled.
int InputRest(CQVSPlayer* player) {
    CQVSCreature* creature = player->GetCreature();
    if (creature == nullptr) {
        return 0;
    }
    if (!creature->m_bCommandable) {
        creature->SendFeedbackMessage(kFeedbackCannotRest, nullptr);
    } else if (!creature->GetActivity(kActivityResting)) {
        creature->Rest(0);
    }
    return 1;
}

// Notes that the party broke its condition against powers and tells the area's script. Nothing
// happens for a creature outside the party or while the condition is off.
void SignalForfeit(CQVSCreature* creature) {
    CQVPartyTable* party = CQVSCreature::PartyTable();
    CServerQelAppInternal* server = InputServer();
    if (!creature->m_bPartyMember || party == nullptr ||
        (party->m_nForfeitConditions & kForfeitOnPowers) == 0) {
        return;
    }
    // The mark is set before the area is tested, so the violation is kept even when no event can
    // be sent.
    party->m_nForfeitViolation = 1;
    CQVSArea* area = creature->GetArea();
    if (area == nullptr || server->m_pServerAIMaster == nullptr) {
        return;
    }
    // Allocated after the last early return, so no path leaves the event behind. It is handed to
    // the AI master, and this function does not touch it afterwards.
    auto* event = new CScriptEvent();
    event->m_nType = kUserDefinedEvent;
    event->SetInteger(0, kForfeitSignal);
    // Both delays are 0 and the area is caller and target alike, so the event goes to the area's
    // own script without added waiting.
    server->m_pServerAIMaster->AddEventDeltaTime(0, 0, area->m_idSelf, area->m_idSelf,
                                                 CServerAIMaster::EVENT_SIGNAL_EVENT, event);
}

int InputCast(CQVSMessage& m, CQVSPlayer* player) {
    const uint32_t power = m.ReadDWORD();
    const uint8_t classIndex = m.ReadBYTE();
    const uint8_t b2 = m.ReadBYTE();
    const uint8_t b3 = m.ReadBYTE();
    const uint8_t flags = m.ReadBYTE();
    // Bit 1 of the flags announces a target id, bit 2 a point, in that order: flags 3 carry both,
    // flags 2 the point alone. Bit 4 adds nothing to the body but makes the command be refused
    // below.
    const uint64_t target = (flags & 1) ? m.ReadOBJECTIDServer() : kInputNoObject;
    const Vector location = (flags & 2) ? InputReadPoint(m) : Vector(0.0f, 0.0f, 0.0f);
    CQVSCreature* creature = player->GetCreature();
    if (!InputBodySound(m, 1) || (flags & 4) || creature == nullptr || creature->m_pStats == nullptr) {
        return 0;
    }
    // Only a power of the power table that the creature knows and can pay.
    if (creature->m_pStats->GetSpellUsesLeft(power, classIndex, b2, b3) == 0 ||
        !creature->m_pStats->HasSpell(0, static_cast<int32_t>(power), 0)) {
        return 1;
    }
    if (!creature->m_bCombatState) {
        creature->ActionManager(1);
    }
    // Whether a point came is passed separately from the point, because the zero vector could also
    // be a real place.
    creature->AddCastSpellActions(power, classIndex, b2, b3, 0, location, target, 1, (flags & 2) ? 1 : 0, 1,
                                  0, 0, 0, -1, 255, 0);
    // Runs once the cast is queued, not when it is finished, so a cast cancelled later still
    // counts.
    SignalForfeit(creature);
    return 1;
}

int InputDebugInfo(CQVSMessage& m, CQVSPlayer* player) {
    const uint64_t id = m.ReadOBJECTIDServer();
    CQVSObject* object = CServerQelAppInternal::GetServerObject(id);
    // The debug panels show any object's inner state: only in debug mode.
    if (!InputBodySound(m, 0) || object == nullptr || InputServer()->m_nDebugMode == 0) {
        return 0;
    }
    switch (object->m_nObjectType) {
        case CGameObject::OBJECT_TYPE_AREA:
            return m.SendServerToPlayerDebugInfo_Area(player, id);
        case CGameObject::OBJECT_TYPE_CREATURE:
            return m.SendServerToPlayerDebugInfo_Creature(player, id);
        case CGameObject::OBJECT_TYPE_ITEM:
            return m.SendServerToPlayerDebugInfo_Item(player, id);
        case CGameObject::OBJECT_TYPE_PLACEABLE:
            return m.SendServerToPlayerDebugInfo_Placeable(player, id);
        default:
            return 0;
    }
}

// B is reachable when the creature holds it, holds the container it lies
// in, or it lies in the placeable the player has open (it is then taken out
// first, and A must be the creature's).
int TakeReachable(CQVSPlayer* player, CQVSCreature* creature, CQVSItem* a, CQVSItem* b) {
    CServerQelAppInternal* server = InputServer();
    // The possessor of B is an id that may name a creature, a container item or a placeable, so
    // the three are tried in turn.
    const uint64_t holder = b->GetPossessor();
    if (holder == creature->m_idSelf) {
        return 1;
    }
    // One level of container is followed. An item in a bag that lies in another bag is not
    // reachable, as the inner bag's possessor is the outer bag.
    if (CQVSItem* container = server->GetItemByGameObjectID(holder)) {
        return container->GetPossessor() == creature->m_idSelf;
    }
    CQVSPlaceable* placeable = server->GetPlaceableByGameObjectID(holder);
    // RemoveItem stands last because it changes the placeable: the conditions before it must all
    // hold first, or the item would be taken out for nothing.
    if (placeable == nullptr || player->m_pContainerGUI == nullptr ||
        player->m_pContainerGUI->m_oidContainer != holder || a->GetPossessor() != creature->m_idSelf ||
        creature->m_pcItemRepository == nullptr || !placeable->RemoveItem(b->m_idSelf)) {
        return 0;
    }
    // AddItem gets the address of this copy and may change it, which is why it is tested for null
    // afterwards and why b keeps the original pointer for the way back.
    CQVSItem* taken = b;
    // When the repository has no place for the item, its id goes back into the placeable's list,
    // so that it does not end up in neither.
    if (!creature->m_pcItemRepository->AddItem(&taken, 0, 0, 1)) {
        placeable->m_lItems.Add(b->m_idSelf);
        return 0;
    }
    if (taken != nullptr) {
        taken->SetPossessor(creature->m_idSelf, 0, 0, kInputNoObject);
    }
    return 1;
}

int InputMerge(CQVSMessage& m, CQVSPlayer* player) {
    const uint64_t idA = m.ReadOBJECTIDServer();
    const uint64_t idB = m.ReadOBJECTIDServer();
    CQVSCreature* creature = CommandableCreature(player);
    CServerQelAppInternal* server = InputServer();
    if (!InputBodySound(m, 0) || creature == nullptr) {
        return 0;
    }
    CQVSItem* a = server->GetItemByGameObjectID(idA);
    CQVSItem* b = server->GetItemByGameObjectID(idB);
    // TakeReachable may move B into the creature's repository, so it is called last, after both
    // items are known to exist.
    if (a == nullptr || b == nullptr || !TakeReachable(player, creature, a, b)) {
        return 0;
    }
    creature->MergeItem(a, b);
    // A is looked up again by its id, so nothing depends on the old pointer outliving the merge.
    // If it is still there, the creature is set as its possessor.
    if (CQVSItem* still = server->GetItemByGameObjectID(idA)) {
        still->SetPossessor(creature->m_idSelf, 1, 0, kInputNoObject);
    }
    return 1;
}

int InputSplit(CQVSMessage& m, CQVSPlayer* player) {
    const uint64_t id = m.ReadOBJECTIDServer();
    const uint16_t count = m.ReadWORD();
    CQVSCreature* creature = CommandableCreature(player);
    // The item is looked up before the body is judged, but it is not used until the sound body and
    // both pointers have been confirmed.
    CQVSItem* item = InputServer()->GetItemByGameObjectID(id);
    if (!InputBodySound(m, 0) || creature == nullptr || item == nullptr) {
        return 0;
    }
    creature->SplitItem(item, count);
    return 1;
}

int InputTogglePause(CQVSPlayer* player) {
    if (!PauseAllowed(player)) {
        return 0;
    }
    // Acts on the player's own pause kind, the same one that InputSetPause sets, so the two
    // commands work on one state.
    InputServer()->TogglePauseState(kPausePlayer);
    return 1;
}

// Setting the pause obeys the same switch as toggling it.
int InputSetPause(CQVSMessage& m, CQVSPlayer* player) {
    const int paused = m.ReadBOOL();
    if (!InputBodySound(m, 1) || !PauseAllowed(player)) {
        return 0;
    }
    InputServer()->SetPauseState(kPausePlayer, paused);
    return 1;
}

int InputTurn(CQVSMessage& m, CQVSPlayer* player) {
    const float x = m.ReadFLOAT();
    const float y = m.ReadFLOAT();
    // Works on the controlled object, which need not be a creature; the test for a dying party
    // member is made only if it is one.
    CQVSObject* object = player->GetGameObject();
    if (!InputBodySound(m, 0) || object == nullptr) {
        return 0;
    }
    const float length = std::sqrt(x * x + y * y);
    // A zero or non-finite direction has no orientation to turn to.
    if (!(length > 0.0f) || !std::isfinite(length)) {
        return 0;
    }
    CQVSCreature* creature = object->AsQVSCreature();
    if (!object->m_bCommandable || object->GetDead() ||
        (creature != nullptr && creature->IsDyingPartyMember())) {
        return 0;
    }
    // Divided to unit length, with no height: x 3 and y 4 have length 5 and give (0.6, 0.8, 0).
    object->SetOrientation(Vector(x / length, y / length, 0.0f));
    return 1;
}

int InputRemoveDisguise(CQVSMessage& m, CQVSPlayer* player) {
    const uint64_t id = m.ReadOBJECTIDServer();
    if (!InputBodySound(m, 0)) {
        return 0;
    }
    // Only the player's own creature and its party may be undisguised here.
    CQVSCreature* creature = InputServer()->GetCreatureByGameObjectID(id);
    if (!InPlayersParty(player, creature)) {
        return 0;
    }
    // Stops at the first disguise effect and returns right after removing it, so the loop does not
    // go on over a list that has just changed. A creature without a disguise also returns 1.
    for (int i = 0; i < creature->m_appliedEffects.m_nCount; ++i) {
        CGameEffect* effect = creature->m_appliedEffects[i];
        if (effect != nullptr && effect->m_nType == CQVSEffectListHandler::EFFECT_DISGUISE) {
            creature->RemoveEffectById(effect->m_nID);
            return 1;
        }
    }
    return 1;
}

int InputTalent(CQVSMessage& m, CQVSPlayer* player) {
    const uint32_t power = m.ReadDWORD();
    const uint8_t b1 = m.ReadBYTE();
    const uint8_t flags = m.ReadBYTE();
    const uint64_t target = (flags & 1) ? m.ReadOBJECTIDServer() : kInputNoObject;
    const Vector location = (flags & 2) ? InputReadPoint(m) : Vector(0.0f, 0.0f, 0.0f);
    CQVSCreature* creature = player->GetCreature();
    if (!InputBodySound(m, 1) || creature == nullptr || creature->m_pStats == nullptr) {
        return 0;
    }
    creature->ActionManager(1);
    // A target wins over a point: with flags 3 both are read, but the point is not used. With
    // neither flag the talent is aimed at the zero point.
    if (target == kInputNoObject) {
        creature->AddUseTalentAtLocationActions(kInputTalentPower, static_cast<int>(power), location,
                                                kClassAnyPower, kInputNoObject, -1, b1, 0);
    } else {
        creature->AddUseTalentOnObjectActions(kInputTalentPower, static_cast<int>(power), target,
                                              kClassAnyPower, kInputNoObject, -1, b1, 0);
    }
    return 1;
}

// The giver must be of the player's party and hold the item itself.
int InputGiveItem(CQVSMessage& m, CQVSPlayer* player) {
    const uint64_t giverId = m.ReadOBJECTIDServer();
    const uint64_t itemId = m.ReadOBJECTIDServer();
    const uint64_t recipientId = m.ReadOBJECTIDServer();
    const int32_t value = m.ReadINT();
    if (!InputBodySound(m, 1)) {
        return 0;
    }
    CServerQelAppInternal* server = InputServer();
    CQVSCreature* giver = server->GetCreatureByGameObjectID(giverId);
    CQVSItem* item = server->GetItemByGameObjectID(itemId);
    // The possessor must be the giver itself, so an item inside a bag the giver carries is
    // refused. The recipient has to be a placeable.
    if (!InPlayersParty(player, giver) || item == nullptr || item->GetPossessor() != giverId ||
        server->GetPlaceableByGameObjectID(recipientId) == nullptr) {
        return 0;
    }
    InputH::AddGiveItemActions(giver, itemId, recipientId, value, 0);
    return 1;
}

int InputDoorBlade(CQVSMessage& m, CQVSPlayer* player) {
    const uint64_t id = m.ReadOBJECTIDServer();
    CQVSCreature* creature = CommandableCreature(player);
    if (!InputBodySound(m, 1) || creature == nullptr) {
        return 0;
    }
    creature->ActionManager(2);
    CQVSDoor* door = InputServer()->GetDoorByGameObjectID(id);
    // The action needs an existing door that is locked. Any other id queues nothing, though
    // ActionManager has run and the command counts as handled.
    if (door != nullptr && door->m_bLocked) {
        InputH::AddDoorBladeAction(creature, id);
    }
    return 1;
}

int InputSwitchWeapons(CQVSMessage& m, CQVSPlayer* player) {
    // The id is not used, but it has to be read: the weapon set flag comes after it in the body.
    m.ReadOBJECTIDServer();
    const int set = m.ReadBOOL();
    CQVSCreature* creature = player->GetCreature();
    if (!InputBodySound(m, 1) || creature == nullptr) {
        return 0;
    }
    InputH::AddSwitchWeaponsAction(creature, set);
    return 1;
}

int InputStance(CQVSMessage& m, CQVSPlayer* player) {
    const int stance = m.ReadCHAR();
    const uint64_t target = m.ReadOBJECTIDServer();
    CQVSCreature* creature = player->GetCreature();
    if (!InputBodySound(m, 1) || creature == nullptr) {
        return 0;
    }
    creature->AddStanceActions(stance, target, 1, 0, 0, 0);
    return 1;
}

int InputCancelAction(CQVSMessage& m, CQVSPlayer* player) {
    const uint16_t actionId = m.ReadWORD();
    const uint16_t second = m.ReadWORD();
    CQVSCreature* creature = player->GetCreature();
    if (!InputBodySound(m, 0) || creature == nullptr) {
        return 0;
    }
    creature->CancelAction(actionId, second);
    return 1;
}

// Minors 16, 17 and 26 carry values nothing uses: read and dropped.
int InputDropped(CQVSMessage& m, int bytes) {
    // Reading byte by byte lets a body that is too short raise the overflow, so the command is
    // refused although its values do not matter.
    for (int i = 0; i < bytes; ++i) {
        m.ReadBYTE();
    }
    return InputBodySound(m, 0);
}

}  // namespace

// Sends each minor to its reader and returns that reader's result: 0 when the command is refused,
// otherwise handled, which does not promise that an action was queued.
int CQVSMessage::HandlePlayerToServerInputMessage(CQVSPlayer* player, uint8_t minor) {
    // Catches a message that was already read past its end before the body begins. Several
    // commands read no body and would otherwise run on it.
    if (MessageReadOverflow()) {
        return 0;
    }
    switch (minor) {
        case INPUT_WALK:
            return HandlePlayerToServerInputWalkToWaypoint(player);
        case INPUT_ATTACK:
            return InputAttack(*this, player);
        case INPUT_DOOR:
            return InputDoor(*this, player);
        case INPUT_ANIMATION:
            return InputAnimation(*this, player);
        case INPUT_EXAMINE:
            return InputExamine(*this, player);
        case INPUT_FEAT:
            return InputFeat(*this, player);
        case INPUT_SKILL:
            return InputSkill(*this, player);
        case INPUT_TALK:
            return InputTalk(*this, player);
        case INPUT_USE_ITEM:
            return InputUseItem(*this, player);
        case INPUT_MODE:
            return InputMode(*this, player);
        case INPUT_USE_OBJECT:
            return InputUseObject(*this, player);
        case INPUT_UNLOCK:
            return InputLockChange(*this, player, 1);
        case INPUT_REST:
            return InputRest(player);
        case INPUT_LOCK:
            return InputLockChange(*this, player, 0);
        case INPUT_UNUSED_16:
            // The second argument is the length of the body in bytes, which differs for the three
            // dropped minors: 8, 3 and 4.
            return InputDropped(*this, 8);
        case INPUT_UNUSED_17:
            return InputDropped(*this, 3);
        case INPUT_CAST:
            return InputCast(*this, player);
        case INPUT_CANCEL_ACTION:
            return InputCancelAction(*this, player);
        case INPUT_DEBUG_INFO:
            return InputDebugInfo(*this, player);
        case INPUT_MERGE:
            return InputMerge(*this, player);
        case INPUT_SPLIT:
            return InputSplit(*this, player);
        case INPUT_TOGGLE_PAUSE:
            return InputTogglePause(player);
        case INPUT_SET_PAUSE:
            return InputSetPause(*this, player);
        case INPUT_UNUSED_26:
            return InputDropped(*this, 4);
        case INPUT_TURN:
            return InputTurn(*this, player);
        case INPUT_DRIVE:
            return HandlePlayerToServerInputDriveControl(player);
        case INPUT_REMOVE_DISGUISE:
            return InputRemoveDisguise(*this, player);
        case INPUT_EXPORT:
            return SendServerToPlayerModule_ExportReply(player);
        case INPUT_ABORT_DRIVE:
            return HandlePlayerToServerInputAbortDriveControl(player);
        case INPUT_CANCEL_TIMING:
            return HandlePlayerToServerInputCancelGuiTimingEvent(player);
        case INPUT_TALENT:
            return InputTalent(*this, player);
        case INPUT_GIVE_ITEM:
            return InputGiveItem(*this, player);
        case INPUT_DOOR_BLADE:
            return InputDoorBlade(*this, player);
        case INPUT_SWITCH_WEAPONS:
            return InputSwitchWeapons(*this, player);
        case INPUT_STANCE:
            return InputStance(*this, player);
        default:
            return 0;
    }
}

// Settles a walk request in one of three ways: a repeat of the current goal just updates the path
// number, a near point during an attack becomes a combat step, and anything else becomes a move
// action.
int CQVSMessage::HandlePlayerToServerInputWalkToWaypoint(CQVSPlayer* player) {
    const uint64_t areaId = ReadOBJECTIDServer();
    const Vector point = InputReadPoint(*this);
    const uint8_t walkValue = ReadBYTE();
    const int flagA = ReadBOOL();
    const int flagB = ReadBOOL();
    const uint8_t walkMode = ReadBYTE();
    const uint64_t objectId = ReadOBJECTIDServer();
    CQVSObject* object = player->GetGameObject();
    if (!InputBodySound(*this, 1) || object == nullptr || object->GetArea() == nullptr) {
        return 0;
    }
    CQVSCreature* creature = object->AsQVSCreature();
    // An object that is not a creature cannot walk; the request is taken as handled and dropped.
    if (creature == nullptr) {
        return 1;
    }
    if (CPathfindInformation* path = creature->m_pcPathfindInformation) {
        // A reversed path is stored from its goal to its beginning, so start and end swap their
        // roles, and the area must be taken from the same side.
        const Vector goal = path->m_bReversed ? path->m_vStart : path->m_vEnd;
        const uint64_t goalArea = path->m_bReversed ? path->m_oidStartArea : path->m_oidEndArea;
        // With the goal at (10, 10, 0), a request for (10.05, 10, 0) has a squared distance of
        // 0.0025 and repeats it: the number is renewed and the path runs on undisturbed.
        if (goalArea == areaId && InputDistanceSquared(goal, point) < kSameGoalSquared) {
            path->m_nClientPathNumber = walkValue;
            return 1;
        }
        // The goal is a new one, so the old path is reset before the request goes further.
        path->ResetAtEndOfPath();
        if (walkMode == 1) {
            path->m_nWalkFlag = 1;
        }
    }
    CQVSCombatRound* round = creature->m_pcCombatRound;
    // A point 1 m off on both axes gives 2.0 and is a step; one exactly 1.5 m away gives 2.25 and
    // is not. Creatures that are not attacking walk even this short way.
    if (InputDistanceSquared(creature->m_vPosition, point) < kCombatStepRangeSquared &&
        creature->m_nAIActionState == kAIStateAttacking) {
        CQVSObject* target = CServerQelAppInternal::GetServerObject(creature->m_oidAIActionTarget);
        // A step is judged by the direction to the attacked object and paid for by pausing the
        // round, so it needs both.
        if (target == nullptr || round == nullptr) {
            return 0;
        }
        round->SetRoundPaused(1, creature->m_idSelf);
        round->SetPauseTimer(kStepPauseMs, 0);
        const Vector d = UnitFromTo(creature->m_vPosition, target->m_vPosition);
        const Vector p = UnitFromTo(creature->m_vPosition, point);
        // The cosine of the angle between the way to the target and the way to the point: near 1
        // is towards the target (kind 2), near -1 away from it (kind 3).
        const float c = d.x * p.x + d.y * p.y + d.z * p.z;
        int kind = 0;
        if (c >= kStepCone) {
            kind = 2;
        } else if (c <= -kStepCone) {
            kind = 3;
        } else {
            // The sign of the flat cross product tells the sides apart. With the target at (1, 0)
            // and the step at (0.6, 0.8), c is 0.6, below the cone, and the product 0.8 gives 4,
            // the left side; (0.6, -0.8) gives 5. A point on the creature itself gives 0 and so 4.
            kind = d.x * p.y - d.y * p.x >= 0.0f ? 4 : 5;
        }
        creature->DoCombatStep(kind, kStepPauseMs, target->m_idSelf);
        return 1;
    }
    if (!creature->m_bCommandable) {
        return 1;
    }
    // Brings the action state up to date before it is read. It must stay ahead of the calls below,
    // so that wasMoving describes the creature before this request.
    creature->ComputeAIState();
    const int wasMoving = creature->m_nAIActionState == kAIStateMoving;
    creature->SetCombatMode(0, 1);
    if (round != nullptr) {
        round->ClearAllSpecialAttacks();
    }
    creature->ActionManager(8);
    CQVSCreature::MoveRequest request;
    // A creature already on the move continues its group with the new goal; otherwise the move
    // starts a group of its own.
    request.m_nGroup = wasMoving ? objactions::kCurrentGroup : objactions::kNewGroup;
    request.m_vTarget = point;
    request.m_oidArea = areaId;
    request.m_oidTarget = objectId;
    request.m_nRun = flagA;
    request.m_bClientPath = flagB;
    request.m_nClientPathNumber = walkValue;
    request.m_nValue2Bits = walkMode;
    creature->AddMoveToPointAction(request);
    return 1;
}

// Leaves combat mode, drops special attacks and clears the queue before the drive is added, so no
// earlier action is left to run ahead of it.
int CQVSMessage::HandlePlayerToServerInputDriveControl(CQVSPlayer* player) {
    const float x = ReadFLOAT();
    const float y = ReadFLOAT();
    const uint16_t heading = ReadWORD();
    const uint8_t a = ReadBYTE();
    const uint8_t b = ReadBYTE();
    CQVSCreature* creature = CommandableCreature(player);
    if (!InputBodySound(*this, 1) || creature == nullptr) {
        return 0;
    }
    creature->SetCombatMode(0, 1);
    if (creature->m_pcCombatRound != nullptr) {
        creature->m_pcCombatRound->ClearAllSpecialAttacks();
    }
    // Clearing has to come before AddDriveAction, which would otherwise lose its own action; the
    // abort command relies on finding the drive first in the queue.
    creature->ClearAllActions(1);
    creature->ActionManager(8);
    creature->AddDriveAction(objactions::kNewGroup, Vector(x, y, 0.0f), heading, a, b, 2);
    return 1;
}

int CQVSMessage::HandlePlayerToServerInputAbortDriveControl(CQVSPlayer* player) {
    CQVSCreature* creature = CommandableCreature(player);
    if (!InputBodySound(*this, 1) || creature == nullptr) {
        return 0;
    }
    // Looks at the front of the queue alone. An empty queue, or another action in front, means
    // that there is no drive to abort, and the command is refused.
    CQelLinkedListNode* head = creature->m_lQueuedActions.GetHeadPos();
    CQVSObjectActionNode* first = head != nullptr ? creature->m_lQueuedActions.GetAtPos(head) : nullptr;
    if (first == nullptr || first->m_nActionId != kDriveActionType) {
        return 0;
    }
    // The action is not taken out here: its parameter 5 is set to 0 and the node stays in the
    // queue.
    objactions::SetInt(first, 5, 0);
    return 1;
}

int CQVSMessage::HandlePlayerToServerInputCancelGuiTimingEvent(CQVSPlayer* player) {
    CQVSCreature* creature = CommandableCreature(player);
    if (creature == nullptr) {
        return 0;
    }
    // Clears the creature's whole queue, not one chosen action; InputCancelAction is the command
    // that names a single one.
    creature->ClearAllActions(1);
    return 1;
}
