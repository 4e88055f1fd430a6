// Creature statistic query commands: abilities, armour class, saving
// throws, levels and classes, race, size, movement, feats, skills, stance
// flags, and saving throws rolled against a creature.
#include "CGameEffect.h"
#include "CGameObject.h"
#include "CQVRace.h"
#include "CQVRules.h"
#include "CQVSClientTwinServices.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSDoor.h"
#include "CQVSPlaceable.h"
#include "CQVVirtualMachineCommands.h"
#include "CommandPush.h"
#include "CServerQelAppInternal.h"
#include "CVirtualMachine.h"

namespace {

using commandpush::PushResult;
using commandpush::PushInteger;

// Script command handlers that pop an object id, and sometimes a selector or rule values, find the
// creature on the server and push one value read from it or its statistics. Most go through
// CreatureIntegerCommand, which does the pop, lookup, null tests and push around a small lambda;
// the rest have more arguments, a float answer or objects other than creatures. A failed pop
// returns an error code, while an id that finds no suitable object still pushes a fallback, so the
// script receives a value. Nearly all of this only reads; GetReflexAdjustedDamage also rolls a
// save and applies an effect.
const uint32_t kCreatureQueryInvalid = CVirtualMachineCmdImplementer::kInvalidObjectId;
// Several commands share one handler, which compares its command number with these constants. A
// number that matches none takes the handler's last branch, so a further command bound to the same
// handler behaves like that branch.
const int kCommandSavingThrowFortitude = 108;
const int kCommandSavingThrowReflex = 109;
const int kCommandGetClassAtPosition = 341;
const int kCommandGetClassLevelAtPosition = 342;
const int kCommandGetHasFeatUsable = 285;
const int kCommandGetSkillRankBase = 870;
const uint16_t kFeatEvasion = 125;
const uint16_t kCreatureQueryTypeVisualEffect = 30;
const int32_t kVisualReflexSave = 4000;
const uint8_t kCreatureQueryNoClass = 255;
// The highest class id that GetClassInformation reports to a script; larger ones are answered as
// no class.
const uint8_t kHighestClassId = 32;
const int kSaveReflex = 2;

CQVSCreature* CreatureQueryCreature(CServerQelAppInternal* server, uint32_t id) {
    return server != nullptr ? server->GetCreatureByGameObjectID(id) : nullptr;
}

// A creature with statistics; null for anything else.
CQVSCreatureStats* Stats(CServerQelAppInternal* server, uint32_t id) {
    CQVSCreature* creature = CreatureQueryCreature(server, id);
    return creature != nullptr ? creature->m_pStats : nullptr;
}

// An ability outside 0 to 5 gives 0, the same answer the command gives for an object without
// statistics. The caller must have checked s for null.
int AbilityScore(const CQVSCreatureStats* s, int ability) {
    switch (ability) {
        case 0: return s->GetSTRStat();
        case 1: return s->GetDEXStat();
        case 2: return s->GetCONStat();
        case 3: return s->GetINTStat();
        case 4: return s->GetWISStat();
        case 5: return s->GetCHAStat();
        default: return 0;
    }
}

int AbilityModifier(const CQVSCreatureStats* s, int ability) {
    switch (ability) {
        case 0: return s->m_nStrengthModifier;
        // Dexterity is the one modifier that comes from a method; the other five are read straight
        // from fields.
        case 1: return s->GetDEXMod(0);
        case 2: return s->m_nConstitutionModifier;
        case 3: return s->m_nIntelligenceModifier;
        case 4: return s->m_nWisdomModifier;
        case 5: return s->m_nCharismaModifier;
        default: return 0;
    }
}

// The integer handlers that pop one object and answer from its statistics:
// the answer of the statistics, or the fallback for anything else.
template <typename Answer>
int CreatureIntegerCommand(CServerQelAppInternal* server, int fallback, Answer answer) {
    // Starts as the invalid id, and the answer is only worked out once the pop has succeeded.
    uint32_t id = kCreatureQueryInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return CQVVirtualMachineCommands::kPopFailed;
    }
    CQVSCreature* creature = CreatureQueryCreature(server, id);
    // The lambda runs only when both the creature and its statistics exist, so lambdas passed here
    // may use c->m_pStats without a test. The reverse also holds: a lambda that reads only the
    // creature itself still yields the fallback when the statistics are missing.
    return PushInteger(creature != nullptr && creature->m_pStats != nullptr ? answer(creature) : fallback);
}

