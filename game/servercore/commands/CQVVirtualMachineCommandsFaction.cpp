// Faction, reputation and good-evil alignment commands: scripts move objects
// between factions, read and change reputations, ask a faction about its
// members and shift a creature's alignment.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "CFactionManager.h"
#include "CGameObject.h"
#include "CQVCCMessageData.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSFaction.h"
#include "CQVSObjectActionHandlers.h"
#include "CQVSPlaceable.h"
#include "CQVSTrigger.h"
#include "CQVVirtualMachineCommands.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"
#include "CVirtualMachine.h"

namespace {

// Doubles as the start value of popped object ids and as the answer pushed when a query has no
// faction to ask.
const uint32_t kFactionInvalid = CVirtualMachineCmdImplementer::kInvalidObjectId;
// Some handlers below serve more than one script command. These ids are compared with the
// handler's command argument, and a number that does not match takes the other branch.
const int kCommandGetAlignmentCategory = 127;
const int kCommandChangeFactionToObject = 173;
const int kCommandGetFirstFactionMember = 380;
const int kCommandChangeByFactionAndPacify = 736;
// The three direction values match what AlignmentCategory returns: 1 neutral, 2 good, 3 evil.
// Change both together.
const int kDirectionNeutral = 1;
const int kDirectionGood = 2;
const int kDirectionEvil = 3;
const int kFeedbackAlignmentShift = 108;
const uint8_t kStatusAlignmentShift = 4;
// The tallies are stored as char, and 127 is the largest value a signed char holds.
const int kMaxTally = 127;

// Pointers to CQVSFaction methods let one command body serve several queries. This kind takes the
// viewer and the sight flag and returns a 64-bit id, which is cut to 32 bits before it is pushed;
// the other kind takes nothing and returns an int.
typedef uint64_t (CQVSFaction::*ExtremeQuery)(uint64_t viewer, int mustSee);
typedef int (CQVSFaction::*AverageQuery)();

// A non-null result also proves that the server is non-null, and callers rely on this when they
// use the server after testing only the manager.
CFactionManager* Factions(CServerQelAppInternal* server) {
    return server != nullptr ? server->m_pFactionManager : nullptr;
}

CQVSCreature* FactionCreature(CServerQelAppInternal* server, uint32_t id) {
    return server != nullptr ? server->GetCreatureByGameObjectID(id) : nullptr;
}

// The faction of any object that has one and whose faction exists; null.
CQVSFaction* FactionOfObject(CServerQelAppInternal* server, uint32_t id) {
    CFactionManager* manager = Factions(server);
    int32_t faction = 0;
    // The order matters: the manager test comes first because it also guards the call through
    // server.
    if (manager == nullptr || !server->GetFactionOfObject(id, &faction)) {
        return nullptr;
    }
    return manager->GetFaction(faction);
}

// The faction of a creature argument; null for any other object or a
// faction that does not exist.
CQVSFaction* FactionOfCreature(CServerQelAppInternal* server, uint32_t id) {
    // Without a faction manager the answer is null even if the creature exists, so
    // creature->GetFaction() is called only when a manager is present.
    CQVSCreature* creature = Factions(server) != nullptr ? FactionCreature(server, id) : nullptr;
    return creature != nullptr ? creature->GetFaction() : nullptr;
}

// The creature must not be null; callers test that first. A creature without stats counts as not a
// player character.
int IsPlayerCharacter(CQVSCreature* creature) {
    return creature->m_pStats != nullptr && creature->m_pStats->m_bIsPC != 0;
}

// Both limits belong to the outer bands: 40 gives 3 (evil), 41 to 59 give 1 (neutral), and 60
// gives 2 (good).
int AlignmentCategory(int value) {
    return value <= 40 ? 3 : value >= 60 ? 2 : 1;
}

// The change AdjustAlignment makes from old, 16-bit signed (wide sums, so
// that no shift overflows).
int16_t AlignmentDelta(int direction, int32_t shift, int old) {
    const int64_t wide = shift;
    switch (direction) {
        // Only the low 16 bits of the shift survive the cast, so a shift of 70000 becomes 4464.
        case kDirectionGood: return static_cast<int16_t>(wide);
        case kDirectionEvil: return static_cast<int16_t>(-wide);
        case kDirectionNeutral:
            // A positive shift moves the value towards 50 and stops there: from 30 a shift of 40
            // gives min(20, 40) = 20, and from 80 a shift of 10 gives -10. A negative shift moves
            // away from 50: from 30, -5 gives min(20, -5) = -5.
            return old <= 50 ? static_cast<int16_t>(std::min<int64_t>(50 - old, wide))
                             : static_cast<int16_t>(-std::min<int64_t>(old - 50, wide));
        default: return 0;
    }
}

// Adds to one of the player's light and dark tallies; a tally at 127 stays,
// a sum above 127 is stored as 127.
void AddToTally(CServerQelAppInternal* server, const char* name, int64_t amount) {
    CQVGlobalVariableTable& globals = server->m_cGlobalVariableTable;
    const CQelString key(name);
    char total = 0;
    globals.GetValueNumber(key, total);
    if (total == kMaxTally) {
        return;
    }
    // The sum is taken in 64 bits so that a large amount cannot overflow before the cap is tested:
    // 120 + 10 = 130 is stored as 127.
    const int64_t sum = total + amount;
    globals.SetValueNumber(key, sum > kMaxTally ? static_cast<char>(kMaxTally) : static_cast<char>(sum));
}

// Good and evil count the full shift the script asked for, whatever the creature's value was.
// Neutral counts only the computed change, by its sign: from 80 with shift 40 the delta is -30, so
// 30 goes to the dark tally. A neutral delta of 0 counts nothing.
void CountAlignmentShift(CServerQelAppInternal* server, int direction, int shift, int delta) {
    if (direction == kDirectionGood) {
        AddToTally(server, "G_PC_Light_Total", shift);
    } else if (direction == kDirectionEvil) {
        AddToTally(server, "G_PC_Dark_Total", shift);
    } else if (direction == kDirectionNeutral && delta > 0) {
        AddToTally(server, "G_PC_Light_Total", delta);
    } else if (direction == kDirectionNeutral && delta < 0) {
        AddToTally(server, "G_PC_Dark_Total", -static_cast<int64_t>(delta));
    }
}

// Pops the optional sight flag the script passed; 1 when it passed none.
int PopMustSee(int argumentCount, int* mustSee) {
    *mustSee = 1;
    // The count includes the object argument, so below 2 means no flag was passed. The stack must
    // then be left alone, since a pop would take a value that is not this command's.
    return argumentCount < 2 || g_pVirtualMachine->StackPopInteger(mustSee);
}

// Turns the virtual machine's push result into a handler's return code, where 0 means success.
// Handlers that give the script no value return 0 directly.
int FactionPushResult(int pushed) {
    return pushed ? 0 : CQVVirtualMachineCommands::kPushFailed;
}

// Shared body of the weakest, strongest, damage and AC queries. The popped creature plays two
// parts: its faction is the one searched, and its id is passed on as the viewer. The object is
// popped before the flag, and a missing faction still pushes an id, the invalid one.
int ExtremeMemberCommand(CServerQelAppInternal* server, int argumentCount, ExtremeQuery query) {
    uint32_t member = kFactionInvalid;
    int mustSee = 1;
    if (!g_pVirtualMachine->StackPopObject(&member) || !PopMustSee(argumentCount, &mustSee)) {
        return CQVVirtualMachineCommands::kPopFailed;
    }
    CQVSFaction* faction = FactionOfCreature(server, member);
    const uint64_t found = faction != nullptr ? (faction->*query)(member, mustSee) : kFactionInvalid;
    return FactionPushResult(g_pVirtualMachine->StackPushObject(static_cast<uint32_t>(found)));
}

// Shared body of the faction queries that need no further argument. The creature serves only to
// find the faction, and -1 is pushed when there is none.
int AverageCommand(CServerQelAppInternal* server, AverageQuery query) {
    uint32_t member = kFactionInvalid;
    if (!g_pVirtualMachine->StackPopObject(&member)) {
        return CQVVirtualMachineCommands::kPopFailed;
    }
    CQVSFaction* faction = FactionOfCreature(server, member);
    return FactionPushResult(
        g_pVirtualMachine->StackPushInteger(faction != nullptr ? (faction->*query)() : -1));
}

}  // namespace

