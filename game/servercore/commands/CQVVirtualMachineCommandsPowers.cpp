// Power commands: the power-cast-at event and its records, what powers a
// creature knows, powers and feats granted, the Psi form, and look-ups in
// the power table.
#include <algorithm>

#include "CGameObject.h"
#include "CQVCCMessageData.h"
#include "CQVRules.h"
#include "CQVSAreaOfEffectObject.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSDoor.h"
#include "CQVSMessage.h"
#include "CQVSPlaceable.h"
#include "CQVSPlayer.h"
#include "CQVSpell.h"
#include "CQVSpellArray.h"
#include "CQVVirtualMachineCommands.h"
#include "CommandPush.h"
#include "CScriptEvent.h"
#include "CScriptLocation.h"
#include "CScriptTalent.h"
#include "CServerQelAppInternal.h"
#include "CVirtualMachine.h"

namespace {

using commandpush::PushResult;
using commandpush::PushInteger;
using commandpush::PushObject;

// Popped ids start from this value, so an optional object argument the script leaves out later
// resolves to no object. It is also what the object commands push when they have no answer.
const uint32_t kPowersInvalid = CVirtualMachineCmdImplementer::kInvalidObjectId;
const uint16_t kEventSpellCastAt = 2;
const int kCommandGetSpellCastCaster = 245;
const int kCommandGetSpellCastSpellId = 246;
const int kCommandGetHasSpellUsable = 377;
const int kCommandGrantAbilityFeat = 786;
const int kCommandGetCreatureTalentByRating = 308;
// Both ends belong to the range: 258 and 264 are themselves blade forms, which
// ExecuteCommandIsFormActive counts as active only while the creature wields a glowblade.
const int32_t kFirstBladeForm = 258;
const int32_t kLastBladeForm = 264;
const uint8_t kNoMetaMagic = 255;
// This and the next value stand in m_nLastSpellClass where a class number would otherwise be, so
// they must be tested before that field is used for a class level look-up.
const uint8_t kCasterClassByPower = 255;
const uint8_t kCasterClassSpecialAbility = 254;
const int kInnateColumn = 3;
// ExecuteCommandResistSpell rolls only for this user type. The next one goes through without a
// roll, and other values answer -1.
const uint8_t kUserTypeResistible = 1;
const uint8_t kUserTypeNeverResisted = 2;
const uint8_t kFeedbackPowerResisted = 10;
const uint8_t kFeedbackResistRoll = 17;

// A missing server, the invalid id and an id that is no creature all come out as null, so the
// commands need only one check on the result.
CQVSCreature* PowersCreature(CServerQelAppInternal* server, uint32_t id) {
    return server != nullptr && id != kPowersInvalid ? server->GetCreatureByGameObjectID(id) : nullptr;
}

// The power table's record; null for an unknown power.
CQVSpell* Power(int32_t id) {
    return g_pRules != nullptr && g_pRules->m_pSpellArray != nullptr ? g_pRules->m_pSpellArray->GetSpell(id)
                                                                     : nullptr;
}

// The power a creature is casting now; a placeable keeps only its last one.
int32_t CurrentPower(CQVSObject* caster) {
    // The caster must not be null. Everything that is not a creature is read through
    // m_nLastSpellId, a field of the common object type.
    CQVSCreature* creature = caster->AsQVSCreature();
    return creature != nullptr ? creature->m_nCurrentPowerId : caster->m_nLastSpellId;
}

// The power's innate level; -1 for an unknown power.
int InnateLevel(int32_t power) {
    CQVSpell* record = Power(power);
    return record != nullptr ? record->m_nClassLevel[kInnateColumn] : -1;
}

// The caster level a power gives by its own level: 2 x innate - 1, at least
// 10; 0 for an unknown power.
int CasterLevelOfPower(int32_t power) {
    const int innate = InnateLevel(power);
    // Innate level 3 gives 5 and is raised to 10, while innate level 9 gives 17. The unknown power
    // is caught first, because -1 would otherwise be raised to 10 as well.
    return innate < 0 ? 0 : std::max(10, 2 * innate - 1);
}

// A creature's caster level for the power it casts; a special ability is
// looked up under specialPower (the zone's power when a zone asks).
int CreatureCasterLevel(CQVSCreature* creature, int32_t specialPower) {
    // An item's caster level takes precedence over whatever class the creature last cast with, and
    // it needs no stats.
    if (creature->m_bItemPower) {
        return creature->m_nItemCasterLevel;
    }
    const uint8_t casterClass = creature->m_nLastSpellClass;
    // Tested ahead of the stats check, since this level comes from the power table alone and a
    // creature without stats can still have it.
    if (casterClass == kCasterClassByPower) {
        return CasterLevelOfPower(creature->m_nCurrentPowerId);
    }
    if (creature->m_pStats == nullptr) {
        return 0;
    }
    if (casterClass == kCasterClassSpecialAbility) {
        return creature->m_pStats->GetSpellLikeAbilityCasterLevel(static_cast<uint32_t>(specialPower));
    }
    // Only here is the value a real class, both markers having been dealt with above.
    return creature->m_pStats->GetClassLevel(casterClass, 1);
}

// Unlike PowersCreature this also finds doors, placeables and areas of effect. The caller has to
// ask for the kind it wants with the As... methods and expect null from them.
CQVSObject* PowersWorldObject(CServerQelAppInternal* server, uint32_t id) {
    CGameObject* object = server != nullptr && id != kPowersInvalid ? server->GetGameObject(id) : nullptr;
    return object != nullptr ? object->AsQVSObject() : nullptr;
}

// The caster level ResistSpell rolls with.
int ResistCasterLevel(CQVSObject* self, CQVSObject* caster, int innate) {
    // When an area of effect runs the script, its own stored level decides and the caster is not
    // looked at, whatever the caster has done since.
    if (CQVSAreaOfEffectObject* zone = self != nullptr ? self->AsQVSAreaOfEffectObject() : nullptr) {
        return zone->m_nSpellLevel;
    }
    // The caster is used unchecked: ExecuteCommandResistSpell has already returned when there is
    // none, because it then finds no power either.
    CQVSCreature* creature = caster->AsQVSCreature();
    if (creature == nullptr) {
        // There is no minimum of 10 here as there is in CasterLevelOfPower: innate level 3 rolls
        // with 5, so the two formulas can't be exchanged without changing the odds.
        return 2 * innate - 1;
    }
    if (creature->m_bItemPower == 1) {
        return creature->m_nItemCasterLevel;
    }
    const uint8_t casterClass = creature->m_nLastSpellClass;
    // Neither marker names a class, so both fall back to the power's innate level instead of a
    // level from the stats.
    if (casterClass == kCasterClassByPower || casterClass == kCasterClassSpecialAbility) {
        return 2 * innate - 1;
    }
    // This asks GetLevel(0) and not the level in the casting class, so the level rolled with may
    // differ from the one ExecuteCommandGetCasterLevel reports.
    return creature->m_pStats != nullptr ? creature->m_pStats->GetLevel(0) : 0;
}

// Tells the players of caster and target that the power was resisted, and
// how the roll went.
void SendResisted(CServerQelAppInternal* server, CQVSObject* caster, CQVSCreature* target, int roll, int level,
                  int resistance) {
    // Without a message sender the players are told nothing, but the command's result stands, as
    // it does not depend on this function.
    if (server == nullptr || server->m_pQVSMessage == nullptr) {
        return;
    }
    // Slot 0 is for the caster's player and slot 1 for the target's. A slot stays null when the
    // caster is no creature or nobody controls the creature, and the loops below skip it.
    CQVSPlayer* players[2] = {nullptr, target->GetControllingPlayer()};
    if (CQVSCreature* creature = caster->AsQVSCreature()) {
        players[0] = creature->GetControllingPlayer();
    }
    CQVCCMessageData resisted;
    resisted.SetObjectID(0, target->m_idSelf);
    resisted.SetInteger(0, 1);
    CQVCCMessageData rolled;
    rolled.SetObjectID(0, target->m_idSelf);
    rolled.SetObjectID(1, caster->m_idSelf);
    // The integers go in as roll, caster level, resistance. When the power was stopped without a
    // roll, the roll and the resistance arrive here as 0.
    rolled.SetInteger(0, roll);
    rolled.SetInteger(1, level);
    rolled.SetInteger(2, resistance);
    for (CQVSPlayer* player : players) {
        if (player != nullptr) {
            server->m_pQVSMessage->SendServerToPlayerCCMessage(player->m_nPlayerID, kFeedbackPowerResisted, &resisted,
                                                                nullptr);
        }
    }
    // A second pass, so that both players have been sent the resisted notice before either is sent
    // the numbers behind it.
    for (CQVSPlayer* player : players) {
        if (player != nullptr) {
            server->m_pQVSMessage->SendServerToPlayerCCMessage(player->m_nPlayerID, kFeedbackResistRoll, &rolled,
                                                                nullptr);
        }
    }
}

// Pops one creature argument and pushes what the reader answers, or the
// fallback for anything else.
template <typename Reader>
int CreatureValueCommand(CServerQelAppInternal* server, int fallback, Reader read) {
    uint32_t id = kPowersInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return CQVVirtualMachineCommands::kPopFailed;
    }
    CQVSCreature* creature = PowersCreature(server, id);
    // The reader runs only with a creature that was found, which is why the lambdas passed in use
    // their pointer without a check.
    return PushInteger(creature != nullptr ? read(creature) : fallback);
}

}  // namespace

