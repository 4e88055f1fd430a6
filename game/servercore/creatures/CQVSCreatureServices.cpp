// What the creature answers to the object base, the area queries and the
// server application.
#include <vector>

#include "CPathfindInformation.h"
#include "CItemRepository.h"
#include "CQVSCombatAttackData.h"
#include "CQVSCombatRound.h"
#include "CQVSCreatureConstants.h"
#include "CServerPartyFollow.h"
#include "CGameEffect.h"
#include "CQVSArea.h"
#include "CQVSEffectListHandler.h"
#include "CQVSModuleServices.h"
#include "CQVSItem.h"
#include "CQVSAreaOfEffectObject.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSDoor.h"
#include "CQVSEncounter.h"
#include "CQVSPlaceable.h"
#include "CQVSTrigger.h"
#include "CQVSObjectActionHandlers.h"
#include "CQVSObjectCastServices.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"

namespace {

const uint32_t kCreatureServicesSlotMainHand = 0x10;
const int kCreatureServicesSkillDemolitions = 1;

CQVSCreature* CreatureOf(CQVSObject* object) {
    return object != nullptr ? object->AsQVSCreature() : nullptr;
}

CQVSCreature* CreatureById(uint64_t id) {
    CServerQelAppInternal* server = CQVSCreature::Server();
    CGameObject* object = server != nullptr ? server->GetGameObject(id) : nullptr;
    return object != nullptr ? object->AsQVSCreature() : nullptr;
}

int CreatureServicesIsPartyMember(CQVSObject* object) {
    CQVSCreature* creature = CreatureOf(object);
    return creature != nullptr && creature->m_bPartyMember;
}

int IsPuppet(CQVSObject* object) {
    CQVSCreature* creature = CreatureOf(object);
    return creature != nullptr && creature->m_bIsPuppet;
}

int GetFactionId(CQVSObject* object) {
    CQVSCreature* creature = CreatureOf(object);
    return creature != nullptr && creature->m_pStats != nullptr ? creature->m_pStats->m_nFactionId : -1;
}

int HasFeat(CQVSObject* object, uint16_t feat) {
    CQVSCreature* creature = CreatureOf(object);
    return creature != nullptr && creature->m_pStats != nullptr && creature->m_pStats->HasFeat(feat);
}

int GetPsiPoints(CQVSObject* object, int32_t* current, int32_t* maximum) {
    CQVSCreature* creature = CreatureOf(object);
    if (creature == nullptr || creature->m_pStats == nullptr) {
        return 0;
    }
    *current = creature->m_pStats->m_nCurrentPsiPoints;
    *maximum = creature->GetMaxPsiPoints();
    return 1;
}

int GetSearchState(uint64_t creatureId, CQVSArea::SearchState* out) {
    CQVSCreature* creature = CreatureById(creatureId);
    if (creature == nullptr || creature->m_pcPathfindInformation == nullptr) {
        return 0;
    }
    *out = CQVSArea::SearchStateFor(creature->m_pcPathfindInformation);
    return 1;
}

int GetIsInParty(CQVSCreature* creature) {
    return creature->m_bPartyMember;
}

int CurrentHitPoints(CQVSCreature* creature) {
    return creature->GetCurrentHitPoints(0);
}

int GetCreatureFaction(CQVSCreature* creature, int32_t* faction) {
    if (creature->m_pStats == nullptr) {
        return 0;
    }
    *faction = creature->m_pStats->m_nFactionId;
    return 1;
}

// The full rank: training, effects, key ability, armour and feats.
int GetSkillRank(CQVSObject* object, int skill) {
    CQVSCreature* creature = CreatureOf(object);
    if (creature == nullptr || creature->m_pStats == nullptr || skill < 0 || skill > 255) {
        return 0;
    }
    return creature->m_pStats->GetSkillRank(static_cast<uint8_t>(skill), nullptr, 0);
}

// Whether the creature may use the skill at all.
int GetCanUseSkill(CQVSObject* object, int skill) {
    CQVSCreature* creature = CreatureOf(object);
    if (creature == nullptr || creature->m_pStats == nullptr || skill < 0 || skill > 255) {
        return 0;
    }
    return creature->m_pStats->GetCanUseSkill(static_cast<uint8_t>(skill));
}

// The total level of the player's creature; 1 without one.
int GetPlayerLevel() {
    CServerQelAppInternal* server = CQVSCreature::Server();
    CQVSCreature* player = server != nullptr ? CreatureById(server->GetPlayerCreatureId()) : nullptr;
    return player != nullptr && player->m_pStats != nullptr ? player->m_pStats->GetLevel(0) : 1;
}

// What a cast's Psi point cost reads of its creature: good/evil value,
// party flag, current form and Charisma modifier.
int GetCastCostInputs(CQVSObject* object, uint32_t* goodEvil, int* applyAlignment, int* form, int8_t* reduction) {
    CQVSCreature* creature = CreatureOf(object);
    if (creature == nullptr || creature->m_pStats == nullptr) {
        return 0;
    }
    *goodEvil = static_cast<uint32_t>(creature->m_pStats->m_nGoodEvil);
    *applyAlignment = creature->m_bPartyMember;
    *form = creature->m_nCurrentForm;
    *reduction = creature->m_pStats->m_nCharismaModifier;
    return 1;
}

int32_t GetPsiPointsTotal(CQVSObject* object) {
    CQVSCreature* creature = CreatureOf(object);
    if (creature == nullptr || creature->m_pStats == nullptr) {
        return 0;
    }
    return creature->m_pStats->m_nCurrentPsiPoints + creature->m_pStats->m_nTemporaryPsiPoints;
}

// The player's own characters carry the player-character mark of their
// statistics.
int IsPlayerCharacter(CQVSObject* object) {
    CQVSCreature* creature = CreatureOf(object);
    return creature != nullptr && creature->m_pStats != nullptr && creature->m_pStats->m_bIsPC ? 1 : 0;
}

// Doors, triggers, encounters and the area's save ask who is a player
// character.
void InstallPlayerCharacterTests() {
    CQVSDoor::Calls door = CQVSDoor::GetCalls();
    door.IsPlayerCharacter = IsPlayerCharacter;
    CQVSDoor::SetCalls(door);
    CQVSTrigger::Calls trigger = CQVSTrigger::GetCalls();
    trigger.IsPlayerCharacter = IsPlayerCharacter;
    CQVSTrigger::SetCalls(trigger);
    CQVSEncounter::Calls encounter = CQVSEncounter::GetCalls();
    encounter.IsPlayerCharacter = IsPlayerCharacter;
    CQVSEncounter::SetCalls(encounter);
    CQVSArea::s_cSaveCalls.IsPlayerCharacter = [](CQVSCreature* creature) { return IsPlayerCharacter(creature); };
}

// The immunity of a creature's effects; 0 for any other object.
int GetCreatureEffectImmunity(CQVSObject* object, int immunityType) {
    CQVSCreature* creature = CreatureOf(object);
    return creature != nullptr && creature->m_pStats != nullptr && immunityType >= 0 && immunityType <= 255
               ? creature->m_pStats->GetEffectImmunity(static_cast<uint8_t>(immunityType), nullptr)
               : 0;
}

// Mines, triggers and placeables ask for immunities; the server asks who
// sees the party; the reputation of one creature toward another.
void InstallImmunityAndPerceptionCalls() {
    const int kMineImmunity = 5;
    CQVSDoor::Calls door = CQVSDoor::GetCalls();
    door.IsImmuneToMines = [](CQVSObject* creature) { return GetCreatureEffectImmunity(creature, kMineImmunity); };
    CQVSDoor::SetCalls(door);
    CQVSTrigger::Calls trigger = CQVSTrigger::GetCalls();
    trigger.GetEffectImmunity = GetCreatureEffectImmunity;
    CQVSTrigger::SetCalls(trigger);
    CQVSPlaceable::Calls placeable = CQVSPlaceable::GetCalls();
    placeable.GetEffectImmunity = GetCreatureEffectImmunity;
    CQVSPlaceable::SetCalls(placeable);
    g_cServerQelAppServices.IsPartyVisible = [](CQVSCreature* creature) { return creature->IsPartyVisible(); };
}

uint64_t GetPendingAreaId(CQVSCreature* creature) {
    return creature->m_oidPendingClientArea;
}

void ResetObjectUpdateTimes(CGameObject* object, uint32_t day, uint32_t time) {
    if (CQVSCreature* creature = object != nullptr ? object->AsQVSCreature() : nullptr) {
        creature->ResetUpdateTimes(day, time);
    }
}

CServerAIMaster* RunningAIMaster() {
    CServerQelAppInternal* server = CQVSCreature::Server();
    return server != nullptr ? server->m_pServerAIMaster : nullptr;
}

// Every creature of the client party is a party member with no hit points
// left; 0 without a client party.
int AllPartyHelpless() {
    const CServerQelAppServices& services = g_cServerQelAppServices;
    if (services.GetPartySlotCount == nullptr || services.GetPartySlot == nullptr) {
        return 0;
    }
    int seen = 0;
    const int count = services.GetPartySlotCount();
    for (int i = 0; i < count; ++i) {
        CServerPartySlot slot;
        if (!services.GetPartySlot(i, &slot) || !slot.m_bHasClientCreature || slot.m_pServerCreature == nullptr) {
            continue;
        }
        CQVSCreature* member = slot.m_pServerCreature;
        if (!member->m_bPartyMember || member->GetCurrentHitPoints(0) >= 1) {
            return 0;
        }
        ++seen;
    }
    return seen > 0 ? 1 : 0;
}

// What the action handlers ask of the acting creature: whether a player owns
// it, its activities, and the place it returns to after a conversation.
void InstallActionHandlerCalls() {
    CQVSObjectActionHandlers::Calls handlers = CQVSObjectActionHandlers::GetCalls();
    handlers.IsPlayerCreature = [](CQVSObject* object) {
        CServerQelAppInternal* server = CQVSCreature::Server();
        return object != nullptr && server != nullptr && server->GetClientObjectByObjectId(object->m_idSelf) != nullptr
                   ? 1
                   : 0;
    };
    handlers.ActivityManager = [](CQVSObject* object, int event) {
        if (CQVSCreature* creature = CreatureOf(object)) {
            creature->ActivityManager(static_cast<uint32_t>(event));
        }
    };
    handlers.SetActivity = [](CQVSObject* object, int activity) {
        if (CQVSCreature* creature = CreatureOf(object)) {
            creature->SetActivity(activity, 1, 0);
        }
    };
    handlers.AllPartyHelpless = AllPartyHelpless;
    handlers.RememberDialogPosition = [](CQVSObject* object) {
        if (CQVSCreature* creature = CreatureOf(object)) {
            creature->m_vDialogReturnPosition = creature->m_vPosition;
            creature->m_vDialogReturnOrientation = creature->m_vOrientation;
        }
    };
    CQVSObjectActionHandlers::SetCalls(handlers);
}

// The creature part of clearing its actions: its path search ends, the
// point it was walking to is forgotten, with clearCombat its round's attacks
// go, and a party member's follow record starts over.
void ClearActionState(CQVSObject* object, int clearCombat) {
    CQVSCreature* creature = CreatureOf(object);
    if (creature == nullptr) {
        return;
    }
    if (CPathfindInformation* path = creature->m_pcPathfindInformation) {
        path->ResetAtEndOfPath();
        path->m_oidTarget = CGameObject::INVALID_OBJECT_ID;
    }
    creature->m_oidAttemptedMoveTarget = CGameObject::INVALID_OBJECT_ID;
    if (clearCombat && creature->m_pcCombatRound != nullptr) {
        creature->m_pcCombatRound->ClearAllAttacks();
    }
    const CServerQelAppServices& services = g_cServerQelAppServices;
    const int slot = creature->m_bPartyMember ? creature->GetPartySlot() : -1;
    CServerFollowSlot* follow = slot >= 0 && services.GetFollowSlot != nullptr ? services.GetFollowSlot(slot) : nullptr;
    if (follow != nullptr) {
        follow->m_nFollowState = -1;
    }
}

// The damage-cutting feats of the target write their terms into the
// attacker's current attack: the flat feat's damage after the cut, the cut
// and the damage-type byte in damage terms 8 to 10, the second feat's damage
// and cut in terms 11 and 12.
void RecordFeatCut(CQVSObject* attacker, int pair, int32_t damageAfter, int32_t cut, uint8_t typeByte) {
    CQVSCreature* creature = CreatureOf(attacker);
    CQVSCombatRound* round = creature != nullptr ? creature->m_pcCombatRound : nullptr;
    CQVSCombatAttackData* record = round != nullptr ? round->GetCurrentAttack() : nullptr;
    if (record == nullptr) {
        return;
    }
    int32_t* terms = record->m_cBreakdown.m_nDamage;
    const int first = pair == 0 ? 8 : 11;
    terms[first] = damageAfter;
    terms[first + 1] = cut;
    terms[10] = typeByte;
}

// What a body bag takes of a creature: the items of its equipment slots,
// then what it carries (only droppable ones when asked), then its credits
// as a new credits item; the count written to out.
int CollectCreatureItems(CQVSObject* object, int droppableOnly, std::vector<uint64_t>* out) {
    CQVSCreature* creature = CreatureOf(object);
    if (creature == nullptr || out == nullptr) {
        return 0;
    }
    int count = 0;
    auto take = [&](CQVSItem* item) {
        if (item != nullptr && (!droppableOnly || item->GetFlag(CQVSItem::kFlagDropable))) {
            out->push_back(item->m_idSelf);
            ++count;
        }
    };
    for (uint32_t slot = 1; slot <= 0x8000; slot <<= 1) {
        take(creature->GetItemInSlot(slot));
    }
    if (CItemRepository* carried = creature->GetItemRepository(0)) {
        for (int i = 0; i < carried->GetItemCount(); ++i) {
            take(carried->ItemListGetItem(i));
        }
    }
    const int32_t gold = creature->GetGold();
    if (gold > 0) {
        auto* credits = new CQVSItem();
        if (!credits->LoadFromTemplate(CResRef(CreatureConstants::kTemplateCredits))) {
            delete credits;
            return count;
        }
        credits->m_nStackSize = static_cast<uint32_t>(gold);
        creature->SetGold(0);
        out->push_back(credits->m_idSelf);
    }
    return count;
}

// A harmful power cast at a door or placeable puts the caster's party on
// alert and brings the caster out of hiding.
void AlertOnHostileCast(CQVSObject* object) {
    if (CQVSCreature* creature = CreatureOf(object)) {
        creature->BroadcastCombatStateToParty(nullptr);
        creature->SetExcitedState(2);
        creature->RemoveCombatInvisibilityEffects();
    }
}

// The object base, casts, placeables and the module loader ask about the
// creature's targets, its zones' creator, weapon, appearance, demolitions
// skill and spawn mark.
void InstallObjectCalls() {
    CQVSObject::CreatureCalls calls = CQVSObject::GetCreatureCalls();
    // An idle creature forgets whom it tried to attack, reach or cast at.
    calls.ResetTargets = [](CQVSObject* object) {
        if (CQVSCreature* creature = CreatureOf(object)) {
            creature->m_oidAttemptedAttackTarget = CGameObject::INVALID_OBJECT_ID;
            creature->m_oidAttemptedMoveTarget = CGameObject::INVALID_OBJECT_ID;
            creature->m_oidAttemptedSpellTarget = CGameObject::INVALID_OBJECT_ID;
            creature->m_oidSpellTarget = CGameObject::INVALID_OBJECT_ID;
            creature->m_oidAIActionTarget = CGameObject::INVALID_OBJECT_ID;
            if (creature->m_pcPathfindInformation != nullptr) {
                creature->m_pcPathfindInformation->m_oidTarget = CGameObject::INVALID_OBJECT_ID;
            }
        }
    };
    calls.ClearCastTargets = [](CQVSObject* object) {
        if (CQVSCreature* creature = CreatureOf(object)) {
            creature->m_oidAttemptedSpellTarget = CGameObject::INVALID_OBJECT_ID;
            creature->m_oidSpellTarget = CGameObject::INVALID_OBJECT_ID;
        }
    };
    calls.ClearActionState = ClearActionState;
    calls.RecordFeatCut = RecordFeatCut;
    calls.GetAreaOfEffectCreator = [](CQVSObject* object) {
        CQVSAreaOfEffectObject* zone = object != nullptr ? object->AsQVSAreaOfEffectObject() : nullptr;
        return zone != nullptr ? zone->m_oidCreator : CGameObject::INVALID_OBJECT_ID;
    };
    CQVSObject::SetCreatureCalls(calls);

    g_cQVSObjectCastServices.GetMainHandBaseItem = [](CQVSObject* object) {
        CQVSCreature* creature = CreatureOf(object);
        CQVSItem* weapon =
            creature != nullptr ? creature->GetItemInSlot(kCreatureServicesSlotMainHand) : nullptr;
        return weapon != nullptr ? static_cast<uint32_t>(weapon->m_nBaseItem) : 255u;
    };
    g_cQVSObjectCastServices.GetAppearanceType = [](CQVSObject* object, uint16_t* appearance) {
        CQVSCreature* creature = CreatureOf(object);
        if (creature == nullptr) {
            return 0;
        }
        *appearance = creature->m_nAppearance;
        return 1;
    };
    // A dying creature's bag: its appearance, its bag row and the droppable
    // items it holds; placeables answer for themselves.
    g_cQVSObjectCastServices.GetBodyBagAppearance = [](CQVSObject* object) -> uint16_t {
        CQVSCreature* creature = CreatureOf(object);
        CQVSPlaceable* placeable = object != nullptr ? object->AsQVSPlaceable() : nullptr;
        return static_cast<uint16_t>(creature != nullptr    ? creature->GetBodyBagAppearance()
                                     : placeable != nullptr ? placeable->GetBodyBagAppearance()
                                                            : 0);
    };
    g_cQVSObjectCastServices.GetBodyBagRow = [](CQVSObject* object) -> uint8_t {
        CQVSCreature* creature = CreatureOf(object);
        CQVSPlaceable* placeable = object != nullptr ? object->AsQVSPlaceable() : nullptr;
        return creature != nullptr ? creature->m_nBodyBag : placeable != nullptr ? placeable->m_nBodyBag : 0;
    };
    g_cQVSObjectCastServices.GetItemCount = [](CQVSObject* object) {
        CQVSCreature* creature = CreatureOf(object);
        CQVSPlaceable* placeable = object != nullptr ? object->AsQVSPlaceable() : nullptr;
        return creature != nullptr    ? creature->GetItemCount(1, 0, 0)
               : placeable != nullptr ? placeable->GetItemCount(0)
                                      : 0;
    };
    CQVSPlaceable::Calls placeable = CQVSPlaceable::GetCalls();
    placeable.GetDemolitionsRank = [](CQVSObject* object) {
        return GetSkillRank(object, kCreatureServicesSkillDemolitions);
    };
    placeable.CollectCreatureItems = CollectCreatureItems;
    placeable.OnHostileCast = AlertOnHostileCast;
    CQVSPlaceable::SetCalls(placeable);
    CQVSDoor::Calls door = CQVSDoor::GetCalls();
    door.OnHostileCast = AlertOnHostileCast;
    CQVSDoor::SetCalls(door);
    // A creature raised at once by the server, and marked raiseable.
    g_cServerQelAppServices.Resurrect = [](CQVSCreature* creature) {
        CGameEffect* raise = new CGameEffect(1);
        raise->m_nType = CQVSEffectListHandler::EFFECT_RESURRECTION;
        raise->SetDurationType(CGameEffect::DURATION_TYPE_INSTANTANEOUS);
        creature->ApplyEffect(raise, 0, 0);
        creature->m_bRaiseable = 1;
    };
    // A creature restored from a save has had its spawn script.
    g_cQVSModuleServices.SetSpawnedIn = [](CQVSCreature* creature) { creature->m_bSpawnScriptFired = 1; };
}

}  // namespace