int CQVVirtualMachineCommands::ExecuteCommandGetAlignment(int command, int) {
    uint32_t id = kFactionInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSCreature* creature = FactionCreature(m_pServerApp, id);
    // The -1 stays when the id is not a creature or the creature has no stats.
    int result = -1;
    if (creature != nullptr && creature->m_pStats != nullptr) {
        const int value = creature->m_pStats->m_nGoodEvil;
        result = command == kCommandGetAlignmentCategory ? AlignmentCategory(value) : value;
    }
    return FactionPushResult(g_pVirtualMachine->StackPushInteger(result));
}

int CQVVirtualMachineCommands::ExecuteCommandGetFactionEqual(int, int) {
    uint32_t first = kFactionInvalid;
    uint32_t second = kFactionInvalid;
    if (!g_pVirtualMachine->StackPopObject(&first) || !g_pVirtualMachine->StackPopObject(&second)) {
        return kPopFailed;
    }
    int32_t a = 0;
    int32_t b = 0;
    // Compares faction ids only. If either object has no faction the answer is 0, so two objects
    // without factions do not count as equal.
    const int equal = m_pServerApp != nullptr && m_pServerApp->GetFactionOfObject(first, &a) &&
                      m_pServerApp->GetFactionOfObject(second, &b) && a == b;
    return FactionPushResult(g_pVirtualMachine->StackPushInteger(equal ? 1 : 0));
}

