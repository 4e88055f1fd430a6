// Objects, the module and areas: objects created from templates and
// destroyed, areas, the module and its records, names and tags, moves to
// another module, the end of the game, pauses and autosaves, and the
// explored map, fog, rain, escape, transit, restrict mode, visual effects,
// rendering and encounters of areas.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "CGameEffect.h"
#include "CQVSArea.h"
#include "CQVSAreaMap.h"
#include "CQVSAreaOfEffectObject.h"
#include "CQVSAreaUpdateServices.h"
#include "CQVSClientTwinServices.h"
#include "CQVSCreature.h"
#include "CQVSEncounter.h"
#include "CQVSItem.h"
#include "CQVSMessage.h"
#include "CQVSModule.h"
#include "CQVSPlaceable.h"
#include "CQVSPlayer.h"
#include "CQVSStore.h"
#include "CQVSWaypoint.h"
#include "CQVCommandClientServices.h"
#include "CQVVirtualMachineCommands.h"
#include "CQelDebug.h"
#include "CScriptLocation.h"
#include "CServerAIEventNode.h"
#include "CServerAIMaster.h"
#include "CServerQelApp.h"
#include "CServerQelAppInternal.h"
#include "CVirtualMachine.h"
#include "CommandPush.h"
#include "QelNames.h"

// These handlers run script commands on server objects, the module and its areas. A typical
// handler pops its arguments from the virtual machine's stack in a fixed order and gives up with
// kPopFailed if a pop fails. It then looks up its target by id or through m_pServerApp, and either
// changes state or pushes one result. A missing target is no script error: a query still pushes a
// neutral value (0, an empty string or the invalid id), and a setter does nothing. Changes seen on
// the client go through hook tables whose entries may be unset, so each hook is tested before it
// is called. Module moves, autosaves and the end of the game are only marked as pending here.
int32_t g_bShipBuild = 0;