void CQVSCreature::InstallServices() {
    // Creatures enter the AI lists and post their events from construction
    // on, so the object base must reach the AI master.
    ServerCalls server = GetServerCalls();
    if (server.GetServerAIMaster == nullptr) {
        server.GetServerAIMaster = RunningAIMaster;
        SetServerCalls(server);
    }

    CreatureCalls calls = GetCreatureCalls();
    calls.IsPartyMember = CreatureServicesIsPartyMember;
    calls.IsPuppet = IsPuppet;
    calls.GetFactionId = GetFactionId;
    calls.HasFeat = HasFeat;
    calls.GetPsiPoints = GetPsiPoints;
    SetCreatureCalls(calls);

    CQVSArea::s_cSightCalls.GetSearchState = GetSearchState;

    CQVSObjectActionHandlers::Calls handlers = CQVSObjectActionHandlers::GetCalls();
    handlers.GetSkillRank = GetSkillRank;
    handlers.GetCanUseSkill = GetCanUseSkill;
    handlers.GetPlayerLevel = GetPlayerLevel;
    CQVSObjectActionHandlers::SetCalls(handlers);

    g_cQVSObjectCastServices.GetCastCostInputs = GetCastCostInputs;
    g_cQVSObjectCastServices.GetPsiPointsTotal = GetPsiPointsTotal;

    CServerQelAppServices& services = g_cServerQelAppServices;
    services.GetIsInParty = GetIsInParty;
    services.GetCurrentHitPoints = CurrentHitPoints;
    services.GetCreatureFaction = GetCreatureFaction;
    services.GetPendingAreaId = GetPendingAreaId;

    CServerQelAppInternal::s_pfnResetUpdateTimes = ResetObjectUpdateTimes;
    InstallPlayerCharacterTests();
    InstallImmunityAndPerceptionCalls();
    InstallActionHandlerCalls();
    InstallObjectCalls();

    InstallActionControl();
    InstallFeedback();
    InstallMovement();
    InstallCombat();
    InstallPowers();
    InstallMines();
    InstallHitPoints();
    InstallPersistence();
}