// The type of the second argument depends on the command: an object whose faction is to be joined,
// or a faction number. The command must therefore be tested before the second pop.
int CQVVirtualMachineCommands::ExecuteCommandChangeFaction(int command, int) {
    uint32_t subjectId = kFactionInvalid;
    if (!g_pVirtualMachine->StackPopObject(&subjectId)) {
        return kPopFailed;
    }
    CFactionManager* manager = Factions(m_pServerApp);
    CQVSCreature* subject = FactionCreature(m_pServerApp, subjectId);
    if (command == kCommandChangeFactionToObject) {
        uint32_t memberId = kFactionInvalid;
        if (!g_pVirtualMachine->StackPopObject(&memberId)) {
            return kPopFailed;
        }
        CQVSCreature* member = FactionCreature(m_pServerApp, memberId);
        // Player characters are neither moved nor used as the model for a move; the command then
        // ends quietly with 0, as it does when either id is not a creature.
        if (subject == nullptr || member == nullptr || IsPlayerCharacter(subject) || IsPlayerCharacter(member)) {
            return 0;
        }
        if (CQVSFaction* faction = FactionOfObject(m_pServerApp, memberId)) {
            faction->AddMember(subjectId, 0);
        }
        return 0;
    }
    int32_t factionId = 0;
    if (!g_pVirtualMachine->StackPopInteger(&factionId)) {
        return kPopFailed;
    }
    // Only factions the manager reports as NPC factions are accepted here. A non-null faction also
    // proves that m_pServerApp is non-null, which the GetGameObject call below depends on.
    CQVSFaction* faction = manager != nullptr && manager->GetIsNPCFaction(factionId) ? manager->GetFaction(factionId)
                                                                                       : nullptr;
    if (faction == nullptr || (subject != nullptr && IsPlayerCharacter(subject))) {
        return 0;
    }
    CGameObject* object = m_pServerApp->GetGameObject(subjectId);
    // Placeables and triggers just have the faction number written into them, while other subjects
    // go through the faction's AddMember.
    if (CQVSPlaceable* placeable = object != nullptr ? object->AsQVSPlaceable() : nullptr) {
        placeable->m_nFactionId = factionId;
    } else if (CQVSTrigger* trigger = object != nullptr ? object->AsQVSTrigger() : nullptr) {
        trigger->m_nFactionId = factionId;
    } else {
        faction->AddMember(subjectId, 0);
    }
    return 0;
}

// This handler and the five after it differ only in the CQVSFaction method they hand to
// ExtremeMemberCommand, which does the popping, the lookup and the push.
int CQVVirtualMachineCommands::ExecuteCommandGetFactionWeakestMember(int, int argumentCount) {
    return ExtremeMemberCommand(m_pServerApp, argumentCount, &CQVSFaction::GetWeakestMember);
}

