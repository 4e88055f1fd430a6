// Hit point, experience, Psi point and stealth commands: a world object's
// hit points and its plot, minimum-one-hit-point and destroyability
// settings; a creature's experience, abilities, skills, base saves,
// appearance and bonus Psi points; the stealth pool of the player's area.
#include <algorithm>

#include "C2DA.h"
#include "CGameObject.h"
#include "CQVPartyTable.h"
#include "CQVRules.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVVirtualMachineCommands.h"
#include "CommandPush.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"
#include "CTwoDimArrays.h"
#include "CVirtualMachine.h"

namespace {

using commandpush::PushResult;
using commandpush::PushInteger;

// Each handler here starts its object ids at this value and its other locals at a default, pops
// its arguments, and returns kPopFailed as soon as one pop fails, so nothing in the game state has
// changed at that point. An id that leads to no object is not an error: getters push 0 and setters
// return 0 without acting.
const uint32_t kHitPointsInvalid = CVirtualMachineCmdImplementer::kInvalidObjectId;
// One handler can serve several script commands; the command number passed in tells them apart.
// These three are the numbers tested below, and each handler treats the numbers it does not test
// as its remaining case.
const int kCommandGetMaxHitPoints = 50;
const int kCommandModifyReflex = 828;
const int kCommandModifyFortitude = 829;
const uint32_t kDestroyDelayMs = 3000;
const uint8_t kStatusExperience = 2;
const uint8_t kStatusPsiGained = 11;
const uint8_t kStatusPsiLost = 12;

// The status service is an optional function pointer. When none is installed the report is dropped
// and the command carries on, so no result may depend on it.
void UpdateStatus(uint8_t code, int value) {
    if (g_cServerQelAppServices.UpdateStatus != nullptr) {
        g_cServerQelAppServices.UpdateStatus(code, value);
    }
}

// Used where creatures, placeables and other world objects qualify alike. A missing server, an
// unknown id and a game object that is no world object give null, which callers must test.
CQVSObject* HitPointsWorldObject(CServerQelAppInternal* server, uint32_t id) {
    CGameObject* object = server != nullptr ? server->GetGameObject(id) : nullptr;
    return object != nullptr ? object->AsQVSObject() : nullptr;
}

// A non-null result also proves that the server pointer is set. Several callers rely on this and
// use m_pServerApp without a test of their own once they hold a creature.
CQVSCreature* HitPointsCreature(CServerQelAppInternal* server, uint32_t id) {
    return server != nullptr ? server->GetCreatureByGameObjectID(id) : nullptr;
}

// The area of the player's creature; null without one.
CQVSArea* PlayerArea(CServerQelAppInternal* server) {
    CQVSCreature* player = server != nullptr ? server->GetCreatureByGameObjectID(server->GetPlayerCreatureId()) : nullptr;
    return player != nullptr ? player->GetArea() : nullptr;
}

}  // namespace

// Serves both the maximum and the current hit point command: 50 asks for the maximum, other
// numbers for the current value. A missing object pushes 0, which a script cannot tell from an
// object at 0 hit points.
int CQVVirtualMachineCommands::ExecuteCommandGetHitpoints(int command, int) {
    uint32_t id = kHitPointsInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSObject* object = HitPointsWorldObject(m_pServerApp, id);
    int result = 0;
    if (object != nullptr) {
        result = command == kCommandGetMaxHitPoints ? object->GetMaxHitPoints(1) : object->GetCurrentHitPoints(0);
    }
    return PushInteger(result);
}

int CQVVirtualMachineCommands::ExecuteCommandGetCurrentPsiPoints(int, int) {
    uint32_t id = kHitPointsInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSCreature* creature = HitPointsCreature(m_pServerApp, id);
    int result = 0;
    if (creature != nullptr && creature->m_pStats != nullptr) {
        // Current and temporary points are added and then narrowed to signed 16 bits, so 30
        // current and 10 temporary push 40. The sum must stay at or below 32767 to reach the
        // script unchanged.
        result = static_cast<int16_t>(creature->m_pStats->m_nCurrentPsiPoints + creature->m_pStats->m_nTemporaryPsiPoints);
    }
    return PushInteger(result);
}