// The saving throw of kind 1 Fortitude, 2 Reflex or 3 Will of the popped
// object: a creature's total, a door's or placeable's own value, else 0.
int SavingThrowOfObject(CServerQelAppInternal* server, int kind) {
    uint32_t id = kCreatureQueryInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return CQVVirtualMachineCommands::kPopFailed;
    }
    // Looks up the general game object rather than a creature, because doors and placeables have
    // saving throws of their own.
    CGameObject* object = server != nullptr ? server->GetGameObject(id) : nullptr;
    const bool fortitude = kind == 1;
    const bool will = kind == 3;
    int result = 0;
    if (CQVSCreature* creature = object != nullptr ? object->AsQVSCreature() : nullptr) {
        CQVSCreatureStats* s = creature->m_pStats;
        // Whatever is neither Fortitude nor Will reads Reflex, here and in the two branches below.
        // A creature without statistics gives 0.
        result = s == nullptr ? 0 : fortitude ? s->GetFortSavingThrow(0) : will ? s->GetWillSavingThrow(0)
                                                                              : s->GetReflexSavingThrow(0);
    } else if (CQVSDoor* door = object != nullptr ? object->AsQVSDoor() : nullptr) {
        result = fortitude ? door->m_nFortSave : will ? door->m_nWillSave : door->m_nReflexSave;
    } else if (CQVSPlaceable* placeable = object != nullptr ? object->AsQVSPlaceable() : nullptr) {
        result = fortitude ? placeable->m_nFortSave : will ? placeable->m_nWillSave : placeable->m_nReflexSave;
    }
    return PushInteger(result);
}

}  // namespace

int CQVVirtualMachineCommands::ExecuteCommandGetRacialType(int, int) {
    // The fallback is 0, so a script cannot tell race 0 from an object that is no creature.
    return CreatureIntegerCommand(m_pServerApp, 0, [](CQVSCreature* c) { return static_cast<int>(c->m_pStats->m_nRace); });
}

int CQVVirtualMachineCommands::ExecuteCommandSavingThrow(int command, int argumentCount) {
    uint32_t id = kCreatureQueryInvalid;
    int32_t dc = 0;
    int32_t saveType = 0;
    // The save is made against the calling object unless the script names another one as fourth
    // argument.
    uint32_t versus = GetCurrentCaller();
    // The object and the difficulty are required; the save type and the opponent are popped only
    // if they were passed, and an omitted save type stays 0.
    if (!g_pVirtualMachine->StackPopObject(&id) || !g_pVirtualMachine->StackPopInteger(&dc) ||
        (argumentCount > 2 && !g_pVirtualMachine->StackPopInteger(&saveType)) ||
        (argumentCount > 3 && !g_pVirtualMachine->StackPopObject(&versus))) {
        return kPopFailed;
    }
    // Command 108 becomes kind 1, 109 becomes kind 2, and any other number bound to this handler
    // becomes kind 3, the same numbering SavingThrowOfObject uses.
    const uint8_t kind = command == kCommandSavingThrowFortitude ? 1 : command == kCommandSavingThrowReflex ? 2 : 3;
    CQVSCreature* creature = CreatureQueryCreature(m_pServerApp, id);
    int result = 0;
    if (creature != nullptr) {
        // The difficulty is cut to 16 bits and the save type to 8 before the roll, so a difficulty
        // of 65546 would be rolled as 10.
        result = static_cast<uint8_t>(creature->SavingThrowRoll(kind, static_cast<uint16_t>(dc),
                                                                static_cast<uint8_t>(saveType), versus, 1, 0, 0));
    }
    return PushInteger(result);
}

int CQVVirtualMachineCommands::ExecuteCommandGetAC(int, int argumentCount) {
    uint32_t id = kCreatureQueryInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    // The second argument has no influence on the answer, but it has to come off the stack when it
    // was passed.
    if (argumentCount > 1 && PopIgnoredInteger() != 0) {
        return kPopFailed;
    }
    CGameObject* object = m_pServerApp != nullptr ? m_pServerApp->GetGameObject(id) : nullptr;
    // Three answers are possible: a creature's armour class, 0 for an item, placeable or door, and
    // -1 for no object or any other kind.
    int result = -1;
    if (object != nullptr && object->AsQVSCreature() != nullptr) {
        result = object->AsQVSCreature()->GetArmorClass();
    } else if (object != nullptr && (object->AsQVSItem() != nullptr || object->AsQVSPlaceable() != nullptr ||
                                     object->AsQVSDoor() != nullptr)) {
        result = 0;
    }
    return PushInteger(result);
}