int CQVVirtualMachineCommands::ExecuteCommandGetFactionStrongestMember(int, int argumentCount) {
    return ExtremeMemberCommand(m_pServerApp, argumentCount, &CQVSFaction::GetStrongestMember);
}

int CQVVirtualMachineCommands::ExecuteCommandGetFactionMostDamagedMember(int, int argumentCount) {
    return ExtremeMemberCommand(m_pServerApp, argumentCount, &CQVSFaction::GetMostDamagedMember);
}

int CQVVirtualMachineCommands::ExecuteCommandGetFactionLeastDamagedMember(int, int argumentCount) {
    return ExtremeMemberCommand(m_pServerApp, argumentCount, &CQVSFaction::GetLeastDamagedMember);
}

int CQVVirtualMachineCommands::ExecuteCommandGetFactionWorstAC(int, int argumentCount) {
    return ExtremeMemberCommand(m_pServerApp, argumentCount, &CQVSFaction::GetWorstAC);
}

int CQVVirtualMachineCommands::ExecuteCommandGetFactionBestAC(int, int argumentCount) {
    return ExtremeMemberCommand(m_pServerApp, argumentCount, &CQVSFaction::GetBestAC);
}

// This handler and the four after it pass their query to AverageCommand, so they share its single
// object argument and its -1 for a missing faction.
int CQVVirtualMachineCommands::ExecuteCommandGetFactionGold(int, int) {
    return AverageCommand(m_pServerApp, &CQVSFaction::GetGold);
}

int CQVVirtualMachineCommands::ExecuteCommandGetFactionAverageGoodEvilAlignment(int, int) {
    return AverageCommand(m_pServerApp, &CQVSFaction::GetAverageGoodEvilAlignment);
}

int CQVVirtualMachineCommands::ExecuteCommandGetFactionAverageLevel(int, int) {
    return AverageCommand(m_pServerApp, &CQVSFaction::GetAverageLevel);
}

int CQVVirtualMachineCommands::ExecuteCommandGetFactionAverageXP(int, int) {
    return AverageCommand(m_pServerApp, &CQVSFaction::GetAverageXP);
}

int CQVVirtualMachineCommands::ExecuteCommandGetFactionMostFrequentClass(int, int) {
    return AverageCommand(m_pServerApp, &CQVSFaction::GetMostFrequentClass);
}

// Has its own body because the query needs a second object, which AverageCommand does not pop.
// That second id is handed to the faction without being looked up here.
int CQVVirtualMachineCommands::ExecuteCommandGetFactionAverageReputation(int, int) {
    uint32_t member = kFactionInvalid;
    uint32_t other = kFactionInvalid;
    if (!g_pVirtualMachine->StackPopObject(&member) || !g_pVirtualMachine->StackPopObject(&other)) {
        return kPopFailed;
    }
    CQVSFaction* faction = FactionOfCreature(m_pServerApp, member);
    return FactionPushResult(
        g_pVirtualMachine->StackPushInteger(faction != nullptr ? faction->GetAverageReputation(other) : -1));
}

int CQVVirtualMachineCommands::ExecuteCommandGetFactionLeader(int, int) {
    uint32_t member = kFactionInvalid;
    if (!g_pVirtualMachine->StackPopObject(&member)) {
        return kPopFailed;
    }
    CQVSFaction* faction = FactionOfCreature(m_pServerApp, member);
    const uint64_t leader = faction != nullptr ? faction->GetLeader() : kFactionInvalid;
    return FactionPushResult(g_pVirtualMachine->StackPushObject(static_cast<uint32_t>(leader)));
}

int CQVVirtualMachineCommands::ExecuteCommandGetFactionMember(int command, int) {
    uint32_t member = kFactionInvalid;
    int32_t pcFlag = 0;
    if (!g_pVirtualMachine->StackPopObject(&member) || !g_pVirtualMachine->StackPopInteger(&pcFlag)) {
        return kPopFailed;
    }
    CQVSFaction* faction = FactionOfObject(m_pServerApp, member);
    uint64_t found = kFactionInvalid;
    if (faction != nullptr) {
        // The first-member command starts at 0, and the other one resumes at the position kept in
        // the faction. As that position belongs to the faction and not to the calling script, two
        // loops over the same faction share it.
        const int start = command == kCommandGetFirstFactionMember ? 0 : faction->m_nNextMember;
        found = faction->GetFactionMember(start, pcFlag);
    }
    return FactionPushResult(g_pVirtualMachine->StackPushObject(static_cast<uint32_t>(found)));
}

