// Combat, perception and last-event queries: who attacked, damaged, killed,
// opened, closed, locked, unlocked, used, disarmed or disturbed an object,
// who entered or left it, what it last perceived, and how it regards another.
#include "CGameObject.h"
#include "CPathfindInformation.h"
#include "CQVSArea.h"
#include "CQVSAreaOfEffectObject.h"
#include "CQVSCreature.h"
#include "CQVSDoor.h"
#include "CQVSEncounter.h"
#include "CQVSModule.h"
#include "CQVSObjectActionHandlers.h"
#include "CQVSPlaceable.h"
#include "CQVSTrigger.h"
#include "CQVVirtualMachineCommands.h"
#include "CommandPush.h"
#include "CServerQelAppInternal.h"
#include "CVirtualMachine.h"

namespace {

using commandpush::PushResult;
using commandpush::PushInteger;
using commandpush::PushObject;

// Stands for no object throughout these handlers: popped ids start out as it, Lookup refuses it,
// and it is the answer a script gets when there is nothing to report.
const uint32_t kCombatQueryInvalid = CVirtualMachineCmdImplementer::kInvalidObjectId;
// Several script commands share one handler and are told apart by these command numbers. In each
// such handler the last branch takes any number not named here, so a new command routed there
// needs its own test first.
const int kCommandGetEmotionHostile = 235;
const int kCommandGetEmotionFriendly = 236;
const int kCommandGetLastPerceptionSeen = 257;
const int kCommandGetLastPerceptionVanished = 258;
const int kCommandGetLastPerceptionHeard = 259;
// How many single-bit masks ExecuteCommandGetTotalDamageDealt walks, from 1 << 0 to 1 << 14.
const int kNumDamageFlags = 15;
// Highest mask ExecuteCommandGetDamageDealtByType accepts, the low 14 bits (16383). It fits in
// uint16_t, so the cast there loses nothing.
const int32_t kMaxDamageFlags = 0x3FFF;

// Answers null for a missing server or the invalid id without asking the server at all, so callers
// test only the pointer they get back.
CGameObject* Lookup(CServerQelAppInternal* server, uint32_t id) {
    return server != nullptr && id != kCombatQueryInvalid ? server->GetGameObject(id) : nullptr;
}

// Null both when the id finds nothing and when the object found is no CQVSObject; the handlers
// treat the two cases alike.
CQVSObject* WorldObject(CServerQelAppInternal* server, uint32_t id) {
    CGameObject* object = Lookup(server, id);
    return object != nullptr ? object->AsQVSObject() : nullptr;
}

// Same as WorldObject but narrowed to creatures: a door or placeable id gives null here even
// though the object exists.
CQVSCreature* CombatQueryCreature(CServerQelAppInternal* server, uint32_t id) {
    CGameObject* object = Lookup(server, id);
    return object != nullptr ? object->AsQVSCreature() : nullptr;
}

// Pops one object and pushes the record the reader finds on it (the invalid
// object when the reader answers none).
template <typename Reader>
int ObjectRecordCommand(CServerQelAppInternal* server, Reader read) {
    uint32_t id = kCombatQueryInvalid;
    // A failed pop returns before anything is pushed, so the script gets the error code and no
    // answer.
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return CQVVirtualMachineCommands::kPopFailed;
    }
    // The reader is called even when the lookup found nothing, so every reader passed in must
    // accept a null object.
    return PushObject(read(Lookup(server, id)));
}

// The record a placeable and a door keep for the same event.
template <typename PlaceableField, typename DoorField>
uint64_t DoorOrPlaceable(CGameObject* object, PlaceableField placeableField, DoorField doorField) {
    // The two classes keep the same event in unrelated fields, so the caller names one member of
    // each and the cast that succeeds picks which is read. A null object fails both casts and ends
    // at the invalid id.
    if (CQVSPlaceable* placeable = object != nullptr ? object->AsQVSPlaceable() : nullptr) {
        return placeable->*placeableField;
    }
    if (CQVSDoor* door = object != nullptr ? object->AsQVSDoor() : nullptr) {
        return door->*doorField;
    }
    return kCombatQueryInvalid;
}

}  // namespace

