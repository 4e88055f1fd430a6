// Combat action commands: the caller attacks, casts powers, uses feats,
// skills and talents, touch-attacks, equips, picks up, drops, gives and
// takes items; and, at once on a named creature, combat ends, the creature
// surrenders, fakes a combat state or flourishes its weapon.
#include <utility>

#include "CGameObject.h"
#include "CQVCCMessageData.h"
#include "CQVClass.h"
#include "CQVInventory.h"
#include "CQVRules.h"
#include "CQVSClientTwinServices.h"
#include "CQVSCombatAttackData.h"
#include "CQVSCombatRound.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSItem.h"
#include "CQVSMessage.h"
#include "CQVSObject.h"
#include "CQVSObjectActionHandlers.h"
#include "CQVSObjectActionHandlersCommon.h"
#include "CQVSPlaceable.h"
#include "CQVSPlayer.h"
#include "CQVSpell.h"
#include "CQVSpellArray.h"
#include "CQVVirtualMachineCommands.h"
#include "CScriptLocation.h"
#include "CScriptTalent.h"
#include "CServerQelAppInternal.h"
#include "CVirtualMachine.h"
#include "CommandPush.h"
#include "TouchAttack.h"

namespace {

using commandpush::PushInteger;

// This one id stands for no object. Target variables start out as it, and calls that name no
// second object, such as the unequip and pick-up calls below, pass it on.
const uint32_t kInvalid = CVirtualMachineCmdImplementer::kInvalidObjectId;
const uint16_t kCombatActionsNewGroup = objactions::kNewGroup;
const int kCommandSurrenderAction = 379;
const int kCommandSurrenderKeepOwnEffects = 762;
const int kCommandCastAtObject = 48;
const int kCommandCastAtLocation = 234;
const int kCommandCastVisualAtObject = 501;
const int kCommandTouchRanged = 147;
const int kCommandTakeItem = 136;
const uint32_t kActionSurrender = 65;
const uint32_t kActionSwitchWeapons = 71;
const uint8_t kCombatKindReal = 1;
const uint8_t kCombatKindScripted = 2;
// A cheat cast sends 255 as both class index and caster level, so the class search is skipped. 254
// marks a cast from a special ability instead of an index into the creature's class list.
const uint8_t kCheatClass = 255;
const uint8_t kSpecialAbilityClass = 254;
const uint8_t kNoPowerLevel = 255;
// Bounds the slot number a script may pass. Slots 0 to 19 become the masks 1 << 0 to 1 << 19.
const int kEquipSlots = 20;
const uint8_t kFeedbackTouchAttack = 13;
const uint16_t kFlourishMoving = 10157;
const uint16_t kFlourishStanding = 10158;
const uint32_t kFlourishMs = 1500;
const int32_t kFlourishTimer = 1000;
// Slot masks in the form 1 << slot, so these are slots 4 and 5. GetItemInSlot takes the mask, not
// the slot number.
const uint32_t kMainHand = 0x10;
const uint32_t kOffHand = 0x20;

// Gives null for a missing server, the invalid id or an id that is no creature, so callers need
// one null check.
CQVSCreature* Creature(CServerQelAppInternal* server, uint32_t id) {
    return server != nullptr && id != kInvalid ? server->GetCreatureByGameObjectID(id) : nullptr;
}

// Pops a location; null when the pop fails. The caller deletes it.
CScriptLocation* PopLocation() {
    void* structure = nullptr;
    if (!g_pVirtualMachine->StackPopEngineStructure(CQVVirtualMachineCommands::STRUCTURE_LOCATION, &structure)) {
        return nullptr;
    }
    // The pop can succeed and still yield no structure. A default location stands in then, which
    // keeps null free to mean a failed pop and nothing else.
    return structure != nullptr ? static_cast<CScriptLocation*>(structure) : new CScriptLocation();
}

// The number of powers in the rules; 0 without them.
int PowerCount() {
    return g_pRules != nullptr && g_pRules->m_pSpellArray != nullptr ? g_pRules->m_pSpellArray->m_nNumSpells : 0;
}

// The class a creature casts the power with and its caster level: the first
// Psi-using class with uses left for a power it has a level in, else its
// special ability at that ability's caster level. False when it can cast
// the power neither way.
bool PickCastingClass(CQVSCreature* creature, int32_t power, uint8_t* classIndex, uint8_t* casterLevel) {
    CQVSCreatureStats* stats = creature->m_pStats;
    if (stats == nullptr) {
        return false;
    }
    // Without rules the spell stays null and no class can match below, which leaves the special
    // abilities as the one way to cast.
    const CQVSpell* spell =
        g_pRules != nullptr && g_pRules->m_pSpellArray != nullptr ? g_pRules->m_pSpellArray->GetSpell(power) : nullptr;
    // The loop stops at both the creature's class count and the size of the class array. What is
    // returned is the position in that array, not the class number: a Psi class held second gives
    // index 1, with caster level 0.
    for (uint8_t i = 0; i < stats->m_nNumMultiClasses && i < CQVSCreatureStats::kMaxClasses; ++i) {
        const uint8_t cls = stats->m_ClassInfo[i].m_nClass;
        if (CQVClass::IsTarn(cls) && stats->GetSpellUsesLeft(static_cast<uint32_t>(power), i, 0, 0) &&
            spell != nullptr && spell->GetSpellLevel(cls) != kNoPowerLevel) {
            *classIndex = i;
            *casterLevel = 0;
            return true;
        }
    }
    // Reached when no class qualifies. The first entry with this power decides, and its own level
    // is handed back: an ability at level 7 gives class index 254 and caster level 7.
    for (const CQVSCreatureStats_SpecialAbility& ability : stats->m_lstSpecialAbilities) {
        if (ability.m_nPower == power) {
            *classIndex = kSpecialAbilityClass;
            *casterLevel = ability.m_nCasterLevel;
            return true;
        }
    }
    return false;
}

// The weapon class the twin's animations show; 0 without an animation base.
uint8_t AnimationWieldClass(CQVCCreature* twin) {
    // The client services are function pointers that may be unset, so each is tested before use.
    const auto wieldClass = g_cQVSClientTwinServices.GetWeaponWieldClass;
    return wieldClass != nullptr ? wieldClass(twin) : 0;
}

void PlayOverlayAnimation(CQVCCreature* twin, uint16_t animation) {
    if (g_cQVSClientTwinServices.SetOverlayAnimation != nullptr) {
        g_cQVSClientTwinServices.SetOverlayAnimation(twin, animation);
    }
}

// Sends the touch attack's feedback to the players of both sides.
void SendTouchFeedback(CServerQelAppInternal* server, CQVSObject* caller, CQVSObject* target, const TouchAttack& attack,
                       int ranged) {
    if (server == nullptr || server->m_pQVSMessage == nullptr) {
        return;
    }
    CQVCCMessageData data;
    data.SetObjectID(0, caller->m_idSelf);
    data.SetObjectID(1, target->m_idSelf);
    data.SetInteger(0, attack.m_nBonus);
    data.SetInteger(1, attack.m_nRoll);
    data.SetInteger(2, attack.FeedbackResult());
    data.SetInteger(3, ranged);
    // Integer 4 is filled in just for a deflected attack; the other four are set every time.
    if (attack.m_bDeflected) {
        data.SetInteger(4, attack.m_nDeflectValue);
    }
    // A side that is no creature, or a creature without a controlling player, leaves its entry
    // null and gets no message.
    CQVSPlayer* players[2] = {nullptr, nullptr};
    if (CQVSCreature* creature = caller->AsQVSCreature()) {
        players[0] = creature->GetControllingPlayer();
    }
    if (CQVSCreature* creature = target->AsQVSCreature()) {
        players[1] = creature->GetControllingPlayer();
    }
    for (CQVSPlayer* player : players) {
        if (player != nullptr) {
            server->m_pQVSMessage->SendServerToPlayerCCMessage(player->m_nPlayerID, kFeedbackTouchAttack, &data,
                                                                nullptr);
        }
    }
}

}  // namespace

