/*
 * Assembles a small game-data folder and a running server over it, with the process globals
 * pointing at the parts. The free functions write the inputs, such as the material table and rows
 * of rooms, and the constructor takes them through the resource manager into the rules and the
 * server. Construction order matters, as each part finds the earlier ones through the globals, and
 * the destructor takes them down in reverse.
 */
#include "ServerWorld.h"

#include "CQVRules.h"
#include "CQelAliasList.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"
#include "CTwoDimArrays.h"
#include "GffWriter.h"
#include "LipLytWriter.h"
#include "TwoDAWriter.h"
#include "WalkmeshWriter.h"

namespace qeltest {

ServerWorld* ServerWorld::s_pCurrent = nullptr;

SurfaceMaterialRows FloorMaterials() {
    return {{"Nothing", "0", "0", "0"}, {"Floor", "1", "1", "0"}};
}

SurfaceMaterialRows FloorAndWallMaterials() {
    // Extends the floor rows, so materials 0 and 1 keep their numbers and the wall becomes 2.
    SurfaceMaterialRows rows = FloorMaterials();
    rows.push_back({"Wall", "0", "1", "1"});
    return rows;
}

std::string SurfaceMaterialText(const SurfaceMaterialRows& rows) {
    TwoDATable table;
    table.columns = {"Label", "Walk", "WalkCheck", "LineOfSight"};
    for (size_t i = 0; i < rows.size(); ++i) {
        // The row label is the material number, so the order of the rows decides which number a
        // material has.
        table.rowLabels.push_back(std::to_string(i));
    }
    table.cells = rows;
    return WriteTwoDAText(table);
}

void WriteRoomRowArea(const TempDir& data, const std::string& area, const std::string& roomPrefix,
                      int rooms) {
    LytLayout layout;
    for (int i = 0; i < rooms; ++i) {
        const std::string name = roomPrefix + std::to_string(i);
        // The step equals the side of the floor written below, so the rooms touch without a gap:
        // room 2 covers x 20 to 30.
        layout.rooms.push_back({name, float(10 * i), 0, 0});
        data.WriteFile(name + ".wok", WriteFlatFloorWalkmesh(name, 10.0f));
    }
    data.WriteFile(area + ".lyt", WriteLayout(layout));
    data.WriteFile(area + ".are", WriteGffBytes("ARE ", nullptr));
}

ServerWorld::ServerWorld(const std::string& alias, const SurfaceMaterialRows& materials,
                         const std::function<void(const TempDir&)>& writeData)
    : base(new CQelBase()) {
    // Set before anything can ask for the stats, since the getter lambda below captures nothing
    // and reads through this pointer.
    s_pCurrent = this;
    g_pQelBase = base.get();
    base->m_pcAliasList->Add(alias.c_str(), data.Path().c_str());
    if (!materials.empty()) {
        data.WriteFile("surfacemat.2da", SurfaceMaterialText(materials));
    }
    if (writeData) {
        writeData(data);
    }
    resman.reset(new CQelResMan());
    g_pQelResMan = resman.get();
    g_pQelResMan->AddResourceDirectory((alias + ":").c_str());
    g_pRules = new CQVRules();
    // With no rows the file is not written either, so the load is skipped along with it.
    if (!materials.empty()) {
        g_pRules->m_p2DArrays->Load2DArrays_SurfaceMaterial();
    }
    g_cServerQelAppServices.GetReentrantServerStats = [] { return &s_pCurrent->stats; };
    server = new CServerQelApp();
    server->StartServices();
    server->Initialize();
}

ServerWorld::~ServerWorld() {
    // The server goes first, while the rules, resources and base object it was started with still
    // exist.
    server->Uninitialize();
    server->StopServices();
    delete server;
    server = nullptr;
    g_cServerQelAppServices.GetReentrantServerStats = nullptr;
    delete g_pRules;
    g_pRules = nullptr;
    resman.reset();
    g_pQelResMan = nullptr;
    base.reset();
    g_pQelBase = nullptr;
    s_pCurrent = nullptr;
}

CServerQelAppInternal* ServerWorld::Internal() const {
    return server->m_pcInternal;
}

CGameObjectArray* ServerWorld::ObjectArray() const {
    return server->m_pcInternal->m_pGameObjectArray;
}

}  // namespace qeltest
