/*
 * Connects the world's objects, areas, module and saves to the running server by filling call
 * tables with small functions. InstallServerHooks runs the installers in sequence; from then on an
 * object that needs the server calls through its table, and the function behind the entry looks up
 * the live server, asks it or its module, and hands back the answer. Most tables are read, amended
 * and written back, or changed one field at a time, so entries not named here survive. The
 * functions keep no state of their own: they work on the server's fields, the script machine and
 * the rules as they are when called.
 */
#include "CServerQelAppInternal.h"
#include "FactionCalls.h"
#include "PartyCalls.h"
#include "ScriptEventCalls.h"
#include "StoryCalls.h"

#include "C2DA.h"
#include "CGameObject.h"
#include "CGameObjectArray.h"
#include "CQVSArea.h"
#include "CQVSAreaOfEffectObject.h"
#include "CQVSAreaServices.h"
#include "CQVSAreaUpdateServices.h"
#include "CQVSCreature.h"
#include "CQVSDoor.h"
#include "CQVSEncounter.h"
#include "CQVSModule.h"
#include "CQVSModuleServices.h"
#include "CQVRules.h"
#include "CQVSObjectCast.h"
#include "CQVSObjectActionHandlers.h"
#include "CQVSObjectCastServices.h"
#include "CQVSpellArray.h"
#include "CQVSPlaceable.h"
#include "CQVSMessage.h"
#include "CQVSPlayer.h"
#include "CQVSTrigger.h"
#include "CQVSWaypoint.h"
#include "CServerAIMaster.h"
#include "CServerQelAppServices.h"
#include "CSaveGameServices.h"
#include "CServerQelAppModuleLoad.h"
#include "CServerQelAppSave.h"
#include "CTwoDimArrays.h"
#include "CVirtualMachine.h"
#include "CVirtualMachineScript.h"
#include "ItemCalls.h"

