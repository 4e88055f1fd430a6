// Locks and traps: the lock state of doors and placeables, the trap state
// of doors, placeables and mines (trap triggers), mines laid and set off by
// scripts, a door closed by force and a placeable's light.
#include <cmath>
#include <cstdint>
#include <memory>

#include "C2DA.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSDoor.h"
#include "CQVSLockTrapRules.h"
#include "CQVSPlaceable.h"
#include "CQVSTrigger.h"
#include "CQVVirtualMachineCommands.h"
#include "CScriptEvent.h"
#include "CScriptLocation.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "CVirtualMachine.h"
#include "CommandPush.h"

namespace {

using commandpush::PushInteger;
using commandpush::PushObject;
using commandpush::PushResult;

// Stands for "no object": ids hold it before they are popped, and a script gets it as the answer
// when there is no creator to name.
const uint32_t kNoTrapObject = CVirtualMachineCmdImplementer::kInvalidObjectId;
const int32_t kPlaceableOpenAnimation = 10075;
const uint16_t kDisarmEvent = 24;
const float kMineHalfSize = 2.0f;
const uint8_t kDemolitionsSkill = 1;
const int32_t kDefaultMineFaction = 1;
const int64_t kMaxDCModifier = 32767;

// These are the numbers the virtual machine hands to a handler as its command, which is how one
// handler answers for several script functions. They must match the numbers the scripts call with,
// so they can't be renumbered freely.
enum LockInfo { KEY_REQUIRED = 537, KEY_NAME = 538, LOCKABLE = 539, OPEN_LOCK_DC = 540, CLOSE_LOCK_DC = 541 };
// SET_DETECTED_BY and DISARM change state, but they stand beside the queries because
// ExecuteCommandGetMineInfo answers them too.
enum MineInfo {
    DISARMABLE = 527,
    DETECTABLE = 528,
    DETECTED_BY = 529,
    FLAGGED = 530,
    TRAP_TYPE = 531,
    ONE_SHOT = 532,
    CREATOR = 533,
    MINE_KEY_NAME = 534,
    DISARM_DC = 535,
    DETECT_DC = 536,
    SET_DETECTED_BY = 550,
    DISARM = 555
};

// The trap fields a door, a placeable and a trigger have in common.
struct LocksTrap {
    // Borrowed pointers into the game object, not owned here. The methods below test the door
    // first, then the placeable, and otherwise take the trigger without a test.
    CQVSDoor* m_pDoor = nullptr;
    CQVSPlaceable* m_pPlaceable = nullptr;
    CQVSTrigger* m_pTrigger = nullptr;

