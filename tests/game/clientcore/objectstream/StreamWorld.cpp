/*
 * Builds the world the object-stream tests run in: a small animation table, a module with an area
 * and a camera, and a load bar that records its values. SetUp lays these over the messaging
 * fixture, and TearDown takes them down again because the globals it touches outlive a single
 * test. AddCreature sends real add and update records through the message handler, so a test
 * starts from a creature the client itself created and placed.
 */
#include "StreamWorld.h"

#include "C2DA.h"
#include "CQVCArea.h"
#include "CQVCModule.h"
#include "CTwoDimArrays.h"
#include "TwoDAWriter.h"

namespace streamtest {

namespace {

// Rows of the fixture "Animations" table.
enum Row { kPauseRow = 0, kWalkRow = 1, kFireRow = 2, kPlainRow = 3 };

// The service callbacks installed in SetUp capture nothing, so they find the running test through
// this pointer. It is set in SetUp and cleared in TearDown.
StreamTest* g_pTest = nullptr;

C2DA* AnimationsTable() {
    qeltest::TwoDATable table;
    table.columns = {"Name", "Looping", "FireForget", "Stationary"};
    table.cells = {{"pause1", "1", "0", "1"}, {"walk", "1", "0", "0"}, {"fire", "0", "1", "1"}, {"plain", "0", "0", "1"}};
    for (size_t i = 0; i < table.cells.size(); ++i) {
        table.rowLabels.push_back(std::to_string(i));
    }
    const std::string bytes = qeltest::WriteTwoDAText(table);
    C2DA* result = new C2DA();
    result->Load2DArrayFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return result;
}

}  // namespace

int StreamWrapper::ServerToClientAnimation(uint16_t animation) {
    switch (animation) {
        case 10000:
            return kPauseRow;
        case 10004:
            return kWalkRow;
        case 10009:
        case 10109:
        case 10019:
        case 10252:
            return kFireRow;
        default:
            return kPlainRow;
    }
}

void StreamTest::SetUp() {
    messagingtest::MessagingTest::SetUp();
    m_pRules = new CQVRules();
    g_pRules = m_pRules;
    CTwoDimArrays* arrays = m_pRules->m_p2DArrays;
    delete arrays->m_pAnimationsTable;
    arrays->m_pAnimationsTable = AnimationsTable();
    C2DA* animations = arrays->m_pAnimationsTable;
    // The column indices are static and shared by every table user, so they are looked up again to
    // match the fixture's own column order.
    CTwoDimArrays::COL2DA_ANIMATIONS_NAME = animations->GetColumnIndex(CQelString("Name"));
    CTwoDimArrays::COL2DA_ANIMATIONS_LOOPING = animations->GetColumnIndex(CQelString("Looping"));
    CTwoDimArrays::COL2DA_ANIMATIONS_FIREFORGET = animations->GetColumnIndex(CQelString("FireForget"));
    CTwoDimArrays::COL2DA_ANIMATIONS_STATIONARY = animations->GetColumnIndex(CQelString("Stationary"));
    for (int step = 0; step < 5; ++step) {
        m_cClient.SetLoadStep(step, CClientQelApp::kDefaultLoadSteps[step]);
    }
    CQVCModule* module = new CQVCModule();
    module->m_pArea = new CQVCArea();
    module->m_pCamera = &m_cCamera;
    module->m_bOwnsCamera = 0;
    App()->m_pModule = module;
    // The load bar and the load frame the production services hand on.
    g_pTest = this;
    m_cSavedAreaServices = g_cQVCAreaServices;
    g_cQVCAreaServices.SetLoadBarProgress = [](int value, int flag) { g_pTest->m_vLoadBar.push_back({value, flag}); };
    g_cQVCAreaServices.UpdateScreen = [](float) { ++g_pTest->m_nScreenUpdates; };
}

void StreamTest::TearDown() {
    g_cQVCAreaServices = m_cSavedAreaServices;
    g_pTest = nullptr;
    g_bEnableModelRequest = 1;
    // The rules' tables go back to the resource manager before it goes.
    g_pRules = nullptr;
    delete m_pRules;
    messagingtest::MessagingTest::TearDown();
    // Creatures hold raw pointers to these statistics, so the list is emptied last, after the base
    // teardown.
    m_lstStats.clear();
}

CQVCArea* StreamTest::Area() {
    return App()->m_pModule->m_pArea;
}

CQVCCreature* StreamTest::AddCreature(uint64_t id, float x, float y) {
    qeltest::ObjectStreamWriter body;
    body.CreatureAdd(id, 0, {x, y, 0.0f}, {1.0f, 0.0f, 0.0f}, 10000);
    EXPECT_EQ(Stream(body), 1);
    CQVCCreature* creature = m_cClient.GetCreatureByGameObjectID(id);
    if (creature == nullptr) {
        ADD_FAILURE() << "creature not added";
        return nullptr;
    }
    // The wrapper must be in place before the SetAnimation call below, which would otherwise have
    // nothing to record the pause animation on.
    if (creature->m_pAnimBase == nullptr) {
        creature->m_pAnimBase = new StreamWrapper();
    }
    if (creature->m_pStats == nullptr) {
        m_lstStats.push_back(std::make_unique<CQVCCreatureStats>());
        creature->m_pStats = m_lstStats.back().get();
    }
    creature->SetAnimation(10000, 0, 0);
    // The first update places the creature.
    qeltest::ObjectStreamWriter place;
    // Mask 0x1 announces a position alone, so exactly one vector follows the head.
    place.UpdateHead(5, id, 0x1);
    place.Vector3(x, y, 0.0f);
    EXPECT_EQ(Stream(place), 1);
    return creature;
}

}  // namespace streamtest