int CQVVirtualMachineCommands::ExecuteCommandGetStandardFaction(int, int) {
    uint32_t id = kFactionInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    int32_t faction = 0;
    // Needs a manager to be present but does not ask it whether the faction exists, so the number
    // is pushed as the object gives it.
    const int found = Factions(m_pServerApp) != nullptr && m_pServerApp->GetFactionOfObject(id, &faction);
    return FactionPushResult(g_pVirtualMachine->StackPushInteger(found ? faction : -1));
}

// The target is popped before the source, and the reputation is asked from the source's side. The
// source must be a CQVSObject, or -1 is pushed; the target is passed on as a bare id.
int CQVVirtualMachineCommands::ExecuteCommandGetReputation(int, int) {
    uint32_t target = kFactionInvalid;
    uint32_t sourceId = kFactionInvalid;
    if (!g_pVirtualMachine->StackPopObject(&target) || !g_pVirtualMachine->StackPopObject(&sourceId)) {
        return kPopFailed;
    }
    CGameObject* object = m_pServerApp != nullptr ? m_pServerApp->GetGameObject(sourceId) : nullptr;
    CQVSObject* source = object != nullptr ? object->AsQVSObject() : nullptr;
    const int reputation = source != nullptr ? CQVSObjectActionHandlers::GetReputation(source, target, 0) : -1;
    return FactionPushResult(g_pVirtualMachine->StackPushInteger(reputation));
}