// The calls below reach the one live server through s_pInternal, so that they
// stay safe to make while no server runs (they then answer as absent).
namespace {

// Asked anew at every call and never stored, because the tables keep these functions after a
// server has gone. A server started later is therefore found without installing anything again.
CServerQelAppInternal* InternalHooksApp() {
    return CServerQelAppInternal::s_pInternal;
}

// Null has two sources, no server or no module, and callers treat them alike. It also serves
// directly as the GetModule entry of the cast services.
CQVSModule* ServerInternalHooksModule() {
    CServerQelAppInternal* app = InternalHooksApp();
    return app != nullptr ? app->GetModule() : nullptr;
}

// Without a module the tag is dropped and not kept for later, so an object has to register while
// the module can be found, or ObjectByTag will not see it through this entry.
void AddToLookupTable(const CQelString& tag, uint64_t id) {
    if (CQVSModule* module = ServerInternalHooksModule()) {
        module->AddObjectToLookupTable(tag, id);
    }
}

void RemoveFromLookupTable(const CQelString& tag, uint64_t id) {
    if (CQVSModule* module = ServerInternalHooksModule()) {
        module->RemoveObjectFromLookupTable(tag, id);
    }
}

// The ordinal picks among objects that share a tag and is passed on unchanged. Callers must
// compare the result with the invalid id before using it.
uint64_t ObjectByTag(const CQelString& tag, int ordinal) {
    CQVSModule* module = ServerInternalHooksModule();
    return module != nullptr ? module->FindObjectByTagOrdinal(tag, ordinal) : CGameObject::INVALID_OBJECT_ID;
}

// The && binds tighter than the ?:, so the whole test picks 1 or 0: an id that belongs to no
// client gives 0, just as a missing server does.
int IsPlayerCreature(uint64_t id) {
    CServerQelAppInternal* app = InternalHooksApp();
    return app != nullptr && app->GetClientObjectByObjectId(id) != nullptr ? 1 : 0;
}

void SetPauseState(uint8_t bits, int on) {
    if (CServerQelAppInternal* app = InternalHooksApp()) {
        app->SetPauseState(bits, on);
    }
}

// A door's or trigger's link into another module: the server frame starts
// the move once nothing holds it back.
void MoveToModule(const CQelString& module, const CQelString& waypoint) {
    // Only the request is recorded and nothing is loaded here, so the door or trigger that asked
    // can finish its own work first. A second request made before the server frame acts replaces
    // both names of the first. The m_nMoveTo time fields are left alone.
    if (CServerQelAppInternal* app = InternalHooksApp()) {
        app->m_sMoveToModuleName = module;
        app->m_sMoveToModuleStartWaypoint = waypoint;
        app->m_bMoveToModulePending = 1;
    }
}

// This and the two transition functions below work on the area alone and need no server, but the
// area must not be null.
uint32_t NextTransitionPendingID(CQVSArea* area) {
    return area->GetNextTransitionPendingID();
}

// The id is written whether or not a transition is pending, so the caller must look at the result
// before relying on it.
int GetTransitionPending(CQVSArea* area, uint32_t* id) {
    *id = area->m_nTransPendCurrID;
    return area->m_bTransPending;
}

// The area keeps transition ids in eight bits, so only the low byte gets through: 44 stays 44,
// while 300 would also arrive as 44.
void SetTransitionPending(CQVSArea* area, int pending, uint32_t id) {
    area->SetTransitionPending(pending, static_cast<uint8_t>(id));
}

// On 0, for a missing server or a failed lookup, *out is left untouched, so callers need their own
// starting value.
int GetGlobalNumber(const char* name, int32_t* out) {
    CServerQelAppInternal* app = InternalHooksApp();
    char value = 0;
    if (app == nullptr || !app->m_cGlobalVariableTable.GetValueNumber(CQelString(name), value)) {
        return 0;
    }
    *out = static_cast<signed char>(value);
    return 1;
}

void InstallObjectServerCalls() {
    // Starts from the table in force, not an empty one: SetServerCalls receives a whole table, and
    // entries not assigned below would otherwise be lost.
    CQVSObject::ServerCalls calls = CQVSObject::GetServerCalls();
    calls.GetObjectArray = [] {
        CServerQelAppInternal* app = InternalHooksApp();
        return app != nullptr ? app->m_pGameObjectArray : nullptr;
    };
    calls.GetServerAIMaster = [] {
        CServerQelAppInternal* app = InternalHooksApp();
        return app != nullptr ? app->m_pServerAIMaster : nullptr;
    };
    calls.GetDebugMode = [] {
        CServerQelAppInternal* app = InternalHooksApp();
        return app != nullptr ? static_cast<int>(app->m_nDebugMode) : 0;
    };
    // The fallbacks of this pair differ: with no server or no AI master an applied effect answers
    // 0 and a removed one answers 1. Keep them apart when changing either.
    calls.OnEffectApplied = [](CQVSObject* object, CGameEffect* effect, int loading) {
        CServerQelAppInternal* app = InternalHooksApp();
        CServerAIMaster* master = app != nullptr ? app->m_pServerAIMaster : nullptr;
        return master != nullptr ? master->OnEffectApplied(object, effect, loading) : 0;
    };
    calls.OnEffectRemoved = [](CQVSObject* object, CGameEffect* effect) {
        CServerQelAppInternal* app = InternalHooksApp();
        CServerAIMaster* master = app != nullptr ? app->m_pServerAIMaster : nullptr;
        return master != nullptr ? master->OnEffectRemoved(object, effect) : 1;
    };
    // The out array must have room for max entries. Players without a creature are skipped without
    // leaving a gap: with three players, the second lacking a creature, and max 4, entries 0 and 1
    // are filled and 2 is returned.
    calls.GetPlayerCreatures = [](CQVSObject** out, int max) {
        CServerQelAppInternal* app = InternalHooksApp();
        int count = 0;
        if (app == nullptr) {
            return 0;
        }
        // The limit counts creatures found, not players visited, so skipped players do not use up
        // room. A max of 0 ends the loop before it starts.
        for (CQelLinkedListNode* pos = app->m_lPlayerList.GetHeadPos(); pos != nullptr && count < max;
             pos = pos->m_pNext) {
            CQVSObject* object = app->m_lPlayerList.GetAtPos(pos)->GetGameObject();
            if (object != nullptr && object->AsQVSCreature() != nullptr) {
                out[count++] = object;
            }
        }
        return count;
    };
    CQVSObject::SetServerCalls(calls);
}

// A line heard by a door or a placeable becomes the server's last
// conversation.
void SetServerConversation(const CQelString& text, int ignoreStartRange) {
    // The three fields belong together: a later line replaces the text and the range setting of an
    // earlier one. The action flag is raised here but not lowered.
    if (CServerQelAppInternal* app = InternalHooksApp()) {
        app->m_sLastConversation = text;
        app->m_bActionConversation = 1;
        app->m_bIgnoreConversationStartRange = ignoreStartRange;
    }
}

// The RunScript entry is not set here; InstallScriptCalls adds it later to the table this function
// leaves behind.
void InstallDoorCalls() {
    CQVSDoor::Calls calls = CQVSDoor::GetCalls();
    calls.GetObjectByTag = ObjectByTag;
    calls.SetServerConversation = SetServerConversation;
    calls.GetNextTransitionPendingID = NextTransitionPendingID;
    calls.GetTransitionPending = GetTransitionPending;
    calls.SetTransitionPending = SetTransitionPending;
    calls.SetPauseState = SetPauseState;
    calls.MoveToModule = MoveToModule;
    calls.GetGlobalNumber = GetGlobalNumber;
    calls.AddObjectToLookupTable = AddToLookupTable;
    calls.RemoveObjectFromLookupTable = RemoveFromLookupTable;
    CQVSDoor::SetCalls(calls);
}

void InternalHooksInstallTriggerCalls() {
    CQVSTrigger::Calls calls = CQVSTrigger::GetCalls();
    calls.GetNextTransitionPendingID = NextTransitionPendingID;
    calls.GetTransitionPending = GetTransitionPending;
    calls.SetTransitionPending = SetTransitionPending;
    calls.IsPlayerCreature = IsPlayerCreature;
    calls.SetPauseState = SetPauseState;
    calls.MoveToModule = MoveToModule;
    calls.AddObjectToLookupTable = AddToLookupTable;
    calls.RemoveObjectFromLookupTable = RemoveFromLookupTable;
    // Goes from tag to waypoint to area: ordinal 0 takes the first waypoint with the tag, its id
    // is resolved to the object, and the object names its area. If any link is missing the answer
    // is the invalid id, which the trigger must be ready for.
    calls.GetWaypointArea = [](const CQelString& tag) {
        CQVSModule* module = ServerInternalHooksModule();
        uint64_t id = module != nullptr ? module->FindObjectByTagTypeOrdinal(tag, CGameObject::OBJECT_TYPE_WAYPOINT, 0)
                                        : CGameObject::INVALID_OBJECT_ID;
        CServerQelAppInternal* app = InternalHooksApp();
        CQVSWaypoint* waypoint = app != nullptr ? app->GetWaypointByGameObjectID(id) : nullptr;
        return waypoint != nullptr ? waypoint->GetAreaId() : CGameObject::INVALID_OBJECT_ID;
    };
    CQVSTrigger::SetCalls(calls);
}

void InternalHooksInstallPlaceableCalls() {
    CQVSPlaceable::Calls calls = CQVSPlaceable::GetCalls();
    calls.GetGlobalNumber = GetGlobalNumber;
    calls.SetServerConversation = SetServerConversation;
    calls.AddObjectToLookupTable = AddToLookupTable;
    calls.RemoveObjectFromLookupTable = RemoveFromLookupTable;
    calls.IsPlayerCreature = IsPlayerCreature;
    calls.SpawnBodyBag = [](CQVSObject* self) { CQVSObjectCast::SpawnBodyBag(self); };
    // The tests run left to right, so the spell array is touched only once the rules are known to
    // exist. Before the rules are loaded every power counts as absent.
    calls.PowerExists = [](int32_t powerId) {
        return g_pRules != nullptr && g_pRules->m_pSpellArray != nullptr &&
                       g_pRules->m_pSpellArray->GetSpell(powerId) != nullptr
                   ? 1
                   : 0;
    };
    calls.SpellCastAndImpact = [](CQVSObject* self, int32_t powerId, const Vector& location, uint64_t targetId) {
        CQVSObjectCast::SpellCastAndImpact(self, powerId, location, targetId, 0, CGameObject::INVALID_OBJECT_ID, 0,
                                           0, 0, 0);
    };
    // A projectile flies from the placeable to the target, or to the
    // location without one.
    calls.BroadcastSafeProjectile = [](CQVSObject* self, int32_t powerId, const Vector& location,
                                       uint64_t targetId) {
        CServerQelAppInternal* app = InternalHooksApp();
        CGameObject* target = app != nullptr ? app->GetGameObject(targetId) : nullptr;
        // An id may name an object that is not a server object; aim is then null and the given
        // location is used, just as for an id that finds nothing.
        CQVSObject* aim = target != nullptr ? target->AsQVSObject() : nullptr;
        // A copy of the position at launch: the end point does not follow a target that moves
        // afterwards.
        const Vector end = aim != nullptr ? aim->m_vPosition : location;
        // The target id is passed on even when the end point fell back to the location. The
        // projectile time is read from the placeable now, so it has to be set before this call.
        CQVSObjectCast::BroadcastSafeProjectile(self, self->m_idSelf, targetId, self->m_vPosition, end,
                                                static_cast<uint32_t>(self->m_nLastSpellProjectileTime), 7,
                                                powerId, 0, 1, 0, 0);
    };
    CQVSPlaceable::SetCalls(calls);
}

void InstallEncounterCalls() {
    CQVSEncounter::Calls calls = CQVSEncounter::GetCalls();
    calls.AddObjectToLookupTable = AddToLookupTable;
    calls.RemoveObjectFromLookupTable = RemoveFromLookupTable;
    calls.ComputeNonVisibleLocation = [](CQVSArea* area, const Vector& position, CQVSObject* creature,
                                         float range, Vector* out) {
        // A null creature is allowed and searches with the state's defaults.
        CQVSArea::SearchState state;
        if (creature != nullptr) {
            // The owner is set before the sight hook is tried, so the search still knows whose it
            // is when no hook is installed.
            state.m_oidOwner = creature->m_idSelf;
            if (CQVSArea::s_cSightCalls.GetSearchState != nullptr) {
                CQVSArea::s_cSightCalls.GetSearchState(creature->m_idSelf, &state);
            }
        }
        // The entry takes range before out, the area takes them the other way round.
        return area->ComputeNonVisibleLocation(position, &state, 0, out, range);
    };
    CQVSEncounter::SetCalls(calls);
}

void InstallAreaOfEffectCalls() {
    CQVSAreaOfEffectObject::Calls calls = CQVSAreaOfEffectObject::GetCalls();
    calls.AddObjectToLookupTable = AddToLookupTable;
    calls.RemoveObjectFromLookupTable = RemoveFromLookupTable;
    CQVSAreaOfEffectObject::SetCalls(calls);
}

// The client's report that it loaded the area places the player's creature.
void InstallModulePlayerCalls() {
    // Assigned straight into the shared services table, so there is no set step and its other
    // fields stay as they were. The server is passed on by reference, which is why it is tested
    // first.
    g_cQVSModuleServices.MovePlayerToArea = [](CQVSPlayer* player) {
        CServerQelAppInternal* app = InternalHooksApp();
        return app != nullptr ? CServerQelAppModuleLoad::MovePlayerToArea(*app, player) : 0;
    };
}

// The client's party and presentation place server objects and ask for
// their areas.
void InstallObjectPlacementCalls() {
    // Neither of these entries needs a server, and both accept a null object: the area is then the
    // invalid id, and placing does nothing.
    g_cServerQelAppServices.GetAreaId = [](CQVSObject* object) {
        return object != nullptr ? object->GetAreaId() : CGameObject::INVALID_OBJECT_ID;
    };
    g_cServerQelAppServices.SetPosition = [](CQVSObject* object, const Vector& position, int a, int b, int c) {
        if (object != nullptr) {
            object->SetPosition(position, a, b, c);
        }
    };
}

void InstallAreaUpdateCalls() {
    g_cQVSAreaUpdateServices.GetVisualEffectRadius = [](int row) {
        CTwoDimArrays* tables = g_pRules != nullptr ? g_pRules->m_p2DArrays : nullptr;
        C2DA* table = tables != nullptr ? tables->m_pVisualEffectTable : nullptr;
        // Starting at 0 gives a defined answer when the rules or the visual effect table are not
        // there.
        float radius = 0.0f;
        if (table != nullptr) {
            table->GetFLOATEntry(row, CQelString("RADIUS"), &radius);
        }
        return radius;
    };
}

void InstallSaveAndPlayerCalls() {
    // The creature must not be null here, unlike in the placement calls above.
    g_cSaveGameServices.ClearAllActions = [](CQVSCreature* creature) { creature->ClearAllActions(1); };
    CQVSPlayer::s_cCalls.EnforceNoPCHeadCloning = [](CQVSArea* area, int head) {
        area->EnforceNoPCHeadCloning(head);
    };
}

void InstallCastServices() {
    // A reference, not a copy: the assignments below take effect at once in the table that casting
    // uses.
    CQVSObjectCastServices& calls = g_cQVSObjectCastServices;
    calls.GetModule = ServerInternalHooksModule;
    calls.GetFirstPCObject = [] {
        CServerQelAppInternal* app = InternalHooksApp();
        return app != nullptr ? app->GetFirstPCObject() : CGameObject::INVALID_OBJECT_ID;
    };
    // An area id that cannot be resolved rates 0, the same as having no server.
    calls.GetRoomPsiRating = [](uint64_t areaId, const Vector& position) {
        CServerQelAppInternal* app = InternalHooksApp();
        CQVSArea* area = app != nullptr ? app->GetAreaByGameObjectID(areaId) : nullptr;
        return area != nullptr ? static_cast<int>(area->GetRoomPsiRating(position)) : 0;
    };
}

// Scripts run on the one machine for the object, as its own object.
void RunScriptFor(const CQelString& name, uint64_t callerId) {
    // Without a machine the script is silently skipped. Only the low 32 bits of the caller's id
    // are handed over: 0x100000005 would arrive as 5.
    if (g_pVirtualMachine != nullptr) {
        g_pVirtualMachine->RunScript(name, static_cast<uint32_t>(callerId), 1);
    }
}

// The pointer must really be a CVirtualMachineScript, since the cast checks nothing. The type is
// restored before the delete because deleting through a void pointer would not run the destructor.
void DeleteSituation(void* situation) {
    if (g_pVirtualMachine != nullptr) {
        g_pVirtualMachine->DeleteScriptSituation(static_cast<CVirtualMachineScript*>(situation));
    } else {
        delete static_cast<CVirtualMachineScript*>(situation);
    }
}

// Resumes a stored situation for the object; the situation is freed either way.
void RunSituationFor(void* situation, uint64_t callerId) {
    // Ownership passes in with the call, so the caller must neither use nor delete the situation
    // afterwards. In the other branch the machine is still null, so DeleteSituation destroys the
    // object itself.
    if (g_pVirtualMachine != nullptr) {
        g_pVirtualMachine->RunScriptSituation(situation, static_cast<uint32_t>(callerId), 1);
    } else {
        DeleteSituation(situation);
    }
}

// Reads an object kind's call table, lets fill change it and installs it.
template <class Owner, class Fill>
void AmendCalls(Fill fill) {
    // Works on a copy and installs it only after fill has run, so entries fill does not touch keep
    // their earlier values. Owner cannot be deduced from the argument and must be named at the
    // call; it needs a Calls type with GetCalls and SetCalls.
    typename Owner::Calls calls = Owner::GetCalls();
    fill(calls);
    Owner::SetCalls(calls);
}

// Taking the field by reference lets the caller's own pointer be changed. T is deduced from both
// arguments, so a provider whose signature differs from the field's does not compile.
template <class T>
void InstallUnlessSet(T*& field, T* provider) {
    if (field == nullptr) {
        field = provider;
    }
}

// The area's map, the disk's free space and the rules' powers and tables;
// a world a test set up before the server started keeps its own.
void InstallWorldProviders() {
    // Unlike the other installers here, these do not overwrite. On a second server start the
    // fields are already filled and stay as they are, so changing a provider at run time means
    // assigning the field directly.
    InstallUnlessSet(g_cQVSAreaServices.InitializeAreaMap, CQVSArea::InitializeModuleAreaMap);
    InstallUnlessSet(g_cQVSAreaServices.LoadSavedAreaMapData, CQVSArea::LoadModuleAreaMapData);
    InstallUnlessSet(g_cQVSModuleServices.GetFreeDiskSpace, CServerQelAppModuleLoad::DiskFreeSpace);
    InstallUnlessSet(g_cQVSObjectCastServices.GetSpell, CQVSObjectCast::SpellFromRules);
    InstallUnlessSet(g_cQVSObjectCastServices.GetTable, CQVSObjectCast::TableFromRules);
}

// The same functions go to every kind, so scripts behave alike whoever starts them. Doors and
// encounters get only the entry for running by name; triggers, placeables and areas of effect can
// also resume a stored situation.
void InstallScriptCalls() {
    g_cQVSAreaUpdateServices.RunScript = RunScriptFor;
    g_cQVSAreaUpdateServices.RunScriptSituation = RunSituationFor;
    g_cQVSModuleServices.RunScript = RunScriptFor;
    g_cQVSModuleServices.RunScriptSituation = RunSituationFor;
    AmendCalls<CQVSDoor>([](CQVSDoor::Calls& c) { c.RunScript = RunScriptFor; });
    AmendCalls<CQVSEncounter>([](CQVSEncounter::Calls& c) { c.RunScript = RunScriptFor; });
    AmendCalls<CQVSTrigger>([](CQVSTrigger::Calls& c) {
        c.RunScript = RunScriptFor;
        c.RunScriptSituation = RunSituationFor;
    });
    AmendCalls<CQVSPlaceable>([](CQVSPlaceable::Calls& c) {
        c.RunScript = RunScriptFor;
        c.RunScriptSituation = RunSituationFor;
    });
    AmendCalls<CQVSAreaOfEffectObject>([](CQVSAreaOfEffectObject::Calls& c) {
        c.RunScript = RunScriptFor;
        c.RunScriptSituation = RunSituationFor;
    });
    // Action handlers resume or discard situations but do not run scripts by name here. The two
    // entries are alternatives for one situation: resuming already frees it, so calling delete
    // afterwards would free it twice.
    AmendCalls<CQVSObjectActionHandlers>([](CQVSObjectActionHandlers::Calls& c) {
        c.RunScriptSituation = RunSituationFor;
        c.DeleteScriptSituation = DeleteSituation;
    });
}

}  // namespace