// Takes nothing from the stack: the answer depends only on the object running the script. The
// casts are tried in turn and the first that succeeds decides the field, because each class keeps
// its own record of who entered.
int CQVVirtualMachineCommands::ExecuteCommandGetEnteringObject(int, int) {
    CGameObject* caller = Lookup(m_pServerApp, GetCurrentCaller());
    uint64_t found = kCombatQueryInvalid;
    // Still pushes a value, since the script expects one object on the stack whatever the caller
    // is.
    if (caller == nullptr) {
        return PushObject(found);
    }
    if (CQVSModule* module = caller->AsQVSModule()) {
        found = module->m_oidLastEnter;
    } else if (CQVSArea* area = caller->AsQVSArea()) {
        found = area->m_oidLastEntered;
    } else if (CQVSTrigger* trigger = caller->AsQVSTrigger()) {
        found = trigger->m_oidLastEntered;
    } else if (CQVSEncounter* encounter = caller->AsQVSEncounter()) {
        found = encounter->m_oidLastEntered;
    } else if (CQVSAreaOfEffectObject* zone = caller->AsQVSAreaOfEffectObject()) {
        found = zone->m_oidLastEntered;
    } else {
        // Doors and placeables have no entering record of their own here, so a placeable gives
        // m_oidLastTrapUser and a door m_oidLastUser. These are not the fields
        // ExecuteCommandGetLastUsedBy reads, which takes m_oidLastUser from a placeable and
        // m_oidLastOpener from a door.
        found = DoorOrPlaceable(caller, &CQVSPlaceable::m_oidLastTrapUser, &CQVSDoor::m_oidLastUser);
    }
    return PushObject(found);
}

// Mirrors ExecuteCommandGetEnteringObject but has no fallback for doors and placeables; for them,
// and for a caller that is not found, the invalid id is pushed.
int CQVVirtualMachineCommands::ExecuteCommandGetLeavingObject(int, int) {
    CGameObject* caller = Lookup(m_pServerApp, GetCurrentCaller());
    uint64_t found = kCombatQueryInvalid;
    if (caller != nullptr) {
        if (CQVSModule* module = caller->AsQVSModule()) {
            found = module->m_oidLastExit;
        } else if (CQVSArea* area = caller->AsQVSArea()) {
            found = area->m_oidLastExited;
        } else if (CQVSTrigger* trigger = caller->AsQVSTrigger()) {
            found = trigger->m_oidLastLeft;
        } else if (CQVSEncounter* encounter = caller->AsQVSEncounter()) {
            found = encounter->m_oidLastLeft;
        } else if (CQVSAreaOfEffectObject* zone = caller->AsQVSAreaOfEffectObject()) {
            found = zone->m_oidLastLeft;
        }
    }
    return PushObject(found);
}

// The record lives on CQVSObject, so doors and placeables can be asked as well as creatures; the
// handlers for attack target, weapon, hostile target and heal target answer for creatures alone.
int CQVVirtualMachineCommands::ExecuteCommandGetLastAttacker(int, int) {
    return ObjectRecordCommand(m_pServerApp, [](CGameObject* o) {
        return o != nullptr && o->AsQVSObject() != nullptr ? o->AsQVSObject()->m_oidLastAttacker
                                                           : kCombatQueryInvalid;
    });
}

// The reader tests for null and for the type before it touches the field, because
// ObjectRecordCommand passes on a failed lookup as null.
int CQVVirtualMachineCommands::ExecuteCommandGetAttackTarget(int, int) {
    return ObjectRecordCommand(m_pServerApp, [](CGameObject* o) {
        return o != nullptr && o->AsQVSCreature() != nullptr ? o->AsQVSCreature()->m_oidAttackTarget
                                                             : kCombatQueryInvalid;
    });
}

int CQVVirtualMachineCommands::ExecuteCommandGetLastWeaponUsed(int, int) {
    return ObjectRecordCommand(m_pServerApp, [](CGameObject* o) {
        return o != nullptr && o->AsQVSCreature() != nullptr ? o->AsQVSCreature()->m_oidLastWeaponUsed
                                                             : kCombatQueryInvalid;
    });
}

