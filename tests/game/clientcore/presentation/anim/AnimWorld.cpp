/*
 * Builds the global surroundings the animation wrappers need in a test: the base, the resource
 * manager, rules with a generated animation table, and a factory that records the models it makes.
 * The globals are set in the order base, resource manager, rules, and taken down the other way
 * round. The list of models and the refusal switch are static and the globals end as null, so the
 * lifetimes of two worlds must not overlap.
 */
#include "AnimWorld.h"

#include "C2DA.h"
#include "CTwoDimArrays.h"
#include "TwoDAWriter.h"

namespace animtest {

namespace {

COzmObject* NewRecordingModel(const char* model, const char* object) {
    if (AnimWorld::Refuse()) {
        return nullptr;
    }
    auto* made = new qeltest::RecordingModel(model, object);
    AnimWorld::Made().push_back(made);
    return made;
}

}  // namespace

std::vector<qeltest::RecordingModel*>& AnimWorld::Made() {
    static std::vector<qeltest::RecordingModel*> made;
    return made;
}

int& AnimWorld::Refuse() {
    static int refuse = 0;
    return refuse;
}

AnimWorld::AnimWorld(const std::map<int, std::string>& names, int rows) : m_pResMan(nullptr), m_pRules(nullptr) {
    g_pQelBase = &m_cBase;
    m_pResMan = new CQelResMan();
    g_pQelResMan = m_pResMan;
    m_pRules = new CQVRules();
    g_pRules = m_pRules;
    qeltest::TwoDATable table;
    table.columns = {"Name"};
    for (int row = 0; row < rows; ++row) {
        table.rowLabels.push_back(std::to_string(row));
        auto found = names.find(row);
        table.cells.push_back({found != names.end() ? found->second : "****"});
    }
    const std::string bytes = qeltest::WriteTwoDAText(table);
    CTwoDimArrays* arrays = m_pRules->m_p2DArrays;
    delete arrays->m_pAnimationsTable;
    arrays->m_pAnimationsTable = new C2DA();
    arrays->m_pAnimationsTable->Load2DArrayFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // The column index is static and read from the table just loaded, so this lookup has to follow
    // the load.
    CTwoDimArrays::COL2DA_ANIMATIONS_NAME = arrays->m_pAnimationsTable->GetColumnIndex(CQelString("Name"));
    m_pfnOldFactory = g_pfnNewAnimModel;
    g_pfnNewAnimModel = NewRecordingModel;
    Made().clear();
    Refuse() = 0;
}

AnimWorld::~AnimWorld() {
    g_pfnNewAnimModel = m_pfnOldFactory;
    Made().clear();
    Refuse() = 0;
    g_pRules = nullptr;
    delete m_pRules;
    delete m_pResMan;
    g_pQelResMan = nullptr;
    g_pQelBase = nullptr;
}

}  // namespace animtest