int CQVVirtualMachineCommands::ExecuteCommandAdjustReputation(int, int) {
    uint32_t creatureId = kFactionInvalid;
    uint32_t memberId = kFactionInvalid;
    int32_t delta = 0;
    if (!g_pVirtualMachine->StackPopObject(&creatureId) || !g_pVirtualMachine->StackPopObject(&memberId) ||
        !g_pVirtualMachine->StackPopInteger(&delta)) {
        return kPopFailed;
    }
    CQVSCreature* member = FactionCreature(m_pServerApp, memberId);
    // A creature flagged as a plot object blocks the change. A member that is not a creature skips
    // this test and can still supply a faction below.
    if (member != nullptr && member->m_bPlotObject) {
        return 0;
    }
    CQVSCreature* creature = FactionCreature(m_pServerApp, creatureId);
    int32_t memberFaction = 0;
    // A non-null creature implies a non-null m_pServerApp, so the creature test must stay first.
    if (creature != nullptr && m_pServerApp->GetFactionOfObject(memberId, &memberFaction)) {
        creature->AdjustReputation(memberFaction, delta);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandChangeByFaction(int command, int) {
    int32_t from = 0;
    int32_t to = 0;
    if (!g_pVirtualMachine->StackPopInteger(&from) || !g_pVirtualMachine->StackPopInteger(&to)) {
        return kPopFailed;
    }
    CFactionManager* manager = Factions(m_pServerApp);
    CQVSFaction* faction = manager != nullptr ? manager->GetFaction(to) : nullptr;
    // Each lookup depends on the one before: a faction found means the server exists, so the
    // caller is looked up only then. An unknown target faction thus ends the command without
    // moving anyone.
    CGameObject* caller = faction != nullptr ? m_pServerApp->GetGameObject(GetCurrentCaller()) : nullptr;
    CQVSArea* area = nullptr;
    // The script may run on an area itself or on an object inside one; in the second case the
    // object's area is used.
    if (caller != nullptr) {
        area = caller->AsQVSArea() != nullptr ? caller->AsQVSArea()
               : caller->AsQVSObject() != nullptr ? caller->AsQVSObject()->GetArea()
                                                  : nullptr;
    }
    if (area == nullptr) {
        return 0;
    }
    // Matching creatures are collected first and changed afterwards, so the calls below cannot
    // disturb the indexed walk over the area's object list.
    std::vector<CQVSCreature*> moved;
    for (int i = 0; i < area->m_aGameObjects.m_nCount; ++i) {
        CQVSCreature* creature =
            FactionCreature(m_pServerApp, static_cast<uint32_t>(area->m_aGameObjects[i]));
        if (creature != nullptr && creature->m_pStats != nullptr && creature->m_pStats->m_nFactionId == from) {
            moved.push_back(creature);
        }
    }
    for (CQVSCreature* creature : moved) {
        // The faction changes before anything else, so the calls that follow run with the creature
        // already added to its new faction. The pacifying command then resets combat state and
        // clears actions before PacifyCreature, while the plain one empties the visible list and
        // builds it again.
        faction->AddMember(creature->m_idSelf, 0);
        if (command == kCommandChangeByFactionAndPacify) {
            creature->SetCombatState(0, 1, 0);
            creature->ClearAllActions(1);
            creature->PacifyCreature();
        } else {
            creature->ClearVisibleList();
            creature->UpdateVisibleList(0);
        }
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandSetGoodEvilValue(int, int) {
    uint32_t id = kFactionInvalid;
    int32_t value = 0;
    if (!g_pVirtualMachine->StackPopObject(&id) || !g_pVirtualMachine->StackPopInteger(&value)) {
        return kPopFailed;
    }
    CQVSCreature* creature = FactionCreature(m_pServerApp, id);
    if (creature != nullptr && creature->m_pStats != nullptr) {
        // The value is cut to 16 bits before it is clamped: 150 ends as 100 and -5 as 0, but 40000
        // first becomes -25536 and so also ends as 0.
        creature->m_pStats->m_nGoodEvil = static_cast<int16_t>(std::clamp<int>(static_cast<int16_t>(value), 0, 100));
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandAdjustAlignment(int, int argumentCount) {
    uint32_t id = kFactionInvalid;
    int32_t direction = 0;
    int32_t shift = 0;
    int32_t quiet = 0;
    if (!g_pVirtualMachine->StackPopObject(&id) || !g_pVirtualMachine->StackPopInteger(&direction) ||
        !g_pVirtualMachine->StackPopInteger(&shift) ||
        (argumentCount > 3 && !g_pVirtualMachine->StackPopInteger(&quiet))) {
        return kPopFailed;
    }
    CQVSCreature* creature = FactionCreature(m_pServerApp, id);
    if (creature == nullptr || creature->m_pStats == nullptr) {
        return 0;
    }
    // Must be read before ModifyAlignment runs, because both the delta and the direction in the
    // message depend on the value before the change.
    const int old = creature->m_pStats->m_nGoodEvil;
    const int16_t delta = AlignmentDelta(direction, shift, old);
    // Only player-created creatures feed the tallies, and a quiet change is left out of them.
    if (creature->m_bPlayerCreated && quiet == 0) {
        CountAlignmentShift(m_pServerApp, direction, shift, delta);
    }
    creature->m_pStats->ModifyAlignment(delta, quiet);
    if (quiet != 0) {
        return 0;
    }
    CQVCCMessageData* data = new CQVCCMessageData();
    if (direction == kDirectionNeutral) {
        // The message has no neutral direction; it names the way the value moves for a positive
        // shift. The split at 51 matches the one at 50 in AlignmentDelta. The amount is the
        // requested shift, not the delta: from 80 with shift 40 it reports evil and 40, though the
        // delta is -30.
        data->SetInteger(0, old >= 51 ? kDirectionEvil : kDirectionGood);
        data->SetInteger(1, static_cast<int32_t>(std::abs(static_cast<int64_t>(shift))));
    } else {
        data->SetInteger(0, direction);
        data->SetInteger(1, shift);
    }
    creature->SendFeedbackMessage(kFeedbackAlignmentShift, data);
    // UpdateStatus is a callback that may be unset, hence the null test. Unlike the message, it
    // receives the signed delta, and a delta of 0 is not reported.
    if (delta != 0 && creature->m_bPartyMember && g_cServerQelAppServices.UpdateStatus != nullptr) {
        g_cServerQelAppServices.UpdateStatus(kStatusAlignmentShift, delta);
    }
    return 0;
}
