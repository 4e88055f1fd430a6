/*
 * Connects the faction manager and the reputation query to the call tables used by module loading,
 * saving, triggers, placeables, encounters and the action handlers. Install fills the tables in
 * three groups and looks up no manager or server while doing so. The installed functions either
 * receive the manager as an argument or fetch the current one when they are called, so the tables
 * stay usable when the manager is replaced.
 */
#include "FactionCalls.h"

#include "CFactionManager.h"
#include "CQVSCreature.h"
#include "CQVSEncounter.h"
#include "CQVSModuleServices.h"
#include "CQVSObjectActionHandlers.h"
#include "CQVSPlaceable.h"
#include "CQVSTrigger.h"
#include "CSaveGameServices.h"
#include "CServerQelAppInternal.h"

namespace {

CFactionManager* Manager() {
    return CFactionManager::Current();
}

// Fits the action handlers' three-argument query to the two-argument slots of triggers and
// placeables, with the last argument fixed at 0.
int ObjectReputation(CQVSObject* object, uint64_t towardId) {
    return CQVSObjectActionHandlers::GetReputation(object, towardId, 0);
}

void InstallModuleCalls() {
    CQVSModuleServices& module = g_cQVSModuleServices;
    module.LoadFactionsFromSaveGame = [](CFactionManager* factions, CResGFF* gff, CResList* list) {
        return factions->LoadFactionsFromSaveGame(gff, list);
    };
    module.LoadReputationsFromSaveGame = [](CFactionManager* factions, CResGFF* gff, CResList* list) {
        factions->LoadReputationsFromSaveGame(gff, list);
        // The slot needs an int, so callers get 1 here, while the faction load above passes on the
        // manager's own result.
        return 1;
    };
    module.LoadFactions = [](CFactionManager* factions) { return factions->LoadFactions(0); };
    module.LoadReputations = [](CFactionManager* factions) { factions->LoadReputations(); };
    module.CreateDefaultFactions = [](CFactionManager* factions) { factions->CreateDefaultFactions(); };
    CSaveGameServices& save = g_cSaveGameServices;
    save.SaveFactions = [](CFactionManager* factions, CResGFF* gff, CResList* list) {
        return factions->SaveFactions(gff, list);
    };
    save.SaveReputations = [](CFactionManager* factions, CResGFF* gff, CResList* list) {
        return factions->SaveReputations(gff, list);
    };
}

void FactionCallsInstallObjectCalls() {
    // This is a local copy of the table, so the change takes effect only through SetCalls.
    // Starting from the current table keeps slots that other installers filled, such as the party
    // leader calls on triggers.
    CQVSTrigger::Calls trigger = CQVSTrigger::GetCalls();
    trigger.GetReputation = ObjectReputation;
    CQVSTrigger::SetCalls(trigger);
    CQVSPlaceable::Calls placeable = CQVSPlaceable::GetCalls();
    placeable.GetReputation = ObjectReputation;
    CQVSPlaceable::SetCalls(placeable);
    CQVSEncounter::Calls encounter = CQVSEncounter::GetCalls();
    encounter.GetAIStateReputation = CQVSObjectActionHandlers::GetAIStateReputation;
    CQVSEncounter::SetCalls(encounter);
}

void FactionCallsInstallActionHandlerCalls() {
    CQVSObjectActionHandlers::Calls calls = CQVSObjectActionHandlers::GetCalls();
    calls.GetFactionOfObject = [](uint64_t id) {
        CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
        int32_t faction = -1;
        // Without a server, or when the lookup fails, the answer is -1, whatever the lookup left
        // in faction.
        return server != nullptr && server->GetFactionOfObject(id, &faction) ? static_cast<int>(faction) : -1;
    };
    calls.HasFactionManager = [] { return Manager() != nullptr ? 1 : 0; };
    calls.IsNPCFaction = [](int faction) {
        CFactionManager* manager = Manager();
        return manager != nullptr ? manager->GetIsNPCFaction(faction) : 0;
    };
    calls.GetNPCFactionReputation = [](int fromFaction, int toFaction) {
        CFactionManager* manager = Manager();
        return manager != nullptr ? manager->GetNPCFactionReputation(fromFaction, toFaction)
                                  : CFactionManager::REPUTATION_NEUTRAL;
    };
    calls.GetCreatureReputation = [](CQVSObject* creature, uint64_t otherId, int otherFaction) {
        // The object must not be null, but it need not be a creature: the cast then gives null and
        // the answer is neutral.
        CQVSCreature* self = creature->AsQVSCreature();
        return self != nullptr ? self->GetCreatureReputation(otherId, otherFaction)
                               : CFactionManager::REPUTATION_NEUTRAL;
    };
    CQVSObjectActionHandlers::SetCalls(calls);
}

}  // namespace

void FactionCalls::Install() {
    InstallModuleCalls();
    FactionCallsInstallObjectCalls();
    FactionCallsInstallActionHandlerCalls();
}