    // A null object leaves the three pointers null, so an id that leads nowhere can be passed
    // straight in and shows up as not Valid.
    explicit LocksTrap(CGameObject* object) {
        if (object != nullptr) {
            m_pDoor = object->AsQVSDoor();
            m_pPlaceable = object->AsQVSPlaceable();
            m_pTrigger = object->AsQVSTrigger();
        }
    }
    // Must hold before DetectedBy, KeyName or Integer is used: with three null pointers those
    // would fall through to the trigger and read through null.
    bool Valid() const { return m_pDoor != nullptr || m_pPlaceable != nullptr || m_pTrigger != nullptr; }
    // Hands out the address of the object's own list, so an id added through it stays on the door,
    // placeable or trigger.
    CQelArrayList<uint64_t>* DetectedBy() {
        return m_pDoor != nullptr ? &m_pDoor->m_lTrapDetectedBy
                                  : (m_pPlaceable != nullptr ? &m_pPlaceable->m_lTrapDetectedBy
                                                             : &m_pTrigger->m_lTrapDetectedBy);
    }
    // The three arguments are evaluated before the choice is made, so callers have to pass
    // something readable for the absent kinds as well. The helpers Door, Placeable and Trigger
    // supply 0 there: a placeable holding 1 arrives as Pick(0, 1, 0) and yields 1.
    int32_t Pick(int32_t door, int32_t placeable, int32_t trigger) const {
        return m_pDoor != nullptr ? door : (m_pPlaceable != nullptr ? placeable : trigger);
    }
    // Expects a Valid object. A command without a case yields 0, which ExecuteCommandGetMineInfo
    // then pushes as the answer.
    int32_t Integer(int command) {
        switch (command) {
            case DISARMABLE:
                return Pick(Door(&CQVSDoor::m_bTrapDisarmable), Placeable(&CQVSPlaceable::m_bTrapDisarmable),
                            Trigger(&CQVSTrigger::m_bTrapDisarmable));
            case DETECTABLE:
                return Pick(Door(&CQVSDoor::m_bTrapDetectable), Placeable(&CQVSPlaceable::m_bTrapDetectable),
                            Trigger(&CQVSTrigger::m_bTrapDetectable));
            // The trigger keeps this state under another field name than the other two. The
            // placeable's value is cut to its low byte, so its answer lies between 0 and 255.
            case FLAGGED:
                return m_pDoor != nullptr ? m_pDoor->m_bTrapRevealed
                       : m_pPlaceable != nullptr ? static_cast<uint8_t>(m_pPlaceable->m_bTrapRevealed)
                                                 : m_pTrigger->m_bTrapFlagged;
            case TRAP_TYPE:
                return m_pDoor != nullptr ? m_pDoor->m_nTrapType
                       : m_pPlaceable != nullptr ? m_pPlaceable->m_nTrapType
                                                 : m_pTrigger->m_nTrapType;
            case ONE_SHOT:
                return Pick(Door(&CQVSDoor::m_bTrapOneShot), Placeable(&CQVSPlaceable::m_bTrapOneShot),
                            Trigger(&CQVSTrigger::m_bTrapOneShot));
            // The difficulties come from methods, not fields. The conditional operator runs just
            // the chosen branch, whereas arguments to Pick would call the method on the two null
            // pointers too.
            case DISARM_DC:
                return m_pDoor != nullptr ? m_pDoor->GetDisarmDC()
                       : m_pPlaceable != nullptr ? m_pPlaceable->GetDisarmDC()
                                                 : m_pTrigger->GetDisarmDC();
            case DETECT_DC:
                return m_pDoor != nullptr ? m_pDoor->GetDetectDC()
                       : m_pPlaceable != nullptr ? m_pPlaceable->GetDetectDC()
                                                 : m_pTrigger->GetDetectDC();
            default:
                return 0;
        }
    }
    // The member pointer lets one helper read whichever int32_t field the caller names. A field of
    // another type does not fit the signature and needs its own conditional, as in TRAP_TYPE.
    int32_t Door(int32_t CQVSDoor::*field) const { return m_pDoor != nullptr ? m_pDoor->*field : 0; }
    int32_t Placeable(int32_t CQVSPlaceable::*field) const {
        return m_pPlaceable != nullptr ? m_pPlaceable->*field : 0;
    }
    int32_t Trigger(int32_t CQVSTrigger::*field) const { return m_pTrigger != nullptr ? m_pTrigger->*field : 0; }
    // Returns a copy, so the caller's string does not depend on the object. Needs a Valid object,
    // like DetectedBy.
    CQelString KeyName() const {
        return m_pDoor != nullptr ? m_pDoor->m_sKeyName
                                  : (m_pPlaceable != nullptr ? m_pPlaceable->m_sKeyName : m_pTrigger->m_sKeyName);
    }
};

// Yields how often the id occurs, not merely whether it does; an empty list gives 0. The lists
// hold 64-bit ids, so a 32-bit script id is widened before the comparison.
int CountOf(const CQelArrayList<uint64_t>& list, uint64_t id) {
    int count = 0;
    for (int i = 0; i < list.m_nCount; ++i) {
        count += list[i] == id ? 1 : 0;
    }
    return count;
}

// A table modifier plus a script's bonus, kept to what a roll could ever
// meet, so that the difficulty shift cannot overflow either.
int32_t AddBonus(int modifier, int32_t bonus) {
    // Added in 64 bits because the bonus can be as large as an int32_t allows. With a modifier of
    // 32760 and a bonus of 2147483647 the sum is 2147516407, which is then cut to 32767; a 32-bit
    // sum would already have overflowed.
    const int64_t sum = static_cast<int64_t>(modifier) + bonus;
    return static_cast<int32_t>(sum < -kMaxDCModifier ? -kMaxDCModifier : (sum > kMaxDCModifier ? kMaxDCModifier : sum));
}

// Builds a new event for each signal. The pointer goes straight into the event queue and is not
// deleted in this code.
CScriptEvent* DisarmEvent() {
    CScriptEvent* event = new CScriptEvent();
    event->m_nType = kDisarmEvent;
    return event;
}

}  // namespace

