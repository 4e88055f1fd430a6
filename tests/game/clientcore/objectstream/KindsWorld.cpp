/*
 * Prepares the world in which messages about the different kinds of objects are read. SetUp
 * replaces rule tables, items and spells with small ones, and swaps the model factory and the
 * object services for versions the test can watch. A test then passes a frame to Kinds and
 * inspects the models made, the hitcheck ignore list or the objects. TearDown puts the globals
 * back, in an order that lets the client twins go before the server objects they point to.
 */
#include "KindsWorld.h"

#include "C2DA.h"
#include "CGameObjectArray.h"
#include "CQVBaseItem.h"
#include "CQVBaseItemArray.h"
#include "CQVSObject.h"
#include "CQVSpell.h"
#include "CQVSpellArray.h"
#include "CTwoDimArrays.h"
#include "TwoDAWriter.h"

namespace streamtest {

// Static, because the service calls are plain function pointers and cannot capture the fixture.
// The keys are the twins' own ids, and the map does not own the objects.
std::map<uint64_t, CQVSObject*> KindsTest::s_mServer;
std::vector<LitModel*> KindsTest::s_vModels;

namespace {

// Writes the rows as 2DA text and loads that text, so the table passes through the real parser.
// Labels are the row numbers, and the caller owns the result.
C2DA* Table(const std::vector<std::string>& columns, const std::vector<std::vector<std::string>>& rows) {
    qeltest::TwoDATable table;
    table.columns = columns;
    table.cells = rows;
    for (size_t i = 0; i < rows.size(); ++i) {
        table.rowLabels.push_back(std::to_string(i));
    }
    const std::string bytes = qeltest::WriteTwoDAText(table);
    C2DA* result = new C2DA();
    result->Load2DArrayFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return result;
}

// The slot is taken by reference, so the rules see the new table at once and own it from then on.
void Replace(C2DA*& slot, C2DA* table) {
    delete slot;
    slot = table;
}

// An empty name gives no model and leaves no record, so ModelNamed finds only models that were
// really made.
COzmObject* NewLitModel(const char* model, const char* object) {
    if (model == nullptr || model[0] == 0) {
        return nullptr;
    }
    LitModel* made = new LitModel(model, object);
    KindsTest::s_vModels.push_back(made);
    return made;
}

}  // namespace

void KindsTest::SetUp() {
    StreamTest::SetUp();
    CTwoDimArrays* t = m_pRules->m_p2DArrays;
    // The rows of **** are padding that puts each useful row at a chosen index: door_a at 1,
    // gen_door at 4, crate at 3 and trap_mine at 2.
    Replace(t->m_pDoorTypesTable, Table({"Model", "VisibleModel"},
                                        {{"****", "1"}, {"door_a", "1"}, {"door_b", "0"}}));
    Replace(t->m_pGenericDoorsTable,
            Table({"ModelName"}, {{"****"}, {"****"}, {"****"}, {"****"}, {"gen_door"}}));
    Replace(t->m_pPlaceablesTable, Table({"ModelName", "LowGore"},
                                         {{"****", "****"}, {"****", "****"}, {"****", "****"}, {"crate", "crate_lo"}}));
    Replace(t->m_pTrapsTable, Table({"Model", "ExplosionSound"},
                                    {{"****", "****"}, {"****", "****"}, {"trap_mine", "boom"}, {"****", "****"}}));
    // Eleven rows, of which only row 10 holds 7. Reading any other row gives 0 and so shows up.
    std::vector<std::vector<std::string>> cursors(11, {"0"});
    cursors[10] = {"7"};
    Replace(t->m_pCursorTable, Table({"CursorID"}, cursors));
    Replace(t->m_pAmmunitionTypesTable, Table({"Model1", "ImpactSound1", "ShotSound1", "MuzzleFlash"},
                                              {{"****", "****", "****", "****"},
                                               {"bolt1", "hit1", "boltsnd1", "flash"}}));
    Replace(t->m_pPsiShieldsTable,
            Table({"Appearance_01", "Appearance_02", "Appearance_03", "Appearance_04", "Radius_01", "Radius_02",
                   "Radius_03", "Radius_04"},
                  {{"5", "7", "9", "11", "1.0", "2.0", "3.0", "4.0"}}));
    CQVBaseItemArray* items = m_pRules->m_pBaseItemArray;
    // The old array is released before the pointer is replaced, and the count must match the new
    // size, since the code indexes by it.
    delete[] items->m_pBaseItems;
    items->m_pBaseItems = new CQVBaseItem[3];
    items->m_nNumBaseItems = 3;
    items->m_pBaseItems[1].m_nModelType = 1;
    items->m_pBaseItems[1].m_nItemType = 31;
    items->m_pBaseItems[2].m_nPartEnvMap = 1;
    for (int i = 0; i < 3; ++i) {
        items->m_pBaseItems[i].m_resrefDefaultModel = CResRef(("item_" + std::to_string(i)).c_str());
    }
    CQVSpellArray* powers = m_pRules->m_pSpellArray;
    delete[] powers->m_pSpells;
    powers->m_pSpells = new CQVSpell[5];
    powers->m_nNumSpells = 5;
    // Only spell 4 is filled in. Spells 0 to 3 keep their defaults.
    CQVSpell& zap = powers->m_pSpells[4];
    zap.m_bProjectile = 1;
    zap.m_resrefProjectile = CResRef("zap");
    zap.m_nProjectileType = 1;
    zap.m_nProjectileSpawnPoint = 1;
    zap.m_nItemTargeting = 0;
    m_pfnSavedFactory = g_pfnNewAnimModel;
    g_pfnNewAnimModel = NewLitModel;
    // The whole struct is copied before any call is replaced, so TearDown can undo all the changes
    // with one assignment.
    m_cSavedObjectServices = g_cQVCObjectServices;
    // No server runs in this world: the server twins are the test's.
    g_cQVCObjectServices.ServerExists = [] { return 1; };
    // Looks the twin up by its own id and attaches it on the client side only. An id that the test
    // did not register gives null.
    g_cQVCObjectServices.AttachServerObject = [](CQVCObject* twin) -> CQVSObject* {
        auto found = s_mServer.find(twin->m_idSelf);
        if (found == s_mServer.end()) {
            return nullptr;
        }
        twin->AttachmentFromServerObject(found->second);
        return found->second;
    };
    g_cQVCObjectServices.DetachServerObject = [](CQVCObject*, CQVSObject*) {};
    g_cQVCObjectServices.IsInvisibleBodyBag = nullptr;
    // The handler needs its net layer and client before the app is pointed at it.
    m_cKinds.SetNetLayer(&m_cNet);
    m_cKinds.SetClientApp(&m_cClient);
    App()->m_pQVCMessage = &m_cKinds;
}

void KindsTest::TearDown() {
    // m_cKinds belongs to the fixture, so the app gets its former handler back first.
    App()->m_pQVCMessage = m_pMessage;
    // The twins go while the test's server objects still stand.
    App()->UnloadModule();
    // Restored only after the unload, so twins that are destroyed there still use the test's
    // services.
    g_cQVCObjectServices = m_cSavedObjectServices;
    g_pfnNewAnimModel = m_pfnSavedFactory;
    s_mServer.clear();
    s_vModels.clear();
    StreamTest::TearDown();
}

int KindsTest::Kinds(const Bytes& frame) {
    // The handler takes a writable buffer, so it works on a copy and the caller can send the same
    // frame again.
    Bytes copy = frame;
    return m_cKinds.HandleServerToPlayerMessage(0, copy.data(), static_cast<uint32_t>(copy.size()));
}

LitModel* KindsTest::ModelNamed(const std::string& name) {
    // Searches from the newest, so if crate was made twice, the second one is returned.
    for (auto it = s_vModels.rbegin(); it != s_vModels.rend(); ++it) {
        if ((*it)->m_sModel == name) {
            return *it;
        }
    }
    return nullptr;
}

int KindsTest::Ignored(uint64_t id) {
    const CQelArrayList<uint64_t>& list = App()->m_aHitcheckIgnoreList;
    for (int i = 0; i < list.m_nCount; ++i) {
        if (list[i] == id) {
            return 1;
        }
    }
    return 0;
}

}  // namespace streamtest
