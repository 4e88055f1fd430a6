/*
 * Builds a small fake server around the triggers and placeables under test and takes it down after
 * each test. SetUp points the globals here at the fixture's members, because the installed calls
 * capture nothing and reach the running test only through them. Engine code calls in through the
 * call tables, and the fakes answer from g_world or record there what happened. A script event's
 * parameters sit in g_world->params under the event's address until Drain copies them out and
 * frees the event. TearDown drains the queue and deletes the objects while the calls still work,
 * then empties the tables.
 */
#include "PlaceablesWorld.h"

#include "C2DA.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelResMan.h"
#include "CQVSPlaceable.h"
#include "CQVSTrigger.h"
#include "CResGFF.h"
#include "CResStruct.h"
#include "CScriptEvent.h"
#include "CServerAIEventNode.h"
#include "CTwoDimArrays.h"
#include "PVXPerformanceCounter.h"
#include "TwoDAWriter.h"

namespace plctest {

// Null outside a running test. The fakes use it without a check, so they may be called only
// between SetUp and TearDown.
World* g_world = nullptr;

namespace {

// Borrowed pointers to members of the current fixture, set again by each SetUp. The fixture owns
// the objects.
CGameObjectArray* g_table = nullptr;
CWorldTimer* g_timer = nullptr;
CServerAIMaster* g_master = nullptr;
// SetUp puts this back to 0 and nothing advances it, so the performance counter stands still for
// the whole test.
uint64_t g_clock = 0;

// The text of the three tables lives at file scope, so the bytes given to Load2DArrayFromMemory
// stay in place until the next MakeRules rewrites them.
std::string g_ranges;
std::string g_traps;
std::string g_placeables;

C2DA* Table(std::string& bytes, const qeltest::TwoDATable& table) {
    bytes = qeltest::WriteTwoDAText(table);
    C2DA* out = new C2DA();
    out->Load2DArrayFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return out;
}

void MakeRules() {
    g_pRules = new CQVRules();
    CTwoDimArrays* tables = g_pRules->m_p2DArrays;
    qeltest::TwoDATable ranges;
    ranges.columns = {"Label", "PrimaryRange"};
    // Rows 0 to 16 are filler with range 1, there so that the one different range, 2.5, lands at
    // row index 17.
    for (int row = 0; row <= 17; ++row) {
        ranges.rowLabels.push_back(std::to_string(row));
        ranges.cells.push_back({"R" + std::to_string(row), row == 17 ? "2.5" : "1"});
    }
    tables->m_pRangesTable = Table(g_ranges, ranges);
    qeltest::TwoDATable traps;
    traps.columns = {"Label", "TrapScript", "MineScript", "DetectDCMod", "DisarmDCMod"};
    traps.rowLabels = {"0", "1"};
    traps.cells = {{"Minor", "k_trp_minor", "k_mine_minor", "3", "12"},
                   {"Deadly", "k_trp_deadly", "****", "9", "20"}};
    tables->m_pTrapsTable = Table(g_traps, traps);
    qeltest::TwoDATable placeables;
    placeables.columns = {"Label", "LightColor", "PreciseUse", "Hostile", "ModelName"};
    placeables.rowLabels = {"0", "1", "2"};
    // Tests choose a row through m_nAppearance: only row 1 has a light colour (7) and only row 2
    // has a model name. "****" marks an empty cell.
    placeables.cells = {{"Crate", "****", "0", "0", "****"},
                        {"Lamp", "7", "1", "0", "****"},
                        {"Console", "****", "0", "0", "plc_cons"}};
    tables->m_pPlaceablesTable = Table(g_placeables, placeables);
}

// Reading past the stored integers gives 0: with {9, 1}, index 2 returns 0. An event without an
// entry gets a default one from the map lookup.
int32_t EventInteger(CScriptEvent* event, int index) {
    const EventParams& p = g_world->params[event];
    return index < static_cast<int>(p.ints.size()) ? p.ints[index] : 0;
}

// The index is ignored, since one object is stored for each event.
uint64_t EventObject(CScriptEvent* event, int) {
    return g_world->params[event].object0;
}

// Copies the integers, so the caller's array need not outlive the call. Going through Event puts
// engine-made events in the same map as those a test makes.
CScriptEvent* MakeEvent(uint16_t type, uint64_t object0, const int32_t* ints, int count) {
    return PlaceablesWorld::Event(type, object0, std::vector<int32_t>(ints, ints + count));
}

// The caller's id is written in decimal, so a script run for object 0x30 is recorded as "name@48".
void RunScript(const CQelString& name, uint64_t caller) {
    g_world->scripts.push_back(std::string(name.CStr()) + "@" + std::to_string(caller));
}

int IsPlayer(uint64_t id) {
    return int(g_world->players.count(id));
}

void InstallTriggerCalls() {
    CQVSTrigger::Calls calls = {};
    calls.GetDifficulty = [] { return g_world->difficulty; };
    calls.RunScript = &RunScript;
    calls.GetEventInteger = &EventInteger;
    calls.GetEventObject = &EventObject;
    calls.MakeScriptEvent = &MakeEvent;
    // Ids count up from 1, which keeps them apart from the 0 that pendingId starts with.
    calls.GetNextTransitionPendingID = [](CQVSArea*) { return g_world->nextPendingId++; };
    calls.GetTransitionPending = [](CQVSArea*, uint32_t* id) {
        *id = g_world->pendingId;
        return g_world->transitionPending;
    };
    // One pending transition is remembered for the whole world, whichever area is passed.
    calls.SetTransitionPending = [](CQVSArea*, int pending, uint32_t id) {
        g_world->transitionPending = pending;
        g_world->pendingId = id;
    };
    calls.IsPlayerCharacter = [](CQVSObject* c) { return int(g_world->players.count(c->m_idSelf)); };
    calls.IsPlayerCreature = &IsPlayer;
    calls.GetReputation = [](CQVSObject*, uint64_t) { return g_world->reputation; };
    // The key's name is ignored: a creature listed in keyHolders has whatever key is asked for.
    // Removal is only noted in keysDeleted, so a second call for the same holder succeeds again.
    calls.TakeKey = [](CQVSObject* c, const CQelString&, int remove) {
        if (!g_world->keyHolders.count(c->m_idSelf)) {
            return 0;
        }
        if (remove) {
            g_world->keysDeleted.insert(c->m_idSelf);
        }
        return 1;
    };
    calls.StartGlobalFade = [](int, float, float, const Vector&) { ++g_world->fades; };
    calls.MoveToModule = [](const CQelString& module, const CQelString& waypoint) {
        g_world->moves.push_back(std::string(module.CStr()) + ":" + waypoint.CStr());
    };
    CQVSTrigger::SetCalls(calls);
}

void InstallPlaceableCalls() {
    CQVSPlaceable::Calls calls = {};
    calls.GetDifficulty = [] { return g_world->difficulty; };
    calls.RunScript = &RunScript;
    calls.GetEventInteger = &EventInteger;
    calls.GetEventObject = &EventObject;
    calls.MakeScriptEvent = &MakeEvent;
    calls.IsPlayerCreature = &IsPlayer;
    calls.SendContainerOpen = [](uint64_t creature, uint64_t, int) {
        g_world->containerOpens.push_back(creature);
    };
    // An item is nothing more than its "Name" field, and a struct without one yields no item. A
    // valid id is kept, otherwise the next free one is used. The old possessor entry is dropped,
    // so a loaded item has no holder until SetItemPossessor names one.
    calls.LoadItem = [](CResGFF* gff, CResStruct* s, uint64_t id, int) -> uint64_t {
        int found = 0;
        CQelString name = gff->ReadFieldCQelString(s, "Name", found);
        if (!found) {
            return CGameObject::INVALID_OBJECT_ID;
        }
        uint64_t item = id != CGameObject::INVALID_OBJECT_ID ? id : g_world->nextItemId++;
        g_world->items[item] = name.CStr();
        g_world->possessors.erase(item);
        return item;
    };
    calls.SaveItem = [](uint64_t item, CResGFF* gff, CResStruct* s) {
        return gff->WriteFieldCQelString(s, CQelString(g_world->items[item].c_str()), "Name");
    };
    calls.SetItemPossessor = [](uint64_t item, uint64_t holder) { g_world->possessors[item] = holder; };
    calls.GetItemPossessor = [](uint64_t item) {
        // Uses find rather than the index operator, which would add an entry with holder 0 for an
        // item nobody holds.
        auto it = g_world->possessors.find(item);
        return it == g_world->possessors.end() ? CGameObject::INVALID_OBJECT_ID : it->second;
    };
    calls.DestroyItem = [](uint64_t item) { g_world->items.erase(item); };
    calls.GiveItemToCreature = [](uint64_t item, uint64_t) { g_world->givenItems.push_back(item); };
    // A test picks the item type through the item's name: "datapad" gives 24, other names give 1.
    calls.GetItemType = [](uint64_t item) { return g_world->items[item] == "datapad" ? 24 : 1; };
    // The conversions in this text would change or fail if it were used as a printf format, so
    // they show whether it is passed on untouched.
    calls.GetItemDescription = [](uint64_t) { return CQelString("100%s of %n credits"); };
    calls.ShowMessageBox = [](const CQelString& text) { g_world->messageBoxes.push_back(text.CStr()); };
    calls.GetDemolitionsRank = [](CQVSObject*) { return g_world->demolitionsRank; };
    calls.GetReputation = [](CQVSObject*, uint64_t) { return g_world->reputation; };
    CQVSPlaceable::SetCalls(calls);
}

}  // namespace

CScriptEvent* PlaceablesWorld::Event(uint16_t type, uint64_t object0, std::vector<int32_t> ints) {
    CScriptEvent* event = new CScriptEvent;
    event->m_nType = type;
    // Assignment replaces an entry left by an event that was freed without passing through Drain,
    // which matters when a new event gets the same address.
    g_world->params[event] = {object0, std::move(ints)};
    return event;
}

PlaceablesWorld::PlaceablesWorld() = default;
PlaceablesWorld::~PlaceablesWorld() = default;

void PlaceablesWorld::SetUp() {
    g_world = &m_world;
    g_table = &m_cTable;
    g_timer = &m_cTimer;
    g_master = &m_cMaster;
    g_clock = 0;
    m_cTimer.SetWorldTime(10, 1000, 0);
    PVX::SetPerformanceCounterSource([] { return g_clock; }, 1000000);
    CServerAIMaster::ServerCalls master = {};
    master.GetWorldTimer = [](CServerQelAppInternal*) { return g_timer; };
    m_cMaster.SetServerCalls(master);

    CQVSObject::ServerCalls server = {};
    server.GetObjectArray = [] { return g_table; };
    server.GetActiveTimer = [](uint64_t) { return g_timer; };
    server.GetServerAIMaster = [] { return g_master; };
    server.GetGlobalDialogState = [] { return g_world->dialogState; };
    CQVSObject::SetServerCalls(server);
    CQVSObject::CreatureCalls creature = {};
    creature.HasFeat = [](CQVSObject* c, uint16_t feat) {
        return int(g_world->feats[c->m_idSelf].count(feat));
    };
    creature.GetFactionId = [](CQVSObject* c) {
        auto it = g_world->factions.find(c->m_idSelf);
        // A creature without a recorded faction reports -1.
        return it == g_world->factions.end() ? -1 : it->second;
    };
    creature.IsPartyMember = [](CQVSObject* c) { return int(g_world->partyMembers.count(c->m_idSelf)); };
    creature.SendFeedbackMessage = [](CQVSObject*, int type, const CQVSObject::Feedback&) {
        g_world->feedback.push_back(type);
    };
    CQVSObject::SetCreatureCalls(creature);
    InstallTriggerCalls();
    InstallPlaceableCalls();
    m_base.reset(new CQelBase());
    g_pQelBase = m_base.get();
    // The alias has to exist before AddResourceDirectory below can resolve "PLCTEST:".
    m_base->m_pcAliasList->Add("PLCTEST", m_data.Path().c_str());
    m_resman.reset(new CQelResMan());
    g_pQelResMan = m_resman.get();
    g_pQelResMan->AddResourceDirectory("PLCTEST:");
    MakeRules();
    m_pArea = new CQVSArea(0x7F00A000);
    m_cTable.AddObjectAtPos(0x7F00A000, m_pArea);
}

void PlaceablesWorld::TearDown() {
    // Comes first because Drain needs the AI master and the parameter map, and it frees the data
    // of events a test left queued.
    Drain();
    for (CQVSObject* c : m_lCreatures) {
        delete c;
    }
    // The area leaves the table before it is deleted, so the table does not keep a pointer to
    // freed memory.
    m_cTable.Delete(0x7F00A000);
    delete m_pArea;
    delete g_pRules;
    g_pRules = nullptr;
    m_resman.reset();
    g_pQelResMan = nullptr;
    m_base.reset();
    g_pQelBase = nullptr;
    CQVSTrigger::SetCalls({});
    CQVSPlaceable::SetCalls({});
    CQVSObject::SetServerCalls({});
    CQVSObject::SetCreatureCalls({});
    PVX::SetPerformanceCounterSource(nullptr, 0);
    g_world = nullptr;
}

std::vector<Queued> PlaceablesWorld::Drain() {
    std::vector<Queued> out;
    uint32_t day = 0, time = 0, kind = 0;
    uint64_t caller = 0, object = 0;
    void* data = nullptr;
    while (m_cMaster.GetPendingEvent(&day, &time, &caller, &object, &kind, &data)) {
        // 0xFFFF and empty parameters stay in place for events that carry no script event, such as
        // EVENT_DESTROY_OBJECT.
        Queued q{kind, caller, object, 0xFFFF, {}};
        if (kind == CServerAIMaster::EVENT_SIGNAL_EVENT && data != nullptr) {
            CScriptEvent* event = static_cast<CScriptEvent*>(data);
            q.scriptType = event->m_nType;
            // Must happen before DeleteEventData below: the event's address is the map key, and
            // the data pointer can be read as a CScriptEvent only for this kind.
            q.params = m_world.params[event];
            m_world.params.erase(event);
        }
        CServerAIMaster::DeleteEventData(kind, data);
        out.push_back(q);
    }
    return out;
}

// The fixture deletes the creature in TearDown, so a test must not delete it.
CQVSObject* PlaceablesWorld::Creature(uint64_t id, int faction) {
    CQVSCreature* creature = new CQVSCreature(id);
    m_world.factions[id] = faction;
    m_lCreatures.push_back(creature);
    return creature;
}

// Joins the records in the order they ran with single spaces, and gives an empty string when no
// script ran.
std::string PlaceablesWorld::Scripts() const {
    std::string out;
    for (const std::string& s : m_world.scripts) {
        out += (out.empty() ? "" : " ") + s;
    }
    return out;
}

}  // namespace plctest