int CQVVirtualMachineCommands::ExecuteCommandGetLastHostileTarget(int, int) {
    return ObjectRecordCommand(m_pServerApp, [](CGameObject* o) {
        return o != nullptr && o->AsQVSCreature() != nullptr ? o->AsQVSCreature()->m_oidLastHostileTarget
                                                             : kCombatQueryInvalid;
    });
}

int CQVVirtualMachineCommands::ExecuteCommandGetHealTarget(int, int) {
    return ObjectRecordCommand(m_pServerApp, [](CGameObject* o) {
        return o != nullptr && o->AsQVSCreature() != nullptr ? o->AsQVSCreature()->m_oidHealTarget
                                                             : kCombatQueryInvalid;
    });
}

// Stores the target as a bare id without looking it up, so it may name an object that is gone and
// the invalid id clears the record. A healer that is no creature changes nothing, and the command
// still succeeds.
int CQVVirtualMachineCommands::ExecuteCommandSetHealTarget(int, int) {
    uint32_t healer = kCombatQueryInvalid;
    uint32_t target = kCombatQueryInvalid;
    // The healer comes off the stack first and the target second; swapping the two pops would
    // exchange their roles without any error.
    if (!g_pVirtualMachine->StackPopObject(&healer) || !g_pVirtualMachine->StackPopObject(&target)) {
        return kPopFailed;
    }
    if (CQVSCreature* creature = CombatQueryCreature(m_pServerApp, healer)) {
        creature->m_oidHealTarget = target;
    }
    return 0;
}

// Serves three commands over one reputation value, split into bands without gaps: up to 10
// hostile, 11 to 89 neutral, 90 and above friendly. So 10 is hostile, 11 and 89 are neutral and 90
// is friendly.
int CQVVirtualMachineCommands::ExecuteCommandGetEmotions(int command, int argumentCount) {
    uint32_t id = kCombatQueryInvalid;
    // The second argument is optional. When the script leaves it out, the object running the
    // script is the one being judged.
    uint32_t other = GetCurrentCaller();
    if (!g_pVirtualMachine->StackPopObject(&id) ||
        (argumentCount > 1 && !g_pVirtualMachine->StackPopObject(&other))) {
        return kPopFailed;
    }
    CQVSObject* object = WorldObject(m_pServerApp, id);
    // An object that cannot be found answers 0 to all three commands, so a script cannot read a 0
    // from the hostile command as friendly or neutral.
    if (object == nullptr) {
        return PushInteger(0);
    }
    // The popped object is the one whose regard is asked and other the one regarded; the order
    // matters, since regard need not be mutual.
    const int r = CQVSObjectActionHandlers::GetReputation(object, other, 0);
    int result = 0;
    if (command == kCommandGetEmotionFriendly) {
        result = r > 89;
    } else if (command == kCommandGetEmotionHostile) {
        // A low reputation is not enough for a placeable, which must also have m_bHostile set. One
        // at 5 without the flag answers 0 to the hostile, neutral and friendly commands alike.
        CQVSPlaceable* placeable = object->AsQVSPlaceable();
        result = r < 11 && (placeable == nullptr || placeable->m_bHostile);
    } else {
        result = r >= 11 && r <= 89;
    }
    return PushInteger(result ? 1 : 0);
}

// Reads the creature running the script, not an argument; a caller of any other kind gets the
// invalid id.
int CQVVirtualMachineCommands::ExecuteCommandGetLastPerceived(int, int) {
    CQVSCreature* caller = CombatQueryCreature(m_pServerApp, GetCurrentCaller());
    return PushObject(caller != nullptr ? caller->m_oidLastPerceived : kCombatQueryInvalid);
}

int CQVVirtualMachineCommands::ExecuteCommandGetLastPerception(int command, int) {
    CQVSCreature* caller = CombatQueryCreature(m_pServerApp, GetCurrentCaller());
    int result = 0;
    if (caller != nullptr) {
        // One flag per command number; anything other than 257, 258 and 259 reads the inaudible
        // flag. A caller that is no creature leaves the result at 0.
        result = command == kCommandGetLastPerceptionSeen       ? caller->m_bPerceptionSeen
                 : command == kCommandGetLastPerceptionVanished ? caller->m_bPerceptionVanished
                 : command == kCommandGetLastPerceptionHeard    ? caller->m_bPerceptionHeard
                                                                : caller->m_bPerceptionInaudible;
    }
    return PushInteger(result);
}

