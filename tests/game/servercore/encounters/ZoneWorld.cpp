/*
 * Runs a real server for the encounter and zone tests and replaces the calls that would reach
 * scripts, tags and reputations with recorders. SetUp starts the server, installs the call tables
 * and makes the area. Events then wait in the AI master's queue until Deliver records each one in
 * gRecord and hands it to its target. The call tables, the clock source and gRecord are global, so
 * SetUp resets the record and TearDown takes the hooks out again.
 */
#include "ZoneWorld.h"

#include "CQVSAreaOfEffectObject.h"
#include "CQVSAreaServices.h"
#include "CQVSEncounter.h"
#include "CScriptEvent.h"
#include "CServerAIMaster.h"
#include "CWorldTimer.h"
#include "PVXPerformanceCounter.h"

namespace zonetest {

Record gRecord;

namespace {

CServerQelAppInternal* s_pApp = nullptr;
// Holds each event's object 0 beside the event, keyed by address. Entries stay until the next
// SetUp; an event made at a reused address overwrites the old entry.
std::map<CScriptEvent*, uint64_t> s_eventObjects;
CQVSAreaServices s_savedAreaServices;
uint64_t s_clock = 0;

CScriptEvent* MakeEvent(uint16_t type, uint64_t object0) {
    CScriptEvent* event = new CScriptEvent();
    event->m_nType = type;
    s_eventObjects[event] = object0;
    return event;
}

// The index is ignored, so whichever object is asked for, the answer is object 0, or the invalid
// id for an unknown event.
uint64_t EventObject(CScriptEvent* event, int) {
    auto found = s_eventObjects.find(event);
    return found != s_eventObjects.end() ? found->second : CGameObject::INVALID_OBJECT_ID;
}

void RunScript(const CQelString& name, uint64_t) {
    gRecord.scripts.emplace_back(name.CStr());
}

void AddTag(const CQelString& tag, uint64_t id) {
    gRecord.tags[tag.CStr()] = id;
}

void RemoveTag(const CQelString& tag, uint64_t) {
    gRecord.tags.erase(tag.CStr());
}

// The script, event and tag calls the encounter and the zone share.
template <class Calls>
void SetScriptCalls(Calls& calls) {
    calls.RunScript = &RunScript;
    calls.GetEventObject = &EventObject;
    calls.MakeScriptEvent = &MakeEvent;
    calls.AddObjectToLookupTable = &AddTag;
    calls.RemoveObjectFromLookupTable = &RemoveTag;
}

void InstallCalls() {
    // Starts from the current table so that entries other than these two keep their values.
    CQVSObject::ServerCalls server = CQVSObject::GetServerCalls();
    // The pointer is read at each call, so the answer turns to null once TearDown clears s_pApp.
    server.GetObjectArray = [] { return s_pApp != nullptr ? s_pApp->m_pGameObjectArray : nullptr; };
    server.GetServerAIMaster = [] { return s_pApp != nullptr ? s_pApp->m_pServerAIMaster : nullptr; };
    CQVSObject::SetServerCalls(server);

    CQVSEncounter::Calls encounter = {};
    SetScriptCalls(encounter);
    encounter.GetAIStateReputation = [](CQVSObject* creature, uint64_t) {
        auto found = gRecord.reputation.find(creature->m_idSelf);
        // A creature with no entry counts as hostile, so tests need to list only the others.
        return found != gRecord.reputation.end() ? found->second : 2;
    };
    encounter.ComputeNonVisibleLocation = [](CQVSArea*, const Vector& p, CQVSObject*, float, Vector* out) {
        *out = Vector(p.x, p.y + 1.0f, p.z);
        return 1;
    };
    CQVSEncounter::SetCalls(encounter);

    CQVSAreaOfEffectObject::Calls zone = {};
    SetScriptCalls(zone);
    CQVSAreaOfEffectObject::SetCalls(zone);

    s_savedAreaServices = g_cQVSAreaServices;
    g_cQVSAreaServices.CreatureLoadFromTemplate = [](CQVSCreature*, const CResRef&) {
        return gRecord.loadTemplateResult;
    };
}

}  // namespace

void ZoneTest::SetUp() {
    gRecord = Record{};
    s_eventObjects.clear();
    // Nothing advances this clock, so time measured with the performance counter stands still and
    // results do not depend on the machine.
    s_clock = 1000000;
    PVX::SetPerformanceCounterSource([] { return s_clock; }, 1000000);
    m_pServer = new CServerQelApp();
    m_pServer->StartServices();
    ASSERT_EQ(m_pServer->Initialize(), 1);
    s_pApp = App();
    InstallCalls();
    App()->m_pWorldTimer->SetWorldTime(m_nDay, m_nTime, 0);
    m_pArea = new TestArea();
}

void ZoneTest::TearDown() {
    // Works on a copy, because RemoveObjectFromArea changes the area's own list during the loop.
    CQelArrayList<uint64_t> ids = m_pArea->m_aGameObjects;
    for (int i = 0; i < ids.m_nCount; ++i) {
        CGameObject* object = App()->GetGameObject(ids[i]);
        // Only creatures are deleted here; a zone is left to the test that made it.
        if (object != nullptr && object->AsQVSCreature() != nullptr) {
            m_pArea->RemoveObjectFromArea(ids[i]);
            delete object;
        }
    }
    delete m_pArea;
    App()->m_pServerAIMaster->ClearEventQueue();
    m_pServer->Uninitialize();
    m_pServer->StopServices();
    delete m_pServer;
    s_pApp = nullptr;
    CQVSObject::SetServerCalls({});
    CQVSEncounter::SetCalls({});
    CQVSAreaOfEffectObject::SetCalls({});
    g_cQVSAreaServices = s_savedAreaServices;
    PVX::SetPerformanceCounterSource(nullptr, 0);
}

CQVSCreature* ZoneTest::AddCreature(const Vector& p) {
    CQVSCreature* creature = new CQVSCreature();
    creature->SetArea(m_pArea);
    creature->SetPosition(p, 0, 1, 0);
    // Area and position are set first, so the creature is already in place when the area takes it
    // in.
    m_pArea->AddObjectToArea(creature->m_idSelf, 0);
    return creature;
}

void ZoneTest::MoveCreature(CQVSCreature* creature, const Vector& p) {
    creature->SetPosition(p, 1, 1, 0);
}

void ZoneTest::Advance(uint32_t ms) {
    m_nTime += ms;
    App()->m_pWorldTimer->SetWorldTime(m_nDay, m_nTime, 0);
}

void ZoneTest::Deliver() {
    CServerAIMaster* master = App()->m_pServerAIMaster;
    uint32_t day = 0;
    uint32_t time = 0;
    uint64_t caller = 0;
    uint64_t target = 0;
    uint32_t kind = 0;
    void* data = nullptr;
    // The guard ends the loop if handlers keep queueing new events; otherwise follow-up events
    // that are already due go out in the same call.
    for (int guard = 0; guard < 1000 && master->GetPendingEvent(&day, &time, &caller, &target, &kind, &data);
         ++guard) {
        Signal signal{target, kind, -1, CGameObject::INVALID_OBJECT_ID};
        if (kind == CServerAIMaster::EVENT_SIGNAL_EVENT && data != nullptr) {
            // The event is read before the data is passed on, since it may be gone after
            // EventHandler or DeleteEventData.
            CScriptEvent* event = static_cast<CScriptEvent*>(data);
            signal.type = event->m_nType;
            signal.object0 = EventObject(event, 0);
        }
        gRecord.signals.push_back(signal);
        CGameObject* object = App()->GetGameObject(target);
        CQVSObject* serverObject = object != nullptr ? object->AsQVSObject() : nullptr;
        // A live target takes over the event data; with no target left, it has to be freed here.
        if (serverObject != nullptr) {
            serverObject->EventHandler(kind, caller, data, day, time);
        } else {
            CServerAIMaster::DeleteEventData(kind, data);
        }
    }
}

}  // namespace zonetest