int CQVVirtualMachineCommands::ExecuteCommandGetMetaMagicFeat(int, int) {
    CQVSObject* caller = CallerObject();
    // Without a caller the answer is 255, not 0.
    return PushInteger(caller != nullptr ? caller->m_nMetaMagicType : kNoMetaMagic);
}

int CQVVirtualMachineCommands::ExecuteCommandEventSpellCastAt(int, int argumentCount) {
    uint32_t caster = kPowersInvalid;
    int32_t power = 0;
    // A script that leaves out the third argument reports the power as harmful.
    int32_t harmful = 1;
    // The pops must run in the order of the script's arguments, and the || chain keeps that order
    // and stops at the first failure. The third is tried only if the script passed it, as it would
    // otherwise take a value that belongs to something else on the stack.
    if (!g_pVirtualMachine->StackPopObject(&caster) || !g_pVirtualMachine->StackPopInteger(&power) ||
        (argumentCount > 2 && !g_pVirtualMachine->StackPopInteger(&harmful))) {
        return kPopFailed;
    }
    CScriptEvent event;
    event.m_nType = kEventSpellCastAt;
    // The slots are a contract with whoever reads the event: integer 0 is the power, integer 1 the
    // harmful flag, object 0 the caster.
    event.SetInteger(0, power);
    event.SetInteger(1, harmful);
    event.SetObjectID(0, caster);
    return PushResult(g_pVirtualMachine->StackPushEngineStructure(STRUCTURE_EVENT, &event));
}