// Arguments are popped in the script's order, first argument first. Once the pops succeed, a
// caller that is no creature makes the command a no-op that still returns 0, so the script runs
// on.
int CQVVirtualMachineCommands::ExecuteCommandAttack(int, int argumentCount) {
    uint32_t targetId = kInvalid;
    int32_t unused = 0;
    // The count is tested before the optional pop. Popping an argument the script did not pass
    // would take a value belonging to something else on the stack.
    if (!g_pVirtualMachine->StackPopObject(&targetId) ||
        (argumentCount >= 2 && !g_pVirtualMachine->StackPopInteger(&unused))) {
        return kPopFailed;
    }
    CQVSObject* caller = CallerObject();
    if (CQVSCreature* creature = caller != nullptr ? caller->AsQVSCreature() : nullptr) {
        // The optional integer goes on as the fourth argument, or as 0 when the script left it
        // out.
        creature->AddAttackActions(targetId, 0, 0, unused, 0, 0, 0, 1, 10009, 1500, 1, 0, 0, 4, 0);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandCutsceneAttack(int, int) {
    uint32_t targetId = kInvalid;
    int32_t animation = 0;
    int32_t result = 0;
    int32_t damage = 0;
    // All four arguments come off before the caller is looked at, so the stack is balanced even
    // when nothing gets queued.
    if (!g_pVirtualMachine->StackPopObject(&targetId) || !g_pVirtualMachine->StackPopInteger(&animation) ||
        !g_pVirtualMachine->StackPopInteger(&result) || !g_pVirtualMachine->StackPopInteger(&damage)) {
        return kPopFailed;
    }
    CQVSObject* caller = CallerObject();
    if (CQVSCreature* creature = caller != nullptr ? caller->AsQVSCreature() : nullptr) {
        creature->AddCutsceneAttackActions(targetId, animation, result, damage);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandCutsceneMove(int, int) {
    uint32_t targetId = kInvalid;
    Vector position;
    int32_t value = 0;
    // The script passes the vector before the integer, while AddCutsceneMoveActions takes them the
    // other way round. Reordering these pops would break the stack layout.
    if (!g_pVirtualMachine->StackPopObject(&targetId) || !g_pVirtualMachine->StackPopVector(&position) ||
        !g_pVirtualMachine->StackPopInteger(&value)) {
        return kPopFailed;
    }
    CQVSObject* caller = CallerObject();
    if (CQVSCreature* creature = caller != nullptr ? caller->AsQVSCreature() : nullptr) {
        creature->AddCutsceneMoveActions(targetId, value, position);
    }
    return 0;
}

// Acts on the named creature, not on the caller.
int CQVVirtualMachineCommands::ExecuteCommandCancelCombat(int, int argumentCount) {
    uint32_t id = kInvalid;
    int32_t endRound = 0;
    if (!g_pVirtualMachine->StackPopObject(&id) ||
        (argumentCount >= 2 && !g_pVirtualMachine->StackPopInteger(&endRound))) {
        return kPopFailed;
    }
    // An id that names no creature is ignored, and the command still succeeds. With one argument
    // endRound stays 0.
    if (CQVSCreature* creature = Creature(m_pServerApp, id)) {
        creature->CancelCombat(endRound);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandSetFakeCombatState(int, int) {
    uint32_t id = kInvalid;
    int32_t on = 0;
    if (!g_pVirtualMachine->StackPopObject(&id) || !g_pVirtualMachine->StackPopInteger(&on)) {
        return kPopFailed;
    }
    CQVSCreature* creature = Creature(m_pServerApp, id);
    if (creature == nullptr) {
        return 0;
    }
    // Real and scripted combat share one state, told apart by m_nCombatKind. Switching on leaves a
    // running real fight (kind 1) alone, and switching off acts on kind 2 alone, so a script
    // cannot end a real fight through this command.
    if (on != 0) {
        if (!(creature->m_bCombatState && creature->m_nCombatKind == kCombatKindReal)) {
            creature->SetCombatState(1, kCombatKindScripted, 1);
        }
    } else if (creature->m_nCombatKind == kCombatKindScripted) {
        creature->SetCombatState(0, kCombatKindScripted, 0);
    }
    return 0;
}

// 379 queues the surrender; 476 surrenders at once; 762 at once, keeping
// the effects the creature made itself.
int CQVVirtualMachineCommands::ExecuteCommandSurrenderToEnemies(int command, int) {
    // The command has no arguments to pop, so leaving early keeps the stack intact. Player
    // characters are turned away here, whichever of the three commands was used.
    CQVSCreature* creature = ValidCallerCreature();
    if (creature == nullptr || creature->m_pStats == nullptr || creature->m_pStats->m_bIsPC) {
        return 0;
    }
    if (command == kCommandSurrenderAction) {
        // The queued action needs no parameters, so an empty set goes to the back of the
        // creature's queue in a new action group.
        objactions::Params none;
        objactions::Back(creature, kActionSurrender, kCombatActionsNewGroup, none);
    } else {
        creature->SurrenderToEnemies(command == kCommandSurrenderKeepOwnEffects ? 1 : 0);
    }
    return 0;
}

// 48 and 234 cast at an object and a location; 501 and 502 only show the
// cast's visuals.
int CQVVirtualMachineCommands::ExecuteCommandCastSpell(int command, int argumentCount) {
    // The two flags split the four commands: 48 is a real cast at an object, 234 a real cast at a
    // location, 501 visuals at an object and 502 visuals at a location.
    const bool atObject = command == kCommandCastAtObject || command == kCommandCastVisualAtObject;
    const bool visual = command != kCommandCastAtObject && command != kCommandCastAtLocation;
    int32_t power = 0;
    uint32_t targetId = kInvalid;
    // A cast at an object keeps this zero position and a locationFlag of 0. A cast at a location
    // fills in both and leaves targetId invalid.
    Vector position(0.0f, 0.0f, 0.0f);
    int locationFlag = 0;
    if (!g_pVirtualMachine->StackPopInteger(&power)) {
        return kPopFailed;
    }
    if (atObject) {
        if (!g_pVirtualMachine->StackPopObject(&targetId)) {
            return kPopFailed;
        }
    } else {
        CScriptLocation* location = PopLocation();
        if (location == nullptr) {
            return kPopFailed;
        }
        // Only the position is needed, so the location is deleted right here. None of the returns
        // further down then has to free it.
        position = location->m_vPosition;
        locationFlag = 1;
        delete location;
    }
    int32_t extra = 0;
    int32_t cheat = 0;
    int32_t third = 0;
    int32_t path = 0;
    int32_t instant = 0;
    // The layouts differ by command. 48 passes power, object, extra, cheat, third, path, instant;
    // 234 has no third; the visual commands go straight from the target to path. The pops must
    // follow that order exactly.
    if (!visual && (!g_pVirtualMachine->StackPopInteger(&extra) || !g_pVirtualMachine->StackPopInteger(&cheat) ||
                    (command == kCommandCastAtObject && !g_pVirtualMachine->StackPopInteger(&third)))) {
        return kPopFailed;
    }
    if (!g_pVirtualMachine->StackPopInteger(&path)) {
        return kPopFailed;
    }
    // Counts the arguments up to and including instant: seven for command 48, six for 234, which
    // lacks third. With fewer, instant stays 0.
    const int instantAt = command == kCommandCastAtObject ? 7 : 6;
    if (!visual && argumentCount >= instantAt && !g_pVirtualMachine->StackPopInteger(&instant)) {
        return kPopFailed;
    }
    // Values are checked after the last pop, so a bad one drops the cast without leaving arguments
    // on the stack. A script may pass a path from 0 to 4.
    if (power < 0 || power > PowerCount() || path < 0 || path > 4) {
        return 0;
    }
    // Path 4 in the script is 5 for the action calls, while 0 to 3 go through unchanged. A script
    // that passes 5 itself has already been turned away above.
    if (path == 4) {
        path = 5;
    }
    // Besides a valid caller, a cast at an object needs a target that PlacedObject finds. A cast
    // at a location has no target id to check.
    CQVSObject* caller = m_bValidObjectRunScript == 1 ? CallerObject() : nullptr;
    if (caller == nullptr || (atObject && PlacedObject(targetId) == nullptr)) {
        return 0;
    }
    CQVSCreature* creature = caller->AsQVSCreature();
    CQVSPlaceable* placeable = caller->AsQVSPlaceable();
    const uint32_t powerId = static_cast<uint32_t>(power);
    // Visual casts branch off before the commandable test and the class search, so a creature can
    // show a power it has no class or ability for. The eleventh argument is 1 here and 0 for the
    // real cast below.
    if (visual) {
        if (creature != nullptr) {
            creature->AddCastSpellActions(powerId, 0, 0, 0, 0, position, targetId, 0, locationFlag, 0, 1, path, 0, -1,
                                          255, 0);
        } else if (placeable != nullptr) {
            placeable->AddCastSpellActions(powerId, 0, position, targetId, 1, static_cast<uint8_t>(path));
        }
        return 0;
    }
    // A real cast is dropped when the caller is not commandable. This covers creatures and
    // placeables alike.
    if (!caller->m_bCommandable) {
        return 0;
    }
    // Placeables have no classes to search, so they cast without PickCastingClass. They receive
    // extra, while cheat, third and instant have no effect on them.
    if (placeable != nullptr) {
        placeable->AddCastSpellActions(powerId, extra, position, targetId, 0, static_cast<uint8_t>(path));
        return 0;
    }
    if (creature == nullptr) {
        return 0;
    }
    uint8_t classIndex = kCheatClass;
    uint8_t casterLevel = kCheatClass;
    // With cheat set, the search is not run and both values stay 255. Otherwise a creature that
    // has neither a fitting class nor the special ability queues nothing.
    if (!cheat && !PickCastingClass(creature, power, &classIndex, &casterLevel)) {
        return 0;
    }
    creature->AddCastSpellActions(powerId, classIndex, static_cast<uint8_t>(third), 0, 0, position, targetId, 0,
                                  locationFlag, 0, 0, path, instant, -1, casterLevel, 0);
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandActionUseFeat(int, int) {
    int32_t feat = 0;
    uint32_t targetId = kInvalid;
    if (!g_pVirtualMachine->StackPopInteger(&feat) || !g_pVirtualMachine->StackPopObject(&targetId)) {
        return kPopFailed;
    }
    CQVSObject* caller = CallerObject();
    CQVSCreature* creature = caller != nullptr ? caller->AsQVSCreature() : nullptr;
    // The area is tested first because its id is passed on with the feat; a creature in no area
    // does nothing.
    if (creature != nullptr && creature->GetArea() != nullptr) {
        creature->UseFeat(static_cast<uint16_t>(feat), 0, targetId, creature->GetAreaId());
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandActionUseSkill(int, int argumentCount) {
    int32_t skill = 0;
    uint32_t targetId = kInvalid;
    int32_t subAction = 0;
    uint32_t itemId = kInvalid;
    // Optional arguments can be left out from the end only: three arguments mean a subAction but
    // no item, four mean both. Omitted ones stay 0 and the invalid id.
    if (!g_pVirtualMachine->StackPopInteger(&skill) || !g_pVirtualMachine->StackPopObject(&targetId) ||
        (argumentCount >= 3 && !g_pVirtualMachine->StackPopInteger(&subAction)) ||
        (argumentCount >= 4 && !g_pVirtualMachine->StackPopObject(&itemId))) {
        return kPopFailed;
    }
    CQVSObject* caller = CallerObject();
    CQVSCreature* creature = caller != nullptr ? caller->AsQVSCreature() : nullptr;
    if (creature != nullptr && creature->GetArea() != nullptr) {
        // The command takes no location, so a zero vector fills the position argument and the
        // target id says what the skill is used on.
        creature->UseSkill(static_cast<uint8_t>(skill), static_cast<uint8_t>(subAction), targetId,
                           Vector(0.0f, 0.0f, 0.0f), creature->GetAreaId(), itemId, 0);
    }
    return 0;
}

// 309 on an object, 310 at a location. Both arguments are always taken,
// so that a talent of no type or a caller that is no creature leaves the
// script's stack as the call found it.
int CQVVirtualMachineCommands::ExecuteCommandActionUseTalent(int command, int) {
    void* structure = nullptr;
    if (!g_pVirtualMachine->StackPopEngineStructure(STRUCTURE_TALENT, &structure)) {
        return kPopFailed;
    }
    // The talent is copied to a local and the popped structure destroyed before the second pop. A
    // failure there can then return without leaking the structure.
    CScriptTalent talent;
    if (structure != nullptr) {
        talent.CopyScriptTalent(static_cast<CScriptTalent*>(structure));
    }
    DestroyGameDefinedStructure(STRUCTURE_TALENT, structure);
    uint32_t targetId = kInvalid;
    CScriptLocation* location = nullptr;
    // For 309 the location stays null, and for 310 it is not null once the pop succeeds. The later
    // test of location relies on this to tell the two commands apart.
    if (command == 309) {
        if (!g_pVirtualMachine->StackPopObject(&targetId)) {
            return kPopFailed;
        }
    } else if ((location = PopLocation()) == nullptr) {
        return kPopFailed;
    }
    CQVSObject* caller = CallerObject();
    CQVSCreature* creature = caller != nullptr ? caller->AsQVSCreature() : nullptr;
    // A negative type marks a talent of no type. It is skipped, but control still reaches the
    // delete at the end.
    if (talent.m_nType >= 0 && creature != nullptr) {
        if (location == nullptr) {
            creature->AddUseTalentOnObjectActions(talent.m_nType, talent.m_nId, targetId, talent.m_nMultiClass,
                                                  talent.m_oidItem, talent.m_nItemPropertyIndex,
                                                  talent.m_nCasterLevel, talent.m_nMetaType);
        } else {
            creature->AddUseTalentAtLocationActions(talent.m_nType, talent.m_nId, location->m_vPosition,
                                                    talent.m_nMultiClass, talent.m_oidItem,
                                                    talent.m_nItemPropertyIndex, talent.m_nCasterLevel,
                                                    talent.m_nMetaType);
        }
    }
    // Frees the location whether or not it was used. For command 309 it is null, and deleting null
    // does nothing.
    delete location;
    return 0;
}

// 146 melee, 147 ranged: 0 miss, 1 hit, 2 critical hit.
int CQVVirtualMachineCommands::ExecuteCommandDoTouchAttack(int command, int argumentCount) {
    uint32_t targetId = kInvalid;
    // Feedback is on unless the script passes a second argument other than 1.
    int32_t feedback = 1;
    if (!g_pVirtualMachine->StackPopObject(&targetId) ||
        (argumentCount >= 2 && !g_pVirtualMachine->StackPopInteger(&feedback))) {
        return kPopFailed;
    }
    CQVSObject* caller = CallerObject();
    CQVSObject* target = PlacedObject(targetId);
    // The script expects a result on the stack, so 0 is pushed even when no attack can be made.
    // Returning without a push would leave the stack one value short.
    if (caller == nullptr || target == nullptr) {
        return PushInteger(0);
    }
    const int ranged = command == kCommandTouchRanged ? 1 : 0;
    TouchAttack attack;
    CQVSCreature* attacker = caller->AsQVSCreature();
    CQVSCreature* defender = target->AsQVSCreature();
    if (attacker != nullptr) {
        // No roll is made against a target that is not a creature: a door or placeable counts as
        // hit (1), other kinds as missed (0). Between two creatures, Resolve works out the result.
        if (defender == nullptr) {
            const uint8_t type = target->m_nObjectType;
            attack.m_nResult =
                type == CGameObject::OBJECT_TYPE_DOOR || type == CGameObject::OBJECT_TYPE_PLACEABLE ? 1 : 0;
        } else {
            attack.Resolve(attacker, defender, ranged);
        }
    }
    if (feedback == 1) {
        SendTouchFeedback(m_pServerApp, caller, target, attack, ranged);
    }
    return PushInteger(attack.m_nResult);
}

int CQVVirtualMachineCommands::ExecuteCommandEquipItem(int, int argumentCount) {
    uint32_t itemId = kInvalid;
    int32_t slot = 0;
    int32_t value = 0;
    if (!g_pVirtualMachine->StackPopObject(&itemId) || !g_pVirtualMachine->StackPopInteger(&slot) ||
        (argumentCount >= 3 && !g_pVirtualMachine->StackPopInteger(&value))) {
        return kPopFailed;
    }
    // The range must be checked before the shift below, since shifting by a negative or too large
    // amount is undefined in C++.
    if (slot < 0 || slot >= kEquipSlots) {
        return 0;
    }
    CQVSCreature* creature = ValidCallerCreature();
    if (creature != nullptr && m_pServerApp->GetItemByGameObjectID(itemId) != nullptr) {
        // Turns the slot number into a mask: slot 4 gives 0x10, the same value as kMainHand.
        creature->AddEquipItemActions(itemId, 1u << slot, 0, 0, static_cast<uint16_t>(value), 0, 0, 0);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandUnequipItem(int, int argumentCount) {
    uint32_t itemId = kInvalid;
    int32_t value = 0;
    if (!g_pVirtualMachine->StackPopObject(&itemId) ||
        (argumentCount >= 2 && !g_pVirtualMachine->StackPopInteger(&value))) {
        return kPopFailed;
    }
    CQVSCreature* creature = ValidCallerCreature();
    // The id must name an existing item before anything is queued. No slot is passed, as the item
    // id alone says what to take off.
    if (creature != nullptr && m_pServerApp->GetItemByGameObjectID(itemId) != nullptr) {
        creature->AddUnequipActions(itemId, kInvalid, 0, 0, static_cast<uint16_t>(value), 0, 0);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandActionEquipMostDamagingMelee(int, int) {
    uint32_t versus = kInvalid;
    int32_t offHand = 0;
    if (!g_pVirtualMachine->StackPopObject(&versus) || !g_pVirtualMachine->StackPopInteger(&offHand)) {
        return kPopFailed;
    }
    CQVSObject* caller = CallerObject();
    if (CQVSCreature* creature = caller != nullptr ? caller->AsQVSCreature() : nullptr) {
        creature->EquipMostDamagingMeleeWeapon(versus, offHand, 0);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandActionEquipMostDamagingRanged(int, int) {
    uint32_t versus = kInvalid;
    if (!g_pVirtualMachine->StackPopObject(&versus)) {
        return kPopFailed;
    }
    CQVSObject* caller = CallerObject();
    CQVSCreature* creature = caller != nullptr ? caller->AsQVSCreature() : nullptr;
    // The ranged search reports whether it succeeded. When it fails, the creature falls back to
    // its best melee weapon against the same target, with the off-hand flag at 0.
    if (creature != nullptr && !creature->EquipMostDamagingRangedWeapon(versus)) {
        creature->EquipMostDamagingMeleeWeapon(versus, 0, 0);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandActionEquipMostEffectiveArmor(int, int) {
    CQVSObject* caller = CallerObject();
    if (CQVSCreature* creature = caller != nullptr ? caller->AsQVSCreature() : nullptr) {
        creature->EquipMostEffectiveArmor();
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandActionSwitchWeapons(int, int) {
    CQVSObject* caller = CallerObject();
    if (CQVSCreature* creature = caller != nullptr ? caller->AsQVSCreature() : nullptr) {
        objactions::Params none;
        // Like the queued surrender, this adds an action without parameters at the back of the
        // queue, in a new group.
        objactions::Back(creature, kActionSwitchWeapons, kCombatActionsNewGroup, none);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandPickUpItem(int, int) {
    uint32_t itemId = kInvalid;
    if (!g_pVirtualMachine->StackPopObject(&itemId)) {
        return kPopFailed;
    }
    CQVSObject* caller = CallerObject();
    if (CQVSCreature* creature = caller != nullptr ? caller->AsQVSCreature() : nullptr) {
        // The script names just the item, so the invalid id and 255 fill the remaining arguments.
        creature->AddPickUpItemActions(itemId, kInvalid, 255);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandPutDownItem(int, int) {
    uint32_t itemId = kInvalid;
    if (!g_pVirtualMachine->StackPopObject(&itemId)) {
        return kPopFailed;
    }
    CQVSObject* caller = CallerObject();
    if (CQVSCreature* creature = caller != nullptr ? caller->AsQVSCreature() : nullptr) {
        // The script gives no place, so the creature's own position is passed as the spot for the
        // drop.
        creature->AddDropItemActions(itemId, creature->m_vPosition, 0);
    }
    return 0;
}

// 135 gives the item to the other object, 136 takes it from the other.
int CQVVirtualMachineCommands::ExecuteCommandActionExchangeItem(int command, int) {
    uint32_t itemId = kInvalid;
    uint32_t otherId = kInvalid;
    if (!g_pVirtualMachine->StackPopObject(&itemId) || !g_pVirtualMachine->StackPopObject(&otherId)) {
        return kPopFailed;
    }
    CQVSObject* caller = CallerObject();
    // Unlike most commands here, this one accepts a caller of any object type. The item must
    // exist, but the other object's id is passed on without being looked up.
    if (caller == nullptr || m_pServerApp->GetItemByGameObjectID(itemId) == nullptr) {
        return 0;
    }
    if (command == kCommandTakeItem) {
        CQVSObjectActionHandlers::AddTakeItemActions(caller, itemId, otherId, 1);
    } else {
        CQVSObjectActionHandlers::AddGiveItemActions(caller, itemId, otherId, -1, 1);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandCreatureFlourishWeapon(int, int) {
    uint32_t id = kInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSCreature* creature = Creature(m_pServerApp, id);
    CQVCCreature* twin = creature != nullptr ? creature->GetClientCreature() : nullptr;
    const CQVSClientTwinServices& client = g_cQVSClientTwinServices;
    // The flourish happens on the creature's client twin. Without a twin or any one of these four
    // services the command ends before changing anything.
    if (twin == nullptr || client.ComputeWeaponOverlays == nullptr || client.GetFlourishTimer == nullptr ||
        client.SetFlourishTimer == nullptr || client.InsertFireForgetAnimation == nullptr) {
        return 0;
    }
    client.ComputeWeaponOverlays(twin);
    // A positive timer means an earlier flourish is still counting down, so the call is ignored.
    // The timer is set again at the end of this method, which keeps repeated calls from restarting
    // the animation.
    if (client.GetFlourishTimer(twin) > 0) {
        return 0;
    }
    // Party members must also have hit points above 0: one at 0 counts as not alive here even if
    // GetDead is false. Others are judged by GetDead alone.
    const bool alive = !creature->GetDead() && (!creature->m_bPartyMember || creature->GetCurrentHitPoints(0) > 0);
    if (alive) {
        const uint8_t wield = AnimationWieldClass(twin);
        // Leaves before the weapons, combat state and timer are touched, so a refused flourish
        // does not block a later one. Without the wield class service the value is 0, which
        // passes.
        if (wield == 1 || wield == 8) {
            return 0;
        }
        if (creature->m_pInventory != nullptr) {
            // Each hand is looked up on its own, so an empty one is skipped and the other item is
            // still powered.
            for (uint32_t slot : {kMainHand, kOffHand}) {
                if (CQVSItem* item = m_pServerApp->GetItemByGameObjectID(creature->m_pInventory->GetItemInSlot(slot))) {
                    item->PowerItem(1, 0, 1);
                }
            }
        }
        creature->SetCombatState(1, kCombatKindScripted, 0);
    }
    const auto& calls = CQVSObjectActionHandlers::GetCalls();
    // While the player gives movement input the flourish plays as an overlay; otherwise, or when
    // that call is unset, it is a fire-and-forget animation lasting 1500 ms.
    if (calls.PlayerGivesMovementInput != nullptr && calls.PlayerGivesMovementInput()) {
        PlayOverlayAnimation(twin, kFlourishMoving);
    } else {
        client.InsertFireForgetAnimation(twin, kFlourishStanding, kFlourishMs, 1.0f);
    }
    client.SetFlourishTimer(twin, kFlourishTimer);
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandGetCombatActionPending(int, int) {
    uint32_t id = kInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSCreature* creature = Creature(m_pServerApp, id);
    // Reports 1 only if the queue has a head node and that node holds an action. An unknown
    // creature gives 0, so the script gets a value either way.
    return PushInteger(creature != nullptr && creature->m_lQueuedActions.GetHeadPos() != nullptr &&
                               creature->m_lQueuedActions.GetAtPos(creature->m_lQueuedActions.GetHeadPos()) != nullptr
                           ? 1
                           : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandGetUserActionsPending(int, int) {
    CQVSObject* caller = CallerObject();
    CQVSCreature* creature = caller != nullptr ? caller->AsQVSCreature() : nullptr;
    // A caller that is no creature still pushes 0, since the script expects a result.
    return PushInteger(creature != nullptr ? creature->GetUserActionsPending() : 0);
}