int CQVVirtualMachineCommands::ExecuteCommandGetAbilityScore(int, int) {
    uint32_t id = kCreatureQueryInvalid;
    int32_t ability = 0;
    if (!g_pVirtualMachine->StackPopObject(&id) || !g_pVirtualMachine->StackPopInteger(&ability)) {
        return kPopFailed;
    }
    CQVSCreatureStats* stats = Stats(m_pServerApp, id);
    return PushInteger(stats != nullptr ? AbilityScore(stats, ability) : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandGetAbilityModifier(int, int) {
    int32_t ability = 0;
    uint32_t id = kCreatureQueryInvalid;
    // Here the selector comes off first and the object second, the reverse of GetAbilityScore;
    // swapping the two pops would break the argument order.
    if (!g_pVirtualMachine->StackPopInteger(&ability) || !g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSCreatureStats* stats = Stats(m_pServerApp, id);
    return PushInteger(stats != nullptr ? AbilityModifier(stats, ability) : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandGetHitDice(int, int) {
    return CreatureIntegerCommand(m_pServerApp, 0, [](CQVSCreature* c) { return static_cast<int>(c->m_pStats->GetLevel(0)); });
}

int CQVVirtualMachineCommands::ExecuteCommandIsPC(int, int) {
    // Pushes the stored flag as it is, with 0 for anything without statistics.
    return CreatureIntegerCommand(m_pServerApp, 0, [](CQVSCreature* c) { return c->m_pStats->m_bIsPC; });
}

int CQVVirtualMachineCommands::ExecuteCommandGetHasFeat(int command, int) {
    int32_t feat = 0;
    uint32_t id = kCreatureQueryInvalid;
    if (!g_pVirtualMachine->StackPopInteger(&feat) || !g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSCreatureStats* stats = Stats(m_pServerApp, id);
    int result = 0;
    if (stats != nullptr) {
        const uint16_t which = static_cast<uint16_t>(feat);
        // Command 285 asks whether uses are left, the other command only whether the creature has
        // the feat. A feat that is known but used up can therefore answer 0 to the first and 1 to
        // the second.
        result = command == kCommandGetHasFeatUsable ? stats->GetFeatRemainingUses(which) != 0 : stats->HasFeat(which);
    }
    return PushInteger(result ? 1 : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandGetHasSkill(int, int) {
    int32_t skill = 0;
    uint32_t id = kCreatureQueryInvalid;
    if (!g_pVirtualMachine->StackPopInteger(&skill) || !g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSCreatureStats* stats = Stats(m_pServerApp, id);
    // Only an answer of exactly 1 counts as usable; any other value becomes 0.
    return PushInteger(stats != nullptr && stats->GetCanUseSkill(static_cast<uint8_t>(skill)) == 1 ? 1 : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandGetReflexAdjustedDamage(int, int argumentCount) {
    int32_t damage = 0;
    uint32_t targetId = kCreatureQueryInvalid;
    int32_t dc = 0;
    int32_t saveType = 0;
    uint32_t versus = kCreatureQueryInvalid;
    int popped = 0;
    // Two commands with different argument orders meet here and are told apart by the count alone.
    // With four arguments the target comes first, then the damage; otherwise the damage comes
    // first and a difficulty follows the target.
    if (argumentCount == 4) {
        popped = g_pVirtualMachine->StackPopObject(&targetId) && g_pVirtualMachine->StackPopInteger(&damage) &&
                 g_pVirtualMachine->StackPopInteger(&saveType) && g_pVirtualMachine->StackPopObject(&versus);
    } else {
        popped = g_pVirtualMachine->StackPopInteger(&damage) && g_pVirtualMachine->StackPopObject(&targetId) &&
                 g_pVirtualMachine->StackPopInteger(&dc) && g_pVirtualMachine->StackPopInteger(&saveType) &&
                 g_pVirtualMachine->StackPopObject(&versus);
    }
    if (!popped) {
        return kPopFailed;
    }
    CQVSCreature* target = CreatureQueryCreature(m_pServerApp, targetId);
    // Any non-zero roll result counts as a save. Without a creature, or after a result of 0, the
    // damage is pushed back unchanged and no effect is applied.
    if (target != nullptr && target->SavingThrowRoll(kSaveReflex, static_cast<uint16_t>(dc),
                                                     static_cast<uint8_t>(saveType), versus, 1, 0, 0) != 0) {
        // A save halves the damage by integer division, so 25 becomes 12, and with the evasion
        // feat it becomes 0. The null test keeps a creature without statistics on the halving
        // path.
        damage = target->m_pStats != nullptr && target->m_pStats->HasFeat(kFeatEvasion) ? 0 : damage / 2;
        // A successful save also gets a visual, built as an instantaneous effect credited to the
        // object the save was made against.
        CGameEffect* effect = new CGameEffect(1);
        effect->m_nType = kCreatureQueryTypeVisualEffect;
        effect->SetDurationType(CGameEffect::DURATION_TYPE_INSTANTANEOUS);
        effect->SetInteger(0, kVisualReflexSave);
        effect->SetCreator(versus);
        target->ApplyEffect(effect, 0, 0);
    }
    return PushInteger(damage);
}

int CQVVirtualMachineCommands::ExecuteCommandGetIsRacialTypePlayable(int, int) {
    return CreatureIntegerCommand(m_pServerApp, 0, [](CQVSCreature* c) {
        const uint16_t race = c->m_pStats->m_nRace;
        // The race is checked against the number of loaded races before it indexes the list; an
        // unknown race, or rules that are not loaded, count as not playable.
        return g_pRules != nullptr && race < g_pRules->m_nNumRaces && g_pRules->m_lstRaces[race].m_bIsPlayerRace ? 1
                                                                                                                 : 0;
    });
}

int CQVVirtualMachineCommands::ExecuteCommandGetSkillRank(int command, int) {
    int32_t skill = 0;
    uint32_t id = kCreatureQueryInvalid;
    if (!g_pVirtualMachine->StackPopInteger(&skill) || !g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSCreatureStats* stats = Stats(m_pServerApp, id);
    const int baseOnly = command == kCommandGetSkillRankBase ? 1 : 0;
    // The fallback of -1 keeps an object without statistics apart from a creature whose rank is 0.
    // Command 870 sets baseOnly, and other commands pass 0.
    return PushInteger(stats != nullptr ? stats->GetSkillRank(static_cast<uint8_t>(skill), nullptr, baseOnly) : -1);
}

int CQVVirtualMachineCommands::ExecuteCommandGetClassInformation(int command, int) {
    int32_t which = 0;
    uint32_t id = kCreatureQueryInvalid;
    if (!g_pVirtualMachine->StackPopInteger(&which) || !g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSCreatureStats* stats = Stats(m_pServerApp, id);
    if (stats == nullptr) {
        return PushInteger(0);
    }
    const int count = stats->m_nNumMultiClasses;
    // Scripts count class positions from 1, the statistics count slots from 0. With two classes,
    // positions 1 and 2 read slots 0 and 1, while 0 and 3 are out of range. For the class level
    // command that falls through to the loop, which is a class id and this test plays no part.
    const bool inRange = which >= 1 && which <= count;
    if (command == kCommandGetClassAtPosition) {
        const uint8_t id8 =
            inRange ? stats->GetClass(static_cast<uint8_t>(which - 1)) : kCreatureQueryNoClass;
        // An empty position and an id above 32 both answer 255, so a class with id 33 looks like
        // no class, while 32 is still reported.
        return PushInteger(id8 > kHighestClassId ? kCreatureQueryNoClass : id8);
    }
    if (command == kCommandGetClassLevelAtPosition) {
        // A position out of range gives level 0, and the slot is never read.
        return PushInteger(inRange ? stats->GetClassLevel(static_cast<uint8_t>(which - 1), 0) : 0);
    }
    // For the remaining command the number is a class id. The slots are searched in order, and the
    // first that holds the class gives its level; a class the creature lacks falls out of the loop
    // to 0.
    for (uint8_t slot = 0; slot < CQVSCreatureStats::kMaxClasses; ++slot) {
        if (stats->GetClass(slot) == which) {
            return PushInteger(stats->GetClassLevel(slot, 0));
        }
    }
    return PushInteger(0);
}

int CQVVirtualMachineCommands::ExecuteCommandGetStat(int, int) {
    // Answers the gender, with -1 as the fallback so that a missing creature differs from a stored
    // 0.
    return CreatureIntegerCommand(m_pServerApp, -1, [](CQVSCreature* c) { return static_cast<int>(c->m_pStats->m_nGender); });
}

int CQVVirtualMachineCommands::ExecuteCommandGetIsEncounterCreature(int, int) {
    // A creature belongs to an encounter when its encounter id is anything but the invalid id; the
    // encounter object itself is not looked up.
    return CreatureIntegerCommand(
        m_pServerApp, 0, [](CQVSCreature* c) { return c->m_oidEncounter != kCreatureQueryInvalid ? 1 : 0; });
}

int CQVVirtualMachineCommands::ExecuteCommandGetCreatureSize(int, int) {
    // The size lies on the creature, not in its statistics, yet the helper still answers 0 if the
    // statistics are missing.
    return CreatureIntegerCommand(m_pServerApp, 0, [](CQVSCreature* c) { return c->m_nCreatureSize; });
}

int CQVVirtualMachineCommands::ExecuteCommandGetFortitudeSavingThrow(int, int) {
    return SavingThrowOfObject(m_pServerApp, 1);
}

int CQVVirtualMachineCommands::ExecuteCommandGetReflexSavingThrow(int, int) {
    return SavingThrowOfObject(m_pServerApp, 2);
}

int CQVVirtualMachineCommands::ExecuteCommandGetWillSavingThrow(int, int) {
    return SavingThrowOfObject(m_pServerApp, 3);
}

int CQVVirtualMachineCommands::ExecuteCommandGetChallengeRating(int, int) {
    uint32_t id = kCreatureQueryInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSCreatureStats* stats = Stats(m_pServerApp, id);
    // A float answer cannot go through CreatureIntegerCommand, so the pop and lookup are written
    // out here, with 0.0 as the fallback.
    return PushResult(g_pVirtualMachine->StackPushFloat(stats != nullptr ? stats->m_fChallengeRating : 0.0f));
}

int CQVVirtualMachineCommands::ExecuteCommandGetMovementRate(int, int) {
    return CreatureIntegerCommand(m_pServerApp, 0, [](CQVSCreature* c) { return c->m_pStats->m_nMovementRate; });
}

// The same value as GetMovementRate; 1 for anything but a creature.
int CQVVirtualMachineCommands::ExecuteCommandGetCreatureMovmentType(int, int) {
    return CreatureIntegerCommand(m_pServerApp, 1, [](CQVSCreature* c) { return c->m_pStats->m_nMovementRate; });
}

int CQVVirtualMachineCommands::ExecuteCommandGetSubRace(int, int) {
    // Reads the same field as GetRacialSubType but falls back to 0 for every kind of miss.
    return CreatureIntegerCommand(m_pServerApp, 0, [](CQVSCreature* c) { return static_cast<int>(c->m_pStats->m_nSubRaceIndex); });
}

int CQVVirtualMachineCommands::ExecuteCommandGetAppearanceType(int, int) {
    return CreatureIntegerCommand(m_pServerApp, 0, [](CQVSCreature* c) { return static_cast<int>(c->m_pStats->m_nAppearanceType); });
}

int CQVVirtualMachineCommands::ExecuteCommandGetRacialSubType(int, int) {
    uint32_t id = kCreatureQueryInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CGameObject* object = m_pServerApp != nullptr ? m_pServerApp->GetGameObject(id) : nullptr;
    CQVSCreature* creature = object != nullptr ? object->AsQVSCreature() : nullptr;
    // Separates two kinds of miss: 0 when the id finds no object, -1 when it finds one that is no
    // creature or has no statistics.
    int result = object == nullptr ? 0 : -1;
    if (creature != nullptr && creature->m_pStats != nullptr) {
        result = creature->m_pStats->m_nSubRaceIndex;
    }
    return PushInteger(result);
}

int CQVVirtualMachineCommands::ExecuteCommandIsStealthed(int, int) {
    return CreatureIntegerCommand(m_pServerApp, 0, [](CQVSCreature* c) { return c->GetActivity(1); });
}

int CQVVirtualMachineCommands::ExecuteCommandGetObjectPersonalSpace(int, int) {
    uint32_t id = kCreatureQueryInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSCreature* creature = CreatureQueryCreature(m_pServerApp, id);
    // Only the creature is needed here, so one without statistics still reports its personal
    // space.
    return PushResult(g_pVirtualMachine->StackPushFloat(creature != nullptr ? creature->PersonalSpace() : 0.0f));
}

int CQVVirtualMachineCommands::ExecuteCommandIsMeditating(int, int) {
    // Stance 1 is the meditating one; any other stance gives 0.
    return CreatureIntegerCommand(m_pServerApp, 0, [](CQVSCreature* c) { return c->m_nStance == 1 ? 1 : 0; });
}

int CQVVirtualMachineCommands::ExecuteCommandIsInTotalDefense(int, int) {
    return CreatureIntegerCommand(m_pServerApp, 0, [](CQVSCreature* c) { return c->IsInTotalDefense(); });
}

// Whether the creature runs, as its client twin shows it.
int CQVVirtualMachineCommands::ExecuteCommandIsRunning(int, int) {
    return CreatureIntegerCommand(m_pServerApp, 0, [](CQVSCreature* c) {
        // The running state is asked of the client twin through an optional hook. A creature
        // without a twin, or a missing hook, counts as not running, and both are tested before the
        // hook is called.
        CQVCCreature* twin = c->GetClientCreature();
        const auto running = g_cQVSClientTwinServices.GetDriveRunning;
        return twin != nullptr && running != nullptr && running(twin) ? 1 : 0;
    });
}