namespace {

using commandpush::PushInteger;
using commandpush::PushObject;
using commandpush::PushResult;

// Start value of the ids popped below and the answer for "no such object", so a script can compare
// it with its own invalid id.
const uint32_t kNoModuleObject = CVirtualMachineCmdImplementer::kInvalidObjectId;
// Object types accepted by CreateObjectOfType. The values are single bits, but the switch compares
// them whole, so a combination such as 3 (1 + 2) creates nothing.
const int kCreateCreature = 1;
const int kCreateItem = 2;
const int kCreateWaypoint = 32;
const int kCreatePlaceable = 64;
const int kCreateStore = 128;
// Search radius around the requested point when a new creature needs a free spot.
const float kCreatureSafeRadius = 20.0f;
const uint16_t kEffectAppear = 81;
// Pi / 180. Multiplying turns degrees into radians and dividing turns radians into degrees: 180 *
// 0.017453292 is about 3.14159.
const float kModuleDegreesToRadians = 0.017453292f;
const int kModuleMovies = 6;
const float kEndGameDelay = 60.0f;
// Command numbers by which one handler tells apart the script commands it shares. They have to
// match the numbers the command table passes as "command"; a number not matched falls into the
// default case of its switch.
const int kEncounterActive = 276;
const int kEncounterRespawns = 278;
const int kEncounterCurrentSpawns = 280;
const int kEncounterDifficulty = 297;
const int kSetEncounterActive = 277;
const int kSetEncounterRespawns = 279;
const int kSetEncounterCurrentSpawns = 281;
const int kModuleEquipItem = 52;
const int kModulePlayerDeath = 291;
const int kModulePlayerDying = 410;
// Slots whose items have their models switched together with the creature that carries them.
// EnableRendering does not touch items in other slots.
const uint32_t kRenderedItemSlots[3] = {0x10, 0x20, 0x1};
// 24 * 60 * 60 * 1000. The value is exact as a float and fits a signed 32-bit integer, so the cast
// to int32_t for the fade time in DestroyObject cannot overflow.
const float kDayMs = 86400000.0f;

// Pops a location and hands its ownership to *out, so the structure is freed on whichever path the
// caller leaves. The cast relies on STRUCTURE_LOCATION having selected the right kind of
// structure. On a failed pop *out stays as it was; after a successful one callers still test it
// for null before use.
int PopLocation(void** popped, std::unique_ptr<CScriptLocation>* out) {
    if (!g_pVirtualMachine->StackPopEngineStructure(CQVVirtualMachineCommands::STRUCTURE_LOCATION, popped)) {
        return 0;
    }
    out->reset(static_cast<CScriptLocation*>(*popped));
    return 1;
}

// False as soon as one component is NaN or infinite. CreateObject uses it to keep such positions
// out of the safe-spot and height computations and out of the area.
bool IsFinite(const Vector& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A script's template name as a resource name; refused names are not found.
int TemplateName(const CQelString& name, CResRef* out) {
    // On refusal *out is left unchanged, so the return value must be tested before the name is
    // used. Accepted names are lowered in case, which makes the script's spelling irrelevant.
    if (!QelIsResourceName(name)) {
        CQelDebug::Warning(__LINE__, __FILE__, "refused an object template name that is no resource name");
        return 0;
    }
    *out = CResRef(name.LowerCase());
    return 1;
}

// Angle of the facing in the xy plane, from -180 to 180 degrees; z is ignored. A facing of (1, 0,
// 0) gives 0 and (0, 1, 0) gives 90. A zero vector gives 0 rather than an error, as atan2 defines
// that case.
float YawDegrees(const Vector& orientation) {
    return std::atan2(orientation.y, orientation.x) / kModuleDegreesToRadians;
}

// Seconds as whole milliseconds, truncated; negative and NaN give 0 and
// anything past a day gives a day.
uint32_t ModuleMilliseconds(float seconds) {
    const float ms = seconds * 1000.0f;
    // The comparison with 0 is false for NaN, which sends it to the 0 branch. The upper limit is
    // applied before the cast because converting a float too large for uint32_t is undefined. So
    // 1.5 s gives 1500, -2 s gives 0, and 100000 s gives 86400000.
    return ms > 0.0f ? static_cast<uint32_t>(ms < kDayMs ? ms : kDayMs) : 0;
}

// Accepts a null twin, so callers can pass the result of a lookup straight on, such as an empty
// item slot or an object without a client side.
void SwitchModels(CQVCObject* twin, bool on) {
    if (twin != nullptr && g_cQVSClientTwinServices.EnableModelRendering != nullptr) {
        g_cQVSClientTwinServices.EnableModelRendering(twin, on ? 1 : 0);
    }
}

}  // namespace

// Builds one object from its template, places it in the current area and returns its id. The
// template is loaded before anything else is done with the object, so a failed load only has to
// delete it and return the invalid id. The caller must have checked that the server application
// and the current area exist, since neither is tested here. The appear argument matters for
// creatures alone.
uint64_t CQVVirtualMachineCommands::CreateObjectOfType(int32_t type, const CResRef& name,
                                                      const CScriptLocation& location, int32_t appear) {
    CQVSArea* area = m_pServerApp->GetCurrentArea();
    const Vector& p = location.m_vPosition;
    switch (type) {
        case kCreateCreature: {
            CQVSCreature* creature = new CQVSCreature();
            if (!creature->LoadFromTemplate(name, 1)) {
                delete creature;
                return kNoModuleObject;
            }
            creature->SetOrientation(location.m_vOrientation);
            Vector place = p;
            Vector safe;
            // The requested point is kept when no safe spot is found, so the creature is created
            // either way.
            if (area->ComputeSafeLocation(p, kCreatureSafeRadius, creature->m_idSelf, 0, &safe)) {
                place = safe;
            }
            // This has to follow the choice of spot: the ground height at the safe location may
            // differ from that at the requested point. The z given by the script is replaced.
            place.z = area->ComputeHeight(place, 1);
            if (appear != 0) {
                // The effect is applied before the creature enters the area, so the creature
                // already carries it on arrival. The script's calling object is recorded as its
                // creator.
                CGameEffect* effect = new CGameEffect(1);
                effect->m_nType = kEffectAppear;
                effect->SetCreator(GetCurrentCaller());
                creature->ApplyEffect(effect, 0, 1);
            }
            creature->AddToArea(area, place.x, place.y, place.z, 1, 1);
            return creature->m_idSelf;
        }
        case kCreateItem: {
            CQVSItem* item = new CQVSItem();
            if (!item->LoadFromTemplate(name)) {
                delete item;
                return kNoModuleObject;
            }
            item->SetOrientation(location.m_vOrientation);
            item->AddToArea(area, p.x, p.y, p.z, 1);
            return item->m_idSelf;
        }
        case kCreateWaypoint: {
            CQVSWaypoint* waypoint = new CQVSWaypoint();
            if (!waypoint->LoadFromTemplate(name)) {
                delete waypoint;
                return kNoModuleObject;
            }
            waypoint->SetOrientation(location.m_vOrientation);
            waypoint->AddToArea(area, p.x, p.y, p.z, 1);
            return waypoint->m_idSelf;
        }
        case kCreatePlaceable: {
            CQVSPlaceable* placeable = new CQVSPlaceable();
            if (!placeable->LoadFromTemplate(name, 1)) {
                delete placeable;
                return kNoModuleObject;
            }
            // The qualified name calls the base class version directly, bypassing one that
            // CQVSPlaceable may define itself. The model's rotation is then set separately as a
            // quaternion: a facing of (0, 1, 0) gives 90 degrees, turned back into about 1.5708
            // radians.
            placeable->CQVSObject::SetOrientation(location.m_vOrientation);
            // The model turns about z by the location's facing.
            placeable->m_qOrientation = Quaternion(
                Vector(0.0f, 0.0f, 1.0f), YawDegrees(location.m_vOrientation) * kModuleDegreesToRadians);
            placeable->AddToArea(area, p, 0);
            return placeable->m_idSelf;
        }
        case kCreateStore: {
            CQVSStore* store = new CQVSStore();
            if (!store->LoadFromTemplate(name, 1)) {
                delete store;
                return kNoModuleObject;
            }
            store->SetOrientation(location.m_vOrientation);
            store->AddToArea(area, p.x, p.y, p.z, 1);
            return store->m_idSelf;
        }
        default:
            return kNoModuleObject;
    }
}

// Takes type, template name and location, plus an optional fourth argument. Once the arguments are
// popped, a problem with them is answered with the invalid id, so the script goes on and can test
// the result.
int CQVVirtualMachineCommands::ExecuteCommandCreateObject(int, int argumentCount) {
    int32_t type = 0;
    CQelString name;
    void* popped = nullptr;
    std::unique_ptr<CScriptLocation> location;
    int32_t appear = 0;
    if (!g_pVirtualMachine->StackPopInteger(&type) || !g_pVirtualMachine->StackPopString(&name) ||
        !PopLocation(&popped, &location)) {
        return kPopFailed;
    }
    // Scripts may leave out the last argument; appear then stays 0 and no appear effect is
    // applied.
    if (argumentCount >= 4 && !g_pVirtualMachine->StackPopInteger(&appear)) {
        return kPopFailed;
    }
    CResRef resource;
    // The order of the tests matters. The location is checked for null before its position is
    // read, and the name comes last, so a refused name is only logged when the rest of the request
    // could be carried out.
    if (m_pServerApp == nullptr || m_pServerApp->GetModule() == nullptr || m_pServerApp->GetCurrentArea() == nullptr ||
        location == nullptr || !IsFinite(location->m_vPosition) || !TemplateName(name, &resource)) {
        return PushObject(kNoModuleObject);
    }
    return PushObject(CreateObjectOfType(type, resource, *location, appear));
}

// Schedules the destruction as an event for the object instead of deleting it here, so the object
// is still there when the command returns. Only the id is required. Arguments left out keep their
// zero defaults: no delay, no fade time and both switches off.
int CQVVirtualMachineCommands::ExecuteCommandDestroyObject(int, int argumentCount) {
    uint32_t id = kNoModuleObject;
    float delay = 0.0f;
    int32_t noFade = 0;
    float fadeTime = 0.0f;
    int32_t fifth = 0;
    if (!g_pVirtualMachine->StackPopObject(&id) ||
        (argumentCount > 1 && !g_pVirtualMachine->StackPopFloat(&delay)) ||
        (argumentCount > 2 && !g_pVirtualMachine->StackPopInteger(&noFade)) ||
        (argumentCount > 3 && !g_pVirtualMachine->StackPopFloat(&fadeTime)) ||
        (argumentCount > 4 && !g_pVirtualMachine->StackPopInteger(&fifth))) {
        return kPopFailed;
    }
    if (m_pServerApp == nullptr || m_pServerApp->GetGameObject(id) == nullptr) {
        return 0;
    }
    // The hand-off runs while the object still exists and still holds its place in the party
    // table, since those entries are cleared further down.
    if (g_cQVCommandClientServices.HandOffPlayerCharacter) {
        g_cQVCommandClientServices.HandOffPlayerCharacter(id);
    }
    // The fade settings are stored on the object before the event is queued, so they are in place
    // when the event is handled. Ids that name no placed object skip this step.
    if (CQVSObject* object = PlacedObject(id)) {
        object->m_bDeleteNoFade = noFade;
        object->SetFadeOutTime(static_cast<int32_t>(ModuleMilliseconds(fadeTime)));
    }
    // The party and puppet entries are cleared at once, even with a delay: the object leaves the
    // party table now and is destroyed later.
    CQVPartyTable& party = m_pServerApp->m_cPartyTable;
    party.ClearMember(party.GetNPCID(id));
    party.ClearPuppet(party.GetPUPID(id));
    if (CServerAIMaster* master = m_pServerApp->m_pServerAIMaster) {
        // A delay of 2.5 s is queued as 2500 ms, and a negative one as 0. The fifth argument is
        // sent inverted: left out or 0 it becomes 1, any other value becomes 0.
        master->AddEventDeltaTime(0, ModuleMilliseconds(delay), GetCurrentCaller(), id,
                                  CServerAIMaster::EVENT_DESTROY_OBJECT,
                                  CServerAIEventNode::NumberToData(fifth == 0 ? 1 : 0));
    }
    return 0;
}

// An area is its own answer, a placed object gives the area it is in, and the module gives the
// invalid id, as does an object that is in no area.
int CQVVirtualMachineCommands::ExecuteCommandGetArea(int, int) {
    uint32_t id = kNoModuleObject;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CGameObject* object = m_pServerApp != nullptr && id != kNoModuleObject ? m_pServerApp->GetGameObject(id) : nullptr;
    if (object == nullptr || object->AsQVSModule() != nullptr) {
        return PushObject(kNoModuleObject);
    }
    if (object->AsQVSArea() != nullptr) {
        return PushObject(id);
    }
    CQVSObject* placed = object->AsQVSObject();
    CQVSArea* area = placed != nullptr ? placed->GetArea() : nullptr;
    return PushObject(area != nullptr ? area->m_idSelf : kNoModuleObject);
}

int CQVVirtualMachineCommands::ExecuteCommandGetModule(int, int) {
    CQVSModule* module = m_pServerApp != nullptr ? m_pServerApp->GetModule() : nullptr;
    return PushObject(module != nullptr ? module->m_idSelf : kNoModuleObject);
}

int CQVVirtualMachineCommands::ExecuteCommandGetModuleNameFile(int, int) {
    CQVSModule* module = m_pServerApp != nullptr ? m_pServerApp->GetModule() : nullptr;
    CQelString name;
    if (module != nullptr) {
        name = module->m_sResourcePath;
        // Drops everything up to and including the colon. For "ABC:end" the colon is at 3 and the
        // length is 7, so the rightmost 7 - 3 - 1 = 3 characters, "end", remain. A path without a
        // colon is returned whole.
        const int colon = name.Find(':');
        if (colon >= 0) {
            name = name.Right(static_cast<int>(std::strlen(name.CStr())) - colon - 1);
        }
    }
    return PushResult(g_pVirtualMachine->StackPushString(name));
}

int CQVVirtualMachineCommands::ExecuteCommandGetModuleNameServer(int, int) {
    const CQelString name = m_pServerApp != nullptr ? m_pServerApp->GetModuleName() : CQelString();
    return PushResult(g_pVirtualMachine->StackPushString(name));
}

// Shared by several commands that read an object id remembered by the module. A command number not
// listed in the switch gets the last presser of the spawn button, so a new command routed here
// needs its own case.
int CQVVirtualMachineCommands::ExecuteCommandModuleAccessObject(int command, int) {
    CQVSModule* module = m_pServerApp != nullptr ? m_pServerApp->GetModule() : nullptr;
    if (module == nullptr) {
        return PushObject(kNoModuleObject);
    }
    switch (command) {
        case kModuleEquipItem: return PushObject(module->m_oidLastEquipped);
        case kModulePlayerDeath: return PushObject(module->m_oidLastPlayerDied);
        case kModulePlayerDying: return PushObject(module->m_oidLastPlayerDying);
        default: return PushObject(module->m_oidLastSpawnButtonPresser);
    }
}

// The entry direction is kept as x and y only, so z is set to 0. Without a module a default-built
// location is pushed, because the script expects a result on the stack in any case.
int CQVVirtualMachineCommands::ExecuteCommandModuleAccessEntryLocation(int, int) {
    CScriptLocation location;
    if (CQVSModule* module = m_pServerApp != nullptr ? m_pServerApp->GetModule() : nullptr) {
        location.m_vPosition = Vector(module->m_fEntryX, module->m_fEntryY, module->m_fEntryZ);
        location.m_vOrientation = Vector(module->m_fEntryDirX, module->m_fEntryDirY, 0.0f);
    }
    return PushResult(g_pVirtualMachine->StackPushEngineStructure(STRUCTURE_LOCATION, &location));
}

int CQVVirtualMachineCommands::ExecuteCommandGetName(int, int) {
    uint32_t id = kNoModuleObject;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSObject* object = PlacedObject(id);
    CQelString name;
    // The object test has to come first: m_pServerApp is read only after an object has been found.
    // First and last name are resolved together into one string, which stays empty if there is
    // nothing to resolve.
    if (object != nullptr && m_pServerApp->m_pQVSMessage != nullptr) {
        CQelLocString first = object->GetFirstName();
        CQelLocString last = object->GetLastName();
        m_pServerApp->m_pQVSMessage->GetLocStringServer(0, first, last, name, 0);
    }
    return PushResult(g_pVirtualMachine->StackPushString(name));
}

int CQVVirtualMachineCommands::ExecuteCommandGetTag(int, int) {
    uint32_t id = kNoModuleObject;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    // Looks among all game objects rather than only placed ones, because the module and areas
    // carry tags too. Each kind keeps its tag in its own class, hence the chain of conversions
    // below.
    CGameObject* object = m_pServerApp != nullptr && id != kNoModuleObject ? m_pServerApp->GetGameObject(id) : nullptr;
    CQelString tag;
    if (object == nullptr) {
        tag = "";
    } else if (CQVSModule* module = object->AsQVSModule()) {
        tag = module->m_sTag;
    } else if (CQVSArea* area = object->AsQVSArea()) {
        tag = area->m_sTag;
    } else if (CQVSObject* placed = object->AsQVSObject()) {
        tag = placed->m_sTag;
    }
    return PushResult(g_pVirtualMachine->StackPushString(tag));
}

int CQVVirtualMachineCommands::ExecuteCommandGetAOEObjectCreator(int, int) {
    uint32_t id = kNoModuleObject;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSAreaOfEffectObject* effect = m_pServerApp != nullptr ? m_pServerApp->GetAreaOfEffectByGameObjectID(id) : nullptr;
    return PushObject(effect != nullptr ? effect->m_oidCreator : kNoModuleObject);
}

// Records a move to another module; the move itself does not happen here. Scripts pass a module
// name, a start waypoint and two movies, or the same followed by four more movies. With more than
// four arguments all four extra movies are expected, and a missing one fails the command.
int CQVVirtualMachineCommands::ExecuteCommandStartNewModule(int, int argumentCount) {
    CQelString module;
    CQelString waypoint;
    CQelString movies[kModuleMovies];
    if (!g_pVirtualMachine->StackPopString(&module) || !g_pVirtualMachine->StackPopString(&waypoint) ||
        !g_pVirtualMachine->StackPopString(&movies[0]) || !g_pVirtualMachine->StackPopString(&movies[1])) {
        return kPopFailed;
    }
    if (argumentCount > 4) {
        for (int i = 2; i < kModuleMovies; ++i) {
            if (!g_pVirtualMachine->StackPopString(&movies[i])) {
                return kPopFailed;
            }
        }
    }
    // Checked before anything is recorded, so a refused name leaves no half-prepared move pending.
    if (!QelIsResourceName(module)) {
        CQelDebug::Warning(__LINE__, __FILE__, "refused a module name that is no resource name");
        return 0;
    }
    CServerQelApp* server = m_pServerApp != nullptr ? m_pServerApp->m_pFacade : nullptr;
    if (server == nullptr) {
        return 0;
    }
    server->SetMoveToModulePending(1);
    server->SetMoveToModuleString(module.LowerCase());
    server->SetMoveToModuleStartWaypoint(waypoint);
    // All six entries are handed on in order, including those the script left empty, so the
    // receiver sees the same number of entries for the short and the long form.
    for (const CQelString& movie : movies) {
        // A movie name is looked up as a resource: one that is none is handed
        // on as no movie.
        const int usable = movie.CStr()[0] == 0 || QelIsResourceName(movie);
        if (!usable) {
            CQelDebug::Warning(__LINE__, __FILE__, "refused a movie name that is no resource name");
        }
        if (g_cQVSAreaUpdateServices.AddMoveToModuleMovie) {
            g_cQVSAreaUpdateServices.AddMoveToModuleMovie(usable ? movie.LowerCase() : CQelString(""));
        }
    }
    // The fade starts only if its hook is set and the client reports a running conversation or
    // module move. The hook that reports it is itself tested first, as it may be unset.
    if (g_cQVCommandClientServices.IsConversationOrModuleMoveRunning &&
        g_cQVCommandClientServices.IsConversationOrModuleMoveRunning() && g_cQVCommandClientServices.StartGlobalFade) {
        g_cQVCommandClientServices.StartGlobalFade(0, 0.0f, 0.0f, Vector(0.0f, 0.0f, 0.0f));
    }
    return 0;
}

// Without an argument the value counts as 1. A value other than 0 asks for a delay of 60, while 0
// ends the game with no delay; the value itself is passed on as well.
int CQVVirtualMachineCommands::ExecuteCommandEndGame(int, int argumentCount) {
    int32_t value = 1;
    if (argumentCount > 0 && !g_pVirtualMachine->StackPopInteger(&value)) {
        return kPopFailed;
    }
    if (g_cQVCommandClientServices.SetEndGamePending) {
        g_cQVCommandClientServices.SetEndGamePending(1, value != 0 ? kEndGameDelay : 0.0f, value);
    }
    return 0;
}

// Only raises the pending flag, so the save is not made while the script is running.
int CQVVirtualMachineCommands::ExecuteCommandDoSinglePlayerAutoSave(int, int) {
    if (m_pServerApp != nullptr && m_pServerApp->m_pFacade != nullptr) {
        m_pServerApp->m_pFacade->SetAutoSavePending(1);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandPauseGame(int, int) {
    int32_t pause = 0;
    if (!g_pVirtualMachine->StackPopInteger(&pause)) {
        return kPopFailed;
    }
    if (g_cQVCommandClientServices.SetPausedByCombat) {
        g_cQVCommandClientServices.SetPausedByCombat(pause, 0, 0);
    }
    return 0;
}

// Sets the global switch and answers 1. No command here sets it back to 0.
int CQVVirtualMachineCommands::ExecuteCommandShipBuild(int, int) {
    g_bShipBuild = 1;
    return PushInteger(1);
}

int CQVVirtualMachineCommands::ExecuteCommandRevealMap(int, int) {
    Vector point;
    int32_t radius = 0;
    if (!g_pVirtualMachine->StackPopVector(&point) || !g_pVirtualMachine->StackPopInteger(&radius)) {
        return kPopFailed;
    }
    CQVSModule* module = m_pServerApp != nullptr ? m_pServerApp->GetModule() : nullptr;
    CQVSAreaMap* map = module != nullptr ? module->GetAreaMap() : nullptr;
    if (map == nullptr) {
        return 0;
    }
    // -1 stands for the whole map and must be caught before the radius is limited; the point is
    // ignored in this case.
    if (radius == -1) {
        map->SetEntireMapExplored();
        return 0;
    }
    // A diamond wider than the map's grid marks no more cells than one as
    // wide as the grid.
    const int32_t widest = map->m_nColumns + map->m_nRows;
    // Other negative radii mark nothing. On a map of 40 columns and 20 rows the limit is 60, so a
    // radius of 1000 is cut to 60 while 5 is passed on as it is.
    if (radius >= 0) {
        map->SetWorldPointExplored(point, radius < widest ? radius : widest);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandExploreAreaForPlayer(int, int) {
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandDisableMap(int, int) {
    int32_t value = 0;
    if (!g_pVirtualMachine->StackPopInteger(&value)) {
        return kPopFailed;
    }
    if (m_pServerApp != nullptr) {
        m_pServerApp->m_cPartyTable.m_bDisableMap = value;
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandSetForfeitConditions(int, int) {
    int32_t value = 0;
    if (!g_pVirtualMachine->StackPopInteger(&value)) {
        return kPopFailed;
    }
    if (m_pServerApp != nullptr) {
        m_pServerApp->m_cPartyTable.m_nForfeitConditions = value;
    }
    return 0;
}

// The third argument is optional and defaults to 0. The last two are stored unsigned, so a
// script's -1 arrives as 4294967295.
int CQVVirtualMachineCommands::ExecuteCommandSetReturnStrref(int, int argumentCount) {
    int32_t first = 0;
    int32_t second = 0;
    int32_t third = 0;
    if (!g_pVirtualMachine->StackPopInteger(&first) || !g_pVirtualMachine->StackPopInteger(&second) ||
        (argumentCount > 2 && !g_pVirtualMachine->StackPopInteger(&third))) {
        return kPopFailed;
    }
    if (m_pServerApp != nullptr) {
        m_pServerApp->m_cPartyTable.SetReturnStrref(first, static_cast<uint32_t>(second),
                                                    static_cast<uint32_t>(third));
    }
    return 0;
}

// Takes the area followed by the three colour components, which travel in the x, y and z of one
// vector.
int CQVVirtualMachineCommands::ExecuteCommandSetAreaFogColor(int, int) {
    uint32_t id = kNoModuleObject;
    Vector colour;
    if (!g_pVirtualMachine->StackPopObject(&id) || !g_pVirtualMachine->StackPopFloat(&colour.x) ||
        !g_pVirtualMachine->StackPopFloat(&colour.y) || !g_pVirtualMachine->StackPopFloat(&colour.z)) {
        return kPopFailed;
    }
    CQVSArea* area = m_pServerApp != nullptr ? m_pServerApp->GetAreaByGameObjectID(id) : nullptr;
    if (area == nullptr) {
        return 0;
    }
    // A component that is no number counts as none of that colour.
    for (float* c : {&colour.x, &colour.y, &colour.z}) {
        *c = std::isnan(*c) ? 0.0f : *c;
    }
    // The server's area keeps the colour whether or not a client area exists. The client area, if
    // there is one, is given the same cleaned values, so the two agree.
    area->SetFogColor(colour);
    CQVCArea* twin = area->GetClientArea();
    if (twin != nullptr && g_cQVCommandClientServices.SetClientAreaFogColor) {
        g_cQVCommandClientServices.SetClientAreaFogColor(twin, colour);
    }
    return 0;
}

// Acts on the client's side of the current area alone and stores nothing in the server's area. The
// script's value is a plain switch: any value other than 0 gives 100, and 0 gives 0.
int CQVVirtualMachineCommands::ExecuteCommandEnableRain(int, int) {
    int32_t on = 0;
    if (!g_pVirtualMachine->StackPopInteger(&on)) {
        return kPopFailed;
    }
    CQVSArea* area = m_pServerApp != nullptr ? m_pServerApp->GetCurrentArea() : nullptr;
    CQVCArea* twin = area != nullptr ? area->GetClientArea() : nullptr;
    if (twin != nullptr && g_cQVCommandClientServices.SetClientAreaWeather) {
        g_cQVCommandClientServices.SetClientAreaWeather(twin, 1, on != 0 ? 100.0f : 0.0f);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandSetAreaTransitionBMP(int, int) {
    int32_t transition = 0;
    CQelString bitmap;
    if (!g_pVirtualMachine->StackPopInteger(&transition) || !g_pVirtualMachine->StackPopString(&bitmap)) {
        return kPopFailed;
    }
    // The player is found through the object that runs the script, not through an argument. If
    // that object belongs to no player, the arguments are popped and dropped.
    CQVSPlayer* player = m_pServerApp != nullptr ? m_pServerApp->GetClientObjectByObjectId(GetCurrentCaller()) : nullptr;
    if (player != nullptr) {
        player->SetAreaTransitionBMP(transition, bitmap);
    }
    return 0;
}

// Reads the flag from the area the player's creature is in. It answers 0 when there is no such
// creature or it is in no area, which a script cannot tell from an area that may be left.
int CQVVirtualMachineCommands::ExecuteCommandGetAreaUnescapable(int, int) {
    CQVSCreature* player =
        m_pServerApp != nullptr ? m_pServerApp->GetCreatureByGameObjectID(m_pServerApp->GetPlayerCreatureId()) : nullptr;
    CQVSArea* area = player != nullptr ? player->GetArea() : nullptr;
    return PushInteger(area != nullptr ? area->m_bUnescapable : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandSetAreaUnescapable(int, int) {
    int32_t value = 0;
    if (!g_pVirtualMachine->StackPopInteger(&value)) {
        return kPopFailed;
    }
    if (CQVSArea* area = m_pServerApp != nullptr ? m_pServerApp->GetCurrentArea() : nullptr) {
        area->m_bUnescapable = value;
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandGetRestrictMode(int, int) {
    uint32_t id = kNoModuleObject;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSCreature* creature = m_pServerApp != nullptr ? m_pServerApp->GetCreatureByGameObjectID(id) : nullptr;
    CQVSArea* area = m_pServerApp != nullptr ? m_pServerApp->GetCurrentArea() : nullptr;
    // The mode belongs to the area; the creature only decides whether it applies. Anyone outside
    // the party gets 0, even while the area is restricted.
    return PushInteger(creature != nullptr && creature->m_bPartyMember && area != nullptr ? area->m_nRestrictMode : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandSetRestrictMode(int, int) {
    int32_t mode = 0;
    if (!g_pVirtualMachine->StackPopInteger(&mode)) {
        return kPopFailed;
    }
    if (CQVSArea* area = m_pServerApp != nullptr ? m_pServerApp->GetCurrentArea() : nullptr) {
        // Goes through the area's method instead of writing m_nRestrictMode directly, unlike the
        // plain flags set by the neighbouring commands.
        area->SetPlayerRestrictMode(mode);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandSetDisableTransit(int, int) {
    int32_t value = 0;
    if (!g_pVirtualMachine->StackPopInteger(&value)) {
        return kPopFailed;
    }
    if (CQVSArea* area = m_pServerApp != nullptr ? m_pServerApp->GetCurrentArea() : nullptr) {
        area->m_bDisableTransit = value;
    }
    return 0;
}

// The effect is played in the area of the player's creature, at the position from the location;
// its orientation is not used. The popped location is freed on return, also when there is no area
// to play in.
int CQVVirtualMachineCommands::ExecuteCommandPlayVisualAreaEffect(int, int) {
    int32_t effect = 0;
    void* popped = nullptr;
    std::unique_ptr<CScriptLocation> location;
    if (!g_pVirtualMachine->StackPopInteger(&effect) || !PopLocation(&popped, &location)) {
        return kPopFailed;
    }
    CQVSCreature* player =
        m_pServerApp != nullptr ? m_pServerApp->GetCreatureByGameObjectID(m_pServerApp->GetPlayerCreatureId()) : nullptr;
    CQVSArea* area = player != nullptr ? player->GetArea() : nullptr;
    if (area != nullptr && location != nullptr) {
        area->PlayVisualEffect(static_cast<uint16_t>(effect), location->m_vPosition);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandEnableRendering(int, int) {
    uint32_t id = kNoModuleObject;
    int32_t enable = 0;
    if (!g_pVirtualMachine->StackPopObject(&id) || !g_pVirtualMachine->StackPopInteger(&enable)) {
        return kPopFailed;
    }
    CQVSObject* object = PlacedObject(id);
    // m_bWillNotRender holds the opposite of the script's value, so the object is already in the
    // wanted state when both sides agree. With enable 0 and the flag set, both are true and
    // nothing is done; with enable 1 and the flag set, they differ and the switch goes ahead.
    if (object == nullptr || (enable == 0) == (object->m_bWillNotRender != 0)) {
        return 0;
    }
    object->m_bWillNotRender = enable == 0;
    const bool on = enable != 0;
    SwitchModels(object->GetClientObject(), on);
    // Items in these slots have client objects of their own, so switching the creature alone would
    // leave them as they were. An empty slot passes null, which SwitchModels ignores.
    if (CQVSCreature* creature = object->AsQVSCreature()) {
        for (uint32_t slot : kRenderedItemSlots) {
            CQVSItem* item = creature->GetItemInSlot(slot);
            SwitchModels(item != nullptr ? item->GetClientObject() : nullptr, on);
        }
    }
    return 0;
}

// The value is stored inverted: 1 clears m_bReorienting and 0 sets it. Ids that name no creature
// are ignored.
int CQVVirtualMachineCommands::ExecuteCommandSetOrientOnClick(int, int) {
    uint32_t id = kNoModuleObject;
    int32_t value = 0;
    if (!g_pVirtualMachine->StackPopObject(&id) || !g_pVirtualMachine->StackPopInteger(&value)) {
        return kPopFailed;
    }
    if (CQVSCreature* creature = m_pServerApp != nullptr ? m_pServerApp->GetCreatureByGameObjectID(id) : nullptr) {
        // The creature's "NotReorienting" switch takes the value.
        creature->m_bReorienting = value == 0;
    }
    return 0;
}

// One handler for several queries, with the command number choosing the field. An id that finds no
// encounter and an unlisted command number both answer 0, so a script cannot tell a missing
// encounter from an inactive one.
int CQVVirtualMachineCommands::ExecuteCommandGetEncounterData(int command, int argumentCount) {
    uint32_t id = kNoModuleObject;
    if (argumentCount > 0 && !g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSEncounter* encounter = m_pServerApp != nullptr ? m_pServerApp->GetEncounterByGameObjectID(id) : nullptr;
    if (encounter == nullptr) {
        return PushInteger(0);
    }
    switch (command) {
        case kEncounterActive: return PushInteger(encounter->m_bActive);
        case kEncounterRespawns: return PushInteger(encounter->m_nRespawns);
        case kEncounterCurrentSpawns: return PushInteger(encounter->m_nCurrentSpawns);
        case kEncounterDifficulty: return PushInteger(encounter->m_nDifficulty);
        default: return PushInteger(0);
    }
}

// The value is popped before the optional encounter id, the order in which the script passes them.
int CQVVirtualMachineCommands::ExecuteCommandSetEncounterData(int command, int argumentCount) {
    int32_t value = 0;
    uint32_t id = kNoModuleObject;
    if (!g_pVirtualMachine->StackPopInteger(&value) ||
        (argumentCount > 1 && !g_pVirtualMachine->StackPopObject(&id))) {
        return kPopFailed;
    }
    CQVSEncounter* encounter = m_pServerApp != nullptr ? m_pServerApp->GetEncounterByGameObjectID(id) : nullptr;
    if (encounter == nullptr) {
        return 0;
    }
    // Active state and difficulty go through the encounter's methods, while the two spawn counts
    // are written directly. Difficulty is the default case, so any other command number routed
    // here would change it; a new setter needs its own case above it.
    switch (command) {
        case kSetEncounterActive: encounter->SetActive(value); break;
        case kSetEncounterRespawns: encounter->m_nRespawns = value; break;
        case kSetEncounterCurrentSpawns: encounter->m_nCurrentSpawns = value; break;
        default: encounter->SetDifficulty(value); break;
    }
    return 0;
}