int CQVVirtualMachineCommands::ExecuteCommandGetIsInCombat(int, int argumentCount) {
    uint32_t id = kCombatQueryInvalid;
    // Stays 0 when the script passes one argument, so the combat state alone then decides.
    int32_t onlyActive = 0;
    if (!g_pVirtualMachine->StackPopObject(&id) ||
        (argumentCount > 1 && !g_pVirtualMachine->StackPopInteger(&onlyActive))) {
        return kPopFailed;
    }
    CQVSCreature* creature = CombatQueryCreature(m_pServerApp, id);
    int result = creature != nullptr ? creature->m_bCombatState : 0;
    // With the flag set, a creature in combat counts only if its m_nCombatKind is 1; any other
    // kind turns a true combat state into 0.
    if (onlyActive != 0 && creature != nullptr && creature->m_nCombatKind != 1) {
        result = 0;
    }
    return PushInteger(result);
}

// Nothing is recorded of associate commands; 0 keeps the script's stack as
// its declared int result expects.
int CQVVirtualMachineCommands::ExecuteCommandGetLastAssociateCommand(int, int) {
    return PushInteger(0);
}

// A door answers with its last opener, the same field ExecuteCommandGetLastOpenedBy reads, so both
// commands agree for doors. A placeable keeps user and opener apart and may give two different
// objects.
int CQVVirtualMachineCommands::ExecuteCommandGetLastUsedBy(int, int) {
    CGameObject* caller = Lookup(m_pServerApp, GetCurrentCaller());
    return PushObject(DoorOrPlaceable(caller, &CQVSPlaceable::m_oidLastUser, &CQVSDoor::m_oidLastOpener));
}

int CQVVirtualMachineCommands::ExecuteCommandGetLastOpenedBy(int, int) {
    CGameObject* caller = Lookup(m_pServerApp, GetCurrentCaller());
    return PushObject(DoorOrPlaceable(caller, &CQVSPlaceable::m_oidLastOpener, &CQVSDoor::m_oidLastOpener));
}

int CQVVirtualMachineCommands::ExecuteCommandGetLastClosedBy(int, int) {
    CGameObject* caller = Lookup(m_pServerApp, GetCurrentCaller());
    return PushObject(DoorOrPlaceable(caller, &CQVSPlaceable::m_oidLastCloser, &CQVSDoor::m_oidLastCloser));
}

int CQVVirtualMachineCommands::ExecuteCommandGetLastLocked(int, int) {
    CGameObject* caller = Lookup(m_pServerApp, GetCurrentCaller());
    return PushObject(DoorOrPlaceable(caller, &CQVSPlaceable::m_oidLastLocker, &CQVSDoor::m_oidLastLocker));
}

int CQVVirtualMachineCommands::ExecuteCommandGetLastUnlocked(int, int) {
    CGameObject* caller = Lookup(m_pServerApp, GetCurrentCaller());
    return PushObject(DoorOrPlaceable(caller, &CQVSPlaceable::m_oidLastUnlocker, &CQVSDoor::m_oidLastUnlocker));
}

// Triggers are tested here because DoorOrPlaceable knows only its two classes and would answer the
// invalid id for them.
int CQVVirtualMachineCommands::ExecuteCommandGetLastDisarmed(int, int) {
    CGameObject* caller = Lookup(m_pServerApp, GetCurrentCaller());
    CQVSTrigger* trigger = caller != nullptr ? caller->AsQVSTrigger() : nullptr;
    return PushObject(trigger != nullptr ? trigger->m_oidLastDisarmed
                                         : DoorOrPlaceable(caller, &CQVSPlaceable::m_oidLastDisarmer,
                                                           &CQVSDoor::m_oidLastDisarmer));
}