// Static and free of member access: it changes only shared tables, and nothing here takes the
// entries out again when the server stops. Running it again for a new server assigns the same
// functions once more.
void CServerQelAppInternal::InstallServerHooks() {
    InstallActiveTimerCall();
    InstallPlayerCalls();
    // The area's own calls: object lists, sub-areas, traps, heights, static
    // boxes and walk tests of the kinds of object.
    CQVSArea::InstallObjectCalls();
    CQVSArea::InstallSightHooks();
    // Fills the table behind CQVSObject itself, while the installers for doors, triggers and the
    // like further down fill the separate tables of those kinds.
    InstallObjectServerCalls();
    CServerQelAppSave::InstallModuleServices();
    InstallModulePlayerCalls();
    CQVSArea::InstallSaveHooks();
    InstallDoorCalls();
    InternalHooksInstallTriggerCalls();
    InternalHooksInstallPlaceableCalls();
    InstallEncounterCalls();
    InstallAreaOfEffectCalls();
    InstallCastServices();
    InstallWorldProviders();
    InstallSaveAndPlayerCalls();
    InstallAreaUpdateCalls();
    InstallObjectPlacementCalls();
    // Runs after the installers of the single kinds and amends the tables they wrote, so their
    // entries remain beside the script ones.
    InstallScriptCalls();
    // Where two installers write the same entry the later one wins, so mind the position when
    // adding to this list.
    ScriptEventCalls::Install();
    CQVSPlayer::InstallCalls();
    CQVSMessage::InstallServices();
    StoryCalls::Install();
    ItemCalls::Install();
    FactionCalls::Install();
    PartyCalls::Install();
}
