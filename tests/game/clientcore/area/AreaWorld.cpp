/*
 * Test doubles and setup for loading a client area without a renderer. The AreaWorld constructor
 * points the service factories at FakeScene and FakeObject, swaps in small fixture tables and
 * registers a temporary resource folder. A test then writes a layout, calls Load with a message
 * body, and reads what the fakes recorded in their members and statics. The statics are shared by
 * every world in the process, so one world should exist at a time.
 */
#include "AreaWorld.h"

#include "C2DA.h"
#include "CQVCAreaServices.h"
#include "CQelAliasList.h"
#include "CQelResMan.h"
#include "CTwoDimArrays.h"
#include "TwoDAWriter.h"

namespace areatest {

int FakeObject::s_nLive = 0;
std::vector<FakeObject*> FakeObject::s_vMade;
std::set<std::string> FakeObject::s_sMissing;
int FakeScene::s_nLive = 0;
FakeScene* FakeScene::s_pLast = nullptr;

namespace {

// Lets the captureless progress lambda reach the current world; it must be set whenever progress
// is reported.
AreaWorld* g_pWorld = nullptr;

// Builds the table by writing it as 2DA text and parsing that back, with row labels "0", "1" and
// so on. The caller owns the result.
C2DA* LoadTable(const std::vector<std::string>& columns, const std::vector<std::vector<std::string>>& rows) {
    qeltest::TwoDATable table;
    table.columns = columns;
    for (size_t i = 0; i < rows.size(); ++i) {
        table.rowLabels.push_back(std::to_string(i));
    }
    table.cells = rows;
    const std::string bytes = qeltest::WriteTwoDAText(table);
    C2DA* loaded = new C2DA();
    loaded->Load2DArrayFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return loaded;
}

}  // namespace

FakeObject::FakeObject(std::string model, std::string name) : m_sModel(std::move(model)), m_sName(std::move(name)) {
    ++s_nLive;
    s_vMade.push_back(this);
}

FakeObject::~FakeObject() {
    --s_nLive;
    // Blanks the slot instead of erasing it, so the indices of objects made later stay put.
    for (FakeObject*& made : s_vMade) {
        if (made == this) {
            made = nullptr;
        }
    }
}

// A known part sits one unit above the object: at (10, 0, 0) it reports (10, 0, 1). The
// orientation is left untouched.
int FakeObject::GetPartPosition(const char* part, Vector& position, Quaternion&) {
    if (m_sParts.count(part) == 0) {
        return 0;
    }
    position = m_vPosition + Vector(0.0f, 0.0f, 1.0f);
    return 1;
}

int FakeObject::PlayAnimation(const char* name, float speed, int flags, float) {
    m_vPlayed.push_back({name, speed, flags});
    return 1;
}

void* FakeObject::GetAnimation(const char*, float& time, float& length) {
    time = -1.0f;
    length = m_fAnimationLength;
    return nullptr;
}

int FakeObject::RegisterCallBack(COzmEventCallback function, const char* event, void* user, float, int) {
    m_mCallbacks[m_nNextHandle] = {function, event, user};
    // Handles start at 1 and are not reused, so 0 is never handed out.
    return m_nNextHandle++;
}

void FakeObject::DeregisterCallback(int handle) {
    m_mCallbacks.erase(handle);
}

void FakeObject::Fire(const char* event) {
    for (auto& [handle, callback] : m_mCallbacks) {
        if (callback.event == event) {
            callback.function(this, event, callback.user);
        }
    }
}

FakeScene::FakeScene() : COzmScene("mainscene") {
    ++s_nLive;
    s_pLast = this;
}

FakeScene::~FakeScene() {
    --s_nLive;
    // An older scene dying after a newer one was made must not clear the newer one's pointer.
    if (s_pLast == this) {
        s_pLast = nullptr;
    }
}

COzmObject* FakeScene::SpawnRoom(const char* name, const Vector& position, const Quaternion&) {
    m_vSpawned.push_back(name);
    auto room = std::make_unique<FakeObject>(name, name);
    // Parts are copied at spawn, so m_sRoomParts has to be filled before the area loads.
    room->m_sParts = m_sRoomParts;
    room->SetPosition(position);
    m_vRooms.push_back(std::move(room));
    // The scene keeps ownership; the pointer survives growth of the vector because each room is
    // held by unique_ptr.
    return m_vRooms.back().get();
}

void FakeScene::InitBSP(int width, int height, int, bool, float) {
    m_nBSPWidth = width;
    m_nBSPHeight = height;
}

AreaWorld::AreaWorld() {
    g_pWorld = this;
    FakeObject::s_vMade.clear();
    // Tests must name missing models after constructing the world, or this wipes them.
    FakeObject::s_sMissing.clear();
    // The alias has to exist before the directory is added under it.
    m_cBase.m_pcAliasList->Add("AREACLIENT", m_cData.Path().c_str());
    g_pQelResMan->AddResourceDirectory("AREACLIENT:");
    CTwoDimArrays* arrays = m_pRules->m_p2DArrays;
    delete arrays->m_pSurfaceMaterialTable;
    arrays->m_pSurfaceMaterialTable = LoadTable({"Label", "Grass"}, {{"dirt", "1"}, {"stone", "0"}, {"grass", "1"}});
    delete arrays->m_pPlaceablesTable;
    // "****" is an empty 2DA cell: row 0 has a light offset on X only, row 1 has no light.
    arrays->m_pPlaceablesTable = LoadTable({"Label", "LightColor", "LightOffsetX", "LightOffsetY", "LightOffsetZ"},
                                           {{"lamp", "2", "1.0", "****", "****"}, {"chair", "****", "****", "****", "****"}});
    CQVCAreaServices& s = g_cQVCAreaServices;
    s.NewScene = [](const char*) -> COzmScene* { return new FakeScene(); };
    s.NewObject = [](const char* model, const char* name) -> COzmObject* {
        if (FakeObject::s_sMissing.count(model) != 0) {
            return nullptr;
        }
        return new FakeObject(model, name);
    };
    s.SetLoadBarProgress = [](int value, int flag) { g_pWorld->m_vLoadBar.push_back({value, flag}); };
    m_cApp.m_aLoadStepShares[0] = 10;
    m_cApp.m_aLoadStepShares[1] = 20;
    m_cApp.m_aLoadStepShares[2] = 23;
    m_cApp.m_aLoadStepShares[3] = 23;
}

AreaWorld::~AreaWorld() {
    g_pWorld = nullptr;
}

void AreaWorld::WriteLayout(const std::string& name, const std::vector<std::string>& rooms) {
    qeltest::LytLayout layout;
    float x = 0.0f;
    for (const std::string& room : rooms) {
        layout.rooms.push_back({room, x, 0.0f, 0.0f});
        // Rooms stand ten units apart along X, so the third is at 20.
        x += 10.0f;
    }
    m_cData.WriteFile(name + ".lyt", qeltest::WriteLayout(layout));
    // The folder was registered before this file existed, so it is refreshed to make the layout
    // findable.
    g_pQelResMan->UpdateResourceDirectory("AREACLIENT:");
}

int AreaWorld::Load(CQVCArea& area, const std::vector<uint8_t>& body) {
    m_cMessage.SetReadMessage(body.data(), static_cast<uint32_t>(body.size()), 0, 0);
    return area.LoadArea(&m_cMessage, nullptr, nullptr, 0);
}

}  // namespace areatest