int CQVVirtualMachineCommands::ExecuteCommandGetLastDisturbed(int, int) {
    CGameObject* caller = Lookup(m_pServerApp, GetCurrentCaller());
    // The field sits on CQVSObject, yet only placeables and creatures are let through; a door or
    // trigger gets the invalid id whatever its field holds. Passing this test also makes the
    // AsQVSObject result below fit to dereference.
    const bool keeps = caller != nullptr && (caller->AsQVSPlaceable() != nullptr || caller->AsQVSCreature() != nullptr);
    return PushObject(keeps ? caller->AsQVSObject()->m_oidLastDisturber : kCombatQueryInvalid);
}

// Any world object running the script can ask, since damager and killer are kept on CQVSObject and
// not on the creature class.
int CQVVirtualMachineCommands::ExecuteCommandGetLastDamager(int, int) {
    CQVSObject* caller = WorldObject(m_pServerApp, GetCurrentCaller());
    return PushObject(caller != nullptr ? caller->m_oidLastDamager : kCombatQueryInvalid);
}

int CQVVirtualMachineCommands::ExecuteCommandGetLastKiller(int, int) {
    CQVSObject* caller = WorldObject(m_pServerApp, GetCurrentCaller());
    return PushObject(caller != nullptr ? caller->m_oidLastKiller : kCombatQueryInvalid);
}

// Creatures only, and always the one running the script; no object is taken from the stack.
int CQVVirtualMachineCommands::ExecuteCommandGetAttemptedAttackTarget(int, int) {
    CQVSCreature* caller = CombatQueryCreature(m_pServerApp, GetCurrentCaller());
    return PushObject(caller != nullptr ? caller->m_oidAttemptedAttackTarget : kCombatQueryInvalid);
}

int CQVVirtualMachineCommands::ExecuteCommandGetAttemptedMovementTarget(int, int) {
    CQVSCreature* caller = CombatQueryCreature(m_pServerApp, GetCurrentCaller());
    return PushObject(caller != nullptr ? caller->m_oidAttemptedMoveTarget : kCombatQueryInvalid);
}

int CQVVirtualMachineCommands::ExecuteCommandGetDamageDealtByType(int, int) {
    int32_t flags = 0;
    // The mask is popped before the caller is looked at, so the argument leaves the stack even
    // when the answer will be 0.
    if (!g_pVirtualMachine->StackPopInteger(&flags)) {
        return kPopFailed;
    }
    CGameObject* caller = Lookup(m_pServerApp, GetCurrentCaller());
    const bool keeps = caller != nullptr && (caller->AsQVSCreature() != nullptr ||
                                             caller->AsQVSPlaceable() != nullptr || caller->AsQVSDoor() != nullptr);
    int result = 0;
    // The range is checked before the cast to 16 bits, because 0x10001 would otherwise be cut down
    // to 1 and answer for a different mask. Zero, negative and too large masks give 0. A mask may
    // have several bits set and is handed on whole.
    if (keeps && flags >= 1 && flags <= kMaxDamageFlags) {
        result = caller->AsQVSObject()->GetLastDamageAmountByFlags(static_cast<uint16_t>(flags));
    }
    return PushInteger(result);
}

// Asks for each damage bit on its own and adds the answers up. A caller that is no world object
// fails the loop condition at once and gives 0.
int CQVVirtualMachineCommands::ExecuteCommandGetTotalDamageDealt(int, int) {
    CQVSObject* caller = WorldObject(m_pServerApp, GetCurrentCaller());
    // Sums in 64 bits so that adding fifteen 32-bit amounts cannot overflow on the way.
    int64_t total = 0;
    for (int i = 0; caller != nullptr && i < kNumDamageFlags; ++i) {
        const int32_t amount = caller->GetLastDamageAmountByFlags(static_cast<uint16_t>(1u << i));
        // Negative amounts count as nothing instead of lowering the sum: 5, -1 and 3 add up to 8.
        total += amount > 0 ? amount : 0;
    }
    return PushInteger(static_cast<int32_t>(total));
}