// 245 the last caster of a power at the caller, 246 that power, 423 whether
// it was harmful. Creatures, doors and placeables keep all three.
int CQVVirtualMachineCommands::ExecuteCommandGetSpellCast(int command, int) {
    // The three kinds keep these records in fields of their own, not in the common object type, so
    // each has to be tried in turn. A caller of another kind, or none, gets the invalid id, -1 or
    // 0, depending on the command.
    CQVSObject* caller = CallerObject();
    CQVSCreature* creature = caller != nullptr ? caller->AsQVSCreature() : nullptr;
    CQVSDoor* door = caller != nullptr ? caller->AsQVSDoor() : nullptr;
    CQVSPlaceable* placeable = caller != nullptr ? caller->AsQVSPlaceable() : nullptr;
    if (command == kCommandGetSpellCastCaster) {
        return PushObject(creature != nullptr    ? creature->m_oidLastSpellCaster
                          : door != nullptr      ? door->m_oidLastSpellCaster
                          : placeable != nullptr ? placeable->m_oidLastSpellCaster
                                                 : kPowersInvalid);
    }
    if (command == kCommandGetSpellCastSpellId) {
        return PushInteger(creature != nullptr    ? creature->m_nLastSpellCastAtId
                           : door != nullptr      ? door->m_nLastSpellCastAt
                           : placeable != nullptr ? placeable->m_nLastSpellCastAt
                                                  : -1);
    }
    // Reached by every command number other than 245 and 246, so another number routed to this
    // method would be answered with the harmful flag.
    return PushInteger(creature != nullptr    ? creature->m_bLastSpellCastHarmful
                       : door != nullptr      ? door->m_bLastSpellHarmful
                       : placeable != nullptr ? placeable->m_bLastSpellHarmful
                                              : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandGetSpellId(int, int) {
    CQVSObject* caller = CallerObject();
    CQVSCreature* creature = caller != nullptr ? caller->AsQVSCreature() : nullptr;
    // Answers for creatures only; a placeable gets -1 here, although CurrentPower does find a
    // power for it.
    return PushInteger(creature != nullptr ? creature->m_nCurrentPowerId : -1);
}

int CQVVirtualMachineCommands::ExecuteCommandGetAttemptedSpellTarget(int, int) {
    CQVSObject* caller = CallerObject();
    CQVSCreature* creature = caller != nullptr ? caller->AsQVSCreature() : nullptr;
    return PushObject(creature != nullptr ? creature->m_oidAttemptedSpellTarget : kPowersInvalid);
}

// 377 known and castable now; 784 known.
int CQVVirtualMachineCommands::ExecuteCommandGetHasSpell(int command, int) {
    int32_t power = 0;
    uint32_t id = kPowersInvalid;
    if (!g_pVirtualMachine->StackPopInteger(&power) || !g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSCreature* creature = PowersCreature(m_pServerApp, id);
    // The flag narrows the same look-up: 1 asks for a power that can be cast now, 0 only for one
    // that is known. ExecuteCommandSetCurrentForm asks with 0 too.
    const int castable = command == kCommandGetHasSpellUsable ? 1 : 0;
    return PushInteger(creature != nullptr && creature->m_pStats != nullptr
                           ? creature->m_pStats->HasSpell(0, power, castable)
                           : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandGetLastPsiPowerUsed(int, int) {
    return CreatureValueCommand(m_pServerApp, 0, [](CQVSCreature* c) { return c->m_nLastPowerId; });
}

// Pushes the number as it is stored, not reduced to 0 or 1; ExecuteCommandSetPsiPowerUnsuccessful
// writes the same field.
int CQVVirtualMachineCommands::ExecuteCommandGetWasPsiPowerSuccessful(int, int) {
    return CreatureValueCommand(m_pServerApp, 0, [](CQVSCreature* c) { return c->m_nPsiPowerSuccessful; });
}

int CQVVirtualMachineCommands::ExecuteCommandSetPsiPowerUnsuccessful(int, int) {
    uint32_t value = kPowersInvalid;
    uint32_t id = kPowersInvalid;
    // The value is the first argument and comes off the stack as an object id. Its 32 bits are
    // then kept as a signed integer.
    if (!g_pVirtualMachine->StackPopObject(&value) || !g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    if (CQVSCreature* creature = PowersCreature(m_pServerApp, id)) {
        creature->m_nPsiPowerSuccessful = static_cast<int32_t>(value);
    }
    // A command without a result pushes nothing and returns 0, even when no creature was found and
    // nothing was changed.
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandGetSpellTarget(int, int) {
    uint32_t id = kPowersInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    // Works on the creature given as argument, whereas ExecuteCommandGetSpellTargetObject reads
    // the caller's record.
    CQVSCreature* creature = PowersCreature(m_pServerApp, id);
    return PushObject(creature != nullptr ? creature->m_oidSpellTarget : kPowersInvalid);
}

// 786 grants a feat, 787 a power known by the creature's last class slot.
int CQVVirtualMachineCommands::ExecuteCommandGrantAbility(int command, int) {
    int32_t which = 0;
    uint32_t id = kPowersInvalid;
    if (!g_pVirtualMachine->StackPopInteger(&which) || !g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSCreature* creature = PowersCreature(m_pServerApp, id);
    CQVSCreatureStats* stats = creature != nullptr ? creature->m_pStats : nullptr;
    if (stats == nullptr) {
        return 0;
    }
    if (command == kCommandGrantAbilityFeat) {
        // Feat ids are cut to 16 bits here, so a number above 65535 would grant a different feat:
        // 65537 would become 1.
        stats->AddFeat(static_cast<uint16_t>(which));
    } else if (stats->m_nNumMultiClasses > 0) {
        // Class slots count from 0, so a creature with two classes learns the power in slot 1. The
        // test for at least one class matters: with none, 0 - 1 would be cast to slot 255.
        stats->AddKnownSpell(static_cast<uint8_t>(stats->m_nNumMultiClasses - 1), which);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandIsFormActive(int, int) {
    uint32_t id = kPowersInvalid;
    int32_t form = 0;
    if (!g_pVirtualMachine->StackPopObject(&id) || !g_pVirtualMachine->StackPopInteger(&form)) {
        return kPopFailed;
    }
    CQVSCreature* creature = PowersCreature(m_pServerApp, id);
    // Form 260 therefore needs both the matching current form and a glowblade in use, while for
    // 265 the matching form is enough.
    const bool blade = form >= kFirstBladeForm && form <= kLastBladeForm;
    const bool active = creature != nullptr && creature->m_nCurrentForm == form &&
                        (!blade || creature->IsWieldingGlowblade());
    return PushInteger(active ? 1 : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandGetSpellFormMask(int, int) {
    int32_t power = 0;
    if (!g_pVirtualMachine->StackPopInteger(&power)) {
        return kPopFailed;
    }
    CQVSpell* record = Power(power);
    return PushInteger(record != nullptr ? record->m_nFormMask : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandGetSpellBasePsiPointCost(int, int) {
    int32_t power = 0;
    if (!g_pVirtualMachine->StackPopInteger(&power)) {
        return kPopFailed;
    }
    CQVSpell* record = Power(power);
    return PushInteger(record != nullptr ? record->m_nPsiPoints : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandSetCurrentForm(int, int) {
    uint32_t id = kPowersInvalid;
    int32_t form = 0;
    if (!g_pVirtualMachine->StackPopObject(&id) || !g_pVirtualMachine->StackPopInteger(&form)) {
        return kPopFailed;
    }
    CQVSCreature* creature = PowersCreature(m_pServerApp, id);
    // Forms share their numbers with powers, so a form can be taken only if the creature knows the
    // power of that number. Otherwise the old form stays and the script gets no sign of it.
    if (creature != nullptr && creature->m_pStats != nullptr && creature->m_pStats->HasSpell(0, form, 0)) {
        creature->m_nCurrentForm = form;
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandGetSpellTargetObject(int, int) {
    CQVSObject* caller = CallerObject();
    // The target field is part of the common object type, so this test is what keeps other kinds
    // of caller from answering with it.
    const bool caster = caller != nullptr && (caller->AsQVSCreature() != nullptr || caller->AsQVSPlaceable() != nullptr);
    return PushObject(caster ? caller->m_oidLastSpellTarget : kPowersInvalid);
}

// A placeable pays no Psi points for its powers.
int CQVVirtualMachineCommands::ExecuteCommandGetSpellPsiPointCost(int, int) {
    CQVSObject* caller = CallerObject();
    CQVSCreature* creature = caller != nullptr ? caller->AsQVSCreature() : nullptr;
    return PushInteger(creature != nullptr ? creature->m_nLastSpellPsiCost : 0);
}

// The recorded target position, facing as the caller faces.
int CQVVirtualMachineCommands::ExecuteCommandGetSpellTargetLoc(int, int) {
    // Pushed in every case, because the script expects a location. If the caller is neither
    // creature nor placeable, it is the location as constructed.
    CScriptLocation location;
    CQVSObject* caller = CallerObject();
    CQVSCreature* creature = caller != nullptr ? caller->AsQVSCreature() : nullptr;
    if (creature != nullptr) {
        // Creatures and placeables record the position in different fields, so the two branches
        // can't be merged.
        location.m_vPosition = creature->m_vLastSpellTargetPosition;
        location.m_vOrientation = creature->m_vOrientation;
    } else if (caller != nullptr && caller->AsQVSPlaceable() != nullptr) {
        location.m_vPosition = caller->m_vLastSpellTarget;
        location.m_vOrientation = caller->m_vOrientation;
    }
    return PushResult(g_pVirtualMachine->StackPushEngineStructure(STRUCTURE_LOCATION, &location));
}

// The save DC of the caller's power: a creature computes it, an area of effect asks its creating creature
// or else answers the DC it was made with; anything else answers the base DC.
int CQVVirtualMachineCommands::ExecuteCommandGetSpellSaveDC(int, int) {
    constexpr int kBaseSaveDC = 14;
    CQVSObject* caller = CallerObject();
    int dc = kBaseSaveDC;
    // The null case has to come first, as the branches after it call methods on the caller.
    if (caller == nullptr) {
        dc = kBaseSaveDC;
    } else if (CQVSCreature* creature = caller->AsQVSCreature()) {
        dc = creature->CalculateSpellSaveDC(creature->m_nCurrentPowerId);
    } else if (CQVSAreaOfEffectObject* zone = caller->AsQVSAreaOfEffectObject()) {
        // The zone holds only its creator's id, which may no longer lead to an object or may lead
        // to something that is not a creature. The DC stored in the zone covers both cases.
        CQVSObject* creator = PowersWorldObject(m_pServerApp, static_cast<uint32_t>(zone->m_oidCreator));
        CQVSCreature* creatorCreature = creator != nullptr ? creator->AsQVSCreature() : nullptr;
        // The creator is asked about the zone's power and not its current one, since it may be
        // casting something else by the time the zone's script runs.
        dc = creatorCreature != nullptr
                 ? creatorCreature->CalculateSpellSaveDC(static_cast<int32_t>(zone->GetEffectSpellId()))
                 : zone->m_nSpellSaveDC;
    }
    return PushInteger(dc);
}

int CQVVirtualMachineCommands::ExecuteCommandGetCasterLevel(int, int) {
    uint32_t id = kPowersInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSObject* object = PowersWorldObject(m_pServerApp, id);
    int level = 0;
    if (object == nullptr) {
        level = 0;
    } else if (CQVSCreature* creature = object->AsQVSCreature()) {
        // For a creature asked directly, a special ability is looked up under the power it is
        // casting now.
        level = CreatureCasterLevel(creature, creature->m_nCurrentPowerId);
    } else if (object->AsQVSPlaceable() != nullptr) {
        level = CasterLevelOfPower(object->m_nLastSpellId);
    } else if (CQVSAreaOfEffectObject* zone = object->AsQVSAreaOfEffectObject()) {
        // A zone's level comes from its creator alone. If that is gone, or is neither creature nor
        // placeable, the answer is 0; there is no stored value to fall back on here, unlike in
        // ExecuteCommandGetSpellSaveDC.
        CQVSObject* creator = PowersWorldObject(m_pServerApp, static_cast<uint32_t>(zone->m_oidCreator));
        if (creator != nullptr && creator->AsQVSCreature() != nullptr) {
            level = CreatureCasterLevel(creator->AsQVSCreature(), static_cast<int32_t>(zone->GetEffectSpellId()));
        } else if (creator != nullptr && creator->AsQVSPlaceable() != nullptr) {
            level = CasterLevelOfPower(creator->m_nLastSpellId);
        }
    }
    return PushInteger(level);
}

// 0 the power goes through, 1 resisted, 2 the target is immune, -1 the
// power is of a kind that is not resisted by rolling.
int CQVVirtualMachineCommands::ExecuteCommandResistSpell(int, int) {
    uint32_t casterId = kPowersInvalid;
    uint32_t targetId = kPowersInvalid;
    if (!g_pVirtualMachine->StackPopObject(&casterId) || !g_pVirtualMachine->StackPopObject(&targetId)) {
        return kPopFailed;
    }
    CQVSObject* caster = PowersWorldObject(m_pServerApp, casterId);
    CQVSObject* target = PowersWorldObject(m_pServerApp, targetId);
    // A missing caster leads to a null power, so the next test covers caster, power and target
    // together. All three answer 0, as if the power went through.
    CQVSpell* power = caster != nullptr ? Power(CurrentPower(caster)) : nullptr;
    if (target == nullptr || power == nullptr) {
        return PushInteger(0);
    }
    // The caller matters as well as the caster: if it is an area of effect, its level replaces the
    // caster's.
    const int level = ResistCasterLevel(CallerObject(), caster, power->m_nClassLevel[kInnateColumn]);
    CQVSCreature* creature = target->AsQVSCreature();
    // Doors, placeables and other targets that are not creatures never resist.
    if (creature == nullptr) {
        return PushInteger(0);
    }
    // Absorption is asked before immunity, and -1 means it has no verdict. Immunity is asked only
    // then, so a power that absorption has settled does not reach it.
    int result = target->DoSpellLevelAbsorption(caster);
    if (result == -1) {
        result = target->DoSpellImmunity(caster);
    }
    if (result == 1) {
        // No die was rolled, so roll and resistance are reported as 0.
        SendResisted(m_pServerApp, caster, creature, 0, level, 0);
        return PushInteger(1);
    }
    // A verdict of 0 or 2 goes straight to the script, without a message to the players.
    if (result != -1) {
        return PushInteger(result);
    }
    // The power's user type counts only from here on, so even a power that needs no roll can be
    // stopped above by absorption or immunity.
    if (power->m_nUserType == kUserTypeNeverResisted) {
        return PushInteger(0);
    }
    if (power->m_nUserType != kUserTypeResistible) {
        return PushInteger(-1);
    }
    const int resistance = creature->m_pStats != nullptr ? creature->m_pStats->GetPsiResistance() : 0;
    // Without resistance the power goes through before a die is rolled.
    if (resistance <= 0) {
        return PushInteger(0);
    }
    // Without the rules object the roll counts as 1, the lowest a d20 can give.
    const int roll = g_pRules != nullptr ? g_pRules->RollDice(1, 20) : 1;
    // A tie goes to the caster. Against resistance 20 a caster of level 8 gets through with a roll
    // of 12 and is resisted with 11; from level 19 on, no roll fails.
    if (roll + level >= resistance) {
        return PushInteger(0);
    }
    SendResisted(m_pServerApp, caster, creature, roll, level, resistance);
    return PushInteger(1);
}

// 306: whether the creature can use the talent now; 0 without a creature.
int CQVVirtualMachineCommands::ExecuteCommandGetCreatureHasTalent(int, int argumentCount) {
    void* structure = nullptr;
    if (!g_pVirtualMachine->StackPopEngineStructure(STRUCTURE_TALENT, &structure)) {
        return kPopFailed;
    }
    CScriptTalent talent;
    if (structure != nullptr) {
        // Copied because the popped structure is destroyed just below, while type and id are still
        // needed after the next pop.
        talent.CopyScriptTalent(static_cast<CScriptTalent*>(structure));
    }
    // Destroyed before the creature is popped, so that the early return on a failed pop does not
    // leave the structure behind.
    DestroyGameDefinedStructure(STRUCTURE_TALENT, structure);
    uint32_t id = kPowersInvalid;
    if (argumentCount > 1 && !g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSCreature* creature = PowersCreature(m_pServerApp, id);
    return PushInteger(creature != nullptr && creature->m_pStats != nullptr
                           ? creature->m_pStats->GetCreatureHasTalent(talent.m_nType, talent.m_nId)
                           : 0);
}

// 307 picks at random, 308 among the best ("MaxRating" not -1). The
// optional integers after the creature: the inclusion value, then (308) the
// kind and id of a talent not to pick.
int CQVVirtualMachineCommands::ExecuteCommandGetCreatureTalent(int command, int argumentCount) {
    const bool rated = command == kCommandGetCreatureTalentByRating;
    int32_t category = 0;
    // Stays -1 for command 307, which has no rating argument; that is the value for an unrated
    // pick.
    int32_t best = -1;
    uint32_t id = kPowersInvalid;
    // In order: the inclusion value, then the kind and id to leave out. The defaults hold for each
    // one the script does not pass.
    int32_t extras[3] = {0, -1, -1};
    if (!g_pVirtualMachine->StackPopInteger(&category) || (rated && !g_pVirtualMachine->StackPopInteger(&best))) {
        return kPopFailed;
    }
    // Counts the arguments handled so far, so argumentCount > taken means that the next one was
    // passed. The creature is the second argument of 307 but the third of 308.
    int taken = rated ? 2 : 1;
    if (argumentCount > taken && !g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    ++taken;
    // Command 308 with five arguments takes category, rating and creature first, so taken is 3
    // here. The inclusion value and the kind are popped at 3 and 4, and at 5 the id keeps its -1.
    for (int i = 0; i < (rated ? 3 : 1); ++i, ++taken) {
        if (argumentCount > taken && !g_pVirtualMachine->StackPopInteger(&extras[i])) {
            return kPopFailed;
        }
    }
    CScriptTalent talent;
    CQVSCreature* creature = PowersCreature(m_pServerApp, id);
    if (creature != nullptr && creature->m_pStats != nullptr) {
        // The pick comes back through these two locals and is copied into the talent afterwards,
        // while class, item, property index and caster level are filled in directly.
        int type = -1;
        int talentId = -1;
        creature->m_pStats->GetCreatureTalentRandom(category, best, type, talentId, talent.m_nMultiClass,
                                                    talent.m_oidItem, talent.m_nItemPropertyIndex,
                                                    talent.m_nCasterLevel, extras[0], extras[1], extras[2]);
        talent.m_nType = type;
        talent.m_nId = talentId;
    }
    // A talent is pushed even without a usable creature; it then holds what its constructor gave
    // it.
    return PushResult(g_pVirtualMachine->StackPushEngineStructure(STRUCTURE_TALENT, &talent));
}
