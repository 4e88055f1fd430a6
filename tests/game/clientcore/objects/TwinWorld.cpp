/*
 * Brings up the client's object services for a test and takes them down again. The constructor
 * makes the resource manager, the rules and the app's services in turn, then swaps two rule tables
 * for fixtures; the destructor works back with the globals naming the same objects. Enter puts a
 * twin in the client table under a RecordingWrapper, whose setters append to lists and whose
 * getters answer from maps the test fills. The globals are process-wide, so only one world can
 * live at a time.
 */
#include "TwinWorld.h"

#include "C2DA.h"
#include "CGameObjectArray.h"
#include "CTwoDimArrays.h"
#include "CWorldTimer.h"
#include "TwoDAWriter.h"

namespace twintest {

namespace {

// The caller owns the table. Callers keep the bytes in members of the world, which outlive the
// rules holding the table.
C2DA* LoadTable(const std::string& bytes) {
    C2DA* table = new C2DA();
    table->Load2DArrayFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return table;
}

}  // namespace

int FakeModel::GetPartPosition(const char* part, Vector& position, Quaternion&) {
    // The lookup builds a std::string, so part must not be null. An unknown name returns 0 and
    // leaves position as it was; the orientation is not written either way.
    auto found = m_mParts.find(part);
    if (found == m_mParts.end()) {
        return 0;
    }
    position = found->second;
    return 1;
}

RecordingWrapper::RecordingWrapper() : m_pModel(new FakeModel()) {}

COzmObject* RecordingWrapper::GetModel(unsigned char part) {
    return part == 255 ? m_pModel.get() : nullptr;
}

float RecordingWrapper::GetAnimationLength(uint16_t animation) {
    auto found = m_mLengths.find(animation);
    return found != m_mLengths.end() ? found->second : 0.0f;
}

float RecordingWrapper::GetAnimationTime(uint16_t animation) {
    auto found = m_mTimes.find(animation);
    return found != m_mTimes.end() ? found->second : 0.0f;
}

CQelString RecordingWrapper::GetAnimationName(uint16_t animation) {
    return CQelString(("anim" + std::to_string(animation)).c_str());
}

int RecordingWrapper::SetOverlayAnimation(uint16_t animation, int overlay) {
    m_vOverlays.push_back({animation, overlay});
    return 1;
}

int RecordingWrapper::AnimationExists(uint16_t animation) {
    return m_sMissing.count(animation) == 0;
}

int RecordingWrapper::SetAnimation(uint16_t animation, float speed, int flags, float start) {
    // Ids listed in m_sMissing are recorded too; only AnimationExists looks at that set.
    m_vPlayed.push_back({animation, speed, flags, start});
    return 1;
}

int RecordingWrapper::SetPosition(const Vector& position) {
    m_vPositions.push_back(position);
    return 1;
}

int RecordingWrapper::ServerToClientAnimation(uint16_t animation) {
    auto found = m_mRows.find(animation);
    return found != m_mRows.end() ? found->second : animation;
}

TwinWorld::TwinWorld() : m_pResMan(nullptr), m_pRules(nullptr) {
    // Each global is set before the next object is made, because the rule tables register with the
    // manager that g_pQelResMan names.
    g_pQelBase = &m_cBase;
    m_pResMan = new CQelResMan();
    g_pQelResMan = m_pResMan;
    m_pRules = new CQVRules();
    m_cApp.StartObjectServices();
    g_pRules = m_pRules;
    m_sAnimations = qeltest::WriteTwoDAText(
        qeltest::NumberedTable({"Name", "Looping", "FireForget", "Stationary", "HideEquippedItems"},
                               {{"pause1", "1", "0", "****", "0"},
                                {"fire", "0", "1", "1", "0"},
                                {"walk", "1", "0", "0", "0"},
                                {"hide", "0", "1", "1", "1"},
                                {"plain", "0", "0", "1", "0"}}));
    m_sAppearance = qeltest::WriteTwoDAText(qeltest::NumberedTable(
        {"DeathVFX", "DeathVFXNode"}, {{"7", "head_hit"}, {"8", "****"}, {"****", "****"}}));
    CTwoDimArrays* arrays = m_pRules->m_p2DArrays;
    delete arrays->m_pAnimationsTable;
    arrays->m_pAnimationsTable = LoadTable(m_sAnimations);
    delete arrays->m_pAppearanceTable;
    arrays->m_pAppearanceTable = LoadTable(m_sAppearance);
    C2DA* animations = arrays->m_pAnimationsTable;
    // These indexes are statics, so they must be read from the fixture: its columns need not stand
    // where another table has them.
    CTwoDimArrays::COL2DA_ANIMATIONS_NAME = animations->GetColumnIndex(CQelString("Name"));
    CTwoDimArrays::COL2DA_ANIMATIONS_LOOPING = animations->GetColumnIndex(CQelString("Looping"));
    CTwoDimArrays::COL2DA_ANIMATIONS_FIREFORGET = animations->GetColumnIndex(CQelString("FireForget"));
    CTwoDimArrays::COL2DA_ANIMATIONS_STATIONARY = animations->GetColumnIndex(CQelString("Stationary"));
    CTwoDimArrays::COL2DA_ANIMATIONS_HIDEEQUIPPEDITEMS =
        animations->GetColumnIndex(CQelString("HideEquippedItems"));
    SetTime(10, 1000);
}

TwinWorld::~TwinWorld() {
    m_cApp.StopObjectServices();
    g_pQelBase = &m_cBase;
    g_pQelResMan = m_pResMan;
    // The rules go before the manager their tables registered with, and both globals are cleared
    // only after that.
    g_pRules = nullptr;
    delete m_pRules;
    delete m_pResMan;
    g_pQelResMan = nullptr;
    g_pQelBase = nullptr;
}

void TwinWorld::SetTime(unsigned day, unsigned ms) {
    m_cApp.m_pWorldTimer->SetWorldTime(day, ms, 0);
}

RecordingWrapper* TwinWorld::Enter(CQVCObject* twin, uint64_t serverId) {
    uint64_t id = serverId;
    m_cApp.m_pGameObjectArray->AddExternalObject(id, twin, 0);
    // The id is set after the table has marked it, so server id 101 (0x65) is entered as
    // 0x80000065.
    twin->SetId(id);
    RecordingWrapper* wrapper = new RecordingWrapper();
    // Kinds that make their wrapper when built (placeables) hand it over.
    delete twin->m_pAnimBase;
    twin->m_pAnimBase = wrapper;
    return wrapper;
}

void TwinWorld::SetTable(C2DA* CTwoDimArrays::*member, const qeltest::TwoDATable& table) {
    // Adding to the end of a deque does not move its elements, so the text behind an earlier table
    // keeps its address.
    m_lTables.push_back(qeltest::WriteTwoDAText(table));
    CTwoDimArrays* arrays = m_pRules->m_p2DArrays;
    delete (arrays->*member);
    arrays->*member = LoadTable(m_lTables.back());
}

}  // namespace twintest