// The last hostile actor is checked before it is given: a plot object has
// none, an area-of-effect actor stands for its creator, and an actor that is
// gone, no creature, dead or a fallen party member is forgotten.
int CQVVirtualMachineCommands::ExecuteCommandGetLastHostileActor(int, int) {
    uint32_t id = kCombatQueryInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSObject* object = WorldObject(m_pServerApp, id);
    if (object == nullptr) {
        return PushObject(kCombatQueryInvalid);
    }
    // The record is wiped as well as withheld, so an actor stored earlier does not come back if
    // the object later stops being a plot object.
    if (object->m_bPlotObject == 1) {
        object->SetLastHostileActor(kCombatQueryInvalid, 1);
        return PushObject(kCombatQueryInvalid);
    }
    // A record already holding the invalid id comes back as null from Lookup and runs into the
    // forgetting branch below, as does the id of an actor that has been removed.
    CGameObject* actor = Lookup(m_pServerApp, static_cast<uint32_t>(object->m_oidLastHostileActor));
    // Goes back one step only: the zone is replaced by its creator, and a creator that is gone or
    // is no creature fails the next test.
    if (CQVSAreaOfEffectObject* zone = actor != nullptr ? actor->AsQVSAreaOfEffectObject() : nullptr) {
        actor = Lookup(m_pServerApp, static_cast<uint32_t>(zone->m_oidCreator));
    }
    CQVSCreature* creature = actor != nullptr ? actor->AsQVSCreature() : nullptr;
    // The null test must come first because the others dereference the creature. Hit points are
    // looked at for party members alone: one at 0 is dropped even if GetDead does not answer 1,
    // while any other creature at 0 is still given until GetDead does.
    if (creature == nullptr || creature->GetDead() == 1 ||
        (creature->m_bPartyMember && creature->GetCurrentHitPoints(0) <= 0)) {
        // This query changes state: the stored actor is cleared, so later calls answer the invalid
        // id until a new actor is recorded.
        object->SetLastHostileActor(kCombatQueryInvalid, 1);
        return PushObject(kCombatQueryInvalid);
    }
    // Pushes the creature's own id and not the stored one; for an area of effect the stored id
    // names the zone, while the script gets its creator.
    return PushObject(creature->m_idSelf);
}

namespace {

// The two values of m_nLastAttackType that ExecuteCommandGetLastAttackType translates, 11 to 9 and
// 30 to 10.
const uint16_t kFeatSpecialAttackA = 11;
const uint16_t kFeatSpecialAttackB = 30;
// Picks the start of the walk in ExecuteCommandGetAttacker; any other command number routed there
// asks for the next attacker.
const int kCommandGetFirstAttacker = 727;

// Pops one object and pushes what the reader answers of a creature in
// combat; 0 for any other object.
template <typename Reader>
int InCombatIntegerCommand(CServerQelAppInternal* server, Reader read) {
    uint32_t id = kCombatQueryInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return CQVVirtualMachineCommands::kPopFailed;
    }
    CQVSCreature* creature = CombatQueryCreature(server, id);
    // The reader runs only on a creature in combat, so it needs no null check. Once the fight is
    // over the answer is 0, even if the creature still holds its last value.
    return PushInteger(creature != nullptr && creature->m_bCombatState ? read(creature) : 0);
}

// Pops one object and pushes the creature's value; 0 for any other object.
template <typename Reader>
int CreatureRecordInteger(CServerQelAppInternal* server, Reader read) {
    uint32_t id = kCombatQueryInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return CQVVirtualMachineCommands::kPopFailed;
    }
    CQVSCreature* creature = CombatQueryCreature(server, id);
    // Unlike InCombatIntegerCommand this does not ask for the combat state, so the last recorded
    // value is still given after the fight. A script cannot tell a recorded 0 from an object that
    // is no creature.
    return PushInteger(creature != nullptr ? read(creature) : 0);
}

}  // namespace

// Only the two special attacks have a script value; every other attack type reads as 0, the same
// as being out of combat.
int CQVVirtualMachineCommands::ExecuteCommandGetLastAttackType(int, int) {
    return InCombatIntegerCommand(m_pServerApp, [](CQVSCreature* c) {
        return c->m_nLastAttackType == kFeatSpecialAttackA   ? 9
               : c->m_nLastAttackType == kFeatSpecialAttackB ? 10
                                                             : 0;
    });
}

