/*
 * Sets up the globals that walkmesh loading depends on (engine base, resource manager, rules and
 * model-text hook) and takes them down again in the destructor. Model texts sit in one map for the
 * whole program, which ServeModel answers from, so only one world can live at a time.
 */
#include "WalkmeshWorld.h"

#include "CQVRules.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelResMan.h"
#include "CTwoDimArrays.h"
#include "TwoDAWriter.h"
#include "WalkMeshModelText.h"

namespace qeltest {

namespace {

std::map<std::string, std::string> g_models;

int ServeModel(const CResRef& name, std::string& text) {
    auto found = g_models.find(name.GetResRefStr());
    if (found == g_models.end()) {
        return 0;
    }
    text = found->second;
    return 1;
}

TwoDATable SurfaceMaterials() {
    TwoDATable table;
    table.columns = {"Label", "Walk", "WalkCheck", "LineOfSight"};
    table.rowLabels = {"0", "1", "2", "3", "4"};
    table.cells = {{"Nothing", "0", "0", "0"},
                   {"Floor", "1", "1", "0"},
                   {"Wall", "0", "1", "1"},
                   {"Glass", "0", "1", "0"},
                   {"Fence", "0", "0", "1"}};
    return table;
}

}  // namespace

WalkmeshWorld::WalkmeshWorld() : m_base(new CQelBase()) {
    g_pQelBase = m_base.get();
    m_base->m_pcAliasList->Add("WALKTEST", m_data.Path().c_str());
    // The table file must be in the folder before the first mount, and the mount must exist before
    // the rules load the table.
    m_data.WriteFile("surfacemat.2da", WriteTwoDAText(SurfaceMaterials()));
    Remount();
    g_pRules = new CQVRules();
    g_pRules->m_p2DArrays->Load2DArrays_SurfaceMaterial();
    g_models.clear();
    g_pWalkMeshModelTextSource = ServeModel;
}

WalkmeshWorld::~WalkmeshWorld() {
    g_pWalkMeshModelTextSource = nullptr;
    g_models.clear();
    delete g_pRules;
    g_pRules = nullptr;
    // The manager is destroyed while g_pQelBase still points to a live base.
    m_resman.reset();
    g_pQelResMan = nullptr;
    m_base.reset();
    g_pQelBase = nullptr;
}

void WalkmeshWorld::AddModel(const std::string& name, const std::string& text) {
    g_models[name] = text;
}

void WalkmeshWorld::WriteData(const std::string& fileName, const std::string& bytes) {
    m_data.WriteFile(fileName, bytes);
    Remount();
}

void WalkmeshWorld::Remount() {
    // The first call creates and mounts the manager; later calls only rescan the folder, which
    // keeps the same manager.
    if (!m_resman) {
        m_resman.reset(new CQelResMan());
        g_pQelResMan = m_resman.get();
        g_pQelResMan->AddResourceDirectory("WALKTEST:");
        return;
    }
    g_pQelResMan->UpdateResourceDirectory("WALKTEST:");
}

BytesRes::BytesRes(const std::string& bytes) : m_bytes(bytes) {
    m_res.m_pResource = m_bytes.empty() ? nullptr : m_bytes.data();
    m_res.m_nSize = static_cast<uint32_t>(m_bytes.size());
    m_res.OnResourceServiced();
}

BytesRes::~BytesRes() {
    // The buffer belongs to m_bytes, so it is detached before the resource's own destructor runs.
    m_res.m_pResource = nullptr;
    m_res.m_nSize = 0;
}

}  // namespace qeltest
