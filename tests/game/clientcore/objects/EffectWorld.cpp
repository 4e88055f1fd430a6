/*
 * Builds a small client world in which effect code can run against a fake ground and recorded
 * models. Constructing an EffectWorld puts NewModel in the global model hook, so models requested
 * through that hook become EffectModel objects that enter the LiveModels list and leave it when
 * destroyed. NewModel reaches the current world through g_pWorld, so only one EffectWorld should
 * exist at a time. Tests set up tables, parts and ground first, then step the clock and object
 * updates with Frame, and inspect the results through the query methods.
 */
#include "EffectWorld.h"

#include <algorithm>
#include <cmath>

#include "CClientAIMaster.h"
#include "CGameObjectArray.h"
#include "CHitInfo.h"
#include "CQVCArea.h"
#include "CQVCModule.h"
#include "CTwoDimArrays.h"
#include "TwoDAWriter.h"

namespace effecttest {

namespace {

EffectWorld* g_pWorld = nullptr;

COzmObject* NewModel(const char* model, const char* object) {
    // A model name listed in m_sMissing yields null, which lets a test exercise the failed-load
    // path.
    if (g_pWorld != nullptr && g_pWorld->m_sMissing.count(model) != 0) {
        return nullptr;
    }
    EffectModel* made = new EffectModel(model, object);
    if (g_pWorld != nullptr) {
        // Lengths and parts are handed over once, at creation, so a test must fill them in before
        // the effect asks for the model.
        made->m_mLengths = g_pWorld->m_mLengths[model];
        made->m_mParts = g_pWorld->m_mParts[model];
    }
    return made;
}

}  // namespace

std::vector<EffectModel*>& LiveModels() {
    static std::vector<EffectModel*> live;
    return live;
}

// The end point is ignored: a start of (3, 4, 10) over height 2 reports a hit at (3, 4, 2) however
// short the ray is. Misses count in m_nChecks too.
int GroundScene::HitCheck(Vector start, Vector, Vector* hit, CHitInfo* info) {
    ++m_nChecks;
    if (!m_bGround) {
        return 0;
    }
    const float height = m_fnHeight ? m_fnHeight(start) : m_fHeight;
    // A height function can return NaN to make a hole in the ground at that spot.
    if (std::isnan(height)) {
        return 0;
    }
    if (hit != nullptr) {
        *hit = Vector(start.x, start.y, height);
    }
    if (info != nullptr) {
        info->m_vHitNormal = m_vNormal;
        info->m_nHitSurface = m_nSurface;
    }
    return 1;
}

EffectModel::EffectModel(const std::string& model, const std::string& object)
    : RecordingModel(model, object) {
    LiveModels().push_back(this);
}

EffectModel::~EffectModel() {
    auto& live = LiveModels();
    // std::remove keeps the order of the remaining models, so the list stays in creation order,
    // which LastModel relies on.
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

int EffectModel::GetPartPosition(const char* part, Vector& position, Quaternion&) {
    auto found = m_mParts.find(part);
    if (found == m_mParts.end()) {
        return 0;
    }
    position = found->second;
    return 1;
}

COzmPart* EffectModel::GetPart(const char* name) {
    // The result is the model's own address, good only as a non-null sign that the part exists; it
    // must not be used as a real COzmPart.
    return m_mParts.count(name) != 0 ? reinterpret_cast<COzmPart*>(this) : nullptr;
}

EffectWorld::EffectWorld() {
    g_pWorld = this;
    // The previous hook is saved before it is replaced so the destructor can put it back.
    m_pfnOldModels = g_pfnNewAnimModel;
    g_pfnNewAnimModel = NewModel;
    m_pModule = new CQVCModule();
    m_pModule->m_pArea = new CQVCArea();
    m_pScene = new GroundScene();
    m_pModule->m_pArea->m_pScene = m_pScene;
    m_world.m_cApp.m_pModule = m_pModule;
    m_world.SetTime(10, m_nNow);
}

EffectWorld::~EffectWorld() {
    // The client's table destroys the objects left in it; then the module.
    m_world.m_cApp.StopObjectServices();
    g_pfnNewAnimModel = m_pfnOldModels;
    g_pWorld = nullptr;
}

void EffectWorld::SetTable(C2DA* CTwoDimArrays::*member, const std::vector<std::string>& columns,
                           const std::vector<std::pair<std::string, std::vector<std::string>>>& rows) {
    qeltest::TwoDATable table;
    table.columns = columns;
    for (const auto& [label, cells] : rows) {
        table.rowLabels.push_back(label);
        table.cells.push_back(cells);
    }
    m_world.SetTable(member, table);
}

void EffectWorld::Advance(uint32_t ms) {
    m_nNow += ms;
    m_world.SetTime(10, m_nNow);
}

void EffectWorld::Frame(uint32_t ms) {
    Advance(ms);
    CClientAIList& list = m_world.m_cApp.m_pClientAIMaster->m_cList;
    // The count is taken before any update, so objects registered during the pass don't lengthen
    // it. A null entry still uses up a turn.
    const int32_t count = list.m_nCount;
    CQVCObject* object = list.GetNextObject();
    for (int32_t i = 0; i < count; ++i) {
        if (object != nullptr) {
            object->AIUpdate();
        }
        object = list.GetNextObject();
    }
}

// Frames(16, 3) moves the clock 48 ms in three separate update passes, unlike a single Frame(48).
void EffectWorld::Frames(uint32_t ms, int count) {
    for (int i = 0; i < count; ++i) {
        Frame(ms);
    }
}

int EffectWorld::Registered() const {
    return m_world.m_cApp.m_pClientAIMaster->m_cList.m_nCount;
}

bool EffectWorld::InTable(uint64_t id) const {
    CGameObject* found = nullptr;
    return m_world.m_cApp.m_pGameObjectArray->GetGameObject(id, found) == CGameObjectArray::SUCCESS &&
           found != nullptr;
}

// Reads the id from the object itself, so the pointer must still be alive; after a possible
// destruction, use the id overload.
bool EffectWorld::InTable(CQVCObject* object) const {
    CGameObject* found = nullptr;
    return m_world.m_cApp.m_pGameObjectArray->GetGameObject(object->m_idSelf, found) ==
               CGameObjectArray::SUCCESS &&
           found == object;
}

std::vector<EffectModel*> EffectWorld::Models(const std::string& name) const {
    std::vector<EffectModel*> out;
    for (EffectModel* model : LiveModels()) {
        if (model->m_sModel == name) {
            out.push_back(model);
        }
    }
    return out;
}

EffectModel* EffectWorld::LastModel(const std::string& name) const {
    std::vector<EffectModel*> models = Models(name);
    return models.empty() ? nullptr : models.back();
}

void EffectWorld::SetHighQuality(bool on) {
    m_world.m_cApp.m_cOptions.SetGeneralFlag(CClientOptions::GENERAL_NO_LOW_QUALITY_EFFECTS, on ? 1 : 0);
}

}  // namespace effecttest