// Locks exist on doors and placeables; a trigger or an unknown id answers 0, the same as an
// unlocked door.
int CQVVirtualMachineCommands::ExecuteCommandGetLocked(int, int) {
    uint32_t id = kNoTrapObject;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    LocksTrap trap(PlacedObject(id));
    return PushInteger(trap.m_pDoor != nullptr ? trap.m_pDoor->m_bLocked
                                               : (trap.m_pPlaceable != nullptr ? trap.m_pPlaceable->m_bLocked : 0));
}

// Both arguments are popped before the object is looked up, so a bad id still leaves the stack
// balanced. An object without a lock is passed over and the script goes on.
int CQVVirtualMachineCommands::ExecuteCommandSetLocked(int, int) {
    uint32_t id = kNoTrapObject;
    int32_t locked = 0;
    if (!g_pVirtualMachine->StackPopObject(&id) || !g_pVirtualMachine->StackPopInteger(&locked)) {
        return kPopFailed;
    }
    LocksTrap trap(PlacedObject(id));
    if (trap.m_pDoor != nullptr) {
        trap.m_pDoor->m_bLocked = locked;
    } else if (trap.m_pPlaceable != nullptr) {
        trap.m_pPlaceable->m_bLocked = locked;
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandGetLockInfo(int command, int) {
    uint32_t id = kNoTrapObject;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    LocksTrap trap(PlacedObject(id));
    CQVSDoor* door = trap.m_pDoor;
    CQVSPlaceable* placeable = trap.m_pPlaceable;
    const bool lock = door != nullptr || placeable != nullptr;
    // Split off from the switch because this answer is a string and the others are integers. The
    // lock test also keeps out triggers: they have a key name, but it belongs to the trap and is
    // read through ExecuteCommandGetMineInfo.
    if (command == KEY_NAME) {
        return PushResult(g_pVirtualMachine->StackPushString(lock ? trap.KeyName() : CQelString("")));
    }
    int32_t value = 0;
    if (lock) {
        switch (command) {
            case KEY_REQUIRED: value = door != nullptr ? door->m_bKeyRequired : placeable->m_bKeyRequired; break;
            case LOCKABLE: value = door != nullptr ? door->m_bLockable : placeable->m_bLockable; break;
            // The difficulty to open comes from a method, the one to close is the plain field
            // below.
            case OPEN_LOCK_DC: value = door != nullptr ? door->GetOpenLockDC() : placeable->GetOpenLockDC(); break;
            case CLOSE_LOCK_DC: value = door != nullptr ? door->m_nCloseLockDC : placeable->m_nCloseLockDC; break;
            default: break;
        }
    }
    return PushInteger(value);
}

// A door counts as open in each state other than 0, so the different open states all answer 1. A
// placeable has no such state here; it is open only while its current animation is the open one.
int CQVVirtualMachineCommands::ExecuteCommandGetIsOpen(int, int) {
    uint32_t id = kNoTrapObject;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    LocksTrap trap(PlacedObject(id));
    if (trap.m_pDoor != nullptr) {
        return PushInteger(trap.m_pDoor->GetOpenState() != 0 ? 1 : 0);
    }
    return PushInteger(trap.m_pPlaceable != nullptr && trap.m_pPlaceable->m_nAnimation == kPlaceableOpenAnimation);
}

// Sets the state directly to 0, the value ExecuteCommandGetIsOpen reports as closed. No event is
// queued from here, and placeables are left alone.
int CQVVirtualMachineCommands::ExecuteCommandTessaryHackCloseDoor(int, int) {
    uint32_t id = kNoTrapObject;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    LocksTrap trap(PlacedObject(id));
    if (trap.m_pDoor != nullptr) {
        trap.m_pDoor->SetOpenState(0, 0);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandGetIsMined(int, int) {
    uint32_t id = kNoTrapObject;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    LocksTrap trap(PlacedObject(id));
    if (!trap.Valid()) {
        return PushInteger(0);
    }
    // A trigger's kind: 1 for a mine.
    return PushInteger(trap.Pick(trap.Door(&CQVSDoor::m_bTrapFlag), trap.Placeable(&CQVSPlaceable::m_bTrapFlag),
                                 trap.m_pTrigger != nullptr && trap.m_pTrigger->m_bTrap ? 1 : 0));
}

// Pops the object first and then, for the two detection commands alone, a creature. The other
// commands must not pop a second value, as it would not be theirs.
int CQVVirtualMachineCommands::ExecuteCommandGetMineInfo(int command, int) {
    uint32_t id = kNoTrapObject;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    LocksTrap trap(PlacedObject(id));
    switch (command) {
        case DETECTED_BY:
        case SET_DETECTED_BY: {
            uint32_t creatureId = kNoTrapObject;
            if (!g_pVirtualMachine->StackPopObject(&creatureId)) {
                return kPopFailed;
            }
            if (!trap.Valid()) {
                return PushInteger(0);
            }
            // The query compares ids and does not look the creature up, so it still answers for a
            // creature that no longer exists. The setter below does insist on a living object of
            // the creature kind.
            if (command == DETECTED_BY) {
                return PushInteger(CountOf(*trap.DetectedBy(), creatureId));
            }
            CQVSObject* creature = PlacedObject(creatureId);
            if (creature == nullptr || creature->AsQVSCreature() == nullptr) {
                return PushInteger(0);
            }
            // Stores the creature's own id, the value CountOf later compares with. The 1 pushed
            // next tells the script that the creature was accepted; 0 means the trap or the
            // creature was not found.
            trap.DetectedBy()->AddUnique(creature->m_idSelf);
            return PushInteger(1);
        }
        // Asked of triggers only, so a trapped door or placeable answers with no object.
        case CREATOR:
            return PushObject(trap.m_pTrigger != nullptr ? trap.m_pTrigger->m_oidCreator : kNoTrapObject);
        case MINE_KEY_NAME:
            return PushResult(g_pVirtualMachine->StackPushString(trap.Valid() ? trap.KeyName() : CQelString("")));
        // A missing object answers -1 because 0 is a usable table row and would look like a real
        // trap type.
        case TRAP_TYPE:
            return PushInteger(trap.Valid() ? trap.Integer(command) : -1);
        // Pushes nothing, unlike the other commands. When nothing was found the last branch passes
        // null, which DisarmTrap turns away.
        case DISARM:
            DisarmTrap(trap.m_pTrigger != nullptr ? static_cast<CQVSObject*>(trap.m_pTrigger)
                       : trap.m_pDoor != nullptr  ? static_cast<CQVSObject*>(trap.m_pDoor)
                                                  : trap.m_pPlaceable);
            return 0;
        default:
            return PushInteger(trap.Valid() ? trap.Integer(command) : 0);
    }
}

// Disarms by queueing events rather than by changing the trap here, so the trap state is unchanged
// when this returns. Needs the event queue and an object that is Valid.
void CQVVirtualMachineCommands::DisarmTrap(CQVSObject* object) {
    CServerAIMaster* master = m_pServerApp != nullptr ? m_pServerApp->m_pServerAIMaster : nullptr;
    LocksTrap trap(object);
    if (master == nullptr || !trap.Valid()) {
        return;
    }
    const uint64_t caller = GetCurrentCaller();
    // A trigger that is not a mine is left alone, since otherwise an ordinary trigger would be
    // destroyed below.
    if (trap.m_pTrigger != nullptr) {
        if (!trap.m_pTrigger->m_bTrap) {
            return;
        }
        master->AddEventDeltaTime(0, 0, caller, object->m_idSelf, CServerAIMaster::EVENT_SIGNAL_EVENT, DisarmEvent());
        // Queued with a time of 1 against 0 for the signal, so the mine is still there to receive
        // the disarm event before it is removed. A door or placeable must outlive its trap, hence
        // the case below has no destroy event.
        master->AddEventDeltaTime(0, 1, caller, object->m_idSelf, CServerAIMaster::EVENT_DESTROY_OBJECT, nullptr);
        return;
    }
    if (trap.Pick(trap.Door(&CQVSDoor::m_bTrapFlag), trap.Placeable(&CQVSPlaceable::m_bTrapFlag), 0) == 1) {
        master->AddEventDeltaTime(0, 0, caller, object->m_idSelf, CServerAIMaster::EVENT_SIGNAL_EVENT, DisarmEvent());
    }
}

// Lays a mine in the current area. The arguments come off the stack as trap type, location, detect
// bonus, disarm bonus and creator. Without an area or a usable position it returns 0 and lays
// nothing, so the script carries on.
int CQVVirtualMachineCommands::ExecuteCommandSpawnMine(int, int) {
    int32_t trapType = 0;
    void* popped = nullptr;
    int32_t detectBonus = 0;
    int32_t disarmBonus = 0;
    uint32_t creatorId = kNoTrapObject;
    if (!g_pVirtualMachine->StackPopInteger(&trapType) ||
        !g_pVirtualMachine->StackPopEngineStructure(STRUCTURE_LOCATION, &popped)) {
        return kPopFailed;
    }
    // The popped location belongs to this method. Wrapping it at once frees it on each later
    // return, including the one for a failed pop just below.
    std::unique_ptr<CScriptLocation> location(static_cast<CScriptLocation*>(popped));
    if (!g_pVirtualMachine->StackPopInteger(&detectBonus) || !g_pVirtualMachine->StackPopInteger(&disarmBonus) ||
        !g_pVirtualMachine->StackPopObject(&creatorId)) {
        return kPopFailed;
    }
    CQVSArea* area = m_pServerApp != nullptr ? m_pServerApp->GetCurrentArea() : nullptr;
    // No place in the x-sorted object list fits a position that is no number.
    const Vector at = location != nullptr ? location->m_vPosition : Vector(0.0f, 0.0f, 0.0f);
    if (area == nullptr || location == nullptr || !std::isfinite(at.x) || !std::isfinite(at.y) ||
        !std::isfinite(at.z)) {
        return 0;
    }
    CQVSObject* creator = PlacedObject(creatorId);
    CQVSCreature* creature = creator != nullptr ? creator->AsQVSCreature() : nullptr;
    CQVSPlaceable* placeable = creator != nullptr ? creator->AsQVSPlaceable() : nullptr;
    // The mine takes the faction of a creature with stats, else that of a placeable, else this
    // default. A creature without stats therefore ends up with the default too.
    int32_t faction = kDefaultMineFaction;
    if (creature != nullptr && creature->m_pStats != nullptr) {
        faction = creature->m_pStats->m_nFactionId;
    } else if (placeable != nullptr) {
        faction = placeable->m_nFactionId;
    }
    // Only the low byte selects the row: 260 becomes row 4 and -1 becomes row 255.
    const uint8_t row = static_cast<uint8_t>(trapType);
    int detectMod = 0;
    int disarmMod = 0;
    int name = 0;
    CQelString script;
    // Without the table the modifiers stay 0 and the script stays blank, so the mine is still laid
    // but with the bare bonuses as its modifiers.
    if (C2DA* traps = TrapsTable()) {
        traps->GetINTEntry(row, CQelString("DetectDCMod"), &detectMod);
        traps->GetINTEntry(row, CQelString("DisarmDCMod"), &disarmMod);
        traps->GetCQelStringEntry(row, CQelString("TrapScript"), &script);
        if (!traps->GetINTEntry(row, CQelString("TrapName"), &name)) {
            name = 0;
        }
    }
    CQVSTrigger* mine = new CQVSTrigger();
    mine->SetCreator(creator != nullptr ? creator->m_idSelf : kNoTrapObject);
    mine->m_nTrapType = row;
    mine->m_sScripts[CQVSTrigger::SCRIPT_TRAP_TRIGGERED] = script;
    mine->m_nDetectDCMod = AddBonus(detectMod, detectBonus);
    mine->m_nDisarmDCMod = AddBonus(disarmMod, disarmBonus);
    mine->m_bTrap = 1;
    mine->m_bTrapDetectable = 1;
    mine->m_bTrapDisarmable = 1;
    mine->m_vPosition = location->m_vPosition;
    mine->m_nFactionId = faction;
    // Kept on the mine itself, so ExecuteCommandGetOwnerDemolitionsSkill can answer without the
    // creature. With another kind of creator the field stays as the constructor left it.
    if (creature != nullptr && creature->m_pStats != nullptr) {
        mine->m_nOwnerDemolitionsSkill = creature->m_pStats->GetSkillRank(kDemolitionsSkill, nullptr, 0);
    }
    mine->m_sLocalizedName.m_dwStrRef = static_cast<uint32_t>(name);
    // The outline is built before the trigger joins the area, so the area does not receive a mine
    // without a shape.
    mine->CreateNewGeometry(kMineHalfSize, location->m_vPosition, area);
    mine->AddToArea(area, location->m_vPosition.x, location->m_vPosition.y, location->m_vPosition.z, 1);
    // The mine goes once into the object list (through AddToArea) and once
    // into the area's mine list.
    area->m_aTrapObjects.AddUnique(mine->m_idSelf);
    return 0;
}

// Fades and destroys the trigger without queueing the disarm signal that DisarmTrap sends first.
// Doors and placeables are not affected.
int CQVVirtualMachineCommands::ExecuteCommandDetonateMine(int, int) {
    uint32_t id = kNoTrapObject;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    LocksTrap trap(PlacedObject(id));
    CServerAIMaster* master = m_pServerApp != nullptr ? m_pServerApp->m_pServerAIMaster : nullptr;
    if (trap.m_pTrigger != nullptr && master != nullptr) {
        trap.m_pTrigger->SetFadeOutTime(1);
        master->AddEventDeltaTime(0, 0, GetCurrentCaller(), trap.m_pTrigger->m_idSelf,
                                  CServerAIMaster::EVENT_DESTROY_OBJECT, nullptr);
    }
    return 0;
}

// The Valid test comes first in spirit only: the helpers already give 0 for absent kinds, so an
// unknown id answers 0 either way.
int CQVVirtualMachineCommands::ExecuteCommandGetOwnerDemolitionsSkill(int, int) {
    uint32_t id = kNoTrapObject;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    LocksTrap trap(PlacedObject(id));
    return PushInteger(trap.Valid() ? trap.Pick(trap.Door(&CQVSDoor::m_nOwnerDemolitionsSkill),
                                                trap.Placeable(&CQVSPlaceable::m_nOwnerDemolitionsSkill),
                                                trap.Trigger(&CQVSTrigger::m_nOwnerDemolitionsSkill))
                                    : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandGetPlaceableIllumination(int, int) {
    uint32_t id = kNoTrapObject;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    LocksTrap trap(PlacedObject(id));
    return PushInteger(trap.m_pPlaceable != nullptr ? trap.m_pPlaceable->GetLightIsOn() : 0);
}

// Doors and triggers are ignored, matching the getter, which answers 0 for them.
int CQVVirtualMachineCommands::ExecuteCommandSetPlaceableIllumination(int, int) {
    uint32_t id = kNoTrapObject;
    int32_t on = 0;
    if (!g_pVirtualMachine->StackPopObject(&id) || !g_pVirtualMachine->StackPopInteger(&on)) {
        return kPopFailed;
    }
    LocksTrap trap(PlacedObject(id));
    if (trap.m_pPlaceable != nullptr) {
        trap.m_pPlaceable->SetLightIsOn(on);
    }
    return 0;
}