int CQVVirtualMachineCommands::ExecuteCommandGetMaxPsiPoints(int, int) {
    uint32_t id = kHitPointsInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSCreature* creature = HitPointsCreature(m_pServerApp, id);
    // Asks the creature itself, not its stats block, so unlike the current points this needs no
    // test of m_pStats.
    return PushInteger(creature != nullptr ? creature->GetMaxPsiPoints() : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandSetIsDestroyable(int, int argumentCount) {
    // These defaults stand when the script leaves out the optional arguments: with one argument
    // the object becomes raiseable and not selectable when dead. The argument count decides how
    // many integers are popped; popping more would eat values that belong to the calling script.
    int32_t destroyable = 0;
    int32_t raiseable = 1;
    int32_t selectable = 0;
    if (!g_pVirtualMachine->StackPopInteger(&destroyable) ||
        (argumentCount > 1 && !g_pVirtualMachine->StackPopInteger(&raiseable)) ||
        (argumentCount > 2 && !g_pVirtualMachine->StackPopInteger(&selectable))) {
        return kPopFailed;
    }
    CQVSObject* caller = CallerObject();
    // The setting applies to the object running the script, not to an id from the stack. Types up
    // to and including areas are turned away before a field is written.
    if (caller == nullptr || caller->m_nObjectType <= CGameObject::OBJECT_TYPE_AREA) {
        return 0;
    }
    caller->m_bDestroyable = destroyable != 0 ? 1 : 0;
    CQVSCreature* creature = caller->AsQVSCreature();
    // A creature that is already dead gets its removal scheduled here. Living creatures and party
    // members merely have the flag stored.
    if (caller->m_bDestroyable && creature != nullptr && creature->GetDead() && !creature->m_bPartyMember) {
        // The invalid id releases the corpse from facing whatever object it was locked on to.
        creature->SetLockOrientationToObject(kHitPointsInvalid, 0);
        // The player's own creature is excluded from the timed destruction, though its orientation
        // lock is still cleared above.
        if (creature->m_idSelf != m_pServerApp->GetPlayerCreatureId() && m_pServerApp->m_pServerAIMaster != nullptr) {
            // The corpse goes 3000 ms later through a queued event instead of being deleted now.
            // The last killer is named as the event's source and the corpse itself as its target.
            m_pServerApp->m_pServerAIMaster->AddEventDeltaTime(0, kDestroyDelayMs, creature->m_oidLastKiller,
                                                              creature->m_idSelf,
                                                              CServerAIMaster::EVENT_DESTROY_OBJECT, nullptr);
        }
    }
    // Both values are stored as the script gave them, while m_bDestroyable above is reduced to 0
    // or 1. They are written for living and dead callers alike.
    caller->m_bRaiseable = raiseable;
    caller->m_bDeadSelectable = selectable;
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandGiveXPToCreature(int, int) {
    uint32_t id = kHitPointsInvalid;
    int32_t amount = 0;
    if (!g_pVirtualMachine->StackPopObject(&id) || !g_pVirtualMachine->StackPopInteger(&amount)) {
        return kPopFailed;
    }
    CQVSCreature* creature = HitPointsCreature(m_pServerApp, id);
    // Zero and negative amounts end here, so this command cannot take experience away;
    // ExecuteCommandSetXP can lower it.
    if (amount <= 0 || creature == nullptr) {
        return 0;
    }
    if (creature->m_bPartyMember) {
        UpdateStatus(kStatusExperience, amount);
    }
    // The party table receives the amount but not the creature. The id therefore decides whether a
    // grant happens and whether it is reported, not who gets the points. The server pointer needs
    // no test because a creature was found through it.
    m_pServerApp->m_cPartyTable.DistributeExperience(amount, 1);
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandSetXP(int, int) {
    uint32_t id = kHitPointsInvalid;
    int32_t amount = 0;
    if (!g_pVirtualMachine->StackPopObject(&id) || !g_pVirtualMachine->StackPopInteger(&amount)) {
        return kPopFailed;
    }
    CQVSCreature* creature = HitPointsCreature(m_pServerApp, id);
    // Zero is accepted and resets the experience. A negative amount must be refused before the
    // unsigned cast below, where -1 would become 4294967295.
    if (amount >= 0 && creature != nullptr && creature->m_pStats != nullptr) {
        creature->m_pStats->SetExperience(static_cast<uint32_t>(amount), 1);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandGetXP(int, int) {
    uint32_t id = kHitPointsInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSCreature* creature = HitPointsCreature(m_pServerApp, id);
    // Experience is stored unsigned while the script stack carries signed integers, hence the
    // cast. A creature without stats reads as 0.
    return PushInteger(creature != nullptr && creature->m_pStats != nullptr
                           ? static_cast<int32_t>(creature->m_pStats->m_nExperience)
                           : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandGetPlotFlag(int, int) {
    uint32_t id = kHitPointsInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSObject* object = HitPointsWorldObject(m_pServerApp, id);
    // The field is reduced to 0 or 1 on reading because ExecuteCommandSetPlotFlag stores the
    // script's integer as it came: after a set with 5, this pushes 1.
    return PushInteger(object != nullptr && object->m_bPlotObject != 0 ? 1 : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandSetPlotFlag(int, int) {
    uint32_t id = kHitPointsInvalid;
    int32_t value = 0;
    if (!g_pVirtualMachine->StackPopObject(&id) || !g_pVirtualMachine->StackPopInteger(&value)) {
        return kPopFailed;
    }
    if (CQVSObject* object = HitPointsWorldObject(m_pServerApp, id)) {
        object->m_bPlotObject = value;
    }
    return 0;
}

// The four stealth getters take no arguments and find their area through PlayerArea on each call,
// so the answer follows the player from area to area. Without a player creature or an area they
// push 0.
int CQVVirtualMachineCommands::ExecuteCommandGetMaxStealthXP(int, int) {
    CQVSArea* area = PlayerArea(m_pServerApp);
    return PushInteger(area != nullptr ? static_cast<int32_t>(area->m_nStealthXPMax) : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandGetCurrentStealthXP(int, int) {
    CQVSArea* area = PlayerArea(m_pServerApp);
    return PushInteger(area != nullptr ? static_cast<int32_t>(area->m_nStealthXPCurrent) : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandGetStealthXPEnabled(int, int) {
    CQVSArea* area = PlayerArea(m_pServerApp);
    return PushInteger(area != nullptr ? area->m_bStealthXPEnabled : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandGetStealthXPDecrement(int, int) {
    CQVSArea* area = PlayerArea(m_pServerApp);
    return PushInteger(area != nullptr ? static_cast<int32_t>(area->m_nStealthXPLoss) : 0);
}

// The stealth setters address the player's area, looked up before the value
// is popped.
int CQVVirtualMachineCommands::ExecuteCommandSetMaxStealthXP(int, int) {
    CQVSArea* area = PlayerArea(m_pServerApp);
    int32_t value = 0;
    // The value is popped even when no area was found. Skipping the pop would leave the argument
    // on the stack for the next command to trip over.
    if (!g_pVirtualMachine->StackPopInteger(&value)) {
        return kPopFailed;
    }
    if (area != nullptr) {
        // The maximum and the current pool go through the area's own setters, while the enabled
        // flag and the decrement are written straight to their fields. Keep using the setters here
        // so that whatever the area ties to these two values still happens.
        area->SetMaxStealthXP(static_cast<uint32_t>(value));
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandSetCurrentStealthXP(int, int) {
    CQVSArea* area = PlayerArea(m_pServerApp);
    int32_t value = 0;
    if (!g_pVirtualMachine->StackPopInteger(&value)) {
        return kPopFailed;
    }
    if (area != nullptr) {
        area->SetCurrentStealthXP(static_cast<uint32_t>(value));
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandSetStealthXPEnabled(int, int) {
    CQVSArea* area = PlayerArea(m_pServerApp);
    int32_t value = 0;
    if (!g_pVirtualMachine->StackPopInteger(&value)) {
        return kPopFailed;
    }
    if (area != nullptr) {
        // Stored as given, and ExecuteCommandGetStealthXPEnabled pushes it back without reducing
        // it to 0 or 1.
        area->m_bStealthXPEnabled = value;
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandSetStealthXPDecrement(int, int) {
    CQVSArea* area = PlayerArea(m_pServerApp);
    int32_t value = 0;
    if (!g_pVirtualMachine->StackPopInteger(&value)) {
        return kPopFailed;
    }
    if (area != nullptr) {
        area->m_nStealthXPLoss = static_cast<uint32_t>(value);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandAwardStealthXP(int, int) {
    uint32_t id = kHitPointsInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSCreature* creature = HitPointsCreature(m_pServerApp, id);
    // Unlike the other stealth commands this uses the area of the named creature, not the
    // player's. A creature that is in no area earns nothing.
    CQVSArea* area = creature != nullptr ? creature->GetArea() : nullptr;
    if (area != nullptr) {
        area->AwardStealthXP(creature->m_idSelf);
    }
    return 0;
}

// The target is popped before the source; swapping the two would copy the head the wrong way. The
// source's appearance row is looked up in the appearance table, and the number found there becomes
// the target's duplicated head. The rest of the target's appearance is not touched.
int CQVVirtualMachineCommands::ExecuteCommandDuplicateHeadAppearance(int, int) {
    uint32_t targetId = kHitPointsInvalid;
    uint32_t sourceId = kHitPointsInvalid;
    if (!g_pVirtualMachine->StackPopObject(&targetId) || !g_pVirtualMachine->StackPopObject(&sourceId)) {
        return kPopFailed;
    }
    CQVSCreature* target = HitPointsCreature(m_pServerApp, targetId);
    CQVSCreature* source = HitPointsCreature(m_pServerApp, sourceId);
    // The rules and their tables are tested link by link, since either may be absent; a null table
    // then joins the checks below.
    C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->m_pAppearanceTable
                                                                           : nullptr;
    if (target == nullptr || source == nullptr || target->m_pStats == nullptr || source->m_pStats == nullptr ||
        table == nullptr) {
        return 0;
    }
    // The column follows the head the source is using now, so a source on its backup head passes
    // on that one.
    const char* column = source->m_pStats->m_bUseBackupHead ? "BACKUPHEAD" : "NORMALHEAD";
    int head = 0;
    // The target changes only if the cell could be read. Taking head without this test would give
    // the target head 0 for a missing entry. With row 12 holding 5 under NORMALHEAD, a source of
    // appearance 12 gives the target head 5.
    if (table->GetINTEntry(source->m_pStats->m_nAppearanceType, CQelString(column), &head)) {
        target->m_pStats->m_nDuplicatingHead = static_cast<uint8_t>(head);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandGivePlotXP(int, int) {
    CQelString plot;
    int32_t percentage = 0;
    if (!g_pVirtualMachine->StackPopString(&plot) || !g_pVirtualMachine->StackPopInteger(&percentage)) {
        return kPopFailed;
    }
    if (m_pServerApp != nullptr) {
        // The plot name and percentage are handed on unaltered; the party table works out the
        // award.
        m_pServerApp->m_cPartyTable.GivePlotXP(plot, percentage);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandGetMinOneHP(int, int) {
    uint32_t id = kHitPointsInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSObject* object = HitPointsWorldObject(m_pServerApp, id);
    // Pushed without reduction, which works because ExecuteCommandSetMinOneHP already stores 0 or
    // 1.
    return PushInteger(object != nullptr ? object->m_bMin1HP : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandSetMinOneHP(int, int) {
    uint32_t id = kHitPointsInvalid;
    int32_t value = 0;
    if (!g_pVirtualMachine->StackPopObject(&id) || !g_pVirtualMachine->StackPopInteger(&value)) {
        return kPopFailed;
    }
    if (CQVSObject* object = HitPointsWorldObject(m_pServerApp, id)) {
        object->m_bMin1HP = value != 0 ? 1 : 0;
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandSetMaxHitPoints(int, int) {
    uint32_t id = kHitPointsInvalid;
    int32_t value = 0;
    if (!g_pVirtualMachine->StackPopObject(&id) || !g_pVirtualMachine->StackPopInteger(&value)) {
        return kPopFailed;
    }
    if (CQVSObject* object = HitPointsWorldObject(m_pServerApp, id)) {
        object->m_nBaseHitPoints = value;
        // The current hit points follow the new base, so the command also heals or hurts: an
        // object at 10 of 40 given 60 gets a base of 60 and has its current points set to 60. The
        // base is written first so that the new figure is in place when the setter runs.
        object->SetCurrentHitPoints(value);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandSetBonusPsiPoints(int, int) {
    uint32_t id = kHitPointsInvalid;
    int32_t value = 0;
    if (!g_pVirtualMachine->StackPopObject(&id) || !g_pVirtualMachine->StackPopInteger(&value)) {
        return kPopFailed;
    }
    CQVSCreature* creature = HitPointsCreature(m_pServerApp, id);
    if (creature == nullptr) {
        return 0;
    }
    // The report has to come before the store below, because the old bonus decides between gained
    // and lost. The number sent is the new total: going from 10 to 15 reports a gain with the
    // value 15. An unchanged bonus is not reported.
    if (creature->m_bPlayerCreated && value != creature->m_nBonusPsiPoints) {
        UpdateStatus(value > creature->m_nBonusPsiPoints ? kStatusPsiGained : kStatusPsiLost, value);
    }
    creature->m_nBonusPsiPoints = value;
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandAddBonusPsiPoints(int, int) {
    uint32_t id = kHitPointsInvalid;
    int32_t delta = 0;
    if (!g_pVirtualMachine->StackPopObject(&id) || !g_pVirtualMachine->StackPopInteger(&delta)) {
        return kPopFailed;
    }
    CQVSCreature* creature = HitPointsCreature(m_pServerApp, id);
    if (creature == nullptr) {
        return 0;
    }
    // The sum is formed in unsigned arithmetic because signed overflow is undefined behaviour in
    // C++; a sum out of range wraps round instead.
    creature->m_nBonusPsiPoints = static_cast<int32_t>(static_cast<uint32_t>(creature->m_nBonusPsiPoints) +
                                                       static_cast<uint32_t>(delta));
    if (creature->m_bPlayerCreated) {
        // Here the number sent is the change, not the new total that
        // ExecuteCommandSetBonusPsiPoints sends. Taking 4 away reports a loss with the value -4.
        UpdateStatus(delta < 0 ? kStatusPsiLost : kStatusPsiGained, delta);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandGetBonusPsiPoints(int, int) {
    uint32_t id = kHitPointsInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSCreature* creature = HitPointsCreature(m_pServerApp, id);
    return PushInteger(creature != nullptr ? creature->m_nBonusPsiPoints : 0);
}

// The stored base saves are signed 8-bit; a change stops at the ends of that
// range instead of wrapping round.
int CQVVirtualMachineCommands::ExecuteCommandModifyBaseSavingThrow(int command, int) {
    uint32_t id = kHitPointsInvalid;
    int32_t delta = 0;
    if (!g_pVirtualMachine->StackPopObject(&id) || !g_pVirtualMachine->StackPopInteger(&delta)) {
        return kPopFailed;
    }
    CQVSCreature* creature = HitPointsCreature(m_pServerApp, id);
    if (creature == nullptr || creature->m_pStats == nullptr) {
        return 0;
    }
    CQVSCreatureStats* stats = creature->m_pStats;
    // Reflex and fortitude have their own numbers and the remaining command falls to will, so a
    // new command sent to this handler needs a case here. The sum is taken in 64 bits before it is
    // clamped, so a huge delta cannot overflow: a base of 120 changed by 20 gives 127.
    int8_t* base = command == kCommandModifyReflex     ? &stats->m_nReflexSaveAdjustment
                   : command == kCommandModifyFortitude ? &stats->m_nFortSaveAdjustment
                                                        : &stats->m_nWillSaveAdjustment;
    *base = static_cast<int8_t>(std::clamp<int64_t>(static_cast<int64_t>(*base) + delta, -128, 127));
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandAdjustCreatureAttributes(int, int) {
    uint32_t id = kHitPointsInvalid;
    int32_t ability = 0;
    int32_t delta = 0;
    if (!g_pVirtualMachine->StackPopObject(&id) || !g_pVirtualMachine->StackPopInteger(&ability) ||
        !g_pVirtualMachine->StackPopInteger(&delta)) {
        return kPopFailed;
    }
    CQVSCreature* creature = HitPointsCreature(m_pServerApp, id);
    if (creature == nullptr || creature->m_pStats == nullptr) {
        return 0;
    }
    CQVSCreatureStats* s = creature->m_pStats;
    auto sum = [delta](uint8_t base) { return static_cast<uint8_t>(base + delta); };
    // The index picks the ability in the order strength, dexterity, constitution, intelligence,
    // wisdom, charisma; other indices change nothing. The new base goes through the stats setters
    // and not straight into the fields. Index 3 with a change of 2 on a base of 12 calls
    // SetINTBase(14).
    switch (ability) {
        case 0: s->SetSTRBase(sum(s->m_nStrengthBase)); break;
        case 1: s->SetDEXBase(sum(s->m_nDexterityBase)); break;
        case 2: s->SetCONBase(sum(s->m_nConstitutionBase), 1); break;
        case 3: s->SetINTBase(sum(s->m_nIntelligenceBase)); break;
        case 4: s->SetWISBase(sum(s->m_nWisdomBase)); break;
        case 5: s->SetCHABase(sum(s->m_nCharismaBase)); break;
        default: break;
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandChangeObjectAppearance(int, int) {
    uint32_t id = kHitPointsInvalid;
    int32_t appearance = 0;
    if (!g_pVirtualMachine->StackPopObject(&id) || !g_pVirtualMachine->StackPopInteger(&appearance)) {
        return kPopFailed;
    }
    // The id must name a creature; placeables, doors and other objects are passed over.
    if (CQVSCreature* creature = HitPointsCreature(m_pServerApp, id)) {
        creature->Disguise(appearance, nullptr, 0, 1);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandDisableHealthRegen(int, int) {
    int32_t value = 0;
    if (!g_pVirtualMachine->StackPopInteger(&value)) {
        return kPopFailed;
    }
    if (m_pServerApp != nullptr) {
        // One flag on the party table covers the whole party, which is why no object id is popped.
        m_pServerApp->m_cPartyTable.m_bDisableRegen = value;
    }
    return 0;
}

// Skill ranks are signed 8-bit; the new rank stops at the ends of that range
// instead of wrapping.
int CQVVirtualMachineCommands::ExecuteCommandAdjustCreatureSkills(int, int) {
    uint32_t id = kHitPointsInvalid;
    int32_t skill = 0;
    int32_t delta = 0;
    if (!g_pVirtualMachine->StackPopObject(&id) || !g_pVirtualMachine->StackPopInteger(&skill) ||
        !g_pVirtualMachine->StackPopInteger(&delta)) {
        return kPopFailed;
    }
    CQVSCreature* creature = HitPointsCreature(m_pServerApp, id);
    if (creature == nullptr || creature->m_pStats == nullptr) {
        return 0;
    }
    const uint8_t row = static_cast<uint8_t>(skill);
    // Both terms are widened to 64 bits before the clamp, so a rank of 5 with a change of
    // 2147483647 still ends at 127 instead of overflowing.
    const int64_t rank = static_cast<int64_t>(creature->m_pStats->GetSkillRank(row, nullptr, 1)) + delta;
    creature->m_pStats->SetSkillRank(row, static_cast<int8_t>(std::clamp<int64_t>(rank, -128, 127)));
    return 0;
}

// The creature takes the class at level 0 and, at once, the experience it
// lacked for its next level: the player's character through the party's
// share-out, any other creature directly (levelling itself up when the
// client lets companions level automatically). A creature already past its
// next level's need gets none.
int CQVVirtualMachineCommands::ExecuteCommandAddMultiClass(int, int) {
    int32_t classId = 0;
    uint32_t id = kHitPointsInvalid;
    // The class comes off the stack before the creature, the reverse of the creature-first order
    // used by most handlers here.
    if (!g_pVirtualMachine->StackPopInteger(&classId) || !g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSCreature* creature = HitPointsCreature(m_pServerApp, id);
    CQVSCreatureStats* stats = creature != nullptr ? creature->m_pStats : nullptr;
    if (stats == nullptr) {
        return 0;
    }
    // This must be worked out before AddClass, so that it reflects the creature's levels as they
    // stood. The signed 64-bit difference keeps the unsigned figures from wrapping: a need of 3000
    // with 2400 held gives 600, while 3200 held gives 0.
    const int64_t needed = std::max<int64_t>(
        0, static_cast<int64_t>(stats->GetExpNeededForLevelUp()) - static_cast<int64_t>(stats->m_nExperience));
    stats->AddClass(static_cast<uint8_t>(classId), 0);
    if (needed == 0) {
        return 0;
    }
    // The player's character stops at the party's share-out. Running on would also add the points
    // directly and count them twice.
    if (creature->m_bPlayerCreated) {
        m_pServerApp->m_cPartyTable.DistributeExperience(static_cast<int>(needed), 1);
        return 0;
    }
    stats->AddExperience(static_cast<uint32_t>(needed));
    // The tally is kept in step by hand because this path bypasses the party table.
    creature->m_nExperienceTally += static_cast<int32_t>(needed);
    const CServerQelAppServices& services = g_cServerQelAppServices;
    // Levelling needs the service to be installed, the option to be on and the stats to agree that
    // a level is due. Experience has to be added first or CanLevelUp would judge the old total.
    if (services.GetAutoLevelUpNPCs != nullptr && services.GetAutoLevelUpNPCs() && stats->CanLevelUp()) {
        stats->AutoLevelup(1);
    }
    return 0;
}
