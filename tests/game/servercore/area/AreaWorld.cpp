/*
 * Builds and takes down the world the area tests run in: a resource manager over a temporary data
 * folder, the rules tables and a started server. SetUp fills the globals and service tables in the
 * order they depend on each other, and TearDown empties them again. The hooks are lambdas without
 * captures, so they reach the running fixture through sCurrent. The helpers then place objects,
 * register players and drain the event queue on that one server.
 */
#include "AreaWorld.h"

#include "CGameObjectArray.h"
#include "CQVRules.h"
#include "CQVSAreaServices.h"
#include "CQVSObject.h"
#include "CQVSPlayer.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelResMan.h"
#include "CScriptEvent.h"
#include "CServerAIMaster.h"
#include "CServerQelApp.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"
#include "CTwoDimArrays.h"
#include "PVXPerformanceCounter.h"
#include "GffWriter.h"
#include "ServerWorld.h"
#include "WalkmeshWriter.h"

namespace areatest {

AreaTest* AreaTest::sCurrent = nullptr;

// An empty result is recorded as a test failure but still returned, so the calling test runs on.
std::string WriteGff(const char* fileType, const std::function<void(CResGFF&, CResStruct&)>& fill) {
    const std::string bytes = qeltest::WriteGffBytes(fileType, fill);
    EXPECT_FALSE(bytes.empty()) << fileType;
    return bytes;
}

// The square is split along its diagonal into triangles 0-1-2 and 0-2-3; the last number of each
// face is its surface material, row 1.
std::string FloorRoomText(const std::string& name, float size, float z) {
    return qeltest::WriteRoomWalkmesh(name, {{0, 0, z}, {size, 0, z}, {size, size, z}, {0, size, z}},
                                      {{0, 1, 2, 1}, {0, 2, 3, 1}});
}

void AreaTest::SetUp() {
    sCurrent = this;
    base.reset(new CQelBase());
    g_pQelBase = base.get();
    base->m_pcAliasList->Add("AREATEST", data.Path().c_str());
    // Written before the folder is registered, so no rescan is needed; files added later go
    // through WriteData.
    data.WriteFile("surfacemat.2da", qeltest::SurfaceMaterialText(qeltest::FloorMaterials()));
    resman.reset(new CQelResMan());
    g_pQelResMan = resman.get();
    g_pQelResMan->AddResourceDirectory("AREATEST:");
    g_pRules = new CQVRules();
    g_pRules->m_p2DArrays->Load2DArrays_SurfaceMaterial();
    // Each reading gives the same value, so time measured with this counter stands still.
    PVX::SetPerformanceCounterSource([] { return uint64_t(1000000); }, 1000000);
    g_cServerQelAppServices = CServerQelAppServices{};
    g_cServerQelAppServices.GetReentrantServerStats = [] { return &sCurrent->stats; };
    g_cQVSAreaServices = CQVSAreaServices{};
    server = new CServerQelApp();
    server->StartServices();
    ASSERT_EQ(server->Initialize(), 1);
    // Objects find their area through the server's table.
    savedCalls = CQVSObject::GetServerCalls();
    // Starts from a copy of the saved table, so that only the object array lookup changes.
    CQVSObject::ServerCalls calls = savedCalls;
    calls.GetObjectArray = [] { return sCurrent->Internal()->m_pGameObjectArray; };
    CQVSObject::SetServerCalls(calls);
}

void AreaTest::TearDown() {
    // The fixture owns the areas, so they are deleted here, before the server whose object table
    // they were entered in.
    for (CQVSArea* area : areas) {
        area->ClearObjects();
        delete area;
    }
    areas.clear();
    CQVSObject::SetServerCalls(savedCalls);
    if (server != nullptr) {
        server->Uninitialize();
        server->StopServices();
        delete server;
        server = nullptr;
    }
    g_cServerQelAppServices = CServerQelAppServices{};
    g_cQVSAreaServices = CQVSAreaServices{};
    PVX::SetPerformanceCounterSource(nullptr, 0);
    delete g_pRules;
    g_pRules = nullptr;
    resman.reset();
    g_pQelResMan = nullptr;
    base.reset();
    g_pQelBase = nullptr;
    sCurrent = nullptr;
}

CServerQelAppInternal* AreaTest::Internal() {
    return server->m_pcInternal;
}

void AreaTest::WriteData(const std::string& fileName, const std::string& bytes) {
    data.WriteFile(fileName, bytes);
    g_pQelResMan->UpdateResourceDirectory("AREATEST:");
}

uint64_t AreaTest::Put(CQVSObject* object, float x) {
    object->m_vPosition = Vector(x, 0.0f, 0.0f);
    // Compares the pointer too, so an object whose id happens to name another one is still
    // entered.
    if (server->GetGameObject(object->m_idSelf) == object) {
        return object->m_idSelf;
    }
    // AddInternalObject replaces this value with the id it assigned, which the object must then
    // carry.
    uint64_t id = 0x7F000000;
    EXPECT_EQ(Internal()->m_pGameObjectArray->AddInternalObject(id, object, 0), CGameObjectArray::SUCCESS);
    object->m_idSelf = id;
    return id;
}

void AreaTest::MakePlayer(uint64_t creatureId) {
    CQVSPlayer* player = new CQVSPlayer(static_cast<uint32_t>(Internal()->m_lPlayerList.Count() + 1));
    player->m_oidNWSObject = creatureId;
    Internal()->m_lPlayerList.AddTail(player);
}

std::vector<PostedEvent> AreaTest::TakeEvents() {
    std::vector<PostedEvent> events;
    uint32_t day = 0, time = 0, kind = 0;
    uint64_t caller = 0, target = 0;
    void* eventData = nullptr;
    CServerAIMaster* master = Internal()->m_pServerAIMaster;
    while (master->GetPendingEvent(&day, &time, &caller, &target, &kind, &eventData)) {
        EXPECT_EQ(kind, uint32_t(CServerAIMaster::EVENT_SIGNAL_EVENT));
        CScriptEvent* event = static_cast<CScriptEvent*>(eventData);
        // An event without data is recorded as type 0xFFFF. The type is copied out before the data
        // is deleted.
        events.push_back({event != nullptr ? event->m_nType : uint16_t(0xFFFF), caller, target});
        CServerAIMaster::DeleteEventData(kind, eventData);
    }
    return events;
}

std::vector<uint64_t> AreaTest::Order(CQVSArea* area) {
    return std::vector<uint64_t>(area->m_aGameObjects.m_pData,
                                 area->m_aGameObjects.m_pData + area->m_aGameObjects.m_nCount);
}

CQVSArea* AreaTest::NewArea(const char* name) {
    // The constructor enters the area into the object table itself; the next line checks that it
    // did.
    CQVSArea* area = new CQVSArea(CResRef(name), 0, 0x7F000000);
    EXPECT_EQ(server->GetAreaByGameObjectID(area->m_idSelf), area);
    areas.push_back(area);
    return area;
}

}  // namespace areatest