int CQVVirtualMachineCommands::ExecuteCommandGetLastAttackMode(int, int) {
    return InCombatIntegerCommand(m_pServerApp, [](CQVSCreature* c) {
        // Maps the stored mode to the script's numbering, which has no value for mode 4: modes 0
        // to 3 stay, 4 becomes 0, 5 becomes 4 and 6 becomes 5.
        static const int kScriptMode[7] = {0, 1, 2, 3, 0, 4, 5};
        // The limit 6 is the last index of the table; a longer table needs this test raised along
        // with it, and modes beyond it read as 0.
        return c->m_nLastAttackMode <= 6 ? kScriptMode[c->m_nLastAttackMode] : 0;
    });
}

int CQVVirtualMachineCommands::ExecuteCommandGetBlockingCreature(int, int) {
    return ObjectRecordCommand(m_pServerApp, [](CGameObject* o) {
        CQVSCreature* c = o != nullptr ? o->AsQVSCreature() : nullptr;
        // A creature may have no path data, so the pointer is checked before the record in it is
        // read; without it the answer is the invalid id.
        return c != nullptr && c->m_pcPathfindInformation != nullptr
                   ? c->m_pcPathfindInformation->m_oidBlockingCreature
                   : kCombatQueryInvalid;
    });
}

int CQVVirtualMachineCommands::ExecuteCommandGetFoundEnemyCreature(int, int) {
    return ObjectRecordCommand(m_pServerApp, [](CGameObject* o) {
        CQVSCreature* c = o != nullptr ? o->AsQVSCreature() : nullptr;
        return c != nullptr && c->m_pcPathfindInformation != nullptr
                   ? c->m_pcPathfindInformation->m_oidFoundEnemy
                   : kCombatQueryInvalid;
    });
}

int CQVVirtualMachineCommands::ExecuteCommandGetLastAttackAction(int, int) {
    return CreatureRecordInteger(m_pServerApp, [](CQVSCreature* c) { return c->m_nLastAttackAction; });
}

int CQVVirtualMachineCommands::ExecuteCommandGetLastCombatFeatUsed(int, int) {
    return CreatureRecordInteger(m_pServerApp, [](CQVSCreature* c) { return c->m_nLastCombatFeat; });
}

// Walks the attackers of one creature, the popped one or, without an argument, the one running the
// script.
int CQVVirtualMachineCommands::ExecuteCommandGetAttacker(int command, int argumentCount) {
    uint32_t id = GetCurrentCaller();
    if (argumentCount > 0 && !g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSCreature* creature = CombatQueryCreature(m_pServerApp, id);
    if (creature == nullptr) {
        return PushObject(kCombatQueryInvalid);
    }
    // Neither call is given a position, so the place in the walk is not kept by this handler; a
    // script starts with the first-attacker command and then repeats the other one.
    return PushObject(command == kCommandGetFirstAttacker ? creature->GetFirstAttacker() : creature->GetNextAttacker());
}

int CQVVirtualMachineCommands::ExecuteCommandGetGoingToBeAttackedBy(int, int) {
    return ObjectRecordCommand(m_pServerApp, [](CGameObject* o) {
        return o != nullptr && o->AsQVSCreature() != nullptr ? o->AsQVSCreature()->m_oidGoingToBeAttackedBy
                                                             : kCombatQueryInvalid;
    });
}

// Reads the calling creature itself, whereas ExecuteCommandGetBlockingCreature takes the creature
// to ask from the stack.
int CQVVirtualMachineCommands::ExecuteCommandGetBlockingDoor(int, int) {
    CQVSCreature* caller = CombatQueryCreature(m_pServerApp, GetCurrentCaller());
    return PushObject(caller != nullptr ? caller->m_oidBlockingDoor : kCombatQueryInvalid);
}

int CQVVirtualMachineCommands::ExecuteCommandGetLastMineDetected(int, int) {
    return ObjectRecordCommand(m_pServerApp, [](CGameObject* o) {
        return o != nullptr && o->AsQVSCreature() != nullptr ? o->AsQVSCreature()->m_oidLastMineDetected
                                                             : kCombatQueryInvalid;
    });
}

int CQVVirtualMachineCommands::ExecuteCommandGetLastAttackResult(int, int) {
    return CreatureRecordInteger(m_pServerApp, [](CQVSCreature* c) { return c->m_nLastAttackResult; });
}
